// The check of what reached the PDF writer (HostPdfDrawnCheck), on pages drawn here: each run of
// set text is handed over as the painter hands it, then drawn as it was set or otherwise, and the
// check reads the written page back. DejaVu Sans and Serif come with scripts/install-deps.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "hostsdk/text/HostGuiApplication.h"
#include "hostsdk/text/HostPdfDocumentText.h"
#include "hostsdk/text/HostPdfDrawnCheck.h"
#include "hostsdk/text/HostPdfTextSetter.h"

namespace hostpdfdrawnchecktest {

constexpr double cSize = 12;
const char* const cPage = "page 1 of \"Check.indd\"";

// A run as set, and the glyphs drawn for it.
struct Drawn {
    HostPdfTextRun run;
    HostPdfShapedRun shaped;
    QGlyphRun glyphs;
};

// Pages of a PDF in memory, their text set in DejaVu Sans and handed to a check as the painter
// hands it over.
class Pages {
public:
    Pages() {
        mBuffer.open(QIODevice::WriteOnly);
        mWriter = std::make_unique<QPdfWriter>(&mBuffer);
        mWriter->setResolution(HostPdfDocumentText::cResolution);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(cSize);
        mSetter = std::make_unique<HostPdfTextSetter>(font, cSize * 1.25, mWriter.get());
        mPainter.begin(mWriter.get());
        mCheck.Page(cPage);
    }

    // The runs of `text` set at `top`, each handed over, with the glyphs shaped for it.
    std::vector<Drawn> Set(const std::string& text, double top) {
        std::vector<Drawn> runs;
        for (const HostPdfTextRun& run : mSetter->Set({text}, QRectF(20, top, 500, 100)).runs) {
            const HostPdfShapedRun& shaped = run.shaped;
            mCheck.Expect(run.text, shaped, run.origin);
            runs.push_back({run, shaped, shaped.GlyphRuns().value(0)});
        }
        return runs;
    }

    QPainter& Painter() { return mPainter; }

    // The check of the page once it is written: its error, empty when it passes.
    std::string Check(bool last) {
        const std::size_t from = static_cast<std::size_t>(mBuffer.data().size());
        if (last)
            mPainter.end();
        else
            mWriter->newPage();
        const char* pdf = mBuffer.data().constData();
        const std::size_t size = static_cast<std::size_t>(mBuffer.data().size());
        std::string error;
        return mCheck.Check(pdf, size, from, error) && (!last || mCheck.CheckFonts(pdf, size, from, error))
                       ? std::string()
                       : error;
    }

