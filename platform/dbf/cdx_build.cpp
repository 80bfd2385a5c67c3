#include "platform/dbf/cdx_file.h"

#include <algorithm>
#include <cstring>

namespace dbf::cdx {

using namespace bytes;

namespace {

// A key being sorted: its first 16 bytes as two big-endian numbers, its record number and
// where the rest of a longer key is kept.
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

}  // namespace

void File::buildTree(Tag& tag, std::vector<IndexEntry>& entries) {
    const int len = tag.info_.keyLength;
    const uint8_t filler = tag.filler_;
    // Keys are sorted by their first 16 bytes held in the sort items themselves, so that short
    // keys are never fetched again from scattered strings; longer ones are read where the
    // caller's entries hold them.
    using Item = SortItem;
    const size_t n = entries.size();
    const bool inItem = len <= 16;
    const auto keyOf = [&](uint32_t index) {
        return reinterpret_cast<const uint8_t*>(entries[index].key.data());
    };
    std::vector<Item> items(n);
    for (size_t i = 0; i < n; ++i) {
        const auto* k = reinterpret_cast<const uint8_t*>(entries[i].key.data());
        uint8_t head[16] = {};
        std::memcpy(head, k, size_t(std::min(len, 16)));
        Item& it = items[i];
        std::memcpy(it.head, head, 16);
        it.head[0] = __builtin_bswap64(it.head[0]);
        it.head[1] = __builtin_bswap64(it.head[1]);
        it.rec = entries[i].recNo;
        it.index = uint32_t(i);
    }
    if (inItem) std::vector<IndexEntry>().swap(entries);
    const auto less = [&](const Item& a, const Item& b) {
        if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
        if (!inItem) {
            int c = std::memcmp(keyOf(a.index) + 16, keyOf(b.index) + 16, size_t(len - 16));
            if (c != 0) return c < 0;
        }
        return a.rec < b.rec;
    };
    // Spread by leading bytes first, so that comparison sorts only ever see small groups that
    // fit the cache.
    std::vector<Item> spare(n);
    radixSort(items.data(), spare.data(), n, 0, std::min(len, 16), less);
    std::vector<Item>().swap(spare);

    // Leaves, filled in key order.
    std::vector<uint32_t> level;
    Node* leaf = nullptr;
    int used = 0;
    uint32_t maxRec = 0;
    int entryBytes = 0;  // of the leaf's layout for maxRec
    int prevTrail = 0;
    uint8_t buffers[2][16];
    const uint8_t* prevKey = nullptr;
    uint32_t prevRec = 0;
    for (size_t j = 0; j < n; ++j) {
        const Item& it = items[j];
        const uint8_t* k;
        if (inItem) {
            uint8_t* b = prevKey == buffers[0] ? buffers[1] : buffers[0];
            const uint64_t h0 = __builtin_bswap64(it.head[0]), h1 = __builtin_bswap64(it.head[1]);
            std::memcpy(b, &h0, 8);
            std::memcpy(b + 8, &h1, 8);
            k = b;
        } else {
            if (j + 16 < n) __builtin_prefetch(&entries[items[j + 16].index]);
            if (j + 8 < n) __builtin_prefetch(keyOf(items[j + 8].index));
            k = keyOf(it.index);
        }
        if (prevKey && it.rec == prevRec && std::memcmp(prevKey, k, size_t(len)) == 0) continue;
        const int trail = trailingCount(k, len, filler);
        int dup =
            leaf && leaf->count() ? duplicateCount(prevKey, prevTrail, k, trail, len, dupRule_) : 0;
        uint32_t newMax = std::max(maxRec, it.rec);
        int newEntryBytes = newMax == maxRec ? entryBytes : leafLayout(len, newMax).entryBytes;
        if (leaf && leaf->count()) {
            int bytes = int(leaf->count() + 1) * newEntryBytes + used + len - dup - trail;
            if (bytes > kLeafSpace) {
                leaf->bytes = int(leaf->count()) * entryBytes + used;
                leaf = nullptr;
            }
        }
        if (!leaf) {
            const uint32_t prevOff = level.empty() ? kNoPage : level.back();
            leaf = &newNode(true, tag);
            leaf->left = prevOff;
            size_t expected = size_t(kLeafSpace / (len + 3)) + 1;
            if (prevOff != kNoPage) {
                Node& before = *cached(prevOff);
                before.right = leaf->offset;
                expected = before.count() + 1;  // neighbouring leaves hold much the same
            }
            leaf->keys.reserve(expected * size_t(len));
            leaf->recs.reserve(expected);
            level.push_back(leaf->offset);
            used = 0;
            dup = 0;
            newMax = it.rec;
            newEntryBytes = leafLayout(len, newMax).entryBytes;
        }
        leaf->keys.insert(leaf->keys.end(), k, k + len);
        leaf->recs.push_back(it.rec);
        used += len - dup - trail;
        maxRec = newMax;
        entryBytes = newEntryBytes;
        prevTrail = trail;
        prevKey = k;
        prevRec = it.rec;
    }
    if (leaf) leaf->bytes = int(leaf->count()) * entryBytes + used;
    std::vector<IndexEntry>().swap(entries);
    if (level.empty()) level.push_back(newNode(true, tag).offset);

    // Interior levels, children spread evenly.
    const size_t cap = interiorCapacity(len);
    while (level.size() > 1) {
        const size_t parents = (level.size() + cap - 1) / cap;
        std::vector<uint32_t> upper;
        size_t next = 0;
        for (size_t p = 0; p < parents; ++p) {
            const size_t take = (level.size() - next) / (parents - p);
            Node& parent = newNode(false, tag);
            parent.keys.reserve(take * size_t(len));
            parent.left = upper.empty() ? kNoPage : upper.back();
            if (!upper.empty()) cached(upper.back())->right = parent.offset;
            for (size_t c = 0; c < take; ++c, ++next) {
                const Node& child = *cached(level[next]);
                parent.insertAt(parent.count(), child.key(child.count() - 1), child.recs.back(),
                                child.offset);
            }
            upper.push_back(parent.offset);
        }
        level.swap(upper);
    }
    cached(level.front())->root = true;
    tag.root_ = level.front();
    putLe32(tag.rawHeader_.data() + kHdrRoot, tag.root_);
}

}  // namespace dbf::cdx
