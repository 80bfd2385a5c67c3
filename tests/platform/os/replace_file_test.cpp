// Replacing a file whole: a failure leaves the old file byte for byte and nothing beside it;
// processes replacing one file at once never leave or show a mixture of their versions.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <optional>
#include <stdexcept>

#include "os_test_support.h"
#include "platform/os/files.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/support/file_permissions.h"
#include "tests/support/hang_guard.h"
#include "tests/support/open_permissions.h"
#include "tests/support/swapped_at_open.h"
#include "tests/support/swapped_names.h"
#include "tests/support/tree_snapshot.h"

namespace {

namespace fs = std::filesystem;

using ostest::namesIn;

const std::string kOld = std::string("old\r\n\0\xFF", 7) + std::string(3000, 'o');

TEST(ReplaceFile, AFailedBuildLeavesTheOldFileAndNoTemporary) {
    struct Case {
        const char* what;
        std::function<bool(int)> write;
        bool throws;
    };
    const Case cases[] = {
        {"refused", [](int fd) { return os::writeAll(fd, "new"), false; }, false},
        {"threw",
         [](int fd) -> bool {
             os::writeAll(fd, "half");
             throw std::runtime_error("disk error");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ostest::ScratchFolder scratch;
        const fs::path file = scratch.write("Param.txt", kOld);
        if (c.throws)
            EXPECT_THROW(os::replaceFileThrough(file, c.write), std::runtime_error);
        else
            EXPECT_FALSE(os::replaceFileThrough(file, c.write));
        EXPECT_EQ(scratch.read("Param.txt"), kOld);
        EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"Param.txt"});
    }
}

// A device, a pipe or a folder under the name is no file to replace: it stays what it was and
// nothing is made beside it. The pipe stands for the devices root's programs could replace.
TEST(ReplaceFile, ANameThatIsNoFileIsLeftAsItIs) {
    ostest::ScratchFolder scratch;
    ASSERT_EQ(::mkfifo((scratch.path() / "pipe").c_str(), 0644), 0);
    fs::create_directory(scratch.path() / "folder");
    fs::create_symlink(scratch.path() / "pipe", scratch.path() / "link");
    for (const char* name : {"pipe", "folder", "link"}) {
        SCOPED_TRACE(name);
        const fs::path target = scratch.path() / name;
        const fs::file_type before = fs::status(target).type();
        bool built = false;
        EXPECT_FALSE(os::replaceFileThrough(target, [&](int fd) {
            built = true;
            return os::writeAll(fd, "new");
        }));
        EXPECT_FALSE(built);
        EXPECT_EQ(fs::status(target).type(), before);
    }
    EXPECT_EQ(namesIn(scratch.path()), (std::vector<std::string>{"folder", "link", "pipe"}));
}

TEST(ReplaceFile, ARealDiskRunningOutOfSpaceLeavesTheOldFileByteForByte) {
    ostest::ScratchFolder scratch;
    const fs::path folder = scratch.path() / "disk";
    const fs::path after = scratch.path() / "after";
    fs::create_directories(folder);
    ostest::ScratchFolder::writeTo(folder / "Param.txt", kOld);
    if (!dbf::testing::runOnSmallDisk(folder, 64 * 1024, after, [&] {
            if (os::replaceFileContents(folder / "Param.txt", std::string(256 * 1024, 'n')))
                throw std::runtime_error("replaced on a full disk");
        }))
        GTEST_SKIP() << "this machine cannot mount a small file system";
    EXPECT_EQ(ostest::ScratchFolder::readFrom(after / "Param.txt"), kOld);
    EXPECT_EQ(namesIn(after), std::vector<std::string>{"Param.txt"});
}

// Each child replaces the file again and again with its own version; whoever reads it meanwhile
// sees one whole version, and every replacement succeeds.
TEST(ReplaceFile, ProcessesReplacingOneFileAtOnceLeaveOneWholeVersion) {
    ostest::ScratchFolder scratch;
    const fs::path file = scratch.write("shared.txt", std::string(100'000, 'a'));
    constexpr int kProcesses = 3, kRounds = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const std::string mine(100'000, static_cast<char>('b' + p));
            for (int r = 0; r < kRounds; ++r)
                if (!os::replaceFileContents(file, mine)) ::_exit(1);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    auto whole = [](const std::string& s) {
        return s.size() == 100'000 && s.find_first_not_of(s[0]) == std::string::npos;
    };
    int mixtures = 0;
    for (int i = 0; i < 200; ++i)
        if (!whole(ostest::ScratchFolder::readFrom(file))) ++mixtures;
    int failures = 0;
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
    }
    EXPECT_EQ(failures, 0) << "a replacement failed";
    EXPECT_EQ(mixtures, 0) << "a reader saw a mixture of versions";
    EXPECT_TRUE(whole(scratch.read("shared.txt")));
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"shared.txt"});
}

// A name at the length a folder allows is replaced like any other: the temporary beside it
// keeps a short name of its own.
TEST(ReplaceFile, ANameAtTheLengthLimitIsReplaced) {
    ostest::ScratchFolder scratch;
    const std::string name = std::string(250, 'n') + ".pdf";
    scratch.write(name, kOld);
    EXPECT_TRUE(os::replaceFileContents(scratch.path() / name, "new"));
    EXPECT_EQ(scratch.read(name), "new");
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{name});
}

