/*
 * Wraps a recursive pthread mutex, which the thread holding it may lock again, and reports each
 * failure as a GSimpleException carrying a mutex id.
 */
#include "core/base/PUNIXMutexImp.h"

#include "core/base/GException.h"

// After a successful init, the attribute object is destroyed before any throw. A failed settype
// skips pthread_mutex_init, and both failures report cMutexInitFailed.
PUNIXMutexImp::PUNIXMutexImp() {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0)
        throw GSimpleException(GException::cMutexInitFailed);
    int rc = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    if (rc == 0)
        rc = pthread_mutex_init(&mMutex, &attr);
    pthread_mutexattr_destroy(&attr);
    if (rc != 0)
        throw GSimpleException(GException::cMutexInitFailed);
}

PUNIXMutexImp::~PUNIXMutexImp() { pthread_mutex_destroy(&mMutex); }

void PUNIXMutexImp::ThrowLockFailure() { throw GSimpleException(GException::cMutexLockFailed); }

void PUNIXMutexImp::ThrowUnlockFailure() { throw GSimpleException(GException::cMutexUnlockFailed); }
