#include "hostsdk/files/HostNewFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <random>

namespace {

constexpr int cTemporaryTries = 100;

std::string TemporaryName(const std::string& file) {
    static constexpr char cLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string name = file + ".";
    for (int i = 0; i < 6; ++i)
        name += cLetters[device() % (sizeof cLetters - 1)];
    return name;
}

}  // namespace

HostNewFile::~HostNewFile() {
    if (mDescriptor >= 0)
        close(mDescriptor);
    if (!mTemporary.empty())
        unlink(mTemporary.c_str());
}

bool HostNewFile::Fail(const std::string& what, int number, std::string& error) const {
    error = mFile + ": " + what + ": " + std::strerror(number);
    return false;
}

bool HostNewFile::Open(std::string& error) {
    // The system would take the name only up to it.
    if (mFile.find('\0') != std::string::npos)
        return Fail("cannot be written", EINVAL, error);
    for (int i = 0; i < cTemporaryTries; ++i) {
        const std::string temporary = TemporaryName(mFile);
        // Made new with the mode any new file of the user gets (mkstemp's would be 0600).
        mDescriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (mDescriptor >= 0) {
            mTemporary = temporary;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    return Fail("cannot be written", errno, error);
}

bool HostNewFile::Write(const char* data, std::size_t size, std::string& error) {
    if (mDescriptor < 0)
        return Fail("cannot be written", EBADF, error);
    while (size > 0) {
        const ssize_t written = write(mDescriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Fail("cannot be written", written < 0 ? errno : ENOSPC, error);
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool HostNewFile::Commit(bool& taken, std::string& error) {
    taken = false;
    if (mDescriptor < 0)
        return Fail("cannot be written", EBADF, error);
    // Synced first: linked before, a crash of the machine could leave the name on a cut file.
    const int descriptor = mDescriptor;
    mDescriptor = -1;
    const bool synced = fsync(descriptor) == 0;
    const int number = errno;
    if (close(descriptor) != 0 || !synced)
        return Fail("cannot be written", synced ? errno : number, error);
    if (link(mTemporary.c_str(), mFile.c_str()) != 0) {
        taken = errno == EEXIST;
        return taken ? Fail("cannot be made", EEXIST, error) : Fail("cannot be written", errno, error);
    }
    return true;
}

bool HostNewFile::WriteText(const std::string& file, const std::string& text, bool& taken, std::string& error) {
    HostNewFile made(file);
    taken = false;
    return made.Open(error) && made.Write(text.data(), text.size(), error) && made.Commit(taken, error);
}
