#pragma once
// An installation for the chart-of-accounts tests: a root with the plan folders of
// tests/fixtures/plans, model copies of every registry table, the common folder, and company 1
// (QUB001) open with its parameters and registry; general parameters held in memory; boxes,
// lists and the wait window recorded by scripted dialogs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "admin/companies.h"
#include "admin/pgc.h"
#include "common/arrays.h"
#include "common/files.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/jserver.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"
#include "tests/fixtures/plans.h"
#include "tests/support/installation_test.h"
#include "tests/support/test_output.h"

namespace admin::testing {

namespace fs = std::filesystem;

// The general parameters in memory.
class MemoryGeneral : public common::GeneralParameters {
  public:
    std::string VALORCOMANDO(std::string_view key) const override {
        const auto it = values.find(rt::upper(key));
        return it == values.end() ? std::string() : it->second;
    }
    void ESCRIBIRCOMANDO(std::string_view key, std::string_view value) override {
        values[rt::upper(key)] = std::string(value);
    }
    bool GRABAR() override {
        ++saves;
        return true;
    }
    std::map<std::string, std::string> values;
    int saves = 0;
};

// build/test-output/admin/, where a person looks at what the tests wrote.
inline fs::path testOutput() {
    return testsupport::testOutputFolder("admin");
}

class PlanTest : public testsupport::InstallationTest {
  protected:
    void SetUp() override {
        InstallationTest::SetUp();
        GDIGITOSCUENTA = 7;
        fixtures::Company().make();
        common::installGeneralParameters(&general_);
    }

    void writeDemoPlans() {
        for (const fixtures::PlanFixture& p : fixtures::demoPlans())
            fixtures::writePlan(root_, p);
    }
    // Company 1 open: model copies of every table, its parameters with the plan given.
    // digits: the company's DIGITOS_CUENTA, stored before its plan ("" for none).
    void openCompany(const std::string& plan, const std::string& digits = "") {
        fixtures::makeEveryTable(GRAIZ + "Modelos\\");
        fixtures::Company().everyTable().parameters().makeCurrent();
        fixtures::listCompanies();
        startup::GPARAMETROS = std::make_unique<startup::RPARAMETROS>();
        startup::GPARAMETROS->PATH = companyPath();
        startup::GPARAMETROS->NUMEMPRESA = 1;
        startup::GPARAMETROS->LEER();
        const uint16_t inForce = GDIGITOSCUENTA;
        if (!digits.empty()) {
            // Stored now, so the key comes before the plan's.
            GDIGITOSCUENTA = static_cast<uint16_t>(std::stoi(digits));
            startup::GPARAMETROS->GRABAR(false);
        }
        startup::GPARAMETROS->PGC = plan;
        startup::GPARAMETROS->GRABAR(false);
        GDIGITOSCUENTA = inForce;
        data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
    }
    // The demo plans, and company 1 following PGC1990 with 6-digit subaccounts 430001, 470001,
    // 572001 and 480001, listed with a company 2 that has no folder.
    void companyFollowingTheOldPlan() {
        writeDemoPlans();
        openCompany("PGC1990", "6");
        fixtures::listCompanies({{1, "Empresa uno"}, {2, "Sin carpeta"}});
        GDIGITOSCUENTA = 6;
        for (const char* code : {"430001", "470001", "572001", "480001"})
            append(3, {{"CUENTA", rt::Value(code)}, {"TEXTO", rt::Value(std::string("T") + code)}});
        data::GSERVIDORES->CERRAR();
        GDIGITOSCUENTA = 7;
    }
    data::JTABLE& table(int n) { return data::GSERVIDORES->N(n); }
    void append(int n, std::initializer_list<std::pair<std::string_view, rt::Value>> fields) {
        data::JTABLE& t = table(n);
        t.APPEND();
        for (const auto& [name, value] : fields)
            t.put(name, value);
    }

    MemoryGeneral general_;
    gui::ScriptedDialogs dialogs_;
};

}  // namespace admin::testing
