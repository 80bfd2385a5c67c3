#pragma once
// The work area: one open table with its memo file and structural index, a current record,
// navigation in record or index order, filters, scopes, record locks and the maintenance of
// every index tag. This is the table server the table layer builds on.
//
// Positions follow the xBase rules: past the last visible record the work area stands on the
// phantom record (number lastRec() + 1, every field blank, eof() true); skipping back before
// the first visible record leaves it there with bof() true. Changes to the current record are
// written when the work area moves, commits or closes.
//
// The entry points below come by concern, each concern in its own source: lifetime
// (work_area.cpp), structure and fields (work_area_fields.cpp), navigation and the filter
// (work_area_navigation.cpp), orders, seek and scopes (work_area_orders.cpp, their keys in
// work_area_keys.cpp), writes and locks (work_area_writes.cpp), maintenance
// (work_area_maintenance.cpp, the check in work_area_check.cpp).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dbf/format.h"
#include "platform/dbf/index.h"
#include "platform/dbf/memo_file.h"
#include "platform/dbf/table_file.h"
#include "platform/runtime/expr.h"
#include "platform/runtime/value.h"

namespace dbf {

class TableBuilder;

// The table file a work area opens for a path: the path itself, or with ".dbf" (in the case of
// the file that is there) when it has no extension.
std::filesystem::path withTableExtension(const std::filesystem::path& p);

// How a shared table locks records while it writes them.
enum class Concurrency {
    Optimistic = 1,  // a record is locked only while a change to it is written
    Stable = 2,      // the current record stays locked while the work area stands on it
};

class WorkArea : public rt::expr::Scope {
  public:
    WorkArea();
    ~WorkArea() override;
    WorkArea(const WorkArea&) = delete;
    WorkArea& operator=(const WorkArea&) = delete;

    // Writes a new empty table and, when it has memo fields, its .fpt; replaces existing
    // files. Throws rt::RuntimeError (kGenCreate) naming the file or the offending field.
    static void create(const std::filesystem::path& path, const std::vector<FieldDef>& structure);

    // Opens a table ("name" alone gets ".dbf"). shared: nullopt follows the exclusive
    // setting. Makes the structural index's first tag the order and goes to the top.
    // Throws rt::RuntimeError: osCode 2 when missing, 32 when another open holds it
    // exclusively (or holds it at all while exclusive use is asked for), kGenCorruption for a
    // damaged file.
    void open(const std::filesystem::path& path, std::optional<bool> shared = std::nullopt,
              bool readOnly = false);
    // Writes pending changes and releases the files. Harmless when not open.
    void close();
    bool used() const { return table_ != nullptr; }
    bool shared() const { return shared_; }
    bool readOnly() const { return readOnly_; }
    // Base name in upper case ("CLIENTES").
    std::string alias() const;
    const std::filesystem::path& fileSpec() const { return path_; }
    // The file is marked as holding Windows ANSI text (the information query 25).
    bool isAnsi() const;

    // Structure.
    std::vector<FieldDef> dbStruct() const;
    int fCount() const;
    // 1-based position of a field name (any case, alias prefix ignored); 0 when none.
    int fieldPos(std::string_view name) const;
    std::string fieldName(int pos) const;

    // Field values of the current record. Character fields keep their trailing blanks; memos
    // give their text. At the phantom record every field reads blank.
    rt::Value fieldGet(int pos) const;
    rt::Value fieldGet(std::string_view name) const;
    // Stores a value: text cut to the width, numbers too wide as asterisks, nil as the blank.
    // Nothing happens at the phantom record. Throws rt::RuntimeError on a value of the wrong
    // type (kGenDataType), an unknown field, or a read-only table (kGenReadOnly).
    void fieldPut(int pos, const rt::Value& value);
    void fieldPut(std::string_view name, const rt::Value& value);
    // Stores a number in a numeric field with so many decimals, whatever the field declares: for
    // a number whose whole part leaves the field's own decimals no room. Readers take a numeric
    // field's digits as they stand.
    void fieldPut(std::string_view name, double number, int decimals);
    // A field's bytes as stored (memo fields: their block number).
    std::string fieldText(int pos) const;

    // Scope of expressions over this table's fields.
    std::optional<int> fieldIndex(std::string_view name) const override;
    rt::expr::TypeInfo fieldType(int index) const override;
    rt::Value fieldValue(int index) const override;

