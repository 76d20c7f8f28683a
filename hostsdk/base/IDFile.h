#pragma once
// A file as the host names it: a native path. The path is kept as the bytes the system takes,
// which need not be UTF-8 (a file name on Linux is bytes); the string shows it, with U+FFFD where
// the bytes are no UTF-8. A file made from a string is named by that string's UTF-8.
#include <string>

#include "hostsdk/base/PMString.h"

class IDFile {
public:
    IDFile() = default;
    explicit IDFile(const PMString& path) : mPath(path), mBytes(path.GetUTF8String()) {}
    // The file named by the bytes of its path, whatever they are.
    static IDFile OfBytes(const std::string& bytes);

    const PMString& GetString() const { return mPath; }
    // The path as the system takes it.
    const std::string& GetBytes() const { return mBytes; }
    // The last component of the path; empty when the path ends in "/".
    PMString GetFileName() const;
    bool IsEmpty() const { return mBytes.empty(); }

private:
    PMString mPath;
    std::string mBytes;
};
