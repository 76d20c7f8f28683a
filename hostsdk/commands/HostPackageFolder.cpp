#include "hostsdk/commands/HostPackageFolder.h"

#include <QDir>
#include <QFileInfo>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <vector>

#include "hostsdk/documents/HostInstalledFonts.h"
#include "hostsdk/files/HostNewFile.h"
#include "hostsdk/pdf/HostPdfDocumentText.h"
#include "hostsdk/trace/HostCallLog.h"

namespace {

// A document's file can be large: it is copied in pieces of this size, never read whole.
constexpr std::size_t cCopyPiece = 1 << 16;

// The descriptor of a file being copied, closed when it goes.
class SourceFile {
public:
    explicit SourceFile(const std::string& path)
        // Not blocking: a pipe standing at the path must not hold the host until a writer comes.
        : mDescriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {}
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;
    ~SourceFile() {
        if (mDescriptor >= 0)
            close(mDescriptor);
    }
    int Descriptor() const { return mDescriptor; }

private:
    int mDescriptor;
};

}  // namespace

bool HostPackageFolder::Make(const std::string& folder, std::string& error) {
    const QString path = QString::fromStdString(folder);
    const QFileInfo info(path);
    // An empty folder (not a link) is one the caller made to hold the name: it is taken over.
    if (info.isDir() && !info.isSymLink() &&
        QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        mFolder = folder;
        return true;
    }
    if (info.exists() || info.isSymLink()) {
        error = folder + " exists already";
        return false;
    }
    if (!QDir(info.absolutePath()).exists() || !QDir().mkdir(path)) {
        error = folder + " cannot be made";
        return false;
    }
    mFolder = folder;
    return true;
}

HostPackageFolder::~HostPackageFolder() {
    if (!mFolder.empty()) {
        QDir(QString::fromStdString(mFolder)).removeRecursively();
        HostCallLog::Notice("package folder \"" + mFolder + "\" removed");
    }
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

bool HostPackageFolder::Commit(HostNewFile& file, const std::string& leaf, std::string& error) {
    bool taken = false;
    if (file.Commit(taken, error))
        return true;
    // Two files of one name: the second would have replaced the first.
    if (taken)
        error = "the package has a file named \"" + leaf + "\" already";
    return false;
}

bool HostPackageFolder::Write(const std::string& leaf, const std::string& text, std::string& error) {
    if (!Enter(leaf, error))
        return false;
    HostNewFile file(mFolder + "/" + leaf);
    return file.Open(error) && file.Write(text.data(), text.size(), error) && Commit(file, leaf, error);
}

bool HostPackageFolder::Copy(const std::string& leaf, const std::string& from, const std::string& what,
                             std::string& error) {
    // The system would read the path only up to a U+0000, which is another file's.
    if (from.find('\0') != std::string::npos) {
        error = what + " \"" + from + "\" cannot be read: it holds the character U+0000";
        return false;
    }
    const SourceFile source(from);
    struct stat info {};
    if (source.Descriptor() < 0 || fstat(source.Descriptor(), &info) != 0) {
        error = what + " \"" + from + "\" cannot be read: " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = what + " \"" + from + "\" is " + (S_ISDIR(info.st_mode) ? "a folder" : "not a file");
        return false;
    }
    if (!Enter(leaf, error))
        return false;
    HostNewFile file(mFolder + "/" + leaf);
    if (!file.Open(error))
        return false;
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
    return Commit(file, leaf, error);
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