    // Position.
    int64_t recNo() const override { return recNo_; }
    uint32_t lastRec();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool found() const { return found_; }
    bool deleted() const override;
    // Goes to a record by number whatever the order, filter and deleted setting; a number out
    // of range goes to the phantom record. Returns whether it stands on a record.
    bool goTo(uint32_t recNo);
    void goTop();
    void goBottom();
    // Moves n visible records in the current order; 0 re-reads the current record.
    void skip(int64_t n = 1);

    // Filter: an expression over the fields; records for which it is not true are hidden.
    // Throws rt::RuntimeError for an expression that does not compile.
    void setFilter(std::string_view text);
    void clearFilter();
    const std::string& filter() const { return filterText_; }

    // Orders. 0 is record order; 1..orderCount() the tags of the structural index.
    int indexOrd() const { return active_; }
    int orderCount() const { return static_cast<int>(orders_.size()); }
    // Tag name of an order; "" for 0 or out of range.
    std::string orderName(int order) const;
    std::string orderKey(int order) const;
    // Order number of a tag name (any case); 0 when none.
    int orderPos(std::string_view tag) const;
    // Sets the order; returns false (order left as it is) for a number or tag that does not
    // exist. The record stays the same.
    bool setOrder(int order);
    bool setOrder(std::string_view tag);
    // Creates (or replaces) a tag in the structural index from every record, deleted ones
    // too, and makes it the order. forExpr "" for all records. Goes to the top.
    // Throws rt::RuntimeError for a bad expression or a read-only table.
    void createOrder(const std::string& tag, const std::string& keyExpr,
                     const std::string& forExpr = "", bool descending = false);
    // Rebuilds every tag from the records.
    void reindex();
    // Searches the current order for a key (text keys may be partial). found() tells whether
    // it was there; when not, softSeek stands on the next key, else on the phantom record.
    // Throws rt::RuntimeError when there is no order.
    bool seek(const rt::Value& key, bool softSeek = false);
    // Top and bottom scope of the current order (nil: none); partial text keys allowed.
    void setScopeTop(const rt::Value& key);
    void setScopeBottom(const rt::Value& key);
    const rt::Value& scopeTop() const { return scopeTop_; }
    const rt::Value& scopeBottom() const { return scopeBottom_; }
    void clearScope();
    // Position of the current record among the visible keys of the order (record order: among
    // visible records), and their number.
    uint64_t keyNo();
    uint64_t keyCount();
    bool gotoKeyNo(uint64_t n);
    // Visible records (deleted setting, filter, scopes of the order).
    uint64_t count();

    // The open index file (nullptr when none), for the index tools.
    IndexFile* indexFile() const { return index_.get(); }
    // Uses an index file the caller opened as the table's structural index (tools, tests);
    // its first tag becomes the order.
    void attachIndex(std::unique_ptr<IndexFile> index);

    // Records.
    // Adds a blank record and goes to it. Shared tables: the new record is locked; while
    // another holds the file lock or that record, throws rt::RuntimeError (kGenLock) with the
    // table unchanged.
    void append();
    void deleteRecord();
    void recall();
    // Writes pending changes, the header and the index to the files.
    void commit();

    // Locks (shared tables; exclusive ones hold everything already).
    // Locks a record (0: the current one), releasing the other record locks first; the current
    // record is read again under the lock.
    bool rlock(uint32_t recNo = 0);
    // Locks every record at once (the file lock): others can then neither change nor append.
    // False when another holds a record or the file lock.
    bool flock();
    // Releases every record lock and the file lock.
    void unlock();
    bool isLocked(uint32_t recNo) const;
    void setConcurrency(Concurrency mode);
    Concurrency concurrency() const { return concurrency_; }

    // Maintenance.
    // Removes every record (exclusive use only). The files are rebuilt beside and replace the
    // old ones, so an interruption leaves the old table whole; within a write batch, whose
    // journal already keeps the old table, the files are emptied in place.
    void zap();
    // Removes deleted records and their memos (exclusive use only); rebuilds the index tags.
    // inCurrentOrder: the records are written in the current order's key order (in record
    // order when that tag has a FOR condition, which may leave records out). Within a write
    // batch the records move in place and the memos of removed records stay, unused.
    void pack(bool inCurrentOrder = false);
    // Writes the visible records, in the current order, to a new table of this structure.
    void copyTo(const std::filesystem::path& target);
    // Appends the records of another table, field by field where names and types match.
    // Returns how many were appended.
    uint64_t appendFrom(const std::filesystem::path& source);

