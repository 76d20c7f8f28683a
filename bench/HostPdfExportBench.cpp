// The stand-in host's PDF export of a 100-page document, through its PDF export command as a
// plug-in runs it (page list, export data, pages drawn with QPdfWriter, boxes set in an update,
// the file written beside the target and renamed). Peer: the same pages drawn by QPdfWriter
// alone into the file, without boxes. Both draw the same text lines and rectangle per page in
// DejaVu Sans on the offscreen platform; a second case has lines of several scripts, which need a
// fallback font. A third case is a page of one 100,000-character word, broken where each line
// ends; its peer is the same page with every tenth of those characters a space, set between words.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchBrief.h"
#include "BenchRatio.h"
#include "HostPdfBenchPages.h"
#include "hostsdk/base/IPDFExportPrefs.h"
#include "hostsdk/base/InterfacePtr.h"
#include "hostsdk/commands/CmdUtils.h"
#include "hostsdk/commands/IPDFExportData.h"
#include "hostsdk/commands/ISysFileData.h"
#include "hostsdk/documents/HostDocument.h"
#include "hostsdk/documents/IPageList.h"
#include "hostsdk/host/HostObjectClasses.h"
#include "hostsdk/host/StandInHost.h"
#include "support/ScopedTempFolder.h"

namespace {

constexpr int cPages = 100;

using benchpdf::Application;

void Ours(benchmark::State& state, HostDocumentRecord (*make)(int)) {
    Application();
    ScopedTempFolder folder;
    StandInHost host;
    HostDocument* document = host.Documents().OpenDocument(make(cPages));
    const std::string pdf = folder / "Bench.pdf";
    for (auto _ : state) {
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(HostObjectClasses::cPDFExportCommand));
        InterfacePtr<ISysFileData> file(command.get(), ISysFileData::cDefaultIID);
        InterfacePtr<IPDFExportData> data(command.get(), IPDFExportData::cDefaultIID);
        InterfacePtr<IPageList> pageList(document, IPageList::cDefaultIID);
        file->Set(IDFile(PMString(pdf)));
        UIDList pages(document->GetDocDataBase());
        for (std::int32_t i = 0; i < pageList->GetPageCount(); ++i)
            pages.Append(pageList->GetNthPageUID(i));
        data->SetPageUIDList(pages, false);
        if (CmdUtils::ProcessCommand(command.get()) != cSuccess) {
            state.SkipWithError("the export failed");
            break;
        }
    }
}

void Peer(benchmark::State& state, HostDocumentRecord (*make)(int)) {
    Application();
    ScopedTempFolder folder;
    const HostDocumentRecord document = make(cPages);
    const std::string pdf = folder / "Bench.pdf";
    for (auto _ : state)
        benchpdf::PeerWrite(document, pdf);
}

HostDocumentRecord Latin(int pages) { return benchpdf::Document(pages); }

constexpr std::size_t cWordLength = 100000;

// Letters a to z over and over; every tenth a space when `spaced`. One page whatever `pages`.
HostDocumentRecord LongText(bool spaced) {
    std::string text(cWordLength, ' ');
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!spaced || i % 10 != 9)
            text[i] = static_cast<char>('a' + i % 26);
    return benchpdf::Document(1, {text});
}
HostDocumentRecord LongWord(int) { return LongText(false); }
HostDocumentRecord LongWords(int) { return LongText(true); }

BENCHMARK_CAPTURE(Ours, latin, Latin)
    ->Name(TROVEL_BENCH_NAME("HostPdfExport100Pages", "ours"))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchBrief::Count(5));
BENCHMARK_CAPTURE(Peer, latin, Latin)
    ->Name(TROVEL_BENCH_NAME("HostPdfExport100Pages", "QPdfWriter"))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchBrief::Count(5));
BENCHMARK_CAPTURE(Ours, mixed, benchpdf::MixedScriptsDocument)
    ->Name(TROVEL_BENCH_NAME("HostPdfExport100PagesMixedScripts", "ours"))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchBrief::Count(5));
BENCHMARK_CAPTURE(Peer, mixed, benchpdf::MixedScriptsDocument)
    ->Name(TROVEL_BENCH_NAME("HostPdfExport100PagesMixedScripts", "QPdfWriter"))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchBrief::Count(5));
BENCHMARK_CAPTURE(Ours, word, LongWord)
    ->Name(TROVEL_BENCH_NAME("HostPdfExportPageOfOneLongWord", "ours"))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchBrief::Count(5));
BENCHMARK_CAPTURE(Ours, words, LongWords)
    ->Name(TROVEL_BENCH_NAME("HostPdfExportPageOfOneLongWord", "in_words"))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchBrief::Count(5));

}  // namespace
