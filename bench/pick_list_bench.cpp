// The pick list over 65,535 rows of three columns: building its table and opening the dialog
// (table, grid set-up, size and place, first page painted).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "dialogs/pick_list_window.h"

namespace {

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

rt::Value manyRows() {
    rt::Value rows = rt::Value::array();
    for (int i = 1; i <= 65535; ++i)
        rows.add(rt::Value::array({"Cliente " + std::to_string(i), std::to_string(i),
                                   "Localidad " + std::to_string(i % 97)}));
    return rows;
}

rt::Value columns() {
    return rt::Value::array(
        {rt::Value::array({30, 2}), rt::Value::array({7, 3}), rt::Value::array({20, 2})});
}

void BM_PickListTable(benchmark::State& state) {
    const rt::Value rows = manyRows();
    for (auto _ : state) {
        dialogs::PickList list;
        list.SETUP(rows, columns(), state.range(0) != 0);
        benchmark::DoNotOptimize(list.rowCount());
    }
}
BENCHMARK(BM_PickListTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PickListOpens(benchmark::State& state) {
    app();
    const rt::Value rows = manyRows();
    for (auto _ : state) {
        dialogs::VALTLISTA dialog(nullptr);
        dialog.setPointer(QPoint(100, 100));
        dialog.SETUP(rows, columns(), "Clientes", state.range(0) != 0);
        dialog.show();
        benchmark::DoNotOptimize(dialog.grab());
    }
}
BENCHMARK(BM_PickListOpens)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
