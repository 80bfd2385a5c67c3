#include "platform/dbf/key_sorter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/dbf/cdx_format.h"
#include "platform/dbf/cdx_node.h"
#include "platform/dbf/index.h"

namespace dbf {

using namespace bytes;

namespace {

template <class Item>
inline unsigned headByte(const Item& it, int depth) {
    return unsigned(it.head[depth >> 3] >> (56 - 8 * (depth & 7))) & 0xFF;
}

// Most-significant-byte radix sort of the items at `a`, which share their first `depth` bytes,
// over the bytes before `bytes`; small groups and ties beyond them are left to `less`, the full
// order. The items end in `a`, or in `spare` with `toSpare`: each level moves them across once.
template <class Item, class Less>
void radixSort(Item* a, Item* spare, size_t n, int depth, int bytes, const Less& less,
               bool toSpare = false) {
    constexpr size_t kSmall = 96;
    while (n > kSmall && depth < bytes) {
        size_t count[256] = {};
        for (size_t i = 0; i < n; ++i)
            ++count[headByte(a[i], depth)];
        if (count[headByte(a[0], depth)] == n) {  // every item has the same byte here
            ++depth;
            continue;
        }
        size_t start[256];
        size_t at = 0;
        for (int b = 0; b < 256; ++b) {
            start[b] = at;
            at += count[b];
        }
        for (size_t i = 0; i < n; ++i)
            spare[start[headByte(a[i], depth)]++] = a[i];
        size_t from = 0;
        for (int b = 0; b < 256; ++b) {
            if (count[b] > 0)
                radixSort(spare + from, a + from, count[b], depth + 1, bytes, less, !toSpare);
            from += count[b];
        }
        return;
    }
    std::sort(a, a + n, less);
    if (toSpare) std::memcpy(static_cast<void*>(spare), a, n * sizeof(Item));
}

constexpr size_t kRunBuffer = 64 * 1024;
constexpr size_t kPrefault = 256 * 1024;
constexpr size_t kFirstBuffer = 16 * 1024;
// Entries fetched ahead of their use where the order jumps about the buffer.
constexpr size_t kAhead = 8;

[[noreturn]] void spillError() {
    throw IndexError(
        FailureKind::Io, {},
        std::string("cannot write the index sort's temporary file: ") + std::strerror(errno));
}

}  // namespace

// A key being sorted: the 16 bytes after those its group shares, as two big-endian numbers,
// its record number and where the whole entry is kept.
struct KeySorter::SortItem {
    uint64_t head[2];
    uint32_t rec;
    uint32_t index;
};

// A sorted run in the spill file, read back through a small buffer. An entry is written
// short: the leading bytes it shares with the entry before it and the repeats of its last
// byte are counted, not written (a name key of 64 bytes takes about ten), then come its other
// key bytes and its record number. The merge rebuilds the current entry's key whole.
struct KeySorter::Run {
    uint64_t offset = 0;  // of its next unread byte
    uint64_t left = 0;    // bytes not yet read into the buffer
    std::vector<uint8_t> buf;
    size_t pos = 0, filled = 0;
    std::vector<uint8_t> key;
    uint32_t rec = 0;
    uint64_t head = 0;  // the key's bytes after those every run shares, as one number
};

namespace {

// An entry's counts: leading bytes shared with the previous entry, bytes written, the byte
// repeated to the key's end.
constexpr size_t kEntryCounts = 3;

// Reads the rest of a run's buffer in from its file, after the bytes not yet used; false when
// nothing was left to read.
bool refill(std::FILE* file, uint64_t& offset, uint64_t& left, std::vector<uint8_t>& buf,
            size_t& pos, size_t& filled) {
    if (left == 0) return false;
    const size_t kept = filled - pos;
    std::memmove(buf.data(), buf.data() + pos, kept);
    const size_t take = size_t(std::min<uint64_t>(left, buf.size() - kept));
    size_t done = 0;
    while (done < take) {
        ssize_t n =
            ::pread(::fileno(file), buf.data() + kept + done, take - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            throw IndexError(FailureKind::Io, {}, "cannot read the index sort's temporary file");
        done += size_t(n);
    }
    offset += take;
    left -= take;
    pos = 0;
    filled = kept + take;
    return true;
}

}  // namespace

KeySorter::KeySorter(int keyLength, size_t memoryLimit)
    : len_(keyLength), stride_(size_t(keyLength) + 4), memoryLimit_(memoryLimit) {
    if (keyLength < 1 || keyLength > cdx::kMaxKeyLength)
        throw IndexError(FailureKind::BadDefinition, {},
                         "index key length " + std::to_string(keyLength) + " out of 1.." +
                             std::to_string(cdx::kMaxKeyLength));
    // The buffer and its order take most of the memory, a group's sort items, their spare copy
    // and its entries the rest.
    itemsLimit_ = std::max<size_t>(65536, memoryLimit / 16 / (2 * sizeof(SortItem) + stride_));
    capacity_ = std::max<size_t>(4096, (memoryLimit - memoryLimit / 16) / (stride_ + 4));
}

size_t KeySorter::memoryFor(int keyLength, uint64_t entries) {
    return size_t((entries * (uint64_t(keyLength) + 8) * 16 + 14) / 15);
}

KeySorter::~KeySorter() {
    if (spillFile_) std::fclose(spillFile_);
}

void KeySorter::add(std::string_view key, uint32_t recNo) {
    if (finished_)
        throw IndexError(FailureKind::Internal, {}, "index sort: an entry after the last");
    if (key.size() != size_t(len_))
        throw IndexError(FailureKind::Internal, {},
                         "key of " + std::to_string(key.size()) + " bytes, the tag's are " +
                             std::to_string(len_));
    // A few entries first, from the heap: the keys waiting to go into a tag until the next
    // commit, which may come after each change, are often one or two, and taking and giving
    // back megabytes from the system for them cost each commit more than its change. Past
    // those, taken whole at once: a growing buffer would hold its old and new copies together.
    // Pages never written are not resident.
    const size_t at = buffer_.size();
    if (at + stride_ > buffer_.capacity()) {
        const size_t first = std::max<size_t>(1, kFirstBuffer / stride_);
        buffer_.reserve((buffer_.capacity() == 0 ? std::min(capacity_, first) : capacity_) *
                        stride_);
        prefaulted_ =
            buffer_.capacity() < SystemPages<uint8_t>::kFromSystem ? buffer_.capacity() : at;
    }
    // Its pages are put in place a piece at a time, ahead of the entries: a sort of a few keys
    // takes no more than it uses.
    if (at + stride_ > prefaulted_) {
        const size_t upto = std::min(buffer_.capacity(), at + stride_ + kPrefault);
        prefault(buffer_.data() + prefaulted_, upto - prefaulted_);
        prefaulted_ = upto;
    }
    buffer_.resize(at + stride_);
    std::memcpy(buffer_.data() + at, key.data(), key.size());
    putLe32(buffer_.data() + at + size_t(len_), recNo);
    ++added_;
    // Written out once full. A write that fails (a full disk) is reported with the entry kept:
    // the next entry tries again.
    if (buffer_.size() / stride_ >= capacity_) spill();
}

size_t KeySorter::memoryHeld() const {
    return runs_.empty() ? buffer_.size() : std::max(memoryLimit_, capacity_ * stride_);
}

// The entries are first dealt by the two bytes after the prefix every key shares into the
// order itself, which costs a record number per entry; only one group at a time then takes the
// wider sort items, so the buffer can take nearly all the memory.
void KeySorter::groupBuffer() {
    const size_t n = buffer_.size() / stride_;
    const size_t len = size_t(len_);
    const uint8_t* base = buffer_.data();
    const size_t had = order_.capacity();
    order_.resize(n);
    if (order_.capacity() != had) prefault(order_.data(), n * sizeof(uint32_t));
    groupStart_.assign(1, 0);
    group_ = sortedTo_ = groupCount_ = groupPos_ = 0;
    if (n == 0) return;
    // The first byte where the keys differ, found in one pass over the entries: a pass per
    // byte of the prefix read the whole buffer again for each.
    size_t depth = len;
    for (size_t i = 1; i < n && depth > 0; ++i)
        depth = size_t(cdx::sharedLength(base, base + i * stride_, int(depth)));
    const size_t wide = depth + 1 < len ? 2 : 1;  // bytes that pick the group
    const auto group = [&](size_t i) {
        const uint8_t* k = base + i * stride_ + depth;
        return wide == 2 ? (size_t(k[0]) << 8) | k[1] : size_t(depth < len ? k[0] : 0);
    };
    groupStart_.assign((size_t(1) << (8 * wide)) + 1, 0);
    for (size_t i = 0; i < n; ++i)
        ++groupStart_[group(i) + 1];
    for (size_t g = 1; g < groupStart_.size(); ++g)
        groupStart_[g] += groupStart_[g - 1];
    std::vector<uint32_t> at(groupStart_.begin(), groupStart_.end() - 1);
    for (size_t i = 0; i < n; ++i)
        order_[at[group(i)]++] = uint32_t(i);
    from_ = std::min(len, depth + wide);
    shared_ = depth;
}

// Sorts the next group that has entries. Its entries are copied together as they are read, so
// that neither the sort nor the reading of its order goes back to the buffer, where every
// entry lies on a page of its own.
void KeySorter::sortGroup() {
    while (groupStart_[group_ + 1] <= sortedTo_)
        ++group_;
    const size_t len = size_t(len_);
    const size_t from = from_;
    const uint8_t* base = buffer_.data();
    groupFirst_ = groupStart_[group_];
    groupCount_ = groupStart_[group_ + 1] - groupFirst_;
    groupPos_ = 0;
    sortedTo_ = groupStart_[++group_];
    uint32_t* slice = order_.data() + groupFirst_;
    inPlace_ = groupCount_ > itemsLimit_;
    if (inPlace_) {
        // A group too large for the items' memory is sorted where it lies, slowly.
        std::sort(slice, slice + groupCount_, [&](uint32_t a, uint32_t b) {
            const uint8_t* ka = base + size_t(a) * stride_;
            const uint8_t* kb = base + size_t(b) * stride_;
            int c = std::memcmp(ka + from, kb + from, len - from);
            return c != 0 ? c < 0 : le32(ka + len) < le32(kb + len);
        });
        return;
    }
    const size_t count = groupCount_;
    const size_t headLen = std::min<size_t>(len - from, 16);
    groupKeys_.resize(count * stride_);
    uint8_t* keys = groupKeys_.data();
    const auto rest = [&](uint32_t index) { return keys + size_t(index) * stride_ + from + 16; };
    const auto less = [&](const SortItem& a, const SortItem& b) {
        if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
        if (len > from + 16) {
            int c = std::memcmp(rest(a.index), rest(b.index), len - from - 16);
            if (c != 0) return c < 0;
        }
        return a.rec < b.rec;
    };
    items_.resize(count);
    spare_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) __builtin_prefetch(base + size_t(slice[i + kAhead]) * stride_);
        uint8_t* k = keys + i * stride_;
        std::memcpy(k, base + size_t(slice[i]) * stride_, stride_);
        uint8_t head[16] = {};
        std::memcpy(head, k + from, headLen);
        SortItem& it = items_[i];
        std::memcpy(it.head, head, 16);
        it.head[0] = __builtin_bswap64(it.head[0]);
        it.head[1] = __builtin_bswap64(it.head[1]);
        it.rec = le32(k + len);
        it.index = uint32_t(i);
    }
    // Leading bytes spread the group first, so that comparison sorts only ever see small
    // groups that fit the cache.
    radixSort(items_.data(), spare_.data(), count, 0, int(headLen), less);
}

