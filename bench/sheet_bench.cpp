// The sheet engine: a stored sheet of 2,000 elements read and written back to the sheet table,
// and a document of 1,000 pages (40 detail lines of 10 columns, 50 texts and variables each)
// turned into page orders and appended to a page table. Pages per second and the peak
// resident size (getrusage, kilobytes) are reported; the pages run with 100 and with 1,000
// pages so a memory that grows with the page count shows.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "common/files.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/jserver.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "formats/sheet.h"
#include "printing/page_table.h"
#include "tools/sample_sheet_owner.h"

namespace {

namespace fs = std::filesystem;

// Keeps a scratch folder for one benchmark and points the globals GRAIZ and GTMP at it. It has to
// be built before any code that reads those globals. The destructor does not restore them, so
// every benchmark here starts with a BenchDir of its own.
struct BenchDir {
    benchsupport::ScratchFolder scratch_{"sheetbench"};  // removed after the rest
    fs::path path;
    BenchDir() {
        path = scratch_.path();
        // The slash at the end is needed because file names are joined to these globals by plain
        // concatenation.
        GRAIZ = path.string() + "/";
        GTMP = GRAIZ;
    }
};

// Joins the fields with formats::kDot after "key=" and ends the line with CR LF, so line("APFILA",
// {"14"}) gives "APFILA=14" and a line end. Fields are not escaped: one that held the separator
// would shift those after it. An empty list leaves just "key=".
std::string line(std::string key, std::initializer_list<std::string> fields) {
    std::string out = std::move(key) + "=";
    bool first = true;
    for (const std::string& f : fields) {
        if (!first) out += formats::kDot;
        out += f;
        first = false;
    }
    return out + "\r\n";
}

// 2,000 elements: 200 detail columns and 300 of each other kind.
std::string largeSheet() {
    std::string text;
    // The 20 field names are each used ten times, while the third value runs from 0 to 59: CAMPO5
    // appears with 5, 25 and 45.
    for (int i = 0; i < 200; ++i)
        text += line("APUNTE", {"CAMPO" + std::to_string(i % 20), "2", std::to_string(i % 60),
                                "5.5", "6", "1", "1", "0", "N", "1", "0", "0", "A"});
    // Each pass adds six lines, one of each kind, so 300 passes give 1,800 elements on top of the
    // 200 columns.
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i % 60);
        text += line("GRAFICO", {"logo" + n + ".bmp", n, "3", "10", "5", "0"});
        text += line("LINEA", {"1", "1", n, "2", n, "60", "1", "0", "0"});
        text += line("TEXTO",
                     {"Texto fijo " + n, n, "3.25", "20", "2", "5", "1", "1", "1", "0", "0", "A"});
        text += line("APLINEA", {"1", "1", n, "2", n, "60", "1", "0", "-1"});
        text +=
            line("APTEXTO", {"Cabecera " + n, n, "3", "8", "3", "3", "2", "1", "1", "0", "0", "A"});
        text +=
            line("VARIABLE", {"_XNHoja", n, "50", "10", "1", "5", "1", "1", "1", "0", "0", "A"});
    }
    return text;
}

// Only LEE and GRABA are timed; the folder, the table and the text are prepared once before the
// loop.
void BM_ReadAndStore2000Elements(benchmark::State& state) {
    BenchDir dir;
    common::resetCommonGlobals();
    data::setCompanyPath(dir.path.string() + "/");
    const data::TableDef* def = data::findTableByNumber(24);
    // The table file is created in the company path just set, before N(24) is asked for the table
    // with the same number.
    data::createTableFile(*def, dir.path.string() + "/Formhoja");
    data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
    data::JTABLE& table = data::GSERVIDORES->N(24);
    // The table starts with one record of type FA, the type passed to GRABA below.
    table.APPEND();
    table.put("TIPO", "FA");
    table.put("NUMERO", 1);
    const std::string text = largeSheet();
    formats::FORMATOHOJA sheet;
    for (auto _ : state) {
        sheet.LEE(text);
        sheet.GRABA(false, "FA", "Grande");
        benchmark::DoNotOptimize(sheet.AAPUNTES.data());
    }
    // A fixed figure, 200 + 6 * 300, that has to be changed together with largeSheet.
    state.counters["elements"] = 2000;
    // Tables are released and closed before dir goes out of scope and its folder is deleted.
    data::GSERVIDORES.reset();
    data::JSERVER::closeAll();
}
BENCHMARK(BM_ReadAndStore2000Elements)->Unit(benchmark::kMillisecond);

