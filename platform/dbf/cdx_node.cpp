#include "platform/dbf/cdx_node.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace dbf::cdx {

using namespace bytes;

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

// A key between two neighbours in a leaf: the filler closing each of the three (`t`) and the
// bytes each pair shares (`s`); a neighbour the leaf lacks at either end is absent.
struct Around {
    bool prev, next;
    int tp, tk, tn;
    int spk, skn, spn;
};

// The key's neighbours are entries `i - 1` and `next` (when the leaf has them), read in their
// short layout; `sharedWithKey(e)` gives the bytes the key shares with entry `e`.
template <class Shared>
Around around(const Node& n, size_t i, size_t next, int tk, Shared sharedWithKey) {
    Around a{i > 0, next < n.count(), 0, tk, 0, 0, 0, 0};
    if (a.prev) {
        a.tp = n.trailOf(i - 1);
        a.spk = sharedWithKey(i - 1);
    }
    if (a.next) {
        a.tn = n.trailOf(next);
        a.skn = sharedWithKey(next);
        if (a.prev) a.spn = n.sharedOf(i - 1, next);
    }
    return a;
}

// Key bytes a leaf stores more with the key than without it.
int gainedBytes(const Node& n, const Around& a) {
    const int len = n.keyLength;
    auto dup = [&](int shared, int ta, int tb) {
        return std::min(shared, duplicateLimit(len, ta, tb, n.dupRule()));
    };
    int gained = len - a.tk - (a.prev ? dup(a.spk, a.tp, a.tk) : 0);
    if (a.next)
        gained += (len - a.tn - dup(a.skn, a.tk, a.tn)) -
                  (len - a.tn - (a.prev ? dup(a.spn, a.tp, a.tn) : 0));
    return gained;
}

// Walks cross from leaf to leaf only upwards in key order (equal keys by record number), which
// ends a chain of leaves that loops; that holds only while each page's own entries go up too.
std::string inKeyOrder(const Node& n) {
    KeyBuffer a, b;
    for (size_t i = 1; i < n.count(); ++i) {
        const int c = std::memcmp(n.key(i - 1, a), n.key(i, b), size_t(n.keyLength));
        if (c > 0 || (c == 0 && n.rec(i - 1) > n.rec(i))) return "keys out of order";
    }
    return "";
}

uint32_t highestRec(const Node& n, size_t begin, size_t end) {
    uint32_t m = 0;
    for (size_t i = begin; i < end; ++i)
        m = std::max(m, n.rec(i));
    return m;
}

// Bits a record number takes in a node: as few as it needs up to 25, where a four-byte load at
// any bit of a byte still holds the whole number; past that, four bytes.
int recBitsFor(uint32_t rec) {
    const int bits = std::max(1, int(std::bit_width(rec)));
    return bits <= 25 ? bits : 32;
}

// A block's bytes for `capacity` entries. Record numbers are read and shifted eight bytes at a
// time, so the block reaches eight bytes past the first byte of the last.
size_t blockSize(size_t capacity, int prefix, int width, int recBits, bool leaf) {
    const size_t recs = (capacity * size_t(recBits) + 7) / 8;
    const size_t rest = capacity * ((leaf ? 0 : 4) + size_t(width)) + size_t(prefix);
    return recs + std::max<size_t>(rest, 8);
}

uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The first `n` (at most eight) bytes of a little-endian word.
constexpr uint64_t lowBytes(int n) {
    return n >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * n)) - 1;
}

// `n` bits (at most 56) of a little-endian bit string, from bit `at`, and back.
uint64_t getBits(const uint8_t* a, size_t at, unsigned n) {
    return (load64(a + at / 8) >> (at % 8)) & ((uint64_t(1) << n) - 1);
}
void putBits(uint8_t* a, size_t at, unsigned n, uint64_t v) {
    const uint64_t mask = ((uint64_t(1) << n) - 1) << (at % 8);
    const uint64_t w = (load64(a + at / 8) & ~mask) | (v << (at % 8));
    std::memcpy(a + at / 8, &w, 8);
}

