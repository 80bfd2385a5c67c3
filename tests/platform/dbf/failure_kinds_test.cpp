// What the engine's failures carry: what went wrong and the file, read by callers in place of the
// English text. The files lie in a folder named "a: b", where a reader of the text that takes the
// path up to the first ": " would name a folder "a" instead.
#include <gtest/gtest.h>

#include <functional>

#include "platform/dbf/failure.h"
#include "platform/runtime/error.h"
#include "tests/platform/dbf/failure_cases.h"
#include "tests/platform/dbf/mdx_fixture.h"

namespace dbf {
namespace {

namespace fs = std::filesystem;

// Runs `fail` in a fresh folder named "a: b" and hands the folder and what it threw to `check`.
template <class Error, class Check>
void failInColonFolder(const std::function<void(const fs::path&)>& fail, Check check) {
    testing::ScratchDir scratch;
    const fs::path folder = scratch / "a: b";
    fs::create_directories(folder);
    try {
        fail(folder);
        ADD_FAILURE() << "did not fail";
    } catch (const Error& e) {
        check(folder, e);
    }
}

TEST(FailureKinds, EachFailureCarriesWhatWentWrongAndTheFile) {
    for (const testing::FailureCase& c : testing::engineFailures()) {
        SCOPED_TRACE(c.what);
        failInColonFolder<Failure>(c.fail, [&](const fs::path& folder, const Failure& e) {
            EXPECT_EQ(e.kind(), c.kind);
            const fs::path file = c.file.empty() ? fs::path() : folder / c.file;
            EXPECT_EQ(e.path(), file);
            // The text the logs and tools print still begins with the file.
            if (!c.file.empty()) {
                EXPECT_EQ(std::string(e.what()).rfind(file.string() + ": ", 0), 0u) << e.what();
            }
        });
    }
}

// A failure met through a work area is coded by what went wrong and names the file that failed,
// the index rather than its table when the index is at fault.
TEST(FailureKinds, AWorkAreaCodesEachFailureByWhatWentWrongAndNamesTheFileAtFault) {
    for (const testing::WorkAreaFailureCase& c : testing::workAreaFailures()) {
        SCOPED_TRACE(c.what);
        failInColonFolder<rt::RuntimeError>(
            c.fail, [&](const fs::path& folder, const rt::RuntimeError& e) {
                EXPECT_EQ(e.info().genCode, c.genCode) << e.what();
                EXPECT_EQ(e.info().fileName, (folder / c.file).string());
            });
    }
}

}  // namespace
}  // namespace dbf
