#include "platform/os/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <set>
#include <thread>

#include "os_test_support.h"
#include "platform/os/paths.h"
#include "tests/support/hang_guard.h"
#include "tests/support/tree_snapshot.h"

namespace fs = std::filesystem;
using ostest::ScratchFolder;

namespace {

std::vector<std::string> names(const std::vector<os::DirEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.name);
    return out;
}

TEST(Wildcards, MatchLikeTheSuitesHomeSystem) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.*", "SINPUNTO", true},     {"*.dbf", "T_1.DBF", true}, {"*.dbf", "T_1.DBFX", false},
        {"T?_*.*", "T0_12.dbf", true}, {"T_1.*", "T_1", true},     {"T_1.*", "T_12", false},
        {"*.cdx", "a.dbf", false},     {"a*b*c", "aXbYbZc", true}, {"PARAM.DBF", "Param.dbf", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::matchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(ListDirectory, SelectsFoldersAndHiddenEntriesOnRequest) {
    ScratchFolder scratch;
    scratch.write("B.DBF", "12345");
    scratch.write("a.dbf", "");
    scratch.write(".oculto.dbf", "");
    scratch.write("c.cdx", "");
    fs::create_directory(scratch.path() / "Sub.dbf");
    std::string folder = os::toWindows(scratch.path()) + "\\";

    EXPECT_EQ(names(os::listDirectory(folder + "*.DBF")),
              (std::vector<std::string>{"B.DBF", "a.dbf"}));
    EXPECT_EQ(names(os::listDirectory(folder + "*.dbf", {.folders = true, .hidden = true})),
              (std::vector<std::string>{".oculto.dbf", "B.DBF", "Sub.dbf", "a.dbf"}));
    auto one = os::listDirectory(folder + "b.dbf");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].size, 5u);
    EXPECT_FALSE(one[0].isFolder);
    EXPECT_TRUE(os::listDirectory(folder + "nada\\*.*").empty());
}

TEST(CreateExclusive, SecondCreationOfTheSameNameFails) {
    ScratchFolder scratch;
    fs::path f = scratch.path() / "T_1.DBF";
    EXPECT_EQ(os::createExclusive(f), 0);
    EXPECT_EQ(os::createExclusive(f), EEXIST);
    EXPECT_NE(os::createExclusive(scratch.path() / "no" / "x"), 0);
}

TEST(CreateExclusive, ConcurrentProcessesNeverGetTheSameName) {
    ScratchFolder scratch;
    constexpr int kProcesses = 4, kNames = 50;
    auto lines = ostest::linesFromChildren(scratch, kProcesses, [&](int) {
        // Each child takes the first free numbered names and records which it got.
        std::string got;
        for (int n = 1, taken = 0; taken < kNames; ++n) {
            if (os::createExclusive(scratch.path() / ("T_" + std::to_string(n))) == 0) {
                got += std::to_string(n) + "\n";
                ++taken;
            }
        }
        return got;
    });
    EXPECT_EQ(lines.size(), size_t{kProcesses * kNames});
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
}

