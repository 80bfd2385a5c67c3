#include "platform/dbf/cdx_node.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace dbf::cdx {

using namespace bytes;

namespace {

// Key bytes a leaf stores more with `key` between `prev` and `next` (either nullptr at the
// leaf's ends) than without it.
int gainedBytes(const Node& n, const uint8_t* prev, const uint8_t* key, const uint8_t* next) {
    const int len = n.keyLength;
    const int tp = prev ? trailingCount(prev, len, n.filler) : 0;
    const int tk = trailingCount(key, len, n.filler);
    auto stored = [&](const uint8_t* p, int pt, const uint8_t* x, int xt) {
        return len - xt - (p ? duplicateCount(p, pt, x, xt, len, n.dupRule) : 0);
    };
    int gained = stored(prev, tp, key, tk);
    if (next) {
        const int tn = trailingCount(next, len, n.filler);
        gained += stored(key, tk, next, tn) - stored(prev, tp, next, tn);
    }
    return gained;
}

// Walks cross from leaf to leaf only upwards in key order (equal keys by record number), which
// ends a chain of leaves that loops; that holds only while each page's own entries go up too.
std::string inKeyOrder(const Node& n) {
    KeyBuffer a, b;
    for (size_t i = 1; i < n.count(); ++i) {
        const int c = std::memcmp(n.key(i - 1, a), n.key(i, b), size_t(n.keyLength));
        if (c > 0 || (c == 0 && n.recs[i - 1] > n.recs[i])) return "keys out of order";
    }
    return "";
}

uint32_t highestRec(const uint32_t* recs, size_t n) {
    uint32_t m = 0;
    for (size_t i = 0; i < n; ++i)
        m = std::max(m, recs[i]);
    return m;
}

}  // namespace

int sharedLength(const uint8_t* a, const uint8_t* b, int n) {
    int d = 0;
    while (n - d >= 8) {
        uint64_t x, y;
        std::memcpy(&x, a + d, 8);
        std::memcpy(&y, b + d, 8);
        // The word's first bytes sit in its low end (little-endian): the bytes alike there are
        // the zero bytes ending the difference.
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
        if (x != y) return d + __builtin_ctzll(x ^ y) / 8;
        d += 8;
    }
    while (d < n && a[d] == b[d])
        ++d;
    return d;
}

// A leaf's size follows from its size before: the entry itself, its successor's shared
// prefix, and every entry's width when the highest record number needs more or fewer bits.
int Node::bytesWith(size_t i, const uint8_t* k, uint32_t rec) const {
    const size_t n = count();
    const int before = leafLayout(keyLength, top).entryBytes;
    const int after = leafLayout(keyLength, std::max(top, rec)).entryBytes;
    KeyBuffer prev, next;
    const uint8_t* a = i > 0 ? key(i - 1, prev) : nullptr;
    const uint8_t* b = i < n ? key(i, next) : nullptr;
    return bytes + (after - before) * int(n) + after + gainedBytes(*this, a, k, b);
}

void Node::keyInto(size_t i, uint8_t* out) const {
    std::memcpy(out, prefix(), size_t(prefixLength));
    std::memcpy(out + prefixLength, stored(i), size_t(width));
    std::memset(out + prefixLength + width, filler, size_t(keyLength - prefixLength - width));
}

// Every key is rebuilt whole and cut again: rare (a key that leaves the prefix or reaches
// past the width), and bounded by the leaf's few dozen entries.
void Node::layOut(int newPrefix, int newWidth) {
    const size_t n = count();
    std::vector<uint8_t> out;
    out.reserve(size_t(newPrefix) + (n + 4) * size_t(newWidth));
    KeyBuffer k;
    for (size_t i = 0; i < n; ++i) {
        keyInto(i, k);
        if (i == 0) out.insert(out.end(), k, k + newPrefix);
        out.insert(out.end(), k + newPrefix, k + newPrefix + newWidth);
    }
    keys.swap(out);
    prefixLength = newPrefix;
    width = newWidth;
}

