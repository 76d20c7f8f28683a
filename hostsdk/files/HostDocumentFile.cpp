#include "hostsdk/files/HostDocumentFile.h"

#include "hostsdk/base/IPDFExportPrefs.h"
#include "hostsdk/files/HostFilePath.h"
#include "hostsdk/files/HostFileReader.h"
#include "hostsdk/files/HostJsonSyntax.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr std::size_t cMaximumSize = 1 << 20;
// Generous bounds that keep a sample's drawing finite: 200 inches, 6 inches, 10000 pages.
constexpr double cMaximumPageSide = 14400;
// A document's bleed and slug are the host's: the export takes them as they stand.
constexpr double cMaximumEdge = IPDFExportPrefs::cMaximumBleed;
constexpr int cMaximumPages = 10000;
constexpr int cMaximumStart = 1000000;

// Line and column (from 1) of a byte offset.
std::string Position(const QByteArray& bytes, int offset) {
    int line = 1;
    int column = 1;
    for (int i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Whether `text` is more than a file may hold, with why.
bool TooLarge(const std::string& text, std::string& error) {
    if (text.size() <= cMaximumSize)
        return false;
    error = "is larger than 1 MiB";
    return true;
}

// The bytes of `file` when the host takes them: a regular file of at most the largest size.
bool ReadWhole(const std::string& file, std::string& bytes, std::string& error) {
    return HostFileReader::Read(file, cMaximumSize, bytes, error) && !TooLarge(bytes, error);
}

// The same, the file kept open as `opened`: what is later read of it is this file, whatever its
// path reaches then.
bool ReadWhole(const std::string& file, std::shared_ptr<const HostInputFile>& opened, std::string& bytes,
               std::string& error) {
    return HostFileReader::Read(file, cMaximumSize, opened, bytes, error) && !TooLarge(bytes, error);
}

bool ParseObject(const std::string& text, QJsonObject& object, std::string& error) {
    if (TooLarge(text, error))
        return false;
    // A byte-order mark may stand before the JSON text; lines and columns count from after it.
    const std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const QByteArray bytes = QByteArray::fromRawData(text.data() + start, static_cast<int>(text.size() - start));
    std::size_t offset = 0;
    const std::string fault = HostJsonSyntax::Fault(std::string_view(text).substr(start), offset);
    if (!fault.empty()) {
        error = "is not JSON (" + Position(bytes, static_cast<int>(offset)) + "): " + fault;
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError) {
        error = "is not JSON (" + Position(bytes, parse.offset) + "): " + parse.errorString().toStdString();
        return false;
    }
    if (!document.isObject()) {
        error = "is not a JSON object";
        return false;
    }
    object = document.object();
    return true;
}

bool ReadText(const QJsonObject& object, const char* key, bool required, std::string& value, std::string& error) {
    const QJsonValue found = object.value(key);
    if (found.isUndefined() && !required)
        return true;
    if (!found.isString() || found.toString().isEmpty()) {
        error = std::string("\"") + key + "\" must be a text that is not empty";
        return false;
    }
    value = found.toString().toStdString();
    return true;
}

// A finite number from `minimum` to `maximum`. Each key below has one rule for its shape and its
// numbers together, and one sentence for whatever breaks it.
bool InRange(const QJsonValue& value, double minimum, double maximum, double& number) {
    const double read = value.toDouble(minimum - 1);
    if (!value.isDouble() || !(read >= minimum) || read > maximum)
        return false;
    number = read;
    return true;
}

std::string Points(double points) { return std::to_string(static_cast<int>(points)); }

bool ReadPageSize(const QJsonObject& object, HostDocumentRecord& document, std::string& error) {
    const QJsonValue size = object.value("pageSize");
    if (size.isUndefined())
        return true;
    const QJsonArray pair = size.toArray();
    if (!size.isArray() || pair.size() != 2 || !InRange(pair[0], 1, cMaximumPageSide, document.pageWidth) ||
        !InRange(pair[1], 1, cMaximumPageSide, document.pageHeight)) {
        error = "\"pageSize\" must be [width, height], each a number of points from 1 to " + Points(cMaximumPageSide);
        return false;
    }
    return true;
}

// A number for all four edges, or an object of "top", "bottom", "inside" and "outside".
bool ReadEdges(const QJsonObject& object, const char* key, HostEdges& edges, std::string& error) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return true;
    HostEdges read;
    bool done = false;
    if (value.isObject()) {
        const QJsonObject sides = value.toObject();
        const std::pair<const char*, double*> fields[] = {
                {"top", &read.top}, {"bottom", &read.bottom}, {"inside", &read.inside}, {"outside", &read.outside}};
        done = true;
        for (const auto& field : fields)
            done = done &&
                   (!sides.contains(field.first) || InRange(sides.value(field.first), 0, cMaximumEdge, *field.second));
    } else {
        double all = 0;
        done = InRange(value, 0, cMaximumEdge, all);
        read = {all, all, all, all};
    }
    if (!done) {
        error = std::string("\"") + key + "\" must be a number of points from 0 to " + Points(cMaximumEdge) +
                ", or an object of such numbers for \"top\", \"bottom\", \"inside\" and \"outside\"";
        return false;
    }
    edges = read;
    return true;
}

bool ReadTextLines(const QJsonValue& value, HostPageRecord& page, std::string& error) {
    if (value.isUndefined())
        return true;
    if (!value.isArray()) {
        error = "a page's \"text\" must be an array of texts";
        return false;
    }
    for (const QJsonValue& line : value.toArray()) {
        if (!line.isString()) {
            error = "a page's \"text\" must be an array of texts";
            return false;
        }
        page.text.push_back(line.toString().toStdString());
    }
    return true;
}

// [x, y, width, height] from the page's top left. The corner may lie as far outside the page as the
// largest bleed reaches, so that artwork can run off an edge into it.
bool ReadBox(const QJsonValue& value, const char* key, bool& has, double (&box)[4], std::string& error) {
    if (value.isUndefined())
        return true;
    const QJsonArray numbers = value.toArray();
    bool read = value.isArray() && numbers.size() == 4;
    for (int i = 0; read && i < 4; ++i)
        read = InRange(numbers[i], i < 2 ? -cMaximumEdge : 0, cMaximumPageSide, box[i]);
    if (!read) {
        error = std::string("a page's \"") + key + "\" must be [x, y, width, height] in points: x and y from -" +
                Points(cMaximumEdge) + " to " + Points(cMaximumPageSide) + ", width and height from 0 to " +
                Points(cMaximumPageSide);
        return false;
    }
    has = true;
    return true;
}

bool ReadPages(const QJsonObject& object, HostDocumentRecord& document, std::string& error) {
    const QJsonValue pages = object.value("pages");
    if (pages.isUndefined())
        return true;
    if (!pages.isArray() || pages.toArray().size() > cMaximumPages) {
        error = "\"pages\" must be an array of at most " + std::to_string(cMaximumPages) + " page objects";
        return false;
    }
    document.pages.clear();
    for (const QJsonValue& value : pages.toArray()) {
        if (!value.isObject()) {
            error = "\"pages\" must be an array of at most " + std::to_string(cMaximumPages) + " page objects";
            return false;
        }
        HostPageRecord page;
        const QJsonObject object = value.toObject();
        if (!ReadTextLines(object.value("text"), page, error) ||
            !ReadBox(object.value("rectangle"), "rectangle", page.hasRectangle, page.rectangle, error) ||
            !ReadBox(object.value("frame"), "frame", page.hasFrame, page.frame, error))
            return false;
        document.pages.push_back(page);
    }
    return true;
}

bool ReadWholeNumber(const QJsonValue& value, int minimum, int maximum, int& number) {
    const double read = value.toDouble(minimum - 1.0);
    if (!value.isDouble() || !(read >= minimum) || read > maximum || read != std::floor(read))
        return false;
    number = static_cast<int>(read);
    return true;
}

bool ReadSection(const QJsonValue& value, const HostDocumentRecord& document, HostSectionRecord& section,
                 std::string& error) {
    const QJsonObject object = value.toObject();
    const int last = document.sections.empty() ? 0 : document.sections.back().page;
    if (!value.isObject() ||
        !ReadWholeNumber(object.value("page"), last + 1, static_cast<int>(document.pages.size()), section.page)) {
        error = "a section's \"page\" must be the position of a page after the previous section's";
        return false;
    }
    if (object.contains("start") && !ReadWholeNumber(object.value("start"), 1, cMaximumStart, section.start)) {
        error = "a section's \"start\" must be a whole number from 1 to " + std::to_string(cMaximumStart);
        return false;
    }
    const QJsonValue prefix = object.value("prefix");
    section.prefix = prefix.toString().toStdString();
    if ((!prefix.isUndefined() && !prefix.isString()) || section.prefix.find_first_of(":,-+ ") != std::string::npos) {
        error = "a section's \"prefix\" must be a text without \":\", \",\", \"-\", \"+\" or a blank";
        return false;
    }
    return true;
}

bool ReadSections(const QJsonObject& object, HostDocumentRecord& document, std::string& error) {
    const QJsonValue sections = object.value("sections");
    if (sections.isUndefined())
        return true;
    if (!sections.isArray()) {
        error = "\"sections\" must be an array of section objects";
        return false;
    }
    for (const QJsonValue& value : sections.toArray()) {
        HostSectionRecord section;
        if (!ReadSection(value, document, section, error))
            return false;
        document.sections.push_back(section);
    }
    return true;
}

bool ReadFonts(const QJsonObject& object, HostDocumentRecord& document, std::string& error) {
    const QJsonValue fonts = object.value("fonts");
    if (fonts.isUndefined())
        return true;
    if (!fonts.isArray()) {
        error = "\"fonts\" must be an array of font objects";
        return false;
    }
    for (const QJsonValue& value : fonts.toArray()) {
        const QJsonObject font = value.toObject();
        HostFontRecord record;
        if (!value.isObject() || !ReadText(font, "name", true, record.name, error)) {
            error = "each font needs a \"name\" that is not empty";
            return false;
        }
        const QJsonValue missing = font.value("missing");
        if (!missing.isUndefined() && !missing.isBool()) {
            error = "a font's \"missing\" must be true or false";
            return false;
        }
        record.missing = missing.toBool(false);
        document.fonts.push_back(record);
    }
    return true;
}

bool ReadLayout(const QJsonObject& object, HostDocumentRecord& document, std::string& error) {
    return ReadPageSize(object, document, error) && ReadEdges(object, "bleed", document.bleed, error) &&
           ReadEdges(object, "slug", document.slug, error) && ReadPages(object, document, error) &&
           ReadSections(object, document, error) && ReadFonts(object, document, error);
}

// A file that lists chapters is a book, whatever else it holds.
bool IsBook(const QJsonObject& object) { return object.contains("chapters"); }

// Whether `path` (absolute) names the file `file`: the same path, or the same file by another one
// (a link, another spelling), compared by device and inode.
bool NamesFile(const std::string& file, const std::string& path) {
    const std::string self = HostFilePath::Absolute(file);
    if (path == self)
        return true;
    struct stat one {};
    struct stat other {};
    return stat(self.c_str(), &one) == 0 && stat(path.c_str(), &other) == 0 && one.st_dev == other.st_dev &&
           one.st_ino == other.st_ino;
}

// A document's or book's "path" names the file it is read from, nothing else: what a file holds
// never chooses another file of the machine to copy or to save over. Read, it is that file.
bool ReadOwnPath(const std::string& file, const QJsonObject& object, std::string& path, std::string& error) {
    const std::string named = HostFilePath::FromFolderOf(file, object.value("path").toString().toStdString());
    if (named.find('\0') != std::string::npos || !NamesFile(file, named)) {
        error = "\"path\" names another file than this one: \"" + HostFilePath::Shown(named) + "\"";
        return false;
    }
    path = HostFilePath::Absolute(file);
    return true;
}

bool ReadDocumentObject(const std::string& file, const QJsonObject& object, HostDocumentRecord& document,
                        std::string& error) {
    // Read as a document, a book would be an untitled document of one empty page.
    if (IsBook(object)) {
        error = "is a book (it lists \"chapters\"), not a document";
        return false;
    }
    if (!ReadText(object, "name", true, document.name, error))
        return false;
    // Refused here rather than when an untitled document is saved under it: a name that is a
    // path would leave the save folder.
    const std::string fault = HostDocumentFile::FileNameFault(document.name);
    if (!fault.empty()) {
        error = "\"name\" is not a file name: " + fault;
        return false;
    }
    const QJsonValue saved = object.value("saved");
    if (!saved.isUndefined() && !saved.isBool()) {
        error = "\"saved\" must be true or false";
        return false;
    }
    document.saved = saved.toBool(false);
    if (!ReadText(object, "path", false, document.path, error))
        return false;
    if (document.saved == document.path.empty()) {
        error = document.saved ? "a saved document needs a \"path\"" : "an untitled document has no \"path\"";
        return false;
    }
    if (document.saved && !ReadOwnPath(file, object, document.path, error))
        return false;
    const QJsonValue modified = object.value("modified");
    if (!modified.isUndefined() && !modified.isBool()) {
        error = "\"modified\" must be true or false";
        return false;
    }
    document.modified = modified.toBool(false);
    // An untitled document has no file its changes could be missing from.
    if (document.modified && !document.saved) {
        error = "an untitled document cannot be \"modified\"";
        return false;
    }
    return ReadLayout(object, document, error);
}

bool ReadChapters(const std::string& file, const QJsonObject& object, HostBookRecord& book, std::string& error) {
    const QJsonValue chapters = object.value("chapters");
    if (chapters.isUndefined())
        return true;
    if (!chapters.isArray()) {
        error = "\"chapters\" must be an array of texts";
        return false;
    }
    for (const QJsonValue& chapter : chapters.toArray()) {
        if (!chapter.isString() || chapter.toString().isEmpty()) {
            error = "\"chapters\" must be an array of texts that are not empty";
            return false;
        }
        book.chapters.push_back(HostFilePath::FromFolderOf(file, chapter.toString().toStdString()));
    }
    return true;
}

bool ReadSelection(const QJsonObject& object, HostBookRecord& book, std::string& error) {
    const QJsonValue selection = object.value("selection");
    if (selection.isUndefined())
        return true;
    if (!selection.isArray()) {
        error = "\"selection\" must be an array of chapter indices";
        return false;
    }
    std::set<int> seen;
    for (const QJsonValue& index : selection.toArray()) {
        // Checked as a number first: a huge or fractional one must not reach the conversion.
        const double value = index.toDouble(-1);
        if (!index.isDouble() || !(value >= 0) || value >= static_cast<double>(book.chapters.size()) ||
            value != std::floor(value)) {
            error = "\"selection\" holds something that is not the index of a chapter";
            return false;
        }
        const int chapter = static_cast<int>(value);
        if (!seen.insert(chapter).second) {
            error = "\"selection\" names chapter " + std::to_string(chapter) + " twice";
            return false;
        }
        book.selection.push_back(chapter);
    }
    return true;
}

bool ReadModified(const QJsonObject& object, HostBookRecord& book, std::string& error) {
    const QJsonValue modified = object.value("modified");
    if (!modified.isUndefined() && !modified.isBool()) {
        error = "\"modified\" must be true or false";
        return false;
    }
    book.modified = modified.toBool(false);
    return true;
}

bool ReadBookObject(const std::string& file, const QJsonObject& object, HostBookRecord& book, std::string& error) {
    if (!ReadText(object, "name", true, book.name, error) || !ReadText(object, "path", false, book.path, error))
        return false;
    // The book's file is this file; a "path" may only name it.
    book.path = HostFilePath::Absolute(file);
    if (object.contains("path") && !ReadOwnPath(file, object, book.path, error))
        return false;
    return ReadChapters(file, object, book, error) && ReadSelection(object, book, error) &&
           ReadModified(object, book, error);
}

// Why a chapter of the book read from `file` cannot be one: it is that file (by any name: a link,
// another spelling), or a book. A chapter that cannot be read is left to the export, which says
// so when it gets there.
bool CheckChapters(const std::string& file, const HostBookRecord& book, std::string& error) {
    for (const std::string& chapter : book.chapters) {
        if (NamesFile(file, chapter)) {
            error = "chapter \"" + HostFilePath::Shown(chapter) + "\" is the book itself";
            return false;
        }
        std::string bytes;
        std::string unread;
        QJsonObject object;
        if (ReadWhole(chapter, bytes, unread) && ParseObject(bytes, object, unread) && IsBook(object)) {
            error = "chapter \"" + HostFilePath::Shown(chapter) + "\" is a book, not a document";
            return false;
        }
    }
    return true;
}

// Names the file in front of an error.
bool Named(const std::string& file, bool read, std::string& error) {
    if (!read)
        error = HostFilePath::Shown(file) + ": " + error;
    return read;
}

}  // namespace

