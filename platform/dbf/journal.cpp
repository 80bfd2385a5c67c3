#include "platform/dbf/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <system_error>

#include "platform/dbf/recovery_files.h"
#include "platform/os/files.h"
#include "platform/runtime/error.h"

namespace dbf {

namespace fs = std::filesystem;

uint32_t fnv1a(const char* p, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(p[i]);
        h *= 16777619u;
    }
    return h;
}

namespace {

constexpr char kMagic[8] = {'D', 'B', 'F', 'J', 'R', 'N', 'L', '1'};
constexpr uint64_t kPiece = 512;
// The most pieces one save takes ahead of the write that asks for it (8 MB).
constexpr uint64_t kMostAhead = 16384;
// The first length of a file the batch creates.
constexpr uint64_t kAbsent = ~uint64_t{0};

void put(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

// Reads what put() wrote; false past the end.
struct Reader {
    const std::string& s;
    size_t at = 0;
    bool get(uint64_t& v, int bytes) {
        if (at + static_cast<size_t>(bytes) > s.size()) return false;
        v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint64_t{static_cast<unsigned char>(s[at + static_cast<size_t>(i)])} << (8 * i);
        at += static_cast<size_t>(bytes);
        return true;
    }
    bool text(std::string& out) {
        uint64_t n = 0;
        if (!get(n, 2) || at + n > s.size()) return false;
        out = s.substr(at, n);
        at += n;
        return true;
    }
};

struct Header {
    std::string mark;
    std::vector<std::string> names;
    std::vector<uint64_t> lengths;
    size_t end = 0;  // where the records begin
};

std::string encodeHeader(const std::string& mark, const std::vector<std::string>& names,
                         const std::vector<uint64_t>& lengths) {
    std::string h(kMagic, sizeof kMagic);
    put(h, mark.size(), 2);
    h += mark;
    put(h, names.size(), 1);
    for (size_t i = 0; i < names.size(); ++i) {
        put(h, names[i].size(), 2);
        h += names[i];
        put(h, lengths[i], 8);
    }
    put(h, fnv1a(h.data(), h.size()), 4);
    return h;
}

// False when the header is incomplete or damaged: the journal was cut before its batch
// changed anything.
bool decodeHeader(const std::string& bytes, Header& h) {
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return false;
    Reader r{bytes, sizeof kMagic};
    uint64_t count = 0;
    if (!r.text(h.mark) || !r.get(count, 1)) return false;
    for (uint64_t i = 0; i < count; ++i) {
        std::string name;
        uint64_t length = 0;
        if (!r.text(name) || !r.get(length, 8)) return false;
        h.names.push_back(std::move(name));
        h.lengths.push_back(length);
    }
    const size_t covered = r.at;
    uint64_t sum = 0;
    if (!r.get(sum, 4) || sum != fnv1a(bytes.data(), covered)) return false;
    h.end = r.at;
    return true;
}

std::string readAll(const File& f) {
    std::string bytes(static_cast<size_t>(f.size()), '\0');
    bytes.resize(f.readAt(0, bytes.data(), bytes.size()));
    return bytes;
}

// The journals a commit mark lists, as paths.
std::vector<fs::path> listedJournals(const fs::path& mark) {
    File m = openRegularFile(mark, false, "RECOVER");
    if (!m.isOpen()) return {};
    const std::string listed = readAll(m);
    std::vector<fs::path> out;
    size_t at = 0;
    while (at < listed.size()) {
        size_t end = listed.find('\n', at);
        if (end == std::string::npos) end = listed.size();
        if (end > at)
            out.push_back((mark.parent_path() / listed.substr(at, end - at)).lexically_normal());
        at = end + 1;
    }
    return out;
}

// One saved piece of a journal's records: `length` bytes at `data` in the journal, to go back
// at `offset` of file `slot`.
struct Saved {
    size_t slot;
    uint64_t offset;
    size_t data, length;
};

// The records of a journal whose header is `h`, up to the first one cut short by a crash.
std::vector<Saved> savedPieces(const std::string& bytes, const Header& h) {
    std::vector<Saved> out;
    Reader r{bytes, h.end};
    for (;;) {
        const size_t start = r.at;
        uint64_t slot = 0, offset = 0, length = 0, sum = 0;
        if (!r.get(slot, 1) || !r.get(offset, 8) || !r.get(length, 4)) break;
        if (slot >= h.names.size() || r.at + length > bytes.size()) break;
        const size_t data = r.at;
        r.at += length;
        if (!r.get(sum, 4) || sum != fnv1a(bytes.data() + start, data + length - start)) break;
        out.push_back({static_cast<size_t>(slot), offset, data, static_cast<size_t>(length)});
    }
    return out;
}

// Why putting the pieces back would write where the batch never wrote: "" when each lies
// below its file's first length (a batch saves nothing else) and within what the file holds
// now plus all the journal brings back for it, so a journal planted in the folder can make no
// file larger than the journal itself does.
std::string strayPieces(const std::vector<Saved>& pieces, const Header& h, const fs::path& dir) {
    std::vector<uint64_t> brought(h.names.size(), 0);
    for (const Saved& p : pieces)
        brought[p.slot] += p.length;
    for (const Saved& p : pieces) {
        const uint64_t first = h.lengths[p.slot];
        if (first == kAbsent) return "it saves bytes of " + h.names[p.slot] + ", which it creates";
        struct stat st {};
        const uint64_t now =
            ::lstat((dir / h.names[p.slot]).c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
        const uint64_t reach = std::min(first, now + brought[p.slot]);
        if (p.length > reach || p.offset > reach - p.length)
            return "it writes " + h.names[p.slot] + " at " + std::to_string(p.offset) + ", past " +
                   std::to_string(reach);
    }
    return {};
}

// Writes back what the journal saved and cuts each file to its first length, then removes the
// journal. `journal` is open on the journal file; its files are opened only as regular files
// of their own names, never through a link. A journal whose pieces do not check out is left
// alone and reported.
void restore(File& journal) {
    const std::string bytes = readAll(journal);
    const fs::path dir = journal.path().parent_path();
    Header h;
    if (decodeHeader(bytes, h)) {
        const std::vector<Saved> pieces = savedPieces(bytes, h);
        if (const std::string why = strayPieces(pieces, h, dir); !why.empty()) {
            reportLeftAlone(journal.path(), why);
            return;
        }
        std::map<size_t, File> files;
        auto target = [&](size_t slot) -> File* {
            auto it = files.find(slot);
            if (it != files.end()) return &it->second;
            if (h.lengths[slot] == kAbsent) return nullptr;
            File f = openRegularFile(dir / h.names[slot], true, "RECOVER");
            return f.isOpen() ? &files.emplace(slot, std::move(f)).first->second : nullptr;
        };
        for (const Saved& p : pieces)
            if (File* f = target(p.slot)) f->writeAt(p.offset, bytes.data() + p.data, p.length);
        for (size_t slot = 0; slot < h.names.size(); ++slot) {
            if (h.lengths[slot] == kAbsent) {
                removeFile(dir / h.names[slot]);
                continue;
            }
            File* f = target(slot);
            if (!f) continue;
            if (f->size() > h.lengths[slot]) f->truncate(h.lengths[slot]);
            f->sync();
        }
    }
    removeFile(journal.path());
    syncFolder(dir);
    // The batch's commit mark goes once no journal of the batch is left to be rolled back.
    if (!h.mark.empty()) {
        const fs::path mark = (dir / h.mark).lexically_normal();
        for (const fs::path& j : listedJournals(mark))
            if (isThere(j)) return;
        removeFile(mark);
        syncFolder(mark.parent_path());
    }
}

// A commit mark's name as a batch makes it: "~batch<process>-<time>.mrk".
bool isMarkName(const std::string& name) {
    constexpr std::string_view head = "~batch", tail = ".mrk";
    if (name.size() <= head.size() + tail.size() || !name.starts_with(head) ||
        !name.ends_with(tail))
        return false;
    for (size_t i = head.size(); i < name.size() - tail.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])) && name[i] != '-') return false;
    return true;
}

