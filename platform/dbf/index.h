#pragma once
// The interface between a table's work area and its index files (FoxPro CDX, dBASE IV MDX).
// The work area evaluates key and FOR expressions and hands the index encoded key bytes and
// record numbers; the index keeps the keys in order and walks them. CDX key bytes are compared
// with memcmp over the tag's key length, so every CDX encoding below is order-preserving. MDX
// numeric and date keys are compared by the value they encode.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/failure.h"

namespace dbf {

class KeySorter;
class File;

class IndexError : public Failure {
  public:
    using Failure::Failure;
};

struct TagInfo {
    std::string name;     // upper case, at most 10 characters
    std::string keyExpr;  // as stored in the file
    std::string forExpr;  // "" when the tag has no FOR condition
    bool descending = false;
    char keyType = 'C';  // 'C', 'N', 'D' (what the key expression yields)
    int keyLength = 0;   // bytes of an encoded key
};

// One entry of a tag: its encoded key and record number.
struct IndexEntry {
    std::string key;
    uint32_t recNo = 0;
};

// One order (tag). A tag keeps a current position; the navigation calls move it and return the
// record number there, 0 when they run off either end. Entries with equal keys are ordered by
// record number. Descending tags walk their keys from the highest; first() is then the highest
// and the whole walk is reversed (equal keys come by falling record number). A CDX stores a
// descending tag's keys in ascending order and only flags the tag, as FoxPro does, so a reader
// that walks the pages lists them lowest first. seek(), keyNo() and gotoKeyNo() follow the
// walk order.
class IndexTag {
  public:
    virtual ~IndexTag() = default;
    virtual const TagInfo& info() const = 0;

    virtual uint32_t first() = 0;
    virtual uint32_t last() = 0;
    virtual uint32_t next() = 0;
    virtual uint32_t prev() = 0;
    // Positions at the first entry whose key begins with `key` (a shorter key is a partial
    // key) and returns its record number; 0 when none, the position then being the first entry
    // after where it would be (soft seek reads it with current()).
    virtual uint32_t seek(std::string_view key) = 0;
    // Positions at the entry (key, recNo) exactly; false when the tag does not hold it.
    virtual bool locate(std::string_view key, uint32_t recNo) = 0;
    // The entry at the position; recNo 0 at either end.
    virtual IndexEntry current() const = 0;
    // The record numbers of up to `max` entries that come after the position when walking
    // forward (next()) or backward (prev()), found without moving: a walk reads their records
    // together. May give fewer, or none.
    virtual size_t upcoming(bool forward, uint32_t* out, size_t max) const {
        (void)forward, (void)out, (void)max;
        return 0;
    }
    // The position is on a leaf read from the file past the index's page cache (a walk through
    // a tag larger than what the cache holds for it).
    virtual bool pastCache() const { return false; }
    // Compares an entry's key with a key (a shorter key compares the entry's first bytes) by
    // the tag's own comparison, in ascending sense: MDX numbers and dates compare by value.
    virtual int compareKey(std::string_view entryKey, std::string_view key) const {
        const int c = entryKey.substr(0, key.size()).compare(key);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }

    // 1-based rank of the current entry and the number of entries (key number / key count).
    virtual uint64_t keyNo() = 0;
    virtual uint64_t keyCount() = 0;
    // Positions at the n-th entry (1-based); returns its record number, 0 when out of range.
    virtual uint32_t gotoKeyNo(uint64_t n) = 0;
    // The same counting only the entries whose record `keep` accepts (records hidden from the
    // walk). keyNoAmong() is 0 when the current entry is not one of them; gotoKeyNoAmong()
    // leaves the position past the end when there are fewer than n.
    using KeepRecord = std::function<bool(uint32_t recNo)>;
    virtual uint64_t keyNoAmong(const KeepRecord& keep);
    virtual uint32_t gotoKeyNoAmong(uint64_t n, const KeepRecord& keep);

    // Maintenance. REQUIRES: key.size() == info().keyLength. Inserting an entry the tag already
    // holds, or removing one it does not hold, changes nothing. Both throw IndexError on a
    // read-only file.
    virtual void insert(std::string_view key, uint32_t recNo) = 0;
    virtual void remove(std::string_view key, uint32_t recNo) = 0;
};

// Positions `tag` at the entry of record `recNo`: the entry (key, recNo) when the tag holds it,
// else whatever entry the record has (another writer may have computed its key otherwise);
// false when the record has none, the position then being undefined.
bool locateRecord(IndexTag& tag, std::string_view key, uint32_t recNo);

// An index file holding one or more tags.
class IndexFile {
  public:
    virtual ~IndexFile() = default;
    virtual const std::filesystem::path& path() const = 0;
    virtual bool readOnly() const = 0;
    // The tags in the order they were created (order number = position + 1).
    virtual std::vector<IndexTag*> tags() = 0;
    // Adds a tag built from the entries of `entries` (added in any order). Replaces a tag of
    // the same name. REQUIRES: !readOnly().
    virtual IndexTag* buildTag(const TagInfo& info, KeySorter& entries) = 0;
    // The same from a list of entries.
    IndexTag* createTag(const TagInfo& info, const std::vector<IndexEntry>& entries);
    virtual void removeTag(std::string_view name) = 0;
    // Writes cached pages; the work area calls it on commit and close.
    virtual void flush() = 0;
    // Puts what flush() wrote on the disk.
    virtual void sync() {}
    // The file written through the engine's file layer; nullptr for an index this engine
    // only reads.
    virtual File* file() { return nullptr; }
    // Lends up to `bytes` of the page cache's limit to a long walk's records read ahead (0
    // gives back what was lent); returns what it lent.
    virtual size_t lend(size_t bytes) {
        (void)bytes;
        return 0;
    }

