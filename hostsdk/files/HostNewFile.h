#pragma once
// A file the host makes: written whole, synced, and only then given its name. A new file never
// replaces what stands at its name (a file, a folder, a link, also one that leads nowhere), and two
// writers at once never take one name. The file is made in the first of three ways the file system
// takes, and named through HostFreeName, which learns, by device, what a file system lacks (only
// from an answer that it is not supported there, never from a name found taken or a folder gone):
//  1. an unnamed file in the target's folder (O_TMPFILE), linked to its name: a writer killed
//     before leaves nothing;
//  2. a hidden temporary beside it (".<name>.XXXXX", cut to the system's 255 bytes), given its
//     name without replacing (rename-no-replace, else a link): a writer killed before leaves that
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
#include <memory>
#include <string>

#include "hostsdk/files/HostInputFile.h"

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

    // Once committed, the file that has the name, open to be read (whatever is put at the name
    // afterwards); null before.
    std::shared_ptr<const HostInputFile> Written() const;

    // Open, Write and Commit of `text` at once; `written`, when given, gets Written().
    static bool WriteText(const std::string& file, const std::string& text, bool& taken, std::string& error,
                          std::shared_ptr<const HostInputFile>* written = nullptr);

private:
    // Where the file being written is: unnamed, under a hidden name, made at its name by the
    // exclusive way, or named.
    enum class State { Unnamed, Hidden, AtName, Named };

    bool Fail(const std::string& what, int number, std::string& error);
    bool OpenHidden(std::string& error);
    bool OpenExclusive(std::string& error);
    // The written file moved to a new descriptor made by `open`, which then holds it.
    bool MoveTo(bool (HostNewFile::*open)(std::string&), std::string& error);
    bool NameUnnamed(std::string& error);
    bool NameHidden(std::string& error);

    std::string mFile;
    Replacing mReplacing;
    std::string mFolder;
    dev_t mDevice = 0;
    State mState = State::Unnamed;
    std::string mTemporary;
    bool mTaken = false;
    int mDescriptor = -1;
};