// A journal found on the disk, with the locks that keep every other open away while its batch
// is undone: the journal's own (a batch holds it while it runs) and its table's share lock.
struct Found {
    enum Kind {
        Absent,     // no journal
        Running,    // its batch runs (in this process or another)
        Busy,       // cut short, but others have its table open: undone once they have gone
        Ignored,    // done with (cut before its batch changed anything, or committed), or
                    // left alone as not this engine's and reported
        Unfinished  // cut short, and it checks out: to be undone
    } kind = Absent;
    fs::path path;
    File journal;
    File table;
    Header header;
    bool removable = false;  // done with: a read-write open removes it
    fs::path mark;           // the batch's commit mark, "" when the journal alone decides
};

// Why the journal's header does not check out: "" when every file it names is a regular file
// of its own table, and its commit mark is named as a batch names one.
std::string strayIn(const Header& h, const fs::path& path, const std::string& tableName) {
    const std::string base = path.stem().string();
    for (size_t i = 0; i < h.names.size(); ++i) {
        const std::string& name = h.names[i];
        if (!isOwnFileName(name, base, tableName)) return "it names " + name;
        // A batch creates only the plain file a journal of its own is named after; a table's
        // files (its index above all) are never the journal's to remove.
        if (h.lengths[i] == kAbsent && (name != base || isTableFileName(name)))
            return "it would remove " + name;
        const fs::path file = path.parent_path() / name;
        if (isThere(file) && !isRegularFile(file)) return name + " is a link or not a file";
    }
    if (!h.mark.empty() &&
        (fs::path(h.mark).is_absolute() || !isMarkName(fs::path(h.mark).filename().string())))
        return "its commit mark is " + h.mark;
    return {};
}

