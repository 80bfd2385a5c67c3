#include "platform/dbf/table_file.h"

#include "platform/dbf/index.h"

#include <algorithm>
#include <cstring>

#include "platform/runtime/date.h"

namespace dbf {

namespace {

constexpr size_t kWindowBytes = 256 * 1024;
// Records appended wait to be written together up to this size: enough to make the writes
// few, small enough that their buffer weighs little beside an index's cache.
constexpr size_t kPendingFlushBytes = 256 * 1024;
// FoxPro's lock scheme (see lockAppend()).
constexpr uint64_t kIndexedLockBase = 0x7FFFFFFE;
constexpr uint64_t kIndexedFileLockSize = 0x07FFFFFF;
constexpr uint64_t kPlainLockBase = 0x40000000;
constexpr uint64_t kPlainFileLockSize = 0x3FFFFFFD;
// Records a walk reads ahead at first (with the one it reads), and at most, in number and in
// the table's own memory for them with what finds them (kAheadEach bytes each besides the
// record's own): little beside the index cache, from which a long walk borrows the rest.
constexpr size_t kFirstAhead = 64;
constexpr size_t kMostAhead = 65536;
constexpr size_t kAheadBytes = size_t(5) << 19;
constexpr size_t kAheadEach = 4 + 1 + 2 * 8 + 4;
// Reads of a shared record that another program keeps rewriting, before it is refused.
constexpr int kSettleTries = 1000;

// Sorts entries (a number below 2^32 in the high half, anything in the low) by their high half,
// numbers up to `top`: a few passes of a radix sort, which for the tens of thousands a walk
// reads ahead cost a fraction of a comparison sort.
void sortNumbers(uint64_t* a, uint64_t* spare, size_t n, uint32_t top) {
    if (n < 256) {
        std::sort(a, a + n);
        return;
    }
    constexpr int kBits = 11;
    uint64_t* from = a;
    uint64_t* to = spare;
    for (int shift = 32; shift < 64 && (uint64_t{top} >> (shift - 32)) != 0; shift += kBits) {
        size_t count[(1 << kBits) + 1] = {};
        for (size_t i = 0; i < n; ++i)
            ++count[((from[i] >> shift) & ((1 << kBits) - 1)) + 1];
        for (int b = 1; b <= (1 << kBits); ++b)
            count[b] += count[b - 1];
        for (size_t i = 0; i < n; ++i)
            to[count[(from[i] >> shift) & ((1 << kBits) - 1)]++] = from[i];
        std::swap(from, to);
    }
    if (from != a) std::memcpy(a, from, n * sizeof *a);
}

}  // namespace

File TableFile::createFile(const std::filesystem::path& path, const TableHeader& header) {
    File f(path, File::Mode::Create, "CREATE");
    TableHeader h = header;
    rt::Date today = rt::Date::today();
    h.year = today.year();
    h.month = today.month();
    h.day = today.day();
    std::string bytes = serializeHeader(h);
    bytes.push_back(static_cast<char>(kEndOfFile));
    f.writeAt(0, bytes.data(), bytes.size());
    return f;
}

TableFile::TableFile(File file, bool shared) : file_(std::move(file)), shared_(shared) {
    const uint64_t size = file_.size();
    std::string bytes(static_cast<size_t>(std::min<uint64_t>(size, 65536 + kHeaderSize)), '\0');
    bytes.resize(file_.readAt(0, bytes.data(), bytes.size()));
    try {
        header_ = parseHeader(bytes);
    } catch (const FormatError& e) {
        raise(e, kGenCorruption,
              file_.path().filename().string() + ": not a valid table (" + e.what() + ")", "OPEN",
              file_.path());
    }
    fixedHeader_ = headerSeen_ = bytes.substr(0, kHeaderSize);
    count_ = diskCount_ = countFromFile(header_.recordCount);
    indexedLocks_ = (header_.flags & kFlagStructuralIndex) != 0;
}

// The header's count decides which records exist, as it does for every other reader of the
// file. Bytes beyond it are what a writer left before it could count them (a crash, a full disk
// or a batch rolled back): no index holds them and they may be incomplete, so they are never
// taken as records; the next append writes over them. A count beyond the file's end (a cut-off
// file) is lowered to the complete records there are; truncated() tells it.
uint32_t TableFile::countFromFile(uint32_t headerCount) {
    const uint64_t size = file_.size();
    const uint64_t data = size > header_.headerLength ? size - header_.headerLength : 0;
    const uint64_t complete = std::min<uint64_t>(data / header_.recordLength, 0xFFFFFFFEu);
    truncated_ = headerCount > complete;
    return static_cast<uint32_t>(std::min<uint64_t>(headerCount, complete));
}

void TableFile::refreshCount() {
    if (!shared_) return;
    char c[4];
    if (file_.readAt(4, c, 4) != 4) return;
    uint32_t headerCount = static_cast<uint32_t>(static_cast<unsigned char>(c[0])) |
                           static_cast<uint32_t>(static_cast<unsigned char>(c[1])) << 8 |
                           static_cast<uint32_t>(static_cast<unsigned char>(c[2])) << 16 |
                           static_cast<uint32_t>(static_cast<unsigned char>(c[3])) << 24;
    const uint64_t size = file_.size();
    const uint64_t data = size > header_.headerLength ? size - header_.headerLength : 0;
    count_ = diskCount_ =
        static_cast<uint32_t>(std::min<uint64_t>(headerCount, data / header_.recordLength));
    windowCount_ = 0;
    dropAhead();
}

void TableFile::readRecord(uint32_t recNo, char* out, std::span<const uint32_t> next, bool held) {
    const size_t len = recordLength();
    if (recNo > diskCount_) {
        std::memcpy(out, pending_.data() + (recNo - diskCount_ - 1) * len, len);
        return;
    }
    if (shared_) {
        if (held)
            readUnsettled(recNo, 1, out);  // no other program writes it meanwhile
        else
            readShared(recNo, out);
        return;
    }
    // One the walk meant to read ahead and the system could not is read alone, and the walk
    // goes on with the others.
    if (const size_t i = aheadSlot(recNo); i != std::string::npos) {
        aheadNext_ = i + 1;
        if (aheadRead_[i]) {
            std::memcpy(out, ahead_.data() + i * len, len);
            return;
        }
    } else if (!next.empty()) {
        if (readTogether(recNo, out, next)) return;
    } else {
        endWalk();  // the walk has gone elsewhere
    }
    if (recNo >= windowFirst_ && recNo - windowFirst_ < windowCount_) {
        std::memcpy(out, window_.data() + size_t{recNo - windowFirst_} * len, len);
        return;
    }
    fillWindow(recNo);
    std::memcpy(out, window_.data() + size_t{recNo - windowFirst_} * len, len);
}

void TableFile::readUnsettled(uint32_t first, uint32_t count, char* out) {
    const size_t len = recordLength() * count;
    const size_t got = file_.readAt(recordOffset(first), out, len);
    std::memset(out + got, ' ', len - got);
}

// A pass over a shared table reads its records in pieces, as an exclusive one does, while
// nobody writes the file: a piece read between two looks that find the file unchanged holds
// every record whole, and stays the file's own for as long as later looks find it so. Once
// another program writes, its records are read again one by one.
// A record not read before needs no look of its own before it is read: any write since the
// last look shows in the one after the read.
void TableFile::readShared(uint32_t recNo, char* out) {
    const size_t len = recordLength();
    if (recNo >= windowFirst_ && recNo - windowFirst_ < windowCount_) {
        if (watch_.look(file_)) {
            std::memcpy(out, window_.data() + size_t{recNo - windowFirst_} * len, len);
            return;
        }
        windowCount_ = 0;
    } else if (!watch_.vouches()) {
        watch_.look(file_);
    }
    if (watch_.vouches()) {
        noteSharedRead(file_.path(), recordOffset(recNo));
        fillWindow(recNo);
        noteSharedRead(file_.path(), recordOffset(recNo));
        if (watch_.look(file_)) {
            std::memcpy(out, window_.data() + size_t{recNo - windowFirst_} * len, len);
            return;
        }
        windowCount_ = 0;
    }
    readSettled(recNo, out);
}

// Another program rewriting the record while it is read here may leave half its old bytes and
// half its new ones in what is read: the system does not keep a read from meeting a write of
// the same bytes. The record is read again until two reads agree; a record that never settles
// is refused rather than taken half changed. Two reads that agree rule out a write met in
// passing, not a writer stopped halfway through its copy (preempted, its processor paused),
// which leaves the same half-written bytes to every read: only the record's lock keeps that
// out, and readers read unlocked.
void TableFile::readSettled(uint32_t recNo, char* out) {
    const size_t len = recordLength();
    auto readInto = [&](char* to) {
        noteSharedRead(file_.path(), recordOffset(recNo));
        const size_t got = file_.readAt(recordOffset(recNo), to, len);
        std::memset(to + got, ' ', len - got);
    };
    readInto(out);
    settle_.resize(len);
    for (int tries = 0; tries < kSettleTries; ++tries) {
        readInto(settle_.data());
        if (std::memcmp(out, settle_.data(), len) == 0) return;
        std::memcpy(out, settle_.data(), len);
    }
    raise(kGenRead,
          file_.path().filename().string() + ": record " + std::to_string(recNo) +
              " keeps changing while it is read",
          "READ", file_.path());
}

size_t TableFile::mostAhead(size_t bytes) const {
    return std::max(firstAhead(), std::min(kMostAhead, bytes / (recordLength() + kAheadEach)));
}

size_t TableFile::ownMostAhead() const {
    return mostAhead(kAheadBytes);
}

size_t TableFile::aheadWanted() const {
    const size_t all = kMostAhead * (recordLength() + kAheadEach);
    return all > kAheadBytes ? all - kAheadBytes : 0;
}

std::span<uint32_t> TableFile::aheadRoom(uint32_t recNo, size_t borrowed) {
    if (shared_ || recNo > diskCount_ || (ring_ && !ring_->usable()) ||
        aheadSlot(recNo) != std::string::npos ||
        (recNo >= windowFirst_ && recNo - windowFirst_ < windowCount_))
        return {};
    // A walk that used up the records read before reads twice as many, up to what the memory
    // allows; one that came off them (a jump, a new walk) starts again with a few.
    const size_t most = mostAhead(kAheadBytes + borrowed);
    const bool usedUp = aheadCount_ > 0 && aheadNext_ >= aheadCount_;
    aheadBatch_ = usedUp ? std::min(most, 2 * aheadBatch_) : firstAhead();
    aheadRoom_.resize(aheadBatch_);
    return aheadRoom_;
}

void TableFile::endWalk() {
    if (holdsAhead()) {
        releaseAhead();
        std::vector<uint32_t>().swap(aheadRoom_);
    }
    dropAhead();
}

void TableFile::releaseAhead() {
    dropAhead();
    std::vector<uint32_t>().swap(aheadRecs_);
    std::vector<uint8_t>().swap(aheadRead_);
    SystemVector<char>().swap(ahead_);
    SystemVector<uint64_t>().swap(aheadSorted_);
}

// A few dozen, fewer for records so long that they would take much memory.
size_t TableFile::firstAhead() const {
    return std::max<size_t>(
        1, std::min(kFirstAhead, kWindowBytes / std::max<size_t>(recordLength(), 1)) - 1);
}

size_t TableFile::aheadSlot(uint32_t recNo) const {
    if (aheadCount_ == 0) return std::string::npos;
    // A walk comes to them in the order they were read.
    if (aheadNext_ < aheadCount_ && aheadRecs_[aheadNext_] == recNo) return aheadNext_;
    const uint64_t from = uint64_t{recNo} << 32;
    const auto at =
        std::lower_bound(aheadSorted_.begin(), aheadSorted_.begin() + aheadCount_, from);
    if (at == aheadSorted_.begin() + aheadCount_ || *at >> 32 != recNo) return std::string::npos;
    return size_t(*at & 0xFFFFFFFFu);
}

// The records go into ahead_ in the walk's order, the one wanted first, and are read in the
// file's order: the system then finds each page it holds them on just after the one before,
// and the walk's cost per record hardly grows with the table. Those the system did not read are
// read alone when the walk comes to them.
bool TableFile::readTogether(uint32_t recNo, char* out, std::span<const uint32_t> next) {
    const size_t len = recordLength();
    if (!ring_) ring_ = std::make_unique<ReadRing>();
    const size_t most = next.size() + 1;
    if (aheadRecs_.size() < most || (most <= firstAhead() + 1 && aheadRecs_.size() > most)) {
        // Taken whole for the batch, not grown, and only once the room taken before is let
        // go; a walk starting again lets go of the room a long one took.
        const size_t room = std::max(most, firstAhead() + 1);
        releaseAhead();
        std::vector<uint32_t>(room).swap(aheadRecs_);
        std::vector<uint8_t>(room).swap(aheadRead_);
        SystemVector<char>(room * len).swap(ahead_);
        SystemVector<uint64_t>(2 * room).swap(aheadSorted_);
        prefault(ahead_.data(), ahead_.size());
        prefault(aheadSorted_.data(), aheadSorted_.size() * sizeof(uint64_t));
    }
    size_t n = 0;
    aheadRecs_[n++] = recNo;
    for (uint32_t r : next) {
        if (r == 0 || r > diskCount_ || r == recNo) continue;
        aheadRecs_[n++] = r;
    }
    for (size_t i = 0; i < n; ++i)
        aheadSorted_[i] = uint64_t{aheadRecs_[i]} << 32 | i;
    sortNumbers(aheadSorted_.data(), aheadSorted_.data() + aheadRecs_.size(), n, diskCount_);
    ReadRing::Piece pieces[ReadRing::kMaxPieces];
    size_t first[ReadRing::kMaxPieces + 1];  // the sorted entries each piece reads
    bool done[ReadRing::kMaxPieces];
    for (size_t at = 0; at < n;) {
        size_t m = 0;
        for (; m < ReadRing::kMaxPieces && at < n; ++m) {
            // Records that follow one another both in the file and in the walk (a walk in the
            // file's order) are read as one piece.
            size_t end = at + 1;
            while (end < n &&
                   aheadSorted_[end] == aheadSorted_[end - 1] + (uint64_t{1} << 32) + 1 &&
                   (end - at) * len < kWindowBytes)
                ++end;
            const uint64_t e = aheadSorted_[at];
            first[m] = at;
            pieces[m] = {recordOffset(uint32_t(e >> 32)), ahead_.data() + (e & 0xFFFFFFFFu) * len,
                         uint32_t((end - at) * len)};
            at = end;
        }
        first[m] = at;
        ring_->read(file_.fd(), pieces, m, done);
        for (size_t j = 0; j < m; ++j)
            for (size_t x = first[j]; x < first[j + 1]; ++x)
                aheadRead_[aheadSorted_[x] & 0xFFFFFFFFu] = done[j];
    }
    aheadCount_ = n;
    aheadNext_ = 1;
    if (!aheadRead_[0]) return false;
    std::memcpy(out, ahead_.data(), len);
    return true;
}

// A jump (a seek, a GO) reads its record alone: a whole window per jump costs far more than
// the record it was read for. A read just past either edge of the window (a walk, or an index
// order close to the file's) doubles it, up to kWindowBytes, so a scan soon reads in large
// pieces while a jump and a few skips read little.
void TableFile::fillWindow(uint32_t recNo) {
    const size_t len = recordLength();
    const uint32_t most = static_cast<uint32_t>(std::max<size_t>(1, kWindowBytes / len));
    const uint32_t end = windowFirst_ + windowCount_;
    const bool forward = recNo >= end && recNo - end < windowCount_;
    const bool backward = recNo < windowFirst_ && windowFirst_ - recNo <= windowCount_;
    uint32_t n = forward || backward ? std::min(most, windowCount_ * 2) : 1;
    uint32_t first = recNo;
    // Walking backwards: the records before this one are the ones read next.
    if (backward) first = recNo >= n ? recNo - n + 1 : 1;
    // Never past the records in the file: those after are in pending_ and, once written,
    // must not be found here as the blanks read before they were.
    n = std::min(n, diskCount_ - first + 1);
    window_.resize(size_t{n} * len);
    size_t got = file_.readAt(recordOffset(first), window_.data(), window_.size());
    std::memset(window_.data() + got, ' ', window_.size() - got);
    windowFirst_ = first;
    windowCount_ = n;
}

uint32_t TableFile::countDeleted() {
    const std::vector<uint8_t> flags = deletedFlags();
    return static_cast<uint32_t>(std::count(flags.begin(), flags.end(), uint8_t{1}));
}

std::vector<uint8_t> TableFile::deletedFlags() {
    if (shared_) refreshCount();
    const size_t len = recordLength();
    std::vector<uint8_t> flags;
    if (len == 0) return flags;
    flags.reserve(size_t{diskCount_} + pending_.size() / len);
    const uint32_t perPiece = static_cast<uint32_t>(std::max<size_t>(1, (4 * kWindowBytes) / len));
    std::string piece(size_t{perPiece} * len, ' ');
    for (uint32_t first = 1; first <= diskCount_; first += perPiece) {
        const uint32_t n = std::min(perPiece, diskCount_ - first + 1);
        const size_t got = file_.readAt(recordOffset(first), piece.data(), size_t{n} * len);
        for (size_t at = 0; at < size_t{n} * len; at += len)
            flags.push_back(at < got && piece[at] == '*');
    }
    for (size_t at = 0; at < pending_.size(); at += len)
        flags.push_back(pending_[at] == '*');
    return flags;
}

void TableFile::writeRecord(uint32_t recNo, const char* record, IndexFile* along) {
    const size_t len = recordLength();
    markChanged();
    if (recNo > diskCount_) {
        std::memcpy(pending_.data() + (recNo - diskCount_ - 1) * len, record, len);
        return;
    }
    if (!along || !along->carry(file_, recordOffset(recNo), record, len))
        file_.writeAt(recordOffset(recNo), record, len);
    // A walk may read the record again from what it read ahead (a broken tag may list it twice).
    const auto from = std::lower_bound(aheadSorted_.begin(), aheadSorted_.begin() + aheadCount_,
                                       uint64_t{recNo} << 32);
    for (auto at = from; at != aheadSorted_.begin() + aheadCount_ && *at >> 32 == recNo; ++at)
        std::memcpy(ahead_.data() + (*at & 0xFFFFFFFFu) * len, record, len);
    if (recNo >= windowFirst_ && recNo < windowFirst_ + windowCount_) {
        std::memcpy(window_.data() + size_t{recNo - windowFirst_} * len, record, len);
    }
}

uint32_t TableFile::appendRecord(const char* record) {
    if (count_ >= 0xFFFFFFFEu) raise(kGenWrite, "table full", "APPEND", file_.path());
    markChanged();
    if (shared_) {
        const uint32_t recNo = count_ + 1;
        std::string bytes(record, recordLength());
        bytes.push_back(static_cast<char>(kEndOfFile));
        file_.writeAt(recordOffset(recNo), bytes.data(), bytes.size());
        count_ = diskCount_ = recNo;
        writeHeaderFields();
        return recNo;
    }
    // Taken whole once, not grown through every size on the way (each left behind in the heap).
    if (pending_.capacity() < kPendingFlushBytes)
        pending_.reserve(kPendingFlushBytes + recordLength() + 1);
    pending_.append(record, recordLength());
    ++count_;
    if (pending_.size() >= kPendingFlushBytes) writePending();
    return count_;
}

void TableFile::writePending() {
    if (pending_.empty()) return;
    pending_.push_back(static_cast<char>(kEndOfFile));
    const uint64_t end = recordOffset(diskCount_ + 1) + pending_.size();
    file_.writeAt(recordOffset(diskCount_ + 1), pending_.data(), pending_.size());
    diskCount_ = count_;
    pending_.clear();
    // Uncounted bytes a crash left beyond the records go, so no reader ever takes them.
    if (file_.size() > end) file_.truncate(end);
}

void TableFile::keepFirst(uint32_t n) {
    writePending();
    if (n >= count_) return;
    markChanged();
    count_ = diskCount_ = n;
    windowCount_ = 0;
    dropAhead();
    const uint64_t end = recordOffset(n + 1);
    file_.truncate(end);
    const char eof = static_cast<char>(kEndOfFile);
    file_.writeAt(end, &eof, 1);
}

void TableFile::markChanged() {
    if (headerDirty_) return;
    headerDirty_ = true;
    rt::Date today = rt::Date::today();
    fixedHeader_[1] = static_cast<char>(std::clamp(today.year() - 1900, 0, 255));
    fixedHeader_[2] = static_cast<char>(today.month());
    fixedHeader_[3] = static_cast<char>(today.day());
}

void TableFile::setFlags(uint8_t flags) {
    header_.flags = flags;
    fixedHeader_[28] = static_cast<char>(flags);
    markChanged();
}

void TableFile::writeHeaderFields() {
    for (int i = 0; i < 4; ++i)
        fixedHeader_[4 + i] = static_cast<char>(count_ >> (8 * i));
    header_.recordCount = count_;
    file_.writeAt(0, fixedHeader_.data(), kHeaderSize);
    headerSeen_ = fixedHeader_;
    headerDirty_ = false;
}

void TableFile::flush() {
    if (!file_.isOpen()) return;
    writePending();
    if (!headerDirty_) return;
    if (shared_) {
        // A shared append writes the count at once; a record changed alone leaves the header as
        // it was, unless the date it carries is not today's: no lock, no read, no write.
        if (std::equal(fixedHeader_.begin(), fixedHeader_.begin() + 4, headerSeen_.begin()) &&
            std::equal(fixedHeader_.begin() + 8, fixedHeader_.end(), headerSeen_.begin() + 8)) {
            headerDirty_ = false;
            return;
        }
        // Others may have appended since: write their count, not a stale one.
        lockAppend();
        refreshCount();
        writeHeaderFields();
        unlockAppend();
        return;
    }
    writeHeaderFields();
}

uint64_t TableFile::appendLockAt() const {
    return indexedLocks_ ? kIndexedLockBase : kPlainLockBase;
}

uint64_t TableFile::recordLockAt(uint32_t recNo) const {
    return indexedLocks_ ? kIndexedLockBase - recNo : kPlainLockBase + recordOffset(recNo);
}

std::pair<uint64_t, uint64_t> TableFile::fileLockRange() const {
    if (indexedLocks_) return {kIndexedLockBase - kIndexedFileLockSize, kIndexedFileLockSize};
    return {kPlainLockBase + 1, kPlainFileLockSize};
}

// Nested: a write batch holds the lock around the appends that take it themselves.
bool TableFile::lockAppend() {
    if (appendLocks_ > 0) {
        ++appendLocks_;
        return true;
    }
    if (!file_.lockRange(appendLockAt(), 1, true)) return false;
    appendLocks_ = 1;
    return true;
}
void TableFile::unlockAppend() {
    if (appendLocks_ > 1) {
        --appendLocks_;
        return;
    }
    appendLocks_ = 0;
    file_.unlockRange(appendLockAt(), 1);
}
bool TableFile::lockRecord(uint32_t recNo) {
    return file_.lockRange(recordLockAt(recNo), 1);
}
void TableFile::unlockRecord(uint32_t recNo) {
    file_.unlockRange(recordLockAt(recNo), 1);
}
bool TableFile::lockAll() {
    const auto [at, size] = fileLockRange();
    return file_.lockRange(at, size);
}
void TableFile::unlockAll() {
    const auto [at, size] = fileLockRange();
    file_.unlockRange(at, size);
}

}  // namespace dbf