// What a killed run left beside its file is removed by the next replacement in that folder;
// the temporary of a run still writing stays and that run completes; names of another form and
// links are left alone, and what a link points to too.
TEST(ReplaceFile, TemporariesOfKilledRunsGoAndThoseOfLivingRunsStay) {
    ostest::ScratchFolder scratch;
    scratch.write("Param.txt", kOld);
    const fs::path outside = scratch.write("aparte/datos.txt", kOld);
    for (int killed = 0; killed < 2; ++killed) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            os::replaceFileThrough(scratch.path() / "Param.txt", [](int fd) -> bool {
                os::writeAll(fd, "half");
                ::_exit(0);
            });
            ::_exit(1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    // The second killed run already cleared what the first left.
    ASSERT_EQ(namesIn(scratch.path()).size(), 3u);
    for (const char* name : {".~abc123.tmp.bak", "x.~abc123.tmp", ".~abc12.tmp"})
        scratch.write(name, "not ours");
    fs::create_symlink(outside, scratch.path() / ".~zzz999.tmp");

    int started[2], release[2];
    ASSERT_EQ(::pipe(started), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        const bool ok = os::replaceFileThrough(scratch.path() / "Otro.txt", [&](int fd) {
            os::writeAll(fd, "el otro");
            char c = 0;
            return ::write(started[1], "s", 1) == 1 && ::read(release[0], &c, 1) == 1;
        });
        ::_exit(ok ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(started[0], &c, 1), 1);
    EXPECT_TRUE(os::replaceFileContents(scratch.path() / "Param.txt", "new"));
    ASSERT_EQ(::write(release[1], "r", 1), 1);
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {started[0], started[1], release[0], release[1]})
        ::close(fd);

    EXPECT_EQ(scratch.read("Param.txt"), "new");
    EXPECT_EQ(scratch.read("Otro.txt"), "el otro");
    EXPECT_EQ(namesIn(scratch.path()),
              (std::vector<std::string>{".~abc12.tmp", ".~abc123.tmp.bak", ".~zzz999.tmp",
                                        "Otro.txt", "Param.txt", "aparte", "x.~abc123.tmp"}));
    EXPECT_EQ(ostest::ScratchFolder::readFrom(outside), kOld);
}

mode_t modeOf(const fs::path& file) {
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A replaced file keeps its mode only when it is the person's, and never more than the umask
// allows nor a set-user, set-group or sticky bit; someone else's planted file hands its mode to
// no one.
TEST(ReplaceFile, TheReplacedFileKeepsItsModeAndANewOneGetsTheUmasks) {
    struct Case {
        mode_t umask;
        std::optional<mode_t> old;  // the file there before, with its mode
        mode_t expected;
        bool othersFile = false;  // the file there before belongs to `nobody`
    };
    const Case cases[] = {{077, 0600, 0600},         {077, 0664, 0600},
                          {022, 0640, 0640},         {077, std::nullopt, 0600},
                          {022, std::nullopt, 0644}, {002, std::nullopt, 0664},
                          {022, 04777, 0755},        {077, 07777, 0700},
                          {022, 0666, 0644, true},   {077, 04777, 0600, true}};
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask << " old "
                                        << (c.old ? *c.old : 0) << " others " << c.othersFile);
        ostest::ScratchFolder scratch;
        const fs::path file = scratch.path() / "registry.ini";
        if (c.old) {
            scratch.write("registry.ini", kOld);
            if (c.othersFile) {
                ASSERT_EQ(::chown(file.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            }
            ASSERT_EQ(::chmod(file.c_str(), *c.old), 0);
        }
        testsupport::UmaskGuard mask(c.umask);
        ASSERT_TRUE(os::replaceFileContents(file, "new"));
        EXPECT_EQ(scratch.read("registry.ini"), "new");
        EXPECT_EQ(modeOf(file), c.expected);
    }
}

// A name the program made itself beside what the person named (a page's picture, a control
// file) is written only as a file of its own: a link planted there is refused wherever it
// leads, and the file it leads to stays byte for byte; a plain file of that name is replaced.
TEST(ReplaceFile, ALinkAtANameTheProgramMadeIsRefusedWhereverItLeads) {
    ostest::ScratchFolder scratch;
    scratch.write("elsewhere/victim.png", kOld);
    scratch.write("out/page-2.png", "old page");
    fs::create_directories(scratch.path() / "out/sub");
    const fs::path victim = scratch.path() / "elsewhere/victim.png";
    fs::create_symlink(victim, scratch.path() / "out/page-1.png");
    fs::create_symlink("../elsewhere/victim.png", scratch.path() / "out/relative.png");
    fs::create_symlink(scratch.path() / "out/page-2.png", scratch.path() / "out/beside.png");
    fs::create_symlink(scratch.path() / "nowhere.png", scratch.path() / "out/dangling.png");
    for (const char* name : {"page-1.png", "relative.png", "beside.png", "dangling.png"}) {
        SCOPED_TRACE(name);
        errno = 0;
        EXPECT_FALSE(
            os::replaceFileContents(scratch.path() / "out" / name, "hostile", os::AtLink::Refuse));
        EXPECT_EQ(errno, ELOOP);
        EXPECT_TRUE(fs::is_symlink(scratch.path() / "out" / name));
    }
    EXPECT_EQ(scratch.read("elsewhere/victim.png"), kOld);
    EXPECT_EQ(scratch.read("out/page-2.png"), "old page");
    EXPECT_FALSE(fs::exists(scratch.path() / "nowhere.png"));
    ASSERT_TRUE(
        os::replaceFileContents(scratch.path() / "out/page-2.png", "new page", os::AtLink::Refuse));
    EXPECT_EQ(scratch.read("out/page-2.png"), "new page");
    EXPECT_EQ(namesIn(scratch.path() / "out"),
              (std::vector<std::string>{"beside.png", "dangling.png", "page-1.png", "page-2.png",
                                        "relative.png", "sub"}));
}

// A name the person gave in a folder others may write (group or all, sticky or not) may hold a
// link a neighbour planted: it is followed only when it is the person's own or the folder
// owner's, and in a folder only its owner may write, any link is. A refused link stays, and the
// file it leads to keeps its bytes (ELOOP).
TEST(ReplaceFile, ALinkInAFolderOthersMayWriteIsFollowedOnlyWhenItsOwnersOrTheFolders) {
    const uid_t me = ::geteuid(), owner = 65534, neighbour = 65533;
    struct Case {
        mode_t folder;
        uid_t folderOwner, linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {0755, me, neighbour, true},
        {0775, me, neighbour, false},
        {0777, me, neighbour, false},
        {01777, me, neighbour, false},
        {0777, me, me, true},
        {01777, owner, owner, true},
        {01777, owner, neighbour, false},
        {0775, owner, me, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "folder 0" << std::oct << c.folder << std::dec << " of "
                                        << c.folderOwner << ", link of " << c.linkOwner);
        ostest::ScratchFolder scratch;
        const fs::path victim = scratch.write("elsewhere/victim.ini", kOld);
        const fs::path shared = scratch.path() / "shared", link = shared / "registry.ini";
        fs::create_directories(shared);
        fs::create_symlink(victim, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0) << "the tests run as root";
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folder), 0);
        errno = 0;
        EXPECT_EQ(os::replaceFileContents(link, "new"), c.followed);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(scratch.read("elsewhere/victim.ini"), c.followed ? "new" : kOld);
        if (!c.followed) {
            EXPECT_EQ(errno, ELOOP);
        }
    }
}