// 40 detail lines of 10 columns (two records per line), 25 texts and 25 variables.
std::string invoiceSheet() {
    std::string text;
    // Values vary by column: c = 5 gives CAMPO5 at 30, the only "S", then 1 from 5 % 3 - 1, and
    // "B" because it is odd.
    for (int c = 0; c < 10; ++c)
        text += line("APUNTE", {"CAMPO" + std::to_string(c), "2", std::to_string(c * 6), "5", "6",
                                "1", "1", "0", c == 5 ? "S" : "N", "1", "0",
                                std::to_string(c % 3 - 1), c % 2 ? "B" : "A"});
    for (int i = 0; i < 25; ++i) {
        // Rows cycle from 2 to 13, one short of the APFILA value of 14 added at the end.
        const std::string row = std::to_string(2 + i % 12);
        text += line("TEXTO", {"Texto>|>fijo " + row, row, "3", "20", "2", "5", "1", "1", "2", "0",
                               "0", "A"});
        text += line("VARIABLE", {i % 2 ? "_XNDETHojas" : "CLIENTE" + row, row, "40", "20", "1",
                                  "5", "1", "1", "1", "0", "0", "C"});
    }
    return text + "APNUMERO=40\r\nAPFILA=14\r\n";
}

// Every pass starts with a new table, owner and sheet, so pages do not pile up from one pass to
// the next. Building them and closing the table are kept out of the timing; their destructors run
// after it resumes. The sheet is declared after the owner it points to, so it is destroyed first.
void BM_PagesToPageTable(benchmark::State& state) {
    BenchDir dir;
    common::resetCommonGlobals();
    const int pages = static_cast<int>(state.range(0));
    const std::string text = invoiceSheet();
    int64_t built = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto table = CREADBHOJA();
        formats::SampleSheetOwner owner;
        owner.keepRequests = false;
        formats::FORMATOHOJA sheet(&owner, text,
                                   std::vector<formats::CLAPUFORM>{{{"CAMPO0"}, "Campo"}});
        state.ResumeTiming();
        const int perPage = sheet.NUMREGISTROS();
        // Pages count from 1, and each call gets the same record count per page as well as the
        // total.
        for (int page = 1; page <= pages; ++page)
            sheet.IMPRIMEV(*table, perPage, 0, page, pages);
        // Adds up over all passes: three passes of 100 pages make 300.
        built += pages;
        state.PauseTiming();
        table->CLOSE();
        state.ResumeTiming();
    }
    // ru_maxrss is the peak of the whole process and never falls, so a run also shows any higher
    // peak left by benchmarks that ran before it.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // kIsRate divides the count by the measured time, which leaves out the paused parts.
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(built), benchmark::Counter::kIsRate);
    state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
}
BENCHMARK(BM_PagesToPageTable)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same pages as texts only (pages left for the preview to build when shown).
void BM_PageTexts(benchmark::State& state) {
    BenchDir dir;
    const int pages = static_cast<int>(state.range(0));
    const std::string text = invoiceSheet();
    for (auto _ : state) {
        // Building the owner and the sheet is timed here, unlike in BM_PagesToPageTable.
        formats::SampleSheetOwner owner;
        owner.keepRequests = false;
        formats::FORMATOHOJA sheet(&owner, text,
                                   std::vector<formats::CLAPUFORM>{{{"CAMPO0"}, "Campo"}});
        const int perPage = sheet.NUMREGISTROS();
        // Each result is dropped before the next page is asked for, so this loop itself holds no
        // list of pages.
        for (int page = 1; page <= pages; ++page)
            benchmark::DoNotOptimize(sheet.IMPRIMEVDIF(perPage, 0, page, pages));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
}
BENCHMARK(BM_PageTexts)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
