// Append and scan speed of the table engine: a million records of about 100 bytes with a memo
// on every tenth, then a full sequential scan reading one field of each record; and one piece
// of office work on a table opened exclusive and shared (nobody else writing).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "bench/bench_support.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/settings.h"

namespace {

constexpr int kRecords = 1000000;

std::filesystem::path benchTable() {
    static const benchsupport::ScratchFolder dir("dbfbench");
    return dir.path() / "BENCH.DBF";
}

void appendRecords(const std::filesystem::path& p) {
    dbf::WorkArea::create(p, {{"CODIGO", 'C', 12, 0},
                              {"NOMBRE", 'C', 50, 0},
                              {"IMPORTE", 'N', 12, 2},
                              {"NUMERO", 'N', 7, 0},
                              {"FECHA", 'D', 8, 0},
                              {"NOTAS", 'M', 10, 0}});
    dbf::WorkArea w;
    w.open(p, false);
    const rt::Date day = rt::Date::fromYmd(2024, 5, 17);
    const rt::Value name("Cliente de prueba con un nombre largo");
    const rt::Value memo("Observaciones\r\nsegunda linea del memo");
    for (int i = 0; i < kRecords; ++i) {
        w.append();
        w.fieldPut(1, rt::Value("430" + std::to_string(i)));
        w.fieldPut(2, name);
        w.fieldPut(3, rt::Value(i * 1.25));
        w.fieldPut(4, rt::Value(i));
        w.fieldPut(5, rt::Value(day));
        if (i % 10 == 0) w.fieldPut(6, memo);
    }
    w.close();
}

void BM_Append(benchmark::State& state) {
    for (auto _ : state)
        appendRecords(benchTable());
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Scan(benchmark::State& state) {
    if (!std::filesystem::exists(benchTable())) appendRecords(benchTable());
    rt::settings().deleted = true;
    for (auto _ : state) {
        dbf::WorkArea w;
        w.open(benchTable(), false, true);
        int64_t sum = 0;
        for (w.goTop(); !w.eof(); w.skip())
            sum += w.fieldGet(4).asInt();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond)->Iterations(3);

// Pack of the million records with two tags and a tenth of them deleted: the new table, memo
// and index are written beside the old ones, synced and put in their place.
void BM_Pack(benchmark::State& state) {
    namespace fs = std::filesystem;
    if (!fs::exists(benchTable())) appendRecords(benchTable());
    const fs::path dir = benchTable().parent_path();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(dir / "PACK.CDX");
        fs::copy_file(benchTable(), dir / "PACK.DBF", fs::copy_options::overwrite_existing);
        fs::copy_file(dir / "BENCH.FPT", dir / "PACK.FPT", fs::copy_options::overwrite_existing);
        dbf::WorkArea w;
        w.open(dir / "PACK.DBF", false, false);
        w.createOrder("CODIGO", "CODIGO");
        w.createOrder("NUMERO", "NUMERO");
        for (uint32_t r = 1; r <= kRecords; r += 10) {
            w.goTo(r);
            w.deleteRecord();
        }
        w.commit();
        state.ResumeTiming();
        w.pack();
        w.close();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond)->Iterations(2);

// Seeks reading a field, locked changes and appends with a memo on a table of 100,000 records
// with two tags: opened exclusive (0) and shared with nobody else writing (1), whose locks and
// index checks are what the shared run adds.
void BM_OfficeWork(benchmark::State& state) {
    namespace fs = std::filesystem;
    constexpr int kTableRecords = 100000, kSeeks = 20000, kChanges = 5000, kAppends = 5000;
    const fs::path p = benchTable().parent_path() / "OFFICE.DBF";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(benchTable().parent_path() / "OFFICE.CDX");
        dbf::WorkArea::create(p, {{"CODIGO", 'C', 12, 0},
                                  {"NOMBRE", 'C', 50, 0},
                                  {"SALDO", 'N', 12, 2},
                                  {"NOTAS", 'M', 10, 0}});
        {
            dbf::WorkArea w;
            w.open(p, false);
            for (int i = 0; i < kTableRecords; ++i) {
                w.append();
                w.fieldPut(1, rt::Value("430" + std::to_string(i * 7919 % kTableRecords)));
                w.fieldPut(2, rt::Value("Cliente " + std::to_string(i)));
            }
            w.createOrder("NOMBRE", "NOMBRE");
            w.createOrder("CODIGO", "CODIGO");
        }
        dbf::WorkArea w;
        w.open(p, state.range(0) == 1);
        w.setOrder("CODIGO");  // the seeks are by code; the open stands on the name tag
        std::mt19937 rng(7);
        state.ResumeTiming();
        double sum = 0;
        for (int i = 0; i < kSeeks; ++i) {
            w.seek(rt::Value("430" + std::to_string(rng() % kTableRecords)));
            sum += w.fieldGet(3).asNumber();
        }
        for (int i = 0; i < kChanges; ++i) {
            w.seek(rt::Value("430" + std::to_string(rng() % kTableRecords)));
            w.rlock();
            w.fieldPut(3, rt::Value(w.fieldGet(3).asNumber() + 1));
            w.unlock();
        }
        for (int i = 0; i < kAppends; ++i) {
            w.append();
            w.fieldPut(1, rt::Value("431" + std::to_string(rng() % kTableRecords)));
            w.fieldPut(2, rt::Value("Nuevo " + std::to_string(i)));
            w.fieldPut(4, rt::Value("Observaciones del nuevo"));
        }
        w.close();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (kSeeks + kChanges + kAppends));
}
BENCHMARK(BM_OfficeWork)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
