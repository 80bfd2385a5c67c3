#pragma once
// One decoded node of a compact index: a leaf (bit-packed entries, keys compressed at both
// ends) or an interior node (full keys with record numbers and child offsets on its page).
// Nodes are kept decoded in the file's page cache, their keys cut short in memory, and encoded
// again only when written back.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/dbf/cdx_format.h"

namespace dbf::cdx {

// How far a leaf entry's duplicate count reaches. Our writer stops it before either key's
// trailing filler (Perl's XBase::Index rebuilds that filler as zeros and would read a count
// through it wrongly); other writers count through the previous key's filler, which packs
// their leaves tighter. Both decode alike.
enum class DupRule : uint8_t { BeforeFiller, ThroughFiller };

// Nodes are many (a tag of four million keys has some sixty thousand), so the fields are kept
// to 40 bytes: the heap's next step up would add sixteen to every one.
struct Node {
    uint32_t offset = 0;
    uint32_t left = kNoPage;
    uint32_t right = kNoPage;
    uint32_t top = 0;    // leaves: the highest record number, when `bytes` is known
    int16_t bytes = -1;  // leaves: leafBytes() of the whole node when known

  private:
    uint16_t count_ = 0;
    uint16_t capacity_ = 0;
    uint16_t room_ = 0;  // the block's bytes, in steps of eight
    // Bytes counted against the page cache's limit, in steps of sixteen (a node's block takes
    // at most some forty KB: whole keys of the longest length, as many as a page holds).
    uint16_t charge_ : 12 = 0;
    uint16_t owner_ : 4 = 0;

  public:
    uint8_t keyLength = 0;
    // A leaf keeps its keys short, as its page does: the block holds first the `prefixLength`
    // bytes every key of the leaf begins with, then each key's next `width` bytes, past which
    // every key holds only filler. A cache of such leaves takes about what their pages do,
    // where whole keys took several times that (a 64-byte name key stored in 3 bytes of its
    // page took 68). Interior nodes are kept the same way; nodes being built keep whole keys:
    // no prefix and a width of keyLength. `keyEnd` bounds every key's bytes before its
    // trailing filler.
    uint8_t prefixLength = 0;
    uint8_t width = 0;
    uint8_t keyEnd = 0;

  private:
    // Record numbers are kept in the bits the highest of them needs (22 for four million
    // records, where three bytes took 24), or in four whole bytes past 25 bits, so that any of
    // them is read with one four-byte load.
    uint8_t recBits_ = 1;

  public:
    bool leaf : 1 = true;
    bool root : 1 = false;
    bool dirty : 1 = false;
    // The entries changed since the page was read: a node whose links or root flag alone
    // changed is written back by patching its page, never re-encoded in our layout.
    bool edited : 1 = false;
    uint8_t idle : 2 = 1;  // trims and turns of the cache since it was last used (up to three)

  private:
    bool throughFiller_ : 1 = false;
    bool zeroFiller_ : 1 = false;

