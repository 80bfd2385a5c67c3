/*
 * Keeps index tags as sorted vectors behind the same interfaces as an index on disk, so code that
 * walks, seeks and edits orders can run without a file. MemoryIndex owns the tags and fills one
 * from a KeySorter; MemoryTag sorts the entries and answers from them. Moves by step or key number
 * go through at(), which holds the position between one before the first entry and one past the
 * last. Record number 0 means no entry throughout, so real entries need a number above 0.
 */
#pragma once
// An index file held in memory, for testing the work area's orders without any on-disk index.
// Each tag is a sorted vector of entries; positions are indexes into it.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/dbf/index.h"
#include "platform/dbf/key_sorter.h"

namespace dbf::testing {

class MemoryTag : public IndexTag {
    struct Order {
        bool desc;
        // Descending reverses the record numbers as well as the keys, so a descending tag is the
        // exact mirror of an ascending one.
        bool operator()(const IndexEntry& a, const IndexEntry& b) const {
            if (a.key != b.key) return desc ? a.key > b.key : a.key < b.key;
            return desc ? a.recNo > b.recNo : a.recNo < b.recNo;
        }
    };
    Order order() const { return Order{info_.descending}; }

  public:
    explicit MemoryTag(TagInfo info) : info_(std::move(info)) {}
    const TagInfo& info() const override { return info_; }

    uint32_t first() override { return at(0); }
    uint32_t last() override { return at(static_cast<long>(entries_.size()) - 1); }
    uint32_t next() override { return at(pos_ + 1); }
    uint32_t prev() override { return at(pos_ - 1); }
    // Compares only as many characters as the key has, so a partial key matches. The scan stops at
    // the first entry not before the key: with AB and AD ascending, seeking AC returns 0 but
    // leaves the position on AD, and seeking A returns AB.
    uint32_t seek(std::string_view key) override {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const IndexEntry& e) {
            int c = std::string_view(e.key).substr(0, key.size()).compare(key);
            return info_.descending ? c <= 0 : c >= 0;
        });
        pos_ = it - entries_.begin();
        if (it == entries_.end() || it->key.compare(0, key.size(), key) != 0) return 0;
        return it->recNo;
    }
    // Wants the full key and the record number; on a miss the position stays where it was.
    bool locate(std::string_view key, uint32_t recNo) override {
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].key == key && entries_[i].recNo == recNo) {
                pos_ = static_cast<long>(i);
                return true;
            }
        }
        return false;
    }
    IndexEntry current() const override {
        if (pos_ < 0 || pos_ >= static_cast<long>(entries_.size())) return {};
        return entries_[static_cast<size_t>(pos_)];
    }
    uint64_t keyNo() override { return current().recNo ? static_cast<uint64_t>(pos_ + 1) : 0; }
    uint64_t keyCount() override { return entries_.size(); }
    // Numbers count from 1; 0 or one past the count lands outside the entries and returns 0.
    uint32_t gotoKeyNo(uint64_t n) override { return at(static_cast<long>(n) - 1); }
    void insert(std::string_view key, uint32_t recNo) override {
        IndexEntry e{std::string(key), recNo};
        // Keeps the vector sorted, which this search itself depends on. A pair already present is
        // added again.
        entries_.insert(std::lower_bound(entries_.begin(), entries_.end(), e, order()), e);
    }
    void remove(std::string_view key, uint32_t recNo) override {
        std::erase_if(entries_,
                      [&](const IndexEntry& e) { return e.key == key && e.recNo == recNo; });
    }

    void build(std::vector<IndexEntry> entries) {
        entries_ = std::move(entries);
        std::sort(entries_.begin(), entries_.end(), order());
        // Before the first entry, so a next() straight after building returns the first.
        pos_ = -1;
    }
    const std::vector<IndexEntry>& entries() const { return entries_; }

  private:
    uint32_t at(long i) {
        // The clamp keeps repeated steps past an end from piling up: after several next() calls at
        // the end, one prev() returns the last entry.
        pos_ = std::clamp(i, -1L, static_cast<long>(entries_.size()));
        return current().recNo;
    }

    TagInfo info_;
    std::vector<IndexEntry> entries_;
    // An index into entries_, which insert and remove leave as it is, so after either it may stand
    // for another entry.
    long pos_ = -1;
};

class MemoryIndex : public IndexFile {
  public:
    // The path is only a label to report; nothing is opened or created there.
    explicit MemoryIndex(std::filesystem::path path = "memory.cdx") : path_(std::move(path)) {}
    const std::filesystem::path& path() const override { return path_; }
    bool readOnly() const override { return false; }
    std::vector<IndexTag*> tags() override {
        std::vector<IndexTag*> out;
        for (auto& t : tags_)
            out.push_back(t.get());
        return out;
    }
    IndexTag* buildTag(const TagInfo& info, KeySorter& sorted) override {
        std::vector<IndexEntry> entries;
        const uint8_t* key;
        uint32_t rec;
        // Each key is copied by its length, since it may contain zero bytes.
        while (sorted.next(key, rec))
            entries.push_back(
                {std::string(reinterpret_cast<const char*>(key), size_t(sorted.keyLength())), rec});
        auto tag = std::make_unique<MemoryTag>(info);
        tag->build(std::move(entries));
        for (auto& t : tags_) {
            if (t->info().name == info.name) {
                // A tag of the same name is replaced in its place, so the tags keep their order.
                // The old one is destroyed, and pointers to it from tags() or buildTag end with
                // it.
                t = std::move(tag);
                return t.get();
            }
        }
        tags_.push_back(std::move(tag));
        return tags_.back().get();
    }
    void removeTag(std::string_view name) override {
        std::erase_if(tags_, [&](const auto& t) { return t->info().name == name; });
    }
    void flush() override {}

  private:
    std::filesystem::path path_;
    // Held by pointer so that a tag's address stays the same when the vector grows.
    std::vector<std::unique_ptr<MemoryTag>> tags_;
};

}  // namespace dbf::testing
