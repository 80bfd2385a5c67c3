#pragma once
// The database export: every registered table of the open company is dumped into a text data
// file, the installation's template bin\mdb.pyt is filled with the paths involved, and the
// generator runs it to build the database; the script reports through a result file whose
// first character "N" means the database was made.
//
// Data file (CR LF lines, CP1252): per table "TB=" name; "CT=" + three double quotes +
// "CREATE TABLE name ( ", one line per field (8 blanks, name, type, "," but on the last), ")",
// three double quotes; "NC=" count ":" names; "NR=" count; per record one "D" + code + "="
// + value line per field and "CR=". A text value is written on one line unless it holds a
// carriage return or begins with three double quotes: then it opens with three double quotes,
// runs over several lines and ends with CR LF and a line of three double quotes. Inside such
// a value every line after the first that begins with "\" or is three double quotes gets one
// more "\" in front, which the reader takes away; lines end only at CR LF, so a lone LF stays
// inside its line. The template reads exactly this form.
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "merge/xfusion.h"
#include "platform/dbf/format.h"

class QWidget;

namespace merge {

// A text value (after "DB=", without its line end) in the form described above.
std::string textValueLine(std::string_view text);
// The column type of a field in the creation statement; `first` for the table's first field.
std::string dumpColumnType(const dbf::FieldDef& f, bool first);
// The value line of a field, without its line end ("DN=1", "DT=", "DB=text" ...).
std::string dumpValueLine(const dbf::FieldDef& f, const rt::Value& v);

// The database export: dumps the company's tables and has the generator build the database.
class CLACCESS {
  public:
    explicit CLACCESS(JobWaiting waiting = JobWaiting::system());
    // Removes the export's private folder with whatever of the run is left in it.
    ~CLACCESS();
    CLACCESS(CLACCESS&&) noexcept;

    // The whole export; false when no database was chosen or the dump did not complete.
    bool TRABAJA(QWidget* oOwner);
    // The database path asked with the save dialog ("" when none); remembers its folder in
    // the company parameter DIREXPACCESS.
    std::string FICHEROMDB(QWidget* oOwner);
    // Dumps every registered table into cDat (made readable by its owner alone) under the wait
    // window; false when cancelled, when the company cannot be exported (refusal), a table
    // cannot be reopened exclusively or the file cannot be written (after an error box). A
    // dump that did not complete is removed.
    bool GENERADAT(QWidget* oOwner, std::string_view cDat);
    // The block of table nTabla. Throws the table layer's rt::RuntimeError when it cannot be
    // reopened exclusively.
    void GENERAUNO(std::ostream& oFichero, int nTabla);
    // Fills the template, runs it with the generator and reads the result; true when the
    // database was made. A template that fails its check, a failed run or a result that does
    // not begin with "N" shows "ERROR_GENERANDO_EL_FICHERO" with the result's text. The
    // template builds beside cMdb and replaces it only when complete, so a failure leaves the
    // old database, and removes what exports that died left there. Whatever the outcome, cDat
    // and every temporary file of the run are removed, the private folder with them.
    bool CREAMDB(QWidget* oOwner, std::string_view cMdb, std::string_view cDat);

    // "QUB" + the company number in three digits + ".mdb".
    static std::string defaultName();

    // A free name with extension ext in this export's own folder of the installation's tmp
    // folder, which only its owner can enter and which CREAMDB removes with everything in it.
    // The first call makes the folder, and first removes the folders that exports which died
    // left. Throws rt::RuntimeError when the folder cannot be made.
    std::string privateFile(std::string_view ext);
    // Why the open company cannot be exported (none is open, its number is not 1 to 999 or
    // its folder is missing), in Spanish; nullopt when it can.
    static std::optional<std::string> refusal();

  private:
    class RunFolder;

    JobWaiting waiting_;
    std::unique_ptr<RunFolder> run_;
};

}  // namespace merge
