#pragma once
// The job key file: the temporary table through which every job hands its parameters and merge
// keys to the built-in merger or to a program outside. One record per job parameter (CLASE
// "C") or data key ("D"); names upper case, texts of up to 128 characters, numbers with four
// decimals and the decimals they are shown with.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/jserver.h"
#include "platform/dbf/format.h"

namespace merge {

// The table's layout, in field order: CLASE C1, NOMBRE C30, TIPO C1, NUMERO N16.4,
// DECIMALES N1, TEXTO C128.
const std::vector<dbf::FieldDef>& keyFileStructure();

// The job key table: one record per job parameter or merge key, its fields read by name.
class FFUSION : public data::JSERVER {
  public:
    // Opens the key table at cFile (Windows form) as every table opens.
    explicit FFUSION(std::string_view cFile);

    // The fields of the current record; texts as stored, with their trailing blanks.
    std::string CLASE() const;
    std::string NOMBRE() const;
    std::string TIPO() const;
    double NUMERO() const;
    int DECIMALES() const;
    std::string TEXTO() const;
};

// A job key file: its temporary table's path and the table open on it.
class CLFUSIONFICHERO {
  public:
    // A new empty key table under a free temporary name (DBFTEMPORAL), open as DB. Throws the
    // table layer's rt::RuntimeError when it cannot be created or opened.
    CLFUSIONFICHERO();

    // An existing, closed key table (for readers that did not write it).
    explicit CLFUSIONFICHERO(std::string cNombre) : CNOMBRE(std::move(cNombre)) {}

    // Opens CNOMBRE again as a new DB. REQUIRES: the previous DB was closed.
    void REABRIR();

    std::string CNOMBRE;  // full path of the table, Windows form
    std::unique_ptr<FFUSION> DB;
};

}  // namespace merge
