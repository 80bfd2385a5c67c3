// A list window over a million customers under a CDX order on the name, one record in forty
// deleted and hidden: building its columns and showing it the first time (rows from the key
// count, first page read and painted), and its commands to the first and the last record with
// their repaint.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "data/jserver.h"
#include "platform/dbf/work_area.h"
#include "platform/gui/widgets/painter_canvas.h"
#include "platform/os/paths.h"
#include "platform/runtime/settings.h"
#include "windows/grid.h"
#include "windows/grid_paint.h"
#include "windows/list.h"

namespace {

// Creates a customer table in a scratch folder and times a list window over it, from setup to
// painted image. ListBench writes and opens the table once and is shared by the benchmarks.
// ShownList puts a view, a grid and a BenchList on top of that table and runs the whole showing
// sequence in its constructor, so constructing one is the first show. The command benchmarks keep
// one shown list and move the shared table away from the target before each timed command.
constexpr int kCustomers = 1000000;

// ListCore is handed this same object as its window. ListWindow has to stay first among the bases,
// so that it is already constructed when ListCore receives the reference. The two overrides do
// nothing, so ending the window or launching a menu has no effect here.
class BenchList : public windows::ListWindow, public windows::ListCore {
  public:
    BenchList(windows::GridCore& grid, data::TableProtocol* server, windows::ListCapabilities caps)
        : ListCore(grid, *this, server, caps) {}

  protected:
    void ENDWINDOW() override {}
    void LANZAMENU(const rt::Value&, int) override {}
};

struct ListBench {
    benchsupport::ScratchFolder scratch_{"listbench"};  // removed after the rest
    std::filesystem::path dir;
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<data::JSERVER> table;

    ListBench() {
        // Static because QGuiApplication refers to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "list_bench";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
        dir = scratch_.path();
        const auto file = dir / "CLIENTES.DBF";
        dbf::WorkArea::create(file, {{"NUMERO", 'N', 7, 0},
                                     {"NOMBRE", 'C', 40, 0},
                                     {"CUENTA", 'C', 12, 0},
                                     {"PENDIENTE", 'N', 14, 2}});
        dbf::WorkArea w;
        w.open(file, false);
        w.createOrder("NOMBRE", "NOMBRE");
        // A small generator with a fixed start, so the names are the same on each run; the
        // unsigned arithmetic wraps at 32 bits by definition.
        uint32_t seed = 7;
        for (int i = 1; i <= kCustomers; ++i) {
            w.append();
            w.fieldPut(1, rt::Value(i));
            std::string n(10, ' ');
            for (char& c : n) {
                seed = seed * 1103515245u + 12345u;
                // The upper bits are used because the low bits of such a generator repeat after
                // short cycles. The first step from 7 gives 3429651764, shifted 52332, remainder
                // 20, so the first letter is U.
                c = static_cast<char>('A' + (seed >> 16) % 26);
            }
            w.fieldPut(2, rt::Value(n + " S.L."));
            w.fieldPut(3, rt::Value("430" + std::to_string(1000000 + i)));
            // Evaluated from the left, remainder first: i = 1000 gives 3 * 1.25 = 3.75, and the
            // largest amount is 1245.00.
            w.fieldPut(4, rt::Value(i % 997 * 1.25));
            // Marks 25,000 records, leaving 975,000 for the list to show.
            if (i % 40 == 0) w.deleteRecord();
        }
        w.commit();
        // Closed by hand because w lives until the constructor ends, and the server opens the same
        // file before that.
        w.close();
        rt::settings().deleted = true;
        table = std::make_unique<data::JSERVER>(os::toWindows(file), false);
        table->SETORDER(1);
    }
    // Closes the table before the scratch folder holding its file is removed.
    ~ListBench() { table.reset(); }

    static rt::Value columns() {
        // The third value of each definition equals the field's length in the table created above;
        // the two have to be changed together.
        return rt::Value::array(
            {rt::Value::array({rt::Symbol{"NUMERO"}, 3, 7, "Numero", 3}),
             rt::Value::array({rt::Symbol{"NOMBRE"}, 2, 40, "Nombre", 0}),
             rt::Value::array({rt::Symbol{"CUENTA"}, 2, 12, "Cuenta", 0}),
             rt::Value::array({rt::Symbol{"PENDIENTE"}, 5, 14, "Pendiente", 6})});
    }
};

ListBench& bench() {
    static ListBench b;
    return b;
}

// A shown list of the bench's customers, painted as the window system paints it.
struct ShownList {
    // Each of view, grid and list is constructed from the one before it, so this order of
    // declaration is required.
    windows::FixedGridView view{900, 700};
    windows::GridCore grid{view};
    BenchList list;
    QImage image{900, 700, QImage::Format_RGB32};
    void paint() {
        QPainter p(&image);
        gui::PainterCanvas canvas(p);
        windows::EXPOSE(grid, canvas, {0, 0, 900, 700}, 900, 700);
    }
    explicit ShownList(data::JSERVER* table) : list(grid, table, {.BUSCA = true}) {
        // The grid is initialised before the list configures it, the columns come before the
        // showing calls, and the first paint comes last.
        grid.INIT();
        list.SETUP(true, true, rt::Value(), false, "", rt::Value());
        list.SETUPVIDEO(5, ListBench::columns(), 4, true);
        list.MINLINEASRECCOUNT(3);
        list.EXPOSE();
        list.shown();
        paint();
    }
};

void BM_SetupAndFirstShow(benchmark::State& state) {
    ListBench& b = bench();
    for (auto _ : state) {
        b.table->GOTOP();
        // Constructed and destroyed inside the loop, so the time includes taking the list down as
        // well as setting it up and painting it.
        ShownList shown(b.table.get());
        benchmark::DoNotOptimize(shown.grid.page().FILASLEIDAS);
    }
}
BENCHMARK(BM_SetupAndFirstShow)->Unit(benchmark::kMillisecond);

void BM_CommandFirst(benchmark::State& state) {
    ListBench& b = bench();
    ShownList shown(b.table.get());
    for (auto _ : state) {
        state.PauseTiming();
        // Moves the table itself, not the list, with the clock stopped, so that the command has to
        // travel from the far end each time.
        b.table->GOBOTTOM();
        state.ResumeTiming();
        // A nil answer is treated as a refusal and reported as an error, so a command that did
        // nothing does not pass for a fast one.
        if (shown.list.COMANDO(windows::CMD_INICIO).isNil()) state.SkipWithError("refused");
        shown.paint();
    }
}
BENCHMARK(BM_CommandFirst)->Unit(benchmark::kMillisecond);

void BM_CommandLast(benchmark::State& state) {
    ListBench& b = bench();
    ShownList shown(b.table.get());
    for (auto _ : state) {
        state.PauseTiming();
        // The mirror of the first-record case: the table starts at the top before each command to
        // the end.
        b.table->GOTOP();
        state.ResumeTiming();
        if (shown.list.COMANDO(windows::CMD_FINAL).isNil()) state.SkipWithError("refused");
        shown.paint();
    }
}
BENCHMARK(BM_CommandLast)->Unit(benchmark::kMillisecond);

}  // namespace
