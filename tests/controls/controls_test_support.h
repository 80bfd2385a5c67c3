#pragma once
// Shared set-up of the controls tests: the suite's default separators (decimal comma, thousands
// point), four-digit years, and every process-wide value back to its start.
#include <gtest/gtest.h>

#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/numbers.h"
#include "common/services.h"
#include "controls/edit/masked_text.h"
#include "platform/runtime/settings.h"
#include "tests/support/test_output.h"

namespace controls::testing {

class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        common::resetCommonGlobals();
        rt::resetSettings();
        resetInsertToggle();
        rt::settings().century = true;
        rt::settings().decimalSep = ',';
        rt::settings().thousandSep = '.';
        GSIGNODECIMAL = ",";
        GSIGNOMILES = ".";
    }
    void TearDown() override {
        common::resetCommonGlobals();
        rt::resetSettings();
        resetInsertToggle();
    }
};

// Screenshots kept for a person to look at, under the build's test-output folder.
inline std::filesystem::path screenshotPath(const std::string& name) {
    return testsupport::testOutputFolder() / name;
}

inline void keepScreenshot(QWidget* w, const std::string& name) {
    EXPECT_TRUE(w->grab().save(QString::fromStdString(screenshotPath(name).string())));
}

}  // namespace controls::testing
