/*
 * Writes a new file so that its name appears only after all of its bytes are written and synced.
 * Open chooses where the bytes go first and records it in mState: an unnamed O_TMPFILE file, a
 * hidden name beside the target, or the name itself made exclusively. Write appends to that place.
 * Commit syncs the file, names it by the matching way and then syncs the folder. The destructor
 * removes whatever was not named. Calls go in the order Open, Write as often as needed, then
 * Commit. WriteText runs that order in one call, and mTaken tells a caller whether a failure was
 * the name being taken.
 */
#include "hostsdk/files/HostNewFile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "hostsdk/files/HostFreeName.h"
#include "hostsdk/trace/HostCallLog.h"

namespace {

// A clash of random hidden names is retried up to this many times before giving up with EAGAIN.
constexpr int cTemporaryTries = 100;

}  // namespace

HostNewFile::~HostNewFile() {
    // What the exclusive way made at the name goes unless it was named, while it is still this one.
    struct stat made {};
    struct stat standing {};
    if (mState == State::AtName && fstat(mDescriptor, &made) == 0 && lstat(mFile.c_str(), &standing) == 0 &&
        made.st_dev == standing.st_dev && made.st_ino == standing.st_ino)
        unlink(mFile.c_str());
    // The descriptor stays open after Commit so that Written can duplicate it.
    if (mDescriptor >= 0)
        close(mDescriptor);
    if (!mTemporary.empty())
        unlink(mTemporary.c_str());
}

bool HostNewFile::Fail(const std::string& what, int number, std::string& error) {
    // The flag is sticky: once any failure gives EEXIST it stays set until Commit resets it. A
    // failure reads, for example, "out/a.txt: cannot be made: File exists".
    mTaken = mTaken || number == EEXIST;
    error = mFile + ": " + what + ": " + std::strerror(number);
    return false;
}

