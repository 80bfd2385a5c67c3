// Where the tools put the files they make for themselves: dbfcheck's copy of a company's table
// lies in a folder only its owner may enter, whatever the umask, and nothing planted in the
// temporary folder beforehand is used or touched. A PDF written over a file its user may only
// read leaves that file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/dbf/work_area.h"
#include "tests/platform/os/os_test_support.h"
#include "tests/support/another_user.h"
#include "tests/support/file_permissions.h"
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
        // Removing the copy fails on purpose, so that its folder stays behind to be looked at.
        const std::string command = "TMPDIR='" + temporary_.string() +
                                    "' strace -f -qq -o /dev/null -e trace=rmdir,unlinkat -e "
                                    "inject=rmdir,unlinkat:error=EPERM '" +
                                    dbfcheck_.string() + "' '" + table_.string() + "' >/dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        const std::vector<std::string> left = ostest::namesIn(temporary_);
        ASSERT_EQ(left.size(), 1u);
        struct stat st {};
        ASSERT_EQ(::lstat((temporary_ / left[0]).c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_TRUE(fs::exists(temporary_ / left[0] / "clientes.dbf"));
    }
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
