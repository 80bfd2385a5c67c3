// The GoldMine customer import run headless: every contact marked against a large company, or
// a whole contact file with a sixth of it marked against a small one. Every contact has a
// companion record, a third of them without an account code of their own, a few with a
// code the chart does not have yet, one in a hundred named like an existing customer.
//
// The company and the contact files are written once per size in a child process, so the
// peak resident size the parent reports (getrusage) belongs to the import alone. Each
// iteration imports into a fresh copy of the company folder.
//
// The customer number is five digits: a company cannot number its existing customers and
// the imported ones beyond 99,999 in all. The existing customers are therefore written
// without a number (they keep the size of the tables and of the name list), and the largest
// size, which needs more numbers than the field holds, measures the import up to its refusal.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_support.h"
#include "common/arrays.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "platform/dbf/work_area.h"
#include "platform/os/paths.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "startup/customer_import.h"
#include "tests/fixtures/goldmine.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDigits = 9;  // "430" and six digits: room for a few hundred thousand customers

const fs::path& scratch() {
    static const benchsupport::ScratchFolder dir("importbench");
    return dir.path();
}

std::string accountCode(int64_t n) {
    return "430" + rt::padL(std::to_string(n), kDigits - 3, '0');
}

std::string existingName(int64_t i) {
    return "Cliente existente " + std::to_string(i);
}

void prepareGlobals(const fs::path& company) {
    rt::resetSettings();
    common::resetCommonGlobals();
    GDIGITOSCUENTA = kDigits;
    data::setCompanyPath(os::toWindows(company) + "\\");
    data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
}

// The company's customers and their accounts, written straight through the table engine.
void writeCompany(const fs::path& company, int64_t existing) {
    fs::create_directories(company);
    prepareGlobals(company);
    const std::string path = os::toWindows(company) + "\\";
    data::createTableFile(*data::findTableByNumber(2), path + "Clientes");
    data::createTableFile(*data::findTableByNumber(3), path + "Cuentas");
    data::GSERVIDORES.reset();

    dbf::WorkArea accounts;
    accounts.open(company / "Cuentas.dbf", false);
    dbf::WorkArea customers;
    customers.open(company / "Clientes.dbf", false);
    for (int64_t i = 1; i <= existing; ++i) {
        accounts.append();
        accounts.fieldPut("CUENTA", rt::Value(accountCode(i)));
        accounts.fieldPut("TEXTO", rt::Value(existingName(i)));
        customers.append();
        customers.fieldPut("NOMBRE", rt::Value(existingName(i)));
        customers.fieldPut("CUENTA", rt::Value(accountCode(i)));
        customers.fieldPut("LOCALIDAD", rt::Value("Madrid"));
    }
    accounts.close();
    customers.close();
}

// markEvery: one contact in that many is marked for export.
std::vector<fixtures::Contact> contacts(int64_t count, int64_t existing, int64_t markEvery) {
    std::vector<fixtures::Contact> list;
    list.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        fixtures::Contact c;
        const std::string n = std::to_string(i);
        c.accountNo = "GM" + rt::padL(n, 10, '0');
        c.company = i % 100 == 7 ? existingName(1 + (i * 7919) % existing)
                                 : "Panader\xED"
                                   "a Mu\xF1oz " +
                                       n + " S.L.";
        c.contact = "Jos\xE9 Mu\xF1oz " + n;
        c.phone1 = "91 555 " + n;
        if (i % 4 == 0) c.phone2 = "600 11 22 33";
        if (i % 5 == 0) c.fax = "91 555 00 01";
        c.address1 = "C/ Mayor, " + n;
        c.city = "Le\xF3n";
        c.state = "Le\xF3n";
        c.zip = "24001";
        c.ext4 = i % markEvery != 0 ? "" : i % 2 == 0 ? "X" : "x";
        fixtures::Companion companion{"B" + rt::padL(n, 8, '0'), ""};
        if (i % 40 == 1) {
            companion.ucodigocli = accountCode(500000 + i);
        } else if (i % 3 != 0) {
            companion.ucodigocli = accountCode(1 + (i * 7919) % existing);
        }
        c.companion = companion;
        list.push_back(std::move(c));
    }
    return list;
}

struct Prepared {
    fs::path company;
    fs::path contact1;
};

// Written in a child so that its memory does not count in the parent's peak.
const Prepared& prepared(int64_t count, int64_t existing, int64_t markEvery) {
    static std::map<std::tuple<int64_t, int64_t, int64_t>, Prepared> sizes;
    const auto key = std::make_tuple(count, existing, markEvery);
    auto it = sizes.find(key);
    if (it != sizes.end()) return it->second;
    const fs::path folder = scratch() / (std::to_string(count) + "-" + std::to_string(existing) +
                                         "-" + std::to_string(markEvery));
    Prepared p{folder / "QUB001", folder / "GoldMine" / "contact1.dbf"};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        int status = 0;
        try {
            writeCompany(p.company, existing);
            fixtures::writeGoldMine(folder / "GoldMine", contacts(count, existing, markEvery));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "setup failed: %s\n", e.what());
            status = 1;
        }
        std::fflush(nullptr);
        _exit(status);
    }
    int status = 1;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
    return sizes.emplace(key, p).first->second;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// range(0) contacts, range(1) existing customers, one contact in range(2) marked.
void BM_CustomerImport(benchmark::State& state) {
    const int64_t count = state.range(0);
    const Prepared& p = prepared(count, state.range(1), state.range(2));
    const fs::path company = p.company.parent_path() / "run" / "QUB001";
    startup::ImportResult result;
    for (auto _ : state) {
        state.PauseTiming();
        data::GSERVIDORES.reset();
        fs::remove_all(company.parent_path());
        fs::create_directories(company.parent_path());
        fs::copy(p.company, company, fs::copy_options::recursive);
        prepareGlobals(company);
        state.ResumeTiming();

        result = startup::importCustomers(os::toWindows(p.contact1), *data::GSERVIDORES, kDigits);
        data::GSERVIDORES->CERRAR();
    }
    data::GSERVIDORES.reset();
    state.counters["imported"] = static_cast<double>(result.imported);
    state.counters["refused"] = result.done ? 0 : 1;
    state.counters["peak_MB"] = peakMegabytes();
    // The refusal is CP1252 text for the user; the console gets its gist.
    if (!result.done) state.SetLabel("refused, nothing written");
}

// Every contact marked, against a company of the same size.
BENCHMARK(BM_CustomerImport)
    ->ArgNames({"contacts", "customers", "markEvery"})
    ->Args({25000, 25000, 1})
    ->Args({50000, 50000, 1})
    ->Args({100000, 100000, 1})
    ->Args({200000, 200000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A contact manager's whole file with about one contact in six (17 %) marked for export, into
// a company of a few hundred customers: the import as a person meets it.
BENCHMARK(BM_CustomerImport)
    ->ArgNames({"contacts", "customers", "markEvery"})
    ->Args({100000, 500, 6})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same at the size the import's processor time is compared at across builds.
BENCHMARK(BM_CustomerImport)
    ->ArgNames({"contacts", "customers", "markEvery"})
    ->Args({300000, 500, 6})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
