#pragma once
// An owned POSIX file descriptor: closed when the owner ends or takes another one. -1 owns
// nothing; Release hands the descriptor over without closing it; Close closes it now and says how
// that went (a write the system kept back may fail only there).
#include <cerrno>

#include <unistd.h>

class PUNIXDescriptor {
public:
    explicit PUNIXDescriptor(int fd = -1) : mFD(fd) {}
    ~PUNIXDescriptor() { Reset(); }
    PUNIXDescriptor(PUNIXDescriptor const&) = delete;
    PUNIXDescriptor& operator=(PUNIXDescriptor const&) = delete;
    PUNIXDescriptor(PUNIXDescriptor&& other) noexcept : mFD(other.Release()) {}
    PUNIXDescriptor& operator=(PUNIXDescriptor&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    int Get() const { return mFD; }
    int Release() {
        int const fd = mFD;
        mFD = -1;
        return fd;
    }
    // 0, or the error of the close; the descriptor is let go either way.
    int Close() {
        int const fd = Release();
        if (fd < 0 || ::close(fd) == 0)
            return 0;
        return errno;
    }
    void Reset(int fd = -1) {
        if (mFD >= 0)
            ::close(mFD);
        mFD = fd;
    }

private:
    int mFD;
};
