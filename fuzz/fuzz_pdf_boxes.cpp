// The page boxes' update of a PDF on outside bytes: no crash; a refusal says why and gives no
// update; an update it gives makes a file whose tables read again, end in that update, and take a
// second update of the same pages.
//
// Input: one byte whose low three bits are the number of sheets, then the bytes of the PDF.
#include <cstdint>
#include <string>
#include <vector>

#include "hostsdk/pdf/HostPdfBoxes.h"
#include "hostsdk/pdfbytes/HostPdfObjects.h"
#include "support/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (!TakeInput(size, 1, 1 << 16))
        return 0;
    std::vector<HostPdfSheet> sheets(data[0] & 7u);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        sheets[i].width = 100.5 + static_cast<double>(i);
        sheets[i].height = 200;
        sheets[i].trim = {1, 2, 90, 180};
        sheets[i].bleed = {0, 0, 100, 200};
    }
    // Copied: the reader must stay inside the length it is given.
    const std::vector<char> pdf(data + 1, data + size);
    std::string update;
    std::string error;
    if (!HostPdfBoxes::Update(pdf.data(), pdf.size(), sheets, update, error)) {
        Check(update.empty() && !error.empty());
        return 0;
    }
    Check(!update.empty() && error.empty());
    const std::string updated = std::string(pdf.begin(), pdf.end()) + update;
    HostPdfObjects objects;
    Check(objects.Open(updated.data(), updated.size(), error));
    Check(objects.LastTable() > pdf.size());
    std::string again;
    Check(HostPdfBoxes::Update(updated.data(), updated.size(), sheets, again, error));
    return 0;
}