void Node::tighten() {
    if (!leaf || count() == 0) return;
    KeyBuffer first, last;
    const uint8_t* a = key(0, first);  // sorted keys share what the first and the last share
    const int p = sharedLength(a, key(count() - 1, last), keyLength);
    const int w = std::max(0, keyEnd - p);
    if (p != prefixLength || w != width) layOut(p, w);
}

void Node::insertAt(size_t i, const uint8_t* k, uint32_t rec, uint32_t child) {
    if (leaf && bytes >= 0) {
        bytes = bytesWith(i, k, rec);
        top = std::max(top, rec);
    } else {
        bytes = -1;
    }
    edited = true;
    if (count() == 0) {
        // The first key of a leaf is all prefix; interior nodes keep whole keys.
        keys.clear();
        if (leaf) {
            keys.assign(k, k + keyLength);
            prefixLength = keyLength;
            width = 0;
            keyEnd = keyLength - trailingCount(k, keyLength, filler);
        } else {
            setWholeKeys();
        }
    } else if (!wholeKeys()) {
        const int shared = sharedLength(k, prefix(), prefixLength);
        keyEnd = std::max(keyEnd, keyLength - trailingCount(k, keyLength, filler));
        const int w = std::max(0, keyEnd - shared);
        if (shared != prefixLength || w != width) layOut(shared, w);
    }
    // A node in the cache grows by a few entries at a time, not by doubling: memory left
    // unused in each node would leave that much less room for others under the cache's limit.
    constexpr size_t kGrowth = 4;
    if (recs.size() == recs.capacity()) {
        keys.reserve(size_t(prefixLength) + (recs.size() + kGrowth) * size_t(width));
        recs.reserve(recs.size() + kGrowth);
        if (!leaf) children.reserve(recs.size() + kGrowth);
    }
    keys.insert(keys.begin() + std::ptrdiff_t(size_t(prefixLength) + i * size_t(width)),
                k + prefixLength, k + prefixLength + width);
    recs.insert(recs.begin() + std::ptrdiff_t(i), rec);
    if (!leaf) children.insert(children.begin() + std::ptrdiff_t(i), child);
}

void Node::eraseAt(size_t i) {
    if (leaf && bytes >= 0) {
        const size_t n = count();
        const int before = leafLayout(keyLength, top).entryBytes;
        if (recs[i] == top)
            top = std::max(highestRec(recs.data(), i), highestRec(recs.data() + i + 1, n - i - 1));
        const int after = leafLayout(keyLength, top).entryBytes;
        KeyBuffer prev, gone, next;
        const uint8_t* a = i > 0 ? key(i - 1, prev) : nullptr;
        const uint8_t* b = i + 1 < n ? key(i + 1, next) : nullptr;
        bytes = n == 1 ? 0
                       : bytes - before * int(n) + after * int(n - 1) -
                             gainedBytes(*this, a, key(i, gone), b);
    } else {
        bytes = -1;
    }
    edited = true;
    auto at = keys.begin() + std::ptrdiff_t(size_t(prefixLength) + i * size_t(width));
    keys.erase(at, at + width);
    recs.erase(recs.begin() + std::ptrdiff_t(i));
    if (!leaf) children.erase(children.begin() + std::ptrdiff_t(i));
}

void Node::measure() {
    bytes = leafBytes(*this, 0, count());
    top = highestRec(recs.data(), count());
}

void Node::moveTail(size_t from, Node& to) {
    bytes = -1;
    to.bytes = -1;
    edited = to.edited = true;
    if (to.count() == 0) {
        to.keys.assign(keys.begin(), keys.begin() + prefixLength);
        to.prefixLength = prefixLength;
        to.width = width;
        to.keyEnd = keyEnd;
    } else if (to.prefixLength != prefixLength || to.width != width ||
               !std::equal(keys.begin(), keys.begin() + prefixLength, to.keys.begin())) {
        KeyBuffer k;
        for (size_t i = from; i < count(); ++i)
            to.insertAt(to.count(), key(i, k), recs[i], leaf ? 0 : children[i]);
        keys.resize(size_t(prefixLength) + from * size_t(width));
        recs.resize(from);
        if (!leaf) children.resize(from);
        return;
    }
    auto k = keys.begin() + std::ptrdiff_t(size_t(prefixLength) + from * size_t(width));
    to.keys.insert(to.keys.end(), k, keys.end());
    keys.erase(k, keys.end());
    to.recs.insert(to.recs.end(), recs.begin() + std::ptrdiff_t(from), recs.end());
    recs.erase(recs.begin() + std::ptrdiff_t(from), recs.end());
    if (!leaf) {
        to.children.insert(to.children.end(), children.begin() + std::ptrdiff_t(from),
                           children.end());
        children.erase(children.begin() + std::ptrdiff_t(from), children.end());
    }
}