// Moves bits [from, end) `by` bits up (towards `end`) or down, in steps of 56: an entry going
// in or out moves the numbers after it by one entry's bits.
void moveBitsUp(uint8_t* a, size_t from, size_t end, size_t by) {
    for (size_t n = end - from; n > 0;) {
        const unsigned step = unsigned(std::min<size_t>(n, 56));
        n -= step;
        putBits(a, from + n + by, step, getBits(a, from + n, step));
    }
}
void moveBitsDown(uint8_t* a, size_t from, size_t end, size_t by) {
    for (size_t at = from; at < end;) {
        const unsigned step = unsigned(std::min<size_t>(end - at, 56));
        putBits(a, at - by, step, getBits(a, at, step));
        at += step;
    }
}

// A node in the cache grows by a few entries at a time, not by doubling: memory left unused in
// each node would leave that much less room for others under the cache's limit.
constexpr size_t kGrowth = 4;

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
// The neighbours are read in their short layout, not rebuilt whole.
int Node::bytesWith(size_t i, const uint8_t* k, uint32_t rec) const {
    const size_t n = count();
    const int before = leafLayout(keyLength, top).entryBytes;
    const int after = leafLayout(keyLength, std::max(top, rec)).entryBytes;
    const int tk = trailingCount(k, keyLength, filler());
    const Around a = around(*this, i, i, tk, [&](size_t e) { return sharedWith(k, tk, e); });
    return bytes + (after - before) * int(n) + after + gainedBytes(*this, a);
}

int Node::trailOf(size_t i) const {
    const int p = prefixLength, w = width;
    const int t = trailingCount(stored(i), w, filler());
    return keyLength - p - w + (t < w ? t : w + trailingCount(prefix(), p, filler()));
}

void Node::bytesOf(size_t i, int from, int to, uint8_t* out) const {
    const int p = prefixLength;
    if (from < p) {
        const int n = std::min(to, p) - from;
        std::memcpy(out, prefix() + from, size_t(n));
        out += n;
        from = p;
    }
    if (from < to) std::memcpy(out, stored(i) + (from - p), size_t(to - from));
}

int Node::sharedOf(size_t a, size_t b) const {
    const int s = sharedLength(stored(a), stored(b), width);
    return s < width ? prefixLength + s : keyLength;
}

int Node::sharedWith(const uint8_t* k, int trail, size_t i) const {
    const int p = prefixLength, w = width;
    if (const int s = sharedLength(k, prefix(), p); s < p) return s;
    if (const int s = sharedLength(k + p, stored(i), w); s < w) return p + s;
    // Past its width the entry holds only filler.
    if (keyLength - trail <= p + w) return keyLength;
    int d = p + w;
    while (k[d] == filler())
        ++d;
    return d;
}

// Every field is read before the first byte is written: a write through `out` could alias
// the node, and would make the compiler read each again after it.
void Node::keyInto(size_t i, uint8_t* out) const {
    const size_t p = prefixLength, w = width, rest = size_t(keyLength) - p - w;
    const uint8_t* from = prefix();
    const uint8_t byte = filler();
    copyShort(out, from, p);
    copyShort(out + p, from + p + i * w, w);
    fillShort(out + p + w, byte, rest);
}

void Node::setRec(size_t i, uint32_t rec) {
    if (const int bits = recBitsFor(rec); bits > recBits_)
        reshape(capacity_, prefixLength, width, bits);
    putRec(i, rec);
}

void Node::putRec(size_t i, uint32_t rec) {
    putBits(block_.get(), i * recBits_, recBits_, rec);
}

// Gathered in a word and stored four bytes at a time: putRec() on each in turn would load the
// word the one before stored at another byte, which the processor cannot forward.
void Node::putRecs(const uint32_t* recs) {
    uint8_t* out = block_.get();
    uint64_t bits = 0;
    unsigned held = 0;
    for (size_t i = 0; i < count_; ++i) {
        bits |= uint64_t(recs[i]) << held;
        held += recBits_;
        if (held >= 32) {
            const auto low = uint32_t(bits);
            std::memcpy(out, &low, 4);
            out += 4;
            bits >>= 32;
            held -= 32;
        }
    }
    for (; held > 0; held -= std::min(held, 8u), bits >>= 8)
        *out++ = uint8_t(bits);
}

