// Running the generator: how long the job waits, what ends the wait, what a failure leaves the
// user (the earlier result, an error box naming the file).
#include <gtest/gtest.h>

#include "merge/xfusion.h"
#include "platform/os/paths.h"
#include "tests/merge/merge_test_support.h"

namespace merge::testing {
namespace {

using namespace std::chrono_literals;

// Builds a small key file, launches the generator on it and checks the return value, the dialogs
// and the files left behind. Most cases script the process through the fixture: `runs` is filled
// before the job is made, and `started` and `pauses` are read after the launch. The last test
// starts a real program instead. LANZAW covers the wait alone, while LANZA also deals with the
// earlier result and the error box.
class LaunchTest : public MergeTest {
  protected:
    // Creates, fills and closes the key file in that order, so the job returned is ready to
    // launch.
    XFUSION closedJob(JobWaiting waiting) {
        XFUSION job(nullptr, std::move(waiting));
        job.CREAFICHERO();
        job.GRABA("C", "ORIGEN", "C", rt::Value("script.py"));
        job.CIERRA();
        return job;
    }
};

// `pauses` is one more than the polls that find the program running: three such polls give 4, and
// one that has ended at once still gives 1. A program that never starts gives 0.
struct WaitCase {
    const char* name;
    ScriptedRun run;
    int cancelAtPoll;  // 0: never
    bool result;
    size_t pauses;
};

TEST_F(LaunchTest, WaitsWhileTheProgramRunsAndOnlyCodeZeroSucceeds) {
    const WaitCase cases[] = {
        {"ends at once", {0, 0}, 0, true, 1},
        {"fails at once", {0, 1}, 0, false, 1},
        {"ends later", {3, 0}, 0, true, 4},
        {"code 101 after it ended is a failure", {2, 101}, 0, false, 3},
        {"killed by a signal", {1, 137}, 0, false, 2},
        {"runs until cancelled", {1000, 0}, 3, false, 4},
        {"does not start", {0, 0, false}, 0, false, 0},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroys the old dialogs before building the new ones; assignment alone would have both
        // alive for a moment.
        dialogs.reset();
        dialogs = std::make_unique<gui::ScriptedDialogs>();
        // Queues one answer for each poll: cancelling at 3 queues false, false, true, and 0 queues
        // nothing.
        for (int k = 1; k < c.cancelAtPoll; ++k)
            dialogs->answerWaitCancelled(false);
        if (c.cancelAtPoll) dialogs->answerWaitCancelled(true);
        runs = {c.run};
        pauses.clear();
        XFUSION job = closedJob(scriptedProcesses());
        EXPECT_EQ(job.LANZAW(), c.result);
        EXPECT_EQ(pauses.size(), c.pauses);
        for (auto p : pauses)
            EXPECT_EQ(p, 200ms);
        EXPECT_EQ(dialogs->texts("wait-open"), std::vector<std::string>{"GENERANDO_FICHERO "});
        // The wait box opens and closes once even when the program does not start.
        EXPECT_EQ(dialogs->calls("wait-close").size(), 1u);
        EXPECT_TRUE(dialogs->boxTexts(gui::BoxKind::Error).empty());
    }
}

TEST_F(LaunchTest, TheGeneratorGetsTheKeyFileAsItsOneArgument) {
    runs = {{0, 0}};
    XFUSION job = closedJob(scriptedProcesses());
    EXPECT_TRUE(job.LANZAW("Exportando"));
    // Two entries, the program and its single argument.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], (scratch.path() / "exten/bin/ZadadiRudivu.exe").string());
    EXPECT_EQ(started[1], os::resolve(job.fichero()->CNOMBRE).string());
    EXPECT_EQ(dialogs->texts("wait-open"), std::vector<std::string>{"Exportando"});
}

TEST_F(LaunchTest, ASuccessDropsTheEarlierResult) {
    scratch.write("out/informe.csv", "viejo");
    runs = {{0, 0}};
    XFUSION job = closedJob(scriptedProcesses());
    EXPECT_TRUE(job.LANZA(windows("out\\informe.csv")));
    EXPECT_FALSE(fs::exists(native("out/informe.csv")));  // the scripted run wrote nothing
    // An empty folder also shows that no set-aside copy of the old result stays behind.
    EXPECT_TRUE(fs::is_empty(native("out")));
}

TEST_F(LaunchTest, AFailureKeepsTheEarlierResultAndNamesTheFile) {
    scratch.write("out/informe.csv", "viejo");
    runs = {{0, 5}};
    XFUSION job = closedJob(scriptedProcesses());
    EXPECT_FALSE(job.LANZA(windows("out\\informe.csv")));
    EXPECT_EQ(read(native("out/informe.csv")), "viejo");
    EXPECT_EQ(dialogs->boxTexts(gui::BoxKind::Error),
              std::vector<std::string>{"ERROR_GENERANDO_EL_FICHERO " +
                                       os::displayPath(windows("out\\informe.csv"))});
}

TEST_F(LaunchTest, AGeneratorThatCannotStartIsAFailureWithTheSystemsMessage) {
    runs = {{0, 0, false}};
    XFUSION job = closedJob(scriptedProcesses());
    EXPECT_FALSE(job.LANZA(""));
    // With an empty file name, nothing stands between the label and the system's message.
    EXPECT_EQ(dialogs->boxTexts(gui::BoxKind::Error),
              std::vector<std::string>{"ERROR_GENERANDO_EL_FICHERO \r\nNo such file or directory"});
}

TEST_F(LaunchTest, RealProgramsEndingWithACodeOrASignal) {
    fs::create_directories(native("exten/bin"));
    // The copy has no .exe, though the job asks for the program with it.
    fs::copy_file(binaryFolder() / "tests/merge/merge_fake_program",
                  native("exten/bin/ZadadiRudivu"));
    struct RealCase {
        const char* env;
        const char* value;
        bool result;
        int code;
    } cases[] = {{"MERGE_FAKE_EXIT", "0", true, 0},
                 {"MERGE_FAKE_EXIT", "7", false, 7},
                 {"MERGE_FAKE_SIGNAL", "1", false, 128 + 9}};
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.env + std::string("=") + c.value);
        ostest::EnvGuard env(c.env, c.value);
        XFUSION job = closedJob(realProcesses());
        EXPECT_EQ(job.LANZAW(), c.result);
        // Tells a program that ran and failed from one that never started, as LANZAW returns false
        // for both.
        EXPECT_TRUE(job.lastRun.started);
        EXPECT_EQ(job.lastRun.exitCode, c.code);
    }
}

}  // namespace
}  // namespace merge::testing
