#include "platform/dbf/cdx_pending.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace dbf::cdx {

namespace {
// A loose key's item in the sort of its run: the four bytes of its key after those all keys
// of the run share, and where it is held.
struct Item {
    uint32_t head;
    uint32_t at;
};

int recBytesFor(uint32_t top) {
    return top == 0 ? 0 : top < (1u << 8) ? 1 : top < (1u << 16) ? 2 : top < (1u << 24) ? 3 : 4;
}

uint64_t bigEndian(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}
}  // namespace

PendingKeys::PendingKeys(int keyLength, uint8_t filler) : keyLength_(keyLength), filler_(filler) {}

void PendingKeys::add(const uint8_t* key, uint32_t recNo) {
    const int significant = keyLength_ - trailingCount(key, keyLength_, filler_);
    if (looseCount_ == 0) {
        std::memcpy(looseFirst_, key, size_t(significant));
        looseFirstLength_ = significant;
    }
    const int shared = sharedLength(key, looseFirst_, std::min(significant, looseFirstLength_));
    const int rest = significant - shared;
    uint8_t entry[2 + kMaxKeyLength + 4];
    entry[0] = uint8_t(shared);
    entry[1] = uint8_t(rest);
    std::memcpy(entry + 2, key + shared, size_t(rest));
    std::memcpy(entry + 2 + rest, &recNo, 4);
    const size_t bytes = 2 + size_t(rest) + 4;
    if (loose_.size() + bytes > loose_.capacity())
        loose_.reserve(std::max<size_t>(4096, 2 * loose_.capacity()));
    loose_.append(entry, bytes);
    looseLow_ = std::min(looseLow_, recNo);
    looseTop_ = std::max(looseTop_, recNo);
    ++looseCount_;
    ++count_;
    if (looseCount_ >= kRunKeys) seal();
}

void PendingKeys::seal() {
    if (looseCount_ == 0) return;
    const int len = keyLength_;
    const uint8_t* data = loose_.data();
    const uint8_t* prefix = looseFirst_;
    auto keyAt = [&](uint32_t at, uint8_t* out) {
        const int d = data[at], n = data[at + 1];
        std::memcpy(out, prefix, size_t(d));
        std::memcpy(out + d, data + at + 2, size_t(n));
        std::memset(out + d + n, filler_, size_t(len - d - n));
    };
    auto byteAt = [&](uint32_t at, int j) {
        const int d = data[at], n = data[at + 1];
        return j < d ? prefix[j] : j < d + n ? data[at + 2 + j - d] : filler_;
    };
    // Everything the run needs is had before anything changes: a sort that fails for want of
    // memory leaves the keys as they were, loose.
    std::vector<Item> order(looseCount_);
    const size_t most = runBytes_.size() + looseCount_ * size_t(2 + len + 4);
    if (most > runBytes_.capacity()) runBytes_.reserve(std::max(most, 2 * runBytes_.capacity()));
    runs_.reserve(runs_.size() + 1);

    // Sorted by a number made of the bytes that follow what all keys share (a name key's
    // "CLIENTE " settles nothing), which settles most comparisons without reading the keys
    // themselves. Each byte counts by its rank among the bytes found past that share: a name's
    // digits and blank are eleven kinds of byte, so nine of them make the number, where four
    // whole bytes left many names alike, each pair read from the keys.
    KeyBuffer firstKey, k;
    keyAt(0, firstKey);
    int shared = len;
    for (uint32_t at = 0, i = 0; i < looseCount_; ++i, at += 2 + data[at + 1] + 4) {
        keyAt(at, k);
        shared = sharedLength(k, firstKey, shared);
        order[i].at = at;
    }
    std::array<uint8_t, 256> rank{};
    for (const Item& e : order) {
        const int d = data[e.at], n = data[e.at + 1];
        for (int j = shared; j < d; ++j)
            rank[prefix[j]] = 1;
        for (int j = std::max(d, shared); j < d + n; ++j)
            rank[data[e.at + 2 + j - d]] = 1;
        if (d + n < len) rank[filler_] = 1;
    }
    uint32_t kinds = 0;
    for (uint8_t& r : rank)
        r = r ? uint8_t(kinds++) : 0;
    int headLength = 0;
    for (uint64_t span = kinds; shared + headLength < len && span <= uint64_t(1) << 32;
         span *= kinds)
        ++headLength;
    for (Item& e : order) {
        uint32_t head = 0;
        for (int j = shared; j < shared + headLength; ++j)
            head = head * kinds + rank[byteAt(e.at, j)];
        e.head = head;
    }
    auto recOf = [&](const Item& e) {
        uint32_t r;
        std::memcpy(&r, data + e.at + 2 + data[e.at + 1], 4);
        return r;
    };
    // Past the head, a key's bytes and then its filler.
    const int restFrom = shared + headLength;
    std::sort(order.begin(), order.end(), [&](const Item& a, const Item& b) {
        if (a.head != b.head) return a.head < b.head;
        const int end = std::max(data[a.at] + data[a.at + 1], data[b.at] + data[b.at + 1]);
        for (int j = restFrom; j < end; ++j) {
            const uint8_t x = byteAt(a.at, j), y = byteAt(b.at, j);
            if (x != y) return x < y;
        }
        return recOf(a) < recOf(b);
    });

    // The merge compares keys from where the keys of every run first differ.
    if (runs_.empty()) {
        keyAt(order[0].at, first_);
        common_ = len;
    }
    common_ = std::min({common_, shared, sharedLength(firstKey, first_, len)});
    // Keys of a fixed form (a code, a number written to a width) all end at the same byte:
    // the run says where once, and its entries leave out their own count.
    int sameEnd = data[0] + data[1];
    for (const Item& e : order)
        if (data[e.at] + data[e.at + 1] != sameEnd) sameEnd = -1;
    const Run run{runBytes_.size(), looseCount_, looseLow_, recBytesFor(looseTop_ - looseLow_),
                  sameEnd};
    const int counts = sameEnd < 0 ? 2 : 1;
    KeyBuffer previous;
    int previousEnd = 0;
    for (const Item& e : order) {
        const int d = data[e.at], n = data[e.at + 1], end = d + n;
        keyAt(e.at, k);
        const int same = sharedLength(k, previous, std::min(end, previousEnd));
        uint8_t entry[2 + kMaxKeyLength + 4];
        entry[0] = uint8_t(same);
        entry[1] = uint8_t(end - same);  // overwritten by the key's bytes where left out
        std::memcpy(entry + counts, k + same, size_t(end - same));
        uint32_t r = recOf(e) - run.lowRec;
        for (int b = 0; b < run.recBytes; ++b, r >>= 8)
            entry[counts + end - same + b] = uint8_t(r);
        runBytes_.append(entry, size_t(counts + end - same + run.recBytes));
        std::memcpy(previous, k, size_t(end));
        previousEnd = end;
    }
    runs_.push_back(run);
    // Let go rather than kept for the next run: only the bytes in use count against the
    // cache, and a table of many tags would otherwise keep a block behind in each.
    loose_ = SystemBuffer<uint8_t>();
    looseCount_ = 0;
    looseLow_ = UINT32_MAX;
    looseTop_ = 0;
}

