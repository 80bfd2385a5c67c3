// The company administration at size: the parameter cache of 300 companies behind the
// companies window's computed columns (target under 1 s), the partial emptying of invoicing
// over 100,000 document lines (under 5 s), and the test company of a company with 50,000
// customers and 200,000 lines (under 15 s). Each run works on a fresh copy of its company.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "admin/companies.h"
#include "admin/companies_window.h"
#include "bench/bench_support.h"
#include "common/arrays.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "platform/os/paths.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"

namespace {

namespace fs = std::filesystem;

// One installation for the whole run: root, common folder, models and the company list.
const fs::path& root() {
    // Declared before dir, whose initializer needs the folder to exist already.
    static const benchsupport::ScratchFolder folder("companies_bench");
    // The initializer runs on the first call only, so each benchmark starts with root() to have
    // the globals and models in place before it touches a company.
    static const fs::path dir = [] {
        const fs::path d = folder.path();
        for (const char* sub : {"Comun", "bin", "tmp", "Modelos"})
            fs::create_directories(d / sub);
        // Paths are built from these globals by plain concatenation, so both must end in a
        // backslash.
        GRAIZ = os::toWindows(d) + "\\";
        GCOMUN = GRAIZ + "Comun\\";
        GDIGITOSCUENTA = 7;
        admin::openCompanyList()->CLOSE();
        // The definition is dereferenced unchecked, so every number from 1 to 47 must have one.
        for (int n = 1; n <= 47; ++n) {
            const data::TableDef* def = data::findTableByNumber(n);
            data::createTableFile(*def, GRAIZ + "Modelos\\" + std::string(def->file));
        }
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(root(), ec);
        });
        return d;
    }();
    return dir;
}

// Company 7 gives QUB007. The name must agree with admin::companyFolder, since the setup writes
// files through this path and then enters the company through that one.
fs::path folder(int n) {
    return root() / ("QUB" + rt::strZero(n, 3));
}

// The target is removed first because fs::copy refuses to overwrite existing files. A failed
// removal is ignored here, but a failed copy throws.
void copyFolder(int from, int to) {
    std::error_code ec;
    fs::remove_all(folder(to), ec);
    fs::copy(folder(from), folder(to), fs::copy_options::recursive);
}

// Fills registry tables of a company through the registry, in one pass per table.
template <typename F>
void fill(int company, F f) {
    // The registry is dereferenced only after the guard has entered the company, and the guard
    // stays alive until f returns. f must not keep references to the tables beyond that.
    admin::CompanyContextGuard guard;
    guard.enter(admin::companyFolder(company));
    f(*data::GSERVIDORES);
}

