// Content sniffing of a mixed folder (each kind's sample at three sizes, with other common files
// beside them, made once in a temporary folder) against libmagic's magic_buffer. Our side opens
// each file as a stream and sniffs it; libmagic's side reads each file whole and names its bytes.
// The Memory cases take the file opening away: the same bytes from memory on both sides.
// Before the first run the agreement on the kinds both know is printed: libmagic's description
// is mapped to our kind, and ours agrees when it is that kind or a finer one (a CMap is
// PostScript to libmagic, a Mac TrueType font TrueType).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <magic.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "core/bytes/GBuffer.h"
#include "core/streams/GMemoryInStream.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "services/files/GFileInStream.h"
#include "services/paths/GPathName.h"
#include "core/support/GStreamSupport.h"
#include "support/FoundationStartup.h"
#include "support/ScopedTempFolder.h"
#include "support/SniffSamples.h"

namespace {

// One file of the folder: the path it was written to and the bytes written there, kept so the
// Memory cases and the agreement check use the same bytes without reading the file.
struct Sample {
    std::string path;
    std::string bytes;
};

// Grown to at least n bytes with the size fields that must follow the length kept right.
std::string Grown(std::string bytes, int kind, std::size_t n) {
    // A size of 0 always returns here, so the first of the three sizes is the sample as given; a
    // sample already longer than 8192 bytes also comes back unchanged at that size.
    if (bytes.size() >= n)
        return bytes;
    // Padding is spaces for a PDF or a negative kind and zero bytes for every other kind.
    bytes.resize(n, kind == GTypeEnums::cPDF || kind < 0 ? ' ' : '\0');
    // The value written is the new length; for example a 300-byte BMP sample grown to 8192 gets
    // 7892 zero bytes and then 8192, little-endian, at offset 2.
    if (kind == GTypeEnums::cBMP)
        sniff::SetLE32(bytes, 2, static_cast<std::uint32_t>(n));
    // Here the new length goes big-endian at offset 0 instead.
    if (kind == GTypeEnums::cICCProfile)
        sniff::SetBE32(bytes, 0, static_cast<std::uint32_t>(n));
    return bytes;
}

// The eight files that come from no sample: 20000 pseudo-random bytes, at least 30000 bytes of
// repeated English text, a shell script, an empty file, a single space, CSV, a 16-byte binary
// header followed by 64 zero bytes, and JSON.
std::vector<std::string> Others() {
    std::string random(20000, '\0');
    // A fixed seed and a fixed step give the same bytes on every run; the unsigned state wraps
    // modulo 2^32, and each byte is its top 8 bits.
    std::uint32_t state = 7;
    for (char& c : random) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    std::string text;
    while (text.size() < 30000)
        text += "The quick brown fox jumps over the lazy dog.\n";
    return {random, text, "#!/bin/sh\necho hello\n", "", " ", "a,b,c\n1,2,3\n",
            std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(64, '\0'), "{\"json\": true}\n"};
}

// Built on the first call and shared by all four cases; the folder object is static too, so the
// files stay on disk for the whole run.
std::vector<Sample> const& Folder() {
    static ScopedTempFolder const cFolder;
    static std::vector<Sample> const cSamples = [] {
        std::vector<Sample> made;
        auto add = [&](std::string bytes) {
            // Names are numbered in the order of writing (file-0, file-1, ...), so no two samples
            // share a path.
            std::string const path = cFolder / ("file-" + std::to_string(made.size()));
            // The temporary stream is flushed and closed at the end of this statement, before any
            // case reads the file.
            std::ofstream(path, std::ios::binary) << bytes;
            made.push_back({path, std::move(bytes)});
        };
        // Each sample is written at its own length, at 8192 and at 200000 bytes, so the folder
        // holds three files per sample and then the eight others.
        for (auto const& [bytes, kind] : sniff::AllSamples())
            for (std::size_t size : {std::size_t(0), std::size_t(8192), std::size_t(200000)})
                add(Grown(bytes, kind, size));
        for (std::string const& other : Others())
            add(other);
        return made;
    }();
    return cSamples;
}

// Our kind for a libmagic description, or -1 for a kind we do not know.
int KindOfDescription(std::string const& d) {
    // rfind from position 0 can only match at the start, so this is a prefix test.
    auto starts = [&](char const* prefix) { return d.rfind(prefix, 0) == 0; };
    if (d == "empty")
        return GTypeEnums::cEmpty;
    if (starts("PDF document"))
        return GTypeEnums::cPDF;
    // Checked before the plain PostScript prefix below, which an EPS description also starts with.
    if (starts("DOS EPS Binary") || (starts("PostScript document") && d.find("type EPS") != std::string::npos))
        return GTypeEnums::cEPS;
    if (starts("PostScript document"))
        return GTypeEnums::cPostScript;
    if (starts("PostScript Type 1 font program"))
        return GTypeEnums::cWinType1;
    if (starts("PostScript Type 1 font text"))
        return GTypeEnums::cPSType1;
    if (starts("JPEG image data"))
        return GTypeEnums::cJPEG;
    if (starts("GIF image data"))
        return GTypeEnums::cGIF;
    if (starts("TIFF image data"))
        return GTypeEnums::cTIFF;
    if (starts("PC bitmap"))
        return GTypeEnums::cBMP;
    if (starts("OpenType font data"))
        return GTypeEnums::cOpenTypeCFF;
    if (starts("TrueType font collection"))
        return GTypeEnums::cTrueTypeCollection;
    if (starts("TrueType Font data"))
        return GTypeEnums::cTrueType;
    // These two look for the phrase anywhere in the description, not only at its start.
    if (d.find("color profile") != std::string::npos)
        return GTypeEnums::cICCProfile;
    if (d.find("font metrics") != std::string::npos)
        return GTypeEnums::cFontMetrics;
    if (starts("XML"))
        return GTypeEnums::cXML;
    // An empty description, which is what a null result from libmagic becomes, also ends here and
    // is left out of the count.
    return -1;
}

// For example, theirs TrueType agrees with ours MacTrueType or OpenTypeCFFTrueType, while theirs
// OpenTypeCFF agrees with OpenTypeCFFTrueType but not with MacTrueType.
bool Agrees(int ours, int theirs) {
    if (ours == theirs)
        return true;
    switch (theirs) {
    case GTypeEnums::cPostScript:
        return ours == GTypeEnums::cCMap;
    case GTypeEnums::cPSType1:
    case GTypeEnums::cWinType1:
        return ours == GTypeEnums::cMMType1;
    case GTypeEnums::cOpenTypeCFF:
    case GTypeEnums::cTrueType:
        return ours == GTypeEnums::cOpenTypeCFFTrueType || (theirs == GTypeEnums::cTrueType && ours == GTypeEnums::cMacTrueType);
    default:
        return false;
    }
}

magic_t Magic() {
    // Opened and loaded once; the same cookie serves every case and the agreement check.
    static magic_t const cCookie = [] {
        magic_t m = magic_open(MAGIC_NONE);
        // A null path loads the default database; if that fails the cookie is closed and null is
        // cached, which makes Prepare skip every case.
        if (m != nullptr && magic_load(m, nullptr) != 0) {
            magic_close(m);
            m = nullptr;
        }
        return m;
    }();
    return cCookie;
}

GTypeEnums::Types SniffFile(std::string const& path) {
    // A new stream per call keeps the opening of the file inside the timing; the path is taken as
    // UTF-8.
    GFileInStream in{GPathName(GString(path.c_str(), GUTF8Encoding::GetInstance()))};
    return GStreamSupport::GetStreamType(in);
}

char const* MagicFile(magic_t m, std::string const& path, std::vector<char>& scratch) {
    // A file that cannot be opened gives null, which the caller passes on like any other result.
    int const fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    std::size_t used = 0;
    // scratch is kept between calls and only grows: a full buffer is doubled before the next read,
    // so read is never asked for zero bytes, which would end the loop early. From 65536, a
    // 200000-byte file grows it to 131072, then to 262144.
    for (ssize_t n; (n = read(fd, scratch.data() + used, scratch.size() - used)) > 0;) {
        used += static_cast<std::size_t>(n);
        if (used == scratch.size())
            scratch.resize(scratch.size() * 2);
    }
    close(fd);
    return magic_buffer(m, scratch.data(), used);
}

void PrintAgreementOnce() {
    // The initializer runs once, on the first Prepare of whichever case runs first, so the report
    // comes before any timing.
    static bool const cPrinted = [] {
        int known = 0, agreed = 0;
        for (Sample const& s : Folder()) {
            // Both sides judge the same bytes from memory here, so the file system plays no part
            // in the agreement.
            GBuffer const bytes(reinterpret_cast<unsigned char const*>(s.bytes.data()), static_cast<int>(s.bytes.size()));
            GMemoryInStream in(bytes);
            int const ours = GStreamSupport::GetStreamType(in);
            char const* d = magic_buffer(Magic(), s.bytes.data(), s.bytes.size());
            std::string const description = d != nullptr ? d : "";
            int const theirs = KindOfDescription(description);
            if (theirs < 0)
                continue;
            ++known;
            if (Agrees(ours, theirs))
                ++agreed;
            else
                std::fprintf(stderr, "sniffers: %s (%zu bytes): ours %d, libmagic \"%s\"\n", s.path.c_str(),
                             s.bytes.size(), ours, description.c_str());
        }
        std::fprintf(stderr, "sniffers: %zu files, libmagic names a kind we know for %d; we agree on %d of them\n",
                     Folder().size(), known, agreed);
        return true;
    }();
    (void)cPrinted;
}

void Prepare(benchmark::State& state) {
    StartFoundation();
    // After SkipWithError the caller's state loop runs no iterations, so the cases need no check
    // of their own.
    if (Magic() == nullptr) {
        state.SkipWithError("libmagic has no database");
        return;
    }
    PrintAgreementOnce();
}

void FolderOurs(benchmark::State& state) {
    Prepare(state);
    for (auto _ : state)
        for (Sample const& s : Folder())
            benchmark::DoNotOptimize(SniffFile(s.path));
    // Items are files, so the rate reads as files per second across the whole folder.
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(Folder().size()));
}