// A link the person made outside the installation stays a link and its file gets the new text;
// inside the installation no link leads a write out of it, and what lies outside stays as it was.
TEST(ReplaceFile, ALinkIsKeptOutsideTheInstallationAndNeverFollowedOutOfIt) {
    ostest::ScratchFolder scratch;
    const ostest::InstallationAt installation(scratch.path() / "suite");
    fs::path& root = ostest::InstallationAt::root();
    const fs::path elsewhere = scratch.path() / "elsewhere";
    fs::create_directories(root / "QUB001");
    fs::create_directories(root / "bin");
    fs::create_directories(elsewhere / "real");
    scratch.write("elsewhere/registry.ini", kOld);
    scratch.write("elsewhere/real/Informe.pdf", kOld);
    ASSERT_EQ(::chmod((elsewhere / "registry.ini").c_str(), 0600), 0);
    fs::create_directory_symlink(elsewhere / "real", root / "QUB002");
    fs::create_symlink(elsewhere / "registry.ini", root / "bin/registry.ini");
    fs::create_symlink(elsewhere / "registry.ini", elsewhere / "mine.ini");
    fs::create_symlink(root / "bin/registry.ini", elsewhere / "through.ini");
    fs::create_symlink("registry.ini", elsewhere / "relative.ini");

    // Outside the installation: the link stays, the file it leads to is replaced, its mode kept.
    for (const char* name : {"mine.ini", "relative.ini"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(os::replaceFileContents(elsewhere / name, std::string("new ") + name));
        EXPECT_TRUE(fs::is_symlink(elsewhere / name));
        EXPECT_EQ(scratch.read("elsewhere/registry.ini"), std::string("new ") + name);
        EXPECT_EQ(modeOf(elsewhere / "registry.ini"), 0600);
    }

    // Every way out of the installation through a link in it is refused, also when the root is
    // named through a link of its own; the installation's own files are replaced as ever.
    const fs::path real = root;
    fs::create_directory_symlink(real, scratch.path() / "alias");
    const std::map<std::string, std::string> before = testsupport::treeSnapshot(elsewhere);
    for (const fs::path& named : {real, scratch.path() / "alias"}) {
        SCOPED_TRACE(named);
        root = named;
        for (const fs::path& refused :
             {real / "bin/registry.ini", real / "QUB002/Informe.pdf", real / "QUB002/nuevo.pdf",
              elsewhere / "through.ini", named / "QUB001/../QUB002/Informe.pdf"})
            EXPECT_FALSE(os::replaceFileContents(refused, "hostile")) << refused;
        EXPECT_EQ(testsupport::treeSnapshot(elsewhere), before);
        EXPECT_TRUE(fs::is_symlink(real / "bin/registry.ini"));
        EXPECT_EQ(namesIn(real / "bin"), std::vector<std::string>{"registry.ini"});
        EXPECT_TRUE(os::replaceFileContents(named / "QUB001/Informe.pdf", named.string()));
        EXPECT_EQ(scratch.read("suite/QUB001/Informe.pdf"), named.string());
    }
}

// Someone who may write the folder swaps the new file's name for a link to a file elsewhere
// while the copy runs: nothing is written through the link, nor is the link put in the target's
// place. The target keeps its bytes and the replacement fails.
TEST(ReplaceFile, ANewFileSwappedForALinkLeadsNothingOut) {
    ostest::ScratchFolder scratch;
    const fs::path shared = scratch.path() / "shared";
    const fs::path target = scratch.write("shared/Informe.pdf", kOld);
    const fs::path source = scratch.write("tmp/T_1.pdf", "%PDF-1.4 nuevo");
    scratch.write("elsewhere/victim.txt", "lo que otro usuario guarda");
    const std::map<std::string, std::string> before =
        testsupport::treeSnapshot(scratch.path() / "elsewhere");
    {
        testsupport::NamesSwappedForLinks swapping(shared, scratch.path() / "elsewhere/victim.txt",
                                                   source);
        if (!swapping.available()) GTEST_SKIP() << "fanotify needs CAP_SYS_ADMIN";
        EXPECT_FALSE(os::replaceFileWithCopy(target, source));
        EXPECT_EQ(swapping.swapped().size(), 1u);
    }
    EXPECT_EQ(testsupport::treeSnapshot(scratch.path() / "elsewhere"), before);
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(scratch.read("shared/Informe.pdf"), kOld);
    EXPECT_EQ(namesIn(shared), std::vector<std::string>{"Informe.pdf"});
    // Unswapped, it is replaced.
    ASSERT_TRUE(os::replaceFileWithCopy(target, source));
    EXPECT_EQ(scratch.read("shared/Informe.pdf"), "%PDF-1.4 nuevo");
}

// Someone who may write the folder swaps the new file's name, whenever it is opened by that
// name, for a link to a file elsewhere or for that file itself (a hard link, a regular file to
// any open): neither is flushed or put in the target's place. The target keeps its bytes, the
// file elsewhere its bytes and its one name, and the replacement fails.
TEST(ReplaceFile, ANewFileSwappedForAnotherFileIsNeverPutInPlace) {
    for (const auto swapFor :
         {testsupport::SwapFor::SymbolicLink, testsupport::SwapFor::HardLink}) {
        SCOPED_TRACE(swapFor == testsupport::SwapFor::HardLink ? "hard link" : "symbolic link");
        ostest::ScratchFolder scratch;
        const fs::path shared = scratch.path() / "shared";
        const fs::path target = scratch.write("shared/Informe.pdf", kOld);
        const fs::path victim = scratch.write("elsewhere/victim.txt", "lo que otro usuario guarda");
        const std::map<std::string, std::string> before =
            testsupport::treeSnapshot(scratch.path() / "elsewhere");
        const testsupport::SwappedAtOpen run = testsupport::runWithNamesSwappedAtOpen(
            shared, victim, [&] { ::_exit(os::replaceFileContents(target, "nuevo") ? 0 : 1); },
            swapFor);
        if (run.status < 0) GTEST_SKIP() << "the replacement cannot be traced here";
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.swapped.size(), 1u);
        EXPECT_EQ(testsupport::treeSnapshot(scratch.path() / "elsewhere"), before);
        EXPECT_EQ(fs::hard_link_count(victim), 1u);
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_TRUE(scratch.read("shared/Informe.pdf") == kOld);
        EXPECT_EQ(namesIn(shared), std::vector<std::string>{"Informe.pdf"});
        // Unswapped, it is replaced.
        ASSERT_TRUE(os::replaceFileContents(target, "nuevo"));
        EXPECT_EQ(scratch.read("shared/Informe.pdf"), "nuevo");
    }
}

