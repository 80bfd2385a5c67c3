// The export's template script run where others may plant names: the folder of the database
// one others may write (as an office shares tmp/), someone there swapping the names the script
// makes for links or pipes while it runs, and a database they planted with every permission bit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/runtime/strings.h"
#include "tests/merge/merge_test_support.h"
#include "tests/support/another_user.h"
#include "tests/support/command_output.h"
#include "tests/support/hang_guard.h"
#include "tests/support/tree_snapshot.h"

namespace merge::testing {
namespace {

// One table with one row, in the data file's form.
constexpr std::string_view kData =
    "TB=Clientes\r\nCT=\"\"\"CREATE TABLE Clientes (\r\n NUMERO INTEGER PRIMARY KEY,\r\n NOMBRE "
    "TEXT\r\n)\r\n\"\"\"\r\nNC=2:NUMERO,NOMBRE\r\nNR=1\r\nDN=7\r\nDB=Pe\xF1"
    "a\r\nCR=\r\n";

// Someone who may write the folder: at the `at`th event on a name the script makes there (its
// creation, an open, a change of its bits...), that name goes aside and a link to `to` (or a
// pipe) takes its place, once per run.
class Planter {
  public:
    Planter(const fs::path& folder, const std::string& prefix, int at, const fs::path& to)
        : folder_(folder), prefix_(prefix), at_(at), to_(to) {
        watch_ = ::inotify_init1(IN_CLOEXEC);
        stop_ = ::eventfd(0, EFD_CLOEXEC);
        ::inotify_add_watch(watch_, folder.c_str(), IN_ALL_EVENTS);
        thread_ = std::thread([this] { run(); });
    }
    ~Planter() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stop_, &one, sizeof one);
        thread_.join();
        ::close(watch_);
        ::close(stop_);
    }
    bool swapped() const { return swapped_; }

  private:
    void run() {
        int seen = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            pollfd fds[] = {{watch_, POLLIN, 0}, {stop_, POLLIN, 0}};
            ::poll(fds, 2, -1);
            if (fds[1].revents) return;
            const ssize_t got = ::read(watch_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                const std::string name = event->len ? event->name : "";
                if (swapped_ || !name.starts_with(prefix_) || !name.ends_with(".tmp") ||
                    name == prefix_ + "AAAAAAAA.tmp" || ++seen != at_)
                    continue;
                const fs::path path = folder_ / name;
                if (::rename(path.c_str(), (folder_ / "apartado").c_str()) != 0) continue;
                swapped_ = to_.empty() ? ::mkfifo(path.c_str(), 0666) == 0
                                       : ::symlink(to_.c_str(), path.c_str()) == 0;
            }
        }
    }
    fs::path folder_;
    std::string prefix_;
    int at_;
    fs::path to_;
    int watch_ = -1, stop_ = -1;
    std::atomic<bool> swapped_ = false;
    std::thread thread_;
};