    // DejaVu Serif at the text's size.
    QRawFont Serif() {
        QFont font(QStringLiteral("DejaVu Serif"), mWriter.get());
        font.setPixelSize(static_cast<int>(cSize));
        return QRawFont::fromFont(font);
    }

private:
    const HostGuiApplication mApplication;
    QBuffer mBuffer;
    std::unique_ptr<QPdfWriter> mWriter;
    std::unique_ptr<HostPdfTextSetter> mSetter;
    QPainter mPainter;
    HostPdfDrawnCheck mCheck;
};

void DrawAll(QPainter& painter, const std::vector<Drawn>& runs) {
    for (const Drawn& drawn : runs)
        painter.drawGlyphRun(drawn.run.origin, drawn.glyphs);
}

// The glyph of `character` in `face`.
quint32 GlyphOf(const QRawFont& face, char16_t character) {
    return face.glyphIndexesForString(QString(QChar(character))).value(0);
}

std::string NotDrawn(const char* character) {
    return std::string(cPage) + ": character " + character + " is not drawn as it was set";
}

// A text, what is drawn for it in place of its glyphs as set, and what the check says.
struct Change {
    const char* name;
    std::string text;
    std::function<void(Pages&, std::vector<Drawn>&)> draw;
    std::string error;
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

// The glyphs of the first run changed by `change`, all runs then drawn.
std::function<void(Pages&, std::vector<Drawn>&)> Changed(
        const std::function<void(QVector<quint32>&, QVector<QPointF>&, const QRawFont&)>& change) {
    return [change](Pages& pages, std::vector<Drawn>& runs) {
        QVector<quint32> glyphs = runs.front().glyphs.glyphIndexes();
        QVector<QPointF> positions = runs.front().glyphs.positions();
        change(glyphs, positions, runs.front().shaped.face);
        runs.front().glyphs.setGlyphIndexes(glyphs);
        runs.front().glyphs.setPositions(positions);
        DrawAll(pages.Painter(), runs);
    };
}

// Its kasra is a glyph the font has numbered before the line the cases change.
const std::string cFirstLine = "Just the first line \u0628\u0650";
const std::string cJump = "jump";
// Four marks over Arabic letters: fatha, sukun, fatha, fathatan.
const std::string cMarked = "\u0645\u064E\u0631\u0652\u062D\u064E\u0628\u064B\u0627";

const Change cChanges[] = {
        {"AsSet", cJump, [](Pages& pages, std::vector<Drawn>& runs) { DrawAll(pages.Painter(), runs); }, ""},
        {"AGlyphMore", cJump,
         Changed([](QVector<quint32>& glyphs, QVector<QPointF>& positions, const QRawFont&) {
             glyphs.insert(1, glyphs[1]);
             positions.insert(1, positions[1]);
         }),
         NotDrawn("U+006D \"m\"")},
        {"FiveGlyphsMore", cJump,
         Changed([](QVector<quint32>& glyphs, QVector<QPointF>& positions, const QRawFont&) {
             for (int i = 0; i < 5; ++i) {
                 glyphs.append(glyphs[i % 4]);
                 positions.append(positions.back() + QPointF(7, 0));
             }
         }),
         NotDrawn("U+0070 \"p\"")},
        {"AGlyphLess", cJump,
         Changed([](QVector<quint32>& glyphs, QVector<QPointF>& positions, const QRawFont&) {
             glyphs.remove(2);
             positions.remove(2);
         }),
         NotDrawn("U+006D \"m\"")},
        {"AGlyphReplaced", cJump,
         Changed([](QVector<quint32>& glyphs, QVector<QPointF>&, const QRawFont& face) {
             glyphs[2] = GlyphOf(face, u'n');
         }),
         NotDrawn("U+006D \"m\"")},
        // One the font has not numbered before, so that only its width and the character the
        // font maps it to tell it apart once the PDF is whole.
        {"AGlyphReplacedByOneNewToTheFont", cJump,
         Changed([](QVector<quint32>& glyphs, QVector<QPointF>&, const QRawFont& face) {
             glyphs[2] = GlyphOf(face, u'q');
         }),
         NotDrawn("U+006D \"m\"")},
        {"AGlyphElsewhere", cJump,
         Changed([](QVector<quint32>&, QVector<QPointF>& positions, const QRawFont&) {
             positions[2] += QPointF(0.5, 0);
         }),
         NotDrawn("U+006D \"m\"")},
        // Each mark's glyph as a kasra's: the first apart, from the left, is the fathatan over
        // the beh.
        {"ArabicMarksReplaced", cMarked,
         Changed([](QVector<quint32>& glyphs, QVector<QPointF>&, const QRawFont& face) {
             int replaced = 0;
             for (const char16_t mark : {u'\u064E', u'\u0652', u'\u064B'})
                 for (quint32& glyph : glyphs)
                     if (glyph == GlyphOf(face, mark)) {
                         glyph = GlyphOf(face, u'\u0650');
                         ++replaced;
                     }
             ASSERT_EQ(replaced, 4);
         }),
         NotDrawn("U+0628 \"\u0628\"")},
        {"NothingDrawn", cJump, [](Pages&, std::vector<Drawn>&) {}, NotDrawn("U+006A \"j\"")},
        // Qt's PDF writer leaves out text drawn without a pen.
        {"WithoutAPen", cJump,
         [](Pages& pages, std::vector<Drawn>& runs) {
             pages.Painter().setPen(Qt::NoPen);
             DrawAll(pages.Painter(), runs);
         },
         NotDrawn("U+006A \"j\"")},
        {"DrawnTwice", cJump,
         [](Pages& pages, std::vector<Drawn>& runs) {
             DrawAll(pages.Painter(), runs);
             DrawAll(pages.Painter(), runs);
         },
         "page 1 of the PDF shows text that was not set"},
        {"InAnotherFace", cJump,
         [](Pages& pages, std::vector<Drawn>& runs) {
             runs.front().glyphs.setRawFont(pages.Serif());
             DrawAll(pages.Painter(), runs);
         },
         NotDrawn("U+006A \"j\"")},
};

class HostPdfDrawnCheckTest : public ::testing::TestWithParam<Change> {};

// Each change is made to the second line of a page, under one drawn as set, and a second page
// shows the first line again as set, with the codes the first page gave its glyphs; then the
// PDF ends and its fonts are written. What the check says of the PDF is its first failure.
TEST_P(HostPdfDrawnCheckTest, FindsWhatThePdfShowsOtherwiseThanSet) {
    const Change& change = GetParam();
    Pages pages;
    DrawAll(pages.Painter(), pages.Set(cFirstLine, 20));
    std::vector<Drawn> runs = pages.Set(change.text, 40);
    ASSERT_FALSE(runs.empty());
    change.draw(pages, runs);
    std::string error = pages.Check(false);
    if (error.empty()) {
        DrawAll(pages.Painter(), pages.Set(cFirstLine, 20));
        error = pages.Check(true);
    }
    EXPECT_EQ(error, change.error);
}

INSTANTIATE_TEST_SUITE_P(Changes, HostPdfDrawnCheckTest, ::testing::ValuesIn(cChanges),
                         [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

}  // namespace hostpdfdrawnchecktest
