// Opening the general-parameter dialog: building its pages and filling them from general
// parameters already read, offscreen. The target is well under 0.5 s per opening.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "admin/widgets/pargen_pages.h"
#include "startup/pargen.h"

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "pargen_bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *instance;
}

class NoRecords : public startup::ParameterRecordSource {
  public:
    std::optional<std::vector<startup::ParameterRecord>> readRecords() override {
        return std::vector<startup::ParameterRecord>{};
    }
    void writeRecords(const std::vector<startup::ParameterRecord>&) override {}
};

void BM_OpenPargenDialog(benchmark::State& state) {
    app();
    startup::GPARGEN = std::make_unique<startup::RPARGEN>(std::make_shared<NoRecords>());
    startup::GPARGEN->LEER();
    for (auto _ : state) {
        admin::VPARGEN dialog(nullptr);
        benchmark::DoNotOptimize(dialog.TC());
    }
    startup::GPARGEN.reset();
}
BENCHMARK(BM_OpenPargenDialog)->Unit(benchmark::kMillisecond);

}  // namespace
