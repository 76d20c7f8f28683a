// GDict against std::unordered_map: building from empty, lookups that hit, lookups that miss.
// A key type joins by specialising BenchKeys (distinct keys and keys known to be absent) and
// adding one RegisterDictCases<Key>() line below.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "BenchRatio.h"
#include "core/bytes/GBuffer.h"
#include "core/containers/GDict.h"

namespace {

// Declared only: each key type supplies Name, PeerKey, PeerHash, ToPeer and Make in a
// specialisation. Any other key type fails to compile.
template <class K>
struct BenchKeys;

template <>
struct BenchKeys<int> {
    static const char* Name() { return "int"; }
    using PeerKey = int;
    using PeerHash = std::hash<int>;
    static int ToPeer(int key) { return key; }
    // n distinct keys, then n more keys that are not among them.
    static std::vector<int> Make(int n) {
        // The fixed seed gives the same keys on every run. The seen set rejects repeats, so the
        // first n keys and the last n keys never share a value.
        std::mt19937 random(12345);
        std::unordered_set<int> seen;
        std::vector<int> keys;
        while (static_cast<int>(keys.size()) < 2 * n) {
            // The 32-bit generator output is cast to int, so keys may be negative.
            const int key = static_cast<int>(random());
            if (seen.insert(key).second)
                keys.push_back(key);
        }
        return keys;
    }
};

// Byte-string keys: identifiers of 8 to 40 bytes, as preference keys and names are.
template <>
struct BenchKeys<GBuffer> {
    static const char* Name() { return "bytes"; }
    using PeerKey = std::string;
    using PeerHash = std::hash<std::string>;
    // Copies the bytes into a std::string, so the map compares the same contents as GDict.
    static std::string ToPeer(const GBuffer& key) {
        return std::string(reinterpret_cast<const char*>(key.GetPtr()), static_cast<std::size_t>(key.GetLength()));
    }
    static std::vector<GBuffer> Make(int n) {
        std::mt19937 random(12345);
        std::unordered_set<std::string> seen;
        std::vector<GBuffer> keys;
        // Holds 63 characters plus the terminator; the sizeof - 1 below keeps the terminator out
        // of the draw.
        static const char cLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
        while (static_cast<int>(keys.size()) < 2 * n) {
            // Lengths run from 8 + 0 to 8 + 32, that is 8 to 40 bytes.
            std::string key(8 + random() % 33, ' ');
            for (char& c : key)
                c = cLetters[random() % (sizeof(cLetters) - 1)];
            // Duplicates are judged by string content, so no two GBuffer keys hold the same bytes
            // and the absent half stays absent.
            if (seen.insert(key).second)
                keys.emplace_back(reinterpret_cast<const unsigned char*>(key.data()), static_cast<int>(key.size()));
        }
        return keys;
    }
};

// Splits the 2n generated keys into present and absent halves and converts each list to the peer
// key type in the same order. As a result, both containers receive identical keys in identical
// order.
template <class K>
struct Workload {
    explicit Workload(int n) {
        std::vector<K> all = BenchKeys<K>::Make(n);
        present.assign(all.begin(), all.begin() + n);
        absent.assign(all.begin() + n, all.end());
        probes = present;
        // Hits are probed in a shuffled order (seed 99), so lookups do not follow insertion order.
        std::shuffle(probes.begin(), probes.end(), std::mt19937(99));
        for (const K& key : present)
            peerPresent.push_back(BenchKeys<K>::ToPeer(key));
        for (const K& key : absent)
            peerAbsent.push_back(BenchKeys<K>::ToPeer(key));
        for (const K& key : probes)
            peerProbes.push_back(BenchKeys<K>::ToPeer(key));
    }
    using PeerKey = typename BenchKeys<K>::PeerKey;
    std::vector<K> present;
    std::vector<K> absent;
    std::vector<K> probes; // present keys in another order
    std::vector<PeerKey> peerPresent;
    std::vector<PeerKey> peerAbsent;
    std::vector<PeerKey> peerProbes;
};

template <class K>
using Peer = std::unordered_map<typename BenchKeys<K>::PeerKey, int, typename BenchKeys<K>::PeerHash>;

template <class K>
void InsertOurs(benchmark::State& state) {
    // Keys are made before timing starts; only filling the container is measured.
    const Workload<K> work(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Built anew each iteration, so every pass starts empty and the timing includes growth.
        GDict<K, int> dict(0);
        int value = 0;
        // Values run 0 to n-1 in insertion order.
        for (const K& key : work.present)
            dict.Put(key, value++);
        benchmark::DoNotOptimize(dict.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class K>
void InsertPeer(benchmark::State& state) {
    const Workload<K> work(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Peer<K> map;
        int value = 0;
        for (const auto& key : work.peerPresent)
            map[key] = value++;
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class K>
void LookupOurs(benchmark::State& state, bool hit) {
    const Workload<K> work(static_cast<int>(state.range(0)));
    GDict<K, int> dict(0);
    int value = 0;
    for (const K& key : work.present)
        dict.Put(key, value++);
    // Both probe lists hold n keys, so the items count below is the same for hits and misses.
    const std::vector<K>& probes = hit ? work.probes : work.absent;
    for (auto _ : state) {
        long sum = 0;
        for (const K& key : probes) {
            // GetExistingIndex reports whether the key is present and sets slot, which GetValueAt
            // then reads.
            int slot;
            if (dict.GetExistingIndex(key, slot))
                sum += dict.GetValueAt(slot);
        }
        // Summing the found values and passing the sum here keeps the lookups from being removed.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class K>
void LookupPeer(benchmark::State& state, bool hit) {
    const Workload<K> work(static_cast<int>(state.range(0)));
    Peer<K> map;
    int value = 0;
    for (const auto& key : work.peerPresent)
        map[key] = value++;
    const auto& probes = hit ? work.peerProbes : work.peerAbsent;
    for (auto _ : state) {
        long sum = 0;
        for (const auto& key : probes) {
            const auto found = map.find(key);
            if (found != map.end())
                sum += found->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class K>
void RegisterDictCases() {
    const std::string type = BenchKeys<K>::Name();
    // Gives each case the sizes 1,000 and 100,000.
    auto sizes = [](benchmark::internal::Benchmark* b) { b->Arg(1000)->Arg(100000); };
    // Names take the form "DictInsert<int>@ours", matching the base@variant shape of the other
    // benchmark names.
    sizes(benchmark::RegisterBenchmark(("DictInsert<" + type + ">@ours").c_str(), InsertOurs<K>));
    sizes(benchmark::RegisterBenchmark(("DictInsert<" + type + ">@unordered_map").c_str(), InsertPeer<K>));
    sizes(benchmark::RegisterBenchmark(("DictHit<" + type + ">@ours").c_str(), LookupOurs<K>, true));
    sizes(benchmark::RegisterBenchmark(("DictHit<" + type + ">@unordered_map").c_str(), LookupPeer<K>, true));
    sizes(benchmark::RegisterBenchmark(("DictMiss<" + type + ">@ours").c_str(), LookupOurs<K>, false));
    sizes(benchmark::RegisterBenchmark(("DictMiss<" + type + ">@unordered_map").c_str(), LookupPeer<K>, false));
}

// Runs during static initialisation, before the benchmark main lists the cases. Each key type
// registers six cases at two sizes, giving 24 runs for the two types.
const bool cRegistered = [] {
    RegisterDictCases<int>();
    RegisterDictCases<GBuffer>();
    return true;
}();

} // namespace