void PendingKeys::Merge::Cursor::step(uint8_t filler, int from) {
    const int same = at[0], rest = sameEnd < 0 ? at[1] : sameEnd - same;
    at += sameEnd < 0 ? 2 : 1;
    std::memcpy(key + same, at, size_t(rest));
    if (same + rest < end) std::memset(key + same + rest, filler, size_t(end - same - rest));
    end = same + rest;
    at += rest;
    rec = 0;
    for (int b = recBytes - 1; b >= 0; --b)
        rec = rec << 8 | at[b];
    rec += lowRec;
    at += recBytes;
    head = bigEndian(key + from);
}

PendingKeys::Merge PendingKeys::merge() {
    seal();
    return Merge(*this);
}

PendingKeys::Merge::Merge(const PendingKeys& keys) : keys_(keys), from_(keys.common_) {
    cursors_.resize(keys.runs_.size());
    for (size_t i = 0; i < cursors_.size(); ++i) {
        const Run& run = keys.runs_[i];
        Cursor& c = cursors_[i];
        c.at = keys.runBytes_.data() + run.at;
        c.left = run.count - 1;
        c.lowRec = run.lowRec;
        c.recBytes = run.recBytes;
        c.sameEnd = run.sameEnd;
        c.end = 0;
        std::memset(c.key, keys.filler_, sizeof c.key);
        c.step(keys.filler_, from_);
        heap_.push_back(uint32_t(i));
    }
    for (size_t i = heap_.size() / 2; i-- > 0;)
        siftDown(i);
}

bool PendingKeys::Merge::below(const Cursor& a, const Cursor& b) const {
    if (a.head != b.head) return a.head < b.head;
    if (const int rest = keys_.keyLength_ - from_ - 8; rest > 0)
        if (const int c = std::memcmp(a.key + from_ + 8, b.key + from_ + 8, size_t(rest)); c != 0)
            return c < 0;
    return a.rec < b.rec;
}

void PendingKeys::Merge::siftDown(size_t i) {
    const size_t n = heap_.size();
    for (;;) {
        size_t least = i;
        for (const size_t c : {2 * i + 1, 2 * i + 2})
            if (c < n && below(cursors_[heap_[c]], cursors_[heap_[least]])) least = c;
        if (least == i) return;
        std::swap(heap_[i], heap_[least]);
        i = least;
    }
}

bool PendingKeys::Merge::next(uint8_t* key, uint32_t& recNo) {
    if (heap_.empty()) return false;
    Cursor& c = cursors_[heap_[0]];
    std::memcpy(key, c.key, size_t(keys_.keyLength_));
    recNo = c.rec;
    if (c.left > 0) {
        --c.left;
        c.step(keys_.filler_, from_);
    } else {
        heap_[0] = heap_.back();
        heap_.pop_back();
    }
    if (!heap_.empty()) siftDown(0);
    return true;
}

}  // namespace dbf::cdx
