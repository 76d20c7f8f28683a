/*
 * Builds a package under a hidden folder beside its destination and moves it there only in Place;
 * the destructor deletes a hidden folder that was never placed. Names are claimed through Claim
 * and FreeName into mNames and mCopies, and copies are kept unique by device and inode in mCopied.
 * Each write passes Enter, and each failed one goes through Refused, which shows the destination's
 * path instead of the hidden one. An empty folder found at the destination is held open in mHold,
 * and HoldStands checks that it is still that folder before it is replaced or removed.
 */
#include "hostsdk/commands/HostPackageFolder.h"

#include <QDir>
#include <QFileInfo>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "hostsdk/documents/HostInstalledFonts.h"
#include "hostsdk/files/HostFileName.h"
#include "hostsdk/files/HostFreeName.h"
#include "hostsdk/files/HostInputFile.h"
#include "hostsdk/files/HostNewFile.h"
#include "hostsdk/text/HostPdfDocumentText.h"
#include "hostsdk/trace/HostCallLog.h"

namespace {

// The largest file the host reads as a document or book: a copy up to this size may be edited.
constexpr std::size_t cMaxEdited = 1 << 20;

}  // namespace

bool HostPackageFolder::Make(const std::string& folder, std::string& error) {
    const QString path = QString::fromStdString(folder);
    const QFileInfo info(path);
    // An empty folder (not a link) is one the caller made to hold the name: the package takes its
    // place, while it is that folder.
    struct stat standing {};
    // lstat, not stat: a link to an empty folder is not taken as the hold.
    if (lstat(folder.c_str(), &standing) == 0 && S_ISDIR(standing.st_mode) &&
        QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        mDestination = folder;
        // Opening pins the folder's inode, so HoldStands can later tell whether the same folder is
        // still at the path.
        mHold = std::make_unique<HostInputFile>(folder);
        // Something else came to the path between lstat and the open: there is no hold, and the
        // check below refuses the name.
        if (!HoldStands())
            mHold.reset();
    }
    // isSymLink catches a dangling link, which exists() misses because it follows links.
    if (mHold == nullptr && (info.exists() || info.isSymLink())) {
        error = folder + " exists already";
        return false;
    }
    const std::string parent = info.absolutePath().toStdString();
    struct stat parentInfo {};
    // An empty file name, as for a path ending in "/", or a parent that is not an existing
    // directory fails; stat follows links, so a linked parent folder is accepted.
    if (info.fileName().isEmpty() || stat(parent.c_str(), &parentInfo) != 0 || !S_ISDIR(parentInfo.st_mode)) {
        error = folder + " cannot be made";
        return false;
    }
    mDevice = parentInfo.st_dev;
    // Hidden beside the name, so that nobody takes a half package for a whole one; made with the
    // mode any new folder of the user gets, which the package keeps.
    const std::string beside = (parent == "/" ? "" : parent) + "/" + info.fileName().toStdString();
    // A fresh hidden name is tried while the last one exists already, at most 100 times; any other
    // mkdir error stops at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string hidden = HostFreeName::HiddenBeside(beside);
        // The umask reduces 0777 to the user's usual folder mode.
        if (mkdir(hidden.c_str(), 0777) == 0) {
            mFolder = hidden;
            mDestination = folder;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    error = folder + " cannot be made: " + std::strerror(errno);
    return false;
}

bool HostPackageFolder::HoldStands() const {
    struct stat held {};
    struct stat standing {};
    // The held descriptor and what lstat finds at the destination must be one directory, with the
    // same device and inode; a link put at the path does not match.
    return mHold != nullptr && fstat(mHold->Descriptor(), &held) == 0 && S_ISDIR(held.st_mode) &&
           lstat(mDestination.c_str(), &standing) == 0 && standing.st_dev == held.st_dev &&
           standing.st_ino == held.st_ino;
}

HostPackageFolder::~HostPackageFolder() {
    // There is nothing to remove once Place cleared mFolder, or when Make failed.
    if (mFolder.empty())
        return;
    QDir(QString::fromStdString(mFolder)).removeRecursively();
    // The caller's hold on the name goes with the package that was to fill it, while it is that
    // folder and empty.
    if (HoldStands())
        rmdir(mDestination.c_str());
    HostCallLog::Notice("package folder \"" + mDestination + "\" removed");
}

bool HostPackageFolder::Place(std::string& error) {
    if (HostCallLog::Enter("HostPackageFolder::Place", "\"" + mDestination + "\"")) {
        error = mDestination + " could not be put in place";
        return false;
    }
    int placed = 0;
    if (HoldStands()) {
        // A rename replaces an empty folder only: one that something was put into meanwhile stays.
        placed = rename(mFolder.c_str(), mDestination.c_str()) == 0 ? 0 : errno;
    } else {
        // PlaceFolder gives 0 when placed, else an errno value, as handled below.
        placed = HostFreeName::PlaceFolder(mFolder, mDestination, mDevice);
    }
    if (placed != 0) {
        // These codes mean something stands at the name.
        error = placed == EEXIST || placed == ENOTEMPTY || placed == ENOTDIR
                        ? mDestination + " exists already"
                        : mDestination + " could not be put in place: " + std::strerror(placed);
        return false;
    }
    // Clearing mFolder keeps the destructor from deleting the placed package; resetting mHold
    // closes the held folder.
    mFolder.clear();
    mHold.reset();
    // Syncing the parent makes the new name last.
    HostFreeName::SyncFolder(QFileInfo(QString::fromStdString(mDestination)).absolutePath().toStdString());
    return true;
}

bool HostPackageFolder::Enter(const std::string& leaf, std::string& error) {
    // A name from a document must stay inside the folder.
    if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find_first_of(std::string("/\0", 2)) != std::string::npos) {
        error = "\"" + leaf + "\" is not a file name";
        return false;
    }
    // A true HostCallLog::Enter makes the write fail.
    if (HostCallLog::Enter("HostPackageFolder::Write", "\"" + leaf + "\"")) {
        error = leaf + " could not be written";
        return false;
    }
    return true;
}

