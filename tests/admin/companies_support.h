#pragma once
// An installation in a fresh folder for the company administration: root, "Comun\" with the
// company list, "bin\", and companies made on demand (a row, a folder, parameters).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "admin/companies.h"
#include "common/arrays.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "startup/network.h"
#include "startup/parametros.h"
#include "startup/pargen.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/startup/parameter_test_support.h"
#include "tests/support/program_globals.h"

namespace admin::testing {

namespace fs = std::filesystem;

class CompaniesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "companiesXXXXXX").string();
        root_ = ::mkdtemp(tmpl.data());
        for (const char* sub : {"Comun", "bin", "tmp", "Modelos", "base"})
            fs::create_directories(root_ / sub);
        GRAIZ = os::toWindows(root_) + "\\";
        GCOMUN = GRAIZ + "Comun\\";
        GDIGITOSCUENTA = 7;
        data::createTableFile(*data::findTableByClass("FEMPRESAS"), GCOMUN + "Empresas");
    }
    void TearDown() override {
        testsupport::resetProgramGlobals();  // the registry closes before its folder goes
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Every registered table, empty, in a folder (a company, the base company or the models).
    static void makeAllTables(const fs::path& dir) {
        fs::create_directories(dir);
        for (int n = 1; n <= 47; ++n) {
            const data::TableDef* def = data::findTableByNumber(n);
            data::createTableFile(*def, os::toWindows(dir) + "\\" + std::string(def->file));
        }
    }
    // Opens the registry over a company folder (the guard of the tests' own company).
    void openCompany(int number) {
        data::setCompanyPath(os::toWindows(folder(number)) + "\\");
        if (!data::GSERVIDORES) data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
    }
    // Appends a row to a registry table of the open company and writes the fields.
    data::JTABLE& append(int table, std::initializer_list<std::pair<const char*, rt::Value>> f) {
        data::JTABLE& t = data::GSERVIDORES->N(table);
        t.APPEND();
        for (const auto& [name, value] : f)
            t.FIELDPUT(name, value);
        return t;
    }
    // Company 1 as the process's open company: search path, name, a read-only registry, its
    // parameters read and a 9-digit subaccount length, so an operation that leaves any of them
    // changed shows.
    void openAsProcessCompany() {
        openCompany(1);
        data::setCompanyName("Uno");
        data::GSERVIDORES->SOLOLECTURA(true);
        startup::GPARAMETROS = std::make_unique<startup::RPARAMETROS>();
        startup::GPARAMETROS->LEER();
        startup::GPARAMETROS->NUMEMPRESA = 1;
        startup::GPARAMETROS->EMPRESA = "Uno";
        GDIGITOSCUENTA = 9;
    }
    // The user holds the whole installation; currencies named as the general parameters do.
    void holdInstallation() {
        startup::INIRED();
        startup::GRED->LEXCLUSIVOTOTAL = true;
        startup::GPARGEN =
            std::make_unique<startup::RPARGEN>(std::make_shared<startup::MemoryParameterSource>());
        startup::GPARGEN->MONEDA0 = "Pesetas";
        startup::GPARGEN->MONEDA2 = "Euros";
    }
    // A row of the company list.
    void addRow(int number, const std::string& name, const std::string& currency = "",
                bool historic = false) {
        data::FEMPRESAS t;
        t.APPEND();
        t.put("NUMERO", rt::Value(number));
        t.put("NOMBRE", rt::Value(name));
        t.put("MONEDA", rt::Value(currency));
        t.put("HISTORICO", rt::Value(historic));
        t.CLOSE();
    }
    fs::path folder(int number) const { return root_ / ("QUB" + rt::strZero(number, 3)); }
    // A company folder with its parameters (legal name, administrator, euros).
    void addFolder(int number, const std::string& legalName = "", bool euros = true,
                   const std::string& admin = "") {
        fs::create_directories(folder(number));
        const uint16_t digits = GDIGITOSCUENTA;
        startup::RPARAMETROS p;
        p.PATH = os::toWindows(folder(number)) + "\\";
        p.LEER();
        p.IDNOMBRE = legalName;
        p.IDADMINISTRADOR = admin;
        p.ENEUROS = euros;
        p.GRABAR(false);
        GDIGITOSCUENTA = digits;
    }
    // Changes the stored parameters of a company folder; the process's subaccount length stays.
    template <typename F>
    void editParameters(int number, F f) {
        const uint16_t digits = GDIGITOSCUENTA;
        startup::RPARAMETROS p;
        p.PATH = os::toWindows(folder(number)) + "\\";
        p.LEER();
        f(p);
        p.GRABAR(false);
        GDIGITOSCUENTA = digits;
    }
    // A row and its folder with parameters.
    void addCompany(int number, const std::string& name, const std::string& currency = "E",
                    bool historic = false) {
        addRow(number, name, currency, historic);
        addFolder(number, "Legal " + name, currency != "P");
    }
    // The rows of the company list as {NUMERO, NOMBRE trimmed, MONEDA, HISTORICO}, deleted ones
    // hidden.
    struct Row {
        int number;
        std::string name;
        std::string currency;
        bool historic;
        friend bool operator==(const Row&, const Row&) = default;
    };
    std::vector<Row> rows() const {
        std::vector<Row> out;
        data::FEMPRESAS t;
        for (t.GOTOP(); !t.EOF_(); t.SKIP())
            out.push_back({static_cast<int>(t.get("NUMERO").asInt()),
                           rt::rTrim(t.get("NOMBRE").asString()),
                           rt::rTrim(t.get("MONEDA").asString()), t.get("HISTORICO").asLogical()});
        t.CLOSE();
        return out;
    }

    fs::path root_;
    gui::ScriptedDialogs dialogs_;
};

}  // namespace admin::testing
