#include "platform/os/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <system_error>

#include "platform/os/paths.h"
#include "platform/os/private_folder.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"

namespace fs = std::filesystem;

namespace os {

namespace {

std::string (*installationRoot)() = nullptr;

// Closes `fd`, leaving errno as the call before the close set it.
void closeKeepingErrno(int fd) {
    const int error = errno;
    ::close(fd);
    errno = error;
}

bool isLink(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// What `path` holds below `root`, or nothing when it lies elsewhere (both absolute, normal).
std::optional<fs::path> below(const fs::path& root, const fs::path& path) {
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end() && !r->empty(); ++r, ++p)
        if (p == path.end() || *p != *r) return std::nullopt;
    fs::path rest;
    for (; p != path.end(); ++p)
        rest /= *p;
    return rest;
}

// Where the link at `link` leads, when this person may follow it there: the kernel's
// protected_symlinks rule for sticky world-writable folders, applied to every folder its group or
// others may write, sticky or not. Such a link is followed only when it is the person's own or
// the folder owner's (without the sticky bit a neighbour may move one to another name there, but
// never make it lead elsewhere); in a folder only its owner may write, any link is. Relative
// targets hang from the link's folder. The folder's mode, the link's owner and its target are read
// through descriptors of that one folder and that one link, so a link swapped in after any look at
// the name is judged as what it is. Nothing, errno ELOOP, when refused (or no longer a link).
std::optional<fs::path> followableTarget(const fs::path& link) {
    const fs::path folder = link.has_parent_path() ? link.parent_path() : fs::path(".");
    const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return std::nullopt;
    const int at = ::openat(dir, link.filename().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat holder {
    }, own{};
    std::string target(PATH_MAX, '\0');
    ssize_t length = -1;
    if (at >= 0 && ::fstat(dir, &holder) == 0 && ::fstat(at, &own) == 0 && S_ISLNK(own.st_mode) &&
        ((holder.st_mode & (S_IWGRP | S_IWOTH)) == 0 || own.st_uid == ::geteuid() ||
         own.st_uid == holder.st_uid))
        length = ::readlinkat(at, "", target.data(), target.size());
    if (at >= 0) ::close(at);
    ::close(dir);
    if (length <= 0 || static_cast<size_t>(length) >= target.size())
        return errno = ELOOP, std::nullopt;
    target.resize(static_cast<size_t>(length));
    const fs::path to = target;
    return (to.is_absolute() ? to : folder / to).lexically_normal();
}

bool matchFrom(std::string_view pattern, std::string_view name) {
    // Iterative glob with one backtracking point per "*".
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || rt::upperChar(pattern[p]) == rt::upperChar(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace

void setInstallationRoot(std::string (*source)()) {
    installationRoot = source;
}

namespace {

enum class Place { Outside, Inside, Refused };

// Where `file` lies under the installation's root, when it does: the root's folder (as written,
// or as the file system has it when the root is reached through a link) and the path below it.
struct Beneath {
    fs::path top;
    fs::path rest;
};

std::optional<Beneath> beneathRoot(const fs::path& file) {
    const std::string root = installationRoot ? installationRoot() : std::string();
    if (root.empty() || file.empty()) return std::nullopt;
    std::error_code ec;
    const fs::path place = fs::absolute(file, ec).lexically_normal();
    fs::path given = fs::absolute(resolve(root), ec).lexically_normal();
    if (!given.has_filename()) given = given.parent_path();
    for (const fs::path& top : {given, fs::weakly_canonical(given, ec)})
        if (std::optional<fs::path> rest = below(top, place); rest && !rest->empty())
            return Beneath{top, *rest};
    return std::nullopt;
}

// Where `file` lies for the installation's writers: outside it, inside it along real folders,
// or inside it through a link.
Place placeOf(const fs::path& file) {
    const std::optional<Beneath> inside = beneathRoot(file);
    if (!inside) return Place::Outside;
    fs::path walked = inside->top;
    for (const fs::path& part : inside->rest) {
        walked /= part;
        if (isLink(walked)) return Place::Refused;
    }
    return Place::Inside;
}

// open(2) of `rest` below the folder open at `top`, with no link followed at any step and
// nothing reached above it: by openat2 where the kernel has it, else folder by folder.
int openBeneath(int top, const fs::path& rest, int flags, mode_t mode) {
#ifdef SYS_openat2
    struct open_how how {};
    how.flags = static_cast<uint64_t>(flags | O_NOFOLLOW | O_CLOEXEC);
    how.mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const long opened = ::syscall(SYS_openat2, top, rest.c_str(), &how, sizeof how);
    if (opened >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(opened);
#endif
    int dir = ::fcntl(top, F_DUPFD_CLOEXEC, 0);
    fs::path::const_iterator part = rest.begin();
    for (fs::path::const_iterator last = std::prev(rest.end()); dir >= 0 && part != last; ++part) {
        const int next =
            ::openat(dir, part->c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        closeKeepingErrno(dir);
        dir = next;
    }
    if (dir < 0) return -1;
    const int fd = ::openat(dir, part->c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    closeKeepingErrno(dir);
    return fd;
}

// open(2) as the installation's rule asks: inside it, every folder below the root and the name
// itself are reached without a link (ELOOP when one stands anywhere), whatever is swapped in
// meanwhile; outside it, as `flags` say.
int openPlaced(const fs::path& file, int flags, mode_t mode) {
    const std::optional<Beneath> inside = beneathRoot(file);
    if (!inside) return ::open(file.c_str(), flags | O_CLOEXEC, mode);
    const int top = ::open(inside->top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) return -1;
    const int fd = openBeneath(top, inside->rest, flags, mode);
    closeKeepingErrno(top);
    return fd;
}

}  // namespace

bool mayWriteAt(const fs::path& file) {
    return placeOf(file) != Place::Refused;
}

bool holdsLink(const fs::path& folder) {
    if (isLink(folder)) return true;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        if (fs::is_symlink(it->symlink_status(ec))) return true;
    return false;
}

int openToWrite(const fs::path& file, int flags) {
    return openPlaced(file, flags, 0666);
}

bool writeInPlace(const fs::path& file, std::string_view bytes) {
    // Opened without waiting: a pipe planted under the name would wait for a reader for ever.
    const int fd = openToWrite(file, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const bool written = regular && writeAll(fd, bytes);
    return ::close(fd) == 0 && written;
}

bool writeAnew(const fs::path& file, std::string_view bytes) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(file, ec))) fs::remove(file, ec);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = writeAll(fd, bytes);
    return ::close(fd) == 0 && written;
}

int openRegular(const fs::path& file, int flags) {
    // Opened without waiting, and kept only once the descriptor itself shows a regular file:
    // a check of the name before the open would let a pipe be put there in between.
    const int fd = openPlaced(file, flags | O_NONBLOCK, 0666);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

namespace {

// Reads `fd` from where it stands to its end, handing each piece to `sink` (false stops it).
bool readToEnd(int fd, const std::function<bool(std::string_view)>& sink) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!sink(std::string_view(buffer, static_cast<size_t>(n)))) return false;
    }
}

}  // namespace

std::optional<std::string> readRegularFile(const fs::path& file) {
    const int fd = openRegular(file, O_RDONLY);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes(std::in_place);
    if (!readToEnd(fd, [&](std::string_view piece) { return bytes->append(piece), true; }))
        bytes.reset();
    ::close(fd);
    return bytes;
}

bool matchesWildcard(std::string_view pattern, std::string_view name) {
    if (pattern == "*" || pattern == "*.*") return true;
    if (matchFrom(pattern, name)) return true;
    // "name.*" also matches a name without any extension, as on the suite's home system.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos)
        return matchFrom(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

std::vector<DirEntry> listDirectory(std::string_view windowsPattern, ListOptions options) {
    std::vector<DirEntry> result;
    size_t cut = windowsPattern.find_last_of("\\/");
    std::string_view folderPart, namePattern;
    if (cut != std::string_view::npos) {
        folderPart = windowsPattern.substr(0, cut + 1);
        namePattern = windowsPattern.substr(cut + 1);
    } else if (windowsPattern.size() >= 2 && windowsPattern[1] == ':') {
        folderPart = windowsPattern.substr(0, 2);
        namePattern = windowsPattern.substr(2);
    } else {
        namePattern = windowsPattern;
    }
    if (namePattern.empty()) return result;
    fs::path folder = folderPart.empty() ? fs::path(".") : resolve(folderPart);
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return result;
    for (const auto& entry : it) {
        DirEntry e;
        e.name = rt::cp::utf8ToAnsi(entry.path().filename().string());
        if (e.name == "." || e.name == "..") continue;
        e.isHidden = e.name[0] == '.';
        if (e.isHidden && !options.hidden) continue;
        struct stat st {};
        if (::stat(entry.path().c_str(), &st) != 0) continue;
        e.isFolder = S_ISDIR(st.st_mode);
        if (e.isFolder && !options.folders) continue;
        if (!matchesWildcard(namePattern, e.name)) continue;
        e.path = entry.path();
        e.size = e.isFolder ? 0 : static_cast<uint64_t>(st.st_size);
        e.modified = st.st_mtime;
        e.isReadOnly = (st.st_mode & S_IWUSR) == 0;
        result.push_back(std::move(e));
    }
    std::sort(result.begin(), result.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return result;
}

int createExclusive(const fs::path& file) {
    int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

bool writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool isReadOnly(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return true;
    return (st.st_mode & S_IWUSR) == 0;
}

bool makeWritable(const fs::path& file) {
    // The permission goes to what stands at the name, never through a link: one planted in a
    // folder others may write would hand it to a file the link leads to (another person's, or
    // one of this user's they protected on purpose). The file is held open from its check to
    // its change so nothing put in its place meanwhile gets the permission either; Linux has no
    // fchmod for such a descriptor, but changes the file it names through /proc.
    const int fd = ::open(file.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool done = false;
    if (::fstat(fd, &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            errno = ELOOP;
        } else {
            const std::string held = "/proc/self/fd/" + std::to_string(fd);
            done = ::chmod(held.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
        }
    }
    closeKeepingErrno(fd);
    return done;
}

namespace {

// The temporaries replaceFileThrough makes: a short hidden name in the target's folder, so a target
// whose name is near the length limit can still be replaced. The extension keeps builders that
// add one to a bare name (the table engine) on the name they were handed.
constexpr std::string_view kTemporaryPrefix = ".~";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr size_t kTemporaryRandom = 6;  // letters and digits

// True when `name` is `prefix`, kTemporaryRandom letters and digits, then `suffix`: the form of
// the temporaries and of mkdtemp's folders.
bool isRandomName(std::string_view name, std::string_view prefix, std::string_view suffix = {}) {
    const size_t random = prefix.size();
    if (name.size() != random + kTemporaryRandom + suffix.size() ||
        name.substr(0, random) != prefix || name.substr(random + kTemporaryRandom) != suffix)
        return false;
    const std::string_view middle = name.substr(random, kTemporaryRandom);
    return std::all_of(middle.begin(), middle.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool isTemporaryName(std::string_view name) {
    return isRandomName(name, kTemporaryPrefix, kTemporarySuffix);
}

// The lock that tells a living run's temporary from an abandoned one: a byte far past any
// content, so that it meets neither the share locks of the table engine, nor its record locks,
// on a table built in the temporary.
bool lockTemporary(int fd, short type, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = std::numeric_limits<off_t>::max() - 1;
    lock.l_len = 1;
    return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0;
}

bool sameFile(int fd, const fs::path& name) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(name.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool sameFile(int fd, int other) {
    struct stat one {
    }, two{};
    return ::fstat(fd, &one) == 0 && ::fstat(other, &two) == 0 && one.st_dev == two.st_dev &&
           one.st_ino == two.st_ino;
}

// A temporary whose writer died (a kill, a power cut) is no one's: its lock went with its
// writer, while a living writer holds the lock on its own until it is renamed or removed.
// Only plain files of the temporaries' form go; a link is never followed.
void removeAbandonedTemporaries(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path entry = it->path();
        if (!isTemporaryName(entry.filename().string())) continue;
        const int fd = ::open(entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && lockTemporary(fd, F_RDLCK, false) &&
            sameFile(fd, entry))
            ::unlink(entry.c_str());
        ::close(fd);
    }
}

// The process's umask, read without changing it (umask(2) would, for every thread at once).
mode_t currentUmask() {
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return static_cast<mode_t>(mask);
    }
    // Without /proc, the strictest there is.
    return 077;
}

// A new empty temporary in `folder` under a name nobody else holds, created as open(2) creates
// files, so with the umask's permissions (mkstemp's are 0600): its descriptor, or -1.
int createNamed(const fs::path& folder, std::string& name) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 pick(seed());
    std::uniform_int_distribution<size_t> letter(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string random(kTemporaryRandom, ' ');
        for (char& c : random)
            c = kLetters[letter(pick)];
        name = (folder / (std::string(kTemporaryPrefix) + random + std::string(kTemporarySuffix)))
                   .string();
        const int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Makes a temporary in `folder` and locks it for as long as the descriptor stays open; -1
// with errno set when none can be made. Someone who may write the folder could take every new
// one away, so the attempts are counted: the write then fails rather than spinning for ever.
int lockedTemporary(const fs::path& folder, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = createNamed(folder, name);
        if (fd < 0) return -1;
        if (!lockTemporary(fd, F_WRLCK, true)) {
            closeKeepingErrno(fd);
            return -1;
        }
        // Another run may have taken it for abandoned before the lock: then it is made anew.
        if (sameFile(fd, name)) return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

}  // namespace

bool replaceFileThrough(const fs::path& linkOrFile, const std::function<bool(int)>& write,
                        AtLink atLink) {
    // A link is kept: the file it leads to is replaced, when every step is a place to write.
    // Where links are refused, one put at the name after this check is replaced by the rename,
    // never followed.
    fs::path file = linkOrFile;
    for (int hops = 0; isLink(file); ++hops) {
        if (hops == 40 || atLink == AtLink::Refuse || !mayWriteAt(file))
            return errno = ELOOP, false;
        const std::optional<fs::path> next = followableTarget(file);
        if (!next) return false;
        file = *next;
    }
    if (file.empty() || !mayWriteAt(file)) return errno = ELOOP, false;
    // Only a file is replaced: a device, a pipe or a folder of that name would lose its place
    // to the new file (a device even for root's programs).
    struct stat old {};
    const bool existed = ::stat(file.c_str(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode)) return errno = EINVAL, false;
    // A file its user may not write keeps its content, as a write into it would: someone made
    // it read-only (errno tells).
    if (existed && ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) return false;
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    removeAbandonedTemporaries(folder);
    std::string name;
    const int created = lockedTemporary(folder, name);
    if (created < 0) return false;
    // A new file has the umask's permissions. One replaced keeps its own only when it is the
    // person's, and no more of them than the umask allows: a mode planted by someone else (a
    // set-user bit, write for all) is never handed to the person's new file.
    if (existed && old.st_uid == ::geteuid())
        ::fchmod(created, old.st_mode & 0777 & ~currentUmask());
    const fs::path temporary = name;
    struct Unlock {
        int fd;
        ~Unlock() { ::close(fd); }
    } unlock{created};
    std::error_code ec;
    bool built = false;
    try {
        built = write(created);
    } catch (...) {
        fs::remove(temporary, ec);
        throw;
    }
    if (built) {
        // Whoever may write the folder may have put a link, a pipe or another file (a hard
        // link to one of theirs) at the temporary's name meanwhile: that is never flushed,
        // waited on, or renamed into the file's place.
        const int fd = openRegular(temporary, O_RDONLY | O_NOFOLLOW);
        built = fd >= 0 && sameFile(fd, created) && ::fsync(fd) == 0;
        if (fd >= 0) built = ::close(fd) == 0 && built;
    }
    if (!built || ::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        fs::remove(temporary, ec);
        errno = error;
        return false;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

ScratchFile::ScratchFile(const fs::path& file) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::string name;
    fd_ = lockedTemporary(folder, name);
    if (fd_ < 0)
        throw fs::filesystem_error("cannot make a scratch file", folder,
                                   std::error_code(errno, std::generic_category()));
    path_ = name;
}

ScratchFile::~ScratchFile() {
    std::error_code ec;
    fs::remove(path_, ec);
    ::close(fd_);
}

bool replaceFileContents(const fs::path& file, std::string_view bytes, AtLink atLink) {
    return replaceFileThrough(
        file, [&](int fd) { return writeAll(fd, bytes); }, atLink);
}

bool replaceFileWithCopy(const fs::path& file, const fs::path& source, AtLink atLink,
                         CopyBits bits) {
    return replaceFileThrough(
        file,
        [&](int fd) {
            struct stat st {};
            if (bits == CopyBits::OwnerWrites &&
                (::fstat(fd, &st) != 0 ||
                 ::fchmod(fd, (st.st_mode & 0777) | (S_IWUSR & ~currentUmask())) != 0))
                return false;
            const int from = openRegular(source, O_RDONLY);
            if (from < 0) return false;
            const bool copied =
                readToEnd(from, [&](std::string_view piece) { return writeAll(fd, piece); });
            ::close(from);
            return copied;
        },
        atLink);
}

namespace {

using BeforeRemoving = std::function<void(const fs::path&)>;

bool emptyFolder(int dir, const fs::path& shown, const BeforeRemoving& before);

// Removes the entry `name` of the folder open at `dir` (`shown` is its path, for `before` only),
// with everything in it when it is a folder: that is opened from `dir` without following a link,
// so a folder swapped for a link at any moment goes as a link, and what a link leads to is never
// reached. False, errno set, when something stays; a name already gone counts as removed.
bool removeEntry(int dir, const char* name, const fs::path& shown, const BeforeRemoving& before) {
    // O_DIRECTORY refuses a pipe or a device during the look-up, before any open of it.
    const int inner = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    bool removed = true;
    int flags = 0;
    if (inner >= 0) {
        removed = emptyFolder(inner, shown, before);
        closeKeepingErrno(inner);
        flags = AT_REMOVEDIR;
    } else if (errno != ENOTDIR && errno != ELOOP) {
        return errno == ENOENT;
    }
    if (before) before(shown);
    if (::unlinkat(dir, name, flags) == 0 || errno == ENOENT) return removed;
    // The folder emptied was swapped meanwhile for something else, which goes as it is.
    if (flags == AT_REMOVEDIR && errno == ENOTDIR &&
        (::unlinkat(dir, name, 0) == 0 || errno == ENOENT))
        return removed;
    return false;
}

// Empties the folder open at `dir` through the descriptor: what is inside is removed by its name
// in the folder, a link as a link, never followed. True when nothing is left.
bool emptyFolder(int dir, const fs::path& shown, const BeforeRemoving& before) {
    // A descriptor of its own to read the folder through (closedir closes it).
    const int listing = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0) ::close(listing);
        return false;
    }
    bool emptied = true;
    int error = 0;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!removeEntry(dir, entry->d_name, shown / entry->d_name, before)) {
            if (emptied) error = errno;
            emptied = false;
        }
    }
    ::closedir(entries);
    errno = error;
    return emptied;
}

// Removes the folder open at `dir`, with everything in it, from `path`, while that still names it.
void removeFolder(int dir, const fs::path& path) {
    if (emptyFolder(dir, path, {}) && sameFile(dir, path)) ::rmdir(path.c_str());
}

// A private folder whose run died (a kill, a power cut) is no one's: its lock went with its run,
// while a living run holds the lock on its own until it removes it. Only this user's folders
// of the form and permissions mkdtemp gives under `prefix` go, checked and locked through a
// descriptor of the folder itself: nothing others plant in the temporary folder (a link, a
// folder of theirs or with other permissions) is followed or removed.
void removeAbandonedFolders(const fs::path& temporary, const std::string& prefix) {
    std::error_code ec;
    for (fs::directory_iterator it(temporary, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path entry = it->path();
        if (!isRandomName(entry.filename().string(), prefix)) continue;
        const int fd = ::open(entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & 07777) == S_IRWXU && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            removeFolder(fd, entry);
        ::close(fd);
    }
}

}  // namespace

bool removeTree(const fs::path& path, const std::function<void(const fs::path&)>& beforeRemoving) {
    const fs::path named = path.has_filename() ? path : path.parent_path();
    const fs::path parent = named.has_parent_path() ? named.parent_path() : fs::path(".");
    const int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return errno == ENOENT;
    const bool removed = removeEntry(dir, named.filename().c_str(), named, beforeRemoving);
    closeKeepingErrno(dir);
    return removed;
}

PrivateFolder::PrivateFolder(const std::string& prefix) {
    std::error_code ec;
    const fs::path temporary = fs::temp_directory_path(ec);
    if (ec) return;
    removeAbandonedFolders(temporary, prefix);
    // Another run's sweep may take the new folder for abandoned before it is locked: then it is
    // made anew.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = (temporary / (prefix + "XXXXXX")).string();
        if (!::mkdtemp(name.data())) return;
        const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            ::rmdir(name.c_str());
            continue;
        }
        // A file system that takes no such lock keeps every sweep from taking it too.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        if (sameFile(fd, name)) {
            fd_ = fd;
            path_ = name;
            return;
        }
        ::close(fd);
    }
}

PrivateFolder::~PrivateFolder() {
    const int error = errno;
    if (fd_ >= 0) {
        removeFolder(fd_, path_);
        ::close(fd_);
    }
    errno = error;
}

bool replaceFileBuiltApart(const fs::path& file, const std::string& name,
                           const std::function<bool(const fs::path&)>& build) {
    const PrivateFolder work(name + ".");
    if (!work.ok()) return false;
    const fs::path built = work.path() / name;
    return build(built) && replaceFileWithCopy(file, built);
}

FolderLock::FolderLock(const fs::path& folder, const std::function<void()>& whileWaiting)
    : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX | (whileWaiting ? LOCK_NB : 0)) != 0) {
        if (errno == EWOULDBLOCK && whileWaiting)
            whileWaiting();
        else if (errno != EINTR)
            break;
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace os
