// The zip reader on one password-protected entry of 10 KB, 1 MB and 50 MB, stored and deflated
// (traditional encryption), each archive built once in a temporary folder (under TMPDIR). Extraction to a folder
// beside a plain libzip loop with 64 KiB buffers and beside "unzip -P"; extraction to memory beside
// a plain zip_fread loop into a buffer of the entry's size. Every side opens the archive anew.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <zip.h>

#include "BenchBrief.h"
#include "BenchRatio.h"
#include "plugin/zip/ZipArchive.h"
#include "support/ScopedTempFolder.h"
#include "support/TrovelorPackages.h"
#include "support/ZipTestArchives.h"

// posix_spawnp is handed this process's environment, so unzip is looked up and runs with the same
// variables.
extern char** environ;

namespace {

// The one password for every archive and every side.
const char cPassword[] = "secret";

// Made on first call and kept until the program ends; archives and every side's output live under
// it.
const ScopedTempFolder& Folder() {
    static const ScopedTempFolder cFolder;
    return cFolder;
}

// The archive for (size, deflated), built on first use.
const std::string& Archive(std::int64_t size, bool deflate) {
    // Each (size, deflated) pair is built once; later calls return the cached path, and map nodes
    // never move, so the returned references stay valid.
    static std::map<std::pair<std::int64_t, bool>, std::string> fArchives;
    auto it = fArchives.find({size, deflate});
    if (it != fArchives.end())
        return it->second;
    // For example 1048576 bytes deflated gives "a1048576d.zip".
    const std::string path = Folder().Path() + "/a" + std::to_string(size) + (deflate ? "d" : "s") + ".zip";
    // The archive holds a single entry; MemoryOurs expects its extracted bytes to number exactly
    // size.
    ziptest::LibzipArchive(path, {{"PrinterFiles/job.joboptions", packagetest::JobOptionsText(size), deflate, cPassword}});
    return fArchives[{size, deflate}] = path;
}

// Each side writes to its own folder: out-ours, out-libzip or out-unzip.
std::string Destination(const char* who) {
    return Folder().Path() + "/out-" + who;
}

void Finish(benchmark::State& state) {
    // Bytes are the entry's uncompressed size, so throughput is of extracted data.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void FolderOurs(benchmark::State& state) {
    const std::string& archivePath = Archive(state.range(0), state.range(1) != 0);
    const QString destination = QString::fromStdString(Destination("ours"));
    const QString password = QString::fromLatin1(cPassword);
    for (auto _ : state) {
        // The archive is opened anew in every iteration, inside the timing, like the other sides.
        Kelvora::ZipArchive archive(QString::fromStdString(archivePath));
        archive.StartIterate();
        if (!archive.ExtractCurrentFile(destination, password, 0)) {
            state.SkipWithError("extraction failed");
            break;
        }
    }
    Finish(state);
}

void FolderLibzip(benchmark::State& state) {
    const std::string& archivePath = Archive(state.range(0), state.range(1) != 0);
    const std::string folder = Destination("libzip") + "/PrinterFiles";
    // Made once before the timing, since the loop below writes to a fixed path and creates no
    // folders.
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/job.joboptions";
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        int error = 0;
        zip_t* z = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
        // Index 0 is the archive's only entry; a failed open leaves f null and the iteration
        // fails.
        zip_file_t* f = z == nullptr ? nullptr : zip_fopen_index_encrypted(z, 0, 0, cPassword);
        // O_TRUNC makes each iteration overwrite the previous output.
        int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool good = f != nullptr && fd >= 0;
        zip_int64_t n = 0;
        // zip_fread returns 0 at the end and a negative value on error; the next line accepts only
        // a clean end with every write complete.
        while (good && (n = zip_fread(f, buffer.data(), buffer.size())) > 0)
            good = ::write(fd, buffer.data(), size_t(n)) == n;
        good = good && n == 0;
        // The entry, file and archive are closed even when the iteration failed, before the loop
        // breaks.
        if (f != nullptr && zip_fclose(f) != 0)
            good = false;
        if (fd >= 0 && ::close(fd) != 0)
            good = false;
        if (z != nullptr)
            zip_discard(z);
        if (!good) {
            state.SkipWithError("libzip loop failed");
            break;
        }
    }
    Finish(state);
}

