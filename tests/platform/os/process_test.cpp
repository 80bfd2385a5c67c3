/*
 * Runs real child processes, mostly small shell scripts, to check starting, polling, exit codes,
 * argument passing and reaping. A test starts an os::Process, polls running() until it turns false
 * and then reads exitCode(), which stays empty while the child runs. Children left without a
 * waiter are followed through /proc instead.
 */
#include "platform/os/process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "os_test_support.h"

namespace {

// Polls as the suite's callers do, but gives up after a few seconds instead of hanging.
bool waitForEnd(os::Process& p) {
    // 500 polls of 10 ms give the child about five seconds.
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
    // The system hands out a child's status once, so later calls must answer from a kept copy.
    EXPECT_FALSE(p.running());
    EXPECT_EQ(p.exitCode(), 3);
}

TEST(ProcessTest, ProgramThatCannotStartIsAFailure) {
    ostest::ScratchFolder scratch;
    os::Process missing;
    EXPECT_FALSE(missing.start(scratch.path() / "no-such-program", {}));
    // The failure comes back from start() itself as an errno value, not as the exit code of a
    // child.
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
    // After -c and the script, sh takes the next argument as $0, here the output file, and the
    // rest as "$@". Each one is closed by '|', so the empty argument shows up as "||".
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
    // exec puts sleep in the shell's place, so the signal sent to this pid ends sleep itself.
    ASSERT_TRUE(p.start("/bin/sh", {"-c", "exec sleep 30"}));
    EXPECT_TRUE(p.running());
    EXPECT_FALSE(p.exitCode().has_value());
    ::kill(p.pid(), SIGTERM);
    ASSERT_TRUE(waitForEnd(p));
    // Death by a signal is reported the way shells do: SIGTERM is 15, giving 143.
    EXPECT_EQ(p.exitCode(), 128 + SIGTERM);
}

// True once the process is gone from /proc, zombie included; gives up after ten seconds.
bool gone(pid_t pid) {
    // A zombie keeps its /proc entry until its parent collects it, so a missing entry proves the
    // reaping.
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    for (int i = 0; i < 1000; ++i) {
        if (!std::filesystem::exists(stat)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(ProcessTest, ChildrenNobodyWaitsForAreReapedWhenTheyEnd) {
    ostest::ScratchFolder scratch;
    // Started detached: the child names itself, then ends.
    const auto file = scratch.path() / "pid.txt";
    // The pid is written under another name and then renamed, so the file is complete as soon as
    // it exists.
    ASSERT_TRUE(os::startDetached(
        "/bin/sh", {"-c", "echo $$ > \"$0.part\" && mv \"$0.part\" \"$0\"", file.string()}));
    for (int i = 0; i < 1000 && !std::filesystem::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const pid_t detached = std::stoi(scratch.read("pid.txt"));
    EXPECT_TRUE(gone(detached)) << "still a zombie";

    // Left behind while it runs.
    os::Process waited;
    // This child ends early and is not polled until the others are reaped; a reaper that collected
    // just any child would lose its 5.
    ASSERT_TRUE(waited.start("/bin/sh", {"-c", "exit 5"}));
    pid_t abandoned = 0;
    {
        os::Process p;
        ASSERT_TRUE(p.start("/bin/sh", {"-c", "sleep 0.2"}));
        // The pid is copied out because p is destroyed at the brace, while its child still sleeps.
        abandoned = p.pid();
    }
    EXPECT_TRUE(gone(abandoned)) << "still a zombie";
    // Reaping those took no status that belongs to a child someone still waits for.
    ASSERT_TRUE(waitForEnd(waited));
    EXPECT_EQ(waited.exitCode(), 5);
}

TEST(ProcessTest, RunnableProgramsByPathOrThroughPath) {
    ostest::ScratchFolder scratch;
    EXPECT_TRUE(os::isRunnable("sh"));
    EXPECT_TRUE(os::isRunnable("/bin/sh"));
    EXPECT_FALSE(os::isRunnable(scratch.write("doc.txt", "x")));
    // A folder usually has execute bits as well, so the bits alone cannot decide.
    EXPECT_FALSE(os::isRunnable(scratch.path()));
    EXPECT_FALSE(os::isRunnable("no-such-program-here"));
}

}  // namespace
