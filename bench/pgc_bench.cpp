// Charts of accounts: the pick list of plans over 10 plans of 5,000 accounts each (every plan's
// definition and account table read), a change of plan of a company with 20,000 accounts and
// 200,000 journal lines, and one of a company with 5,000 customers and 60,000 journal lines,
// counting the syncs it asks of the disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "admin/pgc.h"
#include "bench/bench_support.h"
#include "common/arrays.h"
#include "common/files.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "platform/dbf/file_io.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "startup/parametros.h"
#include "tests/fixtures/plans.h"

namespace {

namespace fs = std::filesystem;

// A scratch installation; removed when the benchmark ends.
struct Installation {
    benchsupport::ScratchFolder scratch_{"pgcbench"};  // removed after the rest
    Installation() {
        root = scratch_.path();
        for (const char* sub : {"Comun", "tmp", "Modelos", "QUB001"})
            fs::create_directories(root / sub);
        GRAIZ = os::toWindows(root) + "\\";
        GCOMUN = GRAIZ + "Comun\\";
        GTMP = GRAIZ + "tmp\\";
        GDIGITOSCUENTA = 7;
    }
    ~Installation() {
        data::GSERVIDORES.reset();
        startup::GPARAMETROS.reset();
        data::JSERVER::closeAll();
    }
    fs::path root;
};

std::string account(int prefix, int n) {
    return std::to_string(prefix) + std::to_string(10000 + n % 10000).substr(1);
}

void BM_PickListOfTenPlans(benchmark::State& state) {
    Installation inst;
    for (int p = 0; p < 10; ++p) {
        fixtures::PlanFixture plan{.folder = "pgc" + std::to_string(2000 + p),
                                   .iniLines = {"[GENERAL]", "TITULO=Plan " + std::to_string(p)},
                                   .accounts = {},
                                   .explanations = {}};
        for (int n = 0; n < 5000; ++n)
            plan.accounts.emplace_back(account(400 + n / 1000, n), "Cuenta " + std::to_string(n));
        fixtures::writePlan(inst.root, plan);
    }
    admin::CLPGC pgc;
    for (auto _ : state) {
        // The headless service cancels the list once every title is read.
        benchmark::DoNotOptimize(pgc.ELIGEUNO(nullptr));
    }
}
BENCHMARK(BM_PickListOfTenPlans)->Unit(benchmark::kMillisecond);

// Every change the engine makes, let through; the syncs counted.
class SyncCounter : public dbf::FaultLayer {
  public:
    SyncCounter() : previous_(dbf::setFaultLayer(this)) {}
    ~SyncCounter() override { dbf::setFaultLayer(previous_); }
    size_t before(dbf::FileChange change, const fs::path&, uint64_t, size_t n, uint64_t) override {
        if (change == dbf::FileChange::Sync) ++syncs;
        return change == dbf::FileChange::Sync ? 1 : n;
    }
    int64_t syncs = 0;

  private:
    dbf::FaultLayer* previous_;
};

// A company of the demo's tables with `accounts` accounts, `customers` customers (each with its
// account) and `lines` journal lines, in an installation with the demo's plans.
void makeCompany(const Installation& inst, int accounts, int customers, int lines) {
    for (const fixtures::PlanFixture& p : fixtures::demoPlans())
        fixtures::writePlan(inst.root, p);
    const std::string company = GRAIZ + "QUB001\\";
    for (int n = 1; n <= 47; ++n)
        if (const data::TableDef* def = data::findTableByNumber(n)) {
            data::createTableFile(*def, GRAIZ + "Modelos\\" + std::string(def->file));
            data::createTableFile(*def, company + std::string(def->file));
        }
    data::createTableFile(*data::findTableByClass("FPARAMETROS"), company + "Param");
    data::createTableFile(*data::findTableByClass("FEMPRESAS"), GCOMUN + "Empresas");
    data::setCompanyPath(company);
    startup::GPARAMETROS = std::make_unique<startup::RPARAMETROS>();
    startup::GPARAMETROS->PATH = company;
    startup::GPARAMETROS->LEER();
    data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
    const int half = std::max(1, accounts / 2);
    data::JTABLE& chart = data::GSERVIDORES->N(3);
    for (int n = 0; n < accounts; ++n) {
        chart.APPEND();
        chart.put("CUENTA", rt::Value(account(430 + n / half, n)));
        chart.put("TEXTO", rt::Value("Cuenta " + std::to_string(n)));
    }
    data::JTABLE& clients = data::GSERVIDORES->N(2);
    for (int n = 0; n < customers; ++n) {
        clients.APPEND();
        clients.put("NUMERO", rt::Value(n + 1));
        clients.put("NOMBRE", rt::Value("Cliente " + std::to_string(n + 1)));
        clients.put("CUENTA", rt::Value(account(430 + n / half, n % accounts)));
    }
    data::JTABLE& journal = data::GSERVIDORES->N(17);
    const int perAccount = std::max(1, lines / accounts);
    for (int n = 0; n < lines; ++n) {
        journal.APPEND();
        journal.put("CUENTA", rt::Value(account(430 + (n / perAccount) % 2, n / perAccount)));
    }
    data::GSERVIDORES->CERRAR();
}

void changeOfPlan(benchmark::State& state, int accounts, int customers, int lines) {
    Installation inst;
    makeCompany(inst, accounts, customers, lines);
    admin::CLPGC pgc;
    const admin::PlanRow target = pgc.ALEELISTA()[1];
    SyncCounter counter;
    for (auto _ : state)
        if (!pgc.CAMBIAPLAN(nullptr, "PGC1990", target)) state.SkipWithError("change failed");
    state.counters["syncs"] = static_cast<double>(counter.syncs);
    data::GSERVIDORES->CERRAR();
}

void BM_ChangeOfPlan(benchmark::State& state) {
    changeOfPlan(state, 20000, 0, 200000);
}
BENCHMARK(BM_ChangeOfPlan)->Unit(benchmark::kSecond)->Iterations(1);

// The company's size in the field: its syncs, each one a wait for the disk, are most of the time.
void BM_ChangeOfPlanOfACompanyInTheField(benchmark::State& state) {
    changeOfPlan(state, 5000, 5000, 60000);
}
BENCHMARK(BM_ChangeOfPlanOfACompanyInTheField)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
