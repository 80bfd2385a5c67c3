#pragma once
// See also: data/jtable.h (the table classes over files, JTABLE) and data/jserver.h; both
// answer data/table_protocol.h, which grids and lists drive.
//
// JTABLA: a table held in memory (rows of field values under a table-like structure) that
// answers the navigation and field operations of a table, so grids and lists can show and
// edit data that is no file. The row array is shared with the caller, not copied.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "data/table_protocol.h"
#include "platform/runtime/value.h"

namespace data {

// A table held in memory that grids and lists can show and edit like a file.
class JTABLA : public TableProtocol {
  public:
    static constexpr int64_t kMaxRows = 0xFFFF;

    JTABLA();
    // aStruct: {name, type letter, length, decimals} per column (nil: no columns); aData: the
    // row array itself (nil: a new empty one).
    explicit JTABLA(const rt::Value& aStruct, const rt::Value& aData = rt::Value());

    JTABLA& PONSTRU(const rt::Value& aStruct);
    JTABLA& PONDATOS(const rt::Value& aData);
    JTABLA& ZAP();
    bool COMMIT() { return true; }
    bool CLOSE() override { return COMMIT(); }
    bool isTable() const override { return false; }
    std::function<void()> keepPosition() override { return {}; }

    bool GOTOP() override;
    bool GOBOTTOM() override;
    bool GOTO(int64_t n) override;
    bool SKIP(int64_t n = 1) override;
    void GOFORWARD(int64_t n);
    void GOBACKWARD(int64_t n);
    int64_t RECNO() const override { return pos_; }
    int64_t RECNO(int64_t n);
    int64_t ORDERKEYNO() override { return pos_; }
    bool ORDERKEYGOTO(int64_t n) override { return GOTO(n); }
    int64_t ORDERKEYCOUNT() override { return count_; }
    int64_t RECCOUNT() const { return count_; }
    int64_t LASTREC() override { return count_; }
    int64_t COUNT() const { return count_; }
    bool EOF_() const override { return eof_; }
    bool BOF() const override { return bof_; }
    bool DELETED() const override { return false; }
    int INDEXORD() const override { return 1; }
    int SETORDER(int) override { return 1; }
    // A code block receives whole rows; any other key is compared with the first column by
    // the ordinary equality (a text matches what begins with it).
    bool SEEK(const rt::Value& key);
    // Sorts by a column (number, symbol or name), stable: equal values keep their order.
    bool SORT(const rt::Value& column);

    bool APPEND();
    bool INSERT();
    JTABLA& DELETE();
    JTABLA& BORRADESDE(int64_t n);
    bool SUBIR();
    bool BAJAR();

    // Column number of a number, symbol or name (trailing blanks ignored, case counts); 0.
    int FIELDPOS(const rt::Value& column) const;
    // By name, whatever its case or trailing blanks (what grids ask of any table).
    int FIELDPOS(std::string_view name) const override;
    int FIELDPOS(const char* name) const { return FIELDPOS(rt::Value(name)); }
    std::string FIELDNAME(const rt::Value& column) const;
    int FIELDLEN(const rt::Value& column) const;
    int FCOUNT() const override { return columns_; }
    const rt::Value& DBSTRUCT() const { return struct_; }
    const rt::Value& DATA() const { return rows_; }

    rt::Value FIELDGET(int pos) const override { return FIELDGET(rt::Value(pos)); }
    int fieldDecimals(int pos) const override;
    rt::Value FIELDGET(const rt::Value& column) const;
    rt::Value SYMFIELDGET(const rt::Symbol& column) const;
    rt::Value FIELDPUT(int pos, const rt::Value& v) override { return FIELDPUT(rt::Value(pos), v); }
    rt::Value FIELDPUT(const rt::Value& column, const rt::Value& v);
    rt::Value SYMFIELDPUT(const rt::Symbol& column, const rt::Value& v);
    rt::Value XFIELDPUT(int n, const rt::Value& v);
    rt::Value DEFAULTVALUE(const rt::Value& column) const;
    rt::Value EMPTYROW() const;
    rt::Value STRING2USUAL(std::string_view text, int n) const;
    rt::Value USUAL2STRING(const rt::Value& v, int n) const;

    bool SOLOLECTURA() const override { return readOnly_; }
    void SOLOLECTURA(bool on) { readOnly_ = on; }

  private:
    bool holdsRow() const { return pos_ >= 1 && pos_ <= count_; }
    char typeOf(int n) const;
    int symbolPos(const rt::Symbol& s) const;
    void setEmptyFlags();

    rt::Value rows_;
    int64_t pos_ = 1;
    int64_t count_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    rt::Value blankRow_;
    rt::Value struct_;
    std::vector<rt::Symbol> symbols_;
    int columns_ = 0;
    bool readOnly_ = false;
};

// A growing list of numbers: one numeric column "NUMERO".
class JTABLANUM : public JTABLA {
  public:
    JTABLANUM(int length, int decimals);
    // The number in row n; 0 beyond the last row.
    rt::Value NUMERO(int64_t n);
    JTABLANUM& NUEVO(const rt::Value& number);
    int64_t ELEMENTOS() const { return RECCOUNT(); }
};

}  // namespace data
