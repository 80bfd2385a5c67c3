#pragma once
// Month and week-day names in the user's language, dates in words and month arithmetic.
#include <string>
#include <vector>

#include "platform/gui/field_spec.h"
#include "platform/runtime/date.h"

// Names of the months, element n - 1 for month n (January first). Empty until _TFECHAS runs.
extern std::vector<std::string> GMESES;
// Names of the week days, element n - 1 for day n with Monday = 1 ... Sunday = 7. Empty until
// _TFECHAS runs.
extern std::vector<std::string> GDIAS;

// Fills GMESES and GDIAS from section "FECHAS" of the translation service (keys MES1..MES12,
// DIA1..DIA7). Start-up runs it once, right after the translation service exists.
void _TFECHAS();
// Name of month nMonth; "" when nMonth is not in 1..12 or the names are not loaded.
std::string CMES(int nMonth);
// Week-day name of dDate; "" for the empty date.
std::string CDIA(rt::Date dDate);
// dDate in words, following the translation text "COMO_TEXTO" of section "FECHAS".
std::string FULLDATE(rt::Date dDate);
// dDate moved by nMonths (may be negative), the day lowered until it exists in the target month.
// An empty dDate gives today.
rt::Date SUMAMESES(rt::Date dDate, int nMonths);
// Day 1 of dDate's month; empty for an empty dDate.
rt::Date PRIMERDIAMES(rt::Date dDate);
// Last day of dDate's month; empty for an empty dDate.
rt::Date ULTIMODIAMES(rt::Date dDate);

// The ready-made field description of a date edit: named D8, type "D", length 8, picture "@D".
class D8 : public gui::FIELDSPEC {
  public:
    D8() : FIELDSPEC("D8", "D", 8, 0) { PICTURE("@D"); }
};
