#pragma once
// The decoded pages of one compound index file, each charged by the memory it takes against a
// limit, and the policy that decides which pages join the cache and which leave it. The file
// reads, decodes and writes the pages; the cache only holds them, asking the file to write
// those that changed before they leave.
//
// A file shared with other programs trusts its pages only while the file's change counter,
// read under the index lock, is the one they were read under (stamp()): otherwise every page
// is dropped at once, unwritten.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dbf/cdx_node.h"

namespace dbf::cdx {

class PageCache {
  public:
    // What the cache asks of the file whose pages it holds.
    class Backing {
      public:
        // Writes the changed nodes before they leave the cache.
        virtual void writeBack(std::vector<Node*>& nodes) = 0;
        // Pages in the file (the bits of seen pages are sized by it).
        virtual uint32_t pageCount() const = 0;

      protected:
        ~Backing() = default;
    };

    PageCache(Backing& backing, size_t limit) : backing_(backing), limit_(limit) {}
    PageCache(const PageCache&) = delete;
    PageCache& operator=(const PageCache&) = delete;

    // The node of the page at `offset`, when held; a node with key length 0 is not loaded.
    Node* find(uint32_t offset) const {
        const size_t page = offset / kPageSize, chunk = page >> kChunkBits;
        if (chunk >= chunks_.size() || !chunks_[chunk]) return nullptr;
        Node* n = chunks_[chunk][page & ((size_t(1) << kChunkBits) - 1)].get();
        return n && n->keyLength ? n : nullptr;
    }
    // Room for the page at `offset`, not yet loaded: the file decodes the page into it and
    // then charges it with hold().
    Node& slot(uint32_t offset);
    // Charges a node the file decoded into its slot, for the tag marked `owner`.
    void hold(Node& n, unsigned owner);
    // A node for a page the file has just allocated, empty and charged for the page it may
    // fill.
    Node& fresh(uint32_t offset, unsigned owner);
    // The page's node leaves the cache (unwritten: the caller wrote it or no longer needs it).
    void drop(uint32_t offset);
    // Changes whenever a node leaves the cache.
    uint64_t epoch() const { return epoch_; }

    // Changed nodes, written by the file on flush (or before they leave the cache).
    void markDirty(Node& n) {
        if (!n.dirty) {
            n.dirty = true;
            dirty_.push_back(n.offset);
        }
    }
    std::vector<Node*> dirtyNodes() const;
    void clearDirty() { dirty_.clear(); }

    // Memory the nodes may take before changed ones are written and leaves leave the cache.
    size_t limit() const { return limit_; }
    void setLimit(size_t bytes) { limit_ = bytes; }
    size_t cachedBytes() const { return cachedBytes_; }
    // What the limit covers besides the cached nodes: keys waiting to go in, spare nodes, what
    // is lent, and what finds a node from its page (the chunks of the page table).
    size_t besidesNodes() const;
    size_t heldBytes() const { return cachedBytes_ + besidesNodes(); }

    // Inserts waiting in the tags take their share of the limit.
    void chargePending(ptrdiff_t bytes) {
        pendingBytes_ = size_t(ptrdiff_t(pendingBytes_) + bytes);
    }
    size_t pendingBytes() const { return pendingBytes_; }
    // Half the limit, less what the page table and the spare nodes take; the nodes keep at
    // least a quarter, which a trim leaves them (below that every operation would trim).
    size_t pendingLimit() const {
        return limit_ / 2 - std::min(limit_ / 4, besidesNodes() - pendingBytes_);
    }
    // What is lent counts against the limit as the spare nodes do; at most a quarter of it.
    size_t lend(size_t bytes);
    size_t lent() const { return lent_; }

