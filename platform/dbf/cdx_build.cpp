#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/dbf/cdx_file.h"
#include "platform/dbf/key_sorter.h"

namespace dbf::cdx {

using namespace bytes;

namespace {

// Builds a tree bottom-up from entries in key order, one open node per level: a node is
// written as soon as the next entry no longer fits it, so the memory taken does not grow with
// the tag. A written node's right neighbour is allocated at that moment, which gives it its
// sibling link. The open leaf is laid out as its page will be, each key's shared and trailing
// counts found once, as it comes: its key bytes go straight to their place at the page's end,
// and only the entries' numbers wait for the record numbers' width, known once the leaf is full.
class TreeWriter {
  public:
    TreeWriter(File& file, int keyLength, uint8_t filler, DupRule rule)
        : file_(file), len_(keyLength), filler_(filler), rule_(rule), last_(size_t(keyLength)) {
        leaf_.offset = kNoPage;  // allocated with its first entry
    }

    void addLeafEntry(const uint8_t* k, uint32_t rec) {
        const int trail = trailingCount(k, len_, filler_);
        if (entries_.empty()) {
            if (leaf_.offset == kNoPage) leaf_.offset = file_.allocPage();
        } else {
            const int dup = duplicateCount(last_.data(), lastTrail_, k, trail, len_, rule_);
            const uint32_t newMax = std::max(maxRec_, rec);
            const int entryBytes =
                newMax == maxRec_ ? entryBytes_ : leafLayout(len_, newMax).entryBytes;
            if (int(entries_.size() + 1) * entryBytes + used_ + len_ - dup - trail <= kLeafSpace) {
                put(k, rec, dup, trail);
                maxRec_ = newMax;
                entryBytes_ = entryBytes;
                return;
            }
            closeLeaf();
        }
        put(k, rec, 0, trail);
        maxRec_ = rec;
        entryBytes_ = leafLayout(len_, rec).entryBytes;
    }

    // Whether the entry is the one put in last.
    bool repeats(const uint8_t* k, uint32_t rec) const {
        return any_ && rec == lastRec_ && std::memcmp(last_.data(), k, size_t(len_)) == 0;
    }

    // Writes the open nodes; returns the root's offset.
    uint32_t finish() {
        if (leaf_.offset == kNoPage) leaf_.offset = file_.allocPage();  // an empty tag
        leaf_.right = kNoPage;
        if (levels_.empty()) {
            leaf_.root = true;
            writeLeaf();
            flushWrites();
            return leaf_.offset;
        }
        writeLeaf();
        addInterior(0, last_.data(), lastRec_, leaf_.offset);
        for (size_t i = 0;; ++i) {
            Level& l = level(i);
            const bool top = i + 1 == levels_.size();
            if (top && l.written == 0) {
                l.node.root = true;
                l.node.right = kNoPage;
                write(l.node);
                flushWrites();
                return l.node.offset;
            }
            Node& n = l.node;
            n.right = kNoPage;
            write(n);
            ++l.written;
            addInterior(i + 1, n.stored(n.count() - 1), n.rec(n.count() - 1), n.offset);
        }
    }

  private:
    struct Level {
        Node node;
        size_t written = 0;
    };

    // Interior level i (0 above the leaves).
    Level& level(size_t i) {
        while (levels_.size() <= i) {
            levels_.push_back(std::make_unique<Level>());
            Node& n = levels_.back()->node;
            n.leaf = false;
            n.keyLength = len_;
            n.clear();  // whole keys, appended to as they come, cut short never
            n.setFiller(filler_);
            n.setDupRule(rule_);
            n.edited = true;
            n.offset = file_.allocPage();
        }
        return *levels_[i];
    }

    // Adds an entry to the open leaf: its key bytes past those it shares with the one before
    // and before its filler, at the end of the key bytes, and its numbers.
    void put(const uint8_t* k, uint32_t rec, int dup, int trail) {
        const int stored = len_ - dup - trail;
        keyEnd_ -= size_t(stored);
        std::memcpy(keys_ + keyEnd_, k + dup, size_t(stored));
        entries_.push_back({rec, uint8_t(dup), uint8_t(trail)});
        used_ += stored;
        // The bytes before dup are the same in both.
        std::memcpy(last_.data() + dup, k + dup, size_t(len_ - dup));
        lastRec_ = rec;
        lastTrail_ = trail;
        any_ = true;
    }

