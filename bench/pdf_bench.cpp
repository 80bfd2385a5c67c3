// The PDF export of a 300-page list report left pending in the preview: the orders file alone
// (each page built as it is written), and the orders file with the generator's PDF.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "common/files.h"
#include "data/globals.h"
#include "merge/pdf_export.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "printing/preview_launcher.h"
#include "reports/report_engine.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kRecords = 300 * 52;  // 300 pages of 52 rows

struct BenchDir {
    benchsupport::ScratchFolder scratch_{"pdfbench"};  // removed after the rest
    fs::path path;
    BenchDir() {
        path = scratch_.path();
        GRAIZ = path.string() + "/";
        GTMP = GRAIZ;
        data::setCompanyPath(GRAIZ);
        // The generator of this build, where the export runs it.
        fs::create_directories(path / "exten/bin");
        fs::copy_file(
            fs::read_symlink("/proc/self/exe").parent_path() / "../exten/bin/ZadadiRudivu",
            path / "exten/bin/ZadadiRudivu");
    }
};

std::unique_ptr<reports::ReportEngine> report() {
    auto e = std::make_unique<reports::ReportEngine>();
    for (int i = 0; i < 4; ++i) {
        reports::CLCOLREPORT c;
        c.SCLAVE = rt::Symbol{"K" + std::to_string(i + 1)};
        c.CTIPO = i == 0 ? "C" : "N";
        c.CCABECERA = "Columna " + std::to_string(i + 1);
        c.DANCHO = 30;
        c.NDECIMALES = 2;
        c.SISUMAR = i > 1;
        e->ACOLUMNAS.push_back(c);
        e->ASELIMPRIMIR.push_back(i + 1);
    }
    auto current = std::make_shared<int64_t>(0);
    e->SNUEVOREGISTRO = [current](bool first) {
        *current = first ? 1 : *current + 1;
        return rt::Value(*current <= kRecords ? 1 : 0);
    };
    e->SFUNCION = [current](const rt::Symbol& key, reports::ReportEngine&) -> rt::Value {
        if (key.name[1] == '1') return rt::Value("Cliente " + std::to_string(*current));
        return rt::Value(static_cast<double>(*current % 1000) * 1.25);
    };
    return e;
}

// Opens the report's preview and runs `work` on its pages, all still pending; the time of
// `work` alone is the iteration's.
template <class Work>
void overPendingPreview(benchmark::State& state, Work work) {
    BenchDir dir;
    gui::ScriptedDialogs quiet;
    auto e = report();
    e->CREAFICHERO();
    for (auto _ : state) {
        double seconds = 0;
        printing::setPreviewLauncher([&](const printing::PreviewRequest& r) {
            merge::PdfExport exporter(nullptr, r.pages, nullptr, r.builder);
            std::vector<int64_t> pages = exporter.LISTAELEGIDOS(false);
            const auto start = std::chrono::steady_clock::now();
            work(exporter, pages);
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.counters["pages"] = static_cast<double>(pages.size());
        });
        e->IMPRIMIRDIFERIDO(105);
        printing::setPreviewLauncher({});
        state.SetIterationTime(seconds);
    }
}

void BM_OrdersFile(benchmark::State& state) {
    overPendingPreview(state, [](merge::PdfExport& x, const std::vector<int64_t>& pages) {
        benchmark::DoNotOptimize(x.PDFCREAFICHEROORDENES(pages));
    });
}
BENCHMARK(BM_OrdersFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OrdersFileAndPdf(benchmark::State& state) {
    overPendingPreview(state, [&state](merge::PdfExport& x, const std::vector<int64_t>& pages) {
        const std::string pdf = x.PDFCREAFICHERO(pages, "Autor", "Listado", "", "");
        if (pdf.empty()) state.SkipWithError("the generator failed");
    });
}
BENCHMARK(BM_OrdersFileAndPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
