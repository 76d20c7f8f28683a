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
    double Advance(int face, bool unshaped, bool rightToLeft, bool hyphen, const QString& text) {
        return Shaped(face, unshaped, rightToLeft, hyphen, text).advance;
    }
    // What the outlines of the glyphs of `shaped`, a run of `face`, cover from the run's origin;
    // empty when they draw nothing.
    QRectF Ink(int face, const HostPdfShapedRun& shaped) const;

private:
    struct Face;
    HostPdfShapedRun ShapeApart(const Face& face, const QString& text) const;

    std::vector<std::unique_ptr<Face>> mFaces;
    QHash<QPair<int, QString>, HostPdfShapedRun> mShaped;
    // The glyphs the cache holds.
    int mShapedGlyphs = 0;
};
