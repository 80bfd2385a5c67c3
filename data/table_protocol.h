#pragma once
// What grids and list windows need of a data source: the operations that a table on disk
// (JSERVER) and a table in memory (JTABLA) both answer.
//
// Positions are record numbers from 1. Past the last visible record a source stands on the
// phantom record (number LASTREC() + 1, every field blank, EOF_() true); a source with no
// visible record stands there with EOF_() and BOF() both true. Moving back before the first
// visible record leaves the source on it with BOF() true. Unless said otherwise a call is
// cheap: it touches the current record only. Calls on a closed table on disk throw
// rt::RuntimeError except where said.
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/runtime/value.h"

namespace data {

class TableProtocol {
  public:
    virtual ~TableProtocol() = default;

    // Whether the source is a table of the suite (a file the table layer opened) rather than
    // rows a window holds: only a table's SOLOLECTURA takes the new and delete commands from a
    // list window.
    virtual bool isTable() const = 0;
    // Takes what work elsewhere may change about the source's position (order, scopes, filter,
    // record) and gives back what puts it back; an empty function when there is nothing to keep.
    // Putting back skips a source closed or gone since.
    virtual std::function<void()> keepPosition() = 0;

    // The current record's number; LASTREC() + 1 on the phantom record. Never throws (a closed
    // table answers 0).
    virtual int64_t RECNO() const = 0;
    // Goes to record n whatever the order, filter and deleted setting. Returns whether n numbers
    // a record (1..LASTREC()); otherwise a table on disk stands on the phantom record and a
    // table in memory on its first row (n < 1, BOF() true) or past its last (EOF_() true).
    virtual bool GOTO(int64_t n) = 0;
    // Moves n visible records in the current order (negative: back; 0 re-reads the current
    // one). Returns false when the move ran off the end it went to (EOF_() forward, BOF()
    // back), true otherwise. A table in memory clears EOF_() and BOF() on SKIP(0) even on the
    // phantom record.
    virtual bool SKIP(int64_t n = 1) = 0;
    // Go to the first / last visible record in the current order. Always true; with no visible
    // record the source stands on the phantom record.
    virtual bool GOTOP() = 0;
    virtual bool GOBOTTOM() = 0;
    // On the phantom record (past the end, or no visible record). Never throws. EOF is a C
    // macro, hence the underscore.
    virtual bool EOF_() const = 0;
    // The last move tried to go before the first visible record, or found none. Never throws.
    virtual bool BOF() const = 0;
    // The current record is marked deleted; false on the phantom record, for a closed table and
    // always for a table in memory (its rows are removed at once). Never throws.
    virtual bool DELETED() const = 0;
    // The number of records, deleted and hidden ones included; 0 for a closed table on disk,
    // which never throws here. A shared table on disk rereads its header for it.
    virtual int64_t LASTREC() = 0;
    // The position, from 1, of the current record among the visible records of the current
    // order; in record order (no order set) its place among the visible records, its record
    // number when every record is visible. 0 on the phantom record on disk (a table in memory
    // answers its position, LASTREC() + 1). Slow on disk with a filter, scope or hidden deleted
    // records beyond what the index counts: it walks the visible records from the top.
    virtual int64_t ORDERKEYNO() = 0;
    // How many records are visible in the current order. Slow on disk as ORDERKEYNO is.
    virtual int64_t ORDERKEYCOUNT() = 0;
    // Goes to the visible record at position n of the current order. Returns whether there is
    // one; otherwise it stands where GOTO would leave it for a number out of range. Slow on disk
    // as ORDERKEYNO is (it skips n records from the top).
    virtual bool ORDERKEYGOTO(int64_t n) = 0;
    // The number of a field by its name (any case); 0 when the table has no such field. Never
    // throws.
    virtual int FIELDPOS(std::string_view name) const = 0;
    // The number of fields; 0 for a closed table. Never throws.
    virtual int FCOUNT() const = 0;
    // The value of field pos (1..FCOUNT()) of the current record; on the phantom record the
    // field's blank value. A number out of range throws rt::RuntimeError on disk and answers
    // nil in memory. A damaged table throws rt::RuntimeError.
    virtual rt::Value FIELDGET(int pos) const = 0;
    // The decimals of numeric field pos (1..FCOUNT()), as many as its numbers' texts in the
    // record carry; 0 for any other field and for a number out of range. Never throws.
    virtual int fieldDecimals(int pos) const = 0;
    // Stores v into field pos (1..FCOUNT()) of the current record and returns it. Stores nothing
    // on the phantom record; a table on disk in SOLOLECTURA mode stores nothing and answers nil.
    // On disk a value of the wrong type or a field number out of range throws rt::RuntimeError
    // (in memory: nothing stored, the blank value answered); changes reach the file when the
    // table moves, commits or closes.
    virtual rt::Value FIELDPUT(int pos, const rt::Value& v) = 0;
    // The number of the current order; 0 is record order. A table in memory has one fixed
    // order and answers 1. Never throws.
    virtual int INDEXORD() const = 0;
    // Makes an order current, the record staying the same, and returns the current order then:
    // unchanged when the order does not exist. A table on disk remembers the order and record it
    // leaves (POPORDER); a table in memory ignores the call and answers 1.
    virtual int SETORDER(int order) = 0;
    // Writes pending changes and releases the source; a table in memory keeps its rows. Returns
    // whether it was open (always true in memory). Harmless when closed already.
    virtual bool CLOSE() = 0;
    // The read-only mode: a table on disk then refuses appends and field writes; a table in
    // memory only reports it. Never throws.
    virtual bool SOLOLECTURA() const = 0;

    // Standing on a record that can be read: not EOF, not BOF, not deleted.
    bool ESTAENUNREGISTRO() const { return !EOF_() && !BOF() && !DELETED(); }
};

}  // namespace data