    // Shared use: other programs read and change the file too. Each use of the tags then
    // happens under the file's own lock (FoxPro's: one byte at 0x7FFFFFFE of the index file,
    // shared to read, exclusive to change), and whatever is kept from the file is trusted only
    // once its change counter, read under the lock, is the one last seen.
    virtual void setShared(bool shared) { (void)shared; }
    // Takes the lock (nested calls count; a write lock asked within a read lock turns it into
    // one). True when another changed the file since: everything kept from it was dropped, and
    // positions in its tags are to be found again. Throws rt::RuntimeError (kGenLock) when
    // another open of this program holds it (one thread cannot wait for itself).
    virtual bool lock(bool write) {
        (void)write;
        return false;
    }
    // Puts the keys waiting to go in into their tags, in memory: whatever in the file stops
    // them is met before anything is written.
    virtual void applyPending() {}
    // Under the write lock: a write to the table's file that goes with the changes made under
    // the lock. It is written with them when the lock goes, so that a program stopped in
    // between leaves neither written, or the next lock to write both. False when this index
    // does not take it, and the caller writes it.
    virtual bool carry(File& table, uint64_t offset, const char* bytes, size_t n) {
        (void)table, (void)offset, (void)bytes, (void)n;
        return false;
    }
    // A record a stopped program's change was to write, which a replay of that change left as
    // another program wrote it since (moving no key): the tags hold the keys of `written`,
    // and are to take those of what the record holds.
    struct LeftRecord {
        uint64_t offset = 0;
        std::string written;
    };
    virtual std::vector<LeftRecord> takeLeftRecords() { return {}; }
    // Lets the lock go, a write lock once every change is written and counted.
    virtual void unlock() {}
    // Lets the lock go after a failure, dropping what is kept: changes not yet written are
    // lost, and the next lock reads the file again.
    virtual void abandon() {}

    // A read of a shared file without its lock, from what is kept alone: begun only while the
    // change counter is the one the kept pages were read under, so they are the file as it
    // stood after some writer's last change, whole. A writer at work then has written nothing
    // its lock lets others see; what needs a page not kept throws NotKept, and the read is
    // made again under the lock. False when the read is to take the lock. `served`: the read
    // had all it needed.
    struct NotKept {};
    virtual bool beginKeptRead() { return false; }
    virtual void endKeptRead(bool served) { (void)served; }
};

// Memory an index file's page cache may take (default 30 MB, which holds the three tags of a
// table of a million records); files opened later keep to it.
void setIndexCacheLimit(size_t bytes);
size_t indexCacheLimit();
// Memory a rebuild of tags gives their sorts together (default 12 MB): tags that do not fit it
// together are sorted in further passes over the records, and a tag too large for it alone
// sorts through a temporary file.
void setIndexSortLimit(size_t bytes);
size_t indexSortLimit();
// Both limits back at their defaults.
void resetIndexLimits();

// Key encodings, order-preserving under memcmp.
// Character keys: blank-padded or cut to the key length.
std::string encodeCharKey(std::string_view text, int keyLength);
// Numeric keys of a CDX: the 8-byte big-endian double with the sign bit flipped for positives
// and every bit flipped for negatives.
std::string encodeCdxNumber(double n);
// The same into out[0..7].
void putCdxNumber(double n, char* out);
// Date keys of a CDX: the Julian day number as an encoded number (empty date: 0).
std::string encodeCdxDate(int32_t julian);
// Numeric keys of a dBASE IV MDX: the 12-byte BCD number (seek with this form).
std::string encodeMdxNumber(double n);
// Date keys of an MDX: the Julian day number as an 8-byte little-endian double.
std::string encodeMdxDate(int32_t julian);

// What a tag's key expression yields ('C', 'N' or 'D'). A CDX does not record it, yet its
// leaves compress trailing blanks of character keys and trailing zero bytes of the others, so
// the reader must know it. The work area, which evaluates key expressions, answers it.
using KeyTypeOf = std::function<char(const TagInfo&)>;

// Opens the structural index of a table: the production .mdx when the table's header flag
// (byte 28, bit 0) is set and that file exists (an MDX opens read-only), else the .cdx of the
// same base name (FoxPro sets the same flag for it). nullptr when there is none; IndexError when
// the flag is set and neither file exists. Throws IndexError naming the file when it is damaged or
// of a variant this engine cannot read. Without `keyTypeOf`, a CDX tag whose key expression is a
// bare numeric or date field of the table is taken as 'N' or 'D', any other as 'C'.
// `tableFile`: the table's open file, which a CDX needs to finish the writes of a program
// stopped while it wrote them (carry()).
std::unique_ptr<IndexFile> openStructuralIndex(const std::filesystem::path& table,
                                               bool productionMdx, bool readOnly,
                                               const KeyTypeOf& keyTypeOf = {},
                                               File* tableFile = nullptr);
// Opens an index file by its own name (.cdx or .mdx).
std::unique_ptr<IndexFile> openIndexFile(const std::filesystem::path& file, bool readOnly,
                                         const KeyTypeOf& keyTypeOf = {});
// Creates an empty structural .cdx for a table, replacing any existing one.
std::unique_ptr<IndexFile> createStructuralIndex(const std::filesystem::path& table,
                                                 File* tableFile = nullptr);

}  // namespace dbf