bool HostDocumentFile::ReadDocument(const std::string& file, HostDocumentRecord& document, std::string& error) {
    std::string bytes;
    std::shared_ptr<const HostInputFile> opened;
    if (!ReadWhole(file, opened, bytes, error))
        return Named(file, false, error);
    if (!ParseDocument(bytes, file, document, error))
        return false;
    document.file = opened;
    return true;
}

bool HostDocumentFile::ReadBook(const std::string& file, HostBookRecord& book, std::string& error) {
    std::string bytes;
    std::shared_ptr<const HostInputFile> opened;
    HostBookRecord read;
    if (!ReadWhole(file, opened, bytes, error))
        return Named(file, false, error);
    if (!ParseBook(bytes, file, read, error))
        return false;
    if (!CheckChapters(file, read, error))
        return Named(file, false, error);
    book = read;
    book.file = opened;
    return true;
}

bool HostDocumentFile::Check(const std::string& file, bool& book, std::string& unread, std::string& error) {
    book = false;
    unread.clear();
    std::string bytes;
    QJsonObject object;
    std::string ignored;
    if (!ReadWhole(file, bytes, error))
        return Named(file, false, error);
    book = ParseObject(bytes, object, ignored) && IsBook(object);
    if (!book) {
        HostDocumentRecord document;
        return ParseDocument(bytes, file, document, error);
    }
    HostBookRecord read;
    if (!ReadBook(file, read, error))
        return false;
    for (const std::string& chapter : read.chapters)
        if (!ReadWhole(chapter, bytes, error)) {
            unread = chapter;
            return Named(chapter, false, error);
        }
    return true;
}

