#pragma once
// Sorts the entries of an index tag being built (fixed-length keys with record numbers) in
// bounded memory: entries gather in a buffer; a full buffer is sorted and written to a
// temporary file as a run, and the runs are merged as the sorted entries are read back. A tag
// whose entries fit the buffer never touches a file.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/dbf/system_pages.h"

namespace dbf {

class KeySorter {
  public:
    // Memory the buffer may take by default. Kept small on purpose: a buffer that fits the
    // processor's cache, sorted and written out as a run again and again, then merged, costs
    // less than one buffer of the whole tag whose fresh pages must each be faulted in and
    // zeroed, and the process stays small whatever the table's size.
    static constexpr size_t kDefaultMemory = size_t(4) << 20;
    // The memory that holds `entries` entries without a file.
    static size_t memoryFor(int keyLength, uint64_t entries);

    explicit KeySorter(int keyLength, size_t memoryLimit = kDefaultMemory);
    ~KeySorter();
    KeySorter(const KeySorter&) = delete;
    KeySorter& operator=(const KeySorter&) = delete;

    int keyLength() const { return len_; }
    uint64_t size() const { return added_; }
    // The memory it holds: the entries gathered, or once a run has been written, what it was
    // given, or its buffer where that is more (the buffer holds some thousands of entries
    // whatever it was given).
    size_t memoryHeld() const;
    // Adds an entry. Throws IndexError for a key of another length or after finish().
    void add(std::string_view key, uint32_t recNo);
    // Ends the adding; next() then gives the entries ordered by key bytes, then record number.
    void finish();
    // The next entry in order; false after the last. `key` stays valid until the next call.
    bool next(const uint8_t*& key, uint32_t& recNo);

  private:
    struct Run;
    struct SortItem;
    void groupBuffer();
    void sortGroup();
    const uint8_t* groupEntry(size_t i) const;
    void spill();
    bool advance(Run& run);
    bool mergeLess(const Run* a, const Run* b) const;

    int len_;
    size_t stride_;
    size_t memoryLimit_;
    size_t capacity_;    // entries the buffer holds at most
    size_t itemsLimit_;  // entries of one group sorted through sort items at most
    uint64_t added_ = 0;
    bool finished_ = false;
    SystemVector<uint8_t> buffer_;  // entries: key bytes, then the record number
    size_t prefaulted_ = 0;         // bytes of it whose pages are in place
    // The buffer's entries dealt into groups by leading key bytes; the groups are in order, and
    // each is sorted when it is reached.
    SystemVector<uint32_t> order_;
    std::vector<uint32_t> groupStart_;  // where each group of order_ starts, and its end
    size_t group_ = 0;                  // the next group to look at
    size_t sortedTo_ = 0;               // order_ up to here has been reached
    size_t from_ = 0;                   // key bytes before it are the same throughout a group
    // The group being read: its place in order_, its size, the next of its entries to give, and
    // its entries with their sorted items, unless it was sorted in place.
    size_t groupFirst_ = 0, groupCount_ = 0, groupPos_ = 0;
    bool inPlace_ = false;
    std::vector<uint8_t> groupKeys_;
    std::vector<SortItem> items_, spare_;
    size_t at_ = 0;      // the merge has begun
    size_t shared_ = 0;  // leading key bytes every entry of the buffer shares
    std::FILE* spillFile_ = nullptr;
    uint64_t spillEnd_ = 0;          // the end of the runs written whole
    std::vector<uint8_t> firstKey_;  // the first run's first key
    // Leading key bytes every entry of every run shares, and where the bytes the merge
    // compares as one number end.
    size_t common_ = 0, headEnd_ = 0;
    std::vector<std::unique_ptr<Run>> runs_;
    std::vector<Run*> heap_;  // the runs with entries left, the lowest first
};

}  // namespace dbf
