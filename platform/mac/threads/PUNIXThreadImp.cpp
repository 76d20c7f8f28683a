/*
 * Starts detached POSIX threads, handing each its entry and argument through a heap record that
 * the new thread takes over.
 */
#include "mac/threads/PUNIXThreadImp.h"

#include <cerrno>
#include <memory>

#include "core/base/GException.h"

namespace {

struct StartRecord {
    PUNIXThreadImp::Entry entry;
    void* argument;
};

void* StartRoutine(void* raw) {
    // The record is copied and then freed before the entry runs.
    const StartRecord record = *std::unique_ptr<StartRecord>(static_cast<StartRecord*>(raw));
    record.entry(record.argument);
    return nullptr;
}

int ErrorID(int error) {
    switch (error) {
    case EINVAL:
        return GException::cThreadInvalidAttributes;
    case EAGAIN:
        return GException::cThreadNoResources;
    default:
        return GException::cThreadCreateFailed;
    }
}

}  // namespace

void PUNIXThreadImp::BeginThread(Entry entry, void* argument) {
    auto record = std::make_unique<StartRecord>(StartRecord{entry, argument});
    pthread_t thread;
    const int error = pthread_create(&thread, nullptr, StartRoutine, record.get());
    // Until release, a failed create frees the record as the exception unwinds, and the pthread
    // error picks the exception id.
    if (error != 0)
        throw GSimpleException(ErrorID(error));
    record.release();  // the new thread owns it now
    pthread_detach(thread);
}

pthread_t PUNIXThreadImp::GetCurrentThreadId() { return pthread_self(); }
