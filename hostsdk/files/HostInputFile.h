#pragma once
// A file opened for reading without blocking: a pipe or a device standing at the path must not
// hold the host until a writer comes (a link to a file is followed). Callers ask what the file is
// of the descriptor (fstat), so that nothing put at the path in between is read instead; a file
// kept open this way is the same file however its path changes. The descriptor is closed when the
// object goes.
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

class HostInputFile {
public:
    explicit HostInputFile(const std::string& path)
        : mDescriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {}
    HostInputFile(const HostInputFile&) = delete;
    HostInputFile& operator=(const HostInputFile&) = delete;
    ~HostInputFile() {
        if (mDescriptor >= 0)
            close(mDescriptor);
    }
    // The file open as `descriptor`, on a descriptor of its own; its descriptor is -1 when that
    // cannot be had.
    static std::shared_ptr<const HostInputFile> Duplicate(int descriptor) {
        return std::shared_ptr<const HostInputFile>(new HostInputFile(fcntl(descriptor, F_DUPFD_CLOEXEC, 0)));
    }
    // -1 when the file could not be opened (errno says why).
    int Descriptor() const { return mDescriptor; }

private:
    explicit HostInputFile(int descriptor) : mDescriptor(descriptor) {}

    int mDescriptor;
};
