#include "platform/os/private_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "os_test_support.h"
#include "tests/support/hang_guard.h"
#include "tests/support/tree_snapshot.h"

namespace fs = std::filesystem;

namespace {

using ostest::namesIn;

constexpr const char* kPrefix = "informe.";

// A child process holding a private folder with a file in it until it is let go (it then ends
// as a run does, its folder going with it) or killed; killed at the latest when the holder ends.
class Holder {
  public:
    Holder() {
        int told[2], release[2];
        if (::pipe(told) != 0 || ::pipe(release) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            {
                const os::PrivateFolder folder(kPrefix);
                testsupport::writeBytes(folder.path() / "informe.pdf", "a medias");
                const std::string path = folder.path().string();
                if (::write(told[1], path.data(), path.size()) != static_cast<ssize_t>(path.size()))
                    ::_exit(1);
                ::close(told[1]);
                char c = 0;
                if (::read(release[0], &c, 1) != 1) ::_exit(1);
            }
            ::_exit(0);
        }
        ::close(told[1]);
        ::close(release[0]);
        release_ = release[1];
        std::string path;
        char buffer[256];
        for (ssize_t n; (n = ::read(told[0], buffer, sizeof buffer)) > 0;)
            path.append(buffer, static_cast<size_t>(n));
        ::close(told[0]);
        folder_ = path;
    }
    ~Holder() {
        if (pid_ > 0) kill();
        ::close(release_);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    const fs::path& folder() const { return folder_; }
    void kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // True when the child, let go, ended well.
    bool letGo() {
        int status = 0;
        const bool ended = ::write(release_, "r", 1) == 1 && ::waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    fs::path folder_;
};

mode_t modeOf(const fs::path& file) {
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

TEST(PrivateFolder, FoldersOfKilledRunsGoAndThoseOfLivingRunsAndWhatOthersPlantedStay) {
    testsupport::HangGuard guard;
    ostest::ScratchFolder scratch;
    const fs::path temporary = scratch.path() / "tmp";
    fs::create_directory(temporary);
    const ostest::EnvGuard tmpdir("TMPDIR", temporary.c_str());
    ASSERT_EQ(fs::temp_directory_path(), temporary);

    Holder living;
    ASSERT_EQ(living.folder().parent_path(), temporary);
    Holder killed;
    ASSERT_EQ(killed.folder().parent_path(), temporary);
    killed.kill();
    ASSERT_TRUE(fs::exists(killed.folder() / "informe.pdf"));

    // Beside them, in the form of our names: a link to a folder of this user's own that would
    // pass every check if it were followed, a folder others may read, and one of a shorter name.
    const fs::path outside = scratch.write("aparte/datos.txt", "de otro").parent_path();
    fs::permissions(outside, fs::perms::owner_all);
    fs::create_symlink(outside, temporary / "informe.ab12CD");
    scratch.write("tmp/informe.XY34zw/suyo.txt", "suyo");
    fs::permissions(temporary / "informe.XY34zw", static_cast<fs::perms>(0755));
    scratch.write("tmp/informe.abc12/suyo.txt", "suyo");
    fs::permissions(temporary / "informe.abc12", fs::perms::owner_all);
    const auto outsideBefore = testsupport::treeSnapshot(outside);
    const auto plantedBefore = testsupport::treeSnapshot(temporary / "informe.XY34zw");

    {
        const os::PrivateFolder fresh(kPrefix);
        ASSERT_TRUE(fresh.ok());
        std::vector<std::string> expected{"informe.XY34zw", "informe.ab12CD", "informe.abc12",
                                          fresh.path().filename().string(),
                                          living.folder().filename().string()};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesIn(temporary), expected);
        EXPECT_EQ(ostest::ScratchFolder::readFrom(living.folder() / "informe.pdf"), "a medias");
        EXPECT_TRUE(fs::is_symlink(temporary / "informe.ab12CD"));
        EXPECT_EQ(testsupport::treeSnapshot(outside), outsideBefore);
        EXPECT_EQ(testsupport::treeSnapshot(temporary / "informe.XY34zw"), plantedBefore);
        EXPECT_EQ(modeOf(temporary / "informe.XY34zw"), 0755u);
        EXPECT_EQ(scratch.read("tmp/informe.abc12/suyo.txt"), "suyo");
    }
    // The living run, let go, takes its own folder away.
    EXPECT_TRUE(living.letGo());
    EXPECT_FALSE(fs::exists(fs::symlink_status(living.folder())));
}
