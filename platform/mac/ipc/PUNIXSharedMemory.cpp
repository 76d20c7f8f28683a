/*
 * Attaches processes to a named POSIX shared-memory segment laid out as a header (total size,
 * version, the PID list's length in bytes, the PIDs of attached objects) followed by the caller's
 * data. Both constructors first run the consistency check, which drops entries of processes no
 * longer running and unlinks damaged or emptied objects. They then either open and map an existing
 * object, judging its header against its fstat size, or exclusively create, size and initialise
 * one. Attaching appends this process's PID; detaching removes it by moving the last entry into
 * its slot, and unlinks the name when the list empties. The static lookups read a private copy of
 * the header with pread instead of mapping it.
 */
#include "mac/ipc/PUNIXSharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/base/GException.h"
#include "mac/ipc/PIPCObjectName.h"
#include "mac/ipc/PIPCProcessCheck.h"
#include "mac/ipc/PShmCalls.h"

namespace {

// The PID list starts at word 3 and its length is kept in bytes, so entry i sits at word 3 + i and
// the list holds count / 4 entries.
enum { cTotalWord = 0, cVersionWord = 1, cCountWord = 2, cListWord = 3 };

int Load(int const* word) { return __atomic_load_n(word, __ATOMIC_ACQUIRE); }
void Store(int* word, int value) { __atomic_store_n(word, value, __ATOMIC_RELEASE); }

// A whole number of 4-byte PIDs, from 0 to 4096 bytes (1024 entries).
bool IsValidCount(int count) {
    return count >= 0 && count <= PUNIXSharedMemory::cPIDListLimit && count % 4 == 0;
}

// 0 for a healthy header of an object of size bytes, else the error that describes the damage.
int JudgeHeader(int const* header, long long size) {
    // Too short for a header reports as a map failure; a total-size word that disagrees with the
    // real size, or a bad count, reports as a size mismatch.
    if (size < PUNIXSharedMemory::cHeaderSize)
        return GException::cShMemMapFailed;
    if (Load(&header[cTotalWord]) != size || !IsValidCount(Load(&header[cCountWord])))
        return GException::cShMemSizeMismatch;
    return 0;
}

bool HasInvalidByte(GBuffer const& id) {
    for (int i = 0; i < id.GetLength(); ++i) {
        if (id.GetPtr()[i] == 0 || id.GetPtr()[i] == '/')
            return true;
    }
    return false;
}

GBuffer NameFor(GBuffer const& id) {
    // The limit counts "/" + ID; a test prefix does not count.
    if (id.IsEmpty() || id.GetLength() + 1 >= 30 || HasInvalidByte(id))
        throw GSimpleException(GException::cShMemInvalidID);
    return PIPCObjectName::Make(id);
}

}  // namespace

PUNIXSharedMemory::PUNIXSharedMemory(GBuffer const& path, GBuffer const& id) : mPath(path), mName(NameFor(id)) {
    CheckConsistency(mName);
    OpenExisting();
    JoinOpened();
}

PUNIXSharedMemory::PUNIXSharedMemory(GBuffer const& path, GBuffer const& id, int dataSize, bool& created)
    : mPath(path), mName(NameFor(id)) {
    created = false;
    // Keeps dataSize + 4108 within the int range.
    if (dataSize < 0 || dataSize > 0x7FFFFFFF - cHeaderSize)
        throw GSimpleException(GException::cShMemResizeFailed);
    const int wanted = dataSize + cHeaderSize;
    // Runs before the open, so a damaged or deserted object under the name is unlinked and this
    // constructor creates afresh instead of joining it.
    CheckConsistency(mName);
    char const* text = PIPCObjectName::CString(mName);
    mFd = PShmCalls::OpenExisting(text);
    if (mFd >= 0) {
        OpenExisting();
        // Fail clears mAttached before Cleanup, so a segment of another size is left with its PID
        // list untouched.
        if (mTotalSize != wanted)
            Fail(GException::cShMemSizeMismatch);
        JoinOpened();
        return;
    }
    mFd = PShmCalls::CreateExclusive(text);
    // Any failure here, including losing the exclusive create to another process, throws instead
    // of retrying.
    if (mFd < 0)
        throw GSimpleException(GException::cShMemCreateFailed);
    created = true;
    mTotalSize = wanted;
    if (ftruncate(mFd, wanted) != 0) {
        PShmCalls::UnlinkIfSame(text, mFd);
        PShmCalls::Close(mFd);
        throw GSimpleException(GException::cShMemResizeFailed);
    }
    MapHandleToPtr();
    // The count reaches 4 only after the version, total and first PID are stored; these are
    // release stores, so a reader that acquires the count of 4 also sees that PID.
    Store(&Header()[cCountWord], 0);
    Store(&Header()[cVersionWord], cVersion);
    Store(&Header()[cTotalWord], wanted);
    Store(&Header()[cListWord], PIPCProcessCheck::GetCurrentProcessID());
    Store(&Header()[cCountWord], 4);
    mAttached = true;
}

PUNIXSharedMemory::~PUNIXSharedMemory() { Cleanup(); }

