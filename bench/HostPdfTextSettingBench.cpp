// The stand-in host's text setter (HostPdfTextSetter) setting the text of a 400-page document of
// mixed scripts (Latin, Japanese, Korean, Chinese, Arabic, Hebrew) in each page's frame, as the
// PDF painter sets it before drawing, on a PDF device: itemised, shaped, broken into lines and
// placed. Peer: Qt's own QTextLayout of the same paragraphs, in DejaVu Sans with Qt's font
// merging, broken into lines of the frame's width. Neither draws.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFont>
#include <QPdfWriter>
#include <QTextLayout>

#include <memory>
#include <string>

#include "BenchBrief.h"
#include "BenchRatio.h"
#include "HostPdfBenchPages.h"
#include "hostsdk/pdf/HostPdfDocumentText.h"
#include "hostsdk/pdf/HostPdfTextSetter.h"

namespace {

constexpr int cPages = 400;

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

BENCHMARK(Ours)
    ->Name(TROVEL_BENCH_NAME("HostPdfSetText400PagesMixedScripts", "ours"))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchBrief::Count(5));
BENCHMARK(Peer)
    ->Name(TROVEL_BENCH_NAME("HostPdfSetText400PagesMixedScripts", "QTextLayout"))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchBrief::Count(5));

}  // namespace
