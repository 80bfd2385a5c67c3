// The pick list over 65,535 rows of three columns: building its table and opening the dialog
// (table, grid set-up, size and place, first page painted).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "dialogs/widgets/pick_list.h"

namespace {

// Built on the first call and kept until exit, so BM_PickListTable, which never calls this, runs
// without a QApplication. argc and argv are static because QApplication keeps references to them,
// and the platform is set first because the constructor reads it.
QApplication& app() {
    static int argc = 1;
    static char name[] = "pick_list_bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *instance;
}

gui::PickRequest manyRows(bool multiple) {
    gui::PickRequest request;
    request.caption = "Clientes";
    // Names and numbers are unique, while the third column repeats every 97 rows: row 98 gets
    // "Localidad 1" again, row 97 "Localidad 0".
    for (int i = 1; i <= 65535; ++i)
        request.rows.push_back({"Cliente " + std::to_string(i), std::to_string(i),
                                "Localidad " + std::to_string(i % 97)});
    request.widths = {30, 7, 20};
    request.alignments = {2, 3, 2};
    request.multiple = multiple;
    return request;
}

void BM_PickListTable(benchmark::State& state) {
    // The rows are built before the loop, so only the list's construction, SETUP and destruction
    // are timed.
    const gui::PickRequest request = manyRows(state.range(0) != 0);
    for (auto _ : state) {
        dialogs::PickList list;
        list.SETUP(request);
        benchmark::DoNotOptimize(list.rowCount());
    }
}
BENCHMARK(BM_PickListTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PickListOpens(benchmark::State& state) {
    app();
    const gui::PickRequest request = manyRows(state.range(0) != 0);
    for (auto _ : state) {
        dialogs::VALTLISTA dialog(nullptr);
        dialog.setPointer(QPoint(100, 100));
        dialog.SETUP(request);
        dialog.show();
        // grab() renders the widget into a pixmap, which brings the painting into the measured
        // time.
        benchmark::DoNotOptimize(dialog.grab());
    }
}
BENCHMARK(BM_PickListOpens)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
