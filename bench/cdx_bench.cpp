// CDX index speed over one million keys: bulk build of three tags, random exact seeks, a full
// ordered scan and single inserts keeping three tags.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/dbf/index.h"

namespace {

using namespace dbf;

// Record numbers run from 1 to this count, so the loops over records use it as an inclusive upper
// bound while the lists are indexed from 0.
constexpr uint32_t kKeys = 1000000;

// Entry i of each list belongs to record i + 1, so the three lists describe the same records. The
// fixed seed makes each run index the same keys.
struct Data {
    std::vector<IndexEntry> code, name, amount;  // C12, UPPER(C64), N8
    Data() {
        std::mt19937_64 rng(42);
        code.reserve(kKeys);
        name.reserve(kKeys);
        amount.reserve(kKeys);
        for (uint32_t r = 1; r <= kKeys; ++r) {
            // At most 3 + 8 = 11 characters, so the 12-byte key never cuts a code. Two records can
            // draw the same code.
            std::string c = "430" + std::to_string(rng() % 100000000);
            code.push_back({encodeCharKey(c, 12), r});
            // Between 20 and 59 letters, which leaves the 64-byte key with padding to store.
            std::string n(20 + rng() % 40, ' ');
            for (char& ch : n)
                ch = char('A' + rng() % 26);
            name.push_back({encodeCharKey(n, 64), r});
            // The cast comes before the subtraction because rng() is unsigned and would wrap below
            // zero. Amounts run from -10000.00 to 9999.99: a draw of 250 gives -999750 / 100 =
            // -9997.50.
            amount.push_back(
                {encodeCdxNumber(double(int64_t(rng() % 2000000) - 1000000) / 100), r});
        }
    }
};

const Data& data() {
    static const Data d;
    return d;
}

// Removing a file that does not exist is no error here; any other failure throws.
std::filesystem::path scratch(const char* name) {
    auto p = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove(p);
    return p;
}

TagInfo tagInfo(const char* name, const char* expr, char type, int len) {
    TagInfo t;
    t.name = name;
    t.keyExpr = expr;
    t.keyType = type;
    t.keyLength = len;
    return t;
}

// createTag takes the entries by move, so each call works on its own copies and data() stays whole
// for the next one. With a state the copying is kept out of the timing; pass null when building
// outside the timed loop.
std::unique_ptr<IndexFile> buildAll(const std::filesystem::path& table, benchmark::State* st) {
    const Data& d = data();
    if (st) st->PauseTiming();
    auto code = d.code, name = d.name, amount = d.amount;
    if (st) st->ResumeTiming();
    auto file = createStructuralIndex(table);
    file->createTag(tagInfo("CODIGO", "CODIGO", 'C', 12), std::move(code));
    file->createTag(tagInfo("NOMBRE", "UPPER(NOMBRE)", 'C', 64), std::move(name));
    file->createTag(tagInfo("IMPORTE", "IMPORTE", 'N', 8), std::move(amount));
    file->flush();
    return file;
}

void BM_BulkBuildThreeTags(benchmark::State& state) {
    // Makes the keys now; otherwise the first buildAll would generate them while the clock runs.
    data();
    auto table = scratch("cdx_bench_bulk.dbf");
    // The returned file is dropped at once, so destroying it counts in the time as well.
    for (auto _ : state)
        buildAll(table, &state);
    state.SetItemsProcessed(int64_t(state.iterations()) * 3 * kKeys);
}
BENCHMARK(BM_BulkBuildThreeTags)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RandomExactSeeks(benchmark::State& state) {
    auto table = scratch("cdx_bench_seek.dbf");
    auto file = buildAll(table, nullptr);
    // The probes are code keys, so this has to be the CODIGO tag, the first that buildAll creates.
    IndexTag* tag = file->tags()[0];
    // The keys to find, in random order, at hand as the caller would have them.
    std::vector<std::string> probes(kKeys);
    std::mt19937 rng(1);
    for (auto& p : probes)
        p = data().code[rng() % kKeys].key;
    uint64_t found = 0;
    for (auto _ : state) {
        for (const std::string& key : probes)
            found += tag->seek(key) != 0;
    }
    // Each probe was copied from an indexed key, so every seek must hit: 3 iterations expect
    // 3,000,000. Only hits are counted, not record numbers, because codes can repeat.
    if (found != uint64_t(state.iterations()) * kKeys) state.SkipWithError("a key was not found");
    state.SetItemsProcessed(int64_t(state.iterations()) * kKeys);
}
BENCHMARK(BM_RandomExactSeeks)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FullOrderedScan(benchmark::State& state) {
    auto table = scratch("cdx_bench_scan.dbf");
    auto file = buildAll(table, nullptr);
    IndexTag* tag = file->tags()[0];
    for (auto _ : state) {
        uint64_t n = 0;
        // Zero ends the scan, which works because record numbers start at 1.
        for (uint32_t r = tag->first(); r; r = tag->next())
            ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kKeys);
}
BENCHMARK(BM_FullOrderedScan)->Unit(benchmark::kMillisecond)->Iterations(5);

// The index part of appending a million records to a table with three tags.
void BM_SingleInsertsThreeTags(benchmark::State& state) {
    // Fetched before the loop so that making the keys is not timed.
    const Data& d = data();
    auto table = scratch("cdx_bench_insert.dbf");
    for (auto _ : state) {
        auto file = createStructuralIndex(table);
        // The tags start with no entries, so every key goes in through insert, record by record
        // across the three tags as appends would do it.
        IndexTag* code = file->createTag(tagInfo("CODIGO", "CODIGO", 'C', 12), {});
        IndexTag* name = file->createTag(tagInfo("NOMBRE", "UPPER(NOMBRE)", 'C', 64), {});
        IndexTag* amount = file->createTag(tagInfo("IMPORTE", "IMPORTE", 'N', 8), {});
        for (uint32_t i = 0; i < kKeys; ++i) {
            code->insert(d.code[i].key, d.code[i].recNo);
            name->insert(d.name[i].key, d.name[i].recNo);
            amount->insert(d.amount[i].key, d.amount[i].recNo);
        }
        file->flush();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 3 * kKeys);
}
BENCHMARK(BM_SingleInsertsThreeTags)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
