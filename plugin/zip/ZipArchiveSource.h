#pragma once
// A libzip source over an open archive file that shows the patched bytes of the central directory
// (see ZipCentralDirectory) in place of the stored ones; every other byte is read as stored.
#include "plugin/zip/ZipCentralDirectory.h"

#include <zip.h>

#include <vector>

#include "services/filesystem/GFileSystem.h"

class ZipArchiveSource {
public:
    // Takes the file (closed when libzip frees the source, or here on failure).
    static zip_source_t* Create(GFileSystem::FileHandle file, quint64 size, std::vector<ZipCentralDirectory::Patch> patches,
                                zip_error_t* error);

private:
    ZipArchiveSource(GFileSystem::FileHandle file, quint64 size, std::vector<ZipCentralDirectory::Patch> patches);
    ~ZipArchiveSource();
    ZipArchiveSource(ZipArchiveSource const&) = delete;
    ZipArchiveSource& operator=(ZipArchiveSource const&) = delete;

    static zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command);
    zip_int64_t Read(char* data, zip_uint64_t length);

    GFileSystem::FileHandle mFile;
    quint64 mSize;
    quint64 mPosition = 0;
    std::vector<ZipCentralDirectory::Patch> mPatches;  // by offset, not overlapping
    zip_error_t mError;
};