bool HostPackageFolder::Refused(const HostNewFile& file, const std::string& leaf, std::string& error) const {
    // The folder is the package's own: only someone else's file can stand there.
    if (file.Taken())
        error = "the package has a file named \"" + leaf + "\" already";
    else if (error.compare(0, mFolder.size() + 1, mFolder + "/") == 0)
        error = mDestination + error.substr(mFolder.size());
    return false;
}

std::string HostPackageFolder::FreeName(const std::string& leaf) const {
    const auto taken = [this](const std::string& name) {
        return name == "Fonts.txt" || name == "Report.txt" ||
               std::find(mNames.begin(), mNames.end(), name) != mNames.end();
    };
    std::string name = leaf;
    // Numbering starts at 2 and goes up until the name is free; "Fonts.txt" and "Report.txt" count
    // as taken even before they are written.
    for (int number = 2; taken(name); ++number)
        name = HostFileName::Numbered(leaf, number);
    return name;
}

bool HostPackageFolder::Write(const std::string& leaf, const std::string& text, std::string& error) {
    if (!Enter(leaf, error))
        return false;
    HostNewFile file(mFolder + "/" + leaf);
    if (!file.Open(error) || !file.Write(text.data(), text.size(), error) || !file.Commit(error))
        return Refused(file, leaf, error);
    mNames.push_back(leaf);
    return true;
}

bool HostPackageFolder::Inspect(const HostInputFile& source, const std::string& from, const std::string& what,
                                struct stat& info, std::string& error) {
    // The system would read the path only up to a U+0000, which is another file's.
    if (from.find('\0') != std::string::npos) {
        error = what + " \"" + from + "\" cannot be read: it holds the character U+0000";
        return false;
    }
    if (source.Descriptor() < 0 || fstat(source.Descriptor(), &info) != 0) {
        error = what + " \"" + from + "\" cannot be read: " + std::strerror(errno);
        return false;
    }
    // Only regular files are copied: folders, pipes and devices fail.
    if (!S_ISREG(info.st_mode)) {
        error = what + " \"" + from + "\" is " + (S_ISDIR(info.st_mode) ? "a folder" : "not a file");
        return false;
    }
    return true;
}

