#include "hostsdk/pdf/HostPdfPainter.h"

#include <QChar>
#include <QFont>
#include <QGlyphRun>
#include <QPainter>
#include <QPen>
#include <QTextLayout>

#include "hostsdk/documents/HostPageRange.h"
#include "hostsdk/files/HostDocumentRecord.h"
#include "hostsdk/pdf/HostPdfLayout.h"
#include "hostsdk/text/HostPdfDocumentText.h"
#include "hostsdk/trace/HostCallLog.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr double cInfoSize = 6;
// How much of the text left out of a frame is read for the log's note of it.
constexpr int cNotedUnits = 256;

// The marks' start measured from the bleed's edges, so that bleed marks begin as far out as the
// crop marks do.
HostEdges BleedMarksStart(const HostPdfSheet& sheet) {
    const double left = sheet.trim.x - sheet.bleed.x;
    const double top = sheet.trim.y - sheet.bleed.y;
    const double right = sheet.bleed.width - sheet.trim.width - left;
    const double bottom = sheet.bleed.height - sheet.trim.height - top;
    const HostEdges& start = sheet.marksStart;
    return {start.top - top, start.bottom - bottom, start.inside - left, start.outside - right};
}

QFont Font(const QString& family, double size) {
    QFont font(family);
    font.setPointSizeF(size);
    return font;
}

// The first words of the text left out of a frame, for the log: "Lorem ipsum…".
std::string Beginning(const std::vector<QString>& overset) {
    constexpr int cShown = 24;
    QString text;
    for (const QString& paragraph : overset) {
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + paragraph.simplified();
        if (text.size() > cShown)
            break;
    }
    if (text.size() > cShown) {
        // Never half a surrogate pair.
        text = text.left(text.at(cShown - 1).isHighSurrogate() ? cShown - 1 : cShown) + QChar(0x2026);
    }
    return "\"" + text.toStdString() + "\"";
}

}  // namespace

bool HostPdfPainter::Draw(const HostPdfSheet& sheet, const std::string& date, std::string& error) {
    if (!DrawPages(sheet, error))
        return false;
    if (!mSettings.AnyMarks())
        return true;
    const QPen pen(Qt::black, mSettings.marksWeight, Qt::SolidLine, Qt::FlatCap);
    mPainter.setPen(pen);
    mPainter.setBrush(Qt::NoBrush);
    if (mSettings.cropMarks)
        DrawCornerMarks(sheet.trim, sheet.marksStart);
    if (mSettings.bleedMarks)
        DrawCornerMarks(sheet.bleed, BleedMarksStart(sheet));
    if (mSettings.registrationMarks)
        DrawRegistrationMarks(sheet);
    if (mSettings.colorBars)
        DrawColorBars(sheet);
    if (mSettings.pageInformation)
        DrawPageInformation(sheet, date);
    return true;
}