TEST(ReadOnly, IsTheMissingOwnerWriteBit) {
    ScratchFolder scratch;
    fs::path f = scratch.path() / "x";
    EXPECT_TRUE(os::isReadOnly(f));  // missing
    scratch.write(f.filename(), "x");
    EXPECT_FALSE(os::isReadOnly(f));
    fs::permissions(f, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_TRUE(os::isReadOnly(f));
    EXPECT_TRUE(os::makeWritable(f));
    EXPECT_FALSE(os::isReadOnly(f));
}

// Marks and signals written, and files read, under names in folders others may write: a pipe
// planted there is refused at once, never waited on for a reader or a writer, and stays.
TEST(PlantedPipes, AreNeitherWrittenNorReadNorWaitedOn) {
    ScratchFolder scratch;
    const fs::path pipe = scratch.path() / "pack.dat";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    const testsupport::HangGuard guard;
    // The open itself refuses the pipe, whatever a look at the name before it said.
    for (const int flags : {O_RDONLY, O_RDWR, O_WRONLY, O_RDONLY | O_NOFOLLOW}) {
        errno = 0;
        EXPECT_EQ(os::openRegular(pipe, flags), -1) << flags;
        EXPECT_NE(errno, 0) << flags;
    }
    // A regular file's descriptor waits as usual afterwards.
    const int fd = os::openRegular(scratch.write("Param.txt", "x"), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    ::close(fd);
    EXPECT_FALSE(os::writeInPlace(pipe, "?"));
    EXPECT_FALSE(os::readRegularFile(pipe));
    EXPECT_EQ(fs::symlink_status(pipe).type(), fs::file_type::fifo);
    EXPECT_TRUE(os::writeInPlace(scratch.path() / "actualiza.dat", "XX"));
    EXPECT_EQ(os::readRegularFile(scratch.path() / "actualiza.dat"), "XX");
}

// Someone who may write the tree swaps its folders for links to a folder of the person removing
// it, while the removal goes on: at its first removal, a process of theirs moves every folder
// still there out of the tree and puts a link in its place (the folder being emptied then is
// already open; the others are not). What the links lead to stays byte for byte, a pipe in the
// tree is not waited on, and the tree goes whole.
TEST(RemoveTree, FoldersSwappedForLinksMidwayLeadNothingOut) {
    ScratchFolder scratch;
    const fs::path outside = scratch.path() / "private";
    scratch.write("private/victim.txt", "private");
    scratch.write("private/inner/deep.txt", "deep");
    const fs::path tree = scratch.path() / "QUB005";
    for (const char* folder : {"a", "b", "c", "d"})
        for (int i = 0; i < 20; ++i)
            scratch.write(fs::path("QUB005") / folder / ("f" + std::to_string(i)), "x");
    ASSERT_EQ(::mkfifo((tree / "pipe").c_str(), 0666), 0);
    fs::create_directory(scratch.path() / "aside");
    const auto before = testsupport::treeSnapshot(outside);
    const testsupport::HangGuard guard;
    int removals = 0, swapped = 0;
    EXPECT_TRUE(os::removeTree(tree, [&](const fs::path&) {
        if (removals++ > 0) return;
        const pid_t planter = ::fork();
        if (planter == 0) {
            int moved = 0;
            for (const char* folder : {"a", "b", "c", "d"}) {
                const fs::path at = tree / folder;
                const fs::path away = scratch.path() / "aside" / folder;
                if (::rename(at.c_str(), away.c_str()) == 0 &&
                    ::symlink(outside.c_str(), at.c_str()) == 0)
                    ++moved;
            }
            ::_exit(moved);
        }
        int status = 0;
        ::waitpid(planter, &status, 0);
        swapped = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    }));
    EXPECT_EQ(swapped, 4);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_EQ(testsupport::treeSnapshot(outside), before);
    // A missing tree is no failure; a file alone goes as a file.
    EXPECT_TRUE(os::removeTree(tree));
    EXPECT_TRUE(os::removeTree(scratch.write("solo.txt", "x")));
    EXPECT_FALSE(fs::exists(scratch.path() / "solo.txt"));
}

// Inside the installation, no link on the way to a file is followed by a write or a read: not
// one standing there, nor one a planter swaps in for a company folder again and again while the
// opens go on (a look at the path before the open would let that through). Outside it, the
// person's own links are followed.
TEST(InstallationOpens, FollowNoLinkOnTheWayEvenOneSwappedInMeanwhile) {
    ScratchFolder scratch;
    const fs::path root = scratch.path() / "suite";
    const ostest::InstallationAt installation(root);
    scratch.write("suite/QUB001/Cuentas.dbf", "company");
    scratch.write("elsewhere/Cuentas.dbf", "private");
    const fs::path elsewhere = scratch.path() / "elsewhere";
    fs::create_directory_symlink(elsewhere, root / "QUB002");
    fs::create_symlink(elsewhere / "Cuentas.dbf", root / "QUB001" / "Enlace.dbf");
    fs::create_symlink(elsewhere / "Cuentas.dbf", scratch.path() / "mine.dbf");
    const auto before = testsupport::treeSnapshot(elsewhere);
    const auto opens = [](const fs::path& file) {
        std::vector<int> fds = {os::openRegular(file, O_RDONLY),
                                os::openToWrite(file, O_WRONLY | O_CREAT)};
        const int opened =
            static_cast<int>(std::count_if(fds.begin(), fds.end(), [](int fd) { return fd >= 0; }));
        for (const int fd : fds)
            if (fd >= 0) ::close(fd);
        return opened;
    };
    EXPECT_EQ(opens(root / "QUB002" / "Cuentas.dbf"), 0);
    EXPECT_EQ(opens(root / "QUB002" / "Nueva.dbf"), 0);
    EXPECT_EQ(opens(root / "QUB001" / "Enlace.dbf"), 0);
    EXPECT_EQ(opens(root / "QUB001" / "Cuentas.dbf"), 2);
    EXPECT_EQ(opens(scratch.path() / "mine.dbf"), 2);
    EXPECT_EQ(testsupport::treeSnapshot(elsewhere), before);

    // The planter: QUB001 steps aside for a link to the outside folder, then comes back.
    std::atomic<bool> done = false;
    std::atomic<int> swaps = 0;
    std::thread planter([&] {
        const fs::path folder = root / "QUB001", aside = root / "aside", link = root / "link";
        ::symlink(elsewhere.c_str(), link.c_str());
        while (!done) {
            if (::rename(folder.c_str(), aside.c_str()) != 0) continue;
            ::rename(link.c_str(), folder.c_str());
            ++swaps;
            ::rename(folder.c_str(), link.c_str());
            ::rename(aside.c_str(), folder.c_str());
        }
    });
    int read = 0;
    for (int i = 0; i < 3000 || swaps < 100; ++i) {
        const int fd = os::openToWrite(root / "QUB001" / ("n" + std::to_string(i)),
                                       O_WRONLY | O_CREAT | O_EXCL);
        if (fd >= 0) ::close(fd);
        if (const auto bytes = os::readRegularFile(root / "QUB001" / "Cuentas.dbf"))
            read += *bytes == "company" ? 1 : 1000000;
    }
    done = true;
    planter.join();
    EXPECT_GT(read, 0);
    EXPECT_LT(read, 1000000) << "read through the link";
    EXPECT_EQ(testsupport::treeSnapshot(elsewhere), before);
}

}  // namespace
