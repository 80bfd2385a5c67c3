// Where the tools put the files they make for themselves: dbfcheck's copy of a company's table
// lies in a folder only its owner may enter, whatever the umask, and nothing planted in the
// temporary folder beforehand is used or touched. A PDF written over a file its user may only
// read leaves that file as it was. The pictures and control files they write beside what a
// person named: a link planted in their place leads nothing out of the installation, a full
// disk, a closed folder or a kill leaves the old picture whole, and no run leaves its
// temporaries behind.
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/dbf/work_area.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/platform/os/os_test_support.h"
#include "tests/support/another_user.h"
#include "tests/support/file_permissions.h"
#include "tests/support/installation_test.h"
#include "tests/support/swapped_at_open.h"
#include "tests/support/test_output.h"
#include "tests/support/tree_snapshot.h"

namespace {

namespace fs = std::filesystem;
using testsupport::treeSnapshot;

class DbfcheckCopy : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(scratch_.path() / "QUB001");
        fs::create_directories(temporary_);
        dbf::WorkArea::create(table_, {{"NOMBRE", 'C', 20, 0}});
        dbf::WorkArea w;
        w.open(table_, false);
        for (const char* name : {"Ferreteria Lopez", "Almacenes Ruiz"}) {
            w.append();
            w.fieldPut("NOMBRE", std::string(name));
        }
        w.createOrder("NOMBRE", "NOMBRE");
        w.close();
    }

    // Runs dbfcheck on the table, its removal of the copy failing on purpose so that the copy's
    // folder stays behind to be looked at: what the temporary folder then holds (nothing when
    // the check failed).
    std::vector<std::string> checkKeepingTheCopy() const {
        const std::string command = "TMPDIR='" + temporary_.string() +
                                    "' strace -f -qq -o /dev/null -e trace=rmdir,unlinkat -e "
                                    "inject=rmdir,unlinkat:error=EPERM timeout 60 '" +
                                    dbfcheck_.string() + "' '" + table_.string() + "' >/dev/null";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
        return ostest::namesIn(temporary_);
    }

    ostest::ScratchFolder scratch_;
    const fs::path table_ = scratch_.path() / "QUB001/clientes.dbf";
    const fs::path temporary_ = scratch_.path() / "tmp";
    const fs::path dbfcheck_ = testsupport::buildFolder() / "tools/dbfcheck";
};

TEST_F(DbfcheckCopy, LiesInAFolderOnlyItsOwnerMayEnterWhateverTheUmask) {
    for (const mode_t mask : {0000, 0022, 0077}) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask);
        fs::remove_all(temporary_);
        fs::create_directories(temporary_);
        const testsupport::UmaskGuard umask(mask);
        const std::vector<std::string> left = checkKeepingTheCopy();
        ASSERT_EQ(left.size(), 1u);
        struct stat st {};
        ASSERT_EQ(::lstat((temporary_ / left[0]).c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_TRUE(fs::exists(temporary_ / left[0] / "clientes.dbf"));
    }
}

// Only the table's own files go into the copy: names planted beside it that start like it (a
// sparse file of 2 GB, a link to a private file, a pipe) are neither copied, followed nor
// waited on, and the file the link leads to stays as it was.
TEST_F(DbfcheckCopy, TakesOnlyTheTablesOwnFiles) {
    const fs::path outside = scratch_.write("private/secreto.txt", "private").parent_path();
    const auto before = treeSnapshot(outside);
    const fs::path folder = table_.parent_path();
    fs::create_symlink(outside / "secreto.txt", folder / "clientes.old");
    ASSERT_EQ(::mkfifo((folder / "clientes.txt").c_str(), 0666), 0);
    fs::resize_file(scratch_.write("QUB001/Clientes.bak", ""), uintmax_t(2) << 30);
    const std::vector<std::string> left = checkKeepingTheCopy();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(ostest::namesIn(temporary_ / left[0]),
              (std::vector<std::string>{"clientes.cdx", "clientes.dbf"}));
    EXPECT_EQ(treeSnapshot(outside), before);
}

