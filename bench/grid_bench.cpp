// The grid over a million records under a CDX order, one record in fifty deleted and hidden as
// the program's start hides them: moving inside a page, paging, going to the last record and
// dropping the thumb, each with its repaint, and a full paint of 40 rows by 12 columns into a
// 1280 x 800 image. The cache holds at most 256 records whatever the table's size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "bench/bench_support.h"
#include "data/jserver.h"
#include "platform/dbf/work_area.h"
#include "platform/gui/widgets/painter_canvas.h"
#include "platform/os/paths.h"
#include "platform/runtime/settings.h"
#include "windows/grid.h"
#include "windows/grid_paint.h"

namespace {

// Writes a table of a million records to a scratch folder, opens it through a data server and
// drives a grid over it without a real window. GridBench owns the whole chain from file to image,
// and bench() builds it once for all the benchmarks. They share one grid and its position, so
// those that depend on a starting point set it themselves. Each move goes through the grid or its
// page object and is followed by paint, which draws the given rectangle into the image.
constexpr int kRecords = 1000000;
constexpr int kWidth = 1280, kHeight = 800;
constexpr int kRows = 40;

// Member order matters: destruction runs backwards, so the grid goes before the view it refers to,
// the table before the application, and the scratch folder last, once nothing holds its files.
struct GridBench {
    benchsupport::ScratchFolder scratch_{"gridbench"};  // removed after the rest
    std::filesystem::path dir;
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<data::JSERVER> table;
    std::unique_ptr<windows::FixedGridView> view;
    std::unique_ptr<windows::GridCore> grid;
    rt::Value defs;
    QImage image{kWidth, kHeight, QImage::Format_RGB32};

    GridBench() {
        // QGuiApplication keeps a reference to argc and uses argv for its whole life, so these are
        // static and not locals of the constructor.
        static int argc = 1;
        static char name[] = "grid_bench";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
        dir = scratch_.path();
        const auto file = dir / "CLIENTES.DBF";
        // The position in this list is the field number that fieldPut uses below and the index,
        // less one, into kinds and aligns; a field inserted here shifts all three.
        dbf::WorkArea::create(file, {{"NUMERO", 'N', 8, 0},
                                     {"NOMBRE", 'C', 40, 0},
                                     {"CODIGO", 'C', 12, 0},
                                     {"DOMICILIO", 'C', 40, 0},
                                     {"LOCALIDAD", 'C', 30, 0},
                                     {"PROVINCIA", 'C', 20, 0},
                                     {"IMPORTE", 'N', 14, 2},
                                     {"SALDO", 'N', 14, 2},
                                     {"FECHA", 'D', 8, 0},
                                     {"ACTIVO", 'L', 1, 0},
                                     {"UNIDADES", 'N', 10, 0},
                                     {"NIF", 'C', 20, 0}});
        {
            // The block ends the writing area's life before the data server opens the same file.
            dbf::WorkArea w;
            w.open(file, false);
            w.createOrder("NOMBRE", "NOMBRE");
            // A fixed seed gives the same names and amounts on each run, so timings can be
            // compared.
            std::mt19937 rng(11);
            for (int i = 1; i <= kRecords; ++i) {
                w.append();
                w.fieldPut(1, rt::Value(i));
                std::string n(12, ' ');
                // Random letters make the order by name unrelated to the record numbers, so
                // neighbouring grid rows come from scattered places in the file.
                for (char& c : n)
                    c = static_cast<char>('A' + rng() % 26);
                w.fieldPut(2, rt::Value(n));
                w.fieldPut(3, rt::Value("430" + std::to_string(i)));
                w.fieldPut(4, rt::Value("Calle Mayor " + std::to_string(i % 200)));
                w.fieldPut(5, rt::Value("Valencia"));
                w.fieldPut(6, rt::Value("Valencia"));
                // The cast to int comes before the subtraction because rng() is unsigned and would
                // wrap below zero. A remainder of 50000 gives -500.00; the range is -1000.00 to
                // 999.99.
                w.fieldPut(7, rt::Value((static_cast<int>(rng() % 200000) - 100000) / 100.0));
                w.fieldPut(8, rt::Value(i * 0.5));
                // Days stop at 28 so that the date exists in every month: i = 27 gives 28 April
                // 2024.
                w.fieldPut(9, rt::Value(rt::Date::fromYmd(2024, 1 + i % 12, 1 + i % 28)));
                w.fieldPut(10, rt::Value(i % 3 == 0));
                w.fieldPut(11, rt::Value(i % 1000));
                w.fieldPut(12, rt::Value("B" + std::to_string(i)));
                // Marks 20,000 records, which leaves 980,000 visible once deleted ones are hidden.
                if (i % 50 == 0) w.deleteRecord();
            }
            w.commit();
            w.close();
        }
        // Set before the server opens and goes to its first record, so that positioning already
        // passes over deleted records.
        rt::settings().deleted = true;
        table = std::make_unique<data::JSERVER>(os::toWindows(file), false);
        table->SETORDER(1);
        table->GOTOP();
        // Header and 40 rows of 18 pixels, and the marker strip, in the 800-pixel image.
        view = std::make_unique<windows::FixedGridView>(kWidth, 18 + kRows * 18 + 8);
        grid = std::make_unique<windows::GridCore>(*view);
        grid->INIT();
        defs = rt::Value::array();
        const int kinds[] = {3, 2, 2, 2, 2, 2, 4, 5, 7, 1, 9, 2};
        const int aligns[] = {3, 0, 0, 0, 0, 0, 6, 3, 1, 4, 3, 0};
        const rt::Value structure = table->DBSTRUCT();
        rt::Value cols = rt::Value::array();
        for (int f = 1; f <= 12; ++f) {
            const std::string field = structure[f][1].asString();
            // Value arrays count from 1 and the C++ arrays from 0, hence f - 1. For f = 7 the
            // definition is IMPORTE with kind 4 and alignment 6.
            defs.add(rt::Value::array({rt::Symbol{field}, kinds[f - 1], 10, field, aligns[f - 1]}));
            cols.add(rt::Value::array({f, 100}));
        }
        grid->SETUP(table.get(), defs, cols);
        grid->SETUPSIZE();
    }
    // The grid was given a bare pointer to the table, so it is dropped first.
    ~GridBench() {
        grid.reset();
        table.reset();
    }