const uint8_t* KeySorter::groupEntry(size_t i) const {
    return inPlace_ ? buffer_.data() + size_t(order_[groupFirst_ + i]) * stride_
                    : groupKeys_.data() + size_t(items_[i].index) * stride_;
}

void KeySorter::spill() {
    if (buffer_.empty()) return;
    if (!spillFile_ && !(spillFile_ = std::tmpfile())) spillError();
    groupBuffer();
    const size_t len = size_t(len_);
    if (runs_.empty()) {
        firstKey_.assign(buffer_.data(), buffer_.data() + len);
        common_ = shared_;
    } else {
        common_ = std::min<size_t>(
            {common_, shared_,
             size_t(cdx::sharedLength(buffer_.data(), firstKey_.data(), int(len)))});
    }
    auto run = std::make_unique<Run>();
    // Each run goes after the last one written whole: a run whose writing failed (a full
    // disk) leaves nothing the next must step over, and can be written again.
    run->offset = spillEnd_;
    // Gathered in large pieces: a write per entry costs more than the entry.
    std::vector<uint8_t> out(std::max(kRunBuffer, 2 * (kEntryCounts + stride_)));
    size_t used = 0;
    auto put = [&] {
        for (size_t done = 0; done < used;) {
            const ssize_t n = ::pwrite(::fileno(spillFile_), out.data() + done, used - done,
                                       off_t(run->offset + run->left + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) spillError();
            done += size_t(n);
        }
        run->left += used;
        used = 0;
    };
    std::vector<uint8_t> prev(len);
    bool first = true;
    while (sortedTo_ < order_.size()) {
        sortGroup();
        for (size_t i = 0; i < groupCount_; ++i) {
            if (used + kEntryCounts + stride_ > out.size()) put();
            const uint8_t* e = groupEntry(i);
            const size_t shared = first ? 0 : size_t(cdx::sharedLength(prev.data(), e, int(len)));
            const size_t end =
                std::max(shared, len - size_t(cdx::trailingCount(e, int(len), e[len - 1])));
            uint8_t* o = out.data() + used;
            o[0] = uint8_t(shared);
            o[1] = uint8_t(end - shared);
            o[2] = e[len - 1];
            std::memcpy(o + kEntryCounts, e + shared, end - shared);
            std::memcpy(o + kEntryCounts + (end - shared), e + len, 4);
            used += kEntryCounts + (end - shared) + 4;
            std::memcpy(prev.data() + shared, e + shared, len - shared);
            first = false;
        }
    }
    put();
    spillEnd_ = run->offset + run->left;
    runs_.push_back(std::move(run));
    buffer_.clear();
    order_.clear();
}

// Makes the run's next entry its current one; false when it has none left.
bool KeySorter::advance(Run& r) {
    const size_t len = size_t(len_);
    if (r.filled - r.pos < kEntryCounts + stride_)
        refill(spillFile_, r.offset, r.left, r.buf, r.pos, r.filled);
    if (r.pos == r.filled) return false;
    const uint8_t* p = r.buf.data() + r.pos;
    const size_t shared = p[0], stored = p[1];
    if (shared + stored > len || r.filled - r.pos < kEntryCounts + stored + 4)
        throw IndexError(FailureKind::Io, {},
                         "the index sort's temporary file was changed while it was read");
    std::memcpy(r.key.data() + shared, p + kEntryCounts, stored);
    std::memset(r.key.data() + shared + stored, p[2], len - shared - stored);
    r.rec = le32(p + kEntryCounts + stored);
    r.pos += kEntryCounts + stored + 4;
    uint8_t head[8] = {};
    std::memcpy(head, r.key.data() + common_, headEnd_ - common_);
    r.head = be64(head);
    return true;
}

// Runs in the merge's order: by key, then record number. The bytes after those every run
// shares settle nearly every comparison as one number.
bool KeySorter::mergeLess(const Run* a, const Run* b) const {
    if (a->head != b->head) return a->head < b->head;
    if (int c = std::memcmp(a->key.data() + headEnd_, b->key.data() + headEnd_,
                            size_t(len_) - headEnd_))
        return c < 0;
    return a->rec < b->rec;
}

// Finished only once its last run is written: should that fail, it can be tried again, and no
// entry is lost.
void KeySorter::finish() {
    if (finished_) return;
    if (runs_.empty()) {
        // Each group is sorted as the reading reaches it.
        groupBuffer();
        finished_ = true;
        return;
    }
    spill();
    SystemVector<uint8_t>().swap(buffer_);
    finished_ = true;
    headEnd_ = std::min(size_t(len_), common_ + 8);
    // The runs' buffers share the memory the entries took, so that a sort given little of it
    // merges many runs in little too: the reads get shorter, the process does not grow.
    const size_t each =
        std::max(2 * (kEntryCounts + stride_), std::min(kRunBuffer, memoryLimit_ / runs_.size()));
    for (auto& r : runs_) {
        r->buf.resize(each);
        r->key.resize(size_t(len_));
        if (advance(*r)) heap_.push_back(r.get());
    }
    const auto greater = [this](const Run* a, const Run* b) { return mergeLess(b, a); };
    std::make_heap(heap_.begin(), heap_.end(), greater);
}

bool KeySorter::next(const uint8_t*& key, uint32_t& recNo) {
    if (!finished_) finish();
    if (!spillFile_) {
        if (groupPos_ == groupCount_) {
            if (sortedTo_ >= order_.size()) return false;
            sortGroup();
        }
        key = groupEntry(groupPos_++);
        recNo = le32(key + len_);
        return true;
    }
    if (heap_.empty()) return false;
    if (at_ != 0) {
        // The entry given last is consumed now, so its key stayed valid till here. Its run
        // moves on and sinks to its place.
        Run* run = heap_.front();
        if (!advance(*run)) {
            run = heap_.back();
            heap_.pop_back();
        }
        const size_t n = heap_.size();
        size_t i = 0;
        for (size_t c = 1; c < n; c = 2 * i + 1) {
            if (c + 1 < n && mergeLess(heap_[c + 1], heap_[c])) ++c;
            if (!mergeLess(heap_[c], run)) break;
            heap_[i] = heap_[c];
            i = c;
        }
        if (n != 0) heap_[i] = run;
    }
    at_ = 1;
    if (heap_.empty()) return false;
    key = heap_.front()->key.data();
    recNo = heap_.front()->rec;
    return true;
}

}  // namespace dbf
