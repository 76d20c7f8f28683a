#pragma once
// Shapes runs of text (HostPdfItemizer's) with HarfBuzz, each in one face and in its direction,
// and keeps for each glyph the cluster it draws: the first UTF-16 unit of its characters. Glyphs
// are in visual order from the run's start, at the faces' size; what draws nothing (a joiner,
// a soft hyphen in mid-line) gets no glyph. A run broken at a soft hyphen ends with a hyphen. A
// run set a character at a time (unshaped) draws each character as its glyph in the face, or
// as the face's empty box (glyph 0) where the face lacks it.
// Each stretch shaped is kept, by face, direction, hyphen and text, while the cache has room:
// a line is drawn with the glyphs it was measured with, shaped once.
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
#include <vector>

struct HostPdfShapedRun {
    QRawFont face;
    QVector<quint32> glyphs;
    QVector<QPointF> positions;
    // The first UTF-16 unit, in the run's text, of the characters each glyph draws.
    QVector<int> clusters;
    double advance = 0;

    QList<QGlyphRun> GlyphRuns() const;
};

class HostPdfShaper {
public:
    HostPdfShaper();
    ~HostPdfShaper();
    HostPdfShaper(const HostPdfShaper&) = delete;
    HostPdfShaper& operator=(const HostPdfShaper&) = delete;

    // Adds a face: its index is the number of faces added before it.
    void Add(const QRawFont& face);
    HostPdfShapedRun Shape(int face, bool unshaped, bool rightToLeft, bool hyphen, const QString& text) const;
    // `text` as Shape gives it, shaped once while the cache has room.
    HostPdfShapedRun Shaped(int face, bool unshaped, bool rightToLeft, bool hyphen, const QString& text);
    double Advance(int face, bool unshaped, bool rightToLeft, bool hyphen, const QString& text);
    // What the outlines of the glyphs of `text` as Shaped gives them cover, from the run's origin;
    // empty when they draw nothing. Kept with the glyphs.
    QRectF Ink(int face, bool unshaped, bool rightToLeft, bool hyphen, const QString& text);

private:
    struct Face;
    struct Kept {
        HostPdfShapedRun shaped;
        QRectF ink;
        bool inked = false;
    };
    HostPdfShapedRun ShapeApart(const Face& face, const QString& text) const;
    // The cache's entry for `text`, shaped now when it has none; valid until the next call.
    Kept& Keep(int face, bool unshaped, bool rightToLeft, bool hyphen, const QString& text);

    std::vector<std::unique_ptr<Face>> mFaces;
    QHash<QPair<int, QString>, Kept> mShaped;
    // The glyphs the cache holds.
    int mShapedGlyphs = 0;
};
