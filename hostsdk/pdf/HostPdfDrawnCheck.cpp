#include "hostsdk/pdf/HostPdfDrawnCheck.h"

#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <map>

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
    QVector<quint32> glyphs;
    QVector<QPointF> positions;
    for (const QGlyphRun& run : drawn) {
        inFace = inFace && SameFace(run.rawFont(), shaped.face);
        glyphs += run.glyphIndexes();
        positions += run.positions();
    }
    // Each cluster the shaper made: whether a glyph of it is drawn as shaped, and whether one
    // drawn is the empty box.
    struct Cluster {
        bool drawn = false;
        bool box = false;
    };
    std::map<int, Cluster> clusters;
    for (int i = 0; i < shaped.clusters.size(); ++i)
        clusters[shaped.clusters[i]];
    for (int i = 0; inFace && i < glyphs.size() && i < shaped.glyphs.size() && i < positions.size(); ++i) {
        if (glyphs[i] != shaped.glyphs[i] || std::abs(positions[i].x() - shaped.positions[i].x()) > cDrawnRoom ||
            std::abs(positions[i].y() - shaped.positions[i].y()) > cDrawnRoom)
            continue;
        Cluster& cluster = clusters[shaped.clusters[i]];
        cluster.drawn = true;
        cluster.box = cluster.box || glyphs[i] == 0;
    }
    const bool wide = std::abs(measured - shaped.advance) <= cDrawnRoom;
    for (int i = 0; i < text.size(); ++i) {
        char32_t character = text[i].unicode();
        const int at = i;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (HostPdfFontChoice::DrawsNothing(character))
            continue;
        if (!wide)
            return character;
        // The cluster holding the character: the last that begins at or before it.
        auto cluster = clusters.upper_bound(at);
        if (cluster == clusters.begin())
            return character;
        --cluster;
        if (!cluster->second.drawn)
            return character;
        const bool lacking = cluster->second.box || !shaped.face.supportsCharacter(static_cast<uint>(character));
        if (lacking && !named(character))
            return character;
    }
    return -1;
}
