// The list-report dialog's saved layouts: reading one job's layouts from a RepForm.dbf of
// 10,000 layouts over 200 jobs (target under 50 ms), and the dialog set up offscreen over 200
// offered columns with 50 layouts of its job, one of them opening by default (target under
// 300 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "common/files.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "platform/gui/dialog_service.h"
#include "reports/report_layouts.h"
#include "reports/widgets/form_report_dialog.h"

namespace {

namespace fs = std::filesystem;

QApplication& app() {
    static int argc = 1;
    static char name[] = "report_dialog_bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *instance;
}

// An installation with RepForm.dbf holding `jobs` jobs of `perJob` layouts of eight columns
// each (job numbers 1 to jobs), and the sheet tables the dialog opens.
struct Installation {
    benchsupport::ScratchFolder scratch_{"repdialogbench"};  // removed after the rest
    fs::path root;
    gui::ScriptedDialogs dialogs;  // nobody answers a box while measuring
    Installation(int jobs, int perJob) {
        root = scratch_.path();
        fs::create_directories(root / "comun");
        GRAIZ = root.string() + "/";
        GTMP = GRAIZ;
        GCOMUN = (root / "comun").string() + "/";
        data::setCompanyPath(GRAIZ);
        const data::TableDef& sheets = *data::findTableByClass("FFORMHOJA");
        data::createTableFile(sheets, GCOMUN + "Formhoja");
        data::createTableFile(sheets, GRAIZ + "Formhoja");
        data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
        std::string text;
        for (int c = 1; c <= 8; ++c)
            text += "COLUMNA=K" + std::to_string(c) +
                    "\xB7"
                    "Columna\xB7"
                    "0\xB7"
                    "20.00\xB7"
                    "2\xB7"
                    "0\xB7"
                    "1\xB7"
                    "1\r\n";
        text += "PREFORMATO=0";
        auto t = reports::ABREREPFORM();
        for (int n = 0; n < jobs * perJob; ++n) {
            t->APPEND();
            t->put("TRABAJO", rt::Value(n % jobs + 1));
            t->put("NOMBRE", rt::Value("Formato " + std::to_string(n)));
            t->put("PORDEFECTO", rt::Value(n == 0));
            t->put("DATOS", rt::Value(text));
        }
        t->COMMIT();
        t->CLOSE();
    }
    ~Installation() { data::GSERVIDORES.reset(); }
};

void BM_LeeFormatos(benchmark::State& state) {
    Installation installation(200, 50);
    size_t found = 0;
    for (auto _ : state) {
        const auto layouts = reports::LEEFORMATOS(20);
        found = layouts.size();
        benchmark::DoNotOptimize(layouts.data());
    }
    state.counters["layouts"] = static_cast<double>(found);
}
BENCHMARK(BM_LeeFormatos)->Unit(benchmark::kMillisecond);

void BM_DialogSetUp(benchmark::State& state) {
    app();
    Installation installation(1, 50);
    for (auto _ : state) {
        reports::VFORMREPORT dialog(nullptr);
        reports::ReportRequest r;
        r.nJob = 1;
        for (int c = 1; c <= 200; ++c) {
            reports::CLCOLREPORT col;
            col.SCLAVE = rt::Symbol{"K" + std::to_string(c)};
            col.CTIPO = c % 4 == 0 ? "N" : "C";
            col.CDESCRIPCION = "Columna " + std::to_string(c);
            col.CCABECERA = col.CDESCRIPCION;
            col.DANCHO = 20;
            r.aColumns.push_back(col);
        }
        dialog.open(std::move(r));
        state.counters["layouts"] = static_cast<double>(dialog.AFORMATOS.size());
        state.counters["printed"] = static_cast<double>(dialog.engine.ASELIMPRIMIR.size());
    }
}
BENCHMARK(BM_DialogSetUp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
