#include "platform/dbf/cdx_cache.h"

#include <malloc.h>

#include <algorithm>

namespace dbf::cdx {

namespace {

// What a block of the heap takes: the allocator's header, rounded up to its 16-byte step (a
// cache of small nodes loses a fifth of its memory to this).
size_t heapBlock(size_t bytes) {
    return bytes ? std::max<size_t>(32, (bytes + 8 + 15) & ~size_t(15)) : 0;
}

// Memory a decoded node takes.
uint32_t footprint(const Node& n) {
    return uint32_t(heapBlock(sizeof(Node)) + heapBlock(n.blockBytes()));
}

// The word and the bit that stand for the page at `offset` in a bit per page.
std::pair<size_t, uint64_t> pageBit(uint32_t offset) {
    const size_t page = offset / kPageSize;
    return {page / 64, uint64_t(1) << (page % 64)};
}

}  // namespace

Node& PageCache::slot(uint32_t offset) {
    const size_t page = offset / kPageSize, chunk = page >> kChunkBits;
    if (chunk >= chunks_.size()) chunks_.resize(chunk + 1);
    if (!chunks_[chunk]) {
        chunks_[chunk] = std::make_unique<std::unique_ptr<Node>[]>(size_t(1) << kChunkBits);
        ++chunksHeld_;
    }
    auto& p = chunks_[chunk][page & ((size_t(1) << kChunkBits) - 1)];
    if (p) return *p;
    if (!spare_.empty()) {
        p = std::move(spare_.back());
        spare_.pop_back();
        spareBytes_ -= std::min<size_t>(spareBytes_, footprint(*p));
    } else {
        p = std::make_unique<Node>();
    }
    p->keyLength = 0;
    p->setCharge(0);
    p->idle = 1;
    return *p;
}

void PageCache::hold(Node& n, unsigned owner) {
    n.setCharge(footprint(n));
    n.setOwner(owner);
    cachedBytes_ += n.charge();
}

Node& PageCache::fresh(uint32_t offset, unsigned owner) {
    Node& n = slot(offset);
    cachedBytes_ -= std::min<size_t>(cachedBytes_, n.charge());
    n = Node{};
    n.offset = offset;
    n.setCharge(sizeof(Node) + 2 * kPageSize);
    n.setOwner(owner);
    cachedBytes_ += n.charge();
    return n;
}

void PageCache::drop(uint32_t offset) {
    const size_t page = offset / kPageSize, chunk = page >> kChunkBits;
    if (chunk >= chunks_.size() || !chunks_[chunk]) return;
    auto& p = chunks_[chunk][page & ((size_t(1) << kChunkBits) - 1)];
    if (!p) return;
    cachedBytes_ -= std::min<size_t>(cachedBytes_, p->charge());
    // Its block keeps its room for the next page read: a walk through more pages than the
    // cache holds would otherwise spend its time allocating and freeing them. A walk needs a
    // few, so the spares keep to a sixty-fourth of the limit (more would sit idle in the
    // memory the limit allows); past it the node is freed.
    p->keyLength = 0;
    const size_t bytes = footprint(*p);
    if (spareBytes_ + bytes <= limit_ / 64) {
        spareBytes_ += bytes;
        spare_.push_back(std::move(p));
    } else {
        p.reset();
    }
    ++epoch_;
}

std::vector<Node*> PageCache::dirtyNodes() const {
    std::vector<Node*> nodes;
    nodes.reserve(dirty_.size());
    for (uint32_t off : dirty_)
        if (Node* n = find(off); n && n->dirty) nodes.push_back(n);  // else freed since
    return nodes;
}

// Between operations on the tags, so that no node a caller holds goes: past the limit (which
// keys waiting to go in and spare nodes count against) nodes leave the cache until what is held
// is three quarters of it: first leaves not used since the last trim,
// then other leaves, then interior nodes; the changed ones among them are written first.
void PageCache::trim() {
    // A turn comes after reads outside the cache of an eighth of the pages the limit allows,
    // and lets go the nodes idle for three turns: pages of another tag, or of what is no
    // longer asked for, go within four turns. When most of a turn's reads were seeks or walks
    // going on along one tag's leaves, that tag's nodes age only every sixteenth such turn: a
    // sweep through a tag larger than the cache comes back to every page the cache keeps, only
    // further on than three turns, and letting them go for others of the same sweep would
    // have each read and decoded into the cache again on every sweep. So the cache keeps them
    // through sweeps that read up to six times its pages outside it, and the rest of each
    // sweep costs reads of its pages; what such a tag no longer asks for goes within that much
    // reading. Seeks in random order keep the turns as they were: the nodes they come back to
    // soonest, those nearest the root, stay, and the leaves take turns.
    if (bypassed_ >= std::max<size_t>(256, limit_ / kPageSize / 8)) {
        unsigned sweeping = 0;
        for (unsigned m = 1; m < alongBy_.size(); ++m)
            if (alongBy_[m] * 2 > bypassed_) sweeping = m;
        if (sweeping && ++ownTurns_[sweeping] % kOwnTurns == 0) sweeping = 0;
        bypassed_ = 0;
        alongBy_.fill(0);
        evict(0, false, sweeping);
    }
    if (heldBytes() <= limit_) return;
    evict(limit_ / 4 * 3 - std::min(besidesNodes(), limit_ / 2), true);
    // Nodes are small blocks of the heap, which keeps their pages when they are freed: the
    // memory lent would then be taken besides them rather than out of them.
    if (trimHeap_) {
        ::malloc_trim(0);
        trimHeap_ = false;
    }
}

size_t PageCache::lend(size_t bytes) {
    const size_t was = lent_;
    lent_ = std::min(bytes, limit_ / 4);
    trimHeap_ = lent_ > was;
    return lent_;
}

size_t PageCache::besidesNodes() const {
    return lent_ + pendingBytes_ + spareBytes_ +
           chunksHeld_ * heapBlock(sizeof(std::unique_ptr<Node>) << kChunkBits) +
           (seen_[0].capacity() + seen_[1].capacity()) * sizeof(uint64_t);
}

void PageCache::bypassed(uint32_t offset, unsigned owner, bool along) {
    ++bypassed_;
    if (along) ++alongBy_[owner];
    markSeen(offset);
}

bool PageCache::walkTakes(uint32_t offset, unsigned owner) {
    if (!seen(offset)) {
        markSeen(offset);
        return false;
    }
    if (admits(offset)) return true;
    bypassed(offset, owner, true);
    return false;
}

bool PageCache::seen(uint32_t offset) const {
    const auto [word, bit] = pageBit(offset);
    return std::any_of(seen_.begin(), seen_.end(),
                       [word = word, bit = bit](const std::vector<uint64_t>& bits) {
                           return word < bits.size() && (bits[word] & bit);
                       });
}

void PageCache::markSeen(uint32_t offset) {
    const auto [word, bit] = pageBit(offset);
    std::vector<uint64_t>& now = seen_[0];
    if (word >= now.size()) now.resize(std::max<size_t>(word + 1, backing_.pageCount() / 64 + 1));
    if (now[word] & bit) return;
    now[word] |= bit;
    if (++seenCount_ >= std::max<size_t>(256, limit_ / kPageSize)) {
        std::swap(seen_[0], seen_[1]);
        std::fill(seen_[0].begin(), seen_[0].end(), 0);
        seenCount_ = 0;
    }
}

void PageCache::evict(size_t target, bool all, unsigned spared) {
    // Counted again: nodes grow as entries go in after they were counted.
    size_t left = 0;
    for (auto& chunk : chunks_) {
        if (!chunk) continue;
        for (size_t i = 0; i < (size_t(1) << kChunkBits); ++i)
            if (Node* n = chunk[i].get(); n && n->keyLength) {
                n->setCharge(footprint(*n));
                left += n->charge();
            }
    }
    std::vector<Node*> victims, changed;
    for (int pass = 0; pass < (all ? 3 : 1) && left > target; ++pass) {
        for (auto& chunk : chunks_) {
            if (!chunk) continue;
            for (size_t i = 0; i < (size_t(1) << kChunkBits) && left > target; ++i) {
                Node* n = chunk[i].get();
                if (!n || !n->keyLength || n->charge() == 0 || (holdChanged_ && n->dirty)) continue;
                if (all ? n->leaf != (pass < 2) : spared && n->owner() == spared) continue;
                if (pass == 0 && n->idle < (all ? 1 : kTurnsIdle)) {
                    ++n->idle;
                    continue;
                }
                left -= std::min(left, n->charge());
                n->setCharge(0);  // marks it chosen
                victims.push_back(n);
                if (n->dirty) changed.push_back(n);
            }
        }
    }
    if (!changed.empty()) backing_.writeBack(changed);
    for (Node* n : victims)
        drop(n->offset);
    cachedBytes_ = left;
    pruneDirtyList();
}

void PageCache::freeClean() {
    bool kept = false;
    for (auto& chunk : chunks_) {
        if (!chunk) continue;
        for (size_t i = 0; i < (size_t(1) << kChunkBits); ++i) {
            Node* n = chunk[i].get();
            if (!n || !n->keyLength) continue;
            if (n->dirty)
                kept = true;
            else
                drop(n->offset);
        }
    }
    spare_.clear();
    spareBytes_ = 0;
    if (!kept) {
        chunks_.clear();
        chunksHeld_ = 0;
    }
    pruneDirtyList();
#ifdef __GLIBC__
    // The nodes were thousands of small blocks: the heap keeps their pages until asked, and a
    // rebuild that follows would hold its sort memory on top of them.
    ::malloc_trim(0);
#endif
}

void PageCache::pruneDirtyList() {
    dirty_.erase(std::remove_if(dirty_.begin(), dirty_.end(),
                                [this](uint32_t off) {
                                    const Node* n = find(off);
                                    return !n || !n->dirty;
                                }),
                 dirty_.end());
}

void PageCache::passed(uint32_t offset) {
    if (heldBytes() <= limit_ / 8 * 7) return;
    passed_.push_back(offset);
    if (passed_.size() >= 64) retirePassed();
}

void PageCache::retirePassed() {
    if (passed_.empty()) return;
    std::vector<Node*> changed;
    for (uint32_t off : passed_)
        if (Node* n = find(off); n && n->leaf && n->dirty && !holdChanged_) changed.push_back(n);
    if (!changed.empty()) backing_.writeBack(changed);
    for (uint32_t off : passed_)
        if (Node* n = find(off); n && n->leaf && !n->dirty) drop(off);
    passed_.clear();
    // Leaves that go and come back are listed again each time they change.
    if (dirty_.size() > kMaxDirtyList) pruneDirtyList();
}

void PageCache::release(uint32_t offset) {
    if (const Node* n = find(offset); n && n->leaf && !n->dirty) drop(offset);
}

void PageCache::clear() {
    for (auto& chunk : chunks_) {
        if (!chunk) continue;
        for (size_t i = 0; i < (size_t(1) << kChunkBits); ++i)
            if (Node* n = chunk[i].get(); n && n->keyLength) {
                n->dirty = false;
                drop(n->offset);
            }
    }
    dirty_.clear();
    passed_.clear();
    stamp_ = kNoStamp;
}

}  // namespace dbf::cdx