    // What makes the table disagree with its header or an order's tag with the table: "" when
    // they agree. Checked: the file holds every record its header counts; the tag holds
    // exactly one entry for each record its FOR condition takes, in key order, each with the
    // key computed from its record. The position is left at the top. Reads every record.
    std::string damage(int order);

  private:
    friend class WriteBatch;  // drops the caches and reopens the files of a rolled-back batch
    struct Order;
    struct Position;
    class IndexLock;

    // Lifetime.
    void requireOpen(const char* operation) const;
    void requireWritable(const char* operation) const;
    void requireExclusive(const char* operation) const;
    // Work that others' opens of a shared table could not follow (a tag they do not know of, a
    // batch undone under them) has the table to this open alone, as an exclusive open would.
    // takeAlone() refuses, naming `what` needs it, while another program or work area has it
    // open; shareAgain() gives it back once each takeAlone() has its shareAgain().
    void takeAlone(const char* operation, const std::string& what);
    void shareAgain(const char* operation);
    // Runs `work` between the two.
    void whileAlone(const char* operation, const std::string& what,
                    const std::function<void()>& work);
    void openFiles(File file);
    // Opens the structural index and loads its orders, the first one active.
    void openIndex();

    // Fields.
    const FieldLayout& field(int pos, const char* operation) const;
    // fieldPos() of a field that must be there: refused, naming `operation`, when it is not.
    int namedField(std::string_view name, const char* operation) const;
    std::string_view fieldBytes(const FieldLayout& f) const;

    // Navigation.
    // Makes a record current (read when first used), or the phantom one when out of range.
    void load(uint32_t recNo);
    const std::string& record() const {
        if (unread_) readRecord();
        return record_;
    }
    void readRecord() const;
    void giveBackLoan() const;
    void loadPhantom();
    bool visibleHere() const;
    // The first (top) or last visible record; the phantom one, with bof(), when there is none.
    void goEnd(bool top, const char* operation);
    // skip() under the index's lock, or from what is kept of it.
    void skipBy(int64_t n);
    void afterMove();
    bool evalLogical(const rt::expr::Expression& e) const;
    // Where a key stands against the scopes in walking order: -1 before, 0 inside, 1 after.
    int scopeCompare(std::string_view key) const;
    uint32_t firstVisible(bool fromTop);
    uint32_t stepVisible(bool forward);
    // walking: for a step of a walk, which goes on from where the record stood (syncWalk()).
    bool syncTag(bool walking);
    bool syncWalk(Order& o);
    uint32_t walkOrdered(IndexTag* tag, uint32_t r, bool forward);
    // Throws rt::RuntimeError (kGenCorruption) naming the index when r is beyond the table.
    void requireInTable(const IndexTag& tag, uint32_t r);
    Position savePosition() const;
    void restorePosition(const Position& p);
    Order* activeOrder() const;
    void seekIn(Order& o, const std::string& k, bool softSeek, bool passMoved);
    bool holdsItsEntry(Order& o, bool unjudged);
    bool seekKept(Order& o, const std::string& k, bool softSeek);
    void seekLocked(Order& o, const std::string& k, bool softSeek);

    // Orders and their keys.
    void loadOrders();
    void setActive(int order);
    void rebuildTag(const TagInfo& info);
    void rebuildTags(const std::vector<TagInfo>& infos);
    bool onlyDeletedHidden(Order* o);
    std::optional<std::string> keyOf(Order& o, bool ignoreFor);
    // A key that is a field, alone or a character field under UPPER(), written into `out` (the
    // key's length) as keyOf() gives it; false, with nothing written, for any other key and
    // for the numbers and dates of a dBASE IV index.
    bool plainKey(Order& o, char* out);
    bool mdxIndex() const;
    // The field (0-based) a key expression is, alone or under UPPER() (`upper`); -1 for any
    // other expression.
    int plainKeyField(std::string_view text, bool& upper) const;
    std::string encodeKey(const Order& o, const rt::Value& v, bool partial) const;

