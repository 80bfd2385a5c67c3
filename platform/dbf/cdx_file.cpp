#include "platform/dbf/cdx_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unordered_set>

namespace dbf::cdx {

using namespace bytes;

namespace {

uint8_t fillerFor(char keyType) {
    return keyType == 'C' ? ' ' : 0;
}

// memcmp, with the first eight bytes compared in one step.
inline int compareBytes(const uint8_t* a, const uint8_t* b, size_t n) {
    if (n >= 8) {
        uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
        return n == 8 ? 0 : std::memcmp(a + 8, b + 8, n - 8);
    }
    return std::memcmp(a, b, n);
}

int compareEntry(const uint8_t* a, uint32_t ra, const uint8_t* b, uint32_t rb, int len) {
    int c = std::memcmp(a, b, size_t(len));
    if (c != 0) return c;
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

std::string cString(const uint8_t* p, size_t max) {
    size_t n = 0;
    while (n < max && p[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

std::vector<uint8_t> makeHeader(uint32_t root, int keyLength, uint8_t options, bool descending,
                                const std::string& keyExpr, const std::string& forExpr) {
    std::vector<uint8_t> h(kHeaderPages * kPageSize, 0);
    putLe32(h.data() + kHdrRoot, root);
    putLe32(h.data() + kHdrFreeList, kNoPage);
    putLe16(h.data() + kHdrKeyLength, uint16_t(keyLength));
    h[kHdrOptions] = options;
    h[kHdrSignature] = 1;
    const size_t keyPool = keyExpr.size() + 1;
    const size_t forPool = forExpr.size() + 1;
    putLe16(h.data() + kHdrPoolLength, uint16_t(keyPool + forPool));
    putLe16(h.data() + kHdrDescending, descending ? 1 : 0);
    putLe16(h.data() + kHdrForPos, uint16_t(keyPool));
    putLe16(h.data() + kHdrForLength, uint16_t(forPool));
    putLe16(h.data() + kHdrKeyPos, 0);
    putLe16(h.data() + kHdrKeyLength2, uint16_t(keyPool));
    std::memcpy(h.data() + kHdrPool, keyExpr.data(), keyExpr.size());
    std::memcpy(h.data() + kHdrPool + keyPool, forExpr.data(), forExpr.size());
    return h;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

std::string directoryKey(const std::string& name) {
    std::string k = name.substr(0, kDirectoryKeyLength);
    k.resize(kDirectoryKeyLength, ' ');
    return k;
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
    // True when the entry (k, r) comes before the target.
    bool below(const uint8_t* k, uint32_t r) const {
        int c = compareBytes(k, key, n);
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
        // Keys appended in ascending order go past the last entry of each node on the way
        // down, and those nodes stay in the cache: one comparison settles each.
        if (tryEnd && count > 0 && below(node.key(count - 1), node.recs[count - 1])) return count;
        // Fetch the node's keys at once rather than one cache miss per probe.
        const uint8_t* keys = node.keys.data();
        for (size_t at = 0; at < node.keys.size(); at += 64)
            __builtin_prefetch(keys + at);
        __builtin_prefetch(node.recs.data());
        size_t lo = 0, hi = count;
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (below(node.key(mid), node.recs[mid]))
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

Node& Tag::node(uint32_t offset) {
    return file_.node(offset, *this);
}

Node& Tag::leftmostLeaf() {
    uint32_t off = root_;
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        Node& n = node(off);
        if (n.leaf) return n;
        off = n.children.front();
    }
    file_.damaged("tag " + info_.name + ": tree too deep");
}

std::pair<uint32_t, size_t> Tag::descend(const Target& t, std::vector<Step>* path, bool clampLast) {
    uint32_t off = root_;
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        Node& n = node(off);
        size_t i = t.firstNotBelow(n);
        if (n.leaf) return {off, i};
        if (i == n.count()) {
            if (!clampLast) return {kNoPage, 0};
            i = n.count() - 1;
        }
        if (path) path->push_back({off, i});
        off = n.children[i];
    }
    file_.damaged("tag " + info_.name + ": tree too deep");
}

void Tag::remember() {
    const Node& n = node(leaf_);
    curKey_.assign(reinterpret_cast<const char*>(n.key(index_)), size_t(info_.keyLength));
    curRec_ = n.recs[index_];
    seenChanges_ = changes_;
}

uint32_t Tag::here() const {
    return at_ == At::Entry ? curRec_ : 0;
}

// Moves right from the end of the leaf at leaf_ to the first entry of the next non-empty
// leaf. Each crossing must go up in key order, which also stops a chain that loops.
bool Tag::skipEmptyForward() {
    std::string lastKey;
    uint32_t lastRec = 0;
    bool haveLast = false;
    for (uint32_t steps = 0; steps <= file_.pageCount(); ++steps) {
        Node& n = node(leaf_);
        if (index_ < n.count()) {
            if (haveLast && compareEntry(n.key(index_), n.recs[index_],
                                         reinterpret_cast<const uint8_t*>(lastKey.data()), lastRec,
                                         info_.keyLength) <= 0)
                file_.damaged("tag " + info_.name + ": leaf chain out of order");
            at_ = At::Entry;
            remember();
            return true;
        }
        if (n.count() > 0) {
            lastKey.assign(reinterpret_cast<const char*>(n.key(n.count() - 1)),
                           size_t(info_.keyLength));
            lastRec = n.recs.back();
            haveLast = true;
        }
        if (n.right == kNoPage) {
            at_ = At::AfterLast;
            return false;
        }
        leaf_ = n.right;
        index_ = 0;
        if (!node(leaf_).leaf) file_.damaged("tag " + info_.name + ": leaf chain reaches a node");
    }
    file_.damaged("tag " + info_.name + ": leaf chain loops");
}

bool Tag::skipEmptyBackward() {
    // index_ is one past the wanted entry here, so that an empty leaf has nothing to offer.
    std::string firstKey;
    uint32_t firstRec = 0;
    bool haveFirst = false;
    for (uint32_t steps = 0; steps <= file_.pageCount(); ++steps) {
        Node& n = node(leaf_);
        if (index_ > 0 && index_ <= n.count()) {
            --index_;
            if (haveFirst && compareEntry(n.key(index_), n.recs[index_],
                                          reinterpret_cast<const uint8_t*>(firstKey.data()),
                                          firstRec, info_.keyLength) >= 0)
                file_.damaged("tag " + info_.name + ": leaf chain out of order");
            at_ = At::Entry;
            remember();
            return true;
        }
        if (n.count() > 0) {
            firstKey.assign(reinterpret_cast<const char*>(n.key(0)), size_t(info_.keyLength));
            firstRec = n.recs.front();
            haveFirst = true;
        }
        if (n.left == kNoPage) {
            at_ = At::BeforeFirst;
            return false;
        }
        leaf_ = n.left;
        Node& l = node(leaf_);
        if (!l.leaf) file_.damaged("tag " + info_.name + ": leaf chain reaches a node");
        index_ = l.count();
    }
    file_.damaged("tag " + info_.name + ": leaf chain loops");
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
            if (index_ < node(leaf_).count()) {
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
            uint32_t off = root_;
            for (int depth = 0;; ++depth) {
                if (depth >= kMaxTreeDepth) file_.damaged("tag " + info_.name + ": tree too deep");
                Node& n = node(off);
                if (n.leaf) break;
                off = n.children.back();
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

void Tag::lowerBound(const Target& t) {
    auto [leaf, i] = descend(t, nullptr, false);
    if (leaf == kNoPage) {
        at_ = At::AfterLast;
        return;
    }
    leaf_ = leaf;
    index_ = i;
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
    at_ = info_.descending ? At::AfterLast : At::BeforeFirst;
    return walkNext();
}

uint32_t Tag::last() {
    at_ = info_.descending ? At::BeforeFirst : At::AfterLast;
    return walkPrev();
}

uint32_t Tag::next() {
    return walkNext();
}
uint32_t Tag::prev() {
    return walkPrev();
}

uint32_t Tag::seek(std::string_view key) {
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
    checkKeySize(key);
    lowerBound({reinterpret_cast<const uint8_t*>(key.data()), key.size(), recNo, Target::Exact});
    return at_ == At::Entry && curRec_ == recNo && curKey_ == key;
}

IndexEntry Tag::current() const {
    if (at_ != At::Entry) return {};
    return {curKey_, curRec_};
}

uint64_t Tag::storageRank() {
    uint64_t rank = 0;
    const Node* n = &leftmostLeaf();
    for (uint32_t steps = 0; steps <= file_.pageCount(); ++steps) {
        if (n->offset == leaf_) return rank + index_ + 1;
        rank += n->count();
        if (n->right == kNoPage) break;
        n = &node(n->right);
    }
    file_.damaged("tag " + info_.name + ": position not on the leaf chain");
}

uint64_t Tag::keyNo() {
    revalidate();
    if (at_ != At::Entry) return 0;
    uint64_t rank = storageRank();
    return info_.descending ? keyCount() - rank + 1 : rank;
}

uint64_t Tag::keyCount() {
    if (count_ >= 0) return uint64_t(count_);
    uint64_t total = 0;
    const Node* n = &leftmostLeaf();
    for (uint32_t steps = 0;; ++steps) {
        if (steps > file_.pageCount()) file_.damaged("tag " + info_.name + ": leaf chain loops");
        total += n->count();
        if (n->right == kNoPage) break;
        n = &node(n->right);
        if (!n->leaf) file_.damaged("tag " + info_.name + ": leaf chain reaches a node");
    }
    count_ = int64_t(total);
    return total;
}

bool Tag::storageGoto(uint64_t rank) {
    Node* n = &leftmostLeaf();
    for (uint32_t steps = 0; steps <= file_.pageCount(); ++steps) {
        if (rank <= n->count()) {
            leaf_ = n->offset;
            index_ = size_t(rank - 1);
            at_ = At::Entry;
            remember();
            return true;
        }
        rank -= n->count();
        if (n->right == kNoPage) return false;
        n = &node(n->right);
    }
    file_.damaged("tag " + info_.name + ": leaf chain loops");
}

uint32_t Tag::gotoKeyNo(uint64_t n) {
    const uint64_t count = keyCount();
    if (n < 1 || n > count) {
        at_ = info_.descending ? At::BeforeFirst : At::AfterLast;
        return 0;
    }
    if (!storageGoto(info_.descending ? count - n + 1 : n)) at_ = At::AfterLast;
    return here();
}

void Tag::checkKeySize(std::string_view key) const {
    if (key.size() != size_t(info_.keyLength))
        throw IndexError(file_.path().string() + ": tag " + info_.name + ": key of " +
                         std::to_string(key.size()) + " bytes, the tag's are " +
                         std::to_string(info_.keyLength));
}

bool Tag::fits(Node& n) const {
    if (n.leaf) {
        if (n.bytes < 0) n.bytes = leafBytes(n, 0, n.count());
        return n.bytes <= kLeafSpace;
    }
    return n.count() <= interiorCapacity(info_.keyLength);
}

bool Tag::setSeparator(Node& parent, size_t i, const Node& child) {
    const size_t last = child.count() - 1;
    const int len = info_.keyLength;
    uint8_t* sep = parent.keys.data() + i * size_t(len);
    if (parent.recs[i] == child.recs[last] && std::memcmp(sep, child.key(last), size_t(len)) == 0)
        return false;
    std::memcpy(sep, child.key(last), size_t(len));
    parent.recs[i] = child.recs[last];
    file_.markDirty(parent);
    return true;
}

// Splits an overfull node in two; the node keeps the lower half, a new right sibling takes
// the rest. When keys arrive in ascending order (at the end of the last node) only the new
// key moves, so appended keys fill their pages.
uint32_t Tag::split(Node& n, bool atEnd) {
    size_t at;
    if (atEnd && n.count() > 1) {
        at = n.count() - 1;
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

void Tag::setRoot(uint32_t offset) {
    root_ = offset;
    putLe32(rawHeader_.data() + kHdrRoot, offset);
    headerDirty_ = true;
    file_.markDirty(node(offset));
}

void Tag::fixAfterInsert(std::vector<Step>& path, uint32_t changed, bool atEnd) {
    uint32_t cur = changed;
    for (size_t level = path.size();;) {
        Node& n = node(cur);
        uint32_t right = kNoPage;
        if (!fits(n)) right = split(n, atEnd && n.right == kNoPage);
        if (level == 0) {
            if (right != kNoPage) {
                Node& oldRoot = node(cur);
                Node& nr = node(right);
                Node& top = file_.newNode(false, *this);
                top.root = true;
                top.insertAt(0, oldRoot.key(oldRoot.count() - 1), oldRoot.recs.back(), cur);
                top.insertAt(1, nr.key(nr.count() - 1), nr.recs.back(), right);
                oldRoot.root = false;
                file_.markDirty(oldRoot);
                setRoot(top.offset);
            }
            return;
        }
        Step step = path[--level];
        Node& p = node(step.node);
        bool changedParent = setSeparator(p, step.index, node(cur));
        if (right != kNoPage) {
            const Node& r = node(right);
            p.insertAt(step.index + 1, r.key(r.count() - 1), r.recs.back(), right);
            file_.markDirty(p);
            changedParent = true;
            atEnd = atEnd && step.index + 2 == p.count();
        }
        if (!changedParent) return;
        cur = step.node;
    }
}

void Tag::insert(std::string_view key, uint32_t recNo) {
    file_.requireWritable();
    checkKeySize(key);
    const auto* k = reinterpret_cast<const uint8_t*>(key.data());
    std::vector<Step>& path = path_;
    path.clear();
    auto [leafOff, i] = descend({k, key.size(), recNo, Target::Exact, appending_}, &path, true);
    Node& leaf = node(leafOff);
    if (i < leaf.count() && leaf.recs[i] == recNo && std::memcmp(leaf.key(i), k, key.size()) == 0)
        return;
    // The leaf's size follows from its size before: the new entry, its neighbour's shared
    // prefix, and wider entries when the record number needs more bits.
    int bytes = -1;
    if (leaf.bytes >= 0) {
        const int len = info_.keyLength;
        const uint32_t oldMax =
            leaf.recs.empty() ? 0 : *std::max_element(leaf.recs.begin(), leaf.recs.end());
        const LeafLayout before = leafLayout(len, oldMax);
        const LeafLayout after = leafLayout(len, std::max(oldMax, recNo));
        const uint8_t* a = i > 0 ? leaf.key(i - 1) : nullptr;
        const uint8_t* b = i < leaf.count() ? leaf.key(i) : nullptr;
        auto stored = [&](const uint8_t* prev, const uint8_t* x) {
            const int tx = trailingCount(x, len, filler_);
            const int d =
                prev ? duplicateCount(prev, trailingCount(prev, len, filler_), x, tx, len) : 0;
            return len - d - tx;
        };
        bytes = leaf.bytes + (after.entryBytes - before.entryBytes) * int(leaf.count()) +
                after.entryBytes + stored(a, k) + (b ? stored(k, b) - stored(a, b) : 0);
    }
    leaf.insertAt(i, k, recNo);
    leaf.bytes = bytes;
    file_.markDirty(leaf);
    ++changes_;
    if (count_ >= 0) ++count_;
    appending_ = i + 1 == leaf.count() && leaf.right == kNoPage;
    fixAfterInsert(path, leafOff, appending_);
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
        Node& r = node(root_);
        if (r.leaf) return;
        if (r.count() == 0) {  // every key gone: the root becomes an empty leaf
            r.leaf = true;
            r.children.clear();
            file_.markDirty(r);
            return;
        }
        if (r.count() > 1) return;
        const uint32_t child = r.children.front();
        const uint32_t old = root_;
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
    file_.requireWritable();
    checkKeySize(key);
    const auto* k = reinterpret_cast<const uint8_t*>(key.data());
    std::vector<Step>& path = path_;
    path.clear();
    auto [leafOff, i] = descend({k, key.size(), recNo, Target::Exact}, &path, false);
    if (leafOff == kNoPage) return;
    Node& leaf = node(leafOff);
    if (i >= leaf.count() || leaf.recs[i] != recNo || std::memcmp(leaf.key(i), k, key.size()) != 0)
        return;
    leaf.eraseAt(i);
    file_.markDirty(leaf);
    ++changes_;
    if (count_ >= 0) --count_;
    // A leaf written by another program in a tighter layout may still not fit ours.
    if (leaf.count() > 0 && !fits(leaf))
        fixAfterInsert(path, leafOff, false);
    else
        fixAfterRemove(path, leafOff);
}

std::vector<IndexEntry> Tag::entries() {
    std::vector<IndexEntry> out;
    at_ = At::BeforeFirst;
    for (stepForward(); at_ == At::Entry; stepForward())
        out.push_back({curKey_, curRec_});
    return out;
}

void Tag::freeTree() {
    std::vector<uint32_t> level{root_};
    for (int depth = 0; !level.empty(); ++depth) {
        if (depth >= kMaxTreeDepth) file_.damaged("tag " + info_.name + ": tree too deep");
        std::vector<uint32_t> below;
        for (uint32_t off : level) {
            Node& n = node(off);
            if (!n.leaf) below.insert(below.end(), n.children.begin(), n.children.end());
            file_.freePage(off);
        }
        level.swap(below);
    }
}

// ---------------------------------------------------------------------------------------------
// File

File::File(std::filesystem::path path, int fd, bool readOnly)
    : path_(std::move(path)), fd_(fd), readOnly_(readOnly) {}

File::~File() {
    try {
        flush();
    } catch (...) {
    }
    if (fd_ >= 0) ::close(fd_);
}

void File::damaged(const std::string& what) const {
    throw IndexError(path_.string() + ": damaged index: " + what);
}

void File::requireWritable() const {
    if (readOnly_) throw IndexError(path_.string() + ": index opened read-only");
}

void File::readAt(uint64_t offset, uint8_t* buf, size_t size) const {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(fd_, buf + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            damaged("cannot read " + std::to_string(size) + " bytes at " + std::to_string(offset));
        done += size_t(n);
    }
}

void File::writeAt(uint64_t offset, const uint8_t* buf, size_t size) const {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(fd_, buf + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw IndexError(path_.string() + ": cannot write: " + std::strerror(errno));
        done += size_t(n);
    }
}

Node& File::node(uint32_t offset, const Tag& tag) {
    if (Node* c = cached(offset)) {
        if (c->keyLength != tag.info().keyLength)
            damaged("page " + std::to_string(offset) + " belongs to two tags");
        return *c;
    }
    if (offset % kPageSize != 0 || offset < kHeaderPages * kPageSize ||
        uint64_t(offset) + kPageSize > end_)
        damaged("tag " + tag.info().name + ": bad page pointer " + std::to_string(offset));
    uint8_t page[kPageSize];
    readAt(offset, page, kPageSize);
    Node n;
    std::string err = decodeNode(page, offset, tag.info().keyLength, tag.filler(), n);
    if (!err.empty())
        damaged("tag " + tag.info().name + ", page " + std::to_string(offset) + ": " + err);
    Node& slotNode = slot(offset);
    slotNode = std::move(n);
    return slotNode;
}

Node& File::slot(uint32_t offset) {
    const size_t page = offset / kPageSize, chunk = page >> kChunkBits;
    if (chunk >= chunks_.size()) chunks_.resize(chunk + 1);
    if (!chunks_[chunk]) chunks_[chunk] = std::make_unique<Node[]>(size_t(1) << kChunkBits);
    return chunks_[chunk][page & ((size_t(1) << kChunkBits) - 1)];
}

void File::drop(uint32_t offset) {
    if (Node* n = cached(offset)) *n = Node{};
}

void File::markDirty(Node& n) {
    if (!n.dirty) {
        n.dirty = true;
        dirty_.push_back(n.offset);
    }
    changed_ = true;
}

uint32_t File::allocPage() {
    changed_ = true;
    if (!free_.empty()) {
        uint32_t off = free_.back();
        free_.pop_back();
        freeDirty_ = true;
        return off;
    }
    if (uint64_t(end_) + kPageSize > 0xFFFFFE00u) throw IndexError(path_.string() + ": index full");
    uint32_t off = end_;
    end_ += kPageSize;
    return off;
}

uint32_t File::allocHeader() {
    if (uint64_t(end_) + 2 * kPageSize > 0xFFFFFE00u)
        throw IndexError(path_.string() + ": index full");
    uint32_t off = end_;
    end_ += kHeaderPages * kPageSize;
    changed_ = true;
    return off;
}

Node& File::newNode(bool leaf, const Tag& tag) {
    const uint32_t off = allocPage();
    Node& n = slot(off);
    n = Node{};
    n.offset = off;
    n.leaf = leaf;
    n.keyLength = tag.info().keyLength;
    n.filler = tag.filler();
    markDirty(n);
    return n;
}

void File::freePage(uint32_t offset) {
    drop(offset);
    free_.push_back(offset);
    freeDirty_ = true;
    changed_ = true;
}

void File::loadFreeList(uint32_t head) {
    std::unordered_set<uint32_t> seen;
    std::vector<uint32_t> chain;
    while (head != kNoPage && head != 0) {
        if (head % kPageSize != 0 || head < kHeaderPages * kPageSize ||
            uint64_t(head) + kPageSize > end_)
            damaged("bad free page pointer " + std::to_string(head));
        if (!seen.insert(head).second) damaged("free page list loops");
        chain.push_back(head);
        uint8_t next[4];
        readAt(head, next, 4);
        head = le32(next);
    }
    free_.assign(chain.rbegin(), chain.rend());
}

std::unique_ptr<Tag> File::readTag(uint32_t header, const std::string& name,
                                   const KeyTypeOf& keyTypeOf) {
    if (header % kPageSize != 0 || header < kHeaderPages * kPageSize ||
        uint64_t(header) + kHeaderPages * kPageSize > end_)
        damaged("tag " + name + ": bad header pointer " + std::to_string(header));
    std::vector<uint8_t> raw(kHeaderPages * kPageSize);
    readAt(header, raw.data(), raw.size());
    TagInfo info;
    info.name = name;
    info.keyLength = le16(raw.data() + kHdrKeyLength);
    if (info.keyLength < 1 || info.keyLength > kMaxKeyLength)
        damaged("tag " + name + ": key length " + std::to_string(info.keyLength));
    if (!(raw[kHdrOptions] & kOptCompact))
        throw IndexError(path_.string() + ": tag " + name + " is not a compact index");
    info.descending = le16(raw.data() + kHdrDescending) != 0;
    const uint8_t* pool = raw.data() + kHdrPool;
    const size_t keyPos = std::min<size_t>(le16(raw.data() + kHdrKeyPos), kPoolSize);
    info.keyExpr = cString(pool + keyPos, kPoolSize - keyPos);
    const size_t forLength = le16(raw.data() + kHdrForLength);
    if (forLength > 1) {
        size_t forPos = le16(raw.data() + kHdrForPos);
        if (forPos == 0) forPos = keyPos + info.keyExpr.size() + 1;  // older files: it follows
        if (forPos < kPoolSize) info.forExpr = cString(pool + forPos, kPoolSize - forPos);
    }
    char type = keyTypeOf ? keyTypeOf(info) : 'C';
    info.keyType = (type == 'N' || type == 'D') ? type : 'C';
    const uint32_t root = le32(raw.data() + kHdrRoot);
    return std::make_unique<Tag>(*this, header, std::move(info), root, std::move(raw));
}

std::unique_ptr<File> File::open(const std::filesystem::path& path, bool readOnly,
                                 const KeyTypeOf& keyTypeOf) {
    int fd = ::open(path.c_str(), readOnly ? O_RDONLY : O_RDWR);
    if (fd < 0) throw IndexError(path.string() + ": cannot open index: " + std::strerror(errno));
    std::unique_ptr<File> f(new File(path, fd, readOnly));
    struct stat st {};
    if (::fstat(fd, &st) != 0) f->damaged("cannot read its size");
    if (st.st_size < off_t(kHeaderPages * kPageSize)) f->damaged("shorter than its header");
    f->end_ =
        uint32_t(std::min<uint64_t>(uint64_t(st.st_size), 0xFFFFFE00u) / kPageSize * kPageSize);
    std::vector<uint8_t> raw(kHeaderPages * kPageSize);
    f->readAt(0, raw.data(), raw.size());
    if (!(raw[kHdrOptions] & kOptCompound) || !(raw[kHdrOptions] & kOptCompact))
        throw IndexError(path.string() + ": not a compact compound index");
    TagInfo dir;
    dir.keyLength = le16(raw.data() + kHdrKeyLength);
    dir.keyType = 'C';
    if (dir.keyLength < 1 || dir.keyLength > kMaxKeyLength)
        f->damaged("tag directory key length " + std::to_string(dir.keyLength));
    f->version_ = be32(raw.data() + kHdrVersion);
    const uint32_t root = le32(raw.data() + kHdrRoot);
    const uint32_t freeHead = le32(raw.data() + kHdrFreeList);
    f->directory_ = std::make_unique<Tag>(*f, 0, std::move(dir), root, std::move(raw));
    f->loadFreeList(freeHead);
    std::unordered_set<uint32_t> headers;
    for (const IndexEntry& e : f->directory_->entries()) {
        std::string name = e.key;
        while (!name.empty() && (name.back() == ' ' || name.back() == '\0'))
            name.pop_back();
        if (!headers.insert(e.recNo).second) f->damaged("two tags share a header");
        f->tags_.push_back(f->readTag(e.recNo, name, keyTypeOf));
    }
    std::sort(f->tags_.begin(), f->tags_.end(),
              [](const auto& a, const auto& b) { return a->headerOffset() < b->headerOffset(); });
    return f;
}

std::unique_ptr<File> File::create(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw IndexError(path.string() + ": cannot create index: " + std::strerror(errno));
    std::unique_ptr<File> f(new File(path, fd, false));
    f->end_ = kHeaderPages * kPageSize;
    TagInfo dir;
    dir.keyLength = kDirectoryKeyLength;
    dir.keyType = 'C';
    auto raw = makeHeader(0, kDirectoryKeyLength, kOptCompact | kOptCompound | kOptStructure, false,
                          "", "");
    f->directory_ = std::make_unique<Tag>(*f, 0, std::move(dir), 0, std::move(raw));
    Node& root = f->newNode(true, *f->directory_);
    root.root = true;
    f->directory_->root_ = root.offset;
    f->directory_->headerDirty_ = true;
    f->freeDirty_ = true;
    f->flush();
    return f;
}

std::vector<IndexTag*> File::tags() {
    std::vector<IndexTag*> out;
    for (auto& t : tags_)
        out.push_back(t.get());
    return out;
}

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
        int dup = leaf && leaf->count() ? duplicateCount(prevKey, prevTrail, k, trail, len) : 0;
        uint32_t newMax = std::max(maxRec, it.rec);
        int newEntryBytes = newMax == maxRec ? entryBytes : leafLayout(len, newMax).entryBytes;
        if (leaf && leaf->count()) {
            int bytes = int(leaf->count() + 1) * newEntryBytes + used + len - dup - trail;
            if (bytes > kLeafSpace) leaf = nullptr;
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

IndexTag* File::createTag(const TagInfo& given, std::vector<IndexEntry> entries) {
    requireWritable();
    TagInfo info = given;
    info.name = upper(info.name);
    if (info.name.empty() || info.name.size() > size_t(kDirectoryKeyLength))
        throw IndexError(path_.string() + ": bad tag name \"" + info.name + "\"");
    if (info.keyLength < 1 || info.keyLength > kMaxKeyLength)
        throw IndexError(path_.string() + ": tag " + info.name + ": key length " +
                         std::to_string(info.keyLength) + " out of 1.." +
                         std::to_string(kMaxKeyLength));
    if (info.keyType != 'N' && info.keyType != 'D') info.keyType = 'C';
    if (info.keyExpr.size() + info.forExpr.size() + 2 > size_t(kPoolSize))
        throw IndexError(path_.string() + ": tag " + info.name + ": expressions too long");
    for (const IndexEntry& e : entries)
        if (e.key.size() != size_t(info.keyLength))
            throw IndexError(path_.string() + ": tag " + info.name + ": key of " +
                             std::to_string(e.key.size()) + " bytes, the tag's are " +
                             std::to_string(info.keyLength));
    removeTag(info.name);

    const uint32_t header = allocHeader();
    uint8_t options = kOptCompact | kOptCompound;
    if (!info.forExpr.empty()) options |= kOptFor;
    auto raw = makeHeader(0, info.keyLength, options, info.descending, info.keyExpr, info.forExpr);
    auto tag = std::make_unique<Tag>(*this, header, info, 0, std::move(raw));
    buildTree(*tag, entries);
    tag->headerDirty_ = true;
    tag->count_ = -1;
    const std::string dirKey = directoryKey(info.name);
    directory_->insert(dirKey, header);
    tags_.push_back(std::move(tag));
    return tags_.back().get();
}

void File::removeTag(std::string_view name) {
    requireWritable();
    const std::string wanted = upper(std::string(name));
    for (auto it = tags_.begin(); it != tags_.end(); ++it) {
        if ((*it)->info().name != wanted) continue;
        Tag& t = **it;
        directory_->remove(directoryKey(t.info().name), t.headerOffset());
        t.freeTree();
        freePage(t.headerOffset());
        freePage(t.headerOffset() + kPageSize);
        tags_.erase(it);
        return;
    }
}

void File::flush() {
    if (readOnly_ || fd_ < 0 || !changed_) return;
    std::sort(dirty_.begin(), dirty_.end());
    dirty_.erase(std::unique(dirty_.begin(), dirty_.end()), dirty_.end());
    constexpr size_t kMaxRun = 64 * kPageSize;
    std::vector<uint8_t> run;
    run.reserve(kMaxRun);
    uint32_t runStart = 0;
    auto writeRun = [&] {
        if (!run.empty()) writeAt(runStart, run.data(), run.size());
        run.clear();
    };
    for (uint32_t off : dirty_) {
        Node* cachedNode = cached(off);
        if (!cachedNode || !cachedNode->dirty) continue;  // freed since
        Node& n = *cachedNode;
        // Runs stay short enough to be written from the cache, with no large buffer to grow.
        if (run.empty() || runStart + run.size() != off || run.size() >= kMaxRun) {
            writeRun();
            runStart = off;
        }
        run.resize(run.size() + kPageSize);
        try {
            encodeNode(n, run.data() + run.size() - kPageSize);
        } catch (const std::logic_error&) {
            damaged("page " + std::to_string(off) + " cannot be written back");
        }
        n.dirty = false;
    }
    writeRun();
    dirty_.clear();

    if (freeDirty_) {
        uint8_t page[kPageSize] = {};
        for (size_t i = 0; i < free_.size(); ++i) {
            putLe32(page, i == 0 ? kNoPage : free_[i - 1]);
            writeAt(free_[i], page, kPageSize);
        }
    }
    for (auto& t : tags_) {
        if (!t->headerDirty_) continue;
        writeAt(t->headerOffset(), t->rawHeader_.data(), t->rawHeader_.size());
        t->headerDirty_ = false;
    }
    std::vector<uint8_t>& dir = directory_->rawHeader_;
    putLe32(dir.data() + kHdrRoot, directory_->root_);
    putLe32(dir.data() + kHdrFreeList, free_.empty() ? kNoPage : free_.back());
    putBe32(dir.data() + kHdrVersion, ++version_);
    writeAt(0, dir.data(), dir.size());
    directory_->headerDirty_ = false;
    freeDirty_ = false;
    changed_ = false;
}

}  // namespace dbf::cdx
