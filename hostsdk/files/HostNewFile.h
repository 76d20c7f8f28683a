#pragma once
// A file the host makes: written whole, synced, and only then given its name. A new file never
// replaces what stands at its name (a file, a folder, a link, also one that leads nowhere), and two
// writers at once never take one name. The file is made in the first of three ways the file system
// takes; a way is left only where the system says it is not supported there (never for a name
// found taken), and the next file on that file system starts with the way that worked:
//  1. an unnamed file in the target's folder (O_TMPFILE), linked to its name: a writer killed
//     before leaves nothing;
//  2. a hidden temporary beside it (".<name>.XXXXXX", cut to the system's 255 bytes), moved to
//     its name without replacing (rename-no-replace): a writer killed before leaves that
//     temporary;
//  3. the name itself, made exclusively (O_CREAT|O_EXCL) and written there: a writer killed while
//     writing, or a machine that stops before the sync, can leave a cut file under the name. A
//     failure seen removes it.
// A replacing file (Replacing::File) is moved over whatever file stands at its name instead (a
// rename), through 1 and 2. Once the name appears, the folder is synced. Each failure names the
// file and the system's reason.
//
// Giving the name is the host call "HostNewFile::Commit" (with the file), made when the file is
// written whole and synced: failure injection can make it fail, or kill the host there.
#include <sys/types.h>

#include <cstddef>
#include <string>

class HostNewFile {
public:
    enum class Replacing { Nothing, File };
    explicit HostNewFile(std::string file, Replacing replacing = Replacing::Nothing)
        : mFile(std::move(file)),
          mReplacing(replacing) {}
    HostNewFile(const HostNewFile&) = delete;
    HostNewFile& operator=(const HostNewFile&) = delete;
    ~HostNewFile();

    // Each false with `error` set (naming the file and the system's reason); after a false from
    // Open or Commit, Taken() says whether something stands at the name already, which stays as
    // it is.
    bool Open(std::string& error);
    bool Write(const char* data, std::size_t size, std::string& error);
    bool Commit(std::string& error);
    bool Taken() const { return mTaken; }

    // Open, Write and Commit of `text` at once.
    static bool WriteText(const std::string& file, const std::string& text, bool& taken, std::string& error);

private:
    enum class Way { Unnamed, Hidden, Exclusive };

    bool Fail(const std::string& what, int number, std::string& error);
    bool OpenHidden(std::string& error);
    bool OpenExclusive(std::string& error);
    // The written file moved to a new descriptor made by `open`, which then holds it.
    bool MoveTo(bool (HostNewFile::*open)(std::string&), std::string& error);
    bool NameUnnamed(std::string& error);
    bool NameHidden(std::string& error);
    // Removes the file made at the name by the exclusive way, while it is still this one.
    void RemoveExclusive();

    std::string mFile;
    Replacing mReplacing;
    std::string mFolder;
    dev_t mDevice = 0;
    Way mWay = Way::Unnamed;
    std::string mTemporary;
    bool mMadeAtName = false;
    bool mTaken = false;
    int mDescriptor = -1;
};