// dbfcheck of old took "dbfcheck_" and its process number: a folder or a link another user put
// there first stays as it was, and so does what the link leads to.
TEST_F(DbfcheckCopy, NeverUsesNorTouchesANamePlantedBeforehand) {
    const fs::path victim = scratch_.path() / "victim";
    scratch_.write("victim/nominas.txt", "datos de otro");
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link" : "a folder");
        fs::remove_all(temporary_);
        fs::create_directories(temporary_);
        const testsupport::UmaskGuard umask(0);
        const pid_t child = ::fork();
        if (child == 0) {
            // The same process number dbfcheck runs under once started.
            const fs::path planted = temporary_ / ("dbfcheck_" + std::to_string(::getpid()));
            if (link) {
                fs::create_directory_symlink(victim, planted);
            } else {
                fs::create_directories(planted);
                ostest::ScratchFolder::writeTo(planted / "mio.txt", "puesto antes");
            }
            ::setenv("TMPDIR", temporary_.c_str(), 1);
            if (!::freopen("/dev/null", "w", stdout)) ::_exit(126);
            ::execl(dbfcheck_.c_str(), "dbfcheck", table_.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const std::vector<std::string> left = ostest::namesIn(temporary_);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0], "dbfcheck_" + std::to_string(child));
        EXPECT_EQ(fs::is_symlink(temporary_ / left[0]), link);
        if (!link) {
            EXPECT_EQ(ostest::ScratchFolder::readFrom(temporary_ / left[0] / "mio.txt"),
                      "puesto antes");
        }
        EXPECT_EQ(treeSnapshot(victim),
                  (std::map<std::string, std::string>{{"nominas.txt", "datos de otro"}}));
    }
}

// A demo installation with the page examples, and the tools that write pictures and control
// files into it, run as a person runs them.
class ToolWriters : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(testsupport::makeDemoInstallation(root_, false), "");
        const char* source = std::getenv("SUITE_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        source_ = source;
        fs::create_directories(root_ / "ejemplos");
        for (const char* name : {"sampler.txt", "logo.bmp", "foto.png"})
            fs::copy_file(source_ / "tests/fixtures/pages" / name, root_ / "ejemplos" / name);
        fs::create_directories(out_);
        fs::create_directories(elsewhere_);
        scratch_.write("elsewhere/victim.png", "del vecino");
        // Readable by the other user some cases run as, who writes what the tools say too.
        fs::create_directories(captures_);
        fs::permissions(scratch_.path(), fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::add);
        fs::permissions(captures_, fs::perms::all, fs::perm_options::add);
    }

    // The command line of a tool of the build folder, its outputs into the captures.
    std::string command(const std::string& program, const std::string& arguments) const {
        return "'" + (testsupport::buildFolder() / "tools" / program).string() + "' " + arguments +
               " >'" + (captures_ / "said.txt").string() + "' 2>&1";
    }
    int run(const std::string& program, const std::string& arguments) const {
        const int raw = std::system(command(program, arguments).c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string said() const { return ostest::ScratchFolder::readFrom(captures_ / "said.txt"); }
    // The picture's size as an outside reader decodes it whole, or what is wrong with it.
    std::string pngSize(const fs::path& png) const {
        return dbf::testing::run("python3 '" + (source_ / "tests/support/png_size.py").string() +
                                 "' '" + png.string() + "' 2>&1")
            .output;
    }
    static std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }
    std::string reportrunTo(const fs::path& folder) const {
        return quoted(root_ / "QUB001/Clientes.dbf") + " NUMERO,NOMBRE --png " + quoted(folder);
    }
    std::string pagetoolTo(const fs::path& png, int zoom = 20) const {
        return quoted(root_ / "ejemplos/sampler.txt") + " --zoom " + std::to_string(zoom) +
               " --png " + quoted(png);
    }

    ostest::ScratchFolder scratch_;
    const fs::path root_ = scratch_.path() / "demo";
    const fs::path out_ = root_ / "salida";
    const fs::path elsewhere_ = scratch_.path() / "elsewhere";
    const fs::path captures_ = scratch_.path() / "captures";
    fs::path source_;
};

