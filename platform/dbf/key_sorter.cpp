#include "platform/dbf/key_sorter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/dbf/cdx_format.h"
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
// Entries fetched ahead of their use where the order jumps about the buffer.
constexpr size_t kAhead = 8;

[[noreturn]] void spillError() {
    throw IndexError(std::string("cannot write the index sort's temporary file: ") +
                     std::strerror(errno));
}

}  // namespace

// A key being sorted: the 16 bytes after those its group shares, as two big-endian numbers,
// its record number and where the whole entry is kept.
struct KeySorter::SortItem {
    uint64_t head[2];
    uint32_t rec;
    uint32_t index;
};

// A sorted run in the spill file, read back through a small buffer.
struct KeySorter::Run {
    uint64_t offset = 0;  // of its next unread entry
    uint64_t left = 0;    // entries not yet read into the buffer
    std::vector<uint8_t> buf;
    size_t pos = 0, filled = 0;  // bytes
    const uint8_t* entry() const { return buf.data() + pos; }
};

KeySorter::KeySorter(int keyLength, size_t memoryLimit)
    : len_(keyLength), stride_(size_t(keyLength) + 4) {
    if (keyLength < 1 || keyLength > cdx::kMaxKeyLength)
        throw IndexError("index key length " + std::to_string(keyLength) + " out of 1.." +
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
    if (finished_) throw IndexError("index sort: an entry after the last");
    if (key.size() != size_t(len_))
        throw IndexError("key of " + std::to_string(key.size()) + " bytes, the tag's are " +
                         std::to_string(len_));
    if (buffer_.size() / stride_ >= capacity_) spill();
    // Taken whole at once: a growing buffer would hold its old and new copies together. Pages
    // never written are not resident.
    if (buffer_.capacity() == 0) buffer_.reserve(capacity_ * stride_);
    const size_t at = buffer_.size();
    buffer_.resize(at + stride_);
    std::memcpy(buffer_.data() + at, key.data(), key.size());
    putLe32(buffer_.data() + at + size_t(len_), recNo);
    ++added_;
}

// The entries are first dealt by the two bytes after the prefix every key shares into the
// order itself, which costs a record number per entry; only one group at a time then takes the
// wider sort items, so the buffer can take nearly all the memory.
void KeySorter::groupBuffer() {
    const size_t n = buffer_.size() / stride_;
    const size_t len = size_t(len_);
    const uint8_t* base = buffer_.data();
    order_.resize(n);
    groupStart_.assign(1, 0);
    group_ = sortedTo_ = groupCount_ = groupPos_ = 0;
    if (n == 0) return;
    size_t depth = 0;  // the first byte where the keys differ
    for (; depth < len; ++depth) {
        const uint8_t b = base[depth];
        size_t i = 1;
        while (i < n && base[i * stride_ + depth] == b)
            ++i;
        if (i < n) break;
    }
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
    auto run = std::make_unique<Run>();
    run->offset = uint64_t(std::ftell(spillFile_));
    run->left = order_.size();
    // Gathered in large pieces: a write per entry costs more than the entry.
    std::vector<uint8_t> out;
    out.reserve(std::max(kRunBuffer, stride_));
    auto put = [&] {
        if (!out.empty() && std::fwrite(out.data(), out.size(), 1, spillFile_) != 1) spillError();
        out.clear();
    };
    while (sortedTo_ < order_.size()) {
        sortGroup();
        for (size_t i = 0; i < groupCount_; ++i) {
            if (out.size() + stride_ > out.capacity()) put();
            const uint8_t* e = groupEntry(i);
            out.insert(out.end(), e, e + stride_);
        }
    }
    put();
    runs_.push_back(std::move(run));
    buffer_.clear();
    order_.clear();
}

namespace {

// Fills a run's buffer with its next entries; false when it has none left.
bool refill(std::FILE* file, size_t stride, uint64_t& offset, uint64_t& left,
            std::vector<uint8_t>& buf, size_t& pos, size_t& filled) {
    if (left == 0) return false;
    const uint64_t take = std::min<uint64_t>(left, std::max<size_t>(1, kRunBuffer / stride));
    buf.resize(size_t(take) * stride);
    size_t done = 0;
    while (done < buf.size()) {
        ssize_t n =
            ::pread(::fileno(file), buf.data() + done, buf.size() - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw IndexError("cannot read the index sort's temporary file");
        done += size_t(n);
    }
    offset += buf.size();
    left -= take;
    pos = 0;
    filled = buf.size();
    return true;
}

}  // namespace

void KeySorter::finish() {
    if (finished_) return;
    finished_ = true;
    if (runs_.empty()) {
        // Each group is sorted as the reading reaches it.
        groupBuffer();
        return;
    }
    spill();
    SystemVector<uint8_t>().swap(buffer_);
    if (std::fflush(spillFile_) != 0) spillError();
    for (auto& r : runs_)
        if (refill(spillFile_, stride_, r->offset, r->left, r->buf, r->pos, r->filled))
            heap_.push_back(r.get());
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
    const size_t len = size_t(len_);
    // The heap's top is the lowest entry; ties between runs go by record number.
    const auto greater = [len](const Run* a, const Run* b) {
        int c = std::memcmp(a->entry(), b->entry(), len);
        if (c != 0) return c > 0;
        return le32(a->entry() + len) > le32(b->entry() + len);
    };
    if (at_ != 0) {  // the entry given last is consumed now, so its key stayed valid till here
        std::pop_heap(heap_.begin(), heap_.end(), greater);
        Run* r = heap_.back();
        r->pos += stride_;
        if (r->pos >= r->filled &&
            !refill(spillFile_, stride_, r->offset, r->left, r->buf, r->pos, r->filled))
            heap_.pop_back();
        else
            std::push_heap(heap_.begin(), heap_.end(), greater);
    } else {
        std::make_heap(heap_.begin(), heap_.end(), greater);
        at_ = 1;
    }
    if (heap_.empty()) return false;
    key = heap_.front()->entry();
    recNo = le32(key + len);
    return true;
}

}  // namespace dbf
