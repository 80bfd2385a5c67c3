// Where nothing may skip (CI sets SUITE_NO_SKIP=1), a test that skips fails with the reason it
// gave: a missing tool or a machine that cannot run the test must stop the run, not pass it.
// Linked into every test binary; its listener is in place before main() runs the tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class SkipFails : public ::testing::EmptyTestEventListener {
    // Called before the result printer's own end (the listeners' ends run last added first), so
    // the test is reported and counted as failed.
    void OnTestEnd(const ::testing::TestInfo& test) override {
        const ::testing::TestResult& result = *test.result();
        if (!result.Skipped()) return;
        std::string why;
        for (int i = 0; i < result.total_part_count(); ++i) {
            const ::testing::TestPartResult& part = result.GetTestPartResult(i);
            if (part.skipped() && *part.message()) why += std::string("\n") + part.message();
        }
        ADD_FAILURE_AT(test.file(), test.line())
            << "skipped, and SUITE_NO_SKIP=1 makes a skip a failure:"
            << (why.empty() ? std::string(" no reason given") : why);
    }
};

[[maybe_unused]] const bool installed = [] {
    const char* value = std::getenv("SUITE_NO_SKIP");
    if (value && std::string(value) == "1")
        ::testing::UnitTest::GetInstance()->listeners().Append(new SkipFails);
    return true;
}();

}  // namespace
