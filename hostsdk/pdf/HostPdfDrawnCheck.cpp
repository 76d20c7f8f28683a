#include "hostsdk/pdf/HostPdfDrawnCheck.h"

#include <QRawFont>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <vector>

#include "hostsdk/pdf/HostPdfFontChoice.h"

namespace {

// Room for rounding when positions and advances are compared.
constexpr double cDrawnRoom = 1e-3;

// Whether two faces are one: Qt may draw with an equal face loaded before (the same file at the
// same size) rather than with the very one asked for.
bool SameFace(const QRawFont& one, const QRawFont& other) {
    return one == other || (one.familyName() == other.familyName() && one.styleName() == other.styleName() &&
                            one.pixelSize() == other.pixelSize() && one.fontTable("head") == other.fontTable("head"));
}

}  // namespace

long long HostPdfDrawnCheck::FirstNotDrawn(const QString& text, const HostPdfShapedRun& shaped, double measured,
                                           const QList<QGlyphRun>& drawn, const std::function<bool(char32_t)>& named) {
    bool inFace = true;
    QVector<quint32> drawnGlyphs;
    QVector<QPointF> drawnPositions;
    for (const QGlyphRun& run : drawn) {
        inFace = inFace && SameFace(run.rawFont(), shaped.face);
        drawnGlyphs += run.glyphIndexes();
        drawnPositions += run.positions();
    }
    // Read only: the vectors share their glyphs with the runs drawn.
    const QVector<quint32>& glyphs = drawnGlyphs;
    const QVector<QPointF>& positions = drawnPositions;
    // Each UTF-16 unit of the text: whether a cluster the shaper made begins there, whether a glyph
    // of that cluster is drawn as shaped, and whether one drawn is the empty box.
    enum : unsigned char { cBegins = 1, cDrawn = 2, cBox = 4, cNamedBox = 8 };
    const int units = text.size();
    QVarLengthArray<unsigned char, 256> marks(units);
    std::fill(marks.begin(), marks.end(), static_cast<unsigned char>(0));
    for (const int cluster : shaped.clusters)
        if (cluster >= 0 && cluster < units)
            marks[cluster] |= cBegins;
    const int count = std::min(
            {glyphs.size(), positions.size(), shaped.glyphs.size(), shaped.positions.size(), shaped.clusters.size()});
    for (int i = 0; inFace && i < count; ++i) {
        const int cluster = shaped.clusters[i];
        if (glyphs[i] != shaped.glyphs[i] || std::abs(positions[i].x() - shaped.positions[i].x()) > cDrawnRoom ||
            std::abs(positions[i].y() - shaped.positions[i].y()) > cDrawnRoom || cluster < 0 || cluster >= units)
            continue;
        marks[cluster] |= glyphs[i] == 0 ? cDrawn | cBox : cDrawn;
    }
    const bool wide = std::abs(measured - shaped.advance) <= cDrawnRoom;
    // The characters that draw something, each with the cluster holding it: the last that begins
    // at or before it.
    struct Drawn {
        char32_t character;
        int cluster;
    };
    std::vector<Drawn> characters;
    int cluster = -1;
    for (int i = 0; i < units; ++i) {
        char32_t character = text[i].unicode();
        const int at = i;
        if (text[i].isHighSurrogate() && i + 1 < units && text[i + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        for (int unit = at; unit <= i; ++unit)
            if (marks[unit] & cBegins)
                cluster = unit;
        if (!HostPdfFontChoice::DrawsNothing(character))
            characters.push_back({character, cluster});
    }
    // A cluster may hold the empty box of a character named missing that the face lacks (a mark
    // no font has with its base): the box is that character's, not its base's.
    for (const Drawn& drawn : characters)
        if (drawn.cluster >= 0 && !shaped.face.supportsCharacter(static_cast<uint>(drawn.character)) &&
            named(drawn.character))
            marks[drawn.cluster] |= cNamedBox;
    for (const Drawn& drawn : characters) {
        if (!wide || drawn.cluster < 0 || !(marks[drawn.cluster] & cDrawn))
            return drawn.character;
        const bool box = (marks[drawn.cluster] & cBox) && !(marks[drawn.cluster] & cNamedBox);
        const bool lacking = box || !shaped.face.supportsCharacter(static_cast<uint>(drawn.character));
        if (lacking && !named(drawn.character))
            return drawn.character;
    }
    return -1;
}
