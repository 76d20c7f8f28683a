// The stand-in host's text setter and PDF painter on random paragraphs: no crash; every line lies
// within its frame (a line wider than the frame holds one grapheme only, which the clip cuts);
// the runs and the text left out together hold every character of the paragraphs but the spaces
// that end lines; each character no font has is named once. The same page then goes through the
// PDF painter into a PDF.
//
// Input: 2 bytes each of the frame's left, top (signed, eighths of a point), width and height
// (sixteenths), 1 byte of text size, then 3 bytes a character: the code point is the low 23 bits
// taken modulo 0x110000 (any one, surrogates and non-characters too), and a set top bit ends the
// paragraph after it.
#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTextBoundaryFinder>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "hostsdk/documents/HostDocumentRecord.h"
#include "hostsdk/pdf/HostPdfLayout.h"
#include "hostsdk/pdf/HostPdfTextSetter.h"
#include "hostsdk/pdf/HostPdfWriter.h"
#include "hostsdk/trace/HostCallLog.h"
#include "support/FuzzInput.h"

namespace {

constexpr double cTolerance = 1e-3;

// Made once and never destroyed: Qt's platform and font caches stay reachable, not leaked.
QGuiApplication& Application() {
    static int fCount = 3;
    static char fName[] = "fuzz_text_setter";
    static char fPlatform[] = "-platform";
    static char fOffscreen[] = "offscreen";
    static char* fArguments[] = {fName, fPlatform, fOffscreen, nullptr};
    static QGuiApplication* const fApplication = new QGuiApplication(fCount, fArguments);
    return *fApplication;
}

struct Input {
    QRectF frame;
    double size = 12;
    std::vector<std::string> paragraphs;
};

int Signed16(std::uint8_t const* data) { return static_cast<std::int16_t>(data[0] << 8 | data[1]); }
int Unsigned16(std::uint8_t const* data) { return data[0] << 8 | data[1]; }

void AppendUtf8(std::string& text, char32_t code) {
    // Surrogates are written as their three bytes: the setter gets what a broken file gives.
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | code >> 6);
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | code >> 12);
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | code >> 18);
        text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

Input Read(std::uint8_t const* data, std::size_t size) {
    Input input;
    input.frame = QRectF(Signed16(data) / 8.0, Signed16(data + 2) / 8.0, Unsigned16(data + 4) / 16.0,
                         Unsigned16(data + 6) / 16.0);
    input.size = 1 + data[8] % 48;
    input.paragraphs.emplace_back();
    for (std::size_t at = 9; at + 3 <= size; at += 3) {
        const std::uint32_t value = static_cast<std::uint32_t>(data[at] << 16 | data[at + 1] << 8 | data[at + 2]);
        AppendUtf8(input.paragraphs.back(), static_cast<char32_t>((value & 0x7FFFFF) % 0x110000));
        if ((value & 0x800000) != 0)
            input.paragraphs.emplace_back();
    }
    return input;
}

QString WithoutSpaces(QString const& text) {
    QString kept;
    for (const QChar unit : text)
        if (!unit.isSpace())
            kept += unit;
    return kept;
}

int Graphemes(QString const& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// Checks one line: runs [first, last) share a baseline.
void CheckLine(HostPdfTextSetter const& setter, HostPdfSetText const& set, std::size_t first, std::size_t last,
               QRectF const& frame, QPaintDevice* device) {
    QString text;
    for (std::size_t i = first; i < last; ++i)
        text += set.runs[i].text;
    HostPdfTextRun const& end = set.runs[last - 1];
    double const right = end.origin.x() + QFontMetricsF(setter.Font(end.font), device).horizontalAdvance(end.text);
    Check(set.runs[first].origin.x() == frame.left());
    Check(right <= frame.right() + cTolerance || Graphemes(text) == 1);
}

void CheckSet(HostPdfTextSetter const& setter, HostPdfSetText const& set, Input const& input, QPaintDevice* device) {
    const QFontMetricsF metrics(setter.Font(0), device);
    std::size_t first = 0;
    for (std::size_t i = 0; i < set.runs.size(); ++i) {
        HostPdfTextRun const& run = set.runs[i];
        Check(!run.text.isEmpty());
        Check(run.origin.y() - metrics.ascent() >= input.frame.top() - cTolerance);
        Check(run.origin.y() + metrics.descent() <= input.frame.bottom() + cTolerance);
        if (run.origin.y() != set.runs[first].origin.y()) {
            Check(run.origin.y() > set.runs[first].origin.y());
            CheckLine(setter, set, first, i, input.frame, device);
            first = i;
        }
    }
    if (!set.runs.empty())
        CheckLine(setter, set, first, set.runs.size(), input.frame, device);
    // Nothing lost but the spaces where lines end.
    QString given;
    for (std::string const& paragraph : input.paragraphs)
        given += WithoutSpaces(QString::fromStdString(paragraph));
    QString kept;
    for (HostPdfTextRun const& run : set.runs)
        kept += WithoutSpaces(run.text);
    for (QString const& paragraph : set.overset)
        kept += WithoutSpaces(paragraph);
    Check(kept == given);
    Check(std::set<char32_t>(set.missing.begin(), set.missing.end()).size() == set.missing.size());
}

void Paint(Input const& input) {
    HostDocumentRecord document;
    document.name = "Fuzz.indd";
    HostPageRecord page;
    page.text = input.paragraphs;
    page.hasFrame = true;
    page.frame[0] = input.frame.x();
    page.frame[1] = input.frame.y();
    page.frame[2] = input.frame.width();
    page.frame[3] = input.frame.height();
    document.pages = {page};
    const HostPdfSettings settings;
    std::string error;
    Check(HostPdfWriter::Write(FuzzScratchFolder() + "/text.pdf", "Fuzz",
                               HostPdfLayout::Sheets(document, {0}, settings), settings, error));
    HostCallLog::Clear();
}

}  // namespace

// Fontconfig keeps blocks for the life of the process that it never hands back; they are the
// system library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (!TakeInput(size, 9, 1 << 12))
        return 0;
    Application();
    const Input input = Read(data, size);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter device(&buffer);
    device.setResolution(72);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(input.size);
    HostPdfTextSetter setter(font, input.size * 1.25, &device);
    // Twice on one setter: what it learnt of its fonts the first time changes nothing.
    const HostPdfSetText set = setter.Set(input.paragraphs, input.frame);
    CheckSet(setter, set, input, &device);
    const HostPdfSetText again = setter.Set(input.paragraphs, input.frame);
    Check(again.runs.size() == set.runs.size() && again.overset == set.overset && again.missing.empty());
    Paint(input);
    return 0;
}
