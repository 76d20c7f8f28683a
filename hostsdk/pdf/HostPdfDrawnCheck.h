#pragma once
// Whether the glyphs drawn for a run show its text as the shaper set it: every character that
// draws something has a glyph of its own cluster among those drawn, in the run's face and where
// the shaper put it, that is not the face's empty box (glyph 0) unless the character was named
// as in no installed font; and the run is as wide as it was measured.
#include <QGlyphRun>
#include <QList>
#include <QString>

#include <functional>

#include "hostsdk/pdf/HostPdfShaper.h"

class HostPdfDrawnCheck {
public:
    // The first character of `text` that `drawn` does not show as `shaped` does, or -1; `measured`
    // is the run's advance as its line was measured with, `named` tells a character named missing.
    static long long FirstNotDrawn(const QString& text, const HostPdfShapedRun& shaped, double measured,
                                   const QList<QGlyphRun>& drawn, const std::function<bool(char32_t)>& named);
};
