#pragma once
// Option bands: named rows of toolbar buttons that a person puts together from the options of
// the main menu. Two tables of one layout hold them, the standard bands of the installation
// (bin\bandas.dbf) and the person's own (bandas.dbf in the common folder); the bands in use are
// a code string kept with the current user. This is the headless side: reading and writing the
// tables, the content lines, the code string, and the choice of the bands in use.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/value.h"
#include "windows/menu.h"

class QWidget;

namespace windows {

// One band of a table: name (trailing blanks dropped), number, content, and the record it
// came from, so changes land on that record even when deleted ones wait to be packed.
struct BandRow {
    std::string name;
    int32_t number = 0;
    std::string content;
    int64_t record = 0;
    friend bool operator==(const BandRow&, const BandRow&) = default;
};

// An option a band may hold, and a band's button when it carries the band's caption and
// picture (captionInUse, pictureInUse).
struct OptionRow {
    int32_t option = 0;   // NBASE
    int32_t picture = 0;  // default picture, NICON
    std::string tip;
    std::string caption;  // default caption, CROTULO
    int32_t command = 0;  // the menu command the button sends
    std::string captionInUse;
    int32_t pictureInUse = 0;
    friend bool operator==(const OptionRow&, const OptionRow&) = default;
};

// One row per recorded option of the main menu, in the menu's order.
std::vector<OptionRow> optionCatalogue(const std::vector<TBEntry>& atb);
// A band's content as its buttons: empty lines, lines of more than three fields, options at or
// below 0 or unknown are skipped; an empty caption or picture 0 keeps the option's default.
std::vector<OptionRow> contentToRows(const std::string& content,
                                     const std::vector<OptionRow>& catalogue);
// Buttons back to content: three fields a line, defaults left empty, CR LF after each.
std::string rowsToContent(const std::vector<OptionRow>& rows);

// An option row as the dialogs hand it over in GR_DATOS: the eight elements, element 4 empty.
rt::Value optionRowValue(const OptionRow& row);
// The row of such an array; elements missing or of another type read as empty.
OptionRow optionRowOf(const rt::Value& v);

// "B" and three digits for a standard band, "C" for a user band.
std::string bandCode(bool standard, int32_t number);

// The lowest band number 1..999 no row uses; nothing when all are taken.
std::optional<int32_t> lowestFreeBandNumber(const std::vector<BandRow>& rows);

// The code string with `code` added once at the end (lOn) or every occurrence removed.
std::string switchBandCode(const std::string& cUsed, const std::string& code, bool lOn);

// A band in use: standard or user band, and its position (from 1) in that list.
struct UsedBand {
    bool standard = false;
    int position = 0;
    friend bool operator==(const UsedBand&, const UsedBand&) = default;
};

// The option bands: reading and writing the band tables and choosing the bands in use.
class CLBANDAS {
  public:
    // The band rows of one table, in record order; empty when the file does not exist.
    static std::vector<BandRow> LEEBANDASTIPO(const std::string& cFile);
    CLBANDAS& LEEBANDASUSADAS(const std::string& cUsed);
    // Reads both tables (making the user table when missing) and decodes cUsed.
    CLBANDAS& LEEBANDAS(const std::string& cUsed);
    std::string ROTULOBANDASUSADAS() const;
    // The bands in use chosen from a multiple-choice list: user bands first, then standard
    // ones; cUsed unchanged when nothing is ticked.
    std::string ELIGE(QWidget* oOwner, const std::string& cUsed);

    // The table files: installation root + "bin\bandas.dbf", common folder + "bandas.dbf".
    static std::string standardTable();
    static std::string userTable();
    // Makes the user table: a copy of the standard one, emptied, or, without a standard table,
    // a new table of the band layout.
    static void createUserTable();
    // An empty table of the band layout (NOMBRE C 40, NUMERO N 3, CONTENIDO memo) at cFile.
    static void createBandTable(const std::string& cFile);
    // Appends bands (name, number, content) at the end of the table cFile.
    static void appendBands(const std::string& cFile, const std::vector<BandRow>& bands);

    std::vector<BandRow> ABANDASESTANDAR;
    std::vector<BandRow> ABANDASCREADAS;
    std::vector<UsedBand> ABANDASUSADAS;
};

}  // namespace windows