// A PDF a tool prints goes to a folder the person named, which others may write: a file made
// there on the way, swapped for a link to another user's file whenever it is opened by its
// name, leads nothing out. The old PDF stays, and the tool says it could not write it.
TEST_F(ToolWriters, AFileBesideAToolsPdfSwappedForALinkLeadsNothingOut) {
    const fs::path shared = scratch_.path() / "compartida";
    scratch_.write("compartida/hoja.pdf", "el de ayer");
    scratch_.write("elsewhere/victim.txt", "lo que otro usuario guarda");
    const auto before = testsupport::treeSnapshot(elsewhere_);
    const std::string arguments =
        quoted(root_ / "ejemplos/sampler.txt") + " --pdf " + quoted(shared / "hoja.pdf");
    const testsupport::SwappedAtOpen traced =
        testsupport::runWithNamesSwappedAtOpen(shared, elsewhere_ / "victim.txt", [&] {
            const std::string line = "exec " + command("pagetool", arguments);
            ::execl("/bin/sh", "sh", "-c", line.c_str(), nullptr);
        });
    if (traced.status < 0) GTEST_SKIP() << "the tool cannot be traced here";
    EXPECT_EQ(traced.status, 1) << said();
    EXPECT_FALSE(traced.swapped.empty());
    EXPECT_NE(said().find("no se puede escribir"), std::string::npos) << said();
    EXPECT_EQ(testsupport::treeSnapshot(elsewhere_), before);
    EXPECT_EQ(testsupport::treeSnapshot(shared),
              (std::map<std::string, std::string>{{"hoja.pdf", "el de ayer"}}));
    // Left alone, the tool writes it.
    EXPECT_EQ(run("pagetool", arguments), 0) << said();
    EXPECT_EQ(scratch_.read("compartida/hoja.pdf").substr(0, 5), "%PDF-");
}