// Opens the name (fd may already be open) and maps the whole segment once its header and size
// agree; a damaged object is unlinked (callers hold the segment's mutex) and reported.
void PUNIXSharedMemory::OpenExisting() {
    char const* text = PIPCObjectName::CString(mName);
    if (mFd < 0)
        mFd = PShmCalls::OpenExisting(text);
    if (mFd < 0)
        throw GSimpleException(GException::cShMemOpenFailed);
    const long long size = PShmCalls::SizeOf(mFd);
    // A size no header can state is damage without a look; any other is mapped once, whole, and
    // the header judged there.
    int damage = size < cHeaderSize   ? GException::cShMemMapFailed
                 : size > 0x7FFFFFFF ? GException::cShMemSizeMismatch
                                     : 0;
    if (damage == 0) {
        mTotalSize = static_cast<int>(size);
        MapHandleToPtr();
        damage = JudgeHeader(Header(), size);
    }
    if (damage != 0) {
        PShmCalls::UnlinkIfSame(text, mFd);
        Fail(damage);
    }
}

void PUNIXSharedMemory::JoinOpened() {
    if (Load(&Header()[cVersionWord]) != cVersion)
        Fail(GException::cUnknownIPCVersion);
    // MarkAcquired sets mAttached only on success, so the Cleanup after its throw unmaps and
    // closes without touching the list.
    try {
        MarkAcquired();
    } catch (...) {
        Cleanup();
        throw;
    }
}

void PUNIXSharedMemory::MapHandleToPtr() {
    mMap = static_cast<unsigned char*>(PShmCalls::Map(mFd, mTotalSize));
    if (mMap == nullptr)
        Fail(GException::cShMemMapFailed);
}

void PUNIXSharedMemory::Fail(int id) {
    mAttached = false;
    Cleanup();
    throw GSimpleException(id);
}

int PUNIXSharedMemory::RemoveDeadUsers(GBuffer const& id) { return CheckConsistency(NameFor(id)); }

int PUNIXSharedMemory::CheckConsistency(GBuffer const& name) {
    char const* text = PIPCObjectName::CString(name);
    int fd = PShmCalls::OpenExisting(text);
    if (fd < 0)
        return 0;
    const long long size = PShmCalls::SizeOf(fd);
    if (size < cHeaderSize) {
        PShmCalls::UnlinkIfSame(text, fd);
        PShmCalls::Close(fd);
        return 0;
    }
    // Only the 4108-byte header is mapped, yet it is judged against the object's full size, so the
    // total word is checked without mapping the data.
    int* header = static_cast<int*>(PShmCalls::Map(fd, cHeaderSize));
    if (header == nullptr) {
        PShmCalls::Close(fd);
        return 0;
    }
    int removed = 0;
    if (JudgeHeader(header, size) != 0) {
        PShmCalls::UnlinkIfSame(text, fd);
    } else {
        int count = Load(&header[cCountWord]);
        // A dead entry is replaced by the last one and the same slot is checked again, so i
        // advances only past living entries. Example: A, D, B with D dead gives count 12 to 8 and
        // B in slot 1, checked next.
        for (int i = 0; i * 4 < count;) {
            if (PIPCProcessCheck::IsRunning(Load(&header[cListWord + i]))) {
                ++i;
                continue;
            }
            count -= 4;
            ++removed;
            Store(&header[cListWord + i], Load(&header[cListWord + count / 4]));
            Store(&header[cCountWord], count);
        }
        if (count == 0)
            PShmCalls::UnlinkIfSame(text, fd);
    }
    PShmCalls::Unmap(header, cHeaderSize);
    PShmCalls::Close(fd);
    return removed;
}

void PUNIXSharedMemory::Read(int offset, unsigned char* to, int count) const {
    if (count <= 0)
        return;
    // Written as count > GetLength() - offset so that offset + count cannot overflow: with 100
    // data bytes, offset 90 and count 20 give 20 > 10 and throw.
    if (offset < 0 || offset > GetLength() || count > GetLength() - offset)
        throw GSimpleException(GException::cShMemReadFailed);
    std::memcpy(to, mMap + cHeaderSize + offset, static_cast<size_t>(count));
}

void PUNIXSharedMemory::Write(int offset, unsigned char const* from, int count) {
    if (count <= 0)
        return;
    if (offset < 0 || offset > GetLength() || count > GetLength() - offset)
        throw GSimpleException(GException::cShMemWriteFailed);
    std::memcpy(mMap + cHeaderSize + offset, from, static_cast<size_t>(count));
}

void PUNIXSharedMemory::MarkAcquired() {
    const int count = Load(&Header()[cCountWord]);
    // With all 4096 bytes in use there is no free slot, so it throws before writing anything.
    if (count >= cPIDListLimit || !IsValidCount(count))
        throw GSimpleException(GException::cShMemTooManyInstances);
    // The PID lands before the count grows, so a reader of the new count finds it.
    Store(&Header()[cListWord + count / 4], PIPCProcessCheck::GetCurrentProcessID());
    Store(&Header()[cCountWord], count + 4);
    mAttached = true;
}