bool HostDocumentFile::ParseDocument(const std::string& bytes, const std::string& file, HostDocumentRecord& document,
                                     std::string& error) {
    QJsonObject object;
    HostDocumentRecord read;
    const bool done = ParseObject(bytes, object, error) && ReadDocumentObject(file, object, read, error);
    if (done)
        document = read;
    return Named(file, done, error);
}

bool HostDocumentFile::ParseBook(const std::string& bytes, const std::string& file, HostBookRecord& book,
                                 std::string& error) {
    QJsonObject object;
    HostBookRecord read;
    const bool done = ParseObject(bytes, object, error) && ReadBookObject(file, object, read, error);
    if (done)
        book = read;
    return Named(file, done, error);
}

namespace {

QJsonObject EdgesObject(const HostEdges& edges) {
    return QJsonObject{
            {"top", edges.top}, {"bottom", edges.bottom}, {"inside", edges.inside}, {"outside", edges.outside}};
}

QJsonArray PagesArray(const std::vector<HostPageRecord>& pages) {
    QJsonArray array;
    for (const HostPageRecord& page : pages) {
        QJsonObject object;
        QJsonArray lines;
        for (const std::string& line : page.text)
            lines.append(QString::fromStdString(line));
        object["text"] = lines;
        if (page.hasRectangle)
            object["rectangle"] =
                    QJsonArray{page.rectangle[0], page.rectangle[1], page.rectangle[2], page.rectangle[3]};
        if (page.hasFrame)
            object["frame"] = QJsonArray{page.frame[0], page.frame[1], page.frame[2], page.frame[3]};
        array.append(object);
    }
    return array;
}

std::string Text(const QJsonObject& object) {
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

std::string HostDocumentFile::FormatDocument(const HostDocumentRecord& document) {
    QJsonObject object{{"name", QString::fromStdString(document.name)}, {"saved", document.saved}};
    // The file names itself, by its name alone: no path of this machine goes into it, and a copy
    // of it elsewhere is its own document.
    if (document.saved)
        object["path"] = QFileInfo(QString::fromStdString(document.path)).fileName();
    // Only when set, so that the files of unchanged documents stay as they were.
    if (document.modified)
        object["modified"] = true;
    object["pageSize"] = QJsonArray{document.pageWidth, document.pageHeight};
    object["bleed"] = EdgesObject(document.bleed);
    object["slug"] = EdgesObject(document.slug);
    object["pages"] = PagesArray(document.pages);
    QJsonArray sections;
    for (const HostSectionRecord& section : document.sections)
        sections.append(QJsonObject{
                {"page", section.page}, {"prefix", QString::fromStdString(section.prefix)}, {"start", section.start}});
    object["sections"] = sections;
    QJsonArray fonts;
    for (const HostFontRecord& font : document.fonts)
        fonts.append(QJsonObject{{"name", QString::fromStdString(font.name)}, {"missing", font.missing}});
    object["fonts"] = fonts;
    return Text(object);
}

std::string HostDocumentFile::FormatBook(const HostBookRecord& book) {
    // Chapters from the book's folder, as a book lists them, so that the book and its chapters
    // move together.
    const QDir folder = QFileInfo(QString::fromStdString(book.path)).absoluteDir();
    QJsonArray chapters;
    for (const std::string& chapter : book.chapters)
        chapters.append(folder.relativeFilePath(QString::fromStdString(chapter)));
    QJsonArray selection;
    for (int index : book.selection)
        selection.append(index);
    return Text(QJsonObject{{"name", QString::fromStdString(book.name)},
                            {"path", QFileInfo(QString::fromStdString(book.path)).fileName()},
                            {"chapters", chapters},
                            {"selection", selection},
                            {"modified", book.modified}});
}

std::string HostDocumentFile::FileNameFault(const std::string& name) {
    if (name.empty())
        return "it is empty";
    // Such a name shows as nothing wherever it is shown, and some file systems drop the blanks.
    if (QString::fromStdString(name).trimmed().isEmpty())
        return "it is only white space";
    if (name == "." || name == "..")
        return "\"" + name + "\" names a folder";
    if (name.find('\0') != std::string::npos)
        return "it holds the character U+0000";
    if (name.find('/') != std::string::npos)
        return "\"" + name + "\" holds a \"/\"";
    return std::string();
}

bool HostDocumentFile::WriteFile(const std::string& file, const std::string& text, std::string& error,
                                 std::shared_ptr<const HostInputFile>* written) {
    QSaveFile output(QString::fromStdString(file));
    if (!output.open(QIODevice::WriteOnly) ||
        output.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !output.commit()) {
        error = file + ": cannot be written: " + output.errorString().toStdString();
        return false;
    }
    if (written == nullptr)
        return true;
    // The file written is kept open: what the path reaches now is it when it holds what was
    // written, else something took its place at once.
    std::shared_ptr<const HostInputFile> opened;
    std::string bytes;
    if (!ReadWhole(file, opened, bytes, error) || bytes != text) {
        error = file + ": cannot be written: another file took its place as it was saved";
        return false;
    }
    *written = opened;
    return true;
}

namespace {

// A text as JSON writes it, quotes and escapes included.
std::string JsonText(const std::string& text) {
    const QByteArray array = QJsonDocument(QJsonArray{QString::fromStdString(text)}).toJson(QJsonDocument::Compact);
    return std::string(array.constData() + 1, static_cast<std::size_t>(array.size()) - 2);
}

// Where the JSON text of a file begins: after a byte-order mark, when it has one.
std::size_t TextStart(const std::string& bytes) { return bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; }

// The value of the outermost object's member `key` in `bytes` replaced by the JSON text `value`;
// false, nothing changed, when the bytes are no JSON object with that member.
bool ReplaceMember(std::string& bytes, const std::string& key, const std::string& value) {
    const std::size_t start = TextStart(bytes);
    std::size_t begin = 0;
    std::size_t end = 0;
    if (!HostJsonSyntax::Member(std::string_view(bytes).substr(start), key, begin, end))
        return false;
    bytes.replace(start + begin, end - begin, value);
    return true;
}

QJsonObject ObjectOf(const std::string& bytes) {
    const std::size_t start = TextStart(bytes);
    return QJsonDocument::fromJson(
                   QByteArray::fromRawData(bytes.data() + start, static_cast<int>(bytes.size() - start)))
            .object();
}

}  // namespace

std::string HostDocumentFile::AsCopyNamed(const std::string& name, std::string& bytes) {
    const QJsonValue path = ObjectOf(bytes).value("path");
    // A "path" that names the copy from the copy's folder stays as it is written.
    if (!path.isString() || QDir::cleanPath(path.toString()).toStdString() == name ||
        !ReplaceMember(bytes, "path", JsonText(name)))
        return std::string();
    return "its \"path\" names this copy";
}

std::string HostDocumentFile::WithChapters(const std::vector<std::string>& chapters, std::string& bytes) {
    const QJsonValue listed = ObjectOf(bytes).value("chapters");
    if (!listed.isArray())
        return std::string();
    std::vector<std::string> texts;
    for (const QJsonValue& chapter : listed.toArray())
        texts.push_back(chapter.toString().toStdString());
    if (texts == chapters)
        return std::string();
    std::string value = "[";
    for (const std::string& chapter : chapters)
        value += (value.size() > 1 ? ", " : "") + JsonText(chapter);
    if (!ReplaceMember(bytes, "chapters", value + "]"))
        return std::string();
    return "its chapters listed by their copies' names";
}