// Names the tools make beside what the person named (a report's page-N.png, the second page of
// pagetool's pictures, mkcontrol's control file): a link planted there by a neighbour on the
// share is refused, what it leads to stays byte for byte, and once the link is gone the tool
// writes its file whole.
TEST_F(ToolWriters, ALinkInTheInstallationWhereAToolWritesLeadsNothingOutOfIt) {
    scratch_.write("demo/bin/guion.pyt", "print('hola')\n");
    struct Case {
        const char* program;
        std::string arguments;
        fs::path link;
        bool picture;
    };
    const Case cases[] = {
        {"reportrun", reportrunTo(out_), out_ / "page-1.png", true},
        {"pagetool", pagetoolTo(out_ / "hoja.png"), out_ / "hoja_2.png", true},
        {"mkcontrol", quoted(root_ / "bin/guion.pyt"), root_ / "bin/guion.con", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        fs::create_symlink(elsewhere_ / "victim.png", c.link);
        const auto before = testsupport::treeSnapshot(elsewhere_);
        EXPECT_EQ(run(c.program, c.arguments), 1) << said();
        EXPECT_NE(said().find("no se puede escribir " + c.link.string() + ": en su lugar"),
                  std::string::npos)
            << said();
        EXPECT_EQ(testsupport::treeSnapshot(elsewhere_), before);
        EXPECT_TRUE(fs::is_symlink(c.link));
        fs::remove(c.link);
        EXPECT_EQ(run(c.program, c.arguments), 0) << said();
        EXPECT_FALSE(fs::is_symlink(c.link));
        if (c.picture) {
            EXPECT_NE(pngSize(c.link).find('x'), std::string::npos) << c.link;
        }
        EXPECT_EQ(testsupport::treeSnapshot(elsewhere_), before);
    }
}

// What a person names as a tool's output may lie in a folder the office shares, where a
// neighbour plants a link at the name (a file of the person's, elsewhere, is where it leads) or a
// pipe. Every tool writing there: a neighbour's link in a folder others may write (2775, 0777,
// 1777) is refused with status 1 and what it leads to stays byte for byte; a pipe is refused
// without waiting on it; a link in a folder only its owner writes, or one of the person's own, is
// followed as before, and the file it leads to is the tool's output. Run as root, the
// neighbour's link is given to another user.
TEST_F(ToolWriters, ALinkANeighbourPlantsAtAnOutputNameInASharedFolderIsNotFollowed) {
    const fs::path shared = scratch_.path() / "compartida";
    const fs::path sheet = scratch_.path() / "hoja.txt";
    scratch_.write("hoja.txt",
                   "TEXTO=Factura\xB7"
                   "1\xB7"
                   "1\xB7"
                   "10\r\nAPUNTE=IMPORTE\xB7"
                   "2\r\n");
    const struct {
        const char* program;
        const char* output;  // in `shared`
        std::string arguments;
        const char* refusal;
    } tools[] = {
        {"pagetool", "hoja.pdf", quoted(root_ / "ejemplos/sampler.txt") + " --pdf ",
         "no se puede escribir "},
        {"pagetool", "hoja.png", quoted(root_ / "ejemplos/sampler.txt") + " --zoom 20 --png ",
         "no se puede escribir "},
        {"sheettool", "hoja.pdf", "page " + quoted(sheet) + " --records 3 --pdf ",
         "no se ha escrito "},
        {"reportrun", "datos.dbf", quoted(root_ / "QUB001/Clientes.dbf") + " NUMERO --export-dbf ",
         "No se ha podido "},
        {"reportrun", "totales.dbf",
         quoted(root_ / "QUB001/Clientes.dbf") + " NUMERO:15:S --totals-dbf ", "No se ha podido "},
        {"mkpictures", "BMPAbajo.bmp", "", "no se puede escribir "},
    };
    enum class Planted { NeighboursLink, OwnLink, Pipe };
    const struct {
        mode_t folder;
        Planted planted;
        bool written;
    } cases[] = {
        {02775, Planted::NeighboursLink, false}, {0777, Planted::NeighboursLink, false},
        {01777, Planted::NeighboursLink, false}, {02775, Planted::Pipe, false},
        {0755, Planted::NeighboursLink, true},   {02775, Planted::OwnLink, true},
    };
    const fs::path victim = elsewhere_ / "victim.png";
    for (const auto& tool : tools) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << tool.program << " " << tool.output << " folder 0" << std::oct
                         << c.folder << " planted " << static_cast<int>(c.planted));
            fs::remove_all(shared);
            fs::create_directories(shared);
            ASSERT_EQ(::chmod(shared.c_str(), c.folder), 0);
            const fs::path out = shared / tool.output;
            if (c.planted == Planted::Pipe) {
                ASSERT_EQ(::mkfifo(out.c_str(), 0666), 0);
            } else {
                fs::create_symlink(victim, out);
                if (c.planted == Planted::NeighboursLink) {
                    ASSERT_EQ(
                        ::lchown(out.c_str(), testsupport::kAnotherUser, testsupport::kAnotherUser),
                        0)
                        << "the tests run as root, to give the link to another user";
                }
            }
            const auto before = treeSnapshot(elsewhere_);
            // A tool that waited on the pipe is ended by the bound, and fails the case.
            const std::string arguments =
                std::string(tool.arguments) +
                quoted(std::string(tool.program) == "mkpictures" ? shared : out);
            const int raw = std::system(("timeout 60 " + command(tool.program, arguments)).c_str());
            const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            if (c.written) {
                EXPECT_EQ(status, 0) << said();
                EXPECT_TRUE(fs::is_symlink(out));
                EXPECT_NE(treeSnapshot(elsewhere_), before);
                EXPECT_NE(scratch_.read("elsewhere/victim.png"), "del vecino");
                scratch_.write("elsewhere/victim.png", "del vecino");
                continue;
            }
            EXPECT_EQ(status, 1) << said();
            EXPECT_NE(said().find(tool.refusal), std::string::npos) << said();
            if (std::string(tool.refusal) == "no se puede escribir ") {
                EXPECT_NE(said().find(c.planted == Planted::Pipe
                                          ? ": en su lugar hay algo que no es un fichero"
                                          : ": en su lugar o en su camino hay un enlace"),
                          std::string::npos)
                    << said();
            }
            EXPECT_EQ(treeSnapshot(elsewhere_), before);
            EXPECT_EQ(c.planted == Planted::Pipe ? fs::is_fifo(fs::symlink_status(out))
                                                 : fs::is_symlink(out),
                      true);
        }
    }
}

