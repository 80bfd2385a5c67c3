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

// A key being sorted: its first 16 bytes as two big-endian numbers, its record number and
// where the whole entry is kept.
struct SortItem {
    uint64_t head[2];
    uint32_t rec;
    uint32_t index;
};

inline unsigned headByte(const SortItem& it, int depth) {
    return unsigned(it.head[depth >> 3] >> (56 - 8 * (depth & 7))) & 0xFF;
}

// Most-significant-byte radix sort of the items at `a`, which share their first `depth` bytes,
// over the bytes before `bytes`; small groups and ties beyond them are left to `less`, the full
// order. The items end in `a`, or in `spare` with `toSpare`: each level moves them across once.
template <class Less>
void radixSort(SortItem* a, SortItem* spare, size_t n, int depth, int bytes, const Less& less,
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
    if (toSpare) std::memcpy(static_cast<void*>(spare), a, n * sizeof(SortItem));
}

constexpr size_t kRunBuffer = 64 * 1024;

[[noreturn]] void spillError() {
    throw IndexError(std::string("cannot write the index sort's temporary file: ") +
                     std::strerror(errno));
}

}  // namespace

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
    // The buffer, its sort items and their spare copy share the memory.
    capacity_ = std::max<size_t>(4096, memoryLimit / (stride_ + 2 * sizeof(SortItem)));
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
    const size_t at = buffer_.size();
    buffer_.resize(at + stride_);
    std::memcpy(buffer_.data() + at, key.data(), key.size());
    putLe32(buffer_.data() + at + size_t(len_), recNo);
    ++added_;
}

void KeySorter::sortBuffer() {
    const size_t n = buffer_.size() / stride_;
    const size_t len = size_t(len_);
    const uint8_t* base = buffer_.data();
    std::vector<SortItem> items(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* k = base + i * stride_;
        uint8_t head[16] = {};
        std::memcpy(head, k, std::min<size_t>(len, 16));
        SortItem& it = items[i];
        std::memcpy(it.head, head, 16);
        it.head[0] = __builtin_bswap64(it.head[0]);
        it.head[1] = __builtin_bswap64(it.head[1]);
        it.rec = le32(k + len);
        it.index = uint32_t(i);
    }
    const auto less = [&](const SortItem& a, const SortItem& b) {
        if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
        if (len > 16) {
            int c =
                std::memcmp(base + a.index * stride_ + 16, base + b.index * stride_ + 16, len - 16);
            if (c != 0) return c < 0;
        }
        return a.rec < b.rec;
    };
    // Spread by leading bytes first, so that comparison sorts only ever see small groups that
    // fit the cache.
    {
        std::vector<SortItem> spare(n);
        radixSort(items.data(), spare.data(), n, 0, std::min(len_, 16), less);
    }
    order_.resize(n);
    for (size_t i = 0; i < n; ++i)
        order_[i] = items[i].index;
}

void KeySorter::spill() {
    if (buffer_.empty()) return;
    if (!spillFile_ && !(spillFile_ = std::tmpfile())) spillError();
    sortBuffer();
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
    for (uint32_t i : order_) {
        if (out.size() + stride_ > out.capacity()) put();
        const uint8_t* e = buffer_.data() + size_t(i) * stride_;
        out.insert(out.end(), e, e + stride_);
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
        sortBuffer();
        return;
    }
    spill();
    std::vector<uint8_t>().swap(buffer_);
    if (std::fflush(spillFile_) != 0) spillError();
    for (auto& r : runs_)
        if (refill(spillFile_, stride_, r->offset, r->left, r->buf, r->pos, r->filled))
            heap_.push_back(r.get());
}

bool KeySorter::next(const uint8_t*& key, uint32_t& recNo) {
    if (!finished_) finish();
    if (!spillFile_) {
        if (at_ >= order_.size()) return false;
        key = buffer_.data() + size_t(order_[at_++]) * stride_;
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