    // Whether the page at `offset` is to be taken through the cache: it holds it, or a page
    // read now may join it. Once it is nearly full, pages a search or a count reads are
    // decoded outside it instead: a sweep through more pages than the cache holds would
    // otherwise push out each page just before its turn came round again, and pay for
    // decoding into the cache and evicting on every step. Nearly is within a thirty-second:
    // a tag slightly larger than the cache then keeps all but that part of itself there.
    bool admits(uint32_t offset) const { return find(offset) || heldBytes() < limit_ / 32 * 31; }
    // A page of the tag marked `owner` read outside the cache because it was full, by a seek
    // or by a walk that read it before (see walkTakes()); `along`: by a seek or a walk going on
    // along the leaves from the position. They count the cache's turns (see trim()), so that
    // it follows what is in use now, at a pace a sweep cannot turn into thrashing.
    void bypassed(uint32_t offset, unsigned owner, bool along);
    // Whether a walk coming to the leaf at `offset`, which the cache does not hold, takes it
    // in. Read for the first time in a while (see seen_), it is read on its page and the cache
    // is left as it was: a walk through a tag once is a scan. Read again, the tag is in use: the
    // leaf joins the cache when it has room, and otherwise its read counts towards the cache's
    // turns, as a seek's does, so that what is no longer in use makes room for it.
    bool walkTakes(uint32_t offset, unsigned owner);
    // A leaf a walk going backward read into the cache only to step through it, and has
    // stepped off: unchanged, it leaves the cache at once, so that a walk back through the
    // whole tag reuses one node rather than filling the cache and emptying it again.
    // REQUIRES: no caller holds it.
    void release(uint32_t offset);
    // A leaf that keys going in in order have gone past. Once the cache is nearly full such
    // leaves leave it (written first when changed) rather than those the cache held before:
    // the next pass through the tag then finds those still there, where leaving the least
    // recently used would have it find none. REQUIRES: no caller holds a node.
    void passed(uint32_t offset);
    void retirePassed();
    // Keeps the cache within its limit. REQUIRES: no caller holds a node.
    void trim();
    // Frees every node not waiting to be written, the spare nodes, and the page table when no
    // node is left.
    void freeClean();

    // Shared use. The file's change counter as read under its lock is the cache's stamp while
    // its pages are those the file holds; clear() drops every page unwritten, for another
    // program changed the file, or a failure left changes that are not to be written over what
    // others wrote since.
    static constexpr uint64_t kNoStamp = ~uint64_t(0);
    bool trusts(uint64_t stamp) const { return stamp_ == stamp && stamp != kNoStamp; }
    void stamp(uint64_t stamp) { stamp_ = stamp; }
    void distrust() { stamp_ = kNoStamp; }
    void clear();
    // While a shared change is made, its changed pages reach the file only through its save
    // (cdx_share.h): none is written back to make room, and the cache may grow past its limit
    // until the change is written.
    void holdChanged(bool hold) { holdChanged_ = hold; }

  private:
    static constexpr size_t kChunkBits = 12;
    // Drops nodes until what is held is `target`: nodes idle for kTurnsIdle turns (the others
    // age by one), those of the tag marked `spared` left as they are; with `all`, leaves not
    // used since the last trim first, then the other leaves, then interior nodes.
    static constexpr uint8_t kTurnsIdle = 3;
    void evict(size_t target, bool all, unsigned spared = 0);
    // The list of changed pages keeps only those still waiting.
    void pruneDirtyList();
    bool seen(uint32_t offset) const;
    void markSeen(uint32_t offset);

    Backing& backing_;
    size_t limit_;
    // Decoded nodes by page number, in chunks of pointers so that a node is found from its
    // page without a search.
    std::vector<std::unique_ptr<std::unique_ptr<Node>[]>> chunks_;
    size_t chunksHeld_ = 0;
    std::vector<std::unique_ptr<Node>> spare_;  // nodes dropped from the cache, for reuse
    size_t spareBytes_ = 0;
    size_t cachedBytes_ = 0;
    size_t pendingBytes_ = 0;
    size_t lent_ = 0;
    // A loan has made nodes leave: the heap is to give their pages back to the system.
    bool trimHeap_ = false;
    uint64_t epoch_ = 1;
    uint64_t stamp_ = kNoStamp;
    bool holdChanged_ = false;
    std::vector<uint32_t> dirty_;
    static constexpr size_t kMaxDirtyList = 65536;
    std::vector<uint32_t> passed_;  // leaves gone past, to leave the cache together
    size_t bypassed_ = 0;
    // Pages read outside the cache lately, one bit each: those of the current generation and of
    // the one before. A generation ends once it holds as many pages as the limit allows, so a
    // page read again within that much reading is known to have been read before.
    std::array<std::vector<uint64_t>, 2> seen_;
    size_t seenCount_ = 0;
    std::array<uint32_t, 16> alongBy_{};  // those read going along, by Tag::mark()
    // Turns that came of reads going along each tag's leaves (see trim()).
    std::array<uint32_t, 16> ownTurns_{};
    static constexpr uint32_t kOwnTurns = 16;
};

}  // namespace dbf::cdx