// The neighbour swaps the output name again and again while the tool writes, between a link of
// the person's own (to a file of theirs beside it) and one of the neighbour's to the victim:
// whichever the tool meets, the neighbour's link is never followed.
TEST_F(ToolWriters, ALinkSwappedAtAnOutputNameWhileTheToolRunsLeadsNothingOut) {
    const fs::path shared = scratch_.path() / "compartida";
    fs::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    const fs::path out = shared / "hoja.png", mine = shared / "mia.png";
    scratch_.write("compartida/mia.png", "mia");
    const auto before = treeSnapshot(elsewhere_);
    std::atomic<bool> done{false};
    std::atomic<int> swaps{0};
    std::thread planter([&] {
        const fs::path theirs = shared / "suyo", own = shared / "propio";
        while (!done) {
            ::symlink((elsewhere_ / "victim.png").c_str(), theirs.c_str());
            ::lchown(theirs.c_str(), testsupport::kAnotherUser, testsupport::kAnotherUser);
            ::rename(theirs.c_str(), out.c_str());
            ::symlink(mine.c_str(), own.c_str());
            ::rename(own.c_str(), out.c_str());
            ++swaps;
        }
    });
    // Each run ends 0 or 1, as the name stood when it looked.
    for (int i = 0; i < 10; ++i)
        EXPECT_LE(run("pagetool", pagetoolTo(out)), 1) << said();
    done = true;
    planter.join();
    EXPECT_GT(swaps, 10);
    EXPECT_EQ(treeSnapshot(elsewhere_), before);
}

