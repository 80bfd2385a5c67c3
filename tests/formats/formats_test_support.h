#pragma once
// The sheet engine's tests on the tests' installation: company 1 open, an empty sheet table
// (registry 24) or the tables a test names with the registry over them, and the translation
// texts the engine shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/jserver.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "formats/sheet.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/settings.h"
#include "tests/common/fake_translator.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/support/byte_files.h"
#include "tests/support/installation_test.h"
#include "tests/support/test_output.h"

namespace formats::testing {

// "a|b|c" with the middle dot between the fields; ">|>" (a line break in a text) stays.
inline std::string dots(std::string_view fields) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields.substr(i, 3) == ">|>") {
            out += ">|>";
            i += 2;
        } else {
            out += fields[i] == '|' ? std::string(kDot) : std::string(1, fields[i]);
        }
    }
    return out;
}

// A line of a stored sheet: "KEY=" and the fields, CR LF.
inline std::string sheetLine(std::string_view key, std::string_view fields) {
    return std::string(key) + "=" + dots(fields) + "\r\n";
}

class FormatsTest : public testsupport::InstallationTest {
  protected:
    void SetUp() override {
        InstallationTest::SetUp();
        fixtures::Company().makeCurrent();
        common::installTranslator(&texts_);
        texts_.set("FORM", "POR_DEFECTO", "Por defecto");
        texts_.set("FORM", "SI", "Si");
        texts_.set("FORM", "NO", "No");
        texts_.set("FORM", "PAR_HOJA_NUM_TOTAL", "Hoja %1 de %2");
        texts_.set("FORM", "PAR_PAGINA_NUM_TOTAL", "P\xE1gina %1 de %2");
    }

    // An empty sheet table in the company folder and the registry over it.
    static void openRegistry() { createCompanyTables({24}); }

    // Empty tables of the given registry numbers in the company folder, and the registry.
    static void createCompanyTables(std::initializer_list<int> numbers) {
        fixtures::makeTables(companyPath(), numbers);
        data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
    }

    static std::string readBytes(const std::filesystem::path& p) {
        return testsupport::readBytes(p);
    }
    static void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
        testsupport::writeBytes(p, bytes);
    }
    // build/test-output/, created when missing.
    static std::filesystem::path outputFolder() { return testsupport::testOutputFolder(); }
    // dbfread, an independent reader, runs the Python lines `body` on each record `rec` of the
    // company table `file`, read as CP1252: what they printed, and the status.
    dbf::testing::CommandResult readWithDbfread(const std::string& file,
                                                const std::string& body) const {
        return dbf::testing::python(root_, "import dbfread\nfor rec in dbfread.DBF(r'" +
                                               companyFile(file).string() +
                                               "', encoding='cp1252'):\n" + body);
    }

    FakeTranslator texts_;
    gui::ScriptedDialogs dialogs_;
};

}  // namespace formats::testing
