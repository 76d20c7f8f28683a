#include "core/base/PUNIXMutexImp.h"

#include "core/base/GException.h"

PUNIXMutexImp::PUNIXMutexImp() {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0)
        throw GSimpleException(GException::kMutexInitFailed);
    int rc = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    if (rc == 0)
        rc = pthread_mutex_init(&mMutex, &attr);
    pthread_mutexattr_destroy(&attr);
    if (rc != 0)
        throw GSimpleException(GException::kMutexInitFailed);
}

PUNIXMutexImp::~PUNIXMutexImp() { pthread_mutex_destroy(&mMutex); }

void PUNIXMutexImp::ThrowLockFailure() { throw GSimpleException(GException::kMutexLockFailed); }

void PUNIXMutexImp::ThrowUnlockFailure() { throw GSimpleException(GException::kMutexUnlockFailed); }
