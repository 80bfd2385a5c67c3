#pragma once
// Number-list texts such as "-3,5-7,9,12-", numbers kept in memory, flag strings of the numbers
// 1 to 63, and the short codes of registered table numbers.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/format.h"
#include "platform/runtime/value.h"

namespace dbf {
class WorkArea;
}

// One comma-separated piece of a number list.
struct NumberListItem {
    enum Kind { Exactly = 1, AndAbove = 2, Range = 3, UpTo = 4 };
    int kind = Exactly;
    int64_t a = 0;  // n, the lower bound, or (UpTo) the upper bound
    int64_t b = 0;  // the upper bound of a Range, else 0
    friend bool operator==(const NumberListItem&, const NumberListItem&) = default;
};
using NumberList = std::vector<NumberListItem>;

// The parsed list in the order typed; nothing when a piece is empty, holds more than one "-",
// is "-" alone, or is a range whose end is below its start.
std::optional<NumberList> CADENANUMEROSCAD2ARRAY(std::string_view cText);
// True when n belongs to the list; an empty list holds nothing.
bool CADENANUMEROSSIESTA(const NumberList& aList, int64_t n);

// What the number-list prompt makes of a typed answer, before asking again on a bad one.
struct NumberListAnswer {
    bool valid = false;
    std::string cleaned;  // the answer without blanks
    NumberList list;      // parsed when valid
};
// Blanks are removed; an empty answer is a valid empty list; anything but digits, "-" and ","
// or a list that does not parse is invalid.
NumberListAnswer numberListAnswer(std::string_view typed);
// The help the prompt shows after a bad answer; cWhat names what is listed.
std::string numberListHelp(std::string_view cWhat);

// A list of numbers in insertion order, held in memory.
class TABLANUMEROS {
  public:
    TABLANUMEROS& NUEVO(double n);
    // The value at 1-based position nPos; 0 outside the list.
    double NUMERO(int64_t nPos) const;
    int64_t ELEMENTOS() const { return static_cast<int64_t>(DB.size()); }
    void ZAP() { DB.clear(); }
    void CERRAR() { DB.clear(); }

    std::vector<double> DB;
};

// What the table-backed lists share: a temporary table opened exclusively, closed with the
// list. Closing leaves the table file for the temporary folder's upkeep.
class TemporaryTableList {
  public:
    virtual ~TemporaryTableList();
    TemporaryTableList(const TemporaryTableList&) = delete;
    TemporaryTableList& operator=(const TemporaryTableList&) = delete;

    // Number of rows; 0 once closed.
    int64_t ELEMENTOS();
    void ZAP();
    void CERRAR();
    // The table's file, in the suite's path form.
    const std::string& FICHERO() const { return file_; }

  protected:
    // Creates and opens the table. Throws rt::RuntimeError when it cannot.
    TemporaryTableList(std::string file, const std::vector<dbf::FieldDef>& structure);

    std::unique_ptr<dbf::WorkArea> db_;
    std::string file_;
};

// A list of numbers in insertion order, kept in a temporary table with the one numeric field
// "NUMERO" (a free "T_" name in GTMP), for lists too long for memory.
class LISTANUMEROS : public TemporaryTableList {
  public:
    // Throws rt::RuntimeError when the table cannot be created.
    LISTANUMEROS(int nLen, int nDec);

    LISTANUMEROS& NUEVO(double n);
    // The value at 1-based position nPos; 0 outside the list or once closed.
    double NUMERO(int64_t nPos);
};

// Rows of the given structure kept in a temporary table (DBFTEMPORAL), indexed on the first
// field under a tag of that field's name.
class LISTAORDENADA : public TemporaryTableList {
  public:
    // Throws rt::RuntimeError when the table cannot be created.
    explicit LISTAORDENADA(const std::vector<dbf::FieldDef>& aStruct);

    // Appends a row, field i taking aValues[i]; the new row becomes current. Missing values,
    // and values of the wrong type, leave their fields blank.
    void NUEVO(const rt::Value& aValues);
    // Adds nAmount to numeric field nField of the current row.
    void SUMA(int nField, double nAmount);
    // Field nField of the current row; nil outside the structure or once closed.
    rt::Value VALOR(int nField) const;
    // Seeks xKey on the first field; the found row becomes current.
    bool BUSCA(const rt::Value& xKey);
    // The table itself, for callers that scan or filter it; nullptr once closed.
    dbf::WorkArea* DBF() { return db_.get(); }

  private:
    int fields_ = 0;
};

// A set of the numbers 1 to 63 as 9 printable characters: character k has the code 32 + the
// flags of the numbers 7(k-1)+1 .. 7k, the lowest number in bit 0.
class CADBIN64 {
  public:
    CADBIN64() = default;
    explicit CADBIN64(std::string_view cText) { LEETEXTO(cText); }
    // Adds n; numbers outside 1..63 are ignored.
    void ACTIVA(int n);
    // Replaces the set by the one coded in cText; a missing character or one below the blank
    // counts as no flags.
    void LEETEXTO(std::string_view cText);
    std::string TEXTO() const;
    // The numbers of the set, ascending.
    std::vector<int> ALISTA() const;

  private:
    std::array<int, 9> cells_{};
};

// Short code of a registered table number, used in names of per-table general parameters;
// "" for a number without one.
std::string CLAVESEGUNDBF(int nTable);
