// The stand-in host's text setter (HostPdfTextSetter) setting the text of a 400-page document of
// mixed scripts (Latin, Japanese, Korean, Chinese, Arabic, Hebrew) in each page's frame, as the
// PDF painter sets it before drawing, on a PDF device: itemised, shaped, broken into lines and
// placed. Peer: Qt's own QTextLayout of the same paragraphs, in DejaVu Sans with Qt's font
// merging, broken into lines of the frame's width. Neither draws.
//
// HostPdfSetTextLongParagraphInSmallFrame sets one 4,000,000-character paragraph of words in a
// 200 x 40 pt frame, which holds two lines of it: the rest is left out. Peer: the same setter
// filling the same frame with a paragraph that fits it, the words those two lines hold.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFont>
#include <QPdfWriter>
#include <QTextLayout>

#include <memory>
#include <string>
#include <vector>

#include "BenchBrief.h"
#include "BenchRatio.h"
#include "HostPdfBenchPages.h"
#include "hostsdk/text/HostPdfDocumentText.h"
#include "hostsdk/text/HostPdfTextSetter.h"

namespace {

constexpr int cPages = 400;
constexpr int cLongParagraph = 4000000;
const QRectF cSmallFrame(36, 36, 200, 40);

QRectF Frame(const HostDocumentRecord& document, const HostPageRecord& page) {
    double frame[4];
    page.TextFrame(document.pageWidth, document.pageHeight, frame);
    return QRectF(frame[0], frame[1], frame[2], frame[3]);
}

void Ours(benchmark::State& state) {
    benchpdf::Application();
    const HostDocumentRecord document = benchpdf::MixedScriptsDocument(cPages);
    QBuffer nowhere;
    nowhere.open(QIODevice::WriteOnly);
    QPdfWriter device(&nowhere);
    device.setResolution(HostPdfDocumentText::cResolution);
    for (auto _ : state) {
        // A setter for each export, as the painter makes one for each document.
        const std::unique_ptr<HostPdfTextSetter> setter = HostPdfDocumentText::Setter(document, &device);
        std::size_t runs = 0;
        for (const HostPageRecord& page : document.pages)
            runs += setter->Set(page.text, Frame(document, page)).runs.size();
        benchmark::DoNotOptimize(runs);
    }
}

void Peer(benchmark::State& state) {
    benchpdf::Application();
    const HostDocumentRecord document = benchpdf::MixedScriptsDocument(cPages);
    QBuffer nowhere;
    nowhere.open(QIODevice::WriteOnly);
    QPdfWriter device(&nowhere);
    device.setResolution(HostPdfDocumentText::cResolution);
    QFont font(QStringLiteral("DejaVu Sans"), -1, -1, false);
    font.setPointSizeF(12);
    const QFont deviceFont(font, &device);
    for (auto _ : state) {
        int lines = 0;
        for (const HostPageRecord& page : document.pages) {
            const QRectF frame = Frame(document, page);
            double y = frame.top();
            for (const std::string& paragraph : page.text) {
                QTextLayout layout(QString::fromStdString(paragraph), deviceFont, &device);
                layout.beginLayout();
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    line.setLineWidth(frame.width());
                    line.setPosition(QPointF(frame.left(), y));
                    y += 16.8;
                    ++lines;
                }
                layout.endLayout();
            }
        }
        benchmark::DoNotOptimize(lines);
    }
}

// Words of a few lengths, to `characters` in all.
std::string LongParagraph(int characters) {
    const std::string words = "Prices rise with the tide of summer and fall again as the boats come home ";
    std::string text;
    text.reserve(static_cast<std::size_t>(characters));
    while (static_cast<int>(text.size()) < characters)
        text += words;
    text.resize(static_cast<std::size_t>(characters));
    return text;
}

// Sets `paragraph` in the small frame with a setter made for each setting, as the painter makes
// one for each document.
void SetInSmallFrame(benchmark::State& state, const std::string& paragraph) {
    benchpdf::Application();
    QBuffer nowhere;
    nowhere.open(QIODevice::WriteOnly);
    QPdfWriter device(&nowhere);
    device.setResolution(HostPdfDocumentText::cResolution);
    HostDocumentRecord document;
    const std::vector<std::string> text{paragraph};
    for (auto _ : state) {
        const std::unique_ptr<HostPdfTextSetter> setter = HostPdfDocumentText::Setter(document, &device);
        benchmark::DoNotOptimize(setter->Set(text, cSmallFrame).runs.size());
    }
}

void OursLong(benchmark::State& state) { SetInSmallFrame(state, LongParagraph(cLongParagraph)); }

void PeerFitting(benchmark::State& state) {
    // The words the small frame holds of the long paragraph: those its lines show.
    benchpdf::Application();
    const std::string paragraph = LongParagraph(cLongParagraph);
    QBuffer nowhere;
    nowhere.open(QIODevice::WriteOnly);
    QPdfWriter device(&nowhere);
    device.setResolution(HostPdfDocumentText::cResolution);
    const std::unique_ptr<HostPdfTextSetter> setter = HostPdfDocumentText::Setter(HostDocumentRecord(), &device);
    std::string fitting;
    for (const HostPdfTextRun& run : setter->Set({paragraph}, cSmallFrame).runs)
        fitting += run.text.toStdString() + " ";
    SetInSmallFrame(state, fitting);
}

BENCHMARK(Ours)
    ->Name(TROVEL_BENCH_NAME("HostPdfSetText400PagesMixedScripts", "ours"))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchBrief::Count(5));
BENCHMARK(Peer)
    ->Name(TROVEL_BENCH_NAME("HostPdfSetText400PagesMixedScripts", "QTextLayout"))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchBrief::Count(5));

BENCHMARK(OursLong)
    ->Name(TROVEL_BENCH_NAME("HostPdfSetTextLongParagraphInSmallFrame", "ours"))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchBrief::Count(5));
BENCHMARK(PeerFitting)
    ->Name(TROVEL_BENCH_NAME("HostPdfSetTextLongParagraphInSmallFrame", "fitting paragraph"))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchBrief::Count(5));

}  // namespace
