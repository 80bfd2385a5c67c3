// Every test of a binary above the platform starts and ends with the program's process-wide
// values at their start (common::resetCommonGlobals, which reaches every layer the binary
// links), so no test sees what another left behind and no fixture lists the values it touched.
// The listener wraps each test whole: it runs before the fixture is made and after it is gone.
#include <gtest/gtest.h>

#include "common/services.h"

namespace {

class ProgramGlobalsReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { common::resetCommonGlobals(); }
    void OnTestEnd(const ::testing::TestInfo&) override { common::resetCommonGlobals(); }
};

// Before main(): both mains (GoogleTest's and gui_test_main) find it installed.
const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramGlobalsReset);
    return true;
}();

}  // namespace