class DatabaseScriptTest : public MergeTest {
  protected:
    // The template filled in for `database`, run under `mask`; the result file's text.
    std::string runScript(const fs::path& database, mode_t mask) {
        const fs::path own = scratch.path() / "propio";
        fs::create_directories(own);
        testsupport::writeBytes(own / "datos.dat", std::string(kData));
        std::string script = read(sourceFolder() / "bin/mdb.pyt");
        const std::pair<std::string, std::string> values[] = {
            {"{NUMDBFS}", "1"},
            {"{FICHMDB}", database.string()},
            {"{FICHDAT}", (own / "datos.dat").string()},
            {"{ERROR}", (own / "resultado").string()},
            {"{CAPTION}", "e"},
            {"{CANCELAR}", "Cancelar"}};
        for (const auto& [placeholder, value] : values)
            script = rt::strTran(script, placeholder, value);
        testsupport::writeBytes(own / "mdb.py", script);
        fs::remove(own / "resultado");
        const pid_t child = ::fork();
        if (child == 0) {
            ::umask(mask);
            ::execl("/usr/bin/python3", "python3", (own / "mdb.py").c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return fs::exists(own / "resultado") ? read(own / "resultado") : "";
    }
};

// Case: what is planted at the database's name and what the temporary's name is swapped for.
struct Planted {
    mode_t mask;
    bool ownedByThePerson;  // the planted database, 4777 either way
    bool pipe;              // else a link to the person's private file
};

TEST_F(DatabaseScriptTest, NamesSwappedWhileItRunsLeadNothingOutAndGiveNoPlantedBits) {
    const testsupport::HangGuard guard(300);
    const fs::path shared = scratch.path() / "tmp";
    const fs::path privateFolder = scratch.path() / "privado";
    fs::create_directories(shared);
    fs::create_directories(privateFolder);
    ::chmod(shared.c_str(), 02777);
    ::chmod(privateFolder.c_str(), 0700);
    testsupport::writeBytes(privateFolder / "secreto", "solo mio");
    ::chmod((privateFolder / "secreto").c_str(), 0600);
    const auto before = testsupport::treeSnapshot(privateFolder);
    const fs::path database = shared / "e.db";
    const Planted cases[] = {{022, false, false}, {022, true, false}, {077, false, true},
                             {077, true, true},   {022, false, true}, {077, false, false}};
    int swaps = 0;
    for (const Planted& c : cases) {
        for (int at = 1; at <= 6; ++at) {
            const std::string what =
                "umask " + std::to_string(c.mask) + (c.ownedByThePerson ? " own" : " planted") +
                (c.pipe ? " pipe" : " link") + " at event " + std::to_string(at);
            for (const auto& e : fs::directory_iterator(shared))
                fs::remove(e.path());
            ::mkfifo((shared / "e.db.AAAAAAAA.tmp").c_str(), 0666);
            testsupport::writeBytes(database, "plantado");
            ::chmod(database.c_str(), 04777);
            if (!c.ownedByThePerson) {
                ASSERT_EQ(
                    ::chown(database.c_str(), testsupport::kAnotherUser, testsupport::kAnotherUser),
                    0);
            }
            std::string result;
            {
                const Planter planter(shared, "e.db.", at,
                                      c.pipe ? fs::path() : privateFolder / "secreto");
                result = runScript(database, c.mask);
                swaps += planter.swapped();
            }
            EXPECT_EQ(result, "N") << what;
            EXPECT_EQ(testsupport::treeSnapshot(privateFolder), before) << what;
            struct stat st {};
            ASSERT_EQ(::stat((privateFolder / "secreto").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0600u) << what;
            ASSERT_EQ(::lstat(database.c_str(), &st), 0) << what;
            EXPECT_TRUE(S_ISREG(st.st_mode)) << what;
            EXPECT_EQ(st.st_uid, ::geteuid()) << what;
            const mode_t expected = (c.ownedByThePerson ? 0777 : 0666) & ~c.mask;
            EXPECT_EQ(st.st_mode & 07777, expected) << what;
            EXPECT_EQ(testsupport::commandOutput("sqlite3 '" + database.string() +
                                                 "' 'SELECT NUMERO, hex(NOMBRE) FROM Clientes'"),
                      "7|5065C3B161\n")
                << what;
            // Nothing of the run stays in the shared folder but the database.
            for (const auto& e : fs::directory_iterator(shared)) {
                const std::string name = e.path().filename().string();
                EXPECT_TRUE(name == "e.db" || name == "e.db.AAAAAAAA.tmp" || name == "apartado" ||
                            !fs::is_directory(fs::symlink_status(e.path())))
                    << what << ": " << name;
            }
            if (HasFailure()) return;
        }
    }
    // The planter did get its swaps in.
    EXPECT_GT(swaps, 12);
}

}  // namespace
}  // namespace merge::testing
