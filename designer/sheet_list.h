#pragma once
// The sheet list's work without its window: the sheets offered to a copy from elsewhere
// (other locations and companies), the number and the cleaned text a copy gets, and the search
// by name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/value.h"

namespace data {
class JSERVER;
class TableProtocol;
}  // namespace data

namespace designer {

// The stored sheet text of a copy made into another type: type "00" (list-report sheets)
// keeps no detail columns, texts or lines of the detail area and only the system variables
// (names beginning "_"); any other type drops the pre-format. Empty lines and lines without
// "=" go; every kept line ends in CR LF.
std::string LIMPIA(std::string_view cText, bool lType00);

// A sheet offered to a copy from elsewhere: where it comes from and its record array
// {record number, TIPO, NUMERO, TEXTO, DATOS}.
struct SheetCandidate {
    std::string label;
    rt::Value record;
};

// Appends the sheets of the table "FormHoja.dbf" in cFolder (only those of type cType when
// lSameType). A folder without that table, or whose table cannot be read, adds nothing and
// answers false.
bool MASHOJAS(std::vector<SheetCandidate>& aList, bool lSameType, std::string_view cType,
              const std::string& cFolder, const std::string& cLabel);

// Everything a copy from elsewhere offers, in order: with lSameType false every sheet of the
// listed table (its position kept), then the common folder (unless the format location is
// it), the standard models and every other company.
std::vector<SheetCandidate> copyCandidates(data::JSERVER* listed, std::string_view cType,
                                           bool lSameType);

// The lowest sheet number 1 to 999 that no sheet of type cType in the table uses; nothing when
// all are used. Leaves the table's position as it was.
std::optional<int32_t> NUMERONUEVA(data::JSERVER& table, std::string_view cType);

// The record of a copy: the candidate's record with the listed type, the number, the name
// "NUEVA_HOJA" around the old one and the text cleaned for the type.
rt::Value copiedRecord(const SheetCandidate& candidate, std::string_view cType, int32_t nNumber);

// Moves to the next record (going round from the end to the top) whose field TEXTO, in
// capitals, holds cText in capitals; false, and the table where it was, when none does.
bool BUSCAHOJA(data::TableProtocol& table, std::string_view cText);

}  // namespace designer