    // What the window system repaints after a move: the bands invalidated, or all.
    void paint(const gui::Rect& r = {0, 0, kWidth, kHeight}) {
        QPainter p(&image);
        gui::PainterCanvas canvas(p);
        windows::EXPOSE(*grid, canvas, r, kWidth, kHeight);
    }
    // Rows count from 1 and the rectangle holds edges, not sizes. With a header and rows of 18
    // pixels, row 3 spans 54 to 72.
    gui::Rect rowBand(int row) const {
        const int top = grid->TAMCABECERA + (row - 1) * grid->TAMFILA;
        return {0, top, kWidth, top + grid->TAMFILA};
    }
};

GridBench& bench() {
    // Built at the first call and kept until the program ends. The library may call a benchmark
    // function several times to choose its iteration count, and the table is not written again for
    // that.
    static GridBench b;
    return b;
}

void BM_FullPaint(benchmark::State& state) {
    GridBench& b = bench();
    // The timings are meant for 40 rows; after the error the loop below does not run.
    if (b.grid->page().ROWCOUNT != kRows) state.SkipWithError("the grid does not show 40 rows");
    for (auto _ : state)
        b.paint();
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMillisecond);

void BM_DownInsidePage(benchmark::State& state) {
    GridBench& b = bench();
    b.grid->page().MOVEPTR(3);
    b.paint();
    for (auto _ : state) {
        // On the last row read, one more key down would leave the page. The row goes back to 1
        // with the clock stopped, so with 40 rows there are 39 timed moves between resets.
        if (b.grid->page().FILAACTUAL >= b.grid->page().FILASLEIDAS) {
            state.PauseTiming();
            b.grid->page().FILAACTUAL = 1;
            b.paint();
            state.ResumeTiming();
        }
        // Taken before the key changes the current row, because both the row left and the row
        // reached have to be repainted.
        const int from = b.grid->page().FILAACTUAL;
        b.grid->keyDown(windows::VK_DOWN, false, false);
        b.paint(b.rowBand(from));
        b.paint(b.rowBand(b.grid->page().FILAACTUAL));
    }
}
BENCHMARK(BM_DownInsidePage)->Unit(benchmark::kMillisecond);

void BM_PageDown(benchmark::State& state) {
    GridBench& b = bench();
    // The starting point is set once; each pass then pages on from where the previous one ended.
    b.grid->page().MOVEPTR(3);
    for (auto _ : state) {
        b.grid->keyDown(windows::VK_NEXT, false, false);
        b.paint();
    }
}
BENCHMARK(BM_PageDown)->Unit(benchmark::kMillisecond);

void BM_MoveToLast(benchmark::State& state) {
    GridBench& b = bench();
    for (auto _ : state) {
        // Returning to the starting point is not timed, so each measured move covers the same
        // distance.
        state.PauseTiming();
        b.grid->page().MOVEPTR(3);
        b.paint();
        state.ResumeTiming();
        b.grid->page().MOVEPTR(4);
        b.paint();
    }
}
BENCHMARK(BM_MoveToLast)->Unit(benchmark::kMillisecond);

void BM_ThumbDrop(benchmark::State& state) {
    GridBench& b = bench();
    std::mt19937 rng(5);
    b.paint();
    for (auto _ : state) {
        // Positions run from 2 to 31991, and the fixed seed repeats the same sequence of drops on
        // each call.
        b.grid->page().VSCROLL(windows::SB_THUMBPOSITION, 2 + static_cast<int>(rng() % 31990));
        b.paint();
    }
}
BENCHMARK(BM_ThumbDrop)->Unit(benchmark::kMillisecond);

}  // namespace
