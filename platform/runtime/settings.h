#pragma once
// The run time's process settings that string, number and date functions depend on. One context
// object instead of scattered globals: tests change it through settings() and put it back with
// resetSettings().
#include <string>

namespace rt {

enum class DateFormat { British /* dd/mm/yyyy */, American /* mm/dd/yyyy */, Ansi /* yy.mm.dd */ };

struct Settings {
    bool exact = false;    // SET EXACT: "ABC" = "AB" is true while off
    bool century = false;  // four-digit years in dtoc/ctod and date pictures
    DateFormat dateFormat = DateFormat::British;
    int epoch = 1950;        // two-digit years read in [epoch, epoch + 99]
    char decimalSep = '.';   // shown decimal point
    char thousandSep = ',';  // shown thousands separator
    int decimals = 2;        // SET DECIMALS
    bool fixed = false;      // SET FIXED
    bool deleted = true;     // SET DELETED: hide deleted records in navigation
    bool exclusive = true;   // tables open exclusively unless shared use is asked for
    bool ansi = true;        // table text is ANSI: no OEM translation on read/write
    bool errorLog = false;   // unhandled errors appended to the error log
};

Settings& settings();
// Back to the defaults above; the one reset point tests use.
void resetSettings();

}  // namespace rt
