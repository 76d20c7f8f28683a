// GBuffer search and hash beside std::string_view on the same bytes: a short haystack and 1 MB
// of pseudo-random lower-case text, the pattern placed at the very end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "BenchRatio.h"
#include "core/bytes/GBuffer.h"

namespace {

// An 8-byte pattern appended to the end of each haystack, so a search has to scan the whole text
// before it finds it.
std::string const cNeedle = "xylophon";

// Fills letters until adding the needle would reach the size, then appends it, so the result is
// exactly size bytes when size is at least 8. For example, 32 gives 24 letters plus the needle.
std::string Haystack(std::int64_t size) {
    std::string text;
    text.reserve(static_cast<std::size_t>(size));
    std::uint32_t state = 12345;
    while (static_cast<std::int64_t>(text.size()) + static_cast<std::int64_t>(cNeedle.size()) < size) {
        // A 32-bit linear congruential step that wraps on overflow. Its top 8 bits taken modulo 26
        // give the letter, and the fixed seed makes every run see the same text.
        state = state * 1664525u + 1013904223u;
        text.push_back(static_cast<char>('a' + (state >> 24) % 26));
    }
    return text + cNeedle;
}

// Points a GBuffer at the string's bytes, with capacity one past the length to cover the
// std::string terminator. Each caller keeps text alive for the buffer's whole use.
GBuffer Borrow(std::string const& text) {
    GBuffer b;
    b.SetFromStatic(text.data(), static_cast<int>(text.size()), static_cast<int>(text.size()) + 1);
    return b;
}

void FindOurs(benchmark::State& state) {
    std::string text = Haystack(state.range(0));
    GBuffer hay = Borrow(text);
    GBuffer needle(cNeedle.c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(hay.FindSubBuffer(needle, 0));
    // Throughput counts the full haystack length per iteration, even though the search stops at
    // the match.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void FindPeer(benchmark::State& state) {
    std::string text = Haystack(state.range(0));
    std::string_view hay(text);
    std::string_view needle(cNeedle);
    for (auto _ : state) {
        benchmark::DoNotOptimize(hay);  // no hoisting of the search out of the loop
        benchmark::DoNotOptimize(needle);
        benchmark::DoNotOptimize(hay.find(needle));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void FindByteOurs(benchmark::State& state) {
    std::string text = Haystack(state.range(0));
    // The haystack holds only lower-case letters, so putting '#' in the last byte (replacing the
    // needle's final 'n') makes the single-byte search walk the whole text.
    text.back() = '#';
    GBuffer hay = Borrow(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(hay.FindFirstOccurrence(static_cast<unsigned char>('#'), 0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void FindBytePeer(benchmark::State& state) {
    std::string text = Haystack(state.range(0));
    text.back() = '#';
    std::string_view hay(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(hay);
        benchmark::DoNotOptimize(hay.find('#'));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void HashOurs(benchmark::State& state) {
    std::string text = Haystack(state.range(0));
    GBuffer bytes = Borrow(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bytes);  // no hoisting of the inline hash out of the loop
        benchmark::DoNotOptimize(bytes.GetHash());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void HashPeer(benchmark::State& state) {
    std::string text = Haystack(state.range(0));
    std::string_view bytes(text);
    // std::hash over the same bytes as the GBuffer hash, viewed without copying.
    std::hash<std::string_view> hash;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(hash(bytes));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

// Runs a 32-byte haystack and a 1,048,576-byte haystack (1 << 20).
BENCHMARK(FindOurs)->Name(TROVEL_BENCH_NAME("BufferFind", "ours"))->Arg(32)->Arg(1 << 20);
BENCHMARK(FindPeer)->Name(TROVEL_BENCH_NAME("BufferFind", "string_view"))->Arg(32)->Arg(1 << 20);
BENCHMARK(FindByteOurs)->Name(TROVEL_BENCH_NAME("BufferFindByte", "ours"))->Arg(32)->Arg(1 << 20);
BENCHMARK(FindBytePeer)->Name(TROVEL_BENCH_NAME("BufferFindByte", "string_view"))->Arg(32)->Arg(1 << 20);
// The 16-byte hash input is 8 random letters followed by the needle.
BENCHMARK(HashOurs)->Name(TROVEL_BENCH_NAME("BufferHash", "ours"))->Arg(16)->Arg(1 << 20);
BENCHMARK(HashPeer)->Name(TROVEL_BENCH_NAME("BufferHash", "std_hash"))->Arg(16)->Arg(1 << 20);
