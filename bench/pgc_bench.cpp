// Charts of accounts: the pick list of plans over 10 plans of 5,000 accounts each (every plan's
// definition and account table read), and a change of plan of a company with 20,000 accounts
// and 200,000 journal lines.
#include <benchmark/benchmark.h>
#include <unistd.h>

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

void BM_ChangeOfPlan(benchmark::State& state) {
    Installation inst;
    {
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
        {
            data::JTABLE& chart = data::GSERVIDORES->N(3);
            for (int n = 0; n < 20000; ++n) {
                chart.APPEND();
                chart.put("CUENTA", rt::Value(account(430 + n / 10000, n)));
                chart.put("TEXTO", rt::Value("Cuenta " + std::to_string(n)));
            }
            data::JTABLE& journal = data::GSERVIDORES->N(17);
            for (int n = 0; n < 200000; ++n) {
                journal.APPEND();
                journal.put("CUENTA", rt::Value(account(430 + (n / 10) % 2, n / 10)));
            }
            data::GSERVIDORES->CERRAR();
        }
    }
    admin::CLPGC pgc;
    const admin::PlanRow target = pgc.ALEELISTA()[1];
    for (auto _ : state)
        if (!pgc.CAMBIAPLAN(nullptr, "PGC1990", target)) state.SkipWithError("change failed");
    data::GSERVIDORES->CERRAR();
}
BENCHMARK(BM_ChangeOfPlan)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
