#include "hostsdk/text/HostPdfDocumentText.h"

#include <QBuffer>
#include <QPdfWriter>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <utility>

#include "hostsdk/text/HostGuiApplication.h"
#include "hostsdk/text/HostPdfFontChoice.h"

namespace {

constexpr double cTextSize = 12;
constexpr double cLineHeight = cTextSize * 1.4;

// Whether `text` has a character that draws something.
bool DrawsSomething(const QString& text) {
    for (const uint character : text.toUcs4())
        if (!HostPdfFontChoice::DrawsNothing(character))
            return true;
    return false;
}

// A family as the user knows it: Qt names one that several foundries make "family [foundry]".
QString WithoutFoundry(const QString& family) {
    const int foundry = family.lastIndexOf(QStringLiteral(" ["));
    return foundry > 0 && family.endsWith(QLatin1Char(']')) ? family.left(foundry) : family;
}

std::atomic<std::size_t>& SettingCount() {
    static std::atomic<std::size_t> fCount{0};
    return fCount;
}

}  // namespace

std::unique_ptr<HostPdfTextSetter> HostPdfDocumentText::Setter(const HostDocumentRecord& document,
                                                               QPaintDevice* device) {
    QFont font(HostPdfFontChoice::TextFamily(document));
    font.setPointSizeF(cTextSize);
    return std::make_unique<HostPdfTextSetter>(font, cLineHeight, device);
}

bool HostPdfDocumentText::Fonts(const std::vector<const HostDocumentRecord*>& documents,
                                std::vector<std::string>& families, std::string& error) {
    families.clear();
    std::vector<std::vector<std::string>> each(documents.size());
    std::vector<std::size_t> unknown;
    for (std::size_t i = 0; i < documents.size(); ++i)
        if (!Known(*documents[i], each[i]))
            unknown.push_back(i);
    if (!unknown.empty()) {
        // Only setting text needs the Qt application.
        const HostGuiApplication application;
        if (!application.CanDraw()) {
            error = "the process's Qt application cannot set text";
            return false;
        }
        // The pages are set as the PDF painter sets them, on a PDF device of the same resolution.
        QBuffer nowhere;
        nowhere.open(QIODevice::WriteOnly);
        QPdfWriter device(&nowhere);
        device.setResolution(cResolution);
        for (const std::size_t i : unknown) {
            each[i] = DocumentFonts(*documents[i], &device);
            Keep(*documents[i], each[i]);
        }
    }
    for (const std::vector<std::string>& fonts : each)
        for (const std::string& family : fonts)
            if (std::find(families.begin(), families.end(), family) == families.end())
                families.push_back(family);
    return true;
}

void HostPdfDocumentText::AddFamily(const HostPdfTextSetter& setter, const HostPdfTextRun& run,
                                    std::vector<std::string>& families) {
    const std::string family = WithoutFoundry(setter.Family(run.font)).toStdString();
    if (std::find(families.begin(), families.end(), family) == families.end() && DrawsSomething(run.text))
        families.push_back(family);
}

std::vector<std::string> HostPdfDocumentText::DocumentFonts(const HostDocumentRecord& document, QPaintDevice* device) {
    ++SettingCount();
    std::vector<std::string> families;
    const std::unique_ptr<HostPdfTextSetter> setter = Setter(document, device);
    for (const HostPageRecord& page : document.pages) {
        if (page.text.empty())
            continue;
        double frame[4];
        page.TextFrame(document.pageWidth, document.pageHeight, frame);
        const HostPdfSetText set = setter->Set(page.text, QRectF(frame[0], frame[1], frame[2], frame[3]));
        for (const HostPdfTextRun& run : set.runs)
            AddFamily(*setter, run, families);
    }
    return families;
}

namespace {

// Appends the bytes of `value`: a key is only compared with others of this process.
template <typename Number>
void AddBytes(std::string& key, Number value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// What the fonts of a document's text follow from: its text family, its pages' sizes, frames
// and text.
std::string TextKey(const HostDocumentRecord& document) {
    std::string key = HostPdfFontChoice::TextFamily(document).toStdString();
    key += '\0';
    AddBytes(key, document.pageWidth);
    AddBytes(key, document.pageHeight);
    for (const HostPageRecord& page : document.pages) {
        double frame[4];
        page.TextFrame(document.pageWidth, document.pageHeight, frame);
        for (const double edge : frame)
            AddBytes(key, edge);
        AddBytes(key, page.text.size());
        for (const std::string& paragraph : page.text) {
            AddBytes(key, paragraph.size());
            key += paragraph;
        }
    }
    return key;
}

// The fonts of the documents set last: a package's list of fonts and its report ask for the same
// document's, which the text is then set for once.
struct KnownFonts {
    std::mutex mutex;
    std::deque<std::pair<std::string, std::vector<std::string>>> known;
};

KnownFonts& Memory() {
    static KnownFonts fKnown;
    return fKnown;
}

constexpr std::size_t cKnownDocuments = 8;

}  // namespace

bool HostPdfDocumentText::Known(const HostDocumentRecord& document, std::vector<std::string>& families) {
    const std::string key = TextKey(document);
    KnownFonts& memory = Memory();
    std::lock_guard<std::mutex> lock(memory.mutex);
    for (const auto& known : memory.known)
        if (known.first == key) {
            families = known.second;
            return true;
        }
    return false;
}

void HostPdfDocumentText::Keep(const HostDocumentRecord& document, const std::vector<std::string>& families) {
    std::string key = TextKey(document);
    KnownFonts& memory = Memory();
    std::lock_guard<std::mutex> lock(memory.mutex);
    // A document exported again replaces what was kept of it, never crowding out others.
    memory.known.erase(std::remove_if(memory.known.begin(), memory.known.end(),
                                      [&key](const auto& known) { return known.first == key; }),
                       memory.known.end());
    memory.known.emplace_back(std::move(key), families);
    if (memory.known.size() > cKnownDocuments)
        memory.known.pop_front();
}

std::size_t HostPdfDocumentText::SettingPasses() { return SettingCount(); }
