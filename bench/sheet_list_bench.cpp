// The sheet list and the format editor over large installations: the sheets a copy from
// elsewhere offers over 50 companies of 200 sheets each, the search by name over 999 sheets,
// and the format editor's rows written 50 at a time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <memory>

#include "bench/bench_support.h"
#include "common/arrays.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/jserver.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "designer/format_rules.h"
#include "designer/sheet_list.h"
#include "designer/widgets/format_windows.h"
#include "platform/os/paths.h"
#include "startup/parametros.h"

namespace {

namespace fs = std::filesystem;

// A scratch installation: company 1 plus `companies` others with `sheets` sheets each.
class Installation {
    // Declared first, so it is destroyed last; the destructor body has closed the tables by then.
    benchsupport::ScratchFolder scratch_{"sheetbench"};  // removed after the rest
  public:
    // Writes all the tables first and sets the globals for company 1 last. Company 1 gets 999
    // sheets whatever the arguments say: (0, 0) still gives 999 sheets, and (50, 200) gives 999 +
    // 10,000.
    Installation(int companies, int sheets) {
        root_ = scratch_.path();
        GRAIZ = root_.string() + "/";
        GCOMUN = GRAIZ + "Comun/";
        // Formats are read from the standard models and the common folder too.
        for (const fs::path& folder : {root_ / "Comun", root_ / "modelos" / "estandar"}) {
            // Also creates the missing parent folder, and does not fail if the folder exists.
            fs::create_directories(folder);
            for (int n : {23, 24})
                data::createTableFile(*data::findTableByNumber(n),
                                      (folder / data::findTableByNumber(n)->file).string());
        }
        const data::TableDef* list = data::findTableByClass("FEMPRESAS");
        data::createTableFile(*list, GCOMUN + std::string(list->file));
        // Opened by a literal name, which has to stay in step with the file name in the FEMPRESAS
        // definition used just above.
        data::JSERVER companyList(GCOMUN + "Empresas.dbf");
        for (int c = 1; c <= companies + 1; ++c) {
            companyList.APPEND();
            companyList.FIELDPUT("NUMERO", rt::Value(int64_t{c}));
            companyList.FIELDPUT("NOMBRE", rt::Value("Empresa " + std::to_string(c)));
            // The number is padded to three digits, so company 7 lives in QUB007 and company 1 in
            // QUB001, the path selected further down.
            const fs::path folder = root_ / ("QUB" + rt::padL(std::to_string(c), 3, '0'));
            fs::create_directories(folder);
            for (int n : {23, 24})
                data::createTableFile(*data::findTableByNumber(n),
                                      (folder / data::findTableByNumber(n)->file).string());
            data::JSERVER table((folder / "Formhoja.dbf").string());
            for (int s = 1; s <= (c == 1 ? 999 : sheets); ++s) {
                table.APPEND();
                // Odd numbers are type 01 and even ones 02: 200 sheets split 100 and 100, 999
                // split 500 and 499.
                table.FIELDPUT("TIPO", rt::Value(std::string(s % 2 ? "01" : "02")));
                table.FIELDPUT("NUMERO", rt::Value(int64_t{s}));
                table.FIELDPUT("TEXTO", rt::Value("Hoja " + std::to_string(s)));
                table.FIELDPUT("DATOS", rt::Value(std::string("TEXTO=Hola\r\n")));
            }
            // Each company's table is written and closed before the next is created, so at most
            // one of them is open at a time.
            table.COMMIT();
            table.CLOSE();
        }
        companyList.COMMIT();
        companyList.CLOSE();
        data::setCompanyPath(GRAIZ + "QUB001/");
        startup::GPARAMETROS = std::make_unique<startup::RPARAMETROS>();
        // Has to name the same company as the path set above.
        startup::GPARAMETROS->NUMEMPRESA = 1;
        data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
        PONGSITUACION("");
    }
    ~Installation() {
        // The shared table set goes before closeAll, and both before the scratch folder is
        // removed.
        data::GSERVIDORES.reset();
        data::JSERVER::closeAll();
    }

  private:
    fs::path root_;
};

// The other 50 companies hold 50 * 100 = 5,000 sheets of type 01, the type asked for. Creating the
// installation is not timed.
void BM_CopyCandidates(benchmark::State& state) {
    Installation installation(50, 200);
    data::JTABLE& table = data::GSERVIDORES->N(24, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(designer::copyCandidates(&table, "01", false));
}
BENCHMARK(BM_CopyCandidates)->Unit(benchmark::kMillisecond);

// Sheets are named "Hoja 1" to "Hoja 999", so no name matches and the search cannot end early on a
// hit.
void BM_SearchNoMatchIn999Sheets(benchmark::State& state) {
    Installation installation(0, 0);
    data::JTABLE& table = data::GSERVIDORES->N(24, 2);
    table.GOTOP();
    for (auto _ : state)
        benchmark::DoNotOptimize(designer::BUSCAHOJA(table, "presupuesto"));
}
BENCHMARK(BM_SearchNoMatchIn999Sheets)->Unit(benchmark::kMillisecond);

// Stores a format of 50 rows, loads it into the dialog and then times ESCRIBELV alone.
void BM_FormatRows50(benchmark::State& state) {
    Installation installation(0, 0);
    formats::CLFORMATOS set("01", nullptr, nullptr);
    std::vector<formats::FormatRow> rows;
    // The first values are the odd numbers 1 to 99, which in company 1 belong to sheets of type
    // 01, the type of this format set.
    for (int i = 1; i <= 50; ++i)
        rows.push_back({2 * i - 1, 2, 2});
    const std::string memo = designer::DAMEMEMOLISTA(rows, true, true, {});
    // The situation is set to company 1's folder just for this GRABA and cleared right after.
    PONGSITUACION(GRAIZ + "QUB001/");
    set.GRABA(0, formats::kCompanySource,
              designer::formatResult("01", 0, "Cincuenta", false, 1, memo));
    PONGSITUACION("");
    designer::VEFORMATODOC dialog(nullptr);
    // Has to follow GRABA, since the dialog is filled from the set that was just given the format.
    dialog._DBF2VARIABLES(1, set);
    for (auto _ : state)
        dialog.ESCRIBELV(1);
}
BENCHMARK(BM_FormatRows50)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out instead of using the library's own main because a QApplication must exist before the
// dialog, a widget, is built.
int main(int argc, char** argv) {
    // Must come before the QApplication, which reads the variable when constructed. Offscreen lets
    // the run work without a display; a platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes its own options out of argc and argv first, leaving the rest for the benchmark
    // library.
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    return 0;
}