void Node::allocate(size_t capacity) {
    auto size = [&](size_t n) { return blockSize(n, prefixLength, width, recBits_, leaf); };
    if (block_ && size(capacity) <= blockBytes()) {
        // As many entries as the block holds: a guess from the bytes an entry takes, then
        // down to the first that fits.
        const size_t per = (recBits_ + 8 * ((leaf ? 0 : 4) + size_t(width)) + 7) / 8;
        const size_t room = blockBytes() - std::min<size_t>(blockBytes(), prefixLength);
        size_t n = std::clamp<size_t>(room / std::max<size_t>(per, 1), capacity, UINT16_MAX);
        while (n > capacity && size(n) > blockBytes())
            --n;
        capacity_ = uint16_t(n);
        return;
    }
    if (capacity == 0) {
        freeBlock();
        return;
    }
    const size_t room = (size(capacity) + 7) / 8;
    if (room > UINT16_MAX) throw std::length_error("compact index node too large");
    block_.reset(new uint8_t[room * 8]);
    room_ = uint16_t(room);
    capacity_ = uint16_t(capacity);
}

void Node::freeBlock() {
    block_.reset();
    room_ = capacity_ = count_ = 0;
}

void Node::clear() {
    count_ = 0;
    prefixLength = 0;
    width = keyEnd = keyLength;
    allocate(0);
}

void Node::prepare(size_t n, int p, int w, uint32_t topRec) {
    count_ = 0;
    prefixLength = uint8_t(p);
    width = uint8_t(w);
    recBits_ = uint8_t(recBitsFor(topRec));
    allocate(n);
    count_ = uint16_t(n);
}

void Node::reshape(size_t capacity, int p, int w, int recBits, const uint8_t* from) {
    const size_t n = count();
    Node next;
    next.keyLength = keyLength;
    next.leaf = leaf;
    next.setFiller(filler());
    next.prefixLength = uint8_t(p);
    next.width = uint8_t(w);
    next.recBits_ = uint8_t(recBits);
    next.allocate(std::max(capacity, n));
    if (p == prefixLength && w == width && !from) {
        if (block_) std::memcpy(next.prefix(), prefix(), size_t(p) + n * size_t(w));
    } else {
        // Every key is rebuilt whole and cut again: rare (a key that leaves the prefix or
        // reaches past the width), and bounded by the leaf's few dozen entries.
        KeyBuffer k;
        if (from) std::memcpy(next.prefix(), from, size_t(p));
        for (size_t i = 0; i < n; ++i) {
            keyInto(i, k);
            if (i == 0 && !from) std::memcpy(next.prefix(), k, size_t(p));
            std::memcpy(next.stored(i), k + p, size_t(w));
        }
    }
    // The numbers lie first in the block: of the same width, they are copied as they lie.
    if (next.recBits_ == recBits_ && n)
        std::memcpy(next.block_.get(), block_.get(), (n * recBits_ + 7) / 8);
    else
        for (size_t i = 0; i < n; ++i)
            next.putRec(i, rec(i));
    if (!leaf && n)
        std::memcpy(next.block_.get() + next.childrenAt(), block_.get() + childrenAt(), 4 * n);
    block_.swap(next.block_);
    room_ = next.room_;
    capacity_ = next.capacity_;
    prefixLength = next.prefixLength;
    width = next.width;
    recBits_ = next.recBits_;
}

void Node::tighten() {
    if (count() == 0) return;
    KeyBuffer first, last;
    const uint8_t* a = key(0, first);  // sorted keys share what the first and the last share
    const int p = sharedLength(a, key(count() - 1, last), keyLength);
    const int w = std::max(0, keyEnd - p);
    if (p != prefixLength || w != width) reshape(count() + kGrowth, p, w, recBits_);
}

