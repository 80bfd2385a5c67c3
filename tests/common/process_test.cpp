/*
 * Runs real programs through TKTASK and checks their start, polling, exit codes and error texts,
 * then checks splitCommandLine against a table. A task is given a command line or a list of
 * arguments, is launched, and is then polled with STILLRUNNING until it ends. NRETURNCODE gives
 * the last code read, so it can lag behind the process until something refreshes it. The tests
 * need /bin/sh.
 */
#include "common/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "tests/platform/os/os_test_support.h"
#include "tests/support/test_names.h"

namespace {

// The callers' polling loop, bounded so a fault fails the test instead of hanging it.
bool waitWhileRunning(TKTASK& task) {
    // 500 turns of 10 ms allow about five seconds; true means the program ended, false that the
    // time ran out.
    for (int i = 0; i < 500; ++i) {
        if (!task.STILLRUNNING()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class TkTaskTest : public ::testing::Test {};

TEST_F(TkTaskTest, ExitCodeOfAFinishedProgram) {
    TKTASK task;
    task.COMMANDLINE("/bin/sh -c \"exit 3\"");
    task.LAUNCH();
    EXPECT_GT(task.TASKID(), 0);
    ASSERT_TRUE(waitWhileRunning(task));
    EXPECT_EQ(task.RETURNCODE(), 3u);
    EXPECT_EQ(task.NRETURNCODE(), 3u);
    EXPECT_EQ(task.STARTERROR(), "");
}

TEST_F(TkTaskTest, StillActiveWhileRunningAndStoredCodeUntilRefreshed) {
    TKTASK task;
    // exec makes sleep take the shell's place, so the signal sent to PROCESSID reaches sleep
    // itself and leaves no child running.
    task.ARGUMENTS({"/bin/sh", "-c", "exec sleep 30"});
    task.LAUNCH();
    EXPECT_TRUE(task.RUNNING());
    EXPECT_EQ(task.RETURNCODE(), STILL_ACTIVE);
    ::kill(static_cast<pid_t>(task.PROCESSID()), SIGTERM);
    // Gives the process time to end, so that the code checked next is really out of date.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Nothing refreshed yet: the last code read stays.
    EXPECT_EQ(task.NRETURNCODE(), STILL_ACTIVE);
    ASSERT_TRUE(waitWhileRunning(task));
    // Only the end of the active state is checked; the code given for a signal is left open.
    EXPECT_NE(task.NRETURNCODE(), STILL_ACTIVE);
}

TEST_F(TkTaskTest, MissingProgramIsAFailureNotSuccess) {
    ostest::ScratchFolder scratch;
    TKTASK task;
    task.COMMANDLINE(scratch.windows() + "nonexistent.exe \"C:\\QUB\\TMP\\KEY.DBF\"");
    task.LAUNCH();
    EXPECT_FALSE(task.STILLRUNNING());
    // Not 0 (success) and not above 100 (what callers keep waiting on).
    EXPECT_NE(task.RETURNCODE(), 0u);
    EXPECT_LE(task.RETURNCODE(), 100u);
    EXPECT_FALSE(task.STARTERROR().empty());
    // The last error can also be read without the task and must be the same text.
    EXPECT_EQ(LASTPROCERRORASTEXT(), task.STARTERROR());
}

TEST_F(TkTaskTest, NothingSetNothingStarted) {
    TKTASK task;
    task.COMMANDLINE("");
    // Launching an empty command line starts nothing and leaves code 0 and task id 0, unlike a
    // missing program, whose code is not 0.
    task.LAUNCH();
    EXPECT_EQ(task.COMMANDLINE(), "");
    EXPECT_FALSE(task.STILLRUNNING());
    EXPECT_EQ(task.RETURNCODE(), 0u);
    EXPECT_EQ(task.TASKID(), 0);
}

TEST_F(TkTaskTest, CommandLineKeepsItsCaseAndNamesTheTask) {
    TKTASK task;
    task.COMMANDLINE("/bin/sh -c 'exit 0'");
    EXPECT_EQ(task.COMMANDLINE(), "/bin/sh -c 'exit 0'");
    EXPECT_EQ(task.TASKNAME(), "/bin/sh -c 'exit 0'");
    // An empty name falls back to the command line instead of blanking the task's name.
    task.TASKNAME("");
    EXPECT_EQ(task.TASKNAME(), "/bin/sh -c 'exit 0'");
    task.TASKNAME("Fusion");
    EXPECT_EQ(task.TASKNAME(), "Fusion");
}

TEST_F(TkTaskTest, ArgumentsWithBlanksAndQuotesArriveUnchanged) {
    ostest::ScratchFolder scratch;
    const std::string out = (scratch.path() / "args.txt").string();
    TKTASK task;
    // The shell prints each argument followed by a bar, so a wrong split shows in the file. The
    // word sh after the script becomes $0, which leaves the three arguments after it as "$@".
    // Inside quotes, a doubled quote stands for one quote.
    task.COMMANDLINE("/bin/sh -c \"for a in \\\"$@\\\"; do printf '%s|' \\\"$a\\\"; done > " + out +
                     "\" sh \"C:\\Mis Datos\\key file.dbf\" \"say \"\"hi\"\"\" Plain");
    task.LAUNCH();
    ASSERT_TRUE(waitWhileRunning(task));
    EXPECT_EQ(task.RETURNCODE(), 0u);
    EXPECT_EQ(scratch.read("args.txt"), "C:\\Mis Datos\\key file.dbf|say \"hi\"|Plain|");
}

struct SplitCase {
    std::string line;
    std::vector<std::string> tokens;
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, SplitsAsTheSuitesProgramsRead) {
    EXPECT_EQ(splitCommandLine(GetParam().line), GetParam().tokens);
}

// Blanks and tabs in a row separate once, and "" alone is an empty argument. A backslash is
// literal unless it leads up to a quote: \" gives a quote, while the two backslashes before the
// closing quote of "C:\dir\\" give one and let the quote close.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"  a   b\tc ", {"a", "b", "c"}},
                      SplitCase{"C:\\QUB\\BIN\\FUSION.EXE \"C:\\QUB\\TMP\\T0_1.DBF\"",
                                {"C:\\QUB\\BIN\\FUSION.EXE", "C:\\QUB\\TMP\\T0_1.DBF"}},
                      SplitCase{"\"C:\\Program Files\\x.exe\" -jar \"a b\"",
                                {"C:\\Program Files\\x.exe", "-jar", "a b"}},
                      SplitCase{"a\\\"b \"c\"\"d\" \"\"", {"a\"b", "c\"d", ""}},
                      SplitCase{"\"C:\\dir\\\\\" x", {"C:\\dir\\", "x"}}),
    [](const auto& info) { return testnames::caseName(info.index, info.param.line); });

}  // namespace
