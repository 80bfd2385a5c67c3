// What memory alone makes an ordered lookup cost at a million keys and at four million:
// 100,000 random lookups in a sorted array of 8-byte keys (8 and 32 MB, about what the name
// tag takes in the index cache at those sizes), searched by halves, nothing else done per
// lookup. The growth between the two sizes is what this machine's caches and memory add to
// any ordered search over that many keys held in memory; the table engine's random name seeks
// (peer_work_bench) are read beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kLookups = 100000;

void BM_SortedArrayLookups(benchmark::State& state) {
    const auto n = size_t(state.range(0));
    std::vector<uint64_t> keys(n);
    for (size_t i = 0; i < n; ++i)
        keys[i] = i * 7919 + 3;
    std::mt19937 rng(5);
    std::vector<uint64_t> wanted(kLookups);
    for (uint64_t& k : wanted)
        k = keys[rng() % n];
    for (auto _ : state) {
        uint64_t found = 0;
        for (uint64_t k : wanted)
            found += *std::lower_bound(keys.begin(), keys.end(), k) == k;
        if (found != kLookups) state.SkipWithError("a lookup missed its key");
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLookups);
}

BENCHMARK(BM_SortedArrayLookups)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

}  // namespace
