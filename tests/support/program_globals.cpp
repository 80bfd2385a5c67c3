// Every test of a binary above the platform starts and ends with the program's process-wide
// values at their start, so no test sees what another left behind and no fixture lists the
// values it touched. The listener wraps each test whole: it runs before the fixture is made and
// after it is gone.
#include <gtest/gtest.h>

#include "tests/support/program_globals.h"

namespace {

class ProgramGlobalsReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { testsupport::resetProgramGlobals(); }
    void OnTestEnd(const ::testing::TestInfo&) override { testsupport::resetProgramGlobals(); }
};

// Before main(): GoogleTest's main and gui_test_main both find it installed.
const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramGlobalsReset);
    return true;
}();

}  // namespace
