#pragma once
// A company for the customer-import tests: company 1 of the tests' installation open, with
// empty customer and account tables reached through the registry, a subaccount length of 7,
// and boxes and the wait window recorded by scripted dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/arrays.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "startup/customer_import.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/support/installation_test.h"

namespace startup::testing {

class CompanyTest : public testsupport::InstallationTest {
  protected:
    void SetUp() override {
        InstallationTest::SetUp();
        GDIGITOSCUENTA = 7;
        fixtures::Company().tables({2, 3}).make();
        fixtures::openCompany();
    }
    void addAccount(const std::string& code, const std::string& text) {
        data::JTABLE& t = data::GSERVIDORES->N(3, 1);
        t.APPEND();
        t.put("CUENTA", rt::Value(code));
        t.put("TEXTO", rt::Value(text));
    }
    data::JTABLE& addCustomer(int number, const std::string& name, const std::string& account) {
        data::JTABLE& t = data::GSERVIDORES->N(2, 1);
        t.APPEND();
        t.put("NUMERO", rt::Value(number));
        t.put("NOMBRE", rt::Value(name));
        t.put("CUENTA", rt::Value(account));
        return t;
    }
    // One run of the import, its tables closed after it; an error it throws is its result's.
    ImportResult runImport(const std::filesystem::path& contact1) {
        ImportResult result;
        try {
            result = importCustomers(os::toWindows(contact1), *data::GSERVIDORES, GDIGITOSCUENTA);
        } catch (const std::exception& e) {
            result.error = e.what();
        }
        data::GSERVIDORES->CERRAR();
        return result;
    }

    gui::ScriptedDialogs dialogs_;
};

}  // namespace startup::testing