// A picture that cannot be saved is a failure told in Spanish, and the picture that was there
// stays byte for byte with nothing beside it: on a real disk that fills up, and in a folder
// the person may not write.
TEST_F(ToolWriters, AFullDiskOrAClosedFolderLeavesTheOldPictureAndEndsAsAFailure) {
    const std::string old = scratch_.read("demo/ejemplos/foto.png");
    const fs::path disk = scratch_.path() / "disco", after = scratch_.path() / "despues";
    const struct {
        const char* program;
        std::string arguments;
    } cases[] = {
        {"reportrun", reportrunTo(disk)},
        {"pagetool", pagetoolTo(disk / "page-1.png", 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        fs::remove_all(disk);
        fs::remove_all(after);
        scratch_.write("disco/page-1.png", old);
        if (!dbf::testing::runOnSmallDisk(disk, 8 * 1024, after, [&] {
                ostest::ScratchFolder::writeTo(scratch_.path() / "estado",
                                               std::to_string(run(c.program, c.arguments)));
            }))
            GTEST_SKIP() << "this machine cannot mount a small file system";
        EXPECT_EQ(scratch_.read("estado"), "1") << said();
        EXPECT_NE(said().find("el disco está lleno"), std::string::npos) << said();
        EXPECT_EQ(ostest::ScratchFolder::readFrom(after / "page-1.png"), old);
        EXPECT_EQ(ostest::namesIn(after), std::vector<std::string>{"page-1.png"});

        // The same folder closed to the person who runs the tool, who makes what it says anew.
        ASSERT_EQ(::chmod(disk.c_str(), 0555), 0);
        fs::remove(captures_ / "said.txt");
        EXPECT_EQ(testsupport::runAsAnotherUser(command(c.program, c.arguments)), 1) << said();
        EXPECT_NE(said().find("no tiene permiso"), std::string::npos) << said();
        ::chmod(disk.c_str(), 0755);
        EXPECT_EQ(scratch_.read("disco/page-1.png"), old);
        EXPECT_EQ(ostest::namesIn(disk), std::vector<std::string>{"page-1.png"});
    }
}

// The tool killed at spread moments of its writing: when the first file appears in the output
// folder (right after it opens what it writes) and after a number of changes there. No empty or
// cut picture or PDF takes the old one's place, and the next run removes what the killed one
// left beside it and writes every file whole.
TEST_F(ToolWriters, AKillWhileWritingLeavesTheOldFileOrTheNewAndTheNextRunCleansUp) {
    const std::string oldPng = scratch_.read("demo/ejemplos/foto.png");
    const std::string oldPdf = "%PDF-1.4 el de ayer";
    auto whole = [&](const std::string& name) {
        return name.ends_with(".png")
                   ? pngSize(out_ / name).find('x') != std::string::npos
                   : dbf::testing::run("qpdf --check " + quoted(out_ / name) + " >/dev/null 2>&1")
                             .status == 0;
    };
    const struct {
        const char* program;
        std::string arguments;
        const char* target;
    } cases[] = {
        {"reportrun", reportrunTo(out_), "page-1.png"},
        {"pagetool", pagetoolTo(out_ / "page-1.png"), "page-1.png"},
        {"pagetool", quoted(root_ / "ejemplos/sampler.txt") + " --pdf " + quoted(out_ / "page.pdf"),
         "page.pdf"},
    };
    for (const auto& c : cases) {
        for (const int changes : {1, 3, 10}) {
            SCOPED_TRACE(testing::Message()
                         << c.program << " " << c.target << " killed at change " << changes);
            fs::remove_all(out_);
            const std::string old = std::string(c.target).ends_with(".png") ? oldPng : oldPdf;
            scratch_.write(fs::path("demo/salida") / c.target, old);
            const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
            ASSERT_GE(watch, 0);
            ASSERT_GE(::inotify_add_watch(watch, out_.c_str(), IN_CREATE | IN_MODIFY), 0);
            const pid_t child = ::fork();
            if (child == 0) {
                ::setpgid(0, 0);
                ::execl("/bin/sh", "sh", "-c", command(c.program, c.arguments).c_str(),
                        static_cast<char*>(nullptr));
                ::_exit(127);
            }
            ::setpgid(child, child);
            int seen = 0, status = 0;
            while (::waitpid(child, &status, WNOHANG) == 0) {
                pollfd ready{watch, POLLIN, 0};
                if (::poll(&ready, 1, 50) <= 0) continue;
                alignas(inotify_event) char events[4096];
                const ssize_t n = ::read(watch, events, sizeof events);
                for (ssize_t at = 0; at < n;) {
                    const auto* e = reinterpret_cast<const inotify_event*>(events + at);
                    at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                    ++seen;
                }
                if (seen >= changes) {
                    ::kill(-child, SIGKILL);
                    ASSERT_EQ(::waitpid(child, &status, 0), child);
                    break;
                }
            }
            ::close(watch);
            const std::string now = scratch_.read(fs::path("demo/salida") / c.target);
            EXPECT_TRUE(now == old || whole(c.target)) << "cut: " << now.size() << " bytes";
            EXPECT_EQ(run(c.program, c.arguments), 0) << said();
            for (const std::string& name : ostest::namesIn(out_)) {
                EXPECT_TRUE(name.starts_with("page")) << name << " was left behind";
                EXPECT_TRUE(whole(name)) << name;
            }
        }
    }
}

// A shorter run into the folder of a longer one: the pictures of the pages past its count go,
// and nothing but the tool's own names is touched (a page number written otherwise, a name of
// another stem, a folder of a page's name, the person's own file).
TEST_F(ToolWriters, AShorterRunIntoTheSameFolderLeavesNoPageOfTheLongerOne) {
    // The sampler's three pages, and its first alone.
    const std::string sampler = scratch_.read("demo/ejemplos/sampler.txt");
    scratch_.write("demo/ejemplos/una.txt", sampler.substr(0, sampler.find('\f')));
    {
        dbf::WorkArea w;
        for (const int rows : {200, 2}) {
            const fs::path table = root_ / ("QUB001/lista" + std::to_string(rows) + ".dbf");
            dbf::WorkArea::create(table, {{"NUMERO", 'N', 6, 0}, {"NOMBRE", 'C', 30, 0}});
            w.open(table, false);
            for (int i = 1; i <= rows; ++i) {
                w.append();
                w.fieldPut("NUMERO", rt::Value(i));
                w.fieldPut("NOMBRE", std::string("Cliente ") + std::to_string(i));
            }
            w.close();
        }
    }
    auto list = [&](int rows) {
        return quoted(root_ / ("QUB001/lista" + std::to_string(rows) + ".dbf")) +
               " NUMERO,NOMBRE --png " + quoted(out_);
    };
    auto pages = [&](const char* file) {
        return quoted(root_ / "ejemplos" / file) + " --zoom 10 --png " + quoted(out_ / "hoja.png");
    };
    const struct {
        const char* program;
        std::string longer, shorter;
        std::vector<std::string> longerLeaves;  // what the longer run leaves of the tool's names
        std::string keptPages;                  // what the shorter run leaves of them
    } cases[] = {
        {"reportrun",
         list(200),
         list(2),
         {"page-1.png", "page-2.png", "page-3.png", "page-4.png"},
         "page-1.png"},
        {"pagetool",
         pages("sampler.txt"),
         pages("una.txt"),
         {"hoja.png", "hoja_2.png", "hoja_3.png"},
         "hoja.png"},
    };
    const std::vector<std::string> others{"hoja_02.png", "hoja_4.jpg",  "mio.txt",
                                          "otra_5.png",  "page-02.png", "page-9.png.txt",
                                          "page-x.png"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        fs::remove_all(out_);
        for (const std::string& name : others)
            scratch_.write(fs::path("demo/salida") / name, "de la persona");
        fs::create_directories(out_ / "page-7.png");
        ASSERT_EQ(run(c.program, c.longer), 0) << said();
        for (const std::string& name : c.longerLeaves)
            EXPECT_NE(pngSize(out_ / name).find('x'), std::string::npos) << name;
        EXPECT_EQ(run(c.program, c.shorter), 0) << said();
        std::vector<std::string> expected = others;
        expected.push_back(c.keptPages);
        expected.push_back("page-7.png");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ostest::namesIn(out_), expected);
        EXPECT_NE(pngSize(out_ / c.keptPages).find('x'), std::string::npos);
        for (const std::string& name : others)
            EXPECT_EQ(scratch_.read(fs::path("demo/salida") / name), "de la persona") << name;
    }
}

// The temporary folder and the output on a file system that is full (the page table the pages
// go through takes no record) or nearly (the PDF does not fit): the page tool says the disk is
// full in Spanish and ends with status 1, leaving neither its temporaries nor a cut PDF or page
// table.
TEST_F(ToolWriters, APageToolOnAFullDiskSaysSoAndLeavesNothingOfItsOwn) {
    const fs::path disk = scratch_.path() / "disco", after = scratch_.path() / "despues";
    const struct {
        const char* mode;
        const char* output;
        uint64_t room;
        size_t filler;  // bytes of the disk's room a file of the person's takes
    } cases[] = {
        {"--pdf", "hoja.pdf", 8 * 1024, 4096},
        {"--pdf", "hoja.pdf", 8 * 1024, 0},
        {"--pdf", "hoja.pdf", 24 * 1024, 0},
        {"--table", "pag.dbf", 8 * 1024, 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.mode << " with " << c.room << " bytes, " << c.filler << " of them taken");
        fs::remove_all(disk);
        fs::remove_all(after);
        std::vector<std::string> mine{"mio.txt", "tmp"};
        scratch_.write("disco/mio.txt", "de la persona");
        if (c.filler > 0) {
            scratch_.write("disco/relleno", std::string(c.filler, 'r'));
            mine.insert(mine.begin() + 1, "relleno");
        }
        fs::create_directories(disk / "tmp");
        const std::string line = "TMPDIR=" + quoted(disk / "tmp") + " " +
                                 command("pagetool", quoted(root_ / "ejemplos/sampler.txt") + " " +
                                                         c.mode + " " + quoted(disk / c.output));
        if (!dbf::testing::runOnSmallDisk(disk, c.room, after, [&] {
                const int raw = std::system(line.c_str());
                ostest::ScratchFolder::writeTo(
                    scratch_.path() / "estado",
                    std::to_string(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1));
            }))
            GTEST_SKIP() << "this machine cannot mount a small file system";
        EXPECT_EQ(scratch_.read("estado"), "1") << said();
        EXPECT_NE(said().find("isco está lleno"), std::string::npos) << said();
        EXPECT_EQ(ostest::namesIn(after), mine);
        // Qt's own runtime folder, made there for want of a login session, is Qt's.
        for (const std::string& name : ostest::namesIn(after / "tmp"))
            EXPECT_TRUE(name.starts_with("runtime-")) << name << " was left behind";
    }
}

// A PDF named at the length limit of a name: its temporary beside it has a short name of its
// own, so the PDF is written, and an outside reader finds it whole.
// Run without a login session, a tool that starts Qt says nothing of the runtime folder Qt takes
// for itself under the temporary folder, unless that folder is wrong: one planted there by
// another, or open to everyone, is still told.
TEST_F(ToolWriters, WithoutALoginSessionQtSpeaksOfItsRuntimeFolderOnlyWhenItIsWrong) {
    const struct passwd* me = ::getpwuid(::getuid());
    ASSERT_NE(me, nullptr);
    const fs::path tmp = scratch_.path() / "tmp";
    const fs::path runtime = tmp / (std::string("runtime-") + me->pw_name);
    const struct {
        const char* folder;
        std::function<void()> plant;
        bool told;
    } cases[] = {
        {"not there yet", [] {}, false},
        {"the tool's own", [] {}, false},  // made by the case before
        {"planted by another",
         [&] {
             fs::remove_all(runtime);
             fs::create_directories(runtime);
             // Run as root, the folder goes to another user; run by anyone else, its rights
             // are opened to everyone, which Qt tells too.
             if (::getuid() == 0)
                 ASSERT_EQ(::chown(runtime.c_str(), testsupport::kAnotherUser, 0), 0);
             else
                 fs::permissions(runtime, fs::perms::all);
         },
         true},
    };
    fs::create_directories(tmp);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        c.plant();
        const std::string env =
            "env -u XDG_RUNTIME_DIR TMPDIR=" + quoted(tmp) + " QT_QPA_PLATFORM=offscreen ";
        const int raw = std::system((env + command("reportrun", reportrunTo(out_))).c_str());
        ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << said();
        EXPECT_EQ(said().find("XDG_RUNTIME_DIR"), std::string::npos) << said();
        EXPECT_EQ(said().find("runtime directory") != std::string::npos, c.told) << said();
    }
}

