#pragma once
// Shapes stretches of runs of text (HostPdfItemizer's) with HarfBuzz, each in one face and in
// its direction, with the characters around it in its paragraph as its context (so that letters
// join across a change of font, as they would within one), and keeps for each glyph the cluster
// it draws: the first UTF-16 unit of its characters. Glyphs are in visual order from the run's
// start, at the faces' size; what draws nothing (a joiner, a soft hyphen in mid-line) gets no
// glyph. A run broken at a soft hyphen ends with a hyphen. A run set a character at a time
// (unshaped) draws each character as its glyph in the face, or as the face's empty box (glyph 0)
// where the face lacks it, one after another in its direction, each mark on the character before
// it.
// Each stretch shaped is kept, by face, direction, hyphen, text and context, while the cache has
// room: a line is drawn with the glyphs it was measured with, shaped once.
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <QVector>

#include <memory>
#include <utility>
#include <vector>

struct HostPdfShapedRun {
    HostPdfShapedRun() = default;
    explicit HostPdfShapedRun(const QRawFont& face, double advance = 0) : face(face), advance(advance) {}
    HostPdfShapedRun(const HostPdfShapedRun&) = default;
    HostPdfShapedRun& operator=(const HostPdfShapedRun&) = default;
    // Moved without a throw (the face is shared: taking it cannot fail), so that a vector of set
    // runs moves them as it grows rather than copying them.
    HostPdfShapedRun(HostPdfShapedRun&& other) noexcept
        : face(other.face),
          glyphs(std::move(other.glyphs)),
          positions(std::move(other.positions)),
          clusters(std::move(other.clusters)),
          advance(other.advance) {}
    HostPdfShapedRun& operator=(HostPdfShapedRun&& other) noexcept {
        face.swap(other.face);
        glyphs.swap(other.glyphs);
        positions.swap(other.positions);
        clusters.swap(other.clusters);
        advance = other.advance;
        return *this;
    }

    QRawFont face;
    QVector<quint32> glyphs;
    QVector<QPointF> positions;
    // The first UTF-16 unit, in the run's text, of the characters each glyph draws.
    QVector<int> clusters;
    double advance = 0;

    QList<QGlyphRun> GlyphRuns() const;
};

// A stretch of a run to shape: `text` holds it and, around it, the characters of its paragraph
// that shaping looks at, `before` UTF-16 units before it and `after` after it.
struct HostPdfStretch {
    int face = 0;
    bool unshaped = false;
    bool rightToLeft = false;
    // It ends a line broken at its soft hyphen, which is drawn as a hyphen.
    bool hyphen = false;
    QString text;
    int before = 0;
    int after = 0;
};

class HostPdfShaper {
public:
    HostPdfShaper();
    ~HostPdfShaper();
    HostPdfShaper(const HostPdfShaper&) = delete;
    HostPdfShaper& operator=(const HostPdfShaper&) = delete;

    // The most characters of context on either side that shaping looks at (HarfBuzz's own).
    static constexpr int cContext = 5;

    // Adds a face: its index is the number of faces added before it.
    void Add(const QRawFont& face);
    HostPdfShapedRun Shape(const HostPdfStretch& stretch) const;
    // `stretch` as Shape gives it, shaped once while the cache has room, and into `ink` what the
    // outlines of its glyphs cover from the run's origin (empty when they draw nothing), kept
    // with the glyphs.
    HostPdfShapedRun Shaped(const HostPdfStretch& stretch, QRectF& ink);
    double Advance(const HostPdfStretch& stretch);

private:
    struct Face;
    struct Kept {
        HostPdfShapedRun shaped;
        QRectF ink;
        bool inked = false;
    };
    HostPdfShapedRun ShapeApart(const Face& face, const QString& text, bool rightToLeft) const;
    // What the outlines of `shaped`, glyphs of `face`, cover from the run's origin.
    static QRectF InkOf(const Face& face, const HostPdfShapedRun& shaped);
    // The cache's entry for `stretch`, shaped now when it has none; valid until the next call.
    Kept& Keep(const HostPdfStretch& stretch);

    std::vector<std::unique_ptr<Face>> mFaces;
    QHash<QPair<int, QString>, Kept> mShaped;
    // The glyphs the cache holds.
    int mShapedGlyphs = 0;
};
