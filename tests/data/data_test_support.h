#pragma once
// The table layer's tests on the tests' installation: model tables and company tables made from
// their definitions, and a scripted dialog service.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/arrays.h"
#include "common/files.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/settings.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/support/installation_test.h"

namespace data::testing {

// Company 1's folder is where bare table names open; no registry yet.
class DataTest : public testsupport::InstallationTest {
  protected:
    void SetUp() override {
        InstallationTest::SetUp();
        fixtures::Company().makeCurrent();
    }

    // A model of registry table n in "Modelos\".
    static void makeModel(int n) { fixtures::makeTables(GRAIZ + "Modelos\\", {n}); }
    // Table n made straight in the company folder.
    static void makeCompanyTable(int n) { fixtures::makeTables(companyPath(), {n}); }

    // Boxes, waits, pauses and the program's end are recorded, never shown or done.
    gui::ScriptedDialogs dialogs_;
};

using dbf::testing::python;

}  // namespace data::testing
