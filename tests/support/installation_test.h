#pragma once
// The tests' installation: a fresh root per test laid out by fixtures::layOutInstallation, with
// companies and the company list made on demand, removed at the end once the program's values
// are reset (the registry closes before its folder goes). Folders' fixtures build on it and
// add only what their tests differ in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/jserver.h"
#include "tests/fixtures/installation.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/support/program_globals.h"
#include "tests/support/test_output.h"

namespace testsupport {

class InstallationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A folder of its own per run: other builds of the suite may run the same test at once.
        std::string tmpl = (std::filesystem::temp_directory_path() / "installXXXXXX").string();
        root_ = ::mkdtemp(tmpl.data());
        fixtures::layOutInstallation(root_);
    }
    void TearDown() override {
        resetProgramGlobals();
        data::JSERVER::closeAll();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // Company number's folder (native) and a file in it.
    std::filesystem::path companyDir(int number = 1) const {
        return root_ / fixtures::companyFolderName(number);
    }
    std::filesystem::path companyFile(const std::string& name, int number = 1) const {
        return companyDir(number) / name;
    }
    // Company number's folder as the program names it, ending in "\".
    static std::string companyPath(int number = 1) { return fixtures::companyPath(number); }

    std::filesystem::path root_;
};

// The demo installation laid out at root (native path) by the fixtures' program, with the model
// copies when asked and the source tree's translation file in its bin folder, as installations
// have it. Answers the programs' output when one fails, "" otherwise.
inline std::string makeDemoInstallation(const std::filesystem::path& root, bool models) {
    const std::filesystem::path binary = buildFolder();
    const auto made =
        dbf::testing::run((binary / "tests/fixtures/make_demo_installation").string() + " '" +
                          root.string() + "' 2>&1");
    if (made.status != 0)
        return made.output.empty() ? "make_demo_installation failed" : made.output;
    if (models) {
        const auto copied = dbf::testing::run((binary / "tools/mkmodels").string() + " '" +
                                              (root / "Modelos").string() + "' 2>&1");
        if (copied.status != 0) return copied.output.empty() ? "mkmodels failed" : copied.output;
    }
    if (const char* source = std::getenv("SUITE_SOURCE_DIR"))
        std::filesystem::copy_file(std::filesystem::path(source) / "resources/trad.trd",
                                   root / "bin/trad.trd");
    return {};
}

}  // namespace testsupport
