/*
 * Opens a dBASE IV index, checks its header, makes a Tag for each listed tag, and walks, searches
 * and counts their B-trees without changing the file. A Tag gets its blocks through node(), which
 * decodes a block once and keeps it in cache_; its position is path_, the pages and indexes from
 * the root down to a leaf. File supplies the bounds-checked reads and the shared index lock. When
 * lock() finds the file changed it calls forget() on the tags, so that pages, counts and positions
 * go together and root() reads the tag header again. Requests to insert, remove or build throw a
 * read-only error.
 */
#include "platform/dbf/mdx_file.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/dbf/cdx_format.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/tag_label.h"

namespace dbf::mdx {

using namespace bytes;

namespace {

// One exponent byte, one byte with the sign and the digit count, then ten bytes of packed digits.
constexpr int kBcdLength = 12;
constexpr int kBcdBias = 52;  // added to the count of digits before the decimal point

struct Bcd {
    int sign = 0;  // -1, 0, 1
    int exponent = 0;
    const uint8_t* digits = nullptr;  // 10 bytes, two digits a byte, high nibble first
};

// The result points into `k`, so the key bytes must outlive it. Zero is recognised by its digits
// alone and keeps sign 0, whatever the exponent and sign bytes hold.
Bcd decodeBcd(const uint8_t* k) {
    Bcd b;
    b.digits = k + 2;
    bool zero = true;
    for (int i = 0; i < 10; ++i)
        zero = zero && k[2 + i] == 0;
    if (zero) return b;
    b.sign = (k[1] & 0x80) ? -1 : 1;
    b.exponent = int(k[0]) - kBcdBias;
    return b;
}

// Byte 7 is the most significant, so the loop shifts it in first; the result does not depend on
// the machine's byte order.
double leDouble(const uint8_t* k) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | k[i];
    return std::bit_cast<double>(bits);
}

// `max` bounds a field that is filled to its end and has no terminating zero.
std::string cString(const uint8_t* p, size_t max) {
    size_t n = 0;
    while (n < max && p[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace

std::string encodeBcd(double n) {
    std::string out(kBcdLength, '\0');
    out[0] = char(kBcdBias);
    out[1] = 0x01;
    if (!std::isfinite(n) || n == 0) return out;
    // Fixed notation of a double can need over 300 characters, for the largest values as well as
    // for the tiniest fractions.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(n), std::chars_format::fixed);
    std::string text(buf, r.ptr);
    const size_t point = text.find('.');
    std::string digits =
        point == std::string::npos ? text : text.substr(0, point) + text.substr(point + 1);
    int exponent = int(point == std::string::npos ? text.size() : point);
    size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    digits.erase(0, lead);
    // Each leading zero dropped moves the first digit one place right of where the point was
    // counted from: "0.05" starts with exponent 1 and loses two zeros, which leaves -1.
    exponent -= int(lead);
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (digits.empty()) return out;
    // Ten bytes hold 20 digits; further ones are cut off, not rounded.
    if (digits.size() > 20) digits.resize(20);
    // Keeps the biased exponent within one byte: -52 is stored as 0 and 203 as 255.
    exponent = std::clamp(exponent, -kBcdBias, 255 - kBcdBias);
    out[0] = char(uint8_t(exponent + kBcdBias));
    // The digit count sits above the two low bits; at its highest, 20, it gives 0x50 and so stays
    // clear of the sign bit 0x80.
    out[1] = char(uint8_t((digits.size() << 2) | 0x01 | (n < 0 ? 0x80 : 0)));
    for (size_t i = 0; i < digits.size(); ++i) {
        uint8_t d = uint8_t(digits[i] - '0');
        out[2 + i / 2] = char(uint8_t(out[2 + i / 2]) | (i % 2 ? d : uint8_t(d << 4)));
    }
    return out;
}

// Returns -1, 0 or 1. `n` matters for byte keys only: 'N' reads 12 bytes and 'D' 8 from both
// pointers whatever `n` says, so callers must hold whole keys of those types.
int compareKeys(char keyType, const uint8_t* a, const uint8_t* b, size_t n) {
    if (keyType == 'N') {
        Bcd x = decodeBcd(a), y = decodeBcd(b);
        if (x.sign != y.sign) return x.sign < y.sign ? -1 : 1;
        if (x.sign == 0) return 0;
        // Digits are left-aligned with the high nibble first, so at equal exponents byte order is
        // numeric order.
        int c = x.exponent != y.exponent ? (x.exponent < y.exponent ? -1 : 1)
                                         : std::memcmp(x.digits, y.digits, 10);
        c = c < 0 ? -1 : (c > 0 ? 1 : 0);
        // Magnitudes order the other way round below zero: for -5 and -30 the exponents 1 and 2
        // give -1, turned into 1, since -5 is the greater.
        return x.sign < 0 ? -c : c;
    }
    if (keyType == 'D') {
        double x = leDouble(a), y = leDouble(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    int c = std::memcmp(a, b, n);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Tag

Tag::Tag(File& file, TagInfo info, Layout layout)
    : file_(file), info_(std::move(info)), layout_(layout) {}

void Tag::readOnlyError() const {
    throw IndexError(FailureKind::ReadOnly, file_.path(), "an MDX index is read only here");
}
void Tag::insert(std::string_view, uint32_t) {
    readOnlyError();
}
void Tag::remove(std::string_view, uint32_t) {
    readOnlyError();
}

// The reference stays good while other pages are loaded, because an unordered_map does not move
// its elements when it grows; forget() ends it. advance() relies on this when it holds a parent
// and its child at once.
const Tag::Node& Tag::node(uint32_t page) {
    auto it = cache_.find(page);
    if (it != cache_.end()) return it->second;
    std::vector<uint8_t> block;
    file_.readBlock(page, block);
    const size_t item = size_t(layout_.itemLength);
    const size_t len = size_t(layout_.keyLength);
    const size_t count = le32(block.data());
    // The 12 bytes are the 8 before the first item and the 4 of the pointer after the last key, so
    // that the leaf test below stays inside the block. With 1024 bytes and items of 16, 63 keys
    // pass, and the last pointer ends at 1020.
    if (count > (block.size() - 12) / item)
        file_.damaged(tagLabel(info_) + ", page " + std::to_string(page) +
                      ": key count over the block");
    Node n;
    n.count = count;
    // The pointer slot after the last key tells the kinds apart: an interior block has its extra
    // child there, a leaf has zero.
    n.leaf = le32(block.data() + 8 + count * item) == 0;
    n.keys.resize(count * len);
    // Items may be longer than pointer plus key; the keys are packed without that padding, so
    // Node::key() steps by the key length and not by the item length.
    for (size_t i = 0; i < count; ++i)
        std::memcpy(n.keys.data() + i * len, block.data() + 8 + i * item + 4, len);
    const size_t pointers = n.leaf ? count : count + 1;
    n.pointers.resize(pointers);
    for (size_t i = 0; i < pointers; ++i)
        n.pointers[i] = le32(block.data() + 8 + i * item);
    return cache_.emplace(page, std::move(n)).first->second;
}

// Turning the result for a descending tag lets the searches treat the tree as ascending in either
// case.
int Tag::compare(const uint8_t* entry, const uint8_t* key, size_t n) const {
    int c = compareKeys(info_.keyType, entry, key, n);
    return info_.descending ? -c : c;
}

int Tag::compareKey(std::string_view entryKey, std::string_view key) const {
    const size_t n = std::min(entryKey.size(), key.size());
    if (info_.keyType == 'C' && key.size() > entryKey.size()) return -1;
    return compareKeys(info_.keyType, reinterpret_cast<const uint8_t*>(entryKey.data()),
                       reinterpret_cast<const uint8_t*>(key.data()), n);
}

// Relies on the path's page being in cache_: the walks load pages through node(), and forget()
// clears cache and path together. Gives 0 when there is no position.
uint32_t Tag::here() const {
    if (path_.empty()) return 0;
    auto it = cache_.find(path_.back().page);
    return it->second.pointers[path_.back().index];
}

IndexEntry Tag::current() const {
    if (path_.empty()) return {};
    const Node& n = cache_.find(path_.back().page)->second;
    const size_t i = path_.back().index;
    return {std::string(reinterpret_cast<const char*>(n.key(i, layout_.keyLength)),
                        size_t(layout_.keyLength)),
            n.pointers[i]};
}

// Moves to the next (or previous) entry; with `stepFirst` false it first tries the entry the
// path already points at, going down to a leaf. Empty leaves are passed over.
bool Tag::advance(bool forward, bool stepFirst) {
    // Damaged pointers could lead round in a circle through empty leaves; the number of moves is
    // therefore bounded by the size of the file.
    const uint64_t limit = 2 * uint64_t(file_.pageCount()) + 2;
    for (uint64_t guard = 0; guard <= limit; ++guard) {
        if (stepFirst) {
            // Climbs past the levels that have no further position in this direction. From the
            // last entry of a root's first leaf, the leaf is popped, the root's index goes from 0
            // to 1, and the descent below enters the second leaf at 0.
            while (!path_.empty()) {
                Step& s = path_.back();
                const Node& n = node(s.page);
                const size_t positions = n.leaf ? n.count : n.count + 1;
                if (forward ? s.index + 1 < positions : (s.index > 0 && s.index <= positions)) {
                    forward ? ++s.index : --s.index;
                    break;
                }
                path_.pop_back();
            }
            if (path_.empty()) {
                atEnd_ = forward;
                return false;
            }
        }
        stepFirst = true;
        for (;;) {
            const Step s = path_.back();
            const Node& n = node(s.page);
            if (n.leaf) break;
            if (path_.size() >= size_t(kMaxTreeDepth))
                file_.damaged(tagLabel(info_) + ": tree too deep");
            const uint32_t child = n.pointers[s.index];
            const Node& c = node(child);
            size_t index = 0;
            // Going backward, a child is entered at its last position: `count` in an interior
            // block, which has one pointer more than keys, and count - 1 in a leaf. An empty leaf
            // gets 0, as the subtraction would wrap.
            if (!forward) index = c.leaf ? (c.count ? c.count - 1 : 0) : c.count;
            path_.push_back({child, index});
        }
        if (path_.back().index < node(path_.back().page).count) return true;
    }
    file_.damaged(tagLabel(info_) + ": walk does not end");
}

// Clearing visits_ belongs with clearing counts_: the pages will be counted afresh, and a total
// carried over would pass the file's page count and look like damage.
void Tag::forget() {
    cache_.clear();
    counts_.clear();
    path_.clear();
    atEnd_ = false;
    visits_ = 0;
    headerStale_ = true;
}

// The root may have moved since the header was last read, which is accepted. A change of key type,
// lengths, direction or expressions is not, since callers hold the old description from info().
uint32_t Tag::root() {
    if (headerStale_) {
        auto [info, layout] = file_.readTagHeader(layout_.headerPage, info_.name);
        if (info.keyType != info_.keyType || layout.keyLength != layout_.keyLength ||
            layout.itemLength != layout_.itemLength || info.descending != info_.descending ||
            info.keyExpr != info_.keyExpr || info.forExpr != info_.forExpr)
            file_.damaged(tagLabel(info_) + ": its key changed while the index was open");
        layout_ = layout;
        headerStale_ = false;
    }
    return layout_.root;
}

// Starts at the root's first pointer and lets advance() go down without stepping, which also
// passes over empty leading leaves.
uint32_t Tag::first() {
    path_.assign(1, {root(), 0});
    advance(true, false);
    return here();
}

uint32_t Tag::last() {
    const uint32_t top = root();
    const Node& r = node(top);
    path_.assign(1, {top, r.leaf ? (r.count ? r.count - 1 : 0) : r.count});
    advance(false, false);
    return here();
}

uint32_t Tag::next() {
    // Off the front, or before any positioning, the next entry is the first; off the end there is
    // none. prev() mirrors this.
    if (path_.empty()) return atEnd_ ? 0 : first();
    advance(true, true);
    return here();
}

uint32_t Tag::prev() {
    if (path_.empty()) return atEnd_ ? last() : 0;
    advance(false, true);
    return here();
}

// Puts the path on the first entry not below the key, or with `after` on the first one above it. A
// prefix of a character key works, as just `n` bytes are compared. If no such entry exists, the
// path ends up empty and atEnd_ set.
void Tag::lowerBound(const uint8_t* key, size_t n, bool after) {
    path_.clear();
    uint32_t page = root();
    const int len = layout_.keyLength;
    for (int depth = 0;; ++depth) {
        if (depth >= kMaxTreeDepth) file_.damaged(tagLabel(info_) + ": tree too deep");
        const Node& nd = node(page);
        size_t i = 0;
        while (i < nd.count) {
            int c = compare(nd.key(i, len), key, n);
            // Stopping at an equal interior key goes into the left child, where a series of
            // duplicates may begin. With keys 10 and 20, searching 20 takes child 1, and 25 takes
            // child 2, the extra pointer.
            if (after ? c > 0 : c >= 0) break;
            ++i;
        }
        path_.push_back({page, i});
        if (nd.leaf) break;
        page = nd.pointers[i];
    }
    // The key may lie above everything in the leaf reached; the entry wanted is then the first of
    // a following leaf.
    if (path_.back().index >= node(path_.back().page).count) advance(true, true);
}

// Returns 0 without a match but leaves the position on the next higher entry, if there is one. A
// character key may be a prefix, and an empty one finds the first entry; a numeric or date key
// that is too short is refused before its bytes are read, leaving the position off the end.
uint32_t Tag::seek(std::string_view key) {
    size_t n = std::min(key.size(), size_t(layout_.keyLength));
    if (info_.keyType != 'C' && n < size_t(layout_.keyLength)) {
        path_.clear();
        atEnd_ = true;
        return 0;
    }
    if (n == 0) return first();
    const auto* k = reinterpret_cast<const uint8_t*>(key.data());
    lowerBound(k, n, false);
    if (path_.empty()) return 0;
    const Node& leaf = node(path_.back().page);
    if (compare(leaf.key(path_.back().index, layout_.keyLength), k, n) != 0) return 0;
    return here();
}

// Takes a full-length key. seek() lands on the first of the entries with equal keys, and the loop
// steps through them until the record number fits or the key changes; a failed search does not
// restore the old position.
bool Tag::locate(std::string_view key, uint32_t recNo) {
    if (key.size() != size_t(layout_.keyLength)) return false;
    if (seek(key) == 0) return false;
    const auto* k = reinterpret_cast<const uint8_t*>(key.data());
    // As many entries as the file's blocks could hold: counting the tag's keys would read every
    // page of it, and a shared file reads its pages again for each use.
    const uint64_t most =
        uint64_t(file_.pageCount()) * file_.blockBytes() / size_t(layout_.itemLength);
    for (uint64_t guard = 0; !path_.empty() && guard <= most; ++guard) {
        const Node& leaf = node(path_.back().page);
        if (compare(leaf.key(path_.back().index, layout_.keyLength), k, key.size()) != 0)
            return false;
        if (here() == recNo) return true;
        advance(true, true);
    }
    return false;
}

// Interior keys are separators, so an interior block counts for the sum of its children and not
// for its own keys. Results stay in counts_ until forget().
uint64_t Tag::subtreeCount(uint32_t page, int depth) {
    if (depth >= kMaxTreeDepth) file_.damaged(tagLabel(info_) + ": tree too deep");
    auto it = counts_.find(page);
    if (it != counts_.end()) return it->second;
    const Node& n = node(page);
    uint64_t total = n.count;
    if (!n.leaf) {
        total = 0;
        const std::vector<uint32_t> children = n.pointers;
        for (uint32_t child : children)
            total += subtreeCount(child, depth + 1);
    }
    if (++visits_ > file_.pageCount()) file_.damaged(tagLabel(info_) + ": pages shared");
    counts_[page] = total;
    return total;
}

uint64_t Tag::keyCount() {
    return subtreeCount(root(), 0);
}

// Adds up the subtrees left of the path at each interior level, then the place in the leaf,
// counted from 1. With children of 40, 35 and 50 entries, the path in the third at index 4 gives
// 40 + 35 + 4 + 1 = 80.
uint64_t Tag::keyNo() {
    if (path_.empty()) return 0;
    uint64_t rank = 0;
    for (size_t level = 0; level + 1 < path_.size(); ++level) {
        const std::vector<uint32_t> children = node(path_[level].page).pointers;
        for (size_t i = 0; i < path_[level].index; ++i)
            rank += subtreeCount(children[i], int(level) + 1);
    }
    return rank + path_.back().index + 1;
}

// The inverse of keyNo(): 80 less 40 and 35 leaves 5, which fits the third child, at leaf index 4.
// A number out of range leaves the position off the end.
uint32_t Tag::gotoKeyNo(uint64_t n) {
    path_.clear();
    atEnd_ = true;
    if (n < 1 || n > keyCount()) return 0;
    uint32_t page = root();
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        const Node& nd = node(page);
        if (nd.leaf) {
            path_.push_back({page, size_t(n - 1)});
            return here();
        }
        const std::vector<uint32_t> children = nd.pointers;
        size_t i = 0;
        for (; i < children.size(); ++i) {
            uint64_t c = subtreeCount(children[i], depth + 1);
            // `n` is at least 1 here, so a child without entries is passed over.
            if (n <= c) break;
            n -= c;
        }
        if (i == children.size()) file_.damaged(tagLabel(info_) + ": counts disagree");
        path_.push_back({page, i});
        page = children[i];
    }
    file_.damaged(tagLabel(info_) + ": tree too deep");
}

// ---------------------------------------------------------------------------------------------
// File

namespace {

// dBASE's index lock: a writer holds this byte while it changes the file's keys.
constexpr uint64_t kIndexLockAt = 0xEFFFFFFE;

}  // namespace

// size_ is taken from the member and not from the moved-from parameter, which works because file_
// is declared before size_.
File::File(std::filesystem::path path, dbf::File file)
    : path_(std::move(path)), file_(std::move(file)), size_(file_.size()) {}

File::~File() = default;

void File::damaged(const std::string& what) const {
    throw IndexError(FailureKind::Damaged, path_, "damaged MDX index: " + what);
}

void File::readAt(uint64_t offset, uint8_t* buf, size_t size) const {
    // During a kept read the cached pages must suffice; a page that is missing ends the attempt
    // with this exception instead of reading without the lock.
    if (keptOnly_) throw NotKept{};
    if (offset + size > size_) damaged("reference past the end of the file");
    if (file_.readAt(offset, reinterpret_cast<char*>(buf), size) != size)
        damaged("cannot read at " + std::to_string(offset));
}

void File::readBlock(uint32_t page, std::vector<uint8_t>& out) const {
    // Pointers count 512-byte pages even when blocks are larger; pages 0 to 3 are the file header,
    // so no block can start there.
    if (page < kHeaderBytes / kPageSize) damaged("bad page pointer " + std::to_string(page));
    out.resize(blockBytes_);
    readAt(uint64_t(page) * kPageSize, out.data(), out.size());
}

// The pointers stay owned by this File and are good as long as it lives.
std::vector<IndexTag*> File::tags() {
    std::vector<IndexTag*> out;
    for (auto& t : tags_)
        out.push_back(t.get());
    return out;
}

IndexTag* File::buildTag(const TagInfo&, KeySorter&) {
    throw IndexError(FailureKind::ReadOnly, path_, "an MDX index is read only here");
}

void File::removeTag(std::string_view) {
    throw IndexError(FailureKind::ReadOnly, path_, "an MDX index is read only here");
}

bool File::lock(bool) {
    if (!shared_) return false;
    // A nested call just deepens the count; the lock is taken and the file looked at by the
    // outermost one.
    if (lockDepth_++ > 0) return false;
    if (!file_.lockRange(kIndexLockAt, 1, true, false)) {
        lockDepth_ = 0;
        raise(kGenLock, path_.filename().string() + ": cannot take the index lock", "INDEX", path_,
              kOsLockViolation);
    }
    // Nothing written since the last look under the lock: the pages kept are the file's own.
    if (watch_.look(file_)) return false;
    try {
        // The size must be renewed before reading, as readAt() checks against it and would refuse
        // pages added since.
        size_ = file_.size();
        std::vector<uint8_t> h(kHeaderBytes);
        readAt(0, h.data(), h.size());
        // The tags the work area holds are these; a file that now lists others (rebuilt,
        // replaced) cannot be followed.
        if (tagTable(h) != tagTable_)
            throw IndexError(FailureKind::Damaged, path_, "its tags changed while it was open");
        for (auto& t : tags_)
            t->forget();
    } catch (...) {
        // Gives the lock back, since the caller gets an exception and will not call unlock() for
        // it.
        abandon();
        throw;
    }
    return true;
}

void File::unlock() {
    if (lockDepth_ == 0 || --lockDepth_ > 0) return;
    file_.unlockRange(kIndexLockAt, 1);
}

void File::abandon() {
    if (lockDepth_ == 0) return;
    // Undoes the nested locks at once; unlock() calls that still follow find the depth at 0 and do
    // nothing. Forgetting what the watch saw keeps the next lock() from taking pages read earlier
    // for current ones.
    lockDepth_ = 0;
    watch_.forget();
    file_.unlockRange(kIndexLockAt, 1);
}

// Looked at outside the lock, a file that has not changed since the last look under it holds
// what the pages kept were read from; a change seen here is to be read again under the lock.
bool File::beginKeptRead() {
    if (!shared_ || lockDepth_ > 0 || keptOnly_) return false;
    // While this is set, readAt() throws for whatever is not cached, so endKeptRead() must follow
    // before normal reading can go on.
    keptOnly_ = watch_.look(file_);
    if (!keptOnly_) watch_.forget();
    return keptOnly_;
}

void File::endKeptRead(bool) {
    keptOnly_ = false;
}

std::vector<uint8_t> File::tagTable(const std::vector<uint8_t>& h) {
    // lock() passes a header whose count has not been checked. The limit keeps the copy inside it:
    // 544 + 47 * 32 is 2048, the header's full size. The count itself is copied unlimited, so that
    // a change in it still shows.
    const size_t used = std::min<size_t>(le16(h.data() + 28), kMaxTags);
    std::vector<uint8_t> out(2 + used * kTagEntrySize);
    std::memcpy(out.data(), h.data() + 28, 2);
    std::memcpy(out.data() + 2, h.data() + kTagTable, used * kTagEntrySize);
    return out;
}

// Needs blockBytes_ set, for the check on item length. Name and header page come from the caller;
// the rest is read from the page.
std::pair<TagInfo, Tag::Layout> File::readTagHeader(uint32_t headerPage, std::string name) {
    auto variant = [&](const std::string& what) {
        throw IndexError(FailureKind::NotThisFormat, path_, "unknown MDX variant: " + what);
    };
    TagInfo info;
    info.name = std::move(name);
    if (headerPage < kHeaderBytes / kPageSize) damaged("tag " + info.name + ": bad header page");
    uint8_t th[1024];
    readAt(uint64_t(headerPage) * kPageSize, th, sizeof th);
    Tag::Layout layout;
    layout.root = le32(th);
    layout.headerPage = headerPage;
    info.keyType = char(th[9]);
    info.descending = (th[8] & 0x08) != 0;
    layout.keyLength = le16(th + 12);
    layout.itemLength = le16(th + 18);
    info.keyLength = layout.keyLength;
    info.keyExpr = cString(th + 24, 221);
    if (th[245]) info.forExpr = cString(th + 762, sizeof th - 762);
    // The lengths 12 and 8 are what compareKeys() reads for 'N' and 'D' regardless of the length
    // given, so other lengths must not get past here.
    const bool typeOk = (info.keyType == 'C' && layout.keyLength >= 1 && layout.keyLength <= 240) ||
                        (info.keyType == 'N' && layout.keyLength == 12) ||
                        (info.keyType == 'D' && layout.keyLength == 8);
    if (!typeOk)
        variant("tag " + info.name + ": key type '" + std::string(1, info.keyType) + "' of " +
                std::to_string(layout.keyLength) + " bytes");
    // An item must hold its pointer and key, and a block at least one item; node() divides by this
    // length and copies keys by it.
    if (layout.itemLength < layout.keyLength + 4 || uint32_t(layout.itemLength) + 12 > blockBytes_)
        damaged("tag " + info.name + ": key items of " + std::to_string(layout.itemLength) +
                " bytes");
    return {std::move(info), layout};
}

std::unique_ptr<File> File::open(const std::filesystem::path& path) {
    // A file the system will not open (no permission, none left) is not a damaged one: the
    // person must not rebuild a good index for it.
    std::unique_ptr<File> f(new File(path, dbf::File(path, dbf::File::Mode::ReadOnly, "OPEN")));
    if (f->size_ < uint64_t(kHeaderBytes)) f->damaged("shorter than its header");
    std::vector<uint8_t> h(kHeaderBytes);
    f->readAt(0, h.data(), h.size());
    auto variant = [&](const std::string& what) {
        throw IndexError(FailureKind::NotThisFormat, path, "unknown MDX variant: " + what);
    };
    if (h[0] != 2) variant("version " + std::to_string(h[0]));
    const uint32_t blockPages = le16(h.data() + 20);
    const uint32_t blockBytes = le16(h.data() + 22);
    if (blockPages < 1 || blockPages > 32 || blockBytes != blockPages * kPageSize)
        variant("block size " + std::to_string(blockPages) + "/" + std::to_string(blockBytes));
    // Has to be set before the tag headers are read below, which check their item length against
    // it.
    f->blockBytes_ = blockBytes;
    if (h[26] != kTagEntrySize) variant("tag entries of " + std::to_string(h[26]) + " bytes");
    const int used = le16(h.data() + 28);
    if (used > kMaxTags) f->damaged(std::to_string(used) + " tags");
    f->tagTable_ = tagTable(h);
    for (int i = 0; i < used; ++i) {
        const uint8_t* e = h.data() + kTagTable + i * kTagEntrySize;
        auto [info, layout] = f->readTagHeader(le32(e), cString(e + 4, 11));
        // Tags keep a reference to the File; it lives on the heap, so returning the unique_ptr
        // does not move it.
        f->tags_.push_back(std::make_unique<Tag>(*f, std::move(info), layout));
    }
    return f;
}

}  // namespace dbf::mdx
