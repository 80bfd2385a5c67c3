#include "platform/os/process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "os_test_support.h"

namespace {

// Polls as the suite's callers do, but gives up after a few seconds instead of hanging.
bool waitForEnd(os::Process& p) {
    for (int i = 0; i < 500; ++i) {
        if (!p.running()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(ProcessTest, ReportsTheChildsExitCode) {
    os::Process p;
    ASSERT_TRUE(p.start("/bin/sh", {"-c", "exit 3"}));
    ASSERT_TRUE(waitForEnd(p));
    EXPECT_EQ(p.exitCode(), 3);
    EXPECT_FALSE(p.running());
    EXPECT_EQ(p.exitCode(), 3);
}

TEST(ProcessTest, ProgramThatCannotStartIsAFailure) {
    ostest::ScratchFolder scratch;
    os::Process missing;
    EXPECT_FALSE(missing.start(scratch.path() / "no-such-program", {}));
    EXPECT_EQ(missing.error(), ENOENT);
    EXPECT_FALSE(missing.started());
    EXPECT_FALSE(missing.exitCode().has_value());

    // A file without the right to run it.
    auto file = scratch.write("data.txt", "text");
    os::Process notProgram;
    EXPECT_FALSE(notProgram.start(file, {}));
    EXPECT_EQ(notProgram.error(), EACCES);
    EXPECT_FALSE(os::errorMessage(EACCES).empty());
}

TEST(ProcessTest, ArgumentsArriveUnchanged) {
    ostest::ScratchFolder scratch;
    const auto out = scratch.path() / "args.txt";
    const std::vector<std::string> args = {"two words", "\"quoted\"", "back\\slash", "", "$HOME *"};
    std::vector<std::string> argv = {"-c", "for a in \"$@\"; do printf '%s|' \"$a\"; done > \"$0\"",
                                     out.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    os::Process p;
    ASSERT_TRUE(p.start("sh", argv));  // found through PATH
    ASSERT_TRUE(waitForEnd(p));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(scratch.read("args.txt"), "two words|\"quoted\"|back\\slash||$HOME *|");
}

TEST(ProcessTest, RunningWhileTheChildRuns) {
    os::Process p;
    ASSERT_TRUE(p.start("/bin/sh", {"-c", "exec sleep 30"}));
    EXPECT_TRUE(p.running());
    EXPECT_FALSE(p.exitCode().has_value());
    ::kill(p.pid(), SIGTERM);
    ASSERT_TRUE(waitForEnd(p));
    EXPECT_EQ(p.exitCode(), 128 + SIGTERM);
}

TEST(ProcessTest, RunnableProgramsByPathOrThroughPath) {
    ostest::ScratchFolder scratch;
    EXPECT_TRUE(os::isRunnable("sh"));
    EXPECT_TRUE(os::isRunnable("/bin/sh"));
    EXPECT_FALSE(os::isRunnable(scratch.write("doc.txt", "x")));
    EXPECT_FALSE(os::isRunnable(scratch.path()));
    EXPECT_FALSE(os::isRunnable("no-such-program-here"));
}

}  // namespace
