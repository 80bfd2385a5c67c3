#pragma once
// A dBASE IV production index (.mdx), read only. The file starts with a header and a table of
// up to 47 tags; each tag has a header page and a B-tree of blocks (usually two 512-byte pages)
// whose entries are a 4-byte pointer (record number in leaves, child page in interior blocks)
// followed by the key. Interior blocks hold one pointer more than keys. Leaves have no sibling
// links, so a tag walks with a path from the root.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dbf/file_io.h"
#include "platform/dbf/index.h"

namespace dbf::mdx {

constexpr uint32_t kPageSize = 512;
constexpr int kMaxTags = 47;
constexpr int kTagTable = 544;
constexpr int kTagEntrySize = 32;
constexpr int kHeaderBytes = 2048;  // the first four pages
constexpr int kMaxTreeDepth = 32;

// Key comparison by tag key type: 'C' bytes, 'N' the numbers of two 12-byte BCD keys, 'D' the
// values of two little-endian doubles. Compares the first `n` bytes of character keys.
int compareKeys(char keyType, const uint8_t* a, const uint8_t* b, size_t n);
std::string encodeBcd(double n);

class File;

class Tag final : public IndexTag {
  public:
    struct Layout {
        uint32_t root = 0;
        uint32_t headerPage = 0;
        int keyLength = 0;
        int itemLength = 0;
    };
    Tag(File& file, TagInfo info, Layout layout);

    const TagInfo& info() const override { return info_; }
    uint32_t first() override;
    uint32_t last() override;
    uint32_t next() override;
    uint32_t prev() override;
    uint32_t seek(std::string_view key) override;
    bool locate(std::string_view key, uint32_t recNo) override;
    IndexEntry current() const override;
    int compareKey(std::string_view entryKey, std::string_view key) const override;
    uint64_t keyNo() override;
    uint64_t keyCount() override;
    uint32_t gotoKeyNo(uint64_t n) override;
    void insert(std::string_view key, uint32_t recNo) override;
    void remove(std::string_view key, uint32_t recNo) override;

    // Lets go of every page kept and of the position; the tag's header is read again before
    // the next walk or search.
    void forget();

  private:
    struct Node {
        bool leaf = true;
        size_t count = 0;
        std::vector<uint32_t> pointers;  // leaves: count record numbers; else count + 1 pages
        std::vector<uint8_t> keys;
        const uint8_t* key(size_t i, int len) const { return keys.data() + i * size_t(len); }
    };
    struct Step {
        uint32_t page;
        size_t index;
    };

    const Node& node(uint32_t page);
    int compare(const uint8_t* entry, const uint8_t* key, size_t n) const;
    bool advance(bool forward, bool stepFirst);
    uint32_t here() const;
    uint64_t subtreeCount(uint32_t page, int depth);
    void lowerBound(const uint8_t* key, size_t n, bool after);
    [[noreturn]] void readOnlyError() const;
    // The root page, from the tag's header read again when forget() dropped it.
    uint32_t root();

    File& file_;
    TagInfo info_;
    Layout layout_;
    std::unordered_map<uint32_t, Node> cache_;
    std::unordered_map<uint32_t, uint64_t> counts_;
    std::vector<Step> path_;  // empty: off either end (atEnd_ tells which)
    bool atEnd_ = false;
    uint64_t visits_ = 0;
    bool headerStale_ = false;
};

class File final : public IndexFile {
  public:
    // Throws IndexError naming the file when it is damaged or of another variant.
    static std::unique_ptr<File> open(const std::filesystem::path& path);
    ~File() override;

    const std::filesystem::path& path() const override { return path_; }
    bool readOnly() const override { return true; }
    std::vector<IndexTag*> tags() override;
    IndexTag* buildTag(const TagInfo& info, KeySorter& entries) override;
    void removeTag(std::string_view name) override;
    void flush() override {}
    void setShared(bool shared) override { shared_ = shared; }
    // Shared: takes dBASE's index lock for reading and, unless the file is known unchanged
    // since the last use (ChangeWatch), forgets what earlier uses read (true: every position is
    // to be found again). Throws IndexError when the file's tags are no longer the ones it
    // opened with.
    bool lock(bool write) override;
    void unlock() override;
    void abandon() override;
    bool beginKeptRead() override;
    void endKeptRead(bool served) override;

    uint32_t blockBytes() const { return blockBytes_; }
    uint32_t pageCount() const { return uint32_t(size_ / kPageSize); }
    void readBlock(uint32_t page, std::vector<uint8_t>& out) const;
    [[noreturn]] void damaged(const std::string& what) const;
    // The tag whose header page is at `headerPage`, as that page describes it now.
    std::pair<TagInfo, Tag::Layout> readTagHeader(uint32_t headerPage, std::string name);

  private:
    File(std::filesystem::path path, dbf::File file);
    void readAt(uint64_t offset, uint8_t* buf, size_t size) const;
    // The used entries of the tag table in the header `h`.
    static std::vector<uint8_t> tagTable(const std::vector<uint8_t>& h);

    std::filesystem::path path_;
    dbf::File file_;
    uint64_t size_ = 0;
    uint32_t blockBytes_ = 1024;
    std::vector<std::unique_ptr<Tag>> tags_;
    std::vector<uint8_t> tagTable_;  // as read at open
    bool shared_ = false;
    int lockDepth_ = 0;
    ChangeWatch watch_;  // looked at under the lock, or before a read of what is kept
    bool keptOnly_ = false;
};

}  // namespace dbf::mdx