  public:
    // The trailing byte compressed in leaves: blank, or zero for numbers.
    uint8_t filler() const { return zeroFiller_ ? 0 : ' '; }
    void setFiller(uint8_t byte) { zeroFiller_ = byte == 0; }
    DupRule dupRule() const {
        return throughFiller_ ? DupRule::ThroughFiller : DupRule::BeforeFiller;
    }
    void setDupRule(DupRule rule) { throughFiller_ = rule == DupRule::ThroughFiller; }
    size_t charge() const { return size_t(charge_) * 16; }
    // The tag the cache took the node in for, as Tag::mark() tells them apart (0: none).
    unsigned owner() const { return owner_; }
    void setOwner(unsigned mark) { owner_ = mark & 15; }
    void setCharge(size_t bytes) { charge_ = uint16_t(std::min<size_t>(4095, (bytes + 15) / 16)); }
    size_t count() const { return count_; }
    uint32_t rec(size_t i) const {
        const size_t bit = i * recBits_;
        uint32_t v;  // the block reaches at least eight bytes past the first byte of the last
        std::memcpy(&v, block_.get() + bit / 8, 4);
        return uint32_t((v >> (bit % 8)) & ((uint64_t(1) << recBits_) - 1));
    }
    void setRec(size_t i, uint32_t rec);
    // The same for a number the node's width holds (it holds every number up to the highest
    // prepare() was given).
    void putRec(size_t i, uint32_t rec);
    // Every entry's number at once, each up to the highest prepare() was given.
    void putRecs(const uint32_t* recs);
    uint32_t child(size_t i) const {
        uint32_t v;
        std::memcpy(&v, block_.get() + childrenAt() + i * 4, 4);
        return v;
    }
    void setChild(size_t i, uint32_t child) {
        std::memcpy(block_.get() + childrenAt() + i * 4, &child, 4);
    }
    // Whole keys are laid out one after another (nodes being built).
    bool wholeKeys() const { return prefixLength == 0 && width == keyLength; }
    // Empties the node, laid out for whole keys; its block stays for what comes next.
    void clear();
    // Empties the node and frees its block.
    void freeBlock();
    const uint8_t* prefix() const { return block_.get() + prefixAt(); }
    uint8_t* prefix() { return block_.get() + prefixAt(); }
    // The bytes of key `i` kept past the prefix.
    const uint8_t* stored(size_t i) const { return prefix() + prefixLength + i * width; }
    uint8_t* stored(size_t i) { return block_.get() + prefixAt() + prefixLength + i * width; }
    // The node's memory is one block: record numbers, children, prefix and keys.
    size_t blockBytes() const { return size_t(room_) * 8; }
    void prefetch() const {
        for (size_t at = 0; at < blockBytes(); at += 64)
            __builtin_prefetch(block_.get() + at);
    }
    // Key `i` whole: where the node keeps whole keys, its own bytes; otherwise rebuilt in `buf`
    // (keyLength bytes), which then holds it.
    const uint8_t* key(size_t i, uint8_t* buf) const {
        if (wholeKeys()) return stored(i);
        keyInto(i, buf);
        return buf;
    }
    void keyInto(size_t i, uint8_t* out) const;
    void insertAt(size_t i, const uint8_t* key, uint32_t rec, uint32_t child = 0);
    // Gives entry `i` a new key, which keeps its place in the order.
    void replaceKey(size_t i, const uint8_t* key);
    // Adds an entry after the last of a node that keeps whole keys.
    void push(const uint8_t* key, uint32_t rec, uint32_t child = 0);
    void eraseAt(size_t i);
    // Sets `bytes` (and `top`) of a leaf.
    void measure();
    // The leaf's `bytes` with the entry inserted at `i`. REQUIRES: a measured leaf.
    int bytesWith(size_t i, const uint8_t* key, uint32_t rec) const;
    // Moves entries [from, count()) to the end of `to`.
    void moveTail(size_t from, Node& to);
    // Lays the keys out again as short as they can be (after a split, each half may
    // share a longer prefix).
    void tighten();
    // Empties the node and lays it out for `count` entries cut at `prefix` and `width`, with
    // record numbers up to `top`; the caller then fills prefix, keys and numbers.
    void prepare(size_t count, int prefix, int width, uint32_t top);

    // Of entries in the node's layout: the filler closing entry `i`, and the leading bytes two
    // entries, or a whole key (closed by `trail` bytes of filler) and an entry, share.
    int trailOf(size_t i) const;
    int sharedOf(size_t a, size_t b) const;
    int sharedWith(const uint8_t* key, int trail, size_t i) const;
    // Bytes [from, to) of key `i` into `out`; `to` is at most the end of what it keeps.
    void bytesOf(size_t i, int from, int to, uint8_t* out) const;