std::string HostPackageFolder::Claim(const std::string& leaf, const struct stat& info, const std::string& what,
                                     bool& copied) {
    // Listed twice, or reached through a linked folder: one file, one copy.
    const auto found = mCopied.find({info.st_dev, info.st_ino});
    // A file copied already returns its first name and adds no listing.
    copied = found != mCopied.end();
    if (copied)
        return found->second;
    const std::string name = FreeName(leaf);
    mCopied[{info.st_dev, info.st_ino}] = name;
    mNames.push_back(name);
    mCopies.push_back({name, what});
    return name;
}

bool HostPackageFolder::CopyAs(const std::string& name, const HostInputFile& source, const std::string& from,
                               const std::string& what, std::string& error, const Edit& edit) {
    if (!Enter(name, error))
        return false;
    HostNewFile file(mFolder + "/" + name);
    if (!file.Open(error))
        return Refused(file, name, error);
    // Held back while an edit may still change them: a document's or book's bytes only.
    std::string held;
    // Editing lasts while an edit was given and the bytes read so far fit in cMaxEdited.
    bool editing = static_cast<bool>(edit);
    std::vector<char> piece(HostFreeName::cCopyPiece);
    off_t offset = 0;
    for (;;) {
        // pread at an explicit offset reads from the start, whatever the descriptor's position.
        const ssize_t read = pread(source.Descriptor(), piece.data(), piece.size(), offset);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            error = what + " \"" + from + "\" cannot be read: " + std::strerror(errno);
            return false;
        }
        if (read == 0)
            break;
        offset += read;
        if (editing) {
            held.append(piece.data(), static_cast<std::size_t>(read));
            if (held.size() <= cMaxEdited)
                continue;
            // Past 1 MiB the held bytes are written unedited and edit is never called; a file of 1
            // MiB plus one byte is copied as it is.
            editing = false;
            if (!file.Write(held.data(), held.size(), error))
                return Refused(file, name, error);
            held.clear();
            continue;
        }
        if (!file.Write(piece.data(), static_cast<std::size_t>(read), error))
            return Refused(file, name, error);
    }
    if (editing) {
        // The whole file fit: edit may rewrite held, and its note is appended to the listing, as
        // in "the document's file, <note>".
        const std::string change = edit(name, held);
        if (!change.empty())
            for (File& copy : mCopies)
                if (copy.name == name)
                    copy.what += ", " + change;
        if (!file.Write(held.data(), held.size(), error))
            return Refused(file, name, error);
    }
    if (!file.Commit(error))
        return Refused(file, name, error);
    return true;
}

bool HostPackageFolder::Copy(const std::string& leaf, const HostInputFile& source, const std::string& from,
                             const std::string& what, std::string& name, std::string& error, const Edit& edit) {
    struct stat info {};
    if (!Inspect(source, from, what, info, error))
        return false;
    bool copied = false;
    name = Claim(leaf, info, what, copied);
    // A copy made before ends here with its name and writes nothing.
    return copied || CopyAs(name, source, from, what, error, edit);
}

bool HostPackageFolder::Fonts(const std::vector<const HostDocumentRecord*>& documents,
                              std::vector<HostFontRecord>& fonts, std::string& error) {
    std::vector<std::string> drawn;
    if (!HostPdfDocumentText::Fonts(documents, drawn, error))
        return false;
    fonts.clear();
    std::set<std::string> seen;
    // Drawn fonts come first, in the order found, each once.
    for (const std::string& family : drawn)
        if (seen.insert(family).second)
            fonts.push_back({family, false});
    // Named fonts found missing follow; a name already listed keeps its first entry.
    for (const HostDocumentRecord* document : documents)
        for (const HostFontRecord& font : document->fonts)
            if (HostInstalledFonts::Missing(font) && seen.insert(font.name).second)
                fonts.push_back({font.name, true});
    return true;
}

bool HostPackageFolder::WriteFonts(const std::vector<const HostDocumentRecord*>& documents, std::string& error) {
    std::vector<HostFontRecord> fonts;
    if (!Fonts(documents, fonts, error))
        return false;
    std::string list;
    for (const HostFontRecord& font : fonts)
        list += font.name + (font.missing ? " (missing)" : "") + "\n";
    return Write("Fonts.txt", list, error);
}