void Node::insertAt(size_t i, const uint8_t* k, uint32_t rec, uint32_t child) {
    if (leaf && bytes >= 0) {
        bytes = int16_t(bytesWith(i, k, rec));
        top = std::max(top, rec);
    } else {
        bytes = -1;
    }
    edited = true;
    const size_t n = count();
    const int wanted = std::max<int>(recBits_, recBitsFor(rec));
    if (n == 0) {
        // The first key is all prefix.
        prefixLength = keyLength;
        width = 0;
        keyEnd = uint8_t(keyLength - trailingCount(k, keyLength, filler()));
        recBits_ = uint8_t(wanted);
        allocate(kGrowth);
        std::memcpy(prefix(), k, prefixLength);
    } else {
        const int p = sharedLength(k, prefix(), prefixLength);
        keyEnd = uint8_t(std::max(int(keyEnd), keyLength - trailingCount(k, keyLength, filler())));
        const int w = std::max(0, keyEnd - p);
        // Room for a few more, not for the capacity the old layout had: a block kept from a
        // larger node holds thousands of narrow keys, which wider ones would need a block
        // past what a node may have for.
        if (p != prefixLength || w != width || wanted != recBits_ || n == capacity_)
            reshape(n + kGrowth, p, w, wanted, p != prefixLength ? k : nullptr);
    }
    uint8_t* recs = block_.get();
    moveBitsUp(recs, i * recBits_, n * recBits_, recBits_);
    if (!leaf) {
        uint8_t* children = block_.get() + childrenAt();
        std::memmove(children + (i + 1) * 4, children + i * 4, (n - i) * 4);
        setChild(i, child);
    }
    std::memmove(stored(i + 1), stored(i), (n - i) * width);
    std::memcpy(stored(i), k + prefixLength, width);
    ++count_;
    putRec(i, rec);
}

void Node::replaceKey(size_t i, const uint8_t* k) {
    edited = true;
    if (sharedLength(k, prefix(), prefixLength) == prefixLength &&
        keyLength - trailingCount(k, keyLength, filler()) <= prefixLength + width) {
        std::memcpy(stored(i), k + prefixLength, width);
        bytes = -1;
        return;
    }
    const uint32_t r = rec(i), c = leaf ? 0 : child(i);
    eraseAt(i);
    insertAt(i, k, r, c);
}

void Node::push(const uint8_t* k, uint32_t rec, uint32_t child) {
    const size_t n = count();
    const int wanted = std::max<int>(recBits_, recBitsFor(rec));
    if (n == capacity_ || wanted != recBits_)
        reshape(std::max<size_t>(2 * n, 16), 0, keyLength, wanted);
    std::memcpy(stored(n), k, keyLength);
    if (!leaf) setChild(n, child);
    putRec(n, rec);
    ++count_;
}

void Node::eraseAt(size_t i) {
    const size_t n = count();
    if (leaf && bytes >= 0) {
        const int before = leafLayout(keyLength, top).entryBytes;
        if (rec(i) == top) top = std::max(highestRec(*this, 0, i), highestRec(*this, i + 1, n));
        const int after = leafLayout(keyLength, top).entryBytes;
        const Around a =
            around(*this, i, i + 1, trailOf(i), [&](size_t e) { return sharedOf(e, i); });
        bytes = int16_t(
            n == 1 ? 0 : bytes - before * int(n) + after * int(n - 1) - gainedBytes(*this, a));
    } else {
        bytes = -1;
    }
    edited = true;
    uint8_t* recs = block_.get();
    moveBitsDown(recs, (i + 1) * recBits_, n * recBits_, recBits_);
    if (!leaf) {
        uint8_t* children = block_.get() + childrenAt();
        std::memmove(children + i * 4, children + (i + 1) * 4, (n - i - 1) * 4);
    }
    std::memmove(stored(i), stored(i + 1), (n - i - 1) * width);
    --count_;
}

void Node::measure() {
    top = highestRec(*this, 0, count());
    bytes = int16_t(leafBytes(*this, 0, count(), top));
}

