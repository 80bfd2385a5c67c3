#pragma once
// The value modifiers every printed value of a sheet passes through (one letter, "A" to "W"),
// and the system variables: page, date and time ("_X..."), the company's identity ("_VEMP",
// "_ID...") and the labels of the company and general parameters ("_E...", "_G...").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

class SheetOwner;

// A row of a catalogue: {caption, code} of a modifier or {caption, name} of a variable.
struct CatalogueRow {
    std::string caption;
    std::string value;
    friend bool operator==(const CatalogueRow&, const CatalogueRow&) = default;
};

// cText with modifier cCode applied; an unknown code (also "") leaves it unchanged.
std::string FMMODIFICADOR(std::string_view cText, std::string_view cCode);
// The amount written in cText, in Spanish words, with case code cCase ("B", "C", "D").
std::string FMMODIFNUMERO(std::string_view cText, std::string_view cCase);
std::string FMMODIFNUMEROCATALAN(std::string_view cText, std::string_view cCase);
// Date part cCode ("H" to "R") of the date written in cText; cText unchanged when it is no date.
std::string FMMODIFFECHA(std::string_view cText, std::string_view cCode);
// The 23 modifiers {caption, code}, built anew on every call.
std::vector<CatalogueRow> FMMODIFICADORES();
// cLabel marked with the caption of its modifier (from "B" on).
std::string FMMODIFETIQUETA(std::string_view cLabel, std::string_view cCode);

// Page, date and time variables of page nPage of nPages; "" for other names.
std::string FMVALORX(std::string_view cName, int32_t nPage, int32_t nPages);
// True for "_VEMP" and names beginning "_ID".
bool FMSIESVARIABLEID(std::string_view cName);
// The company-identity value, read now; "" for other names.
std::string FMLEEVARIABLEID(std::string_view cName);
// The catalogues of variables {caption, name}: built on first use, kept for the process.
const std::vector<CatalogueRow>& FMVARIABLESX();
const std::vector<CatalogueRow>& FMVARIABLESID();
// The caption of the catalogue row named exactly cName; "" when none is.
std::string FMTITULOVARIABLEX(std::string_view cName);
std::string FMTITULOVARIABLEID(std::string_view cName);

// The printed value of a variable element by its name: company label ("_E"), general label
// ("_G"), page/date/time ("_X"), company identity ("_VEMP", "_ID"), else the owner's
// FMVARIABLE (a value that is not text prints as ""; no owner: "").
std::string variableValue(std::string_view cName, int32_t nPage, int32_t nPages, SheetOwner* owner);

}  // namespace formats
