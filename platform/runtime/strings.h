#pragma once
// The run time's string and number functions over CP1252 byte strings. Positions are 1-based
// as in the original; out-of-range arguments give the result the original gave (usually ""),
// never an exception.
#include <string>
#include <string_view>

#include "platform/runtime/value.h"

namespace rt {

// STR(n, width, decimals). width < 0: 10 (+ decimals + 1 when decimals > 0); decimals < 0: the
// decimals setting for floats, 0 for integers. Right-aligned; asterisks when it does not fit.
// Decimals are written with the decimal separator of the settings. A leading zero is dropped
// rather than overflow (STR(0.5, 3, 2) = ".50").
// A width given without decimals rounds to an integer (STR(3.7, 5) = "    4"), as the original.
std::string str(double n, int width = -1, int decimals = -1);
// Added: STR of a Value, telling integers (no decimals by default) from floats (the decimals
// setting); a non-numeric value gives "".
std::string str(const Value& v, int width = -1, int decimals = -1);
// Added: |n| rounded half away from zero to `decimals` places in plain form: "-" when negative,
// "." as decimal point whatever the settings, no blanks, no thousands ("-1234.50"). "-0.00" is
// written "0.00".
std::string fixedText(double n, int decimals);
// Added: the shortest text of a number (as the run time writes a float in messages): no blanks,
// no trailing zero decimals, the decimal separator of the settings ("12.5", "3", "0.1").
std::string shortestText(double n);
// STRZERO: STR padded on the left with zeros (the sign stays in front).
std::string strZero(double n, int width, int decimals = 0);
// VAL: the leading number of the text, "." as decimal point whatever the settings; 0 if none.
double val(std::string_view s);
// Decimals written in a VAL() text ("12.50" -> 2), as the run time keeps them for display.
int valDecimals(std::string_view s);

std::string padR(std::string_view s, size_t n, char fill = ' ');
std::string padL(std::string_view s, size_t n, char fill = ' ');
std::string padC(std::string_view s, size_t n, char fill = ' ');
std::string allTrim(std::string_view s);
std::string rTrim(std::string_view s);
std::string lTrim(std::string_view s);
// UPPER/LOWER over CP1252 letters, accented ones included ("ñ" <-> "Ñ", "ÿ" -> "Ÿ").
std::string upper(std::string_view s);
std::string lower(std::string_view s);
char upperChar(char c);
// UPPER over `n` bytes where they lie: eight plain ASCII bytes at a time (an index key of a
// name is mostly those), any other byte as upperChar() does.
void upperInPlace(char* s, size_t n);
char lowerChar(char c);
// SUBSTR(s, start, len): start 1-based; start < 0 counts from the end as the run time does and
// 0 is the first character; len < 0 (the default) runs to the end.
std::string subStr(std::string_view s, int64_t start, int64_t len = -1);
std::string left(std::string_view s, int64_t n);
std::string right(std::string_view s, int64_t n);
// AT/RAT: 1-based position of needle in haystack, 0 when absent or needle is empty.
size_t at(std::string_view needle, std::string_view haystack);
size_t rat(std::string_view needle, std::string_view haystack);
// STRTRAN: replace every occurrence (count < 0) or the first count from the start-th.
std::string strTran(std::string_view s, std::string_view from, std::string_view to, int start = 1,
                    int count = -1);
std::string replicate(std::string_view s, size_t n);
std::string space(size_t n);
// Added: the bytes with every one outside the URI unreserved set (letters, digits, "-._~") and
// outside `keep` written as %XX, upper-case hex.
std::string percentEncode(std::string_view bytes, std::string_view keep = {});
// Added: CP1252 text made safe inside an HTML element or a quoted attribute: "&", """, "<", ">"
// as entities, and the euro byte 0x80 as "&#128;" (pages declared iso-8859-1, where 0x80 is no
// character of its own).
std::string htmlEscape(std::string_view text);
bool isDigit(char c);
bool isAlpha(char c);  // CP1252 letters, accented ones included
// EMPTY(): nil, .F., 0, empty date, empty array, or a string of blanks, CR, LF and tabs only.
bool empty(const Value& v);
// Text form of any value as the run time shows it in messages (AsString).
std::string asText(const Value& v);

// Integer round half away from zero to `decimals` places (ROUND()).
double round(double n, int decimals);

// TRANSFORM(value, picture): the picture formatter the masked edit, the grid and the reports
// rely on. "@" functions (@!, @E, @Z, @R, @B, @C, @X, @(, @D, @K ...) followed by a blank and a
// template of one character per position (9 # . , ! A N X L Y and literals). Numbers overflowing
// the template show asterisks.
// Numbers: "." and "," of the template show the decimal and thousands separators of the
// settings, "@E" always European ones ("1.234,50"); "$" and "*" fill leading blanks; "@Z" blanks
// a zero, "@B" left-aligns, "@(" and "@)" put a negative number in brackets, "@X" writes " DB"
// after it instead of the sign, "@C" " CR" after a positive one; "@D" lays the digits out in
// the date format. Texts: one character per template position, "!" upper-cases, literals stand
// in for characters unless "@R" inserts them. Dates: the date format ("@E" day/month/year).
// Logicals: "T"/"F", "Y"/"N" at "Y" positions. Other values give "".
std::string transform(const Value& v, std::string_view picture);

}  // namespace rt