void FolderUnzip(benchmark::State& state) {
    const std::string& archivePath = Archive(state.range(0), state.range(1) != 0);
    const std::string destination = Destination("unzip");
    // -o overwrites without asking and -q keeps unzip quiet, so repeated runs into the same folder
    // need no input.
    std::vector<std::string> args = {"unzip", "-o", "-q", "-P", cPassword, archivePath, "-d", destination};
    // posix_spawnp wants non-const pointers; these point into args, which outlives the loop, and
    // the list ends with null.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        // Success needs the spawn, the wait, a normal exit and status 0; a signal or a nonzero
        // exit skips the case. The process start is inside the timing.
        if (posix_spawnp(&pid, "unzip", nullptr, nullptr, argv.data(), environ) != 0
            || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("unzip failed");
            break;
        }
    }
    Finish(state);
}

void MemoryOurs(benchmark::State& state) {
    const std::string& archivePath = Archive(state.range(0), state.range(1) != 0);
    const QString password = QString::fromLatin1(cPassword);
    for (auto _ : state) {
        Kelvora::ZipArchive archive(QString::fromStdString(archivePath));
        archive.StartIterate();
        bool ok = false;
        QByteArray bytes = archive.ExtractCurrentToMemory(password, &ok);
        // The size check catches an extraction that reported success but came up short.
        if (!ok || bytes.size() != state.range(0)) {
            state.SkipWithError("extraction failed");
            break;
        }
        benchmark::DoNotOptimize(bytes.constData());
    }
    Finish(state);
}

void MemoryZipFread(benchmark::State& state) {
    const std::string& archivePath = Archive(state.range(0), state.range(1) != 0);
    for (auto _ : state) {
        int error = 0;
        zip_t* z = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
        zip_stat_t st;
        // Initialized first so st is defined even when the stat fails.
        zip_stat_init(&st);
        bool good = z != nullptr && zip_stat_index(z, 0, 0, &st) == 0;
        zip_file_t* f = good ? zip_fopen_index_encrypted(z, 0, 0, cPassword) : nullptr;
        // Sized to the entry's uncompressed size, or 0 when the stat failed.
        std::string bytes(good ? std::size_t(st.size) : 0, '\0');
        std::size_t used = 0;
        zip_int64_t n = 0;
        // Reads in pieces of at most 64 KiB: a 1 MB entry takes 16 reads of 65536 bytes, a 10 KB
        // entry one read of 10240.
        while (f != nullptr && used < bytes.size()
               && (n = zip_fread(f, bytes.data() + used, std::min<std::size_t>(64 * 1024, bytes.size() - used))) > 0)
            used += std::size_t(n);
        // n stays positive when the loop stops on a full buffer, so only an error or a short entry
        // fails here.
        good = f != nullptr && n >= 0 && used == bytes.size();
        if (f != nullptr && zip_fclose(f) != 0)
            good = false;
        if (z != nullptr)
            zip_discard(z);
        if (!good) {
            state.SkipWithError("zip_fread loop failed");
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    Finish(state);
}

void Sizes(benchmark::internal::Benchmark* b) {
    // Sizes 10240, 1048576 and 52428800, each stored and deflated; only sizes that
    // BenchBrief::Registered accepts get cases.
    for (std::int64_t size : {std::int64_t(10 * 1024), std::int64_t(1) << 20, std::int64_t(50) << 20})
        for (int deflate : {0, 1})
            if (BenchBrief::Registered(size))
                b->Args({size, deflate});
    b->ArgNames({"bytes", "deflate"})->Unit(benchmark::kMillisecond);
}

} // namespace

// Every case below shares the same argument list from Sizes.
BENCHMARK(FolderOurs)->Name(TROVEL_BENCH_NAME("ZipExtractFolder", "ours"))->Apply(Sizes);
BENCHMARK(FolderLibzip)->Name(TROVEL_BENCH_NAME("ZipExtractFolder", "libzip_loop"))->Apply(Sizes);
BENCHMARK(FolderUnzip)->Name(TROVEL_BENCH_NAME("ZipExtractFolder", "unzip"))->Apply(Sizes);
BENCHMARK(MemoryOurs)->Name(TROVEL_BENCH_NAME("ZipExtractMemory", "ours"))->Apply(Sizes);
BENCHMARK(MemoryZipFread)->Name(TROVEL_BENCH_NAME("ZipExtractMemory", "zip_fread"))->Apply(Sizes);