bool HostNewFile::Open(std::string& error) {
    // The system would take the name only up to it.
    if (mFile.find('\0') != std::string::npos)
        return Fail("cannot be written", EINVAL, error);
    const std::size_t slash = mFile.rfind('/');
    mFolder = slash == std::string::npos ? "." : slash == 0 ? "/" : mFile.substr(0, slash);
    struct stat folder {};
    // stat follows links, and the device of the folder found is the key for the lacks learnt.
    if (stat(mFolder.c_str(), &folder) != 0)
        return Fail("cannot be written", errno, error);
    mDevice = folder.st_dev;
    using Way = HostFreeName::Way;
    // An unnamed file is only of use if it can later be linked, so both ways must still be
    // possible.
    if (!HostFreeName::Lacks(mDevice, Way::UnnamedFiles) && !HostFreeName::Lacks(mDevice, Way::Links)) {
        // Made with the mode any new file of the user gets; read again should it have to move.
        mDescriptor = open(mFolder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (mDescriptor >= 0) {
            mState = State::Unnamed;
            return true;
        }
        // Any other error fails Open. Only these errors teach that the file system has no unnamed
        // files.
        if (!HostFreeName::NoUnnamedFiles(errno))
            return Fail("cannot be written", errno, error);
        HostFreeName::Learn(mDevice, Way::UnnamedFiles);
    }
    // A file that replaces is always renamed over the name: the exclusive way has none.
    const bool hidden = mReplacing == Replacing::File || !HostFreeName::Lacks(mDevice, Way::RenameNoReplace) ||
                        !HostFreeName::Lacks(mDevice, Way::Links);
    // Only when the file does not replace and both rename-no-replace and links are lacking do the
    // bytes go straight to the name.
    return hidden ? OpenHidden(error) : OpenExclusive(error);
}

bool HostNewFile::OpenHidden(std::string& error) {
    for (int i = 0; i < cTemporaryTries; ++i) {
        const std::string temporary = HostFreeName::HiddenBeside(mFile);
        const int descriptor = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (descriptor >= 0) {
            mDescriptor = descriptor;
            mTemporary = temporary;
            mState = State::Hidden;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    // After the tries run out, EAGAIN is reported rather than EEXIST, so the target name is not
    // marked as taken.
    return Fail("cannot be written", errno == EEXIST ? EAGAIN : errno, error);
}

bool HostNewFile::OpenExclusive(std::string& error) {
    const int number = HostFreeName::MakeExclusive(mFile, mDescriptor);
    if (number != 0)
        return Fail(number == EEXIST ? "cannot be made" : "cannot be written", number, error);
    mState = State::AtName;
    return true;
}

bool HostNewFile::Write(const char* data, std::size_t size, std::string& error) {
    if (mDescriptor < 0 || mState == State::Named)
        return Fail("cannot be written", EBADF, error);
    if (const int number = HostFreeName::WriteAll(mDescriptor, data, size))
        return Fail("cannot be written", number, error);
    return true;
}

bool HostNewFile::MoveTo(bool (HostNewFile::*open)(std::string&), std::string& error) {
    // The old descriptor and hidden name are taken out first so that `open` can set new ones. Both
    // are closed or unlinked whether or not the move succeeds.
    const int from = mDescriptor;
    const std::string temporary = mTemporary;
    mDescriptor = -1;
    mTemporary.clear();
    int number = 0;
    const bool moved = (this->*open)(error) && ((number = HostFreeName::CopyAll(from, mDescriptor)) == 0 ||
                                                Fail("cannot be written", number, error));
    close(from);
    if (!temporary.empty())
        unlink(temporary.c_str());
    return moved;
}

bool HostNewFile::NameUnnamed(std::string& error) {
    if (mReplacing == Replacing::File) {
        // A link cannot replace: the file gets a hidden name first, which is then renamed.
        int number = EEXIST;
        // Only EEXIST, a random name clashing, is tried again. Any other answer ends the loop.
        for (int i = 0; i < cTemporaryTries && number == EEXIST; ++i) {
            const std::string temporary = HostFreeName::HiddenBeside(mFile);
            number = HostFreeName::LinkUnnamed(mDescriptor, temporary, mDevice);
            if (number == 0)
                mTemporary = temporary;
        }
        if (number == 0) {
            mState = State::Hidden;
            return NameHidden(error);
        }
        if (number != ENOTSUP)
            return Fail("cannot be written", number == EEXIST ? EAGAIN : number, error);
    } else {
        // linkat fails with EEXIST rather than replacing a taken name.
        const int number = HostFreeName::LinkUnnamed(mDescriptor, mFile, mDevice);
        if (number == 0)
            return true;
        if (number != ENOTSUP)
            return Fail(number == EEXIST ? "cannot be made" : "cannot be written", number, error);
    }
    // When links or unnamed files turn out to be lacking, the bytes are copied, already synced by
    // CopyAll, into a hidden file, which is then named.
    return MoveTo(&HostNewFile::OpenHidden, error) && NameHidden(error);
}

bool HostNewFile::NameHidden(std::string& error) {
    int number = 0;
    if (mReplacing == Replacing::File)
        number = rename(mTemporary.c_str(), mFile.c_str()) == 0 ? 0 : errno;
    else
        number = HostFreeName::PlaceFile(mTemporary, mDescriptor, mFile, mDevice);
    if (number != 0)
        return Fail(number == EEXIST ? "cannot be made" : "cannot be written", number, error);
    // The hidden path is cleared so that the destructor does not unlink it.
    mTemporary.clear();
    return true;
}

bool HostNewFile::Commit(std::string& error) {
    // Reset here so that only this Commit's failures can report the name as taken.
    mTaken = false;
    if (mDescriptor < 0 || mState == State::Named)
        return Fail("cannot be written", EBADF, error);
    // When the call log's Enter answers true, nothing is named. The error carries no system
    // reason, and mTaken stays false.
    if (HostCallLog::Enter("HostNewFile::Commit", mFile)) {
        error = mFile + ": could not be written";
        return false;
    }
    // Synced first: named before, a crash of the machine could leave the name on a cut file.
    if (fsync(mDescriptor) != 0)
        return Fail("cannot be written", errno, error);
    bool named = true;
    // AtName needs no naming step: the file already has its name.
    if (mState == State::Unnamed)
        named = NameUnnamed(error);
    else if (mState == State::Hidden)
        named = NameHidden(error);
    if (!named)
        return false;
    mState = State::Named;
    // The state is already Named here, so a folder that fails to sync does not fail the Commit.
    HostFreeName::SyncFolder(mFolder);
    return true;
}

std::shared_ptr<const HostInputFile> HostNewFile::Written() const {
    if (mState != State::Named)
        return nullptr;
    // The copy has its own descriptor, so the caller keeps the committed file even after this
    // object closes its own, and whatever later comes to stand at the path.
    return HostInputFile::Duplicate(mDescriptor);
}

bool HostNewFile::WriteText(const std::string& file, const std::string& text, bool& taken, std::string& error,
                            std::shared_ptr<const HostInputFile>* written) {
    HostNewFile made(file);
    const bool done = made.Open(error) && made.Write(text.data(), text.size(), error) && made.Commit(error);
    // Taken is reported even when writing fails. The destructor of `made` removes anything left
    // unnamed.
    taken = made.Taken();
    if (done && written != nullptr)
        *written = made.Written();
    return done;
}