bool HostPdfPainter::DrawPages(const HostPdfSheet& sheet, std::string& error) {
    const HostDocumentRecord& document = *sheet.document;
    // The font database is asked once for a document, not for each of its sheets.
    if (mTextFontOf != &document) {
        mTextSetter = HostPdfDocumentText::Setter(document, mPainter.device());
        mTextFontOf = &document;
    }
    auto fonts = std::find_if(mDrawnFonts.begin(), mDrawnFonts.end(),
                              [&document](const DrawnFonts& drawn) { return drawn.document == &document; });
    if (fonts == mDrawnFonts.end())
        fonts = mDrawnFonts.insert(mDrawnFonts.end(), {&document, std::vector<bool>(document.pages.size()),
                                                       std::vector<std::vector<std::string>>(document.pages.size())});
    // One pen for the rectangles' outlines and the text.
    const QPen pen(Qt::black, 1);
    const std::size_t count = sheet.pages.size();
    for (std::size_t i = 0; i < count; ++i) {
        const int position = sheet.pages[i];
        const HostPageRecord& page = document.pages[static_cast<std::size_t>(position)];
        const double left = sheet.trim.x + document.pageWidth * static_cast<double>(i);
        const double top = sheet.trim.y;
        // What the page may cover: its trim, grown into the bleed on the sheet's outer sides;
        // the facing page of a spread begins at the spine.
        const double areaLeft = i == 0 ? sheet.bleed.x : left;
        const double areaRight = i + 1 == count ? sheet.bleed.x + sheet.bleed.width : left + document.pageWidth;
        const QRectF area(areaLeft, sheet.bleed.y, areaRight - areaLeft, sheet.bleed.height);
        mPainter.setPen(pen);
        if (page.hasRectangle) {
            const QRectF rectangle(left + page.rectangle[0], top + page.rectangle[1], page.rectangle[2],
                                   page.rectangle[3]);
            mPainter.save();
            // A clip costs the PDF a graphics state saved and restored: a rectangle whose outline
            // stays a point clear of the area's edges is drawn without one, and looks the same.
            const double clear = pen.widthF() / 2 + 1;
            if (!area.adjusted(clear, clear, -clear, -clear).contains(rectangle))
                mPainter.setClipRect(area);
            mPainter.setBrush(QColor(150, 190, 230));
            mPainter.drawRect(rectangle);
            mPainter.restore();
        }
        fonts->drawn[static_cast<std::size_t>(position)] = true;
        if (page.text.empty())
            continue;
        double frame[4];
        page.TextFrame(document.pageWidth, document.pageHeight, frame);
        const QRectF frameRect(left + frame[0], top + frame[1], frame[2], frame[3]);
        const HostPdfSetText set = mTextSetter->Set(page.text, frameRect);
        std::vector<std::string>& families = fonts->families[static_cast<std::size_t>(position)];
        families.clear();
        for (const HostPdfTextRun& run : set.runs)
            HostPdfDocumentText::AddFamily(*mTextSetter, run, families);
        const std::string pageName = HostPageRange::PageName(position, document.sections);
        const std::string name = "page " + pageName;
        // One line for each script whose characters no font has: a page in a script without a
        // font names them all at once, not a line each.
        std::vector<std::pair<QChar::Script, std::vector<char32_t>>> missing;
        for (const char32_t character : set.missing) {
            const QChar::Script script = QChar::script(static_cast<uint>(character));
            auto group = std::find_if(missing.begin(), missing.end(),
                                      [script](const auto& candidate) { return candidate.first == script; });
            if (group == missing.end())
                group = missing.insert(missing.end(), {script, {}});
            group->second.push_back(character);
        }
        for (const auto& group : missing) {
            std::string names;
            for (const char32_t character : group.second)
                names += (names.empty() ? "" : ", ") + HostPdfDrawnCheck::CharacterName(character);
            const bool one = group.second.size() == 1;
            HostCallLog::Event("character-missing",
                               {HostCallLog::Fact("page", pageName), HostCallLog::Fact("document", document.name),
                                HostCallLog::Fact("character", HostPdfDrawnCheck::CharacterName(group.second.front())),
                                HostCallLog::Fact("characters", names)},
                               name + " of \"" + document.name + "\": " + (one ? "character " : "characters ") + names +
                                       (one ? " is" : " are") + " in no installed font");
        }
        if (set.overset) {
            const std::string from = Beginning(HostPdfTextSetter::LeftOut(set, page.text, cNotedUnits));
            HostCallLog::Event("text-overset",
                               {HostCallLog::Fact("page", pageName), HostCallLog::Fact("document", document.name),
                                HostCallLog::Fact("from", from)},
                               name + " of \"" + document.name + "\": the text from " + from +
                                       " on does not fit its frame");
        }
        // Each character must have a glyph in a font that has it; whether those glyphs reach the
        // page is checked once it is written (CheckDrawn).
        mDrawn.Page(name + " of \"" + document.name + "\"");
        // A frame never cuts its own text: a j's hook left of its first letter, the marks above its
        // first line are the text's, drawn whole where the page goes.
        const long long lost = DrawText(set, area, pageName);
        if (lost >= 0) {
            error = name + " of \"" + document.name + "\": character " +
                    HostPdfDrawnCheck::CharacterName(static_cast<char32_t>(lost)) +
                    " is not drawn in a font that has it";
            return false;
        }
    }
    return true;
}

void HostPdfPainter::KeepFonts() const {
    for (const DrawnFonts& fonts : mDrawnFonts) {
        if (std::find(fonts.drawn.begin(), fonts.drawn.end(), false) != fonts.drawn.end())
            continue;
        // In the order of the pages, as a document's text set page by page names them.
        std::vector<std::string> families;
        for (const std::vector<std::string>& page : fonts.families)
            for (const std::string& family : page)
                if (std::find(families.begin(), families.end(), family) == families.end())
                    families.push_back(family);
        HostPdfDocumentText::Keep(*fonts.document, families);
    }
}

long long HostPdfPainter::DrawText(const HostPdfSetText& set, const QRectF& clip, const std::string& page) {
    if (set.runs.empty())
        return -1;
    // Failure injection draws none of the page's text, as a font lost between measuring and
    // drawing would.
    const bool drawNothing = HostCallLog::Enter("HostPdfPainter::DrawText", page);
    QRectF ink;
    for (const HostPdfTextRun& run : set.runs)
        ink |= run.ink.translated(run.origin);
    // A clip costs the PDF a graphics state saved and restored: text whose outlines all lie
    // inside it is drawn without one, and looks the same.
    const bool clipped = !ink.isNull() && !clip.contains(ink);
    if (clipped) {
        mPainter.save();
        mPainter.setClipRect(clip);
    }
    long long lost = -1;
    for (const HostPdfTextRun& run : set.runs) {
        const QList<QGlyphRun> glyphs = drawNothing ? QList<QGlyphRun>() : run.shaped.GlyphRuns();
        for (const QGlyphRun& glyphRun : glyphs)
            mPainter.drawGlyphRun(run.origin, glyphRun);
        mDrawn.Expect(run.text, run.shaped, run.origin);
        if (lost < 0)
            lost = mTextSetter->FirstLacking(run);
    }
    if (clipped)
        mPainter.restore();
    return lost;
}

