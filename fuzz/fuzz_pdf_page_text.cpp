// The reading back of the text a PDF's page shows (HostPdfPageText) and of what a font of it says
// of its glyphs (HostPdfWrittenFont), on outside bytes: no crash and nothing read past the bytes
// given; a page that cannot be read gives no text and says why, a glyph's code is two bytes at
// most, and a font that cannot be read says why.
//
// Input: one byte, the object number of the font to read, then the bytes of the PDF.
#include <cstdint>
#include <string>
#include <vector>

#include "hostsdk/pdfbytes/HostPdfPageText.h"
#include "hostsdk/pdfbytes/HostPdfWritten.h"
#include "hostsdk/pdfbytes/HostPdfWrittenFont.h"
#include "support/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (!TakeInput(size, 1, 1 << 16))
        return 0;
    // Copied: the readers must stay inside the length they are given.
    const std::vector<char> pdf(data + 1, data + size);
    std::vector<HostPdfPageText::Shown> shown;
    std::string error;
    if (HostPdfPageText::Read(pdf.data(), pdf.size(), 0, shown, error)) {
        for (const HostPdfPageText::Shown& text : shown)
            for (const HostPdfPageText::Glyph& glyph : text.glyphs)
                Check(glyph.code <= 0xFFFF);
    } else {
        Check(shown.empty() && !error.empty());
    }
    error.clear();
    HostPdfWrittenFont font;
    if (!font.Read(HostPdfWritten(pdf.data(), pdf.size(), 0), data[0], error))
        Check(!error.empty());
    return 0;
}
