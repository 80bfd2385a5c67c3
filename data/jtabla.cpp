/*
 * Keeps a table wholly in memory: struct_ holds a {name, type, length, decimals} array per column
 * and rows_ an array per record, both counted from 1. PONSTRU has to come before PONDATOS, because
 * it derives the column symbols and the blank row and then empties the rows. Movement shares pos_,
 * eof_ and bof_, while count_ mirrors the length of rows_ and is read again after rows are added
 * or removed. Field access turns a name, symbol or number into a column position and then works on
 * the current row; outside a row it answers the column's blank.
 */
#include "data/jtabla.h"

#include <algorithm>

#include "common/arrays.h"
#include "platform/runtime/date.h"
#include "platform/runtime/strings.h"

namespace data {

JTABLA::JTABLA() : JTABLA(rt::Value()) {}

JTABLA::JTABLA(const rt::Value& aStruct, const rt::Value& aData) {
    PONSTRU(aStruct);
    if (!aData.isNil()) PONDATOS(aData);
}

JTABLA& JTABLA::PONSTRU(const rt::Value& aStruct) {
    struct_ = aStruct.isArray() ? aStruct : rt::Value::array();
    // Set before the loop, because DEFAULTVALUE checks positions against columns_; with a stale 0
    // every default would come out nil.
    columns_ = static_cast<int>(struct_.len());
    symbols_.clear();
    blankRow_ = rt::Value::array(static_cast<size_t>(columns_));
    for (int i = 1; i <= columns_; ++i) {
        symbols_.push_back(rt::Symbol{rt::upper(rt::allTrim(struct_[i][1].asString()))});
        blankRow_[i] = DEFAULTVALUE(i);
    }
    // Rows of the former structure would not match the new columns, so they go.
    return ZAP();
}

JTABLA& JTABLA::PONDATOS(const rt::Value& aData) {
    rows_ = aData.isArray() ? aData : rt::Value::array();
    count_ = static_cast<int64_t>(rows_.len());
    pos_ = 1;
    // An empty table is at both ends at once; a filled one starts on row 1 with neither flag set.
    eof_ = bof_ = count_ == 0;
    return *this;
}

JTABLA& JTABLA::ZAP() {
    return PONDATOS(rt::Value::array());
}

void JTABLA::setEmptyFlags() {
    eof_ = bof_ = true;
}

bool JTABLA::GOTOP() {
    pos_ = 1;
    eof_ = bof_ = count_ == 0;
    return true;
}

bool JTABLA::GOBOTTOM() {
    if (count_ == 0) return true;
    pos_ = count_;
    eof_ = bof_ = false;
    return true;
}

// With 10 rows, GOTO(0) stops on row 1 and sets bof_, and GOTO(15) stops on 11, one past the last,
// and sets eof_. The answer judges the number asked for, so both give false.
bool JTABLA::GOTO(int64_t n) {
    if (count_ == 0) return false;
    pos_ = n;
    if (pos_ < 1) {
        pos_ = 1;
        bof_ = true;
    } else if (pos_ > count_) {
        pos_ = count_ + 1;
        eof_ = true;
    } else {
        eof_ = bof_ = false;
    }
    return n >= 1 && n <= count_;
}

int64_t JTABLA::RECNO(int64_t n) {
    GOTO(n);
    return pos_;
}

void JTABLA::GOFORWARD(int64_t n) {
    pos_ += n;
    if (pos_ > count_) {
        pos_ = count_ + 1;
        eof_ = true;
    }
}

void JTABLA::GOBACKWARD(int64_t n) {
    pos_ += n;
    if (pos_ < 1) {
        pos_ = 1;
        bof_ = true;
    }
}

bool JTABLA::SKIP(int64_t n) {
    if (count_ == 0) return !eof_;
    // Cleared first because GOFORWARD and GOBACKWARD only ever set a flag. On row 2 of 3, SKIP(5)
    // reaches 7, is held at 4 with eof_ set and answers false.
    eof_ = bof_ = false;
    if (n > 0)
        GOFORWARD(n);
    else if (n < 0)
        GOBACKWARD(n);
    // A move back that ran into the top must say so, as a table's does, or a loop stepping
    // back until SKIP fails would never end.
    return n < 0 ? !bof_ : !eof_;
}

// Scans from row 1 whatever the current position, and the first match wins. A code block receives
// the row as its one argument; any other key is compared with the first column. A miss leaves the
// table one past its last row.
bool JTABLA::SEEK(const rt::Value& key) {
    if (count_ == 0) return !eof_;
    for (int64_t r = 1; r <= count_; ++r) {
        const rt::Value& row = rows_[static_cast<size_t>(r)];
        const bool match = key.isCodeBlock()
                               ? key.eval(std::span<const rt::Value>(&row, 1)).asLogical()
                               : row.len() >= 1 && rt::equals(row[1], key);
        if (match) {
            pos_ = r;
            eof_ = bof_ = false;
            return true;
        }
    }
    pos_ = count_ + 1;
    eof_ = true;
    return false;
}

// The sort is stable: sorting by a minor column and then by a major one keeps the minor order
// within equal values. An unknown column changes nothing, not even the position, and still answers
// true.
bool JTABLA::SORT(const rt::Value& column) {
    const int c = FIELDPOS(column);
    if (count_ == 0 || c == 0) return true;
    rt::Array& rows = rows_.elements();
    std::stable_sort(rows.begin(), rows.end(), [c](const rt::Value& a, const rt::Value& b) {
        return rt::lessThan(a[static_cast<size_t>(c)], b[static_cast<size_t>(c)]);
    });
    pos_ = 1;
    eof_ = bof_ = false;
    return true;
}

bool JTABLA::APPEND() {
    if (count_ >= kMaxRows) return false;
    // A clone, so that writing to the new row leaves the blank template as it is.
    rows_.add(blankRow_.clone());
    count_ = static_cast<int64_t>(rows_.len());
    pos_ = count_;
    eof_ = bof_ = false;
    return true;
}

// The new row takes the current place and stays current: on row 3 of 5, the old row 3 becomes 4
// and the count 6. One past the end, it is appended instead.
bool JTABLA::INSERT() {
    if (count_ >= kMaxRows || pos_ < 1) return false;
    if (pos_ > count_) return APPEND();
    rt::Array& rows = rows_.elements();
    rows.insert(rows.begin() + (pos_ - 1), blankRow_.clone());
    count_ = static_cast<int64_t>(rows_.len());
    eof_ = bof_ = false;
    return true;
}

// The row below slides into the freed place and becomes current; deleting row 5 of 5 moves to row
// 4. When not on a row, it removes nothing and goes to the top.
JTABLA& JTABLA::DELETE() {
    if (pos_ < 1 || count_ == 0 || !holdsRow()) {
        GOTOP();
        return *this;
    }
    AKILL(rows_, static_cast<size_t>(pos_));
    count_ = static_cast<int64_t>(rows_.len());
    if (pos_ > count_) pos_ = count_;
    // GOTO returns at once on an empty table, so the flags have to be set here.
    if (count_ == 0) setEmptyFlags();
    GOTO(pos_);
    return *this;
}

JTABLA& JTABLA::BORRADESDE(int64_t n) {
    GOTOP();
    // Keeps rows 1 to n-1: of 10 rows, n = 4 keeps 3, n = 1 or less keeps none and n = 20 keeps
    // all 10.
    rows_.resize(static_cast<size_t>(std::clamp<int64_t>(n - 1, 0, count_)));
    count_ = static_cast<int64_t>(rows_.len());
    if (count_ == 0) setEmptyFlags();
    return *this;
}

// elements() counts from 0, so the current row is at pos_ - 1 and the one above at pos_ - 2. The
// position follows the row that moved, letting repeated calls carry it to the top.
bool JTABLA::SUBIR() {
    if (pos_ <= 1 || !holdsRow()) return false;
    rt::Array& rows = rows_.elements();
    const rt::Value upper = rows[pos_ - 2].clone();
    rows[pos_ - 2] = rows[pos_ - 1].clone();
    rows[pos_ - 1] = upper;
    GOTO(pos_ - 1);
    return true;
}

bool JTABLA::BAJAR() {
    // Turns away the last row, which has nothing below it, and the place past the end.
    if (pos_ < 1 || pos_ >= count_) return false;
    rt::Array& rows = rows_.elements();
    const rt::Value lower = rows[pos_].clone();
    rows[pos_] = rows[pos_ - 1].clone();
    rows[pos_ - 1] = lower;
    GOTO(pos_ + 1);
    return true;
}

int JTABLA::symbolPos(const rt::Symbol& s) const {
    for (size_t i = 0; i < symbols_.size(); ++i)
        if (symbols_[i] == s) return static_cast<int>(i) + 1;
    return 0;
}

// The kind of value decides the lookup: a number is taken as the position itself if in range, a
// symbol is compared with symbols_, and text is searched among the names in struct_. Whatever
// fails gives 0.
int JTABLA::FIELDPOS(const rt::Value& column) const {
    if (column.isNumeric()) {
        const int64_t n = column.asInt();
        return n >= 1 && n <= columns_ ? static_cast<int>(n) : 0;
    }
    if (column.isSymbol()) return symbolPos(rt::Symbol{column.asString()});
    if (column.isString())
        return static_cast<int>(ABUSCA2(struct_, rt::rTrim(column.asString()), 1));
    return 0;
}

int JTABLA::FIELDPOS(std::string_view name) const {
    const std::string wanted = rt::upper(rt::rTrim(name));
    for (int n = 1; n <= columns_; ++n) {
        if (rt::upper(rt::rTrim(struct_[n][1].asString())) == wanted) return n;
    }
    return 0;
}

std::string JTABLA::FIELDNAME(const rt::Value& column) const {
    const int n = FIELDPOS(column);
    return n == 0 ? std::string() : struct_[n][1].asString();
}

int JTABLA::FIELDLEN(const rt::Value& column) const {
    const int n = FIELDPOS(column);
    return n == 0 ? 0 : static_cast<int>(struct_[n][3].asInt());
}

int JTABLA::fieldDecimals(int pos) const {
    if (pos < 1 || pos > columns_ || typeOf(pos) != 'N') return 0;
    return static_cast<int>(struct_[static_cast<size_t>(pos)][4].asInt());
}

// REQUIRES: n between 1 and columns_; it is not checked here, so the text conversions below need a
// valid column from their caller.
char JTABLA::typeOf(int n) const {
    const std::string& t = struct_[static_cast<size_t>(n)][2].asString();
    return t.empty() ? '\0' : t[0];
}

rt::Value JTABLA::DEFAULTVALUE(const rt::Value& column) const {
    const int n = FIELDPOS(column);
    return n == 0 ? rt::Value() : rt::blankOf(typeOf(n));
}

rt::Value JTABLA::FIELDGET(const rt::Value& column) const {
    const int n = FIELDPOS(column);
    // An unknown column gives nil, since DEFAULTVALUE(0) has no type to blank.
    if (n == 0 || eof_ || !holdsRow()) return DEFAULTVALUE(n);
    return rows_[static_cast<size_t>(pos_)][static_cast<size_t>(n)];
}

rt::Value JTABLA::SYMFIELDGET(const rt::Symbol& column) const {
    return FIELDGET(rt::Value(symbolPos(column)));
}

// Stores the value as given, without comparing it with the column's type or length. When there is
// no current row it writes nothing and answers the blank, not v.
rt::Value JTABLA::XFIELDPUT(int n, const rt::Value& v) {
    if (n < 1 || n > columns_ || eof_ || !holdsRow()) return DEFAULTVALUE(n);
    rows_[static_cast<size_t>(pos_)][static_cast<size_t>(n)] = v;
    return v;
}

rt::Value JTABLA::FIELDPUT(const rt::Value& column, const rt::Value& v) {
    return XFIELDPUT(FIELDPOS(column), v);
}

rt::Value JTABLA::SYMFIELDPUT(const rt::Symbol& column, const rt::Value& v) {
    return XFIELDPUT(symbolPos(column), v);
}

// Unlike the row APPEND adds, character columns here are filled with spaces to their full length.
// The row is only returned, not added to the table.
rt::Value JTABLA::EMPTYROW() const {
    rt::Value row = blankRow_.clone();
    for (int i = 1; i <= columns_; ++i)
        if (typeOf(i) == 'C') row[i] = rt::space(static_cast<size_t>(FIELDLEN(i)));
    return row;
}

rt::Value JTABLA::STRING2USUAL(std::string_view text, int n) const {
    switch (typeOf(n)) {
        case 'C':
            return rt::padR(text, static_cast<size_t>(FIELDLEN(n)));
        case 'N':
            return rt::val(text);
        case 'D':
            return rt::ctod(text);
        case 'L':
            // True when the text occurs as it stands in the list: "T" or "y" gives true, "TRUE" or
            // "X" false.
            return !text.empty() && rt::at(text, "Y:y:T:t") > 0;
        case 'M':
            return text;
        default:
            return rt::Value();
    }
}

rt::Value JTABLA::USUAL2STRING(const rt::Value& v, int n) const {
    switch (typeOf(n)) {
        case 'C':
            return rt::padR(rt::asText(v), static_cast<size_t>(FIELDLEN(n)));
        case 'N':
            // Width and decimals come from the column: 12.5 in a column of length 8 with 2
            // decimals gives "   12.50".
            return rt::str(v, FIELDLEN(n), static_cast<int>(struct_[n][4].asInt()));
        case 'D':
            return rt::dtos(v.asDate());
        case 'L':
            return v.asLogical() ? "T" : "F";
        case 'M':
            return rt::asText(v);
        default:
            return rt::Value();
    }
}

JTABLANUM::JTABLANUM(int length, int decimals)
    : JTABLA(rt::Value::array({rt::Value::array({"NUMERO", "N", length, decimals})})) {}

// Moves the table to row n as a side effect. Beyond the last row, or in an empty table, the answer
// is the numeric blank.
rt::Value JTABLANUM::NUMERO(int64_t n) {
    GOTO(n);
    return SYMFIELDGET(rt::Symbol{"NUMERO"});
}

JTABLANUM& JTABLANUM::NUEVO(const rt::Value& number) {
    // At kMaxRows APPEND refuses and the number is dropped; without the test it would overwrite
    // the current row.
    if (APPEND()) SYMFIELDPUT(rt::Symbol{"NUMERO"}, number);
    return *this;
}

}  // namespace data