void FolderMagic(benchmark::State& state) {
    Prepare(state);
    std::vector<char> scratch(1 << 16);
    for (auto _ : state)
        for (Sample const& s : Folder())
            benchmark::DoNotOptimize(MagicFile(Magic(), s.path, scratch));
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(Folder().size()));
}

void MemoryOurs(benchmark::State& state) {
    Prepare(state);
    // Streams over owned bytes: their clones share the bytes instead of copying them.
    std::vector<std::unique_ptr<GMemoryInStream>> streams;
    // The streams are made before the timing loop, so only the sniffing is timed.
    for (Sample const& s : Folder())
        streams.push_back(std::make_unique<GMemoryInStream>(
            new GBuffer(reinterpret_cast<unsigned char const*>(s.bytes.data()), static_cast<int>(s.bytes.size()))));
    for (auto _ : state)
        for (auto const& in : streams)
            benchmark::DoNotOptimize(GStreamSupport::GetStreamType(*in));
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(streams.size()));
}

void MemoryMagic(benchmark::State& state) {
    Prepare(state);
    for (auto _ : state)
        for (Sample const& s : Folder())
            benchmark::DoNotOptimize(magic_buffer(Magic(), s.bytes.data(), s.bytes.size()));
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(Folder().size()));
}

} // namespace

// One iteration sniffs the whole folder; times are reported in microseconds.
BENCHMARK(FolderOurs)->Name(TROVEL_BENCH_NAME("SniffFolder", "ours"))->Unit(benchmark::kMicrosecond);
BENCHMARK(FolderMagic)->Name(TROVEL_BENCH_NAME("SniffFolder", "libmagic"))->Unit(benchmark::kMicrosecond);
BENCHMARK(MemoryOurs)->Name(TROVEL_BENCH_NAME("SniffMemory", "ours"))->Unit(benchmark::kMicrosecond);
BENCHMARK(MemoryMagic)->Name(TROVEL_BENCH_NAME("SniffMemory", "libmagic"))->Unit(benchmark::kMicrosecond);