void Node::moveTail(size_t from, Node& to) {
    bytes = -1;
    to.bytes = -1;
    edited = to.edited = true;
    const size_t moved = count() - from;
    if (to.count() == 0) {
        to.prefixLength = prefixLength;
        to.width = width;
        to.keyEnd = keyEnd;
        to.recBits_ = recBits_;
        to.allocate(moved + kGrowth);
        std::memcpy(to.prefix(), prefix(), prefixLength);
    } else if (to.prefixLength != prefixLength || to.width != width ||
               std::memcmp(prefix(), to.prefix(), prefixLength) != 0) {
        KeyBuffer k;
        for (size_t i = from; i < count(); ++i)
            to.insertAt(to.count(), key(i, k), rec(i), leaf ? 0 : child(i));
        count_ = uint16_t(from);
        return;
    }
    const size_t at = to.count();
    if (at + moved > to.capacity_ || to.recBits_ < recBits_)
        to.reshape(at + moved + kGrowth, to.prefixLength, to.width,
                   std::max(to.recBits_, recBits_));
    std::memcpy(to.stored(at), stored(from), moved * width);
    for (size_t j = 0; j < moved; ++j) {
        to.putRec(at + j, rec(from + j));
        if (!leaf) to.setChild(at + j, child(from + j));
    }
    to.count_ = uint16_t(at + moved);
    count_ = uint16_t(from);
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
    return sharedLength(prev, key, duplicateLimit(keyLength, prevTrail, trail, rule));
}

int leafBytes(const Node& node, size_t begin, size_t end) {
    return begin < end ? leafBytes(node, begin, end, highestRec(node, begin, end)) : 0;
}

int leafBytes(const Node& node, size_t begin, size_t end, uint32_t maxRec) {
    const uint8_t filler = node.filler();
    if (begin >= end) return 0;
    const int len = node.keyLength;
    int total = int(end - begin) * leafLayout(len, maxRec).entryBytes;
    int prevTrail = 0;
    KeyBuffer bufs[2];
    const uint8_t* prev = nullptr;
    for (size_t i = begin; i < end; ++i) {
        const uint8_t* k = node.key(i, bufs[i & 1]);
        int trail = trailingCount(k, len, filler);
        int dup = i == begin ? 0 : duplicateCount(prev, prevTrail, k, trail, len, node.dupRule());
        total += len - dup - trail;
        prevTrail = trail;
        prev = k;
    }
    return total;
}

