#pragma once
// Shared set-up of the controls tests: the suite's default separators (decimal comma, thousands
// point) and four-digit years.
#include <gtest/gtest.h>

#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/numbers.h"
#include "common/services.h"
#include "controls/edit/masked_text.h"
#include "platform/runtime/settings.h"
#include "tests/support/screenshots.h"

namespace controls::testing {

class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rt::settings().century = true;
        rt::settings().decimalSep = ',';
        rt::settings().thousandSep = '.';
        GSIGNODECIMAL = ",";
        GSIGNOMILES = ".";
    }
};

using testsupport::keepScreenshot;
using testsupport::screenshotPath;

}  // namespace controls::testing
