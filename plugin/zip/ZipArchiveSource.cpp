/*
 * Gives libzip a seekable, read-only source over an archive file handle, with patched bytes laid
 * over the stored ones. Create allocates the state and hands Callback to libzip, which then owns
 * the state and deletes it on ZIP_SOURCE_FREE. A read goes through ReadAt at the tracked position,
 * clipped to the declared size. Any patches that overlap the bytes just read are then copied over
 * them. Seek and tell only move that position, and each failure is kept in mError for libzip to
 * fetch with ZIP_SOURCE_ERROR.
 */
#include "plugin/zip/ZipArchiveSource.h"

#include <errno.h>

#include <algorithm>
#include <cstring>
#include <new>

zip_source_t* ZipArchiveSource::Create(GFileSystem::FileHandle file, quint64 size,
                                       std::vector<ZipCentralDirectory::Patch> patches, zip_error_t* error) {
    // With nothrow, a lack of memory becomes libzip's ZIP_ER_MEMORY in error rather than an
    // exception.
    auto* state = new (std::nothrow) ZipArchiveSource(std::move(file), size, std::move(patches));
    if (state == nullptr) {
        zip_error_set(error, ZIP_ER_MEMORY, 0);
        return nullptr;
    }
    zip_source_t* source = zip_source_function_create(&ZipArchiveSource::Callback, state, error);
    // Until zip_source_function_create succeeds, libzip does not own the state, so it is deleted
    // here, and the file it took goes with it.
    if (source == nullptr)
        delete state;
    return source;
}

ZipArchiveSource::ZipArchiveSource(GFileSystem::FileHandle file, quint64 size,
                                   std::vector<ZipCentralDirectory::Patch> patches)
    : mFile(std::move(file)),
      mSize(size),
      mPatches(std::move(patches)) {
    // Read binary-searches the patches by offset, so they must be in offset order before the first
    // read.
    std::sort(mPatches.begin(), mPatches.end(),
              [](ZipCentralDirectory::Patch const& a, ZipCentralDirectory::Patch const& b) {
                  return a.offset < b.offset;
              });
    zip_error_init(&mError);
}

ZipArchiveSource::~ZipArchiveSource() { zip_error_fini(&mError); }

zip_int64_t ZipArchiveSource::Read(char* data, zip_uint64_t length) {
    if (mPosition >= mSize)
        return 0;
    // Reads never pass the declared size: with size 100, position 90 and length 64, only 10 bytes
    // are asked for.
    length = std::min<zip_uint64_t>(length, mSize - mPosition);
    int64_t const read = GFileSystem::ReadAt(mFile, mPosition, data, size_t(length));
    if (read < 0) {
        zip_error_set(&mError, ZIP_ER_READ, errno);
        return -1;
    }
    zip_uint64_t const done = zip_uint64_t(read);
    const quint64 start = mPosition;
    const quint64 stop = mPosition + done;
    // The first patch that may reach into the range: the last one starting before its end.
    auto it = std::upper_bound(mPatches.begin(), mPatches.end(), stop,
                               [](quint64 value, ZipCentralDirectory::Patch const& p) { return value <= p.offset; });
    // Patches are sorted and do not overlap, so going back from that one, the first patch that
    // ends at or before start means no earlier one reaches the range either. For example, a read
    // of [100,150) with a 20-byte patch at 140 copies the patch's first 10 bytes to data + 40.
    // Only the done bytes are covered, so a short read is never written past.
    while (it != mPatches.begin()) {
        --it;
        const quint64 pStart = it->offset;
        const quint64 pStop = pStart + quint64(it->bytes.size());
        if (pStop <= start)
            break;
        const quint64 from = std::max(start, pStart);
        const quint64 to = std::min(stop, pStop);
        std::memcpy(data + (from - start), it->bytes.constData() + (from - pStart), size_t(to - from));
    }
    mPosition = stop;
    return zip_int64_t(done);
}

zip_int64_t ZipArchiveSource::Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* self = static_cast<ZipArchiveSource*>(state);
    switch (command) {
    // Each open rewinds, so libzip can reopen the source and read from the start.
    case ZIP_SOURCE_OPEN:
        self->mPosition = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return self->Read(static_cast<char*>(data), length);
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        // The macro checks that the argument buffer really is a zip_stat_t and sets mError when it
        // is not.
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &self->mError);
        if (st == nullptr)
            return -1;
        zip_stat_init(st);
        // Only the size is reported; every other stat field stays marked invalid.
        st->size = self->mSize;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&self->mError, data, length);
    case ZIP_SOURCE_FREE:
        // This is libzip's last call on the source; the state and the file handle it owns end
        // here.
        delete self;
        return 0;
    case ZIP_SOURCE_SEEK: {
        // The helper resolves the offset and whence against the current position and the size, and
        // fails with mError set when they are invalid.
        zip_int64_t position =
                zip_source_seek_compute_offset(self->mPosition, self->mSize, data, length, &self->mError);
        if (position < 0)
            return -1;
        self->mPosition = quint64(position);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return zip_int64_t(self->mPosition);
    case ZIP_SOURCE_SUPPORTS:
        // Only the seekable read commands are offered, so libzip never sends write commands;
        // anything else reaches the default.
        return ZIP_SOURCE_SUPPORTS_SEEKABLE;
    default:
        // The error is recorded so that the following ZIP_SOURCE_ERROR can report it.
        zip_error_set(&self->mError, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}