TEST_F(ToolWriters, APdfNamedAtTheLengthLimitIsWritten) {
    const fs::path pdf = out_ / (std::string(250, 'p') + ".pdf");
    ASSERT_EQ(pdf.filename().string().size(), 254u);
    EXPECT_EQ(run("pagetool", quoted(root_ / "ejemplos/sampler.txt") + " --pdf " + quoted(pdf)), 0)
        << said();
    EXPECT_EQ(dbf::testing::run("qpdf --check " + quoted(pdf) + " >/dev/null 2>&1").status, 0);
    EXPECT_EQ(ostest::namesIn(out_), std::vector<std::string>{pdf.filename().string()});
}

}  // namespace

namespace {

// A PDF its user may only read, asked for again by that user: it stays byte for byte, and the
// refusal says why in Spanish; a file the user may write is replaced.
TEST(PagetoolPdf, AFileItsUserMayOnlyReadStaysAndTheRefusalSaysWhy) {
    ostest::ScratchFolder scratch;
    for (fs::path p = scratch.path(); p != p.root_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(scratch.path(), fs::perms::all, fs::perm_options::add);
    const fs::path pages =
        fs::path(std::getenv("SUITE_SOURCE_DIR")) / "tests/fixtures/pages/four_orders.txt";
    const fs::path pdf = scratch.path() / "salida.pdf";
    const fs::path err = scratch.path() / "err.txt";
    scratch.write("salida.pdf", "el PDF de ayer");
    ::chown(pdf.c_str(), testsupport::kAnotherUser, testsupport::kAnotherUser);
    fs::permissions(pdf, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);
    const std::string command =
        "QT_QPA_PLATFORM=offscreen '" + (testsupport::buildFolder() / "tools/pagetool").string() +
        "' '" + pages.string() + "' --pdf '" + pdf.string() + "' 2>'" + err.string() + "'";
    EXPECT_EQ(testsupport::runAsAnotherUser(command), 1);
    EXPECT_NE(ostest::ScratchFolder::readFrom(err).find("no se puede escribir " + pdf.string() +
                                                        ": no tiene permiso"),
              std::string::npos)
        << ostest::ScratchFolder::readFrom(err);
    EXPECT_EQ(ostest::ScratchFolder::readFrom(pdf), "el PDF de ayer");
    EXPECT_EQ(ostest::namesIn(scratch.path()), (std::vector<std::string>{"err.txt", "salida.pdf"}));

    fs::permissions(pdf, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(testsupport::runAsAnotherUser(command), 0) << ostest::ScratchFolder::readFrom(err);
    EXPECT_EQ(ostest::ScratchFolder::readFrom(pdf).substr(0, 5), "%PDF-");
}

}  // namespace