LeafLayout leafLayout(int keyLength, uint32_t maxRec) {
    LeafLayout l;
    for (int n = keyLength; n; n >>= 1)
        ++l.countBits;
    l.entryBytes = 3;
    l.recBits = 24 - 2 * l.countBits;
    while (l.recBits < 32 && (uint64_t(maxRec) >> l.recBits) != 0) {
        ++l.entryBytes;
        l.recBits += 8;
    }
    return l;
}

int trailingCount(const uint8_t* key, int keyLength, uint8_t filler) {
    const uint64_t pattern = 0x0101010101010101ull * filler;
    int t = 0;
    while (keyLength - t >= 8) {
        uint64_t w;
        std::memcpy(&w, key + keyLength - t - 8, 8);
        if (w != pattern) {
            // The word's last bytes sit in its high end (little-endian): the filler bytes
            // there are the zero bytes leading the difference.
            static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
            return t + __builtin_clzll(w ^ pattern) / 8;
        }
        t += 8;
    }
    while (t < keyLength && key[keyLength - 1 - t] == filler)
        ++t;
    return t;
}

int duplicateCount(const uint8_t* prev, int prevTrail, const uint8_t* key, int trail, int keyLength,
                   DupRule rule) {
    const int limit =
        keyLength - (rule == DupRule::ThroughFiller ? trail : std::max(prevTrail, trail));
    return sharedLength(prev, key, limit);
}

int leafBytes(const Node& node, size_t begin, size_t end) {
    const uint8_t filler = node.filler;
    if (begin >= end) return 0;
    const int len = node.keyLength;
    uint32_t maxRec = *std::max_element(node.recs.begin() + std::ptrdiff_t(begin),
                                        node.recs.begin() + std::ptrdiff_t(end));
    int total = int(end - begin) * leafLayout(len, maxRec).entryBytes;
    int prevTrail = 0;
    KeyBuffer bufs[2];
    const uint8_t* prev = nullptr;
    for (size_t i = begin; i < end; ++i) {
        const uint8_t* k = node.key(i, bufs[i & 1]);
        int trail = trailingCount(k, len, filler);
        int dup = i == begin ? 0 : duplicateCount(prev, prevTrail, k, trail, len, node.dupRule);
        total += len - dup - trail;
        prevTrail = trail;
        prev = k;
    }
    return total;
}