// A folder where every new temporary is taken away as soon as it is made: the replacement gives
// up and fails, the target as it was, where it went on making temporaries for ever.
TEST(ReplaceFile, TemporariesTakenAwayOneAfterAnotherEndInAFailure) {
    ostest::ScratchFolder scratch;
    const fs::path target = scratch.write("shared/Informe.pdf", kOld);
    testsupport::HangGuard guard(60);
    // Someone who may write the folder removes each one the moment it is opened, as a run
    // taking it for abandoned would.
    std::atomic<int> removed{0};
    testsupport::OpenPermissions takingAway(
        FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, scratch.path() / "shared", [&](int fd) {
            std::error_code ec;
            const fs::path opened = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
            if (!ec && opened.filename().string().rfind(".~", 0) == 0 &&
                ::unlink(opened.c_str()) == 0)
                ++removed;
        });
    if (!takingAway.available()) GTEST_SKIP() << "fanotify needs CAP_SYS_ADMIN";
    EXPECT_FALSE(os::replaceFileContents(target, "%PDF-1.4 nuevo"));
    EXPECT_GE(removed, 2);
    EXPECT_EQ(scratch.read("shared/Informe.pdf"), kOld);
    EXPECT_EQ(namesIn(scratch.path() / "shared"), std::vector<std::string>{"Informe.pdf"});
}

}  // namespace
