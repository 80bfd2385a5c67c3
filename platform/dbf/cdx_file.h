#pragma once
// A FoxPro compact compound index file (.cdx), read and written. The file's first two pages
// hold the tag directory, itself a compact index of tag names whose record numbers are the
// offsets of the tag headers. Nodes are decoded once into a page cache (cdx_cache.h) and
// written back by flush(); shared with other programs, through a change's save (cdx_share.h).
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/dbf/cdx_cache.h"
#include "platform/dbf/cdx_node.h"
#include "platform/dbf/cdx_share.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/index.h"
#include "platform/dbf/key_sorter.h"

namespace dbf::cdx {

class File;

// Which way a walk along the leaf chain goes when it asks for a leaf.
enum class Heading : int8_t { None, Right, Left };

class Tag final : public IndexTag {
  public:
    Tag(File& file, uint32_t header, TagInfo info, uint32_t root, std::vector<uint8_t> rawHeader);

    const TagInfo& info() const override { return info_; }
    uint32_t first() override;
    uint32_t last() override;
    uint32_t next() override;
    uint32_t prev() override;
    uint32_t seek(std::string_view key) override;
    bool locate(std::string_view key, uint32_t recNo) override;
    IndexEntry current() const override;
    size_t upcoming(bool forward, uint32_t* out, size_t max) const override;
    bool pastCache() const override;
    uint64_t keyNo() override;
    uint64_t keyCount() override;
    uint32_t gotoKeyNo(uint64_t n) override;
    uint64_t keyNoAmong(const KeepRecord& keep) override;
    uint32_t gotoKeyNoAmong(uint64_t n, const KeepRecord& keep) override;
    void insert(std::string_view key, uint32_t recNo) override;
    void remove(std::string_view key, uint32_t recNo) override;

    uint32_t headerOffset() const { return header_; }
    // Another program changed the file: the tag takes its header as read again, and its
    // position is found again by its key.
    void reset(uint32_t root, std::vector<uint8_t> rawHeader);
    // The same, with the header read again only when the tag is next used: a change by
    // another program reads the headers of the tags it then uses, not of every tag.
    void forget();
    // Tells the file's tags apart in four bits (1 to 15, from the page of the tag's header),
    // so that a node in the cache says which it belongs to. Two tags may share one: the cache's
    // turns then treat their nodes alike.
    unsigned mark() const { return header_ / kPageSize % 15 + 1; }
    uint8_t filler() const { return filler_; }
    // Every entry in storage order (the tag directory is read this way).
    std::vector<IndexEntry> entries();
    // Puts the keys inserted since into the tree.
    void applyPending();

  private:
    friend class File;
    enum class At { Entry, BeforeFirst, AfterLast };  // in storage order
    struct Target;
    struct Step {
        uint32_t node;
        size_t index;
    };

    Node& node(uint32_t offset, Heading heading = Heading::None);
    Node& leftmostLeaf();
    // Whether a walk takes the leaf at `offset` through the cache (PageCache::walkTakes()).
    bool walkTakes(uint32_t offset);
    // The node of the parent's child `i` for a search for `t` at `depth` of the tree: a page
    // the cache does not admit is decoded into `scratch_`, or, a leaf, searched on its page
    // (see Paged): then nullptr, and `found` is the first entry not below `t`.
    Node* searched(const Node& parent, size_t i, int depth, const Target& t, size_t& found);
    // The first entry of the leaf on paged_ not below `t` (its count when none), which the
    // page's key then holds.
    size_t searchPage(const Target& t);
    // The same from the page's next entry on.
    size_t scanPage(const Target& t);
    // Descends to the first entry not below `t`; fills `path` with the interior steps. With
    // `clampLast`, a target above every entry lands after the last entry of the last leaf.
    std::pair<uint32_t, size_t> descend(const Target& t, std::vector<Step>* path, bool clampLast);
    // The first entry not below `t` when it lies in the leaf of the position or the next one
    // (kNoPage otherwise). A seek close to the one before then searches a leaf or two instead
    // of descending from the root, through nodes that in a large tag the processor's caches no
    // longer hold; on leaves outside the cache, read on their pages, it goes on from the
    // position rather than from the page's first entry.
    std::pair<uint32_t, size_t> nearby(const Target& t);
    // Positions at the first entry not below `t` in storage order (AfterLast when none).
    void lowerBound(const Target& t);
    bool skipEmptyForward();
    bool skipEmptyBackward();
    void stepForward();
    void stepBackward();
    void revalidate();
    void remember();
    // Whether entry index_ of leaf_ is the next its page gives (see Paged).
    bool onPage() const;
    // Takes the leaf at `offset` on its page, from `page` or else read from the file.
    void startPage(uint32_t offset, const uint8_t* page = nullptr);
    // Moves to the next entry of the page (index_).
    void stepOnPage();
    [[noreturn]] void pageDamaged(const char* what);
    uint32_t here() const;
    const Node& rightForCount(const Node& n, Node& scratch);
    uint32_t walkNext();
    uint32_t walkPrev();
    uint64_t storageRank();
    bool storageGoto(uint64_t rank);
    // Entries `keep` accepts: in the whole tag, and up to the position (storage order).
    uint64_t keptCount(const KeepRecord& keep);
    uint64_t keptStorageRank(const KeepRecord& keep);

