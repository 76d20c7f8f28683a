// The stand-in host's text setter and PDF painter on random paragraphs: no crash, and the set text
// is what SetTextCheck.h asks of it (every line within its frame and between graphemes of its
// paragraph, nothing lost but the spaces that end lines, each character no font has named once).
// The same page then goes through the PDF painter into a PDF.
//
// Input: 2 bytes each of the frame's left, top (signed, eighths of a point), width and height
// (sixteenths), 1 byte of text size, then 3 bytes a character: the code point is the low 23 bits
// taken modulo 0x110000 (any one, surrogates and non-characters too), and a set top bit ends the
// paragraph after it.
#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hostsdk/files/HostDocumentRecord.h"
#include "hostsdk/pdf/HostPdfLayout.h"
#include "hostsdk/pdf/HostPdfWriter.h"
#include "hostsdk/text/HostPdfTextSetter.h"
#include "hostsdk/text/SetTextCheck.h"
#include "hostsdk/trace/HostCallLog.h"
#include "support/FuzzInput.h"

namespace {

// Made once and never destroyed: Qt's platform and font caches stay reachable, not leaked.
QGuiApplication& Application() {
    // Qt makes a runtime folder in the shared temporary folder when none is given, and leaves it.
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr)
        setenv("XDG_RUNTIME_DIR", FuzzScratchFolder().c_str(), 0);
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
    const std::string fault = settextcheck::Fault(setter, set, input.paragraphs, input.frame);
    if (!fault.empty())
        std::fprintf(stderr, "%s\n", fault.c_str());
    Check(fault.empty());
    const HostPdfSetText again = setter.Set(input.paragraphs, input.frame);
    Check(again.runs.size() == set.runs.size() && again.overset == set.overset &&
          again.oversetParagraph == set.oversetParagraph && again.oversetUnit == set.oversetUnit &&
          again.missing.empty());
    Paint(input);
    return 0;
}
