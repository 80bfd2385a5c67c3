#include "platform/dbf/journal.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <system_error>

namespace dbf {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'D', 'B', 'F', 'J', 'R', 'N', 'L', '1'};
constexpr uint64_t kPiece = 512;
// The most pieces one save takes ahead of the write that asks for it (8 MB).
constexpr uint64_t kMostAhead = 16384;
// The first length of a file the batch creates.
constexpr uint64_t kAbsent = ~uint64_t{0};

uint32_t checksum(const char* p, size_t n) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(p[i]);
        h *= 16777619u;
    }
    return h;
}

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
    put(h, checksum(h.data(), h.size()), 4);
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
        if (name.empty() || name.find('/') != std::string::npos) return false;
        h.names.push_back(std::move(name));
        h.lengths.push_back(length);
    }
    const size_t covered = r.at;
    uint64_t sum = 0;
    if (!r.get(sum, 4) || sum != checksum(bytes.data(), covered)) return false;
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
    File m = openIfThere(mark, File::Mode::ReadOnly, "RECOVER");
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

// Writes back what the journal saved and cuts each file to its first length, then removes the
// journal. `journal` is open on the journal file.
void restore(File& journal) {
    const std::string bytes = readAll(journal);
    const fs::path dir = journal.path().parent_path();
    Header h;
    if (decodeHeader(bytes, h)) {
        std::map<size_t, File> files;
        auto target = [&](size_t slot) -> File* {
            auto it = files.find(slot);
            if (it != files.end()) return &it->second;
            std::error_code ec;
            const fs::path p = dir / h.names[slot];
            if (h.lengths[slot] == kAbsent || !fs::exists(p, ec)) return nullptr;
            return &files.emplace(slot, File(p, File::Mode::ReadWrite, "RECOVER")).first->second;
        };
        Reader r{bytes, h.end};
        for (;;) {
            const size_t start = r.at;
            uint64_t slot = 0, offset = 0, length = 0, sum = 0;
            if (!r.get(slot, 1) || !r.get(offset, 8) || !r.get(length, 4)) break;
            if (slot >= h.names.size() || r.at + length > bytes.size()) break;
            const size_t data = r.at;
            r.at += length;
            if (!r.get(sum, 4) || sum != checksum(bytes.data() + start, data + length - start))
                break;
            if (File* f = target(slot)) f->writeAt(offset, bytes.data() + data, length);
        }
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
        std::error_code ec;
        const fs::path mark = (dir / h.mark).lexically_normal();
        for (const fs::path& j : listedJournals(mark))
            if (fs::exists(j, ec)) return;
        removeFile(mark);
        syncFolder(mark.parent_path());
    }
}

// Recovers the one journal at `path` (see recoverJournal); `h` gets its header when it belongs
// to a batch that did not commit, and `restored` whether it was rolled back.
void recoverAt(const fs::path& path, Header& h, bool& restored) {
    restored = false;
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    File journal = openIfThere(path, File::Mode::ReadWrite, "RECOVER");
    // Gone meanwhile (its batch ended), or its batch is running in another process.
    if (!journal.isOpen() || !journal.lockShare(true)) return;
    // Locked only after its batch removed it (and perhaps another began): not ours to undo.
    struct stat held {
    }, named{};
    if (::fstat(journal.fd(), &held) != 0 || ::stat(path.c_str(), &named) != 0 ||
        held.st_ino != named.st_ino || held.st_dev != named.st_dev)
        return;
    const bool decoded = decodeHeader(readAll(journal), h);
    if (decoded && !h.mark.empty() && !fs::exists(path.parent_path() / h.mark, ec)) {
        // The batch committed; only its journal was left.
        h = Header{};
        removeFile(path);
        return;
    }
    if (!decoded) h = Header{};
    restore(journal);
    restored = true;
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
    file_ = File(path_, File::Mode::Create, "BEGIN");
    file_.lockShare(true);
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
    put(rec, checksum(rec.data(), rec.size()), 4);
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

void recoverJournal(const fs::path& table) {
    const fs::path path = journalPath(table);
    Header h;
    bool restored = false;
    recoverAt(path, h, restored);
    if (!restored || h.mark.empty()) return;
    // The rest of the batch goes back with it, wherever its files are, so no reader ever finds
    // one of them old beside another one new.
    const fs::path mark = (path.parent_path() / h.mark).lexically_normal();
    const std::vector<fs::path> others = listedJournals(mark);
    for (const fs::path& other : others) {
        Header ignored;
        recoverAt(other, ignored, restored);
    }
}

}  // namespace dbf