namespace {

// Copies and fills of a key's few bytes, in fixed-size steps the compiler inlines: a library
// call for each part of each entry costs more than decoding the entry.
inline void copyShort(uint8_t* to, const uint8_t* from, size_t n) {
    for (; n >= 8; n -= 8, to += 8, from += 8)
        std::memcpy(to, from, 8);
    if (n & 4) {
        std::memcpy(to, from, 4);
        to += 4;
        from += 4;
    }
    if (n & 2) {
        std::memcpy(to, from, 2);
        to += 2;
        from += 2;
    }
    if (n & 1) *to = *from;
}

inline void fillShort(uint8_t* to, uint8_t byte, size_t n) {
    const uint64_t word = 0x0101010101010101ull * byte;
    for (; n >= 8; n -= 8, to += 8)
        std::memcpy(to, &word, 8);
    if (n & 4) {
        std::memcpy(to, &word, 4);
        to += 4;
    }
    if (n & 2) {
        std::memcpy(to, &word, 2);
        to += 2;
    }
    if (n & 1) *to = byte;
}

std::string decodeLeaf(const uint8_t* page, int keyLength, uint8_t filler, size_t count,
                       Node& out) {
    const int entryBytes = page[kLeafEntryBytes];
    const int recBits = page[kLeafRecBits];
    const int dupBits = page[kLeafDupBits];
    const int trailBits = page[kLeafTrailBits];
    if (entryBytes < 1 || entryBytes > 8 || recBits > 32 || dupBits > 8 || trailBits > 8 ||
        recBits + dupBits + trailBits > entryBytes * 8)
        return "bad leaf entry layout";
    if (count * size_t(entryBytes) > size_t(kLeafSpace)) return "key count over the page";
    const uint32_t recMask = le32(page + kLeafRecMask);
    const uint32_t dupMask = page[kLeafDupMask];
    const uint32_t trailMask = page[kLeafTrailMask];
    // Whole keys first, in a buffer that stays in the processor's cache, then cut short.
    thread_local std::vector<uint8_t> whole;
    whole.resize(count * size_t(keyLength));
    out.recs.resize(count);
    int significant = 0;
    size_t keyEnd = kPageSize;  // key bytes are stored from the page end downwards
    const size_t entriesEnd = kLeafEntries + count * size_t(entryBytes);
    // An entry's bits are read in one load where eight bytes from it stay inside the page.
    const uint64_t entryMask =
        entryBytes == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * entryBytes)) - 1;
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    uint8_t* prev = nullptr;
    uint32_t prevRec = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = kLeafEntries + i * size_t(entryBytes);
        uint64_t v = 0;
        if (at + 8 <= kPageSize) {
            std::memcpy(&v, page + at, 8);
            v &= entryMask;
        } else {
            for (int b = entryBytes - 1; b >= 0; --b)
                v = (v << 8) | page[at + size_t(b)];
        }
        uint32_t rec = uint32_t(v) & recMask;
        int dup = i == 0 ? 0 : int((v >> recBits) & dupMask);
        int trail = int((v >> (recBits + dupBits)) & trailMask);
        if (dup + trail > keyLength) return "bad compressed key";
        size_t stored = size_t(keyLength - dup - trail);
        if (keyEnd < entriesEnd + stored) return "keys overlap the entries";
        keyEnd -= stored;
        uint8_t* k = whole.data() + i * size_t(keyLength);
        significant = std::max(significant, keyLength - trail);
        copyShort(k, prev, size_t(dup));
        copyShort(k + dup, page + keyEnd, stored);
        fillShort(k + dup + stored, filler, size_t(trail));
        // In key order (equal keys by record number), checked from where the key leaves the
        // previous one: the bytes before are the same.
        if (prev) {
            const int d = dup + sharedLength(k + dup, prev + dup, keyLength - dup);
            if (d < keyLength ? k[d] < prev[d] : rec < prevRec) return "keys out of order";
        }
        out.recs[i] = rec;
        prev = k;
        prevRec = rec;
    }
    out.keyEnd = significant;
    if (count == 0) {
        out.setWholeKeys();
        out.keys.clear();
        return "";
    }
    // Sorted keys share what the first and the last share.
    const int shared =
        sharedLength(whole.data(), whole.data() + (count - 1) * size_t(keyLength), keyLength);
    const int width = std::max(0, significant - shared);
    out.prefixLength = shared;
    out.width = width;
    out.keys.resize(size_t(shared) + count * size_t(width));
    std::memcpy(out.keys.data(), whole.data(), size_t(shared));
    uint8_t* to = out.keys.data() + shared;
    for (size_t i = 0; i < count; ++i, to += width)
        copyShort(to, whole.data() + i * size_t(keyLength) + shared, size_t(width));
    return "";
}

}  // namespace

