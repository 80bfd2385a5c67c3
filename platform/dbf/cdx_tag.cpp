#include "platform/dbf/cdx_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dbf/tag_label.h"

namespace dbf::cdx {

using namespace bytes;

namespace {

uint8_t fillerFor(char keyType) {
    return keyType == 'C' ? ' ' : 0;
}

// memcmp of the few bytes a search compares, in word loads the compiler inlines (a library
// call cost more than the comparison). Up to 16 bytes are compared as a first and a last word
// of the same width, which overlap: the bytes they share are equal when the first word is.
template <typename Word>
inline int compareWords(const uint8_t* a, const uint8_t* b) {
    Word x, y;
    std::memcpy(&x, a, sizeof(Word));
    std::memcpy(&y, b, sizeof(Word));
    if (x == y) return 0;
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    if constexpr (sizeof(Word) == 8) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
    if constexpr (sizeof(Word) == 4) return __builtin_bswap32(x) < __builtin_bswap32(y) ? -1 : 1;
    return __builtin_bswap16(x) < __builtin_bswap16(y) ? -1 : 1;
}

template <typename Word>
inline int compareEnds(const uint8_t* a, const uint8_t* b, size_t n) {
    if (int c = compareWords<Word>(a, b)) return c;
    return compareWords<Word>(a + n - sizeof(Word), b + n - sizeof(Word));
}

inline int compareBytes(const uint8_t* a, const uint8_t* b, size_t n) {
    if (n >= 8) {
        if (n <= 16) return compareEnds<uint64_t>(a, b, n);
        if (int c = compareWords<uint64_t>(a, b)) return c;
        return std::memcmp(a + 8, b + 8, n - 8);
    }
    if (n >= 4) return compareEnds<uint32_t>(a, b, n);
    if (n >= 2) return compareEnds<uint16_t>(a, b, n);
    return n ? int(a[0]) - int(b[0]) : 0;
}

int compareEntry(const uint8_t* a, uint32_t ra, const uint8_t* b, uint32_t rb, int len) {
    int c = std::memcmp(a, b, size_t(len));
    if (c != 0) return c;
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Tag

struct Tag::Target {
    enum Mode { Exact, Prefix, PrefixAfter };
    const uint8_t* key;
    size_t n;
    uint32_t rec;
    Mode mode;
    bool tryEnd = false;  // the key likely follows every entry
    // True when an entry whose key compares `c` with the target's bytes, with record number
    // `r`, comes before the target.
    bool below(int c, uint32_t r) const {
        switch (mode) {
            case Exact:
                return c < 0 || (c == 0 && r < rec);
            case Prefix:
                return c < 0;
            case PrefixAfter:
                return c <= 0;
        }
        return false;
    }
    size_t firstNotBelow(const Node& node) const {
        const size_t count = node.count();
        if (count == 0) return 0;
        // The node's memory at once rather than one cache miss per probe: its keys, and the
        // record number (and child) of the entry the search lands on, which lie apart.
        node.prefetch();
        // A node's keys are compared past their shared prefix: the prefix settles the order
        // of every key against the target at once, and the filler past the width as well.
        const size_t p = size_t(node.prefixLength), w = size_t(node.width);
        if (int c = compareBytes(node.prefix(), key, std::min(p, n)); c != 0)
            return c < 0 ? count : 0;
        const size_t mid = n > p ? std::min(w, n - p) : 0;
        int tail = 0;
        for (size_t j = p + w; j < n && tail == 0; ++j)
            tail = int(node.filler()) - int(key[j]);
        const uint8_t* target = key + std::min(p, n);
        auto isBelow = [&](size_t i) {
            const int c = mid ? compareBytes(node.stored(i), target, mid) : 0;
            return below(c != 0 ? c : tail, node.rec(i));
        };
        // Keys appended in ascending order go past the last entry of each node on the way
        // down, and those nodes stay in the cache: one comparison settles each.
        if (tryEnd && isBelow(count - 1)) return count;
        size_t lo = 0, hi = count;
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (isBelow(mid))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }
};

Tag::Tag(File& file, uint32_t header, TagInfo info, uint32_t root, std::vector<uint8_t> rawHeader)
    : file_(file),
      header_(header),
      info_(std::move(info)),
      filler_(fillerFor(info_.keyType)),
      root_(root),
      rawHeader_(std::move(rawHeader)) {}

void Tag::forget() {
    reset(root_, std::move(rawHeader_));
    stale_ = true;
}

uint32_t Tag::root() {
    if (stale_) file_.readTagHeader(*this);
    return root_;
}

void Tag::reset(uint32_t root, std::vector<uint8_t> rawHeader) {
    file_.cache().chargePending(-ptrdiff_t(pendingCharge()));
    waiting_.reset();
    root_ = root;
    rawHeader_ = std::move(rawHeader);
    headerDirty_ = false;
    stale_ = false;
    ++changes_;
    count_ = -1;
    path_.clear();
    followed_ = kNoPage;
    appending_ = false;
    endLeaf_ = kNoPage;
    borrowed_ = kNoPage;
    lastOffset_ = kNoPage;
    lastNode_ = nullptr;
}

// The node asked for last is asked for again at each step of a walk: it is kept at hand
// while no node has left the cache.
Node& Tag::node(uint32_t offset, Heading heading) {
    if (offset == lastOffset_ && lastEpoch_ == file_.cache().epoch()) {
        lastNode_->idle = 0;
        return *lastNode_;
    }
    Node& n = file_.node(offset, *this, heading);
    lastOffset_ = offset;
    lastNode_ = &n;
    lastEpoch_ = file_.cache().epoch();
    return n;
}

bool Tag::walkTakes(uint32_t offset) {
    // A page that is none is read on its page, which reports the damage.
    return file_.cache().find(offset) ||
           (file_.holdsPage(offset) && file_.cache().walkTakes(offset, mark()));
}

Node& Tag::leftmostLeaf() {
    uint32_t off = root();
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        Node& n = node(off);
        if (n.leaf) return n;
        off = n.child(0);
    }
    file_.damaged(tagLabel(info_) + ": tree too deep");
}

std::pair<uint32_t, size_t> Tag::descend(const Target& t, std::vector<Step>* path, bool clampLast) {
    uint32_t off = root();
    Node* n = &node(off);
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        size_t i = t.firstNotBelow(*n);
        if (n->leaf) return {off, i};
        if (i == n->count()) {
            if (!clampLast) return {kNoPage, 0};
            i = n->count() - 1;
        }
        if (path) path->push_back({off, i});
        off = n->child(i);
        // Changes go down the tree with a path and hold the nodes on it in the cache.
        if (path)
            n = &node(off);
        else if (!(n = searched(*n, i, depth + 1, t, i)))
            return {off, i};
    }
    file_.damaged(tagLabel(info_) + ": tree too deep");
}

Node* Tag::searched(const Node& parent, size_t i, int depth, const Target& t, size_t& found) {
    const uint32_t off = parent.child(i);
    if (file_.cache().admits(off)) return &node(off);
    // Seeks close together pass through the same leaf: it is read again only once the tag has
    // changed.
    if (paged_ && paged_->holds(off, changes_)) {
        found = searchPage(t);
        return nullptr;
    }
    // One interior page for each depth, so that a page read outside the cache does not push
    // out its parents read there too. Each is read again only when the file has been written
    // since (a page the cache holds is taken from it above, and a changed page leaves the
    // cache only once written).
    auto& slot = scratch_[size_t(depth)];
    if (!slot) slot = std::make_unique<Scratch>();
    Scratch& s = *slot;
    if (s.node.keyLength == info_.keyLength && s.node.offset == off && s.writes == file_.writes())
        return &s.node;
    uint8_t buf[kPageSize];
    const uint8_t* page = file_.tagPage(off, *this, Heading::None, buf);
    file_.cache().bypassed(off, mark(), false);
    if (le16(page + kNodeAttr) & kAttrLeaf) {
        startPage(off, page);
        found = searchPage(t);
        return nullptr;
    }
    file_.decodePage(off, *this, page, s.node);
    s.writes = file_.writes();
    return &s.node;
}

size_t Tag::searchPage(const Target& t) {
    paged_->steps.restart();
    paged_->found = true;
    return scanPage(t);
}

size_t Tag::scanPage(const Target& t) {
    Paged& p = *paged_;
    LeafSteps& steps = p.steps;
    while (steps.next() < steps.count()) {
        if (const char* err = steps.step(p.key, p.rec)) pageDamaged(err);
        if (!t.below(compareBytes(p.key, t.key, t.n), p.rec)) return steps.next() - 1;
    }
    return steps.count();
}

void Tag::remember() {
    if (paged_) paged_->positioned = false;  // the position's key comes from elsewhere
    const Node& n = node(leaf_);
    curKey_.resize(size_t(info_.keyLength));
    n.keyInto(index_, reinterpret_cast<uint8_t*>(curKey_.data()));
    curRec_ = n.rec(index_);
    seenChanges_ = changes_;
}

uint32_t Tag::here() const {
    return at_ == At::Entry ? curRec_ : 0;
}

bool Tag::onPage() const {
    return paged_ && paged_->positioned && paged_->steps.next() == index_ &&
           paged_->holds(leaf_, changes_);
}

void Tag::startPage(uint32_t offset, const uint8_t* page) {
    if (!paged_) paged_ = std::make_unique<Paged>();
    uint8_t buf[kPageSize];
    if (!page) page = file_.tagPage(offset, *this, Heading::Right, buf);
    paged_->leaf = kNoPage;
    paged_->positioned = false;
    if (const char* err = paged_->steps.start(page, info_.keyLength, filler_)) {
        if (std::strcmp(err, "not a leaf") == 0)
            file_.damaged(tagLabel(info_) + ": leaf chain reaches a node");
        file_.damaged(tagLabel(info_) + ", page " + std::to_string(offset) + ": " + err);
    }
    paged_->leaf = offset;
    paged_->changes = changes_;
}

void Tag::pageDamaged(const char* what) {
    const uint32_t offset = paged_->leaf;
    paged_->leaf = kNoPage;
    paged_->positioned = false;
    file_.damaged(tagLabel(info_) + ", page " + std::to_string(offset) + ": " + what);
}

void Tag::stepOnPage() {
    curKey_.resize(size_t(info_.keyLength));
    if (const char* err = paged_->steps.step(reinterpret_cast<uint8_t*>(curKey_.data()), curRec_))
        pageDamaged(err);
    at_ = At::Entry;
    seenChanges_ = changes_;
}

// Moves right from the end of the leaf at leaf_ to the first entry of the next non-empty
// leaf. Each crossing must go up in key order, which also stops a chain that loops.
bool Tag::skipEmptyForward() {
    KeyBuffer lastKey, k;
    uint32_t lastRec = 0;
    bool haveLast = false;
    auto belowLast = [&](const uint8_t* key, uint32_t rec) {
        return compareEntry(key, rec, lastKey, lastRec, info_.keyLength) <= 0;
    };
    for (uint32_t steps = 0; file_.spans(steps); ++steps) {
        uint32_t right;
        if (onPage()) {
            // At the page's first entry (the walk has just come to it), or past its last, whose
            // key the position holds.
            const LeafSteps& page = paged_->steps;
            if (index_ < page.count()) {
                stepOnPage();
                if (haveLast &&
                    belowLast(reinterpret_cast<const uint8_t*>(curKey_.data()), curRec_))
                    file_.damaged(tagLabel(info_) + ": leaf chain out of order");
                return true;
            }
            if (page.count() > 0) {
                std::memcpy(lastKey, curKey_.data(), size_t(info_.keyLength));
                lastRec = curRec_;
                haveLast = true;
            }
            right = page.right();
        } else {
            Node& n = node(leaf_);
            if (index_ < n.count()) {
                if (haveLast && belowLast(n.key(index_, k), n.rec(index_)))
                    file_.damaged(tagLabel(info_) + ": leaf chain out of order");
                at_ = At::Entry;
                remember();
                return true;
            }
            if (n.count() > 0) {
                n.keyInto(n.count() - 1, lastKey);
                lastRec = n.rec(n.count() - 1);
                haveLast = true;
            }
            right = n.right;
        }
        if (right == kNoPage) {
            at_ = At::AfterLast;
            return false;
        }
        leaf_ = right;
        index_ = 0;
        if (!walkTakes(leaf_)) {
            startPage(leaf_);
            paged_->positioned = true;
        } else if (!node(leaf_, Heading::Right).leaf)
            file_.damaged(tagLabel(info_) + ": leaf chain reaches a node");
    }
    file_.damaged(tagLabel(info_) + ": leaf chain loops");
}

bool Tag::skipEmptyBackward() {
    // index_ is one past the wanted entry here, so that an empty leaf has nothing to offer.
    KeyBuffer firstKey, k;
    uint32_t firstRec = 0;
    bool haveFirst = false;
    for (uint32_t steps = 0; file_.spans(steps); ++steps) {
        Node& n = node(leaf_);
        if (index_ > 0 && index_ <= n.count()) {
            --index_;
            if (haveFirst && compareEntry(n.key(index_, k), n.rec(index_), firstKey, firstRec,
                                          info_.keyLength) >= 0)
                file_.damaged(tagLabel(info_) + ": leaf chain out of order");
            at_ = At::Entry;
            remember();
            return true;
        }
        if (n.count() > 0) {
            n.keyInto(0, firstKey);
            firstRec = n.rec(0);
            haveFirst = true;
        }
        if (n.left == kNoPage) {
            at_ = At::BeforeFirst;
            return false;
        }
        const uint32_t passed = leaf_;
        leaf_ = n.left;
        if (passed == borrowed_) file_.cache().release(passed);
        borrowed_ = walkTakes(leaf_) ? kNoPage : leaf_;
        Node& l = node(leaf_, Heading::Left);
        if (!l.leaf) file_.damaged(tagLabel(info_) + ": leaf chain reaches a node");
        index_ = l.count();
    }
    file_.damaged(tagLabel(info_) + ": leaf chain loops");
}

void Tag::stepForward() {
    switch (at_) {
        case At::AfterLast:
            return;
        case At::BeforeFirst:
            leaf_ = leftmostLeaf().offset;
            index_ = 0;
            skipEmptyForward();
            return;
        case At::Entry:
            ++index_;
            if (onPage()) {
                if (index_ < paged_->steps.count()) {
                    stepOnPage();
                    return;
                }
            } else if (index_ < node(leaf_).count()) {
                remember();
                return;
            }
            skipEmptyForward();
            return;
    }
}

void Tag::stepBackward() {
    switch (at_) {
        case At::BeforeFirst:
            return;
        case At::AfterLast: {
            uint32_t off = root();
            for (int depth = 0;; ++depth) {
                if (depth >= kMaxTreeDepth) file_.damaged(tagLabel(info_) + ": tree too deep");
                Node& n = node(off);
                if (n.leaf) break;
                off = n.child(n.count() - 1);
            }
            leaf_ = off;
            index_ = node(off).count();
            skipEmptyBackward();
            return;
        }
        case At::Entry:
            skipEmptyBackward();
            return;
    }
}

std::pair<uint32_t, size_t> Tag::nearby(const Target& t) {
    if (at_ != At::Entry || seenChanges_ != changes_) return {kNoPage, 0};
    uint32_t right;
    if (const Node* n = file_.cache().find(leaf_)) {
        const size_t i = t.firstNotBelow(*n);
        if (i > 0 && i < n->count()) return {leaf_, i};
        // Past the last entry: every entry of the leaf is below the target, so the next leaf's
        // first entry not below it is the one, should it have any.
        if (i == 0) return {kNoPage, 0};
        right = n->right;
    } else {
        // On a leaf read on its page, a target past the position is sought on from there.
        Paged* p = paged_.get();
        if (!p || !p->positioned || p->steps.next() != index_ + 1 || !p->holds(leaf_, changes_))
            return {kNoPage, 0};
        const auto* key = reinterpret_cast<const uint8_t*>(curKey_.data());
        if (!t.below(compareBytes(key, t.key, t.n), curRec_)) return {kNoPage, 0};
        std::memcpy(p->key, key, size_t(info_.keyLength));
        p->rec = curRec_;
        p->positioned = false;  // the page moves on from the position
        if (const size_t i = scanPage(t); i < p->steps.count()) {
            p->found = true;
            return {leaf_, i};
        }
        right = p->steps.right();
    }
    if (right == kNoPage) return {kNoPage, 0};
    // A damaged chain may lead anywhere: only a leaf of this tag that links back is searched
    // here, and a walk along the chain reports the damage.
    if (const Node* r = file_.cache().find(right)) {
        if (!r->leaf || r->keyLength != info_.keyLength || r->left != leaf_) return {kNoPage, 0};
        const size_t j = t.firstNotBelow(*r);
        return j < r->count() ? std::pair{right, j} : std::pair{kNoPage, size_t(0)};
    }
    // A leaf the cache would take in is taken in by the descent.
    if (file_.cache().admits(right) || !file_.holdsPage(right)) return {kNoPage, 0};
    uint8_t buf[kPageSize];
    const uint8_t* page = file_.tagPage(right, *this, Heading::Right, buf);
    if (!(le16(page + kNodeAttr) & kAttrLeaf) || le32(page + kNodeLeft) != leaf_)
        return {kNoPage, 0};
    file_.cache().bypassed(right, mark(), true);
    startPage(right, page);
    const size_t j = searchPage(t);
    paged_->found = j < paged_->steps.count();
    return paged_->found ? std::pair{right, j} : std::pair{kNoPage, size_t(0)};
}

void Tag::lowerBound(const Target& t) {
    if (paged_) paged_->found = false;
    auto [leaf, i] = nearby(t);
    if (leaf == kNoPage) std::tie(leaf, i) = descend(t, nullptr, false);
    if (leaf == kNoPage) {
        at_ = At::AfterLast;
        return;
    }
    leaf_ = leaf;
    index_ = i;
    if (paged_ && paged_->found && paged_->leaf == leaf) {
        // Found on a leaf read outside the cache: the page's key is the entry found, or its
        // last when every entry is below the target, which the walk on from there needs.
        paged_->positioned = true;
        curKey_.assign(reinterpret_cast<const char*>(paged_->key), size_t(info_.keyLength));
        curRec_ = paged_->rec;
        if (i < paged_->steps.count()) {
            at_ = At::Entry;
            seenChanges_ = changes_;
            return;
        }
    }
    skipEmptyForward();
}

// After the tree changed under the position, finds the remembered entry again; when it is
// gone the position moves to the entry that now follows it in walk order.
void Tag::revalidate() {
    if (at_ != At::Entry || seenChanges_ == changes_) return;
    std::string key = curKey_;
    uint32_t rec = curRec_;
    Target t{reinterpret_cast<const uint8_t*>(key.data()), key.size(), rec, Target::Exact};
    lowerBound(t);
    bool same = at_ == At::Entry && curRec_ == rec && curKey_ == key;
    if (!same && info_.descending) stepBackward();
}

uint32_t Tag::walkNext() {
    revalidate();
    if (info_.descending)
        stepBackward();
    else
        stepForward();
    return here();
}

uint32_t Tag::walkPrev() {
    revalidate();
    if (info_.descending)
        stepForward();
    else
        stepBackward();
    return here();
}

uint32_t Tag::first() {
    settle();
    at_ = info_.descending ? At::AfterLast : At::BeforeFirst;
    return walkNext();
}

uint32_t Tag::last() {
    settle();
    at_ = info_.descending ? At::BeforeFirst : At::AfterLast;
    return walkPrev();
}

uint32_t Tag::next() {
    settle();
    return walkNext();
}
uint32_t Tag::prev() {
    settle();
    return walkPrev();
}

uint32_t Tag::seek(std::string_view key) {
    settle();
    const size_t n = std::min(key.size(), size_t(info_.keyLength));
    if (n == 0) return first();
    const auto* k = reinterpret_cast<const uint8_t*>(key.data());
    if (!info_.descending) {
        lowerBound({k, n, 0, Target::Prefix});
    } else {
        lowerBound({k, n, 0, Target::PrefixAfter});
        stepBackward();
    }
    if (at_ == At::Entry && std::memcmp(curKey_.data(), k, n) == 0) return curRec_;
    return 0;
}

bool Tag::locate(std::string_view key, uint32_t recNo) {
    settle();
    checkKeySize(key);
    lowerBound({reinterpret_cast<const uint8_t*>(key.data()), key.size(), recNo, Target::Exact});
    return at_ == At::Entry && curRec_ == recNo && curKey_ == key;
}

IndexEntry Tag::current() const {
    if (at_ != At::Entry) return {};
    return {curKey_, curRec_};
}

bool Tag::pastCache() const {
    return at_ == At::Entry && paged_ && paged_->positioned && paged_->holds(leaf_, changes_);
}

size_t Tag::upcoming(bool forward, uint32_t* out, size_t max) const {
    if (at_ != At::Entry || seenChanges_ != changes_ || (waiting_ && waiting_->size() > 0))
        return 0;
    const LeafSteps* page = paged_ && paged_->positioned && paged_->steps.next() == index_ + 1 &&
                                    paged_->holds(leaf_, changes_)
                                ? &paged_->steps
                                : nullptr;
    const Node* n = page ? nullptr : file_.cache().find(leaf_);
    if (!page && !n) return 0;
    const size_t count = page ? page->count() : n->count();
    const auto rec = [&](size_t i) { return page ? page->recAt(i) : n->rec(i); };
    size_t k = 0;
    if (forward == info_.descending) {
        for (size_t i = std::min(index_, count); i-- > 0 && k < max;)
            out[k++] = rec(i);
        return k;
    }
    for (size_t i = index_ + 1; i < count && k < max; ++i)
        out[k++] = rec(i);
    // On along the leaves to the right: those the cache holds from there, the others read
    // from the file, several at once where they lie close together, and left as they were.
    // Only their record numbers are read; a page that is not a sound leaf ends the list, and
    // the walk reports it when it comes there.
    constexpr uint32_t kRun = 32 * kPageSize, kNear = 4 * kPageSize;
    std::unique_ptr<uint8_t[]> run;
    uint32_t runAt = 0, runBytes = 0, last = leaf_;
    std::unique_ptr<LeafSteps> steps;
    uint32_t next = page ? page->right() : n->right;
    for (uint32_t hops = 0; k < max && next != kNoPage && file_.spans(uint64_t(hops) + 1); ++hops) {
        if (const Node* c = file_.cache().find(next)) {
            if (!c->leaf) break;
            for (size_t i = 0; i < c->count() && k < max; ++i)
                out[k++] = c->rec(i);
            last = next;
            next = c->right;
            continue;
        }
        if (!file_.holdsPage(next) || file_.keptOnly()) break;
        if (!run || next < runAt || next - runAt >= runBytes) {
            if (!run) run = std::make_unique<uint8_t[]>(kRun);
            const bool near = next > last && next - last <= kNear;
            const uint32_t want =
                std::min(near ? kRun : kPageSize, file_.pageCount() * kPageSize - next);
            ssize_t got;
            do {
                got = ::pread(file_.file()->fd(), run.get(), want, off_t(next));
            } while (got < 0 && errno == EINTR);
            if (got < ssize_t(kPageSize)) break;
            runAt = next;
            runBytes = uint32_t(got) / kPageSize * kPageSize;
        }
        if (!steps) steps = std::make_unique<LeafSteps>();
        if (steps->start(run.get() + (next - runAt), info_.keyLength, filler_)) break;
        for (size_t i = 0; i < steps->count() && k < max; ++i)
            out[k++] = steps->recAt(i);
        last = next;
        next = steps->right();
    }
    return k;
}

// Counts along the chain take the leaves they read into the cache while it admits them, then
// into `scratch`, outside it: counting through a tag larger than the cache neither takes the
// whole tag into memory nor pushes out what the cache held, and a tag the cache can hold is
// read once for the counts that follow.
const Node& Tag::rightForCount(const Node& n, Node& scratch) {
    const uint32_t off = n.right;
    if (file_.cache().admits(off)) return node(off, Heading::Right);
    file_.readNode(off, *this, scratch, Heading::Right);
    return scratch;
}

uint64_t Tag::storageRank() {
    uint64_t rank = 0;
    Node scratch;
    const Node* n = &leftmostLeaf();
    for (uint32_t steps = 0; file_.spans(steps); ++steps) {
        if (n->offset == leaf_) return rank + index_ + 1;
        rank += n->count();
        if (n->right == kNoPage) break;
        n = &rightForCount(*n, scratch);
    }
    file_.damaged(tagLabel(info_) + ": position not on the leaf chain");
}

uint64_t Tag::keyNo() {
    settle();
    revalidate();
    if (at_ != At::Entry) return 0;
    uint64_t rank = storageRank();
    return info_.descending ? keyCount() - rank + 1 : rank;
}

uint64_t Tag::keyCount() {
    settle();
    if (count_ >= 0) return uint64_t(count_);
    uint64_t total = 0;
    Node scratch;
    const Node* n = &leftmostLeaf();
    for (uint32_t steps = 0;; ++steps) {
        if (!file_.spans(steps)) file_.damaged(tagLabel(info_) + ": leaf chain loops");
        total += n->count();
        if (n->right == kNoPage) break;
        n = &rightForCount(*n, scratch);
        if (!n->leaf) file_.damaged(tagLabel(info_) + ": leaf chain reaches a node");
    }
    count_ = int64_t(total);
    return total;
}

bool Tag::storageGoto(uint64_t rank) {
    Node scratch;
    const Node* n = &leftmostLeaf();
    for (uint32_t steps = 0; file_.spans(steps); ++steps) {
        if (rank <= n->count()) {
            leaf_ = n->offset;
            index_ = size_t(rank - 1);
            at_ = At::Entry;
            remember();
            return true;
        }
        rank -= n->count();
        if (n->right == kNoPage) return false;
        n = &rightForCount(*n, scratch);
    }
    file_.damaged(tagLabel(info_) + ": leaf chain loops");
}

uint32_t Tag::gotoKeyNo(uint64_t n) {
    settle();
    const uint64_t count = keyCount();
    if (n < 1 || n > count) {
        at_ = info_.descending ? At::BeforeFirst : At::AfterLast;
        return 0;
    }
    if (!storageGoto(info_.descending ? count - n + 1 : n)) at_ = At::AfterLast;
    return here();
}

uint64_t Tag::keptCount(const KeepRecord& keep) {
    uint64_t total = 0;
    Node scratch;
    const Node* n = &leftmostLeaf();
    for (uint32_t steps = 0;; ++steps) {
        if (!file_.spans(steps)) file_.damaged(tagLabel(info_) + ": leaf chain loops");
        for (size_t i = 0; i < n->count(); ++i)
            total += keep(n->rec(i));
        if (n->right == kNoPage) return total;
        n = &rightForCount(*n, scratch);
    }
}

uint64_t Tag::keptStorageRank(const KeepRecord& keep) {
    uint64_t rank = 0;
    Node scratch;
    const Node* n = &leftmostLeaf();
    for (uint32_t steps = 0; file_.spans(steps); ++steps) {
        const bool here = n->offset == leaf_;
        const size_t end = here ? index_ + 1 : n->count();
        for (size_t i = 0; i < end; ++i)
            rank += keep(n->rec(i));
        if (here) return rank;
        if (n->right == kNoPage) break;
        n = &rightForCount(*n, scratch);
    }
    file_.damaged(tagLabel(info_) + ": position not on the leaf chain");
}

uint64_t Tag::keyNoAmong(const KeepRecord& keep) {
    settle();
    revalidate();
    if (at_ != At::Entry || !keep(curRec_)) return 0;
    const uint64_t rank = keptStorageRank(keep);
    return info_.descending ? keptCount(keep) - rank + 1 : rank;
}

uint32_t Tag::gotoKeyNoAmong(uint64_t n, const KeepRecord& keep) {
    settle();
    const At outside = info_.descending ? At::BeforeFirst : At::AfterLast;
    uint64_t rank = n;
    if (info_.descending) {
        const uint64_t total = keptCount(keep);
        rank = n <= total ? total - n + 1 : 0;
    }
    if (rank == 0) {
        at_ = outside;
        return 0;
    }
    Node scratch;
    const Node* nd = &leftmostLeaf();
    for (uint32_t steps = 0; file_.spans(steps); ++steps) {
        for (size_t i = 0; i < nd->count(); ++i) {
            if (keep(nd->rec(i)) && --rank == 0) {
                leaf_ = nd->offset;
                index_ = i;
                at_ = At::Entry;
                remember();
                return here();
            }
        }
        if (nd->right == kNoPage) {
            at_ = outside;
            return 0;
        }
        nd = &rightForCount(*nd, scratch);
    }
    file_.damaged(tagLabel(info_) + ": leaf chain loops");
}

void Tag::checkKeySize(std::string_view key) const {
    if (key.size() != size_t(info_.keyLength))
        throw IndexError(FailureKind::Internal, file_.path(),
                         "tag " + info_.name + ": key of " + std::to_string(key.size()) +
                             " bytes, the tag's are " + std::to_string(info_.keyLength));
}

bool Tag::fits(Node& n) const {
    if (n.leaf) {
        if (n.bytes < 0) n.measure();
        return n.bytes <= kLeafSpace;
    }
    return n.count() <= interiorCapacity(info_.keyLength);
}

bool Tag::setSeparator(Node& parent, size_t i, const Node& child) {
    const size_t last = child.count() - 1;
    const int len = info_.keyLength;
    KeyBuffer k, s;
    const uint8_t* key = child.key(last, k);
    if (parent.rec(i) == child.rec(last) && std::memcmp(parent.key(i, s), key, size_t(len)) == 0)
        return false;
    parent.replaceKey(i, key);
    parent.setRec(i, child.rec(last));
    file_.markDirty(parent);
    return true;
}

// Splits an overfull node in two; the node keeps the lower half, a new right sibling takes
// the rest. When keys arrive in ascending order (at the end of the last node) only the new
// key moves, so appended keys fill their pages.
uint32_t Tag::split(Node& n, bool atEnd, size_t inserted) {
    size_t at;
    if (atEnd && n.count() > 1) {
        at = n.count() - 1;
    } else if (n.count() == 3 && inserted == 2) {
        // A node of two entries (keys of over 158 bytes) split in the middle leaves one alone.
        // Left behind while keys keep coming in before the tag's last, such nodes would make
        // a chain as deep as the leaves are many; the two that came before stay together.
        at = 2;
    } else {
        at = n.count() / 2;
    }
    if (n.leaf) {
        while (at > 1 && leafBytes(n, 0, at) > kLeafSpace)
            --at;
        while (at + 1 < n.count() && leafBytes(n, at, n.count()) > kLeafSpace)
            ++at;
    }
    const uint32_t nOffset = n.offset;
    Node& r = file_.newNode(n.leaf, *this);
    Node& left = node(nOffset);  // the same node; the cache keeps references valid
    left.moveTail(at, r);
    left.tighten();
    r.tighten();
    r.left = left.offset;
    r.right = left.right;
    if (left.right != kNoPage) {
        Node& after = node(left.right);
        after.left = r.offset;
        file_.markDirty(after);
    }
    left.right = r.offset;
    file_.markDirty(left);
    return r.offset;
}

// An overfull leaf first gives entries to a neighbour under the same parent that has room,
// as B*-trees do: leaves filled by keys arriving in any order then stay fuller than the half
// a split leaves, and the file smaller. With `all`, an underfull leaf gives every entry, when
// the neighbour takes them, and is then removed by the caller. The parent's separators follow.
bool Tag::shiftToSibling(Node& n, const Step& parent, bool all) {
    const uint32_t nOffset = n.offset;
    for (int side = 0; side < 2; ++side) {
        const Node& p = node(parent.node);
        const bool left = side == 0;
        if (left ? parent.index == 0 : parent.index + 1 >= p.count()) continue;
        const uint32_t sibOffset = p.child(left ? parent.index - 1 : parent.index + 1);
        if (!file_.cache().find(sibOffset)) continue;  // not worth a read
        Node& s = node(sibOffset);
        Node& me = node(nOffset);
        if (!s.leaf) file_.damaged(tagLabel(info_) + ": leaves and nodes side by side");
        const bool sEdited = s.edited;
        size_t moved = 0;
        KeyBuffer k;
        while ((all ? me.count() > 0 : !fits(me) && me.count() > 1) && fits(s)) {
            // An entry the neighbour has no room for is not moved there to be taken back.
            const size_t from = left ? 0 : me.count() - 1;
            if (s.bytesWith(left ? s.count() : 0, me.key(from, k), me.rec(from)) > kLeafSpace)
                break;
            if (left) {
                s.insertAt(s.count(), me.key(0, k), me.rec(0));
                me.eraseAt(0);
            } else {
                s.insertAt(0, me.key(me.count() - 1, k), me.rec(me.count() - 1));
                me.eraseAt(me.count() - 1);
            }
            ++moved;
        }
        if ((all ? me.count() == 0 : fits(me)) && fits(s)) {
            file_.markDirty(me);
            file_.markDirty(s);
            Node& pp = node(parent.node);
            if (left)
                setSeparator(pp, parent.index - 1, s);
            else if (me.count() > 0)
                setSeparator(pp, parent.index, me);
            return true;
        }
        for (; moved > 0; --moved) {  // the neighbour has no room: as it was
            if (left) {
                me.insertAt(0, s.key(s.count() - 1, k), s.rec(s.count() - 1));
                s.eraseAt(s.count() - 1);
            } else {
                me.insertAt(me.count(), s.key(0, k), s.rec(0));
                s.eraseAt(0);
            }
        }
        s.edited = sEdited;  // its entries are as they were: its page may be kept
    }
    return false;
}

void Tag::setRoot(uint32_t offset) {
    root();  // the header as the file has it, before its root changes
    root_ = offset;
    putLe32(rawHeader_.data() + kHdrRoot, offset);
    headerDirty_ = true;
    file_.markDirty(node(offset));
}

bool Tag::fixAfterInsert(std::vector<Step>& path, uint32_t changed, bool atEnd) {
    uint32_t cur = changed;
    bool lost = false;
    size_t inserted = SIZE_MAX;  // the entry that came into an interior node from below
    for (size_t level = path.size();;) {
        Node& n = node(cur);
        uint32_t right = kNoPage;
        if (!fits(n)) {
            if (!(level > 0 && n.leaf && !atEnd && shiftToSibling(n, path[level - 1], false)))
                right = split(n, atEnd && n.right == kNoPage, inserted);
            // A leaf keeps its place under its parent (split, it keeps the left half); a node
            // above it split may no longer be its ancestor.
            lost = lost || level < path.size();
        }
        if (level == 0) {
            if (right != kNoPage) {
                lost = true;
                Node& oldRoot = node(cur);
                Node& nr = node(right);
                Node& top = file_.newNode(false, *this);
                top.root = true;
                KeyBuffer k;
                top.insertAt(0, oldRoot.key(oldRoot.count() - 1, k),
                             oldRoot.rec(oldRoot.count() - 1), cur);
                top.insertAt(1, nr.key(nr.count() - 1, k), nr.rec(nr.count() - 1), right);
                oldRoot.root = false;
                file_.markDirty(oldRoot);
                setRoot(top.offset);
            }
            return lost;
        }
        Step step = path[--level];
        Node& p = node(step.node);
        bool changedParent = setSeparator(p, step.index, node(cur));
        if (right != kNoPage) {
            const Node& r = node(right);
            KeyBuffer k;
            p.insertAt(step.index + 1, r.key(r.count() - 1, k), r.rec(r.count() - 1), right);
            file_.markDirty(p);
            changedParent = true;
            atEnd = atEnd && step.index + 2 == p.count();
        }
        inserted = right != kNoPage ? step.index + 1 : SIZE_MAX;
        if (!changedParent) return lost;
        cur = step.node;
    }
}

void Tag::insert(std::string_view key, uint32_t recNo) {
    file_.requireWritable();
    checkKeySize(key);
    const auto* k = reinterpret_cast<const uint8_t*>(key.data());
    // Keys that come in ascending order (a number given to each new record) go straight to the
    // end of the last leaf, whose path stays in the cache: held back, they would only take
    // room from keys in random order, which need it to go in together. The first key since the
    // tag was opened goes straight in as well, and where it lands tells which the next are.
    const bool ascending =
        appending_ && compareEntry(endKey_, endRec_, k, recNo, info_.keyLength) < 0;
    // A shared file writes each change before its lock goes: no key waits there.
    if (!waiting_ && (ascending || !placed_ || file_.isShared())) {
        uint32_t leaf;
        try {
            leaf = insertNow(k, recNo);
        } catch (...) {
            holdPending(k, recNo);  // tried again with the next (a key in twice goes in once)
            throw;
        }
        // The leaves left behind go as those a batch of keys has passed.
        if (ascending && leaf != endLeaf_ && endLeaf_ != kNoPage) file_.cache().passed(endLeaf_);
        endLeaf_ = leaf;
        return;
    }
    holdPending(k, recNo);
    file_.applyPendingPastLimit();
}

// The file is charged what the waiting keys' memory changed by, also when holding a key
// failed halfway (its sort's temporary file could not be written).
void Tag::holdPending(const uint8_t* key, uint32_t recNo) {
    struct Recharge {
        Tag& tag;
        size_t before;
        ~Recharge() {
            tag.file_.cache().chargePending(ptrdiff_t(tag.pendingCharge()) - ptrdiff_t(before));
        }
    } recharge{*this, pendingCharge()};
    if (!waiting_) waiting_ = std::make_unique<KeySorter>(info_.keyLength, file_.pendingShare());
    waiting_->add({reinterpret_cast<const char*>(key), size_t(info_.keyLength)}, recNo);
}

void Tag::settle() {
    applyPending();
    file_.cache().trim();
}

void Tag::applyPending() {
    if (!waiting_) return;
    waiting_->finish();  // its last run written: should that fail, the keys keep waiting
    // Taken out first, so that no entry goes in twice; they count against the cache until
    // they are in.
    struct Uncharge {
        File& file;
        size_t bytes;
        ~Uncharge() { file.cache().chargePending(-ptrdiff_t(bytes)); }
    } uncharge{file_, pendingCharge()};
    const std::unique_ptr<KeySorter> held = std::move(waiting_);
    const uint8_t* k = nullptr;
    uint32_t recNo = 0;
    bool taken = false;  // k was taken from the sort and may not have gone in
    followed_ = kNoPage;
    try {
        uint32_t passed = kNoPage;
        while ((taken = held->next(k, recNo))) {
            const uint32_t leaf = insertNow(k, recNo, true);
            taken = false;
            if (leaf != passed && passed != kNoPage) file_.cache().passed(passed);
            passed = leaf;
        }
        file_.cache().retirePassed();
    } catch (...) {
        // What has not surely gone in waits for the next try (a full disk may have room by
        // then): none is lost, and one that did go in is not put in twice.
        if (taken) holdPending(k, recNo);
        while (held->next(k, recNo))
            holdPending(k, recNo);
        throw;
    }
}

uint32_t Tag::insertNow(const uint8_t* k, uint32_t recNo, bool follow) {
    file_.cache().trim();
    const size_t len = size_t(info_.keyLength);
    const Target t{k, len, recNo, Target::Exact, appending_};
    std::vector<Step>& path = path_;
    uint32_t leafOff = kNoPage;
    size_t i = 0;
    // Keys put in in order mostly fall between two entries of the leaf the key before went
    // to, where a descent would lead too, or past them into one of the leaves after it under
    // the same parent: the path to it holds up to there.
    if (follow && followed_ != kNoPage) {
        const Node& n = node(followed_);
        if (const size_t at = t.firstNotBelow(n); at > 0 && at < n.count()) {
            leafOff = followed_;
            i = at;
        } else if (at > 0 && at == n.count() && !path.empty()) {
            Step& up = path.back();
            const Node& p = node(up.node);
            if (const size_t c = t.firstNotBelow(p); c >= up.index && c < p.count()) {
                const Node& there = node(p.child(c));
                if (there.leaf) {
                    up.index = c;
                    leafOff = there.offset;
                    i = t.firstNotBelow(there);
                }
            }
        }
    }
    if (leafOff == kNoPage) {
        path.clear();
        std::tie(leafOff, i) = descend(t, &path, true);
    }
    followed_ = leafOff;
    Node& leaf = node(leafOff);
    KeyBuffer there;
    if (i < leaf.count() && leaf.rec(i) == recNo && std::memcmp(leaf.key(i, there), k, len) == 0)
        return leafOff;
    leaf.insertAt(i, k, recNo);
    file_.markDirty(leaf);
    ++changes_;
    if (count_ >= 0) ++count_;
    appending_ = i + 1 == leaf.count() && leaf.right == kNoPage;
    placed_ = true;
    if (appending_) {
        std::memcpy(endKey_, k, len);
        endRec_ = recNo;
    }
    if (fixAfterInsert(path, leafOff, appending_)) followed_ = kNoPage;
    return leafOff;
}

void Tag::unlink(Node& n) {
    if (n.left != kNoPage) {
        Node& l = node(n.left);
        l.right = n.right;
        file_.markDirty(l);
    }
    if (n.right != kNoPage) {
        Node& r = node(n.right);
        r.left = n.left;
        file_.markDirty(r);
    }
}

void Tag::collapseRoot() {
    for (;;) {
        Node& r = node(root());
        if (r.leaf) return;
        if (r.count() == 0) {  // every key gone: the root becomes an empty leaf
            r.leaf = true;
            r.edited = true;
            r.clear();
            file_.markDirty(r);
            return;
        }
        if (r.count() > 1) return;
        const uint32_t child = r.child(0);
        const uint32_t old = root();
        node(child).root = true;
        setRoot(child);
        file_.freePage(old);
    }
}

void Tag::fixAfterRemove(std::vector<Step>& path, uint32_t changed) {
    uint32_t cur = changed;
    for (size_t level = path.size(); level > 0;) {
        Step step = path[--level];
        Node& n = node(cur);
        Node& p = node(step.node);
        if (n.count() == 0) {
            unlink(n);
            file_.freePage(cur);
            p.eraseAt(step.index);
            file_.markDirty(p);
        } else if (!setSeparator(p, step.index, n)) {
            return;
        }
        cur = step.node;
    }
    collapseRoot();
}

void Tag::remove(std::string_view key, uint32_t recNo) {
    settle();
    file_.requireWritable();
    checkKeySize(key);
    const auto* k = reinterpret_cast<const uint8_t*>(key.data());
    std::vector<Step>& path = path_;
    path.clear();
    auto [leafOff, i] = descend({k, key.size(), recNo, Target::Exact}, &path, false);
    if (leafOff == kNoPage) return;
    Node& leaf = node(leafOff);
    KeyBuffer there;
    if (i >= leaf.count() || leaf.rec(i) != recNo ||
        std::memcmp(leaf.key(i, there), k, key.size()) != 0)
        return;
    leaf.eraseAt(i);
    file_.markDirty(leaf);
    ++changes_;
    if (count_ >= 0) --count_;
    // A leaf written by another program in a tighter layout may still not fit ours.
    if (leaf.count() > 0 && !fits(leaf)) {
        fixAfterInsert(path, leafOff, false);
        return;
    }
    // A leaf left under a third full goes into a neighbour that has room for it.
    if (!path.empty() && leaf.count() > 0 && leaf.bytes < kLeafSpace / 3)
        shiftToSibling(leaf, path.back(), true);
    fixAfterRemove(path, leafOff);
}

std::vector<IndexEntry> Tag::entries() {
    settle();
    std::vector<IndexEntry> out;
    at_ = At::BeforeFirst;
    for (stepForward(); at_ == At::Entry; stepForward())
        out.push_back({curKey_, curRec_});
    return out;
}

void Tag::freeTree() {
    file_.cache().chargePending(-ptrdiff_t(pendingCharge()));
    waiting_.reset();
    std::vector<uint32_t> level{root()};
    for (int depth = 0; !level.empty(); ++depth) {
        if (depth >= kMaxTreeDepth) file_.damaged(tagLabel(info_) + ": tree too deep");
        // The nodes of a level are all leaves or all interior: leaves need not be read, and
        // nothing read here stays in the cache.
        std::vector<uint32_t> below;
        bool leaves = false;
        for (size_t i = 0; i < level.size(); ++i) {
            const uint32_t off = level[i];
            if (i == 0 || !leaves) {
                Node local;
                const Node* n = file_.cache().find(off);
                if (!n) {
                    file_.readNode(off, *this, local);
                    n = &local;
                }
                leaves = n->leaf;
                if (!leaves)
                    for (size_t c = 0; c < n->count(); ++c)
                        below.push_back(n->child(c));
            }
            file_.freePage(off);
        }
        level.swap(below);
    }
}

}  // namespace dbf::cdx
