#pragma once
// A file the host makes under a name nothing stands at yet: written whole under a temporary name
// beside it ("<name>.XXXXXX", which the 248-byte name rule leaves room for), synced, and only then
// linked to its name, which fails when anything stands there (a file, a folder, a link, also one
// that leads nowhere). So what stands at the name is never replaced, two writers at once never
// take one name, and a crash leaves the name free or on the whole file, never on a cut one. The
// temporary file goes with the object.
#include <cstddef>
#include <string>

class HostNewFile {
public:
    explicit HostNewFile(std::string file) : mFile(std::move(file)) {}
    HostNewFile(const HostNewFile&) = delete;
    HostNewFile& operator=(const HostNewFile&) = delete;
    ~HostNewFile();

    // Each false with `error` set (naming the file and the system's reason).
    bool Open(std::string& error);
    bool Write(const char* data, std::size_t size, std::string& error);
    // Gives the written file its name; false with `taken` when something stands there already,
    // which stays as it is.
    bool Commit(bool& taken, std::string& error);

    // Open, Write and Commit of `text` at once.
    static bool WriteText(const std::string& file, const std::string& text, bool& taken, std::string& error);

private:
    bool Fail(const std::string& what, int number, std::string& error) const;

    std::string mFile;
    std::string mTemporary;
    int mDescriptor = -1;
};