namespace {

// Lays out `count` whole keys, `step` bytes apart from `keys`, cut at `prefix` (which every
// one shares) and past `significant` (after which each holds only filler), for numbers up to
// `top`; the caller then sets the numbers (and children).
void cutKeys(Node& out, const uint8_t* keys, size_t step, size_t count, int prefix, int significant,
             uint32_t top) {
    const int width = std::max(0, significant - prefix);
    out.prepare(count, prefix, width, top);
    out.keyEnd = uint8_t(significant);
    std::memcpy(out.prefix(), keys, size_t(prefix));
    for (size_t i = 0; i < count; ++i)
        copyShort(out.stored(i), keys + i * step + prefix, size_t(width));
}

std::string decodeLeaf(const uint8_t* page, int keyLength, uint8_t filler, size_t count,
                       Node& out) {
    LeafBits bits;
    if (const char* err = bits.read(page, count)) return err;
    // First the entries, then the keys: every key past the longest of them holds only filler,
    // so the keys are rebuilt that far and no further (a name of a 64-byte key ends after
    // about twenty).
    thread_local std::vector<uint32_t> recs;
    thread_local std::vector<uint8_t> dups, trails;
    recs.resize(count);
    dups.resize(count);
    trails.resize(count);
    uint32_t top = 0;
    int significant = 0;
    size_t keyEnd = kPageSize;  // key bytes are stored from the page end downwards
    const size_t entriesEnd = kLeafEntries + count * size_t(bits.entryBytes);
    for (size_t i = 0; i < count; ++i) {
        const uint64_t v = bits.entry(page, i);
        const uint32_t rec = bits.rec(v);
        const int dup = i == 0 ? 0 : bits.dup(v);
        const int trail = bits.trail(v);
        if (dup + trail > keyLength) return "bad compressed key";
        const size_t stored = size_t(keyLength - dup - trail);
        if (keyEnd < entriesEnd + stored) return "keys overlap the entries";
        keyEnd -= stored;
        significant = std::max(significant, keyLength - trail);
        recs[i] = rec;
        dups[i] = uint8_t(dup);
        trails[i] = uint8_t(trail);
        top = std::max(top, rec);
    }
    if (count == 0) {
        out.clear();
        return "";
    }
    // Each key shares with the one before at least the bytes its entry says it does, so every
    // key shares the fewest of those: the node's prefix, past which the keys are rebuilt
    // straight into its layout, each from the one before it there.
    int prefix = significant;
    for (size_t i = 1; i < count; ++i)
        prefix = std::min(prefix, int(dups[i]));
    const int width = significant - prefix;
    out.prepare(count, prefix, width, top);
    out.keyEnd = uint8_t(significant);
    KeyBuffer first;
    const int firstStored = keyLength - trails[0];
    keyEnd = kPageSize - size_t(firstStored);
    copyShort(first, page + keyEnd, size_t(firstStored));
    fillShort(first + firstStored, filler, size_t(significant - firstStored));
    std::memcpy(out.prefix(), first, size_t(prefix));
    copyShort(out.stored(0), first + prefix, size_t(width));
    // The filler closing key `i`, whose bytes before its trailing count end at `end`. Another
    // writer may leave filler before that count.
    auto closing = [&](size_t i, int end, int trail) {
        const uint8_t* k = out.stored(i);
        if (end > 0 && (end <= prefix ? out.prefix()[end - 1] : k[end - 1 - prefix]) != filler)
            return trail;
        int t = trailingCount(k, width, filler);
        if (t == width) t += trailingCount(out.prefix(), prefix, filler);
        return t + keyLength - significant;
    };
    // The leaf's size in our layout, from what the reading finds anyway: a leaf read to take a
    // key then needs no second pass to know whether it still fits its page. Each key adds what
    // it does not share (`d` bytes of the layout) with the one before and its closing filler.
    int prevTrail = closing(0, firstStored, trails[0]);
    int keyBytes = keyLength - prevTrail;
    auto measured = [&](int d, int ownTrail) {
        keyBytes +=
            keyLength - ownTrail -
            std::min(prefix + d, duplicateLimit(keyLength, prevTrail, ownTrail, out.dupRule()));
        prevTrail = ownTrail;
    };
    if (width <= 8) {
        // Most leaves keep eight bytes or fewer of each key past the prefix: each key is then
        // rebuilt in a register from the one before, its bytes on the page and filler, and
        // compared and measured there.
        const uint64_t fill = 0x0101010101010101ull * filler, kept = lowBytes(width);
        const int prefixTrail = trailingCount(out.prefix(), prefix, filler);
        uint64_t prev = 0;
        std::memcpy(&prev, out.stored(0), size_t(width));
        for (size_t i = 1; i < count; ++i) {
            const int dup = dups[i], stored = keyLength - dup - trails[i];
            keyEnd -= size_t(stored);
            const int from = dup - prefix;  // where the key leaves the one before, in the layout
            // The key's own bytes are the last `stored` of the eight ending where they do; a
            // shift by the whole word (stored == 0, from == 8) would be undefined.
            const uint64_t own =
                stored ? load64(page + keyEnd + size_t(stored) - 8) >> (64 - 8 * stored) : 0;
            const uint64_t k = ((prev & lowBytes(from)) | (own << (8 * from & 63)) |
                                (fill & ~lowBytes(from + stored))) &
                               kept;
            // In key order (equal keys by record number): the first byte compared is the
            // word's lowest, so the words are compared with their bytes reversed.
            if (k == prev ? recs[i] < recs[i - 1] : __builtin_bswap64(k) < __builtin_bswap64(prev))
                return "keys out of order";
            uint8_t* at = out.stored(i);
            if ((count - i) * size_t(width) >= 8)  // the next keys' room takes the rest
                std::memcpy(at, &k, 8);
            else
                copyShort(at, reinterpret_cast<const uint8_t*>(&k), size_t(width));
            const int d = k == prev ? width : __builtin_ctzll(k ^ prev) / 8;
            const uint64_t meant = (k ^ fill) & kept;  // nonzero where a byte is not filler
            const int trail =
                meant ? width - 1 - (63 - __builtin_clzll(meant)) / 8 : width + prefixTrail;
            measured(d, trail + keyLength - significant);
            prev = k;
        }
    } else {
        for (size_t i = 1; i < count; ++i) {
            const int dup = dups[i], trail = trails[i], stored = keyLength - dup - trail;
            keyEnd -= size_t(stored);
            uint8_t* k = out.stored(i);
            const uint8_t* prev = out.stored(i - 1);
            const int from = dup - prefix;
            copyShort(k, prev, size_t(from));
            copyShort(k + from, page + keyEnd, size_t(stored));
            fillShort(k + from + stored, filler, size_t(width - from - stored));
            // Checked from where the key leaves the previous one: the bytes before are the same.
            const int d = from + sharedLength(k + from, prev + from, width - from);
            if (d < width ? k[d] < prev[d] : recs[i] < recs[i - 1]) return "keys out of order";
            measured(d, closing(i, dup + stored, trail));
        }
    }
    out.putRecs(recs.data());
    out.top = top;
    out.bytes = int16_t(int(count) * leafLayout(keyLength, top).entryBytes + keyBytes);
    return "";
}

}  // namespace

