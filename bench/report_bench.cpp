// The list-report engine over 100,000 records: the reading pass (8 printed columns, 3 summed)
// with the peak resident size so a memory that grows with the records shows, the page plan
// with 500 control records, the preview up to page 1 with the data already read, and the
// dBASE export of the data.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "common/files.h"
#include "data/globals.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "printing/preview_launcher.h"
#include "reports/report_engine.h"

namespace {

namespace fs = std::filesystem;

struct BenchDir {
    benchsupport::ScratchFolder scratch_{"reportbench"};  // removed after the rest
    fs::path path;
    BenchDir() {
        path = scratch_.path();
        GRAIZ = path.string() + "/";
        GTMP = GRAIZ;
        data::setCompanyPath(GRAIZ);
    }
};

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A report of n generated records: 8 printed columns (text, 4 amounts of which 3 summed, a
// date, a logical, a "S" number).
std::unique_ptr<reports::ReportEngine> report(int64_t n) {
    auto e = std::make_unique<reports::ReportEngine>();
    const char* types[] = {"C", "N", "N", "N", "N", "F", "L", "S"};
    for (int i = 0; i < 8; ++i) {
        reports::CLCOLREPORT c;
        c.SCLAVE = rt::Symbol{"K" + std::to_string(i + 1)};
        c.CTIPO = types[i];
        c.CCABECERA = "Columna " + std::to_string(i + 1);
        c.DANCHO = 20;
        c.NDECIMALES = 2;
        c.SIPUNTOS = i == 1;
        c.SISUMAR = i >= 1 && i <= 3;
        e->ACOLUMNAS.push_back(c);
        e->ASELIMPRIMIR.push_back(i + 1);
    }
    auto current = std::make_shared<int64_t>(0);
    e->SNUEVOREGISTRO = [current, n](bool first) {
        *current = first ? 1 : *current + 1;
        return rt::Value(*current <= n ? 1 : 0);
    };
    const rt::Date day = rt::Date::fromYmd(2026, 12, 14);
    e->SFUNCION = [current, day](const rt::Symbol& key, reports::ReportEngine&) -> rt::Value {
        switch (key.name[1]) {
            case '1':
                return rt::Value("Cliente " + std::to_string(*current));
            case '6':
                return rt::Value(day);
            case '7':
                return rt::Value(*current % 2 == 0);
            default:
                return rt::Value(static_cast<double>(*current % 1000) * 1.25);
        }
    };
    return e;
}

void BM_ReadingPass(benchmark::State& state) {
    BenchDir dir;
    for (auto _ : state) {
        auto e = report(state.range(0));
        e->CREAFICHERO();
        benchmark::DoNotOptimize(e->AREGISTROS);
    }
    state.counters["peak_kB"] = static_cast<double>(peakKilobytes());
}
BENCHMARK(BM_ReadingPass)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PagePlan(benchmark::State& state) {
    reports::ReportEngine e;
    e.AREGISTROS.clear();
    // 100,000 data records in runs of 200 between 500 control records of mixed kinds.
    const char* kinds[] = {"LI", "SP", "CA", "LI", "NE"};
    for (int i = 0; i < 500; ++i) {
        e.AREGISTROS.emplace_back("RG", 200);
        e.AREGISTROS.emplace_back(kinds[i % 5], 1);
    }
    e.AREGISTROS.emplace_back("RG", 0);
    e.linesPerPage = 52;
    for (auto _ : state) {
        e.CALCULAPAGINAS();
        benchmark::DoNotOptimize(e.pageCount);
    }
}
BENCHMARK(BM_PagePlan)->Unit(benchmark::kMicrosecond);

void BM_PreviewToFirstPage(benchmark::State& state) {
    BenchDir dir;
    printing::setPreviewLauncher([](const printing::PreviewRequest&) {});
    auto e = report(state.range(0));
    e->CREAFICHERO();
    for (auto _ : state)
        e->IMPRIMIRDIFERIDO(105);
    printing::setPreviewLauncher({});
}
BENCHMARK(BM_PreviewToFirstPage)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ExportDbf(benchmark::State& state) {
    BenchDir dir;
    auto e = report(state.range(0));
    e->CREAFICHERO();
    gui::ScriptedDialogs answers;
    int run = 0;
    for (auto _ : state) {
        answers.answerFile(os::toWindows(dir.path / ("export" + std::to_string(++run) + ".dbf")));
        e->EXPORTAREXEC(1);
    }
}
BENCHMARK(BM_ExportDbf)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
