#pragma once
// Keys waiting to go into a tag, kept sorted in runs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dbf/cdx_node.h"
#include "platform/dbf/system_pages.h"

namespace dbf::cdx {

// Keys inserted into a tag and not yet in its tree. Random keys put in one at a time would
// each go down to a leaf that has long left the cache; put in together in key order, they
// follow one another down the same path and through the leaves in turn, and the more of them
// go in together, the fewer passes they make through a tag the cache cannot hold. So they
// wait in little room: every few thousand are sorted into a run, in which each key keeps only
// the bytes past those it shares with the key before it, and its record number past the run's
// lowest in the bytes the highest needs. A name key of 64 bytes among four million waits in five
// bytes and a half, where held apart with its item in a sort it took 21.
class PendingKeys {
  public:
    PendingKeys(int keyLength, uint8_t filler);

    void add(const uint8_t* key, uint32_t recNo);
    size_t count() const { return count_; }
    // The bytes the waiting keys take, the keys not yet sorted into a run with their items
    // in the sort.
    size_t charge() const { return runBytes_.size() + loose_.size() + looseCount_ * 8; }

    // Every waiting key in key and record order, each once.
    class Merge {
      public:
        // Puts the next key (keyLength bytes) into `key`; false when none is left.
        bool next(uint8_t* key, uint32_t& recNo);

      private:
        friend class PendingKeys;
        struct Cursor {
            const uint8_t* at;  // the next entry
            size_t left;        // entries after the current one
            uint32_t lowRec;
            int recBytes;
            int sameEnd;  // as the run's
            int end;      // the current key's bytes before its filler
            uint32_t rec;
            uint64_t head;
            uint8_t key[kMaxKeyLength + 8];  // filler past the key, so that a head can be read
            void step(uint8_t filler, int from);
        };
        explicit Merge(const PendingKeys& keys);
        bool below(const Cursor& a, const Cursor& b) const;
        void siftDown(size_t i);
        const PendingKeys& keys_;
        int from_;  // where the keys first differ: each cursor's head is the 8 bytes there
        std::vector<Cursor> cursors_;
        std::vector<uint32_t> heap_;  // cursors with keys left, the lowest first
    };
    // Sorts the keys not yet in a run into one. Should that fail, they stay as they were.
    void seal();
    // Sorts the loose keys first. The keys must not change while the merge is read.
    Merge merge();

  private:
    struct Run {
        size_t at;
        size_t count;
        // Record numbers are kept past the run's lowest, in the bytes the highest needs: a
        // run's keys mostly come from records added one after another.
        uint32_t lowRec;
        int recBytes;
        int sameEnd;  // where every key of the run ends before its filler, or -1
    };
    static constexpr size_t kRunKeys = 32768;

    int keyLength_;
    uint8_t filler_;
    size_t count_ = 0;
    // Keys not yet sorted: each is the count of the bytes it shares with `looseFirst_` (the
    // first of them, up to its trailing filler), the count of its bytes past those before its
    // own filler, those bytes and the record number.
    SystemBuffer<uint8_t> loose_;
    size_t looseCount_ = 0;
    KeyBuffer looseFirst_;
    int looseFirstLength_ = 0;
    uint32_t looseLow_ = UINT32_MAX;  // the lowest and highest record numbers among them
    uint32_t looseTop_ = 0;
    // The runs: each entry the count of the bytes the key shares with the one before, the
    // count of its bytes past those before its filler (left out where the run says where its
    // keys end), those bytes and the record number in the run's bytes for it.
    SystemBuffer<uint8_t> runBytes_;
    std::vector<Run> runs_;
    KeyBuffer first_;  // the first key of the first run
    int common_ = 0;   // bytes every key shares with first_
};

}  // namespace dbf::cdx
