#include "hostsdk/commands/HostPackageFolder.h"

#include <QDir>
#include <QFileInfo>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "hostsdk/documents/HostInstalledFonts.h"
#include "hostsdk/files/HostFileName.h"
#include "hostsdk/files/HostInputFile.h"
#include "hostsdk/files/HostNewFile.h"
#include "hostsdk/pdf/HostPdfDocumentText.h"
#include "hostsdk/trace/HostCallLog.h"

namespace {

// A document's file can be large: it is copied in pieces of this size, never read whole.
constexpr std::size_t cCopyPiece = 1 << 16;

}  // namespace

bool HostPackageFolder::Make(const std::string& folder, std::string& error) {
    const QString path = QString::fromStdString(folder);
    const QFileInfo info(path);
    // An empty folder (not a link) is one the caller made to hold the name: the package takes its
    // place.
    mTakenOver = info.isDir() && !info.isSymLink() &&
                 QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (!mTakenOver && (info.exists() || info.isSymLink())) {
        error = folder + " exists already";
        return false;
    }
    const std::string parent = info.absolutePath().toStdString();
    if (!QDir(info.absolutePath()).exists() || info.fileName().isEmpty()) {
        error = folder + " cannot be made";
        return false;
    }
    // Hidden beside the name, so that nobody takes a half package for a whole one; five random
    // characters keep it within a name's 255 bytes for the longest package name (248).
    static const char cCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<int> pick(0, sizeof cCharacters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string hidden = parent + "/." + info.fileName().toStdString() + ".";
        for (int i = 0; i < 5; ++i)
            hidden += cCharacters[pick(random)];
        if (mkdir(hidden.c_str(), 0700) == 0) {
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

HostPackageFolder::~HostPackageFolder() {
    if (mFolder.empty())
        return;
    QDir(QString::fromStdString(mFolder)).removeRecursively();
    // The caller's hold on the name goes with the package that was to fill it, while it is empty.
    if (mTakenOver)
        rmdir(mDestination.c_str());
    HostCallLog::Notice("package folder \"" + mDestination + "\" removed");
}

bool HostPackageFolder::Place(std::string& error) {
    if (HostCallLog::Enter("HostPackageFolder::Place", "\"" + mDestination + "\"")) {
        error = mDestination + " could not be put in place";
        return false;
    }
    int placed = -1;
    if (mTakenOver) {
        // Replaces an empty folder only: one that something was put into meanwhile stays.
        placed = rename(mFolder.c_str(), mDestination.c_str());
    } else {
        placed = renameat2(AT_FDCWD, mFolder.c_str(), AT_FDCWD, mDestination.c_str(), RENAME_NOREPLACE);
        // A file system without the flag: an empty folder made first holds the name, and the
        // rename then replaces only that.
        if (placed != 0 && (errno == EINVAL || errno == ENOSYS) && mkdir(mDestination.c_str(), 0700) == 0)
            placed = rename(mFolder.c_str(), mDestination.c_str());
    }
    if (placed != 0) {
        error = errno == EEXIST || errno == ENOTEMPTY || errno == ENOTDIR
                        ? mDestination + " exists already"
                        : mDestination + " could not be put in place: " + std::strerror(errno);
        return false;
    }
    mFolder.clear();
    return true;
}

bool HostPackageFolder::Enter(const std::string& leaf, std::string& error) {
    // A name from a document must stay inside the folder.
    if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find_first_of(std::string("/\0", 2)) != std::string::npos) {
        error = "\"" + leaf + "\" is not a file name";
        return false;
    }
    if (HostCallLog::Enter("HostPackageFolder::Write", "\"" + leaf + "\"")) {
        error = leaf + " could not be written";
        return false;
    }
    return true;
}

bool HostPackageFolder::Refused(const HostNewFile& file, const std::string& leaf, std::string& error) {
    // The folder is the package's own: only someone else's file can stand there.
    if (file.Taken())
        error = "the package has a file named \"" + leaf + "\" already";
    return false;
}

std::string HostPackageFolder::FreeName(const std::string& leaf) const {
    const auto taken = [this](const std::string& name) {
        return name == "Fonts.txt" || name == "Report.txt" ||
               std::find(mNames.begin(), mNames.end(), name) != mNames.end();
    };
    std::string name = leaf;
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

bool HostPackageFolder::Copy(const std::string& leaf, const std::string& from, const std::string& what,
                             std::string& error) {
    // The system would read the path only up to a U+0000, which is another file's.
    if (from.find('\0') != std::string::npos) {
        error = what + " \"" + from + "\" cannot be read: it holds the character U+0000";
        return false;
    }
    const HostInputFile source(from);
    struct stat info {};
    if (source.Descriptor() < 0 || fstat(source.Descriptor(), &info) != 0) {
        error = what + " \"" + from + "\" cannot be read: " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = what + " \"" + from + "\" is " + (S_ISDIR(info.st_mode) ? "a folder" : "not a file");
        return false;
    }
    // Listed twice, or reached through a linked folder: one file, one copy.
    if (!mCopied.insert({info.st_dev, info.st_ino}).second)
        return true;
    const std::string name = FreeName(leaf);
    if (!Enter(name, error))
        return false;
    HostNewFile file(mFolder + "/" + name);
    if (!file.Open(error))
        return Refused(file, name, error);
    std::vector<char> piece(cCopyPiece);
    for (;;) {
        const ssize_t read = ::read(source.Descriptor(), piece.data(), piece.size());
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            error = what + " \"" + from + "\" cannot be read: " + std::strerror(errno);
            return false;
        }
        if (read == 0)
            break;
        if (!file.Write(piece.data(), static_cast<std::size_t>(read), error))
            return false;
    }
    if (!file.Commit(error))
        return Refused(file, name, error);
    mNames.push_back(name);
    mCopies.push_back({name, what});
    return true;
}

bool HostPackageFolder::Fonts(const std::vector<const HostDocumentRecord*>& documents,
                              std::vector<HostFontRecord>& fonts, std::string& error) {
    std::vector<std::string> drawn;
    if (!HostPdfDocumentText::Fonts(documents, drawn, error))
        return false;
    fonts.clear();
    std::set<std::string> seen;
    for (const std::string& family : drawn)
        if (seen.insert(family).second)
            fonts.push_back({family, false});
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
