// The built-in merger over a large RTF model, and the database export's dump of a large
// company.
//
// BM_MergeRtf: a 5 MB RTF model holding 20,000 keys (found, unknown and split by formatting)
// against a key file of 2,000 data keys; each iteration reopens and indexes the key file and
// writes the destination, as one merge does. Target: under 1 s.
// BM_DumpCompany: the demo company grown to 200,000 records spread over its 47 tables, dumped
// to the export data file. Target: under 5 s with memory flat (peak_rss_mb).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/files.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/servidores.h"
#include "merge/access_export.h"
#include "merge/merger.h"
#include "merge/xfusion.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "startup/widgets/start.h"

namespace {

namespace fs = std::filesystem;

// Prepares complete working folders and times two long file jobs on them: merging an RTF model
// with a key file, and dumping a company's tables. scratchFolder empties and recreates a folder of
// its own for each job, with a tmp folder inside. Both jobs depend on process-wide globals, so
// these are reset before the setup and again after the folder is deleted. The dump opens a
// generated installation, enlarges it through the table registry and then exports it repeatedly.
fs::path scratchFolder(const char* name) {
    fs::path p = fs::temp_directory_path() / (std::string("merge_bench_") + name);
    fs::remove_all(p);
    fs::create_directories(p / "tmp");
    return p;
}

double peakMegabytes() {
    // Linux gives ru_maxrss in kilobytes, so 204800 becomes 200. It is the highest value since the
    // process started and does not go down between benchmarks.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_MergeRtf(benchmark::State& state) {
    common::resetCommonGlobals();
    gui::ScriptedDialogs dialogs;
    const fs::path folder = scratchFolder("rtf");
    // The other paths are made by appending names to this one, so it has to end in a backslash.
    GRAIZ = os::toWindows(folder) + "\\";
    GTMP = GRAIZ + "tmp\\";
    std::string model = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
    // The filler sets the model's size: each paragraph has 220 characters plus its key and
    // paragraph mark, about 5 MB over 20,000 paragraphs.
    const std::string filler(220, 'x');
    for (int k = 0; k < 20000; ++k) {
        // Four kinds of key take turns, 5,000 of each. Key numbers run up to 1999 but the key file
        // stops at 999: k = 500 asks for CLAVE500, which exists, and k = 1500 for CLAVE1500, which
        // does not. The cantidad keys are lower case here and upper case in the key file.
        switch (k % 4) {
            case 0:
                model += "[CLAVE" + std::to_string(k % 2000) + "]";
                break;
            case 1:
                model += "[cantidad" + std::to_string(k % 2000) + "]";
                break;
            case 2:
                model += "[NO\\b ESTA\\b0]";
                break;
            default:
                model += "[DESCONOCIDA]";
                break;
        }
        model += filler + "\\par\r\n";
    }
    model += "}";
    // The temporary stream closes at the end of this statement, so the model is fully on disk
    // before the merge reads it. Binary mode leaves the line ends as written.
    std::ofstream(folder / "modelo.rtf", std::ios::binary) << model;
    merge::XFUSION job(nullptr);
    job.CREAFICHERO();
    job.GRABA("C", "TIPO", "C", rt::Value("RTF"));
    job.GRABA("C", "ORIGEN", "C", rt::Value(GRAIZ + "modelo.rtf"));
    job.GRABA("C", "DESTINO", "C", rt::Value(GRAIZ + "destino.rtf"));
    job.GRABA("C", "DECIMALES", "N", rt::Value(2));
    for (int k = 0; k < 1000; ++k) {
        // Braces delimit groups in RTF, so a value holding them would alter the document's
        // structure if copied raw.
        job.GRABA("D", "CLAVE" + std::to_string(k), "C",
                  rt::Value("Valor {" + std::to_string(k) + "}"));
        job.GRABA("D", "CANTIDAD" + std::to_string(k), "N", rt::Value(k * 1.5), 2);
    }
    // The key file is finished and closed before timing; the loop then uses just its name.
    job.CIERRA();
    for (auto _ : state)
        merge::FUSIONARTXTRTFHTM(nullptr, *job.fichero());
    // Success is judged from the files left behind: no error file, and a destination at least half
    // the model's size.
    if (fs::exists(folder / "tmp" / "FusionError.txt") ||
        fs::file_size(folder / "destino.rtf") < model.size() / 2) {
        std::ifstream error(folder / "tmp" / "FusionError.txt", std::ios::binary);
        const std::string text =
            "the merge failed: " + std::string(std::istreambuf_iterator<char>(error), {});
        state.SkipWithError(text.c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(model.size()));
    state.counters["model_mb"] = static_cast<double>(model.size()) / (1024.0 * 1024.0);
    fs::remove_all(folder);
    common::resetCommonGlobals();
}
BENCHMARK(BM_MergeRtf)->Unit(benchmark::kMillisecond);

// Appends `records` rows to the company's tables, spread evenly, every field filled.
void growCompany(int64_t records) {
    data::SERVIDORES& registry = *data::GSERVIDORES;
    const int tables = registry.NUMDBFS();
    for (int n = 1; n <= tables; ++n) {
        dbf::WorkArea& area = registry.X(n).area();
        const auto fields = area.dbStruct();
        // Integer division drops the remainder: 200,000 over 47 tables is 4,255 each, 199,985 in
        // all, on top of the rows the company already had.
        for (int64_t r = 0; r < records / tables; ++r) {
            area.append();
            for (size_t f = 0; f < fields.size(); ++f) {
                const dbf::FieldDef& d = fields[f];
                // fieldPut counts fields from 1, the structure vector from 0.
                const int pos = static_cast<int>(f + 1);
                // Text is at most 12 characters, or the field's length if shorter. Types other
                // than C, N, L and D keep what append gave them.
                if (d.type == 'C')
                    area.fieldPut(pos,
                                  rt::Value(std::string(std::min(d.length, 12), 'a' + r % 26)));
                else if (d.type == 'N')
                    area.fieldPut(pos, rt::Value(static_cast<double>(r % 999)));
                else if (d.type == 'L')
                    area.fieldPut(pos, rt::Value(r % 2 == 0));
                else if (d.type == 'D')
                    area.fieldPut(pos, rt::Value(rt::Date::fromYmd(2024, 1 + r % 12, 1 + r % 28)));
            }
        }
        registry.DBFCIERRA(n);
    }
}

// The records the registry's tables hold.
int64_t companyRecords() {
    data::SERVIDORES& registry = *data::GSERVIDORES;
    int64_t total = 0;
    for (int n = 1; n <= registry.NUMDBFS(); ++n) {
        total += registry.N(n).ORDERKEYCOUNT();
        // Closes each table after counting it, so the count does not leave them all open.
        registry.DBFCIERRA(n);
    }
    return total;
}

void BM_DumpCompany(benchmark::State& state) {
    common::resetCommonGlobals();
    gui::ScriptedDialogs dialogs;
    const fs::path folder = scratchFolder("dump");
    // The helper programs are found from this program's own location: two levels up from the
    // executable is the build folder, so they have to be built there beforehand.
    const fs::path build = fs::canonical("/proc/self/exe").parent_path().parent_path();
    const std::string demo = (folder / "demo").string();
    // The shell's && stops at the first failure, so models are made only for an installation that
    // was created. Normal output is discarded, while error messages still appear.
    if (std::system(((build / "tests/fixtures/make_demo_installation").string() + " " + demo +
                     " >/dev/null && " + (build / "tools/mkmodels").string() + " " + demo +
                     "/Modelos >/dev/null")
                        .c_str()) != 0) {
        state.SkipWithError("the demo installation could not be made");
        return;
    }
    // Opening the installation comes before growCompany, which works through the GSERVIDORES
    // registry.
    startup::openInstallation(os::toWindows(demo) + "\\", 1, &dialogs);
    growCompany(state.range(0));
    merge::CLACCESS exporter;
    for (auto _ : state) {
        const std::string dat = FICHTEMPORAL("dat");
        if (!exporter.GENERADAT(nullptr, dat)) state.SkipWithError("the dump failed");
        state.PauseTiming();
        // Each pass writes a new temporary file, deleted with the clock stopped so that dumps do
        // not pile up on disk.
        fs::remove(os::resolve(dat));
        state.ResumeTiming();
    }
    // Read before the records are counted, so the counting does not add to the peak.
    state.counters["peak_rss_mb"] = peakMegabytes();
    state.counters["records"] = static_cast<double>(companyRecords());
    // The tables are closed and the registry released before the folder that holds their files is
    // deleted.
    data::GSERVIDORES->CERRAR();
    data::GSERVIDORES.reset();
    fs::remove_all(folder);
    common::resetCommonGlobals();
}
// The smaller size runs first. As the peak does not go down, the reverse order would hide any
// growth between the two sizes. Two passes are enough for a job of this length.
BENCHMARK(BM_DumpCompany)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