  private:
    size_t childrenAt() const { return (size_t(capacity_) * recBits_ + 7) / 8; }
    size_t prefixAt() const { return childrenAt() + (leaf ? 0 : size_t(capacity_) * 4); }
    // Lays the entries out anew: room for `capacity`, keys cut at `prefix` and `width`, record
    // numbers in `recBits`. The new prefix comes from `from` when given (a key about to go
    // in, which shares it with every entry), else from the first entry.
    void reshape(size_t capacity, int prefix, int width, int recBits,
                 const uint8_t* from = nullptr);
    // Gives the node a block for `capacity` entries of its layout, reusing the one it has when
    // large enough. Entries are not kept.
    void allocate(size_t capacity);
    std::unique_ptr<uint8_t[]> block_;
};
static_assert(sizeof(Node) <= 40);

// A scratch key of the longest length a tag allows.
using KeyBuffer = uint8_t[kMaxKeyLength];

// Bytes of one leaf entry's record number / duplicate count / trailing count, and the bit
// widths, for a key length and the highest record number the leaf holds.
struct LeafLayout {
    int entryBytes = 3;
    int recBits = 0;
    int countBits = 0;  // both the duplicate and the trailing count
};
LeafLayout leafLayout(int keyLength, uint32_t maxRec);
// Writes the layout fields of a leaf page for records up to `maxRec`; returns the layout.
LeafLayout putLeafLayout(int keyLength, uint32_t maxRec, uint8_t* page);
// Writes a leaf entry's numbers at `entry`.
void putLeafEntry(const LeafLayout& l, uint32_t rec, int dup, int trail, uint8_t* entry);

// Leading bytes two keys have in common.
int sharedLength(const uint8_t* a, const uint8_t* b, int n);
// Trailing filler bytes of a key (blanks for character keys, zeros otherwise).
int trailingCount(const uint8_t* key, int keyLength, uint8_t filler);
// The most leading bytes a key closed by `trail` bytes of filler may count as shared with the
// previous key (closed by `prevTrail`) under the rule.
inline int duplicateLimit(int keyLength, int prevTrail, int trail, DupRule rule) {
    return keyLength - (rule == DupRule::ThroughFiller ? trail : std::max(prevTrail, trail));
}
// Leading bytes a key shares with the previous key of the leaf, as the rule stores them.
int duplicateCount(const uint8_t* prev, int prevTrail, const uint8_t* key, int trail, int keyLength,
                   DupRule rule);

// Bytes the entries [begin, end) of a leaf take in the 488-byte entry area.
int leafBytes(const Node& node, size_t begin, size_t end);
// The same when the highest record number among them is known.
int leafBytes(const Node& node, size_t begin, size_t end, uint32_t maxRec);
// Entries an interior node holds at most.
inline size_t interiorCapacity(int keyLength) {
    return size_t(kIntSpace / (keyLength + 8));
}

// How a leaf's entries pack their record number, duplicate and trailing counts.
struct LeafBits {
    int entryBytes = 3;
    int recBits = 0;
    int dupBits = 0;
    uint32_t recMask = 0;
    uint32_t dupMask = 0;
    uint32_t trailMask = 0;
    uint64_t entryMask = 0;
    // Reads the layout of a leaf page of `count` entries: nullptr, or what is wrong with it.
    const char* read(const uint8_t* page, size_t count);
    // Entry `i`'s bits, in one load where eight bytes from it stay inside the page.
    uint64_t entry(const uint8_t* page, size_t i) const {
        const size_t at = kLeafEntries + i * size_t(entryBytes);
        uint64_t v = 0;
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
        if (at + 8 <= kPageSize) {
            std::memcpy(&v, page + at, 8);
            return v & entryMask;
        }
        for (int b = entryBytes - 1; b >= 0; --b)
            v = (v << 8) | page[at + size_t(b)];
        return v;
    }
    uint32_t rec(uint64_t v) const { return uint32_t(v) & recMask; }
    int dup(uint64_t v) const { return int((v >> recBits) & dupMask); }
    int trail(uint64_t v) const { return int((v >> (recBits + dupBits)) & trailMask); }
};

// Steps through an encoded leaf's entries in order, each key rebuilt over the one before it: a
// walk or a search through a leaf read from the file decodes only the entries it passes, each
// once, where decoding the leaf into a node rebuilt every key, to be copied out again.
class LeafSteps {
  public:
    // Takes the leaf's page: nullptr, or what is wrong with it.
    const char* start(const uint8_t* page, int keyLength, uint8_t filler);
    size_t count() const { return count_; }
    uint32_t right() const { return right_; }
    // The entry step() reads next.
    size_t next() const { return next_; }
    // Entry i's record number, read without decoding the keys. REQUIRES: i < count().
    uint32_t recAt(size_t i) const { return bits_.rec(bits_.entry(page_, i)); }
    // Goes back to the first entry.
    void restart() {
        next_ = 0;
        keyEnd_ = kPageSize;
        filled_ = keyLength_;
    }
    // Entry next() into `key` (keyLength bytes, which hold entry next() - 1 unless it is the
    // first) and `rec`: nullptr, or what is wrong with the page.
    const char* step(uint8_t* key, uint32_t& rec);

  private:
    uint8_t page_[kPageSize];
    LeafBits bits_;
    size_t count_ = 0;
    size_t next_ = 0;
    size_t keyEnd_ = kPageSize;  // where the key bytes of entry next() - 1 begin
    size_t entriesEnd_ = 0;
    uint32_t right_ = kNoPage;
    uint32_t rec_ = 0;  // entry next() - 1's
    int keyLength_ = 0;
    int filled_ = 0;  // the key holds only filler from here on
    uint8_t filler_ = ' ';
};

// Decodes a 512-byte page. Returns "" or what is wrong with the page.
std::string decodeNode(const uint8_t* page, uint32_t offset, int keyLength, uint8_t filler,
                       Node& out);
// REQUIRES: the node fits its page (leafBytes() <= kLeafSpace, or interiorCapacity()).
void encodeNode(const Node& node, uint8_t* page);
// Rewrites the attributes and sibling links of an encoded page from the node, leaving its
// entries as they are.
void patchLinks(const Node& node, uint8_t* page);

}  // namespace dbf::cdx
