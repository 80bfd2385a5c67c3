#include <algorithm>
#include <cstring>

#include "platform/dbf/cdx_file.h"
#include "platform/dbf/key_sorter.h"

namespace dbf::cdx {

using namespace bytes;

namespace {

// Builds a tree bottom-up from entries in key order, one open node per level: a node is
// written as soon as the next entry no longer fits it, so the memory taken does not grow with
// the tag. A written node's right neighbour is allocated at that moment, which gives it its
// sibling link.
class TreeWriter {
  public:
    TreeWriter(File& file, int keyLength, uint8_t filler, DupRule rule)
        : file_(file), len_(keyLength), filler_(filler), rule_(rule) {}

    void addLeafEntry(const uint8_t* k, uint32_t rec) {
        Level& l = level(0);
        const int trail = trailingCount(k, len_, filler_);
        if (l.node.count() > 0) {
            const int dup = duplicateCount(l.node.stored(l.node.count() - 1), prevTrail_, k, trail,
                                           len_, rule_);
            const uint32_t newMax = std::max(maxRec_, rec);
            const int entryBytes =
                newMax == maxRec_ ? entryBytes_ : leafLayout(len_, newMax).entryBytes;
            if (int(l.node.count() + 1) * entryBytes + used_ + len_ - dup - trail <= kLeafSpace) {
                l.node.push(k, rec);
                used_ += len_ - dup - trail;
                maxRec_ = newMax;
                entryBytes_ = entryBytes;
                prevTrail_ = trail;
                return;
            }
            close(0);
        }
        l.node.push(k, rec);
        used_ = len_ - trail;
        maxRec_ = rec;
        entryBytes_ = leafLayout(len_, rec).entryBytes;
        prevTrail_ = trail;
    }

    // Writes the open nodes; returns the root's offset.
    uint32_t finish() {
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

    Level& level(size_t i) {
        while (levels_.size() <= i) {
            levels_.push_back(std::make_unique<Level>());
            Node& n = levels_.back()->node;
            n.leaf = levels_.size() == 1;
            n.keyLength = len_;
            n.clear();  // whole keys, appended to as they come, cut short never
            n.setFiller(filler_);
            n.setDupRule(rule_);
            n.edited = true;
            n.offset = file_.allocPage();
        }
        return *levels_[i];
    }

    void addInterior(size_t i, const uint8_t* k, uint32_t rec, uint32_t child) {
        Level& l = level(i);
        if (l.node.count() >= interiorCapacity(len_)) close(i);
        l.node.push(k, rec, child);
    }

    // The node of level i is full: written with a link to its successor, which takes its
    // place; its last key goes up as the separator.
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

    // Pages go out in runs of neighbouring pages.
    void write(const Node& n) {
        if (out_.empty() || outStart_ + out_.size() != n.offset || out_.size() >= kMaxRun) {
            flushWrites();
            outStart_ = n.offset;
        }
        out_.resize(out_.size() + kPageSize);
        encodeNode(n, out_.data() + out_.size() - kPageSize);
    }

  public:
    void flushWrites() {
        if (!out_.empty()) file_.writePages(outStart_, out_.data(), out_.size());
        out_.clear();
    }

  private:
    static constexpr size_t kMaxRun = 64 * kPageSize;
    File& file_;
    const int len_;
    const uint8_t filler_;
    const DupRule rule_;
    std::vector<std::unique_ptr<Level>> levels_;
    int used_ = 0;  // key bytes the open leaf stores
    uint32_t maxRec_ = 0;
    int entryBytes_ = 0;
    int prevTrail_ = 0;
    std::vector<uint8_t> out_;
    uint32_t outStart_ = 0;
};

}  // namespace

void File::buildTree(Tag& tag, KeySorter& entries) {
    const int len = tag.info_.keyLength;
    TreeWriter writer(*this, len, tag.filler_, dupRule_);
    std::vector<uint8_t> prev(static_cast<size_t>(len));
    uint32_t prevRec = 0;
    bool any = false;
    const uint8_t* k;
    uint32_t rec;
    while (entries.next(k, rec)) {
        if (any && rec == prevRec && std::memcmp(prev.data(), k, size_t(len)) == 0) continue;
        writer.addLeafEntry(k, rec);
        std::memcpy(prev.data(), k, size_t(len));
        prevRec = rec;
        any = true;
    }
    tag.root_ = writer.finish();
    putLe32(tag.rawHeader_.data() + kHdrRoot, tag.root_);
}

}  // namespace dbf::cdx
