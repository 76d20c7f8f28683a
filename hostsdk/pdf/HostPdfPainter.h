#pragma once
// Draws one sheet with a QPainter whose units are points from the sheet's top left: each page's
// rectangle, clipped where the page ends (at the bleed box on the sheet's outer sides, at the
// spine between the pages of a spread), and its text set in its frame (HostPdfTextSetter, in a
// real font of the system, DejaVu unless the document names a font that is installed) and
// clipped to it; characters in no installed font and text that does not fit its frame are
// noticed in the host's log. Then the printer's marks that the settings ask for in the margin
// outside the trim: crop marks at the trim's corners, bleed marks at the bleed's corners,
// registration targets at the middle of each side, colour bars above and the page information
// (document, page names, date) below, each beginning at the marks' start and drawn at the mark
// weight.
#include <QRectF>

#include <memory>
#include <string>

#include "hostsdk/pdf/HostPdfSettings.h"
#include "hostsdk/pdf/HostPdfSheet.h"
#include "hostsdk/pdf/HostPdfTextSetter.h"

class QPainter;

class HostPdfPainter {
public:
    HostPdfPainter(QPainter& painter, const HostPdfSettings& settings) : mPainter(painter), mSettings(settings) {}

    void Draw(const HostPdfSheet& sheet, const std::string& date);

private:
    void DrawPages(const HostPdfSheet& sheet);
    void DrawText(const HostPdfSetText& set, const QRectF& clip);
    void DrawCornerMarks(const HostPdfRect& box, const HostEdges& start);
    void DrawRegistrationMarks(const HostPdfSheet& sheet);
    void DrawColorBars(const HostPdfSheet& sheet);
    void DrawPageInformation(const HostPdfSheet& sheet, const std::string& date);

    QPainter& mPainter;
    const HostPdfSettings& mSettings;
    // The pages' text setter, and the document its font was chosen for.
    const HostDocumentRecord* mTextFontOf = nullptr;
    std::unique_ptr<HostPdfTextSetter> mTextSetter;
};