// Lets CompaniesCore run without a window: there is no owner widget, each question comes back
// unanswered as nullopt, and refresh, printing and quitting do nothing.
class NoWindow : public admin::CompaniesView {
  public:
    QWidget* ownerWindow() override { return nullptr; }
    void refresh() override {}
    std::optional<std::pair<int32_t, std::string>> askNumberAndName(data::FEMPRESAS&,
                                                                    const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::vector<int32_t>> askOrder(
        const std::vector<std::vector<std::string>>&) override {
        return std::nullopt;
    }
    void printReport(reports::ReportRequest) override {}
    void quit() override {}
};

void BM_ParameterCacheOf300Companies(benchmark::State& state) {
    root();
    // This benchmark has no fixed iteration count, so the library may call the function several
    // times; the static makes the 300 companies once per process.
    static const bool made = [] {
        data::FEMPRESAS list;
        for (int n = 1; n <= 300; ++n) {
            list.APPEND();
            list.put("NUMERO", rt::Value(n));
            list.put("NOMBRE", rt::Value("Empresa " + std::to_string(n)));
            fs::create_directories(folder(n));
            startup::RPARAMETROS p;
            p.PATH = admin::companyFolder(n);
            // PATH has to be set before reading, and the fields are assigned after it so that the
            // values read cannot replace them.
            p.LEER();
            p.IDNOMBRE = "Empresa " + std::to_string(n) + ", S.L.";
            p.ENEUROS = true;
            p.GRABAR(false);
        }
        // Closed before the benchmark opens its own list below.
        list.CLOSE();
        return true;
    }();
    benchmark::DoNotOptimize(made);
    data::FEMPRESAS list;
    NoWindow view;
    admin::CompaniesCore core(list, view);
    for (auto _ : state) {
        // Without this only the first iteration would compute the cache, and the later ones would
        // measure lookups in a filled one.
        core.clearCache();
        // Puts the list on a record, the last, before a column is asked for.
        list.GOBOTTOM();
        benchmark::DoNotOptimize(core.COLUMNA(rt::Value(rt::Symbol{"EMPRESA"})));
    }
}
BENCHMARK(BM_ParameterCacheOf300Companies)->Unit(benchmark::kMillisecond);

// Company 800: 10,000 issued notes (every other one invoiced) of ten lines each, 1,000
// articles with stock.
void BM_PartialInvoicingEmptying(benchmark::State& state) {
    root();
    static const bool made = [] {
        // Without the recursive option only the files directly in the models folder are copied,
        // which is enough because the tables lie there side by side. The target folder is created
        // by the copy.
        fs::copy(root() / "Modelos", folder(800));
        fill(800, [](data::BASESERVIDORES& r) {
            data::JTABLE& notes = r.N(30);
            data::JTABLE& lines = r.N(35);
            for (int n = 1; n <= 10000; ++n) {
                notes.APPEND();
                notes.FIELDPUT("NUMERO", rt::Value(n));
                // Odd notes carry their own number as invoice and even ones 0: note 1 has invoice
                // 1, note 2 has none.
                notes.FIELDPUT("FACTURA", rt::Value(n % 2 ? n : 0));
                for (int l = 0; l < 10; ++l) {
                    lines.APPEND();
                    lines.FIELDPUT("TALBARAN", rt::Value("E"));
                    lines.FIELDPUT("ALBARAN", rt::Value(n));
                    // Each note uses articles 1 to 10, so the 100,000 lines fall on ten articles,
                    // 10,000 lines each, and the other 990 have no lines.
                    lines.FIELDPUT("ARTICULO", rt::Value(l + 1));
                    lines.FIELDPUT("CANTIDAD", rt::Value(1.0));
                }
            }
            data::JTABLE& articles = r.N(28);
            for (int a = 1; a <= 1000; ++a) {
                articles.APPEND();
                articles.FIELDPUT("NUMERO", rt::Value(a));
                // The literal is split because a hex escape takes in every hex digit that follows,
                // and the c of "culo" is one.
                articles.FIELDPUT("NOMBRE", rt::Value("Art\xED"
                                                      "culo " +
                                                      std::to_string(a)));
                // Stock runs from 0 to 6, so every seventh article has none: article 7 gets 0,
                // article 8 gets 1.
                articles.FIELDPUT("QINVENT", rt::Value(static_cast<double>(a % 7)));
            }
        });
        return true;
    }();
    benchmark::DoNotOptimize(made);
    for (auto _ : state) {
        state.PauseTiming();
        // The emptying changes its company, so each iteration starts from a new copy of 800, which
        // stays as it was filled. The copying is not timed.
        copyFolder(800, 801);
        state.ResumeTiming();
        // Local to the iteration, so it is destroyed before the next copyFolder removes the folder
        // of 801. Entering the company is part of the measured time.
        admin::CompanyContextGuard guard;
        // Set before entering, so that the setting is already in force when the company's tables
        // are reached.
        rt::settings().exclusive = true;
        guard.enter(admin::companyFolder(801));
        admin::VACIAFACTURACION(false, rt::Date::fromYmd(2027, 1, 1));
    }
}
BENCHMARK(BM_PartialInvoicingEmptying)->Unit(benchmark::kSecond)->Iterations(2);

// Company 900: 50,000 customers with addresses, tax numbers and notes, their accounts, and
// 200,000 document lines.
void BM_TestCompany(benchmark::State& state) {
    root();
    static const bool made = [] {
        fs::copy(root() / "Modelos", folder(900));
        fill(900, [](data::BASESERVIDORES& r) {
            data::JTABLE& customers = r.N(2);
            data::JTABLE& accounts = r.N(3);
            for (int n = 1; n <= 50000; ++n) {
                const std::string account = "430" + rt::strZero(n, 4);
                customers.APPEND();
                customers.FIELDPUT("NUMERO", rt::Value(n));
                customers.FIELDPUT("NOMBRE", rt::Value("Cliente real " + std::to_string(n)));
                customers.FIELDPUT("DOMICILIO", rt::Value("Calle Mayor " + std::to_string(n)));
                // The letter is a constant, not computed from the digits: customer 1 gets
                // 00000001Z.
                customers.FIELDPUT("NIF", rt::Value(rt::strZero(n, 8) + "Z"));
                customers.FIELDPUT("CUENTA", rt::Value(account));
                customers.FIELDPUT("NOTAS", rt::Value("Notas del cliente " + std::to_string(n)));
                accounts.APPEND();
                accounts.FIELDPUT("CUENTA", rt::Value(account));
                accounts.FIELDPUT("TEXTO", rt::Value("Cliente real " + std::to_string(n)));
            }
            data::JTABLE& lines = r.N(35);
            for (int l = 1; l <= 200000; ++l) {
                lines.APPEND();
                lines.FIELDPUT("TALBARAN", rt::Value("E"));
                lines.FIELDPUT("ALBARAN", rt::Value(l / 10 + 1));
                lines.FIELDPUT("TEXTO", rt::Value("Trabajo para el cliente " + std::to_string(l)));
            }
        });
        data::FEMPRESAS list;
        list.APPEND();
        // The same number as the folder filled above and the argument of makeTestCompany below;
        // the three have to change together.
        list.put("NUMERO", rt::Value(900));
        list.put("NOMBRE", rt::Value("Grande"));
        list.CLOSE();
        return true;
    }();
    benchmark::DoNotOptimize(made);
    // Opened after the setup has closed its own list, so the entry for 900 is already written.
    data::FEMPRESAS list;
    for (auto _ : state)
        benchmark::DoNotOptimize(admin::makeTestCompany(nullptr, list, 900, "E"));
}
BENCHMARK(BM_TestCompany)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
