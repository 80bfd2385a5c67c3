// The calculator's state file with a full tape (65,535 rows, 1,024 of them saved) and the
// reminder list with 10,000 reminders: load, sort and save.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "bench/bench_support.h"
#include "dialogs/calculator.h"
#include "dialogs/reminders.h"

namespace {

namespace fs = std::filesystem;

// The first call builds the one folder both benchmarks share; it is destroyed only at program
// exit, so the returned reference stays valid.
const fs::path& scratch() {
    static const benchsupport::ScratchFolder folder("smallbench");
    return folder.path();
}

void BM_CalculatorStateFile(benchmark::State& state) {
    dialogs::CalculatorCore full;
    // The loop stops on the row count, not after a set number of passes, so it relies on CALCULA
    // adding to the tape.
    while (full.TABLAHISTORICO.LASTREC() < data::JTABLA::kMaxRows) {
        full.ENTRADA.INSERTA('7');
        full.CALCULA('+');
    }
    const std::string file = (scratch() / "Calcu.dat").string();
    for (auto _ : state) {
        full.GRABADB(file);
        dialogs::CalculatorCore read;
        read.LEEDB(file);
        benchmark::DoNotOptimize(read.TABLAHISTORICO.LASTREC());
    }
}
BENCHMARK(BM_CalculatorStateFile)->Unit(benchmark::kMillisecond);

void BM_RemindersLoadSortSave(benchmark::State& state) {
    const std::string folder = scratch().string() + "/";
    {
        // The inner block destroys this list before timing starts.
        dialogs::CLAVISOS list(nullptr, folder);
        const rt::Date today = rt::Date::today();
        // 7919 shares no factor with 3000, so 3000 consecutive values of i give every offset from
        // -1500 to 1499 once, out of order: i = 0 gives -1500, i = 1 gives 1919 - 1500 = 419.
        for (int i = 0; i < 10000; ++i)
            list.GRABAUNO(0, "Aviso " + std::to_string(i), today.addDays((i * 7919) % 3000 - 1500),
                          i % 10);
        list.GRABAR();
    }
    for (auto _ : state) {
        dialogs::CLAVISOS list(nullptr, folder);
        list.ORDENAR(5000);
        list.GRABAR();
        benchmark::DoNotOptimize(list.NLISTA());
    }
}
BENCHMARK(BM_RemindersLoadSortSave)->Unit(benchmark::kMillisecond);

}  // namespace