    // Applies pending inserts and trims the cache: the first step of every operation.
    void settle();
    void holdPending(const uint8_t* key, uint32_t recNo);
    // Returns the leaf the key went to. With `follow`, the key comes after the one put in
    // before it, and the path that one took is tried first.
    uint32_t insertNow(const uint8_t* key, uint32_t recNo, bool follow = false);
    // What the keys waiting to go in take.
    size_t pendingCharge() const { return waiting_ ? waiting_->memoryHeld() : 0; }
    // Returns whether the path may no longer lead to the leaf `changed`.
    bool fixAfterInsert(std::vector<Step>& path, uint32_t changed, bool atEnd);
    void fixAfterRemove(std::vector<Step>& path, uint32_t changed);
    // `inserted`: the entry that came into an interior node and made it overfull.
    uint32_t split(Node& n, bool atEnd, size_t inserted = SIZE_MAX);
    bool shiftToSibling(Node& n, const Step& parent, bool all);
    bool fits(Node& n) const;
    bool setSeparator(Node& parent, size_t i, const Node& child);
    void unlink(Node& n);
    void collapseRoot();
    void setRoot(uint32_t offset);
    void checkKeySize(std::string_view key) const;
    void freeTree();

    File& file_;
    uint32_t header_;
    TagInfo info_;
    uint8_t filler_;
    uint32_t root_;
    std::vector<uint8_t> rawHeader_;
    bool headerDirty_ = false;
    bool stale_ = false;  // forgotten: the header is to be read again before the root is used
    uint32_t root();

    At at_ = At::BeforeFirst;
    uint32_t leaf_ = kNoPage;
    size_t index_ = 0;
    std::string curKey_;
    uint32_t curRec_ = 0;
    uint64_t changes_ = 0;
    uint64_t seenChanges_ = 0;
    int64_t count_ = -1;
    std::vector<Step> path_;       // kept between changes so that each one allocates nothing
    uint32_t followed_ = kNoPage;  // the leaf path_ leads to, while a batch goes in
    bool appending_ = false;       // the last insert went after every entry: this one
    bool placed_ = false;          // a key has gone in since the tag was opened
    KeyBuffer endKey_;
    uint32_t endRec_ = 0;
    uint32_t endLeaf_ = kNoPage;  // where the last key that went straight in went
    // A leaf a walk going backward read into the cache only to step through it (it has no
    // way to read leaves on their pages): it leaves again once the walk has stepped off it.
    uint32_t borrowed_ = kNoPage;
    uint32_t lastOffset_ = kNoPage;
    Node* lastNode_ = nullptr;
    uint64_t lastEpoch_ = 0;
    // Keys inserted and not yet in the tree. Random keys put in one at a time would each go
    // down to a leaf that has long left the cache; sorted, they follow one another down the
    // same path and through the leaves in turn, and the more of them go in together, the fewer
    // passes they make through a tag the cache cannot hold. The sort keeps the tag's share of
    // the cache's limit (File::pendingShare()) and writes the rest to its temporary file as
    // sorted runs, so they all wait until the tag is next used, or until the tags of the file
    // hold more than their share of the limit (a limit too small for a sort's least buffer).
    std::unique_ptr<KeySorter> waiting_;
    // Interior pages a search read outside the cache, with the file's count of writes when
    // read; their room is reused from search to search.
    struct Scratch {
        Node node;
        uint64_t writes = 0;
    };
    std::array<std::unique_ptr<Scratch>, kMaxTreeDepth + 1> scratch_;
    // A leaf outside the cache that a search came to, or a walk going forward: it is read on
    // its page, each entry decoded once, up to the one sought or as the walk steps on, and the
    // cache is left as it was. The page holds until the tag next changes: a tag's pages change
    // only with its entries. Stepping on from it needs the position's key to be its entry
    // before next(): so it is while the position's key came from the page (`positioned`).
    struct Paged {
        LeafSteps steps;
        uint32_t leaf = kNoPage;
        uint64_t changes = 0;
        bool positioned = false;
        bool found = false;  // the last descent ended on it
        KeyBuffer key;       // a search's keys, each over the one before
        uint32_t rec = 0;
        bool holds(uint32_t offset, uint64_t tagChanges) const {
            return leaf == offset && changes == tagChanges;
        }
    };
    std::unique_ptr<Paged> paged_;
};

class File final : public IndexFile, private PageCache::Backing, private Share::Pages {
  public:
    // `table`: the table's file, for the writes of its records that the index carries.
    static std::unique_ptr<File> open(const std::filesystem::path& path, bool readOnly,
                                      const KeyTypeOf& keyTypeOf, dbf::File* table = nullptr);
    static std::unique_ptr<File> create(const std::filesystem::path& path,
                                        dbf::File* table = nullptr);
    ~File() override;