const char* LeafBits::read(const uint8_t* page, size_t count) {
    entryBytes = page[kLeafEntryBytes];
    recBits = page[kLeafRecBits];
    dupBits = page[kLeafDupBits];
    const int trailBits = page[kLeafTrailBits];
    if (entryBytes < 1 || entryBytes > 8 || recBits > 32 || dupBits > 8 || trailBits > 8 ||
        recBits + dupBits + trailBits > entryBytes * 8)
        return "bad leaf entry layout";
    if (count * size_t(entryBytes) > size_t(kLeafSpace)) return "key count over the page";
    recMask = le32(page + kLeafRecMask);
    dupMask = page[kLeafDupMask];
    trailMask = page[kLeafTrailMask];
    entryMask = entryBytes == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * entryBytes)) - 1;
    return nullptr;
}

const char* LeafSteps::start(const uint8_t* page, int keyLength, uint8_t filler) {
    std::memcpy(page_, page, kPageSize);
    const uint16_t attr = le16(page_ + kNodeAttr);
    if (attr > 3) return "bad node type";
    if (!(attr & kAttrLeaf)) return "not a leaf";
    count_ = le16(page_ + kNodeCount);
    right_ = le32(page_ + kNodeRight);
    keyLength_ = keyLength;
    filler_ = filler;
    restart();
    if (const char* err = bits_.read(page_, count_)) return err;
    entriesEnd_ = kLeafEntries + count_ * size_t(bits_.entryBytes);
    return nullptr;
}

const char* LeafSteps::step(uint8_t* key, uint32_t& rec) {
    const uint64_t v = bits_.entry(page_, next_);
    const uint32_t r = bits_.rec(v);
    const int dup = next_ == 0 ? 0 : bits_.dup(v), trail = bits_.trail(v);
    if (dup + trail > keyLength_) return "bad compressed key";
    const int stored = keyLength_ - dup - trail, end = dup + stored;
    if (keyEnd_ < entriesEnd_ + size_t(stored)) return "keys overlap the entries";
    keyEnd_ -= size_t(stored);
    const uint8_t* own = page_ + keyEnd_;
    if (next_ > 0) {
        // In key order (equal keys by record number), checked from where the key leaves the
        // one before: the bytes before are the same.
        int j = dup;
        for (; j < keyLength_; ++j) {
            const uint8_t b = j < end ? own[j - dup] : filler_;
            if (b != key[j]) {
                if (b < key[j]) return "keys out of order";
                break;
            }
        }
        if (j == keyLength_ && r < rec_) return "keys out of order";
    }
    copyShort(key + dup, own, size_t(stored));
    // Past the key before, the buffer holds filler already.
    if (end < filled_) fillShort(key + end, filler_, size_t(filled_ - end));
    filled_ = end;
    rec = rec_ = r;
    ++next_;
    return nullptr;
}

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
    out.keyLength = uint8_t(keyLength);
    out.setFiller(filler);
    const size_t count = le16(page + kNodeCount);
    if (out.leaf) {
        return decodeLeaf(page, keyLength, filler, count, out);
    }
    if (count == 0 || count > interiorCapacity(keyLength)) return "key count over the page";
    // Interior keys are cut short as a leaf's are: a node of long keys (six to a page for a
    // 64-byte key) would otherwise take several times its page in the cache.
    const size_t step = size_t(keyLength) + 8;
    const uint8_t* entries = page + kIntEntries;
    uint32_t top = 0;
    int significant = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = entries + i * step;
        top = std::max(top, be32(e + keyLength));
        significant = std::max(significant, keyLength - trailingCount(e, keyLength, filler));
    }
    // The prefix is what every key shares, not only the first and the last: keys out of order
    // then come back as they are, to be refused below.
    int p = keyLength;
    for (size_t i = 1; i < count && p > 0; ++i)
        p = sharedLength(entries, entries + i * step, p);
    cutKeys(out, entries, step, count, p, significant, top);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = entries + i * step;
        out.putRec(i, be32(e + keyLength));
        out.setChild(i, be32(e + keyLength + 4));
    }
    return inKeyOrder(out);
}

