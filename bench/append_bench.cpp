// Appending a million records through the work area to a table whose structural index keeps
// three tags (an increasing number, the upper-cased name, a code), with a memo on every tenth
// record: table, memo and index work together, as the application's imports do them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/dbf/work_area.h"

namespace {

constexpr int kRecords = 1000000;

// Random mixed-case names, so that UPPER() has work to do, and random account codes; made
// once, outside the timing.
struct Data {
    std::vector<std::string> names, codes;
    Data() {
        std::mt19937_64 rng(7);
        names.reserve(kRecords);
        codes.reserve(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            std::string n(20 + rng() % 40, ' ');
            for (size_t c = 0; c < n.size(); ++c)
                n[c] = c % 9 == 8 ? ' ' : char((c % 9 == 0 ? 'A' : 'a') + rng() % 26);
            names.push_back(std::move(n));
            codes.push_back("430" + std::to_string(rng() % 100000000));
        }
    }
};

const Data& data() {
    static const Data d;
    return d;
}

void BM_AppendThreeTags(benchmark::State& state) {
    const Data& d = data();
    const benchsupport::ScratchFolder dir("appendbench");
    const auto table = dir.path() / "CLIENTES.DBF";
    const rt::Value memo("Observaciones del cliente\r\nsegunda linea de la nota");
    for (auto _ : state) {
        dbf::WorkArea::create(table, {{"NUMERO", 'N', 8, 0},
                                      {"NOMBRE", 'C', 64, 0},
                                      {"CODIGO", 'C', 12, 0},
                                      {"NOTAS", 'M', 10, 0}});
        dbf::WorkArea w;
        w.open(table, false);
        w.createOrder("NUMERO", "NUMERO");
        w.createOrder("NOMBRE", "UPPER(NOMBRE)");
        w.createOrder("CODIGO", "CODIGO");
        for (int i = 0; i < kRecords; ++i) {
            w.append();
            w.fieldPut(1, rt::Value(i + 1));
            w.fieldPut(2, rt::Value(d.names[size_t(i)]));
            w.fieldPut(3, rt::Value(d.codes[size_t(i)]));
            if (i % 10 == 0) w.fieldPut(4, memo);
        }
        w.commit();
        state.PauseTiming();
        if (w.lastRec() != uint32_t(kRecords) || w.orderCount() != 3)
            state.SkipWithError("the table or its tags came out wrong");
        w.close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}
BENCHMARK(BM_AppendThreeTags)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