    const std::filesystem::path& path() const override { return path_; }
    bool readOnly() const override { return readOnly_; }
    std::vector<IndexTag*> tags() override;
    IndexTag* buildTag(const TagInfo& info, KeySorter& entries) override;
    void removeTag(std::string_view name) override;
    void flush() override;
    void sync() override;

    // How leaves this file encodes from now on count shared prefixes (tests and tools write
    // files as other writers do with ThroughFiller).
    void setDupRule(DupRule rule) { dupRule_ = rule; }
    DupRule dupRule() const { return dupRule_; }
    // The decoded pages, limited to indexCacheLimit() when the file is opened.
    PageCache& cache() { return cache_; }
    const PageCache& cache() const { return cache_; }
    // Writes what changed and frees every cached page and spare node.
    void releaseCache();
    // Past the cache's pendingLimit() the tag holding most of the keys waiting to go in puts
    // its own in.
    void applyPendingPastLimit();
    // What the keys waiting in one tag may take in memory before its sort writes them out as
    // a run: a share of the cache's pendingLimit(), so that the sorts write runs rather than
    // reach it. Keys past what a tag's sort keeps in memory wait in its temporary file, so the
    // limit is reached only where it is too small for the sorts' least buffers, or has shrunk
    // since they took their share. Each time it is reached, a tag puts its keys in, a pass
    // through its leaves; with a tag larger than the cache, the passes would grow in number
    // with the keys, and their cost with the square of them.
    size_t pendingShare() const {
        return std::min(KeySorter::kDefaultMemory,
                        cache_.pendingLimit() / std::max<size_t>(1, tags_.size()));
    }
    dbf::File* file() override { return &io_; }
    void setShared(bool shared) override { share_.setShared(shared); }
    bool isShared() const { return share_.shared(); }
    bool lock(bool write) override { return share_.lock(write); }
    void applyPending() override;
    bool carry(dbf::File& table, uint64_t offset, const char* bytes, size_t n) override {
        return share_.carry(table, offset, bytes, n);
    }
    void unlock() override { share_.unlock(); }
    std::vector<LeftRecord> takeLeftRecords() override { return share_.takeLeftRecords(); }
    void abandon() override { share_.abandon(); }
    bool beginKeptRead() override { return share_.beginKeptRead(); }
    void endKeptRead(bool served) override { share_.endKeptRead(served); }
    bool keptOnly() const { return share_.keptOnly(); }
    size_t lend(size_t bytes) override { return cache_.lend(bytes); }

    // For the tags. A forgotten tag's header, read again (under the lock).
    void readTagHeader(Tag& tag);
    // A walk says which way it is heading, so that leaves lying one after another in the file
    // are read together.
    Node& node(uint32_t offset, const Tag& tag, Heading heading = Heading::None);
    Node& newNode(bool leaf, const Tag& tag);
    void markDirty(Node& n) {
        cache_.markDirty(n);
        changed_ = true;
    }
    void freePage(uint32_t offset);
    uint32_t allocPage();
    // Writes whole pages that no cached node holds (a tag being built).
    void writePages(uint32_t offset, const uint8_t* pages, size_t size);
    // Changes whenever a page is written.
    uint64_t writes() const { return writes_; }
    // A page of the tag as read from the file (or the pages read ahead), into `buf` or not.
    const uint8_t* tagPage(uint32_t offset, const Tag& tag, Heading heading, uint8_t* buf);
    // Decodes a page of the tag without caching it.
    void readNode(uint32_t offset, const Tag& tag, Node& n, Heading heading = Heading::None);
    // The same for a page already read.
    void decodePage(uint32_t offset, const Tag& tag, const uint8_t* page, Node& n);
    uint32_t pageCount() const override { return knownEnd() / kPageSize; }
    // Whether a chain of `steps` pages fits in the file: what tells a loop in a damaged one.
    bool spans(uint64_t steps) const { return steps <= end_ / kPageSize || steps <= pageCount(); }
    // Whether `offset` is that of a page past the headers.
    bool holdsPage(uint32_t offset) const {
        return offset % kPageSize == 0 && offset >= kHeaderPages * kPageSize &&
               within(uint64_t(offset) + kPageSize);
    }
    void requireWritable() const;
    [[noreturn]] void damaged(const std::string& what) const override;

