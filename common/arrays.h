#pragma once
// Exact searches in arrays and arrays of rows, element removal, splitting texts at a separator,
// account codes normalised to the company's subaccount digits, the format location, first
// capitals and the sample texts of the line styles.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/value.h"

// Characters of a subaccount code; 7 at load, set from the company parameters.
extern uint16_t GDIGITOSCUENTA;
// Folder prefix ("" or a path ending in "\") the format tables put before their file names.
extern std::string GSITUACION;
// Sample texts of the five line styles (solid, dash, dot, dash-dot, dash-dot-dot), CP1252.
extern const std::vector<std::string> GLINEASGRAFICAS;

// Exact equality throughout: texts of the same length and bytes (case counts), other values of
// the same kind and value. Positions are 1-based; 0 means not found. A value that is not an
// array, a row that is not an array or is shorter than nCol, never matches.

// First position of aArray whose element equals xValue exactly.
size_t ABUSCA(const rt::Value& aArray, const rt::Value& xValue);
// First row of aRows whose element nCol equals xValue exactly.
size_t ABUSCA2(const rt::Value& aRows, const rt::Value& xValue, size_t nCol);
// ABUSCA2 over rows nFrom to nTo only (0 also when nFrom > nTo; rows beyond the last are not
// scanned).
size_t ABUSCA2DH(const rt::Value& aRows, const rt::Value& xValue, size_t nCol, size_t nFrom,
                 size_t nTo);
// Removes element nPos, the later ones moving up; returns the same (shared) array. A position
// outside the array changes nothing.
rt::Value AKILL(const rt::Value& aArray, size_t nPos);

// The pieces of cText between the occurrences of cSep (any length), untrimmed; a trailing
// separator gives a final empty piece. An empty or blank cText gives no pieces.
std::vector<std::string> ADIVPALABRAS(std::string_view cText, std::string_view cSep);
// The lines of a text split at LF, a CR before it dropped; every line kept, empty ones too, so
// a text ending in a line end gives a final empty line and an empty text one empty line.
std::vector<std::string> splitLines(std::string_view text);
// The pieces of a text between the occurrences of cSep, every one kept: an empty text gives one
// empty piece. REQUIRES: cSep is not empty.
std::vector<std::string> splitKeepingEmpty(std::string_view text, std::string_view cSep);
// cText split into rows at cRowSep (blank rows dropped), each row split at cColSep.
std::vector<std::vector<std::string>> ADIVPALABRAS2(std::string_view cText,
                                                    std::string_view cRowSep,
                                                    std::string_view cColSep);

// The account code with its trailing blanks removed, padded with "0" or cut to GDIGITOSCUENTA
// characters; "" for an empty or blank code.
std::string XCUENTA(std::string_view cCode);
// The same for a given number of subaccount digits.
std::string XCUENTA(std::string_view cCode, uint16_t digits);

// Sets GSITUACION; returns cFolder.
std::string PONGSITUACION(std::string cFolder);
std::string DAMEGSITUACION();

// First character upper case, all the others lower case.
std::string PRIMERAMAYUSCULA(std::string_view cText);
// Surrounding blanks removed, first character upper case, the rest unchanged.
std::string PRIMERAMAYUSCULA1(std::string_view cText);

// GLINEASGRAFICAS (the same array every call).
const std::vector<std::string>& ALINEASGRAFICAS();