// Looks at the journal at `path` without changing anything: what it is, and for one to be
// undone, its locks. `tableName`: the table's own name, when it is the table's journal;
// `batchMark`: the mark of the batch it must belong to, when a mark listed it.
Found examine(const fs::path& path, const std::string& tableName, const fs::path& batchMark) {
    Found f;
    f.path = path;
    if (!isThere(path)) return f;
    f.kind = Found::Ignored;
    f.journal = openRegularFile(path, false, "RECOVER");
    if (!f.journal.isOpen()) {
        if (isThere(path)) reportLeftAlone(path, "it is a link or not a file");
        return f;
    }
    // Its batch is running; or the lock was had only after the batch removed it (and perhaps
    // another began): not ours to look at.
    if (!f.journal.lockShare(true) || !stillNamed(f.journal, path)) {
        f.kind = Found::Running;
        return f;
    }
    // Cut before its batch changed anything.
    f.removable = true;
    const std::string bytes = readAll(f.journal);
    if (!decodeHeader(bytes, f.header)) return f;
    f.removable = false;
    const Header& h = f.header;
    if (const std::string why = strayIn(h, path, tableName); !why.empty()) {
        reportLeftAlone(path, why);
        return f;
    }
    if (const std::string why = strayPieces(savedPieces(bytes, h), h, path.parent_path());
        !why.empty()) {
        reportLeftAlone(path, why);
        return f;
    }
    if (!h.mark.empty()) f.mark = (path.parent_path() / h.mark).lexically_normal();
    if (!batchMark.empty() && f.mark != batchMark) {
        reportLeftAlone(path, "its commit mark is not the one that lists it");
        return f;
    }
    if (!h.mark.empty()) {
        if (!isThere(f.mark)) {
            f.removable = true;  // the batch committed; only its journal was left
            return f;
        }
        if (!isRegularFile(f.mark)) {
            reportLeftAlone(path,
                            "its commit mark " + f.mark.string() + " is a link or not a file");
            return f;
        }
    }
    // Undoing the batch under another open of the table would pull the files from under it.
    f.kind = Found::Unfinished;
    if (!h.names.empty()) {
        f.table = openRegularFile(path.parent_path() / h.names.front(), false, "RECOVER");
        if (f.table.isOpen() && !f.table.lockShare(true)) f.kind = Found::Busy;
    }
    return f;
}