int PUNIXSharedMemory::MarkReleased() {
    if (!mAttached || mMap == nullptr)
        return 0;
    mAttached = false;
    const int pid = PIPCProcessCheck::GetCurrentProcessID();
    int count = Load(&Header()[cCountWord]);
    if (!IsValidCount(count))
        return 0;
    int removed = 0;
    // Our own first entry goes, and with it the entries of processes that died attached: else
    // they would keep the segment alive after its last living user.
    bool ownFound = false;
    for (int i = 0; i * 4 < count;) {
        const int entry = Load(&Header()[cListWord + i]);
        // Later entries with this same PID stay: they belong to other attached objects of this
        // process.
        const bool own = !ownFound && entry == pid;
        if (!own && (entry == pid || PIPCProcessCheck::IsRunning(entry))) {
            ++i;
            continue;
        }
        // The result counts dead entries only, not this object's own.
        if (!own)
            ++removed;
        ownFound = ownFound || own;
        count -= 4;
        Store(&Header()[cListWord + i], Load(&Header()[cListWord + count / 4]));
        Store(&Header()[cCountWord], count);
    }
    if (count == 0)
        PShmCalls::UnlinkIfSame(PIPCObjectName::CString(mName), mFd);
    return removed;
}

void PUNIXSharedMemory::Cleanup() {
    // Abandon and Fail clear mAttached first, so for them the list stays as it is.
    if (mMap != nullptr && mAttached && Load(&Header()[cVersionWord]) == cVersion)
        MarkReleased();
    mAttached = false;
    PShmCalls::Unmap(mMap, mTotalSize);
    mMap = nullptr;
    PShmCalls::Close(mFd);
}

void PUNIXSharedMemory::Abandon() {
    mAttached = false;
    Cleanup();
}

void PUNIXSharedMemory::Remove(GBuffer const& id) {
    try {
        // NameFor throws for an ID that cannot form a name; nothing is then unlinked.
        shm_unlink(PIPCObjectName::CString(NameFor(id)));
    } catch (GException const&) {
        // An impossible name names nothing.
    }
}

int PUNIXSharedMemory::GetPIDCount() const { return mMap == nullptr ? 0 : Load(&Header()[cCountWord]) / 4; }

namespace {

// Visits a copy of the header of the healthy segment of this ID with count data bytes behind it;
// false when there is none (an impossible ID names none). Read with pread, not mapped: a mapping
// made and dropped for one look costs far more than the copy (the look runs for every queue a
// sweep passes).
template <class Visit>
bool WithHealthyHeader(GBuffer const& id, int count, Visit visit) {
    GBuffer name;
    try {
        name = NameFor(id);
    } catch (GException const&) {
        return false;
    }
    // Read-only and never mapped: the look changes nothing in the segment.
    const int fd = shm_open(PIPCObjectName::CString(name), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool visited = false;
    const long long size = PShmCalls::SizeOf(fd);
    const long long mapped = static_cast<long long>(PUNIXSharedMemory::cHeaderSize) + count;
    if (count >= 0 && size >= mapped) {
        // Rounded up to whole ints: a count of 5 gives 4113 bytes and 1029 ints (4116 bytes).
        std::vector<int> copy(static_cast<std::size_t>((mapped + 3) / 4));
        char* to = reinterpret_cast<char*>(copy.data());
        long long got = 0;
        // pread may return fewer bytes than asked, so it repeats from the new offset; an
        // interrupted call is retried, while an error or end of file stops with got short.
        while (got < mapped) {
            const ssize_t n = pread(fd, to + got, static_cast<size_t>(mapped - got), static_cast<off_t>(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        int const* header = copy.data();
        // The copy must be complete, pass the same header judgement against the real size and
        // carry this version before the visitor sees it.
        if (got == mapped && JudgeHeader(header, size) == 0 && Load(&header[cVersionWord]) == PUNIXSharedMemory::cVersion) {
            visit(header);
            visited = true;
        }
    }
    close(fd);
    return visited;
}

bool HasRunningProcess(int const* header) {
    const int count = Load(&header[cCountWord]);
    for (int i = 0; i * 4 < count; ++i) {
        if (PIPCProcessCheck::IsRunning(Load(&header[cListWord + i])))
            return true;
    }
    return false;
}

}  // namespace

bool PUNIXSharedMemory::Exists(GBuffer const& /*path*/, GBuffer const& id) {
    bool exists = false;
    // Passes 0 data bytes, so only the header is read.
    WithHealthyHeader(id, 0, [&](int const* header) { exists = HasRunningProcess(header); });
    return exists;
}

bool PUNIXSharedMemory::ReadAbandoned(GBuffer const& id, int count, GBuffer& data) {
    bool abandoned = false;
    WithHealthyHeader(id, count, [&](int const* header) {
        if (HasRunningProcess(header))
            return;
        data = GBuffer(reinterpret_cast<unsigned char const*>(header) + cHeaderSize, count);
        abandoned = true;
    });
    return abandoned;
}
