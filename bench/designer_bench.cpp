// The sheet designer over a large sheet: 60 sample rows of 20 detail columns and 300 further
// elements. The test page, picking under the pointer, the cached conversions and a full paint
// at 100 %.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "designer/widgets/designer_window.h"
#include "formats/sheet.h"
#include "platform/gui/recording_canvas.h"

namespace {

// Writes a sheet as text lines, parses it into a FORMATOHOJA and times work on the result.
// bigSheet builds each element line through field, which joins the pieces with kDot; the first
// piece has to be non-empty, because no separator is added while the line is still empty. The test
// page benchmark uses the bare sheet, while the others go through Painted, which loads a sheet
// into a dialog and paints it once before timing starts. main creates the Qt application before
// the benchmarks run, since the dialogs are built inside them.
std::string field(std::initializer_list<std::string> pieces) {
    std::string line;
    for (const std::string& p : pieces)
        line += (line.empty() ? "" : std::string(formats::kDot)) + p;
    return line + "\r\n";
}

std::unique_ptr<formats::FORMATOHOJA> bigSheet() {
    std::string text = "APNUMERO=60\r\nAPFILA=2\r\nAPSALTO=1\r\nFILAS=64\r\nCOLUMNAS=64\r\n";
    std::vector<formats::CLAPUFORM> fields;
    for (int c = 0; c < 20; ++c) {
        // The same name goes into the field list and the APUNTE line, so each detail column refers
        // to a field the sheet was given.
        const std::string name = "F" + std::to_string(c);
        fields.push_back({rt::Symbol{name}, "Campo " + std::to_string(c)});
        text += "APUNTE=" + field({name, "2", std::to_string(c * 3), "3", "6", "1", "1", "0", "N",
                                   "1", "0", "0", "A"});
    }
    // The remainder by 3 picks the kind, giving 100 texts, 100 lines and 100 variables. Rows stay
    // in 1 to 60 and columns in 0 to 49: i = 76 is a LINEA on row 17 from column 26 to 36.
    for (int i = 0; i < 300; ++i) {
        const std::string row = std::to_string(1 + i % 60), col = std::to_string(i % 50);
        if (i % 3 == 0)
            text += "TEXTO=" + field({"Texto " + std::to_string(i), row, col, "8", "2", "1", "1",
                                      "1", "1", "0", "0", "A"});
        else if (i % 3 == 1)
            text += "LINEA=" +
                    field({"1", "1", row, col, row, std::to_string(i % 50 + 10), "1", "0", "0"});
        else
            text += "VARIABLE=" +
                    field({"_XNHoja", row, col, "8", "2", "1", "1", "1", "1", "0", "0", "A"});
    }
    return std::make_unique<formats::FORMATOHOJA>(nullptr, text, fields);
}

void BM_TestPage(benchmark::State& state) {
    auto sheet = bigSheet();
    for (auto _ : state)
        benchmark::DoNotOptimize(sheet->IMPRIMEORDENESTEST());
}
BENCHMARK(BM_TestPage)->Unit(benchmark::kMillisecond);

struct Painted {
    Painted() : sheet(bigSheet()) {
        dialog.resize(1200, 900);
        dialog.SETUP("Grande", *sheet, JPRINT(), true, 0);
        gui::RecordingCanvas canvas;
        dialog.OVISTA->paintOn(canvas);
    }
    // Declared before the dialog, so it is built first and destroyed last; SETUP receives a
    // reference to it.
    std::unique_ptr<formats::FORMATOHOJA> sheet;
    designer::VMODELO dialog;
};

void BM_FullPaint(benchmark::State& state) {
    Painted p;
    for (auto _ : state) {
        gui::RecordingCanvas canvas;
        p.dialog.OVISTA->paintOn(canvas);
        benchmark::DoNotOptimize(canvas.ops().size());
    }
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMillisecond);

void BM_Pointed(benchmark::State& state) {
    Painted p;
    designer::DesignerView& view = *p.dialog.logic.OVISTA;
    // The pointer position is written straight into the view, so no mouse event is part of the
    // measurement.
    view.NRATONX = 200;
    view.NRATONY = 150;
    for (auto _ : state)
        benchmark::DoNotOptimize(view.DAMEAPUNTADOS());
}
BENCHMARK(BM_Pointed)->Unit(benchmark::kMicrosecond);

// Conversions answered from caches of 100 and of 10,000 values: the time of one answer does
// not grow with the cache.
void BM_CachedConversions(benchmark::State& state) {
    Painted p;
    designer::DesignerView& view = *p.dialog.logic.OVISTA;
    view.ZOOMCACHES();
    const auto values = static_cast<int32_t>(state.range(0));
    // Asks beforehand for exactly the arguments the timed loop repeats, so that loop measures
    // answers to conversions already made.
    for (int32_t n = 0; n < values; ++n)
        view.X2PIX(n * 37, 1);
    int32_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(view.X2PIX(n * 37, 1));
        // Wraps to the first value after the last: with 100 values, n = 99 is followed by 0.
        n = n + 1 == values ? 0 : n + 1;
    }
}
BENCHMARK(BM_CachedConversions)->Arg(100)->Arg(10000)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads the platform name when the application is constructed, so this has to come first. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
