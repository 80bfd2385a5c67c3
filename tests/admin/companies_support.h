#pragma once
// The tests' installation for the company administration: an empty company list, and companies
// made on demand (a row, a folder, parameters).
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
#include "tests/support/installation_test.h"

namespace admin::testing {

namespace fs = std::filesystem;

class CompaniesTest : public testsupport::InstallationTest {
  protected:
    void SetUp() override {
        InstallationTest::SetUp();
        GDIGITOSCUENTA = 7;
        fixtures::listCompanies();
    }

    // Opens the registry over a company folder (the guard of the tests' own company).
    void openCompany(int number) {
        data::setCompanyPath(companyPath(number));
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
    static void addRow(int number, const std::string& name, const std::string& currency = "",
                       bool historic = false) {
        fixtures::listCompanies({{number, name, currency, historic}});
    }
    // Changes the stored parameters of a company folder; the process's subaccount length stays.
    template <typename F>
    void editParameters(int number, F f) {
        const uint16_t digits = GDIGITOSCUENTA;
        startup::RPARAMETROS p;
        p.PATH = companyPath(number);
        p.LEER();
        f(p);
        p.GRABAR(false);
        GDIGITOSCUENTA = digits;
    }
    // A company folder with its parameters (legal name, administrator, euros).
    void addFolder(int number, const std::string& legalName = "", bool euros = true,
                   const std::string& admin = "") {
        fixtures::Company(number).make();
        editParameters(number, [&](startup::RPARAMETROS& p) {
            p.IDNOMBRE = legalName;
            p.IDADMINISTRADOR = admin;
            p.ENEUROS = euros;
        });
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

    gui::ScriptedDialogs dialogs_;
};

}  // namespace admin::testing