  private:
    File(std::filesystem::path path, int fd, bool readOnly, dbf::File* table);
    void writeBack(std::vector<Node*>& nodes) override;
    // `head`: the file's first `size` bytes, its header and, mostly, the tag list's root.
    void reload(const uint8_t* head, size_t size) override;
    void stageChange() override { flush(); }
    void forgetChange() override;
    void replayed() override { endStale_ = true; }
    // The logical end, measured again when another process may have grown the file since.
    uint32_t knownEnd() const;
    // Whether everything up to `endOffset` lies within the file, measuring it only if needed.
    bool within(uint64_t endOffset) const { return endOffset <= end_ || endOffset <= knownEnd(); }
    uint32_t allocHeader();
    size_t readUpTo(uint64_t offset, uint8_t* buf, size_t size) const override;
    void readAt(uint64_t offset, uint8_t* buf, size_t size) const override;
    // The page at `offset`, from the pages read ahead when they hold it, else into `buf`.
    const uint8_t* page(uint32_t offset, Heading heading, uint8_t* buf);
    const uint8_t* leafRead(uint32_t offset, const uint8_t* page);
    void writeAt(uint64_t offset, const uint8_t* buf, size_t size);
    void loadFreeList(uint32_t head);
    std::unique_ptr<Tag> readTag(uint32_t header, const std::string& name,
                                 const KeyTypeOf& keyTypeOf);
    void buildTree(Tag& tag, KeySorter& entries);
    // Writes the nodes, announcing their pages and `pages` (written next) to the file layer;
    // `taken` writes what else lies on pages taken since the last flush.
    void writeNodes(std::vector<Node*>& nodes, std::vector<std::pair<uint64_t, size_t>> pages = {},
                    const std::function<void()>& taken = {});
    // Whether the page at `offset` was taken (from the free list or past the end) since the
    // last flush: no page the file holds on disk points to it yet.
    bool takenSinceFlush(uint32_t offset) const;
    void forgetTaken();

    std::filesystem::path path_;
    dbf::File io_;
    bool readOnly_;
    // Logical end: every page below it is in use, free or pending. After another process
    // changed the file it is only a floor (an index never shrinks) until measured again.
    mutable uint32_t end_ = 0;
    mutable bool endStale_ = false;
    std::vector<uint32_t> free_;   // free pages, head last
    std::vector<uint32_t> freed_;  // freed since the last flush
    // Taken since the last flush: the pages from the first the file grew by, and those the free
    // list gave.
    uint32_t grownFrom_ = kNoPage;
    std::unordered_set<uint32_t> reused_;
    bool freeDirty_ = false;
    DupRule dupRule_ = DupRule::BeforeFiller;
    PageCache cache_;
    Share share_;
    uint64_t writes_ = 0;
    // Pages read together ahead of a walk whose leaves lie close after one another in the
    // file, as a rebuild writes them and keys going in in order leave them: one read for a
    // run of leaves, where a walk through a tag the cache cannot hold read each alone. They
    // serve reads until the file is next written (`aheadWrites_`).
    static constexpr uint32_t kAheadPages = 32;
    static constexpr uint32_t kAheadGap = 4 * kPageSize;  // the farthest a next leaf lies
    std::unique_ptr<uint8_t[]> ahead_;
    uint32_t aheadAt_ = 0;
    uint32_t aheadBytes_ = 0;
    uint64_t aheadWrites_ = 0;
    uint32_t walked_ = kNoPage;  // the leaf read from the file last
    std::unique_ptr<Tag> directory_;
    std::vector<std::unique_ptr<Tag>> tags_;  // by header offset: creation order
    uint32_t version_ = 0;
    bool changed_ = false;
};

}  // namespace dbf::cdx
