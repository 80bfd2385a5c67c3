/*
 * Recovery's checks on names and paths, and its ways of reporting what it won't act on. Names are
 * judged as text alone, while paths are looked up with lstat(), so a link is seen as itself and
 * not as its target. A file opened here can be checked against its path again later, since the
 * name may have come to mean another file in between. Problems end either in a logged warning,
 * after which the caller goes on, or in a raised error.
 */
#include "platform/dbf/recovery_files.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/files.h"
#include "platform/runtime/error.h"

namespace dbf {

namespace fs = std::filesystem;

namespace {

// True when `ext` is one of `exts`, in any letter case.
bool oneOf(std::string_view ext, std::initializer_list<const char*> exts) {
    // strcasecmp() needs a terminated string, which a view into a longer name may not be.
    const std::string e(ext);
    for (const char* own : exts)
        if (strcasecmp(e.c_str(), own) == 0) return true;
    return false;
}

}  // namespace

bool isOwnFileName(std::string_view name, std::string_view base, std::string_view tableName) {
    // The explicit length 2 keeps the NUL in the searched set; without it the literal would end
    // after the slash. A NUL let through would cut the strcasecmp() comparisons short.
    if (name.empty() || name == "." || name == ".." || base.empty() ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
        return false;
    if (name == base || name == tableName) return true;
    // Four is the dot and a three-letter extension: for base "orders" (6), "ORDERS.FPT" has 10
    // characters and its dot at index 6.
    if (name.size() != base.size() + 4 || name[base.size()] != '.') return false;
    const std::string stem(name.substr(0, base.size()));
    if (strcasecmp(stem.c_str(), std::string(base).c_str()) != 0) return false;
    return oneOf(name.substr(base.size() + 1), {"dbf", "fpt", "dbt", "cdx"});
}

bool isTableFileName(std::string_view name) {
    // The last dot counts, so "a.b.cdx" is tested as "cdx".
    const size_t dot = name.rfind('.');
    return dot != std::string_view::npos &&
           oneOf(name.substr(dot + 1), {"dbf", "fpt", "dbt", "cdx", "mdx"});
}

bool isThere(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool isRegularFile(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

File openRegularFile(const fs::path& path, bool writable, const std::string& operation) {
    const int fd = os::openRegular(path, (writable ? O_RDWR : O_RDONLY) | O_NOFOLLOW);
    if (fd < 0) {
        // Saved at once, as building the message could overwrite errno.
        const int err = errno;
        // A link (ELOOP), what is no file (EINVAL) or a name gone meanwhile is nothing to open;
        // a refusal is an error.
        if (err == ENOENT || err == ELOOP || err == ENOTDIR || err == ENXIO || err == EINVAL)
            return File();
        raise(kGenOpen, "cannot open " + path.string(), operation, path, osCodeOf(err));
    }
    return File::adopt(fd, path);
}

bool stillNamed(const File& file, const fs::path& path) {
    struct stat held {
    }, named{};
    // Inode numbers are unique only within one device, so both must match. Failure of either call
    // counts as no longer named.
    return ::fstat(file.fd(), &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           held.st_ino == named.st_ino && held.st_dev == named.st_dev;
}

void reportLeftAlone(const fs::path& file, const std::string& why) {
    rt::ErrorInfo info;
    info.genCode = kGenCorruption;
    info.severity = rt::Severity::Warning;
    info.description = "recovery file left alone: " + why;
    info.operation = "RECOVER";
    info.fileName = file.string();
    rt::logHandledError(info);
}

void refuseUnfinished(const fs::path& table, const fs::path& found, Unfinished why) {
    const std::string what =
        table.filename().string() + " holds a write cut short (" + found.filename().string() + ")";
    switch (why) {
        case Unfinished::InUse:
            raise(kGenUnfinished, what + ": another open has it; undone once it has gone", "OPEN",
                  table, kOsLockViolation);
        case Unfinished::NoRight:
            raise(kGenUnfinished, what + ": undone by an open with the right to write its files",
                  "OPEN", table, rt::kOsAccessDenied);
        case Unfinished::Pending:
            // Leaves the switch for the raise below, which gives no system code.
            break;
    }
    raise(kGenUnfinished,
          what + ": an open for writing, with no other open of the table, undoes it", "OPEN",
          table);
}

}  // namespace dbf