// True when this process may put back what the journal saved and remove it: every file of the
// journal that is there, and the folders of the journal and of its batch's mark, can be written
// (by the rights it runs with, on a file system that is not read-only).
bool mayUndo(const Found& f) {
    auto writable = [](const fs::path& p) {
        return ::faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) == 0;
    };
    const fs::path dir = f.path.parent_path();
    if (!writable(dir) || (!f.mark.empty() && !writable(f.mark.parent_path()))) return false;
    for (size_t i = 0; i < f.header.names.size(); ++i) {
        const fs::path file = dir / f.header.names[i];
        if (f.header.lengths[i] != kAbsent && isThere(file) && !writable(file)) return false;
    }
    return true;
}

// Opens the journal's file for a new batch, locked before its header is written: a recovery
// that gets to the file first finds it empty and may remove it, so it is opened again then.
// A link under the journal's name goes (the journal is written nowhere else); a journal of a
// batch cut short that is still to be undone stays, and the new batch is refused.
File openForBatch(const fs::path& path, const fs::path& table) {
    for (int tries = 0;; ++tries) {
        const int fd = os::openRegular(path, O_RDWR | O_CREAT | O_NOFOLLOW);
        if (fd < 0 && errno == ELOOP) {
            // Someone who may write the folder could plant a new link each time it goes: the
            // attempts are counted, and the batch then fails rather than going on for ever.
            if (tries == 200)
                raise(kGenCreate, path.string() + " keeps being a link", "BEGIN", path,
                      osCodeOf(ELOOP));
            removeFile(path);
            continue;
        }
        if (fd < 0)
            raise(kGenCreate, "cannot create " + path.string(), "BEGIN", path, osCodeOf(errno));
        File f = File::adopt(fd, path);
        if (f.lockShare(true) && stillNamed(f, path)) {
            Header h;
            if (decodeHeader(readAll(f), h) &&
                (h.mark.empty() || isThere(path.parent_path() / h.mark)))
                refuseUnfinished(table, path);
            if (f.size() > 0) f.truncate(0);
            return f;
        }
        if (tries == 200)
            raise(kGenOpen, path.filename().string() + " is in use by another", "BEGIN", path,
                  rt::kOsSharingViolation);
        ::usleep(1000);
    }
}

}  // namespace

fs::path journalPath(const fs::path& table) {
    return fs::path(table).replace_extension(".jnl");
}

Journal::Journal(fs::path path, const std::vector<File*>& files, std::string commitMark,
                 const std::vector<fs::path>& absent)
    : path_(std::move(path)), files_(files) {
    std::vector<std::string> names;
    auto name = [&](const fs::path& file) {
        if (file.parent_path() != path_.parent_path())
            raise(kGenWrite, "a journal covers files of its own folder only", "BEGIN", file);
        names.push_back(file.filename().string());
    };
    for (File* f : files_) {
        name(f->path());
        lengths_.push_back(f->size());
        saved_.emplace_back((lengths_.back() + kPiece - 1) / kPiece, false);
        ahead_.emplace_back();
    }
    std::vector<uint64_t> lengths = lengths_;
    for (const fs::path& file : absent) {
        name(file);
        lengths.push_back(kAbsent);
    }
    file_ = openForBatch(path_, files_.empty() ? absent.front() : files_.front()->path());
    try {
        const std::string header = encodeHeader(commitMark, names, lengths);
        file_.writeAt(0, header.data(), header.size());
        end_ = header.size();
        file_.sync();
        syncFolder(path_.parent_path());
    } catch (...) {
        file_.close();
        std::error_code ec;
        fs::remove(path_, ec);
        throw;
    }
    for (size_t i = 0; i < files_.size(); ++i)
        files_[i]->attachJournal(this, i);
}

Journal::~Journal() {
    detach();
}

void Journal::detach() {
    if (detached_) return;
    detached_ = true;
    for (File* f : files_)
        f->attachJournal(nullptr, 0);
}

void Journal::appendRecord(size_t slot, uint64_t offset, const std::string& bytes) {
    std::string rec;
    rec.reserve(bytes.size() + 17);
    put(rec, slot, 1);
    put(rec, offset, 8);
    put(rec, bytes.size(), 4);
    rec += bytes;
    put(rec, fnv1a(rec.data(), rec.size()), 4);
    file_.writeAt(end_, rec.data(), rec.size());
    end_ += rec.size();
}

