/*
 * Forwards each lock call to the PMacLockFileImp it owns, adding rules for every platform: a
 * shared query also counts an exclusive lock, deletion is refused while locked, and a lock failure
 * throws 40092 with the path as the exception's context.
 */
#include "services/locks/GLockFile.h"

#include "core/base/GException.h"
#include "core/base/GExceptionLocation.h"
#include "services/filesystem/GFileSystem.h"
#include "services/locks/PMacLockFileImp.h"

GLockFile::GLockFile(GPathName const& lockFile) : mImp(std::make_unique<PMacLockFileImp>(lockFile)) {}

// Built from the path alone, so the copy gets its own implementation and starts unlocked.
GLockFile::GLockFile(GLockFile const& other) : GLockFile(other.GetLockFileSpec()) {}

GLockFile::~GLockFile() = default;

bool GLockFile::Lock(LockType type) {
    return mImp->Lock(type);
}

void GLockFile::UnLock() {
    mImp->UnLock();
}

bool GLockFile::IsLocked(LockType type) const {
    // An exclusive lock also gives what a shared one does.
    if (type == cShared && mImp->IsLocked(cExclusive))
        return true;
    return mImp->IsLocked(type);
}

GPathName const& GLockFile::GetLockFileSpec() const {
    return mImp->GetLockFileSpec();
}

bool GLockFile::IsBlockedByCallingThread(LockType type) const {
    return mImp->IsBlockedByCallingThread(type);
}

void GLockFile::DeleteFile() {
    if (IsLocked(cShared))
        throw GSimpleException(cLockFileInUse);
    // Never throws; a lock file left behind does no harm.
    GFileSystem::TryToRemoveFile(GetLockFileSpec());
}

void GLockFile::ThrowCouldNotLock(GPathName const& lockFile) {
    const GString text = lockFile.GetNativePathString();
    // Attaches the path text as the context of the exception thrown while it is in scope.
    GExceptionLocation where(text);
    throw GSimpleException(cCouldNotLock);
}
