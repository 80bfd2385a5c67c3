#include "platform/dbf/table_file.h"

#include <algorithm>
#include <cstring>

#include "platform/runtime/date.h"

namespace dbf {

namespace {

constexpr size_t kWindowBytes = 256 * 1024;
// Records appended wait to be written together up to this size: enough to make the writes
// few, small enough that their buffer weighs little beside an index's cache.
constexpr size_t kPendingFlushBytes = 256 * 1024;
constexpr uint64_t kLockBase = 0x7FFFFFFE;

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
        raise(kGenCorruption,
              file_.path().filename().string() + ": not a valid table (" + e.what() + ")", "OPEN",
              file_.path());
    }
    fixedHeader_ = bytes.substr(0, kHeaderSize);
    count_ = diskCount_ = countFromFile(header_.recordCount);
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

void TableFile::readRecord(uint32_t recNo, char* out, std::span<const uint32_t> next) {
    const size_t len = recordLength();
    if (recNo > diskCount_) {
        std::memcpy(out, pending_.data() + (recNo - diskCount_ - 1) * len, len);
        return;
    }
    if (shared_) {
        size_t got = file_.readAt(recordOffset(recNo), out, len);
        std::memset(out + got, ' ', len - got);
        return;
    }
    if (const char* kept = held(recNo)) {
        std::memcpy(out, kept, len);
        return;
    }
    if (recNo >= windowFirst_ && recNo - windowFirst_ < windowCount_) {
        std::memcpy(out, window_.data() + size_t{recNo - windowFirst_} * len, len);
        return;
    }
    if (!next.empty() && readTogether(recNo, out, next)) return;
    fillWindow(recNo);
    std::memcpy(out, window_.data() + size_t{recNo - windowFirst_} * len, len);
}

const char* TableFile::held(uint32_t recNo) const {
    if (aheadCount_ == 0) return nullptr;
    // A walk uses them in the order they were read.
    if (aheadNext_ < aheadCount_ && aheadRecs_[aheadNext_] == recNo)
        return ahead_.data() + aheadNext_++ * recordLength();
    for (size_t i = 0; i < aheadCount_; ++i) {
        if (aheadRecs_[i] == recNo) {
            aheadNext_ = i + 1;
            return ahead_.data() + i * recordLength();
        }
    }
    return nullptr;
}

// The records go in one call, each to its place in ahead_, the one wanted first. Those the
// system did not read are not kept: a walk that comes to them reads them as any other.
bool TableFile::readTogether(uint32_t recNo, char* out, std::span<const uint32_t> next) {
    const size_t len = recordLength();
    const size_t most = std::min(ReadRing::kMaxPieces,
                                 std::max<size_t>(2, kWindowBytes / std::max<size_t>(len, 1)));
    if (!ring_) ring_ = std::make_unique<ReadRing>();
    aheadRecs_.resize(most);
    ahead_.resize(most * len);
    ReadRing::Piece pieces[ReadRing::kMaxPieces];
    size_t n = 0;
    aheadRecs_[n++] = recNo;
    for (uint32_t r : next) {
        if (n == most) break;
        if (r == 0 || r > diskCount_ || r == recNo) continue;
        aheadRecs_[n++] = r;
    }
    for (size_t i = 0; i < n; ++i)
        pieces[i] = {recordOffset(aheadRecs_[i]), ahead_.data() + i * len, uint32_t(len)};
    bool done[ReadRing::kMaxPieces];
    aheadCount_ = 0;
    ring_->read(file_.fd(), pieces, n, done);
    for (size_t i = 0; i < n; ++i) {
        if (!done[i]) aheadRecs_[i] = 0;
    }
    aheadCount_ = n;
    aheadNext_ = 1;
    if (!done[0]) return false;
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

void TableFile::writeRecord(uint32_t recNo, const char* record) {
    const size_t len = recordLength();
    markChanged();
    if (recNo > diskCount_) {
        std::memcpy(pending_.data() + (recNo - diskCount_ - 1) * len, record, len);
        return;
    }
    file_.writeAt(recordOffset(recNo), record, len);
    for (size_t i = 0; i < aheadCount_; ++i) {
        if (aheadRecs_[i] == recNo) std::memcpy(ahead_.data() + i * len, record, len);
    }
    if (recNo >= windowFirst_ && recNo < windowFirst_ + windowCount_) {
        std::memcpy(window_.data() + size_t{recNo - windowFirst_} * len, record, len);
    }
}

uint32_t TableFile::appendRecord(const char* record) {
    if (count_ >= 0xFFFFFFFEu) raise(kGenWrite, "table full", "APPEND", file_.path());
    markChanged();
    if (shared_) {
        refreshCount();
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
    headerDirty_ = false;
}

void TableFile::flush() {
    if (!file_.isOpen()) return;
    writePending();
    if (!headerDirty_) return;
    if (shared_) {
        // Others may have appended since: write their count, not a stale one.
        lockAppend();
        refreshCount();
        writeHeaderFields();
        unlockAppend();
        return;
    }
    writeHeaderFields();
}

// Nested: a write batch holds the lock around the appends that take it themselves.
bool TableFile::lockAppend() {
    if (appendLocks_ > 0) {
        ++appendLocks_;
        return true;
    }
    if (!file_.lockRange(kLockBase, 1, true)) return false;
    appendLocks_ = 1;
    return true;
}
void TableFile::unlockAppend() {
    if (appendLocks_ > 1) {
        --appendLocks_;
        return;
    }
    appendLocks_ = 0;
    file_.unlockRange(kLockBase, 1);
}
bool TableFile::lockRecord(uint32_t recNo) {
    return file_.lockRange(kLockBase - recNo, 1);
}
void TableFile::unlockRecord(uint32_t recNo) {
    file_.unlockRange(kLockBase - recNo, 1);
}

}  // namespace dbf
