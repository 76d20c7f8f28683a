// The content sniffers over arbitrary bytes, read whole and in pieces of the sizes the first
// byte picks: both must give the same kind, the kind found must pass its own test and every kind
// probed before it must fail its own, and no kind's test may pass when nothing was found.
#include <cstdint>
#include <string>
#include <vector>

#include "core/bytes/GBuffer.h"
#include "core/streams/GMemoryInStream.h"
#include "core/support/GStreamSupport.h"
#include "support/FuzzInput.h"
#include "support/TestStreams.h"

namespace {

using Kind = GTypeEnums::Types;

// The order in which GetStreamType probes (JPEG first: its metadata may quote other headers); the
// three OpenType kinds share one test.
Kind const cProbeOrder[] = {
    GTypeEnums::cJPEG,         GTypeEnums::cPDF,          GTypeEnums::cCMap,       GTypeEnums::cMMType1,
    GTypeEnums::cWinType1,     GTypeEnums::cPSType1,    GTypeEnums::cType1MacSFNT,
    GTypeEnums::cTrueTypeCollection, GTypeEnums::cOpenTypeCFF, GTypeEnums::cTrueType,
    GTypeEnums::cOpenTypeCFFTrueType, GTypeEnums::cMacTrueType, GTypeEnums::cEPS,
    GTypeEnums::cPostScript,   GTypeEnums::cGIF,
    GTypeEnums::cTIFF,         GTypeEnums::cBMP,        GTypeEnums::cICCProfile,
    GTypeEnums::cFontMetrics,  GTypeEnums::cXML,
};

bool IsOpenType(Kind kind) { return kind >= GTypeEnums::cOpenTypeCFF && kind <= GTypeEnums::cOpenTypeCFFTrueType; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (!TakeInput(size, 1, 1 << 16))
        return 0;
    std::vector<int> pieces;
    for (int i = 0; i < 3; ++i)
        pieces.push_back((data[0] >> (2 * i) & 3) * 5 + 1);
    std::string const bytes(reinterpret_cast<char const*>(data + 1), size - 1);
    GBuffer const buffer = TestBuffer(bytes);

    GMemoryInStream whole(buffer);
    Kind const found = GStreamSupport::GetStreamType(whole);
    PiecewiseInStream inPieces(bytes, pieces);
    Check(GStreamSupport::GetStreamType(inPieces) == found);
    Check(inPieces.Position() == 0);
    Check((found == GTypeEnums::cEmpty) == bytes.empty());

    bool before = true;
    for (Kind kind : cProbeOrder) {
        bool const is = GStreamSupport::StreamIsOfType(whole, kind);
        Check(GStreamSupport::StreamIsOfType(inPieces, kind) == is);
        if (kind == found)
            Check(is);
        else if (before && !(IsOpenType(kind) && IsOpenType(found)))
            Check(!is);
        if (kind == found)
            before = false;
    }
    if (found == GTypeEnums::cNotImplemented || found == GTypeEnums::cEmpty)
        Check(before);

    GBuffer head;
    int const n = data[0] * 17;
    bool const reached = GStreamSupport::EnsureNumberOfBytes(whole, head, n);
    Check(reached == (static_cast<std::size_t>(n) <= bytes.size()));
    Check(TestText(head) == bytes.substr(0, static_cast<std::size_t>(n)));
    return 0;
}
