#pragma once
// What the parameter tests share: a record source held in memory as a dBASE table would hold
// it, and the tests' installation with company 1 open.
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
#include "tests/support/installation_test.h"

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

// The tests' installation with company 1's folder as the open company's.
class InstallationTest : public testsupport::InstallationTest {
  protected:
    void SetUp() override {
        testsupport::InstallationTest::SetUp();
        fixtures::Company().makeCurrent();
    }
};

}  // namespace startup
