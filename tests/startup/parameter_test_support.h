#pragma once
// What the parameter tests share: a record source held in memory as a dBASE table would hold
// it, and a fresh installation folder per test with the parameter folders pointing into it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/services.h"
#include "data/globals.h"
#include "platform/runtime/settings.h"
#include "startup/parameter_store.h"
#include "startup/parameter_tables.h"
#include "tests/support/program_globals.h"

namespace startup {

class MemoryParameterSource : public ParameterRecordSource {
  public:
    std::optional<std::vector<ParameterRecord>> readRecords() override { return records; }
    void writeRecords(const std::vector<ParameterRecord>& written) override {
        records = written;
        ++saves;
    }
    // Adds an entry as the suite stores it.
    void set(const std::string& key, const std::string& value) {
        for (const ParameterRecord& r : parameter_records::encode(key, value))
            records.push_back(r);
    }
    // The stored value of a key, "" when absent.
    std::string get(const std::string& key) const {
        for (const auto& [k, v] : parameter_records::decode(records))
            if (k == key) return v;
        return {};
    }
    bool has(const std::string& key) const {
        for (const auto& [k, v] : parameter_records::decode(records))
            if (k == key) return true;
        return false;
    }

    std::vector<ParameterRecord> records;
    int saves = 0;
};

// An installation in a fresh folder: root, "Comun\" and the company folder "QUB001\".
class InstallationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A folder of its own per run: other builds of the suite may run the same test at once.
        std::string tmpl = (std::filesystem::temp_directory_path() / "paramsXXXXXX").string();
        root_ = ::mkdtemp(tmpl.data());
        std::filesystem::create_directories(root_ / "Comun");
        std::filesystem::create_directories(root_ / "QUB001");
        GRAIZ = root_.string() + "\\";
        GCOMUN = (root_ / "Comun").string() + "\\";
        data::setCompanyPath((root_ / "QUB001").string() + "\\");
    }
    void TearDown() override {
        testsupport::resetProgramGlobals();  // what the test opened goes before its folder
        std::filesystem::remove_all(root_);
    }
    std::filesystem::path root_;
};

}  // namespace startup
