#pragma once
// Draws one sheet with a QPainter whose units are points from the sheet's top left: each page's
// rectangle and its text, both clipped where the page ends (at the bleed box on the sheet's outer
// sides, at the spine between the pages of a spread) and nowhere else: a frame never cuts its own
// text, whose ink (a j's hook left of its first letter, the marks above its first line) is drawn
// whole. The text is set in its frame (HostPdfTextSetter, in a real font of the system, DejaVu
// unless the document names a font that is installed: HostPdfDocumentText), each run as the glyphs
// it was measured with; characters in no installed font (a line for each script on a page) and
// text that does not fit its frame are noticed in the host's log. A character without a glyph in
// a font that has it fails the sheet at once, and the glyphs handed to the paint engine fail it
// once its page is written unless the page shows just those (CheckDrawn, HostPdfDrawnCheck).
// Each page's text is a host call "HostPdfPainter::DrawText" (with the page's name) that failure
// injection can make draw nothing, which that check then finds. Then the printer's marks that the
// settings ask for in the margin outside the trim: crop marks at the trim's corners, bleed marks
// at the bleed's corners, registration targets at the middle of each side, colour bars above and
// the page information (document, page names, date) below, each beginning at the marks' start
// and drawn at the mark weight. The families the drawn pages' text is in are noted, so that a PDF
// of all the pages of a document hands them to HostPdfDocumentText (KeepFonts).
#include <QRectF>

#include <memory>
#include <string>
#include <vector>

#include "hostsdk/pdf/HostPdfSettings.h"
#include "hostsdk/pdf/HostPdfSheet.h"
#include "hostsdk/text/HostPdfDrawnCheck.h"
#include "hostsdk/text/HostPdfTextSetter.h"

class QPainter;

class HostPdfPainter {
public:
    HostPdfPainter(QPainter& painter, const HostPdfSettings& settings) : mPainter(painter), mSettings(settings) {}

    // False with `error` set (the page and the character) when a character of a page's text is
    // not drawn in a font that has it and was not noticed as in no installed font.
    bool Draw(const HostPdfSheet& sheet, const std::string& date, std::string& error);
    // Checks the sheet drawn last against the page written for it, from offset `from` of the
    // `size` bytes of `pdf` written so far:
    // call once that page is written (by the next page begun, or the end of the PDF: `ended`,
    // when the PDF's fonts are checked too), for every sheet in order. False with `error` set
    // (the page and the character) when the page does not show the glyphs handed over for it.
    bool CheckDrawn(const char* pdf, std::size_t size, std::size_t from, bool ended, std::string& error);
    // Keeps (HostPdfDocumentText::Keep) the families of the text of each document every page of
    // which was drawn; a document some of whose pages were left out keeps none.
    void KeepFonts() const;

private:
    // The families each drawn page of a document draws its text in, by the page's position.
    struct DrawnFonts {
        const HostDocumentRecord* document;
        std::vector<bool> drawn;
        std::vector<std::vector<std::string>> families;
    };

    bool DrawPages(const HostPdfSheet& sheet, std::string& error);
    // Draws the runs of `set` on page `page`; the first character without a glyph in a font that
    // has it (HostPdfTextSetter::FirstLacking), -1 when there is none.
    long long DrawText(const HostPdfSetText& set, const QRectF& clip, const std::string& page);
    void DrawCornerMarks(const HostPdfRect& box, const HostEdges& start);
    void DrawRegistrationMarks(const HostPdfSheet& sheet);
    void DrawColorBars(const HostPdfSheet& sheet);
    void DrawPageInformation(const HostPdfSheet& sheet, const std::string& date);

    QPainter& mPainter;
    const HostPdfSettings& mSettings;
    // The pages' text setter, and the document its font was chosen for.
    const HostDocumentRecord* mTextFontOf = nullptr;
    std::unique_ptr<HostPdfTextSetter> mTextSetter;
    std::vector<DrawnFonts> mDrawnFonts;
    HostPdfDrawnCheck mDrawn;
};