std::string decodeNode(const uint8_t* page, uint32_t offset, int keyLength, uint8_t filler,
                       Node& out) {
    const uint16_t attr = le16(page + kNodeAttr);
    if (attr > 3) return "bad node type";
    out.offset = offset;
    out.leaf = (attr & kAttrLeaf) != 0;
    out.root = (attr & kAttrRoot) != 0;
    out.dirty = false;
    out.edited = false;
    out.bytes = -1;
    out.left = le32(page + kNodeLeft);
    out.right = le32(page + kNodeRight);
    out.keyLength = keyLength;
    out.filler = filler;
    out.setWholeKeys();
    out.keys.clear();
    out.recs.clear();
    out.children.clear();
    const size_t count = le16(page + kNodeCount);
    if (out.leaf) {
        return decodeLeaf(page, keyLength, filler, count, out);
    }
    if (count == 0 || count > interiorCapacity(keyLength)) return "key count over the page";
    const size_t step = size_t(keyLength) + 8;
    out.keys.resize(count * size_t(keyLength));
    out.recs.resize(count);
    out.children.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = page + kIntEntries + i * step;
        std::memcpy(out.keys.data() + i * size_t(keyLength), e, size_t(keyLength));
        out.recs[i] = be32(e + keyLength);
        out.children[i] = be32(e + keyLength + 4);
    }
    return inKeyOrder(out);
}

void patchLinks(const Node& node, uint8_t* page) {
    putLe16(page + kNodeAttr, uint16_t((node.leaf ? kAttrLeaf : 0) | (node.root ? kAttrRoot : 0)));
    putLe32(page + kNodeLeft, node.left);
    putLe32(page + kNodeRight, node.right);
}

void encodeNode(const Node& node, uint8_t* page) {
    const uint8_t filler = node.filler;
    std::memset(page, 0, kPageSize);
    const int len = node.keyLength;
    patchLinks(node, page);
    putLe16(page + kNodeCount, uint16_t(node.count()));
    if (!node.leaf) {
        uint8_t* e = page + kIntEntries;
        KeyBuffer k;
        for (size_t i = 0; i < node.count(); ++i, e += len + 8) {
            std::memcpy(e, node.key(i, k), size_t(len));
            putBe32(e + len, node.recs[i]);
            putBe32(e + len + 4, node.children[i]);
        }
        return;
    }
    uint32_t maxRec = node.recs.empty() ? 0 : *std::max_element(node.recs.begin(), node.recs.end());
    const LeafLayout l = leafLayout(len, maxRec);
    const uint32_t recMask = l.recBits >= 32 ? 0xFFFFFFFFu : (1u << l.recBits) - 1;
    const uint8_t countMask = uint8_t((1u << l.countBits) - 1);
    putLe32(page + kLeafRecMask, recMask);
    page[kLeafDupMask] = countMask;
    page[kLeafTrailMask] = countMask;
    page[kLeafRecBits] = uint8_t(l.recBits);
    page[kLeafDupBits] = uint8_t(l.countBits);
    page[kLeafTrailBits] = uint8_t(l.countBits);
    page[kLeafEntryBytes] = uint8_t(l.entryBytes);
    size_t keyEnd = kPageSize;
    int prevTrail = 0;
    KeyBuffer bufs[2];
    const uint8_t* prev = nullptr;
    for (size_t i = 0; i < node.count(); ++i) {
        const uint8_t* k = node.key(i, bufs[i & 1]);
        int trail = trailingCount(k, len, filler);
        int dup = i == 0 ? 0 : duplicateCount(prev, prevTrail, k, trail, len, node.dupRule);
        prev = k;
        size_t stored = size_t(len - dup - trail);
        if (keyEnd < kLeafEntries + (i + 1) * size_t(l.entryBytes) + stored)
            throw std::logic_error("compact index leaf overfilled");
        keyEnd -= stored;
        std::memcpy(page + keyEnd, k + dup, stored);
        uint64_t v = uint64_t(node.recs[i]) | (uint64_t(dup) << l.recBits) |
                     (uint64_t(trail) << (l.recBits + l.countBits));
        uint8_t* e = page + kLeafEntries + i * size_t(l.entryBytes);
        for (int b = 0; b < l.entryBytes; ++b)
            e[b] = uint8_t(v >> (8 * b));
        prevTrail = trail;
    }
    const size_t used = kLeafEntries + node.count() * size_t(l.entryBytes);
    putLe16(page + kLeafFree, uint16_t(keyEnd - used));
}

}  // namespace dbf::cdx
