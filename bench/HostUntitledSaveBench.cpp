// The stand-in host's save of an untitled document into a folder where its name and the numbered
// names up to 9,999 are taken, so that it is saved under the last number tried (10,000), through the host's document utilities as a plug-in calls them: the
// taken names are passed over and the file written once. Peer: the same save into a folder where
// the first name is free. The saved file is removed between runs, outside the timing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <fstream>
#include <string>

#include "BenchBrief.h"
#include "BenchRatio.h"
#include "hostsdk/base/InterfacePtr.h"
#include "hostsdk/documents/HostDocument.h"
#include "hostsdk/files/HostFileName.h"
#include "hostsdk/host/StandInHost.h"
#include "hostsdk/utils/IDocumentUtils.h"
#include "hostsdk/utils/UtilsBoss.h"
#include "support/ScopedTempFolder.h"

namespace {

constexpr int cTaken = 9999;

void Save(benchmark::State& state, int taken) {
    ScopedTempFolder folder;
    for (int number = 1; number <= taken; ++number)
        std::ofstream(folder / HostFileName::Numbered("Sections.indd", number)) << "taken";
    StandInHost host;
    host.SetSaveFolder(folder.Path());
    HostDocumentRecord untitled;
    untitled.name = "Sections";
    untitled.pages[0].text = {"A page of text."};
    HostDocument* document = host.Documents().OpenDocument(untitled);
    InterfacePtr<IDocumentUtils> utils(UtilsBoss::QueryUtils<IDocumentUtils>());
    const std::string saved = folder / HostFileName::Numbered("Sections.indd", taken + 1);
    for (auto _ : state) {
        if (utils->DoSave(document) != cSuccess) {
            state.SkipWithError("the save failed");
            break;
        }
        state.PauseTiming();
        unlink(saved.c_str());
        *document->Record() = untitled;
        state.ResumeTiming();
    }
}

BENCHMARK_CAPTURE(Save, taken, cTaken)
    ->Name(TROVEL_BENCH_NAME("HostUntitledSaveAtTheTenThousandthName", "ours"))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchBrief::Count(5));
BENCHMARK_CAPTURE(Save, free, 0)
    ->Name(TROVEL_BENCH_NAME("HostUntitledSaveAtTheTenThousandthName", "first_name_free"))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchBrief::Count(5));

}  // namespace