bool Journal::save(size_t slot, uint64_t offset, size_t n) {
    const uint64_t length = lengths_[slot];
    if (n == 0 || offset >= length) return false;
    std::vector<bool>& saved = saved_[slot];
    const uint64_t last = (std::min<uint64_t>(offset + n, length) - 1) / kPiece;
    bool wrote = false;
    for (uint64_t p = offset / kPiece; p <= last;) {
        if (saved[p]) {
            ++p;
            continue;
        }
        // A save that goes on where the file's last one ended is part of a pass through the
        // file, which will overwrite what lies ahead as well: it takes twice as much as the last
        // one, so a pass that rewrites a table syncs the journal a dozen times, not once for
        // every few records. A save elsewhere takes only what it must.
        Ahead& ahead = ahead_[slot];
        ahead.pieces = p == ahead.next ? std::min(ahead.pieces * 2, kMostAhead) : 1;
        const uint64_t end = std::max(last + 1, std::min<uint64_t>(p + ahead.pieces, saved.size()));
        uint64_t q = p;
        while (q < end && !saved[q])
            saved[q++] = true;
        ahead.next = q;
        const uint64_t from = p * kPiece, to = std::min(q * kPiece, length);
        std::string bytes(static_cast<size_t>(to - from), '\0');
        bytes.resize(files_[slot]->readAt(from, bytes.data(), bytes.size()));
        appendRecord(slot, from, bytes);
        wrote = true;
        p = q;
    }
    return wrote;
}

bool Journal::beforeChange(size_t slot, uint64_t offset, size_t n) {
    if (dropping_) return false;
    // What is about to be overwritten must be on the disk first.
    if (save(slot, offset, n)) file_.sync();
    return true;
}

bool Journal::beforeChanges(size_t slot, const std::vector<std::pair<uint64_t, size_t>>& ranges) {
    if (dropping_) return false;
    bool wrote = false;
    for (const auto& [offset, n] : ranges)
        wrote = save(slot, offset, n) || wrote;
    if (wrote) file_.sync();
    return true;
}

void Journal::rollback() {
    detach();
    restore(file_);
    file_.close();
}

void Journal::finish() {
    detach();
    removeFile(path_);
    file_.close();
}

fs::path fileJournalPath(const fs::path& file) {
    return fs::path(file) += ".jnl";
}

void recoverJournal(const fs::path& table, bool readOnly) {
    Found first = examine(journalPath(table), table.filename().string(), {});
    if (first.kind == Found::Busy) refuseUnfinished(table, first.path, Unfinished::InUse);
    if (first.kind != Found::Unfinished) {
        if (first.removable && !readOnly) removeFile(first.path);
        return;
    }
    // The rest of the batch goes back with it, wherever its files are, so no reader ever finds
    // one of them old beside another one new: every journal of the batch is looked at, and
    // locked, before any is undone.
    // A mark that does not list the journal was cut short while it was written, before the
    // batch changed anything: it leads to no other journal.
    std::vector<Found> batch;
    batch.push_back(std::move(first));
    const fs::path self = batch.front().path.lexically_normal();
    std::vector<fs::path> others;
    if (!batch.front().mark.empty()) others = listedJournals(batch.front().mark);
    if (std::find(others.begin(), others.end(), self) != others.end()) {
        for (const fs::path& other : others) {
            if (other == self) continue;
            if (other.extension() != ".jnl") {
                reportLeftAlone(batch.front().mark, "it lists " + other.string());
                continue;
            }
            Found f = examine(other, {}, batch.front().mark);
            if (f.kind == Found::Running || f.kind == Found::Busy)
                refuseUnfinished(table, f.path, Unfinished::InUse);
            if (f.kind == Found::Unfinished) batch.push_back(std::move(f));
        }
    }
    // Its writer is gone and no other open has any of its tables (the locks held here say so):
    // the batch is undone by whichever open comes first, a read-only one as well (every
    // program reads a company's parameters first, read-only, and would otherwise never get
    // further), unless it may not write the files.
    if (readOnly)
        for (const Found& f : batch)
            if (!mayUndo(f)) refuseUnfinished(table, f.path, Unfinished::NoRight);
    for (Found& f : batch)
        restore(f.journal);
}

}  // namespace dbf
