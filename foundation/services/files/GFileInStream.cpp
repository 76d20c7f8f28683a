/*
 * Reads a file through a reference-counted handle that copies and clones of the stream share,
 * while each stream keeps its own read position. Each access to the handle takes its locker, and
 * Read moves the handle to this stream's position before reading, so streams that share it do not
 * disturb one another.
 */
#include "services/files/GFileInStream.h"

#include <algorithm>
#include <memory>

#include "core/bytes/GBuffer.h"
#include "services/files/GFileMutexLockerBase.h"

using Locker = GFileMutexLockerBase<PUNIXFileImp>;

GFileInStream::GFileInStream(GPathName const& path) : mFile(new File(path, false)) {
    if (mFile->GetIsOpen())
        return;
    mFile->SetOpenMode(PUNIXFileImp::cRead);
    mFile->Open(PUNIXFileImp::cRead);
    mFile->SetIsOpen(true);
}

GFileInStream::GFileInStream(GSmartPtr<File> const& file) {
    if (file.Get() == nullptr)
        return;
    Locker lock(*file);
    mFile = file;
}

GFileInStream::GFileInStream(GFileInStream const& other) : GInStream(other), mPosition(other.mPosition) {
    if (other.mFile.Get() == nullptr)
        return;
    Locker lock(*other.mFile);
    mFile = other.mFile;
}

GFileInStream::~GFileInStream() {
    if (mFile.Get() == nullptr)
        return;
    try {
        // The locker keeps the mutex alive should this be the handle's last holder.
        Locker lock(*mFile);
        mFile.DecrRefCount();
    } catch (...) {
        // The mutex failed: letting go unguarded beats keeping the handle open for ever.
        mFile.DecrRefCount();
    }
}

GInStream* GFileInStream::CreateClone() const {
    return new GFileInStream(*this);
}

int GFileInStream::Read(GBuffer& out, int count) {
    if (mFile.Get() == nullptr || count <= 0) {
        out.SetLength(0);
        return -1;
    }
    Locker lock(*mFile);
    // Another stream on the same handle may have left the handle elsewhere, so the handle is moved
    // to this stream's position first.
    if (mFile->GetCachedPos() != mPosition)
        mFile->MoveTo(mPosition);
    const int n = mFile->Read(out, count);
    // End of file and failure both give -1 and leave mPosition as it was.
    if (n <= 0)
        return -1;
    mPosition += n;
    return n;
}

long long GFileInStream::Skip(long long count) {
    if (count <= 0)
        return 0;
    // A position set beyond the end never moves the stream back.
    const long long step = std::max(0LL, std::min(count, GetLength() - mPosition));
    // With length 100, position 90 and count 50, step is 10.
    mPosition += step;
    return step;
}

long long GFileInStream::GetLength() {
    if (mFile.Get() == nullptr)
        return 0;
    Locker lock(*mFile);
    long long length = mFile->GetCachedLength();
    if (length == -1) {
        length = mFile->GetLength();
        mFile->SetCachedLength(length);
    }
    return length;
}
