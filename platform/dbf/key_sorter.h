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

namespace dbf {

class KeySorter {
  public:
    // Memory the buffer may take by default.
    static constexpr size_t kDefaultMemory = size_t(24) << 20;

    explicit KeySorter(int keyLength, size_t memoryLimit = kDefaultMemory);
    ~KeySorter();
    KeySorter(const KeySorter&) = delete;
    KeySorter& operator=(const KeySorter&) = delete;

    int keyLength() const { return len_; }
    uint64_t size() const { return added_; }
    // Adds an entry. Throws IndexError for a key of another length or after finish().
    void add(std::string_view key, uint32_t recNo);
    // Ends the adding; next() then gives the entries ordered by key bytes, then record number.
    void finish();
    // The next entry in order; false after the last. `key` stays valid until the next call.
    bool next(const uint8_t*& key, uint32_t& recNo);

  private:
    struct Run;
    void sortBuffer();
    void spill();

    int len_;
    size_t stride_;
    size_t capacity_;  // entries the buffer holds at most
    uint64_t added_ = 0;
    bool finished_ = false;
    std::vector<uint8_t> buffer_;  // entries: key bytes, then the record number
    std::vector<uint32_t> order_;  // the buffer's entries in sorted order
    size_t at_ = 0;                // next of order_ to give
    std::FILE* spillFile_ = nullptr;
    std::vector<std::unique_ptr<Run>> runs_;
    std::vector<Run*> heap_;
};

}  // namespace dbf
