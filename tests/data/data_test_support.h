#pragma once
// A scratch installation for the table layer's tests: a root with "Modelos\" holding model
// tables made from their definitions, a company folder, and a scripted dialog service.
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
#include "tests/support/program_globals.h"

namespace data::testing {

class DataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "dataXXXXXX").string();
        root_ = mkdtemp(tmpl.data());
        std::filesystem::create_directories(root_ / "Modelos");
        std::filesystem::create_directories(root_ / "EMP");
        std::filesystem::create_directories(root_ / "tmp");
        std::filesystem::create_directories(root_ / "Comun");
        GRAIZ = root_.string() + "/";
        GCOMUN = (root_ / "Comun").string() + "/";
        GTMP = (root_ / "tmp").string() + "/";
        setCompanyPath(company());
    }
    void TearDown() override {
        testsupport::resetProgramGlobals();  // the registry closes before its folder goes
        JSERVER::closeAll();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    std::string company() const { return (root_ / "EMP").string() + "/"; }
    std::filesystem::path companyFile(const std::string& name) const {
        return root_ / "EMP" / name;
    }
    // A model of registry table n in "Modelos\".
    void makeModel(int n) {
        const TableDef* def = findTableByNumber(n);
        ASSERT_NE(def, nullptr);
        createTableFile(*def, GRAIZ + "Modelos\\" + std::string(def->file));
    }
    // Table n made straight in the company folder.
    void makeCompanyTable(int n) {
        const TableDef* def = findTableByNumber(n);
        ASSERT_NE(def, nullptr);
        createTableFile(*def, company() + std::string(def->file));
    }

    std::filesystem::path root_;
    // Boxes, waits, pauses and the program's end are recorded, never shown or done.
    gui::ScriptedDialogs dialogs_;
};

using dbf::testing::python;

}  // namespace data::testing