void HostPdfPainter::DrawCornerMarks(const HostPdfRect& box, const HostEdges& start) {
    const double length = HostPdfLayout::cMarkLength;
    const double x0 = box.x;
    const double x1 = box.x + box.width;
    const double y0 = box.y;
    const double y1 = box.y + box.height;
    for (double y : {y0, y1}) {
        mPainter.drawLine(QLineF(x0 - start.inside - length, y, x0 - start.inside, y));
        mPainter.drawLine(QLineF(x1 + start.outside, y, x1 + start.outside + length, y));
    }
    for (double x : {x0, x1}) {
        mPainter.drawLine(QLineF(x, y0 - start.top - length, x, y0 - start.top));
        mPainter.drawLine(QLineF(x, y1 + start.bottom, x, y1 + start.bottom + length));
    }
}

void HostPdfPainter::DrawRegistrationMarks(const HostPdfSheet& sheet) {
    const double half = HostPdfLayout::cMarkLength / 2;
    const HostPdfRect& trim = sheet.trim;
    const HostEdges& start = sheet.marksStart;
    const QPointF centres[] = {
            {trim.x + trim.width / 2, trim.y - start.top - half},
            {trim.x + trim.width / 2, trim.y + trim.height + start.bottom + half},
            {trim.x - start.inside - half, trim.y + trim.height / 2},
            {trim.x + trim.width + start.outside + half, trim.y + trim.height / 2},
    };
    for (const QPointF& centre : centres) {
        mPainter.drawEllipse(centre, half * 0.6, half * 0.6);
        mPainter.drawLine(QLineF(centre.x() - half, centre.y(), centre.x() + half, centre.y()));
        mPainter.drawLine(QLineF(centre.x(), centre.y() - half, centre.x(), centre.y() + half));
    }
}

void HostPdfPainter::DrawColorBars(const HostPdfSheet& sheet) {
    const double side = HostPdfLayout::cMarkLength / 2;
    const QColor colours[] = {QColor::fromCmykF(1, 0, 0, 0),   QColor::fromCmykF(0, 1, 0, 0),
                              QColor::fromCmykF(0, 0, 1, 0),   QColor::fromCmykF(0, 0, 0, 1),
                              QColor::fromCmykF(0, 1, 1, 0),   QColor::fromCmykF(1, 0, 1, 0),
                              QColor::fromCmykF(1, 1, 0, 0),   QColor::fromCmykF(0, 0, 0, 0.75),
                              QColor::fromCmykF(0, 0, 0, 0.5), QColor::fromCmykF(0, 0, 0, 0.25)};
    const double top = sheet.trim.y - sheet.marksStart.top - side;
    double left = sheet.trim.x + HostPdfLayout::cMarkLength;
    for (const QColor& colour : colours) {
        if (left + side > sheet.trim.x + sheet.trim.width)
            break;
        mPainter.fillRect(QRectF(left, top, side, side), colour);
        mPainter.drawRect(QRectF(left, top, side, side));
        left += side;
    }
}

void HostPdfPainter::DrawPageInformation(const HostPdfSheet& sheet, const std::string& date) {
    std::string pages;
    for (int page : sheet.pages)
        pages += (pages.empty() ? "" : ", ") + HostPageRange::PageName(page, sheet.document->sections);
    const std::string text = sheet.document->name + "  Page " + pages + "  " + date;
    // Laid out here and drawn as glyphs, so that the check of what reached the page knows them.
    QTextLayout layout(QString::fromStdString(text), Font(QStringLiteral("DejaVu Sans"), cInfoSize), mPainter.device());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    // The line's top, so that its baseline stands under the trim where the information's does.
    const QPointF origin(sheet.trim.x + HostPdfLayout::cMarkLength,
                         sheet.trim.y + sheet.trim.height + sheet.marksStart.bottom + cInfoSize + 2 - line.ascent());
    mPainter.setPen(Qt::black);
    const std::string what = "the page information of page " + pages + " of \"" + sheet.document->name + "\"";
    for (const QGlyphRun& glyphs : layout.glyphRuns()) {
        mPainter.drawGlyphRun(origin, glyphs);
        mDrawn.Expect(what, glyphs, origin);
    }
}

bool HostPdfPainter::CheckDrawn(const char* pdf, std::size_t size, std::size_t from, bool ended, std::string& error) {
    return mDrawn.Check(pdf, size, from, error) && (!ended || mDrawn.CheckFonts(pdf, size, from, error));
}
