/*
 * Makes changes to files fail on demand and describes what they leave behind. While a FaultyDisk
 * lives, `before` sees each file change the engine announces, counts it, and ends the process or
 * cuts a write short when its limit is reached. runKilledBefore runs work under such a disk in a
 * forked child and learns the outcome from the exit status alone. runOnSmallDisk needs no fault
 * layer: its child mounts a real tmpfs over the folder, so the contents are copied aside first,
 * then in, and out again before the child ends. tableState and dbfcheckProblems turn the surviving
 * files into text to compare.
 */
#include "tests/platform/dbf/faulty_disk.h"

#include "platform/dbf/work_area.h"
#include "platform/runtime/strings.h"
#include "tests/platform/dbf/dbf_test_support.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace dbf::testing {

namespace fs = std::filesystem;

FaultyDisk::FaultyDisk(uint64_t killBefore, uint64_t room)
    : previous_(dbf::setFaultLayer(this)), killBefore_(killBefore), room_(room) {}

// The earlier layer comes back, so disks may nest if they are destroyed in the reverse order of
// their making.
FaultyDisk::~FaultyDisk() {
    dbf::setFaultLayer(previous_);
}

// Returns how many of the n bytes may go through; for a write, fewer than n means the disk is
// full.
size_t FaultyDisk::before(dbf::FileChange change, const fs::path& file, uint64_t offset, size_t n,
                          uint64_t sizeNow) {
    // Counting comes first, so changes are numbered from 1 and a killBefore of 0 matches none.
    // _exit runs no destructors and flushes no buffers, much like a kill.
    if (++changes_ == killBefore_) ::_exit(kKilledStatus);
    std::error_code ec;
    if (change == dbf::FileChange::Rename && fs::is_directory(fs::symlink_status(file, ec)))
        folderMoves_.push_back(changes_);
    // A process that dies or a disk that fills up loses nothing a sync would have kept: the
    // syncs are counted as changes but skip the real disk, which keeps these tests fast.
    if (change == dbf::FileChange::Sync) return 0;
    // Cutting a file gives its room back, as on a real disk: a rollback may need it again.
    if (change == dbf::FileChange::Truncate && offset < sizeNow) {
        // Signed, because cutting a file that was there before the work takes it below zero: from
        // 0, cutting 1000 bytes to 200 gives -800, and growing by 500 afterwards sets no peak.
        inUse_ -= static_cast<int64_t>(sizeNow - offset);
        if (room_ != UINT64_MAX) room_ += sizeNow - offset;
    }
    if (change != dbf::FileChange::Write) return n;
    const uint64_t end = offset + n;
    if (end <= sizeNow) return n;
    const uint64_t growth = end - sizeNow;
    if (growth <= room_) {
        // UINT64_MAX means no limit and must stay as it is, or a later truncation would add to it
        // and wrap round.
        if (room_ != UINT64_MAX) room_ -= growth;
        grown_ += growth;
        steps_.push_back(grown_);
        inUse_ += static_cast<int64_t>(growth);
        if (inUse_ > 0 && (peaks_.empty() || static_cast<uint64_t>(inUse_) > peaks_.back()))
            peaks_.push_back(static_cast<uint64_t>(inUse_));
        return n;
    }
    // Full: what fits before the end of the room is written, then the write fails.
    const uint64_t fits = sizeNow + room_ > offset ? sizeNow + room_ - offset : 0;
    // With a file of 1000 bytes, 30 of room and 100 to write at 950, fits is 80: 50 overwrite and
    // 30 grow the file. The room is gone even if fits is 0, so later growth fails until a file is
    // cut.
    grown_ += room_;
    room_ = 0;
    return static_cast<size_t>(std::min<uint64_t>(fits, n));
}

bool runKilledBefore(uint64_t n, const std::function<void()>& work) {
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Made in the child, so the parent's fault layer and counts are untouched.
        FaultyDisk disk(n);
        try {
            work();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kKilledStatus) return true;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return false;
    throw std::runtime_error("the work failed in its own way before change " + std::to_string(n) +
                             " (status " + std::to_string(status) + ")");
}

namespace {

bool writeText(const char* file, const std::string& text) {
    const int fd = ::open(file, O_WRONLY);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// A mount namespace of this process's own: as root directly, otherwise inside a user namespace
// that maps this user to root.
bool ownMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) {
        // Read before the user namespace is entered: until the maps are written, the ids seen
        // inside it are not the real ones.
        const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        // An unprivileged process may write gid_map only after setgroups is denied.
        writeText("/proc/self/setgroups", "deny");
        if (!writeText("/proc/self/uid_map", "0 " + uid + " 1") ||
            !writeText("/proc/self/gid_map", "0 " + gid + " 1"))
            return false;
    }
    // Without private propagation, the tmpfs mounted later could show up outside this namespace.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

void copyContents(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from))
        fs::copy(e.path(), to / e.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

}  // namespace

bool runOnSmallDisk(const fs::path& folder, uint64_t bytes, const fs::path& copyOut,
                    const std::function<void()>& work) {
    // A sibling, such as "t.stash" beside "t": anything inside the folder would be hidden by the
    // mount.
    const fs::path stash = fs::path(folder).concat(".stash");
    fs::remove_all(stash);
    copyContents(folder, stash);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (!ownMountNamespace()) ::_exit(3);
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) ::_exit(3);
        try {
            copyContents(stash, folder);
        } catch (...) {
            ::_exit(4);
        }
        try {
            work();
        } catch (...) {
            // A full disk may end the work with an error; what it left is looked at outside.
        }
        // The tmpfs vanishes with the child's namespace, so its contents must be saved here, not
        // by the parent.
        try {
            copyContents(folder, copyOut);
        } catch (...) {
            ::_exit(5);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Removed before the status is judged, so the throw below leaves no stash behind.
    fs::remove_all(stash);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) return false;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the run on a small disk failed (status " +
                                 std::to_string(status) + ")");
    return true;
}

std::string tableState(const fs::path& table) {
    dbf::WorkArea w;
    w.open(table, true, false);
    std::string out = "records " + std::to_string(w.lastRec()) + "\n";
    w.setOrder(0);
    for (uint32_t r = 1; r <= w.lastRec(); ++r) {
        w.goTo(r);
        out += w.deleted() ? "*" : " ";
        for (int f = 1; f <= w.fCount(); ++f)
            out += rt::asText(w.fieldGet(f)) + "|";
        out += "\n";
    }
    for (int o = 1; o <= w.orderCount(); ++o) {
        // Gives a line such as "NAME: 3 1 2", the record numbers in that tag's order.
        w.setOrder(o);
        out += w.orderName(o) + ":";
        for (w.goTop(); !w.eof(); w.skip())
            out += " " + std::to_string(w.recNo());
        out += "\n";
    }
    w.close();
    return out;
}

std::string dbfcheckProblems(const fs::path& table) {
    const char* bin = std::getenv("SUITE_BINARY_DIR");
    const fs::path tool = fs::path(bin ? bin : ".") / "tools" / "dbfcheck";
    const CommandResult r = run("'" + tool.string() + "' '" + table.string() + "' 2>&1");
    return WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0 ? "" : r.output;
}

}  // namespace dbf::testing
