#include "hostsdk/files/HostFileReader.h"

#include "hostsdk/files/HostInputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t cPiece = 1 << 16;

// What a file that is not a regular one is, for the sentence that refuses it.
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a file";
}

bool NotRegular(mode_t mode, std::string& error) {
    if (S_ISREG(mode))
        return false;
    error = "is not a regular file (" + KindOf(mode) + ")";
    return true;
}

}  // namespace

bool HostFileReader::Read(const std::string& file, std::size_t limit, std::string& bytes, std::string& error) {
    std::shared_ptr<const HostInputFile> opened;
    return Read(file, limit, opened, bytes, error);
}

bool HostFileReader::Read(const std::string& file, std::size_t limit, std::shared_ptr<const HostInputFile>& opened,
                          std::string& bytes, std::string& error) {
    opened.reset();
    if (file.find('\0') != std::string::npos) {
        error = "cannot be read: it holds the character U+0000";
        return false;
    }
    opened = std::make_shared<const HostInputFile>(file);
    const HostInputFile& input = *opened;
    struct stat info {};
    if (input.Descriptor() < 0) {
        const int reason = errno;
        // A socket cannot be opened at all (ENXIO): what stands there says more than the reason.
        if (stat(file.c_str(), &info) == 0 && NotRegular(info.st_mode, error))
            return false;
        error = std::string("cannot be read: ") + std::strerror(reason);
        return false;
    }
    // Asked of the file opened, so that nothing put at the path in between is read instead.
    if (fstat(input.Descriptor(), &info) != 0) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    if (NotRegular(info.st_mode, error))
        return false;
    // As much as the file holds, not a buffer of the limit; a file that grew is read on up to it.
    const std::size_t most = limit + 1;
    bytes.assign(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), most), '\0');
    std::size_t held = 0;
    for (;;) {
        if (held == bytes.size()) {
            if (bytes.size() >= most)
                break;
            bytes.resize(std::min(most, bytes.size() + cPiece));
        }
        // From the file's start by position: a file kept open is read again later, from its start.
        const ssize_t read = pread(input.Descriptor(), &bytes[held], bytes.size() - held, static_cast<off_t>(held));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            error = std::string("cannot be read: ") + std::strerror(errno);
            return false;
        }
        if (read == 0)
            break;
        held += static_cast<std::size_t>(read);
    }
    bytes.resize(held);
    return true;
}