void patchLinks(const Node& node, uint8_t* page) {
    putLe16(page + kNodeAttr, uint16_t((node.leaf ? kAttrLeaf : 0) | (node.root ? kAttrRoot : 0)));
    putLe32(page + kNodeLeft, node.left);
    putLe32(page + kNodeRight, node.right);
}

LeafLayout putLeafLayout(int keyLength, uint32_t maxRec, uint8_t* page) {
    const LeafLayout l = leafLayout(keyLength, maxRec);
    const uint32_t recMask = l.recBits >= 32 ? 0xFFFFFFFFu : (1u << l.recBits) - 1;
    const uint8_t countMask = uint8_t((1u << l.countBits) - 1);
    putLe32(page + kLeafRecMask, recMask);
    page[kLeafDupMask] = countMask;
    page[kLeafTrailMask] = countMask;
    page[kLeafRecBits] = uint8_t(l.recBits);
    page[kLeafDupBits] = uint8_t(l.countBits);
    page[kLeafTrailBits] = uint8_t(l.countBits);
    page[kLeafEntryBytes] = uint8_t(l.entryBytes);
    return l;
}

void putLeafEntry(const LeafLayout& l, uint32_t rec, int dup, int trail, uint8_t* entry) {
    const uint64_t v = uint64_t(rec) | (uint64_t(dup) << l.recBits) |
                       (uint64_t(trail) << (l.recBits + l.countBits));
    for (int b = 0; b < l.entryBytes; ++b)
        entry[b] = uint8_t(v >> (8 * b));
}

void encodeNode(const Node& node, uint8_t* page) {
    std::memset(page, 0, kPageSize);
    const int len = node.keyLength;
    patchLinks(node, page);
    putLe16(page + kNodeCount, uint16_t(node.count()));
    if (!node.leaf) {
        uint8_t* e = page + kIntEntries;
        KeyBuffer k;
        for (size_t i = 0; i < node.count(); ++i, e += len + 8) {
            std::memcpy(e, node.key(i, k), size_t(len));
            putBe32(e + len, node.rec(i));
            putBe32(e + len + 4, node.child(i));
        }
        return;
    }
    const LeafLayout l = putLeafLayout(len, highestRec(node, 0, node.count()), page);
    // Each key's filler and what it shares with the one before come from the bytes the node
    // keeps of it, not from the key rebuilt whole.
    size_t keyEnd = kPageSize;
    int prevTrail = 0;
    for (size_t i = 0; i < node.count(); ++i) {
        const int trail = node.trailOf(i);
        const int dup = i == 0 ? 0
                               : std::min(node.sharedOf(i - 1, i),
                                          duplicateLimit(len, prevTrail, trail, node.dupRule()));
        size_t stored = size_t(len - dup - trail);
        if (keyEnd < kLeafEntries + (i + 1) * size_t(l.entryBytes) + stored)
            throw std::logic_error("compact index leaf overfilled");
        keyEnd -= stored;
        node.bytesOf(i, dup, len - trail, page + keyEnd);
        putLeafEntry(l, node.rec(i), dup, trail, page + kLeafEntries + i * size_t(l.entryBytes));
        prevTrail = trail;
    }
    const size_t used = kLeafEntries + node.count() * size_t(l.entryBytes);
    putLe16(page + kLeafFree, uint16_t(keyEnd - used));
}

}  // namespace dbf::cdx
