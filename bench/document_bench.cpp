// Document formats: the format list read from three sources of 300 formats each; a document of
// 10,000 records printed through a three-sheet format into the page table (pages per second and
// the peak resident size, for 1,000 and 10,000 records so a memory that grows with the document
// shows); and the additional information of 10,000 records, read record by record and as the
// list grid's column reads it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/arrays.h"
#include "common/files.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/jserver.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "formats/additional_info.h"
#include "formats/document_formats.h"
#include "tools/sample_sheet_owner.h"

namespace {

namespace fs = std::filesystem;

// A scratch installation: the three format sources with empty format and sheet tables, the
// label and data tables of additional information in the company folder.
struct Installation {
    benchsupport::ScratchFolder scratch_{"docbench"};  // removed after the rest
    fs::path root;
    Installation() {
        common::resetCommonGlobals();
        root = scratch_.path();
        GRAIZ = root.string() + "/";
        GTMP = GRAIZ;
        GCOMUN = GRAIZ + "Comun/";
        data::setCompanyPath(GRAIZ + "EMP/");
        for (const char* sub : {"Comun", "EMP", "modelos/estandar"})
            fs::create_directories(root / sub);
        const std::string folders[] = {GRAIZ + "modelos/estandar/", GCOMUN, data::companyPath()};
        for (const std::string& folder : folders)
            for (int n : {23, 24})
                data::createTableFile(*data::findTableByNumber(n),
                                      folder + data::findTableByNumber(n)->file.data());
        for (int n : {41, 42})
            data::createTableFile(*data::findTableByNumber(n),
                                  data::companyPath() + data::findTableByNumber(n)->file.data());
        data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
    }
    ~Installation() {
        data::GSERVIDORES.reset();
        data::JSERVER::closeAll();
        common::resetCommonGlobals();
    }
    // The table of a registry number at source s, for appending.
    static data::JTABLE& at(int32_t s, int n) {
        data::GSERVIDORES->DBFCIERRA(n);
        PONGSITUACION(formats::CLFORMATOS::sourceFolder(s));
        return data::GSERVIDORES->N(n);
    }
};

std::string line(const std::string& key, const std::vector<std::string>& fields) {
    std::string out = key + "=";
    for (size_t i = 0; i < fields.size(); ++i)
        out += (i ? std::string(formats::kDot) : std::string()) + fields[i];
    return out + "\r\n";
}

void BM_ReadFormats300PerSource(benchmark::State& state) {
    Installation installation;
    for (int32_t s = formats::kStandardSource; s <= formats::kCompanySource; ++s) {
        data::JTABLE& t = Installation::at(s, 23);
        for (int n = 1; n <= 300; ++n) {
            t.APPEND();
            t.put("TIPO", n % 10 ? "01" : "02");  // other types are passed over
            t.put("NUMERO", n);
            t.put("TEXTO", "Formato " + std::to_string((n * 7919) % 1000));
            t.put("DATOS", "1" + std::string(formats::kDot) + "1" + std::string(formats::kDot) +
                               "1|VISTA=S");
        }
        t.COMMIT();
        data::GSERVIDORES->DBFCIERRA(23);
    }
    for (auto _ : state) {
        formats::CLFORMATOS set("01", nullptr, nullptr);
        benchmark::DoNotOptimize(set.LEEDOCS());
    }
}
BENCHMARK(BM_ReadFormats300PerSource)->Unit(benchmark::kMillisecond);

// A sheet of ten detail columns, a dozen texts and variables, and the detail area's capacity.
std::string documentSheet(int capacity) {
    std::string text;
    for (int c = 0; c < 10; ++c)
        text += line("APUNTE", {"CAMPO" + std::to_string(c), "2", std::to_string(c * 6), "5", "6",
                                "1", "1", "0", "N", "1", "0", "0", c % 2 ? "B" : "A"});
    for (int i = 0; i < 12; ++i) {
        const std::string row = std::to_string(2 + i);
        text += line("TEXTO", {"Texto " + row, row, "3", "20", "2", "5", "1", "1", "2"});
        text += line("VARIABLE", {i % 2 ? "_XNTHojas" : "CLIENTE", row, "40", "20", "1", "5"});
    }
    return text + "APNUMERO=" + std::to_string(capacity) + "\r\nAPFILA=14\r\n";
}

void BM_DocumentThroughThreeSheets(benchmark::State& state) {
    Installation installation;
    std::string rows;
    const std::pair<int, std::string> sheets[] = {{20, "1"}, {40, "2"}, {10, "1"}};
    for (const auto& [capacity, times] : sheets) {
        Installation::at(formats::kCompanySource, 24);
        formats::FORMATOHOJA sheet(nullptr, documentSheet(capacity));
        rows += std::to_string(sheet.GRABA(true, "01", "Hoja")) + std::string(formats::kDot) +
                times + std::string(formats::kDot) + times + "\r\n";
        data::GSERVIDORES->DBFCIERRA(24);
    }
    data::JTABLE& t = Installation::at(formats::kCompanySource, 23);
    t.APPEND();
    t.put("TIPO", "01");
    t.put("NUMERO", 1);
    t.put("TEXTO", "Factura");
    t.put("DATOS", rows + "|VISTA=N");
    t.COMMIT();
    data::GSERVIDORES->DBFCIERRA(23);

    std::vector<formats::CLAPUFORM> fields;
    for (int c = 0; c < 10; ++c)
        fields.push_back({rt::Symbol{"CAMPO" + std::to_string(c)}, "Campo"});
    const auto records = static_cast<int32_t>(state.range(0));
    int64_t pages = 0;
    for (auto _ : state) {
        formats::SampleFormatProvider document(fields, records);
        formats::CLFORMATOS set("01", nullptr, &document);
        // A call that opens the job and leaves it open: nothing is shown or printed.
        set.IMPRIMEV(1, false, nullptr, true, false, "Factura");
        state.PauseTiming();
        pages += set.pageTable()->LASTREC();
        set.pageTable()->CLOSE();
        state.ResumeTiming();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
    state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
}
BENCHMARK(BM_DocumentThroughThreeSheets)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// 10,000 records with three letters each and one reference; three labels.
void fillAdditionalInfo() {
    data::JTABLE& labels = data::GSERVIDORES->N(41);
    for (const char* letter : {"A", "B", "D"}) {
        labels.APPEND();
        labels.put("TIPO", "C");
        labels.put("CLAVE", letter);
        labels.put("CODIGO", std::string("Etiqueta ") + letter);
    }
    labels.COMMIT();
    data::GSERVIDORES->DBFCIERRA(41);
    data::JTABLE& values = data::GSERVIDORES->N(42);
    for (int n = 1; n <= 10000; ++n) {
        for (const char* letter : {"A", "B", "D", "*"}) {
            values.APPEND();
            values.put("TIPO", "C");
            values.put("NUMERO", n);
            values.put("CLAVE", letter);
            values.put("TEXTO", std::string(letter) == "*"
                                    ? "C:\\Docs\\documento" + std::to_string(n) + ".pdf"
                                    : "Valor " + std::string(letter) + std::to_string(n));
        }
    }
    values.COMMIT();
    data::GSERVIDORES->DBFCIERRA(42);
}

void BM_AdditionalInfoOf10000Records(benchmark::State& state) {
    Installation installation;
    fillAdditionalInfo();
    formats::CLINFOADICIONAL info("C", 0);
    const rt::Symbol column{"IAB"};
    const bool grid = state.range(0) == 1;
    for (auto _ : state) {
        for (int64_t n = 1; n <= 10000; ++n) {
            if (grid)
                benchmark::DoNotOptimize(info.LEEDLV(n, column));
            else
                info.LEEDATOS(n);
        }
    }
    state.SetLabel(grid ? "list column (LEEDLV)" : "record (LEEDATOS)");
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e4,
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AdditionalInfoOf10000Records)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