    // Changes of the current record.
    void beginChange();
    // Puts a field's encoded bytes into the current record's change. Keys another engine keeps
    // (an index this engine only reads) cannot follow a change, so a put that moves one is
    // refused there, the record as it was: the commit then has nothing left to refuse, and no
    // memo it wrote before stands for a change that never comes.
    void putBytes(const FieldLayout& f, const std::string& bytes, const char* operation);
    // The open's keys are another engine's to keep (an index this engine only reads, with tags).
    bool keysFrozen() const;
    void flushRecord();
    // Whether the change of the current record moves a key of some order.
    bool keysMove();
    void updateIndexes();
    // The keys of the records a replayed change left as others wrote them since
    // (IndexFile::takeLeftRecords()), set from what they hold, under the index's write lock.
    void settleLeftRecords();
    void releaseWriteLock();
    // Releases the record locks but `keep`'s.
    void releaseRecordLocks(uint32_t keep = 0);
    [[noreturn]] void refuseAppend() const;
    // Appends of programs killed before their commit stand blank and in no tag. The blank
    // records just before `end` that nobody held a moment ago are looked for before the index's
    // lock, so that it is held no longer for them (`found`; `held`: one was held, by a live
    // program whose keys are still to come, or by this area); under its write lock, each that
    // is still blank, in no tag and held by nobody gets its keys.
    struct CutShort {
        std::vector<uint32_t> found;
        bool held = false;
    };
    CutShort cutShortAppendsBefore(uint32_t end);
    // True when a record found is held by another by now, its keys left to it.
    bool mendCutShortAppends(const std::vector<uint32_t>& found);
    // Whether another program, or another open in this one, holds the record's lock.
    bool heldByAnother(uint32_t recNo);
    void mendAtOpen();

    // Maintenance.
    // The header of the open table as the file holds it.
    std::string headerBytes() const;
    // A builder of a new table like this one (pending changes written first).
    TableBuilder builderBeside();
    // Puts the builder's table, with this table's tags, in place of this one and reopens it.
    void replaceWith(TableBuilder& builder);
    // pack() within a write batch.
    void packInPlace(IndexTag* tag);

    std::filesystem::path path_;
    std::unique_ptr<TableFile> table_;
    MemoFile memo_;
    std::unique_ptr<IndexFile> index_;
    std::vector<std::unique_ptr<Order>> orders_;
    int active_ = 0;
    bool shared_ = false;
    bool readOnly_ = false;
    bool batched_ = false;  // a write batch journals the files: they must stay these files
    int alone_ = 0;         // takeAlone()s not yet given back
    Concurrency concurrency_ = Concurrency::Optimistic;

    std::unordered_map<std::string, int> fieldByName_;
    // The current record's bytes, read from the table on first use: a walk that reads no
    // field reads no record.
    mutable std::string record_;
    mutable bool unread_ = false;
    // Records come to one after another by steps along the active order, and which way: from
    // the second on, a read takes with it the records of the entries that follow.
    uint32_t walkSteps_ = 0;
    // Memory of the index's page cache lent to a long walk's records read ahead, and by which.
    mutable size_t loan_ = 0;
    mutable const IndexFile* loanFrom_ = nullptr;
    bool stepping_ = false;
    bool walkForward_ = true;
    std::string blankRecord_;
    uint32_t recNo_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    bool found_ = false;
    bool dirty_ = false;
    bool tagSynced_ = false;
    // Shared tables: the record this area appended whose keys its first write brings (0: none).
    uint32_t keylessAppend_ = 0;
    // Shared tables: an append of this area given this record number finds every record within
    // a look's reach before it settled (looked at by its last append, which left none to
    // another, or that append's own): it need not look again (0: no such record).
    uint32_t settledBefore_ = 0;
    // Shared tables: the entry of walkTag_ a walk came to the current record by.
    const IndexTag* walkTag_ = nullptr;
    IndexEntry walkEntry_;
    // Keys of the record before its pending change, per order (nullopt: not in the tag).
    std::vector<std::optional<std::string>> oldKeys_;

    std::string filterText_;
    std::unique_ptr<rt::expr::Expression> filter_;
    rt::Value scopeTop_;
    rt::Value scopeBottom_;
    std::set<uint32_t> locks_;
    bool fileLocked_ = false;
    // The record locked only for its pending change (optimistic concurrency lets it go once
    // the change is written).
    uint32_t writeLock_ = 0;
};

}  // namespace dbf