    // The open leaf is full: written with a link to its successor, which takes its place; its
    // last key goes up as the separator.
    void closeLeaf() {
        const uint32_t next = file_.allocPage();
        leaf_.right = next;
        writeLeaf();
        const uint32_t off = leaf_.offset;
        leaf_.left = off;
        leaf_.offset = next;
        addInterior(0, last_.data(), lastRec_, off);
    }

    void writeLeaf() {
        uint8_t* page = pageFor(leaf_.offset);
        std::memset(page, 0, kLeafEntries);
        patchLinks(leaf_, page);
        putLe16(page + kNodeCount, uint16_t(entries_.size()));
        const LeafLayout l = putLeafLayout(len_, maxRec_, page);
        uint8_t* e = page + kLeafEntries;
        for (const Entry& x : entries_) {
            putLeafEntry(l, x.rec, x.dup, x.trail, e);
            e += l.entryBytes;
        }
        const size_t used = size_t(e - page);
        if (used > keyEnd_) throw std::logic_error("compact index leaf overfilled");
        std::memset(e, 0, keyEnd_ - used);
        std::memcpy(page + keyEnd_, keys_ + keyEnd_, kPageSize - keyEnd_);
        putLe16(page + kLeafFree, uint16_t(keyEnd_ - used));
        entries_.clear();
        keyEnd_ = kPageSize;
        used_ = 0;
    }

    void addInterior(size_t i, const uint8_t* k, uint32_t rec, uint32_t child) {
        Level& l = level(i);
        if (l.node.count() >= interiorCapacity(len_)) close(i);
        l.node.push(k, rec, child);
    }

    // The interior node of level i is full: written with a link to its successor, which takes
    // its place; its last key goes up as the separator.
    void close(size_t i) {
        Node& n = levels_[i]->node;
        const uint32_t next = file_.allocPage();
        n.right = next;
        write(n);
        ++levels_[i]->written;
        // Copy what goes up before the node is cleared.
        std::vector<uint8_t> sep(n.stored(n.count() - 1), n.stored(n.count() - 1) + len_);
        const uint32_t rec = n.rec(n.count() - 1), off = n.offset;
        n.clear();
        n.left = off;
        n.offset = next;
        addInterior(i + 1, sep.data(), rec, off);
    }

    void write(const Node& n) { encodeNode(n, pageFor(n.offset)); }

    // The place of the page at `offset` among those waiting to be written: pages go out in
    // runs of neighbouring pages.
    uint8_t* pageFor(uint32_t offset) {
        if (out_.empty() || outStart_ + out_.size() != offset || out_.size() >= kMaxRun) {
            flushWrites();
            outStart_ = offset;
        }
        out_.resize(out_.size() + kPageSize);
        return out_.data() + out_.size() - kPageSize;
    }

  public:
    void flushWrites() {
        if (!out_.empty()) file_.writePages(outStart_, out_.data(), out_.size());
        out_.clear();
    }

  private:
    struct Entry {
        uint32_t rec;
        uint8_t dup, trail;
    };
    static constexpr size_t kMaxRun = 64 * kPageSize;
    File& file_;
    const int len_;
    const uint8_t filler_;
    const DupRule rule_;
    std::vector<std::unique_ptr<Level>> levels_;
    // The open leaf: its links, entries and key bytes (at the end of keys_, from keyEnd_ on).
    Node leaf_;
    std::vector<Entry> entries_;
    uint8_t keys_[kPageSize];
    size_t keyEnd_ = kPageSize;
    int used_ = 0;  // key bytes the open leaf stores
    uint32_t maxRec_ = 0;
    int entryBytes_ = 0;
    std::vector<uint8_t> last_;  // the last key put in, whole
    uint32_t lastRec_ = 0;
    int lastTrail_ = 0;
    bool any_ = false;
    std::vector<uint8_t> out_;
    uint32_t outStart_ = 0;
};

}  // namespace

void File::buildTree(Tag& tag, KeySorter& entries) {
    const int len = tag.info_.keyLength;
    TreeWriter writer(*this, len, tag.filler_, dupRule_);
    const uint8_t* k;
    uint32_t rec;
    while (entries.next(k, rec)) {
        if (!writer.repeats(k, rec)) writer.addLeafEntry(k, rec);
    }
    tag.root();  // the header as the file has it, before its root changes
    tag.root_ = writer.finish();
    putLe32(tag.rawHeader_.data() + kHdrRoot, tag.root_);
}

}  // namespace dbf::cdx
