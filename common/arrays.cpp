/*
 * Searches and edits runtime arrays by 1-based position, splits texts at separators and keeps two
 * process-wide settings, the account digits and the format folder. ABUSCA2 is ABUSCA2DH over the
 * whole array. ADIVPALABRAS and splitLines both rest on splitKeepingEmpty and add their own
 * handling of blank texts and carriage returns. The one-argument XCUENTA reads GDIGITOSCUENTA at
 * each call, so a changed setting affects later codes only.
 */
#include "common/arrays.h"

#include "common/services.h"
#include "platform/runtime/strings.h"

uint16_t GDIGITOSCUENTA = 7;
std::string GSITUACION;

namespace {

// The dashed, dash-dot and dash-dot-dot samples each end on a dash and are 19 characters long: 1 +
// 9 * 2, 9 * 2 + 1 and 6 * 3 + 1.
std::vector<std::string> lineStyles() {
    const std::string dash = "\x97", dot = "\xB7";
    return {
        rt::replicate(dash, 9),
        dash + rt::replicate(" " + dash, 9),
        rt::replicate(dot, 33),
        rt::replicate(dash + dot, 9) + dash,
        rt::replicate(dash + dot + dot, 6) + dash,
    };
}

const common::ResetRegistration resetArrays([] {
    GDIGITOSCUENTA = 7;
    GSITUACION.clear();
});

bool isBlank(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

const std::vector<std::string> GLINEASGRAFICAS = lineStyles();

size_t ABUSCA(const rt::Value& aArray, const rt::Value& xValue) {
    if (!aArray.isArray()) return 0;
    for (size_t i = 1; i <= aArray.len(); ++i)
        if (rt::exactlyEquals(aArray[i], xValue)) return i;
    return 0;
}

size_t ABUSCA2DH(const rt::Value& aRows, const rt::Value& xValue, size_t nCol, size_t nFrom,
                 size_t nTo) {
    if (!aRows.isArray() || nCol == 0) return 0;
    // Row 0 does not exist, so a start of 0 means the first row.
    if (nFrom == 0) nFrom = 1;
    if (nTo > aRows.len()) nTo = aRows.len();
    for (size_t i = nFrom; i <= nTo; ++i) {
        const rt::Value& row = aRows[i];
        // The length test must come before row[nCol], because rows may differ in length.
        if (row.isArray() && row.len() >= nCol && rt::exactlyEquals(row[nCol], xValue)) return i;
    }
    return 0;
}

size_t ABUSCA2(const rt::Value& aRows, const rt::Value& xValue, size_t nCol) {
    return ABUSCA2DH(aRows, xValue, nCol, 1, aRows.len());
}

rt::Value AKILL(const rt::Value& aArray, size_t nPos) {
    // The erase works on the shared elements, so other holders of this array see it too. Position
    // 2 erases offset 1.
    if (aArray.isArray() && nPos >= 1 && nPos <= aArray.len())
        aArray.elements().erase(aArray.elements().begin() + static_cast<ptrdiff_t>(nPos - 1));
    return aArray;
}

std::vector<std::string> ADIVPALABRAS(std::string_view cText, std::string_view cSep) {
    std::vector<std::string> pieces;
    if (isBlank(cText)) return pieces;
    // An empty separator must not reach splitKeepingEmpty: find would match at start each time
    // without advancing, and the loop would never end.
    if (cSep.empty()) return {std::string(cText)};
    return splitKeepingEmpty(cText, cSep);
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines = splitKeepingEmpty(text, "\n");
    // Only one CR goes from each line, so "a\r\r\n" keeps its first CR.
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    return lines;
}

// With "a;;b" and ";" the finds at 1 and 2 give "a" and "", and the rest from 3 gives "b".
std::vector<std::string> splitKeepingEmpty(std::string_view text, std::string_view cSep) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at = text.find(cSep); at != std::string_view::npos; at = text.find(cSep, start)) {
        pieces.emplace_back(text.substr(start, at - start));
        start = at + cSep.size();
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

std::vector<std::vector<std::string>> ADIVPALABRAS2(std::string_view cText,
                                                    std::string_view cRowSep,
                                                    std::string_view cColSep) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& row : ADIVPALABRAS(cText, cRowSep))
        if (!isBlank(row)) rows.push_back(ADIVPALABRAS(row, cColSep));
    return rows;
}

std::string XCUENTA(std::string_view cCode) {
    return XCUENTA(cCode, GDIGITOSCUENTA);
}

// Leading blanks stay, since only the right side is trimmed. With 7 digits "43 " becomes
// "4300000", and "430000012" is cut to "4300000".
std::string XCUENTA(std::string_view cCode, uint16_t digits) {
    if (isBlank(cCode)) return {};
    return rt::padR(rt::rTrim(cCode), digits, '0');
}

std::string PONGSITUACION(std::string cFolder) {
    GSITUACION = cFolder;
    return cFolder;
}

std::string DAMEGSITUACION() {
    return GSITUACION;
}

std::string PRIMERAMAYUSCULA(std::string_view cText) {
    std::string s = rt::lower(cText);
    if (!s.empty()) s[0] = rt::upperChar(s[0]);
    return s;
}

std::string PRIMERAMAYUSCULA1(std::string_view cText) {
    std::string s = rt::allTrim(cText);
    if (!s.empty()) s[0] = rt::upperChar(s[0]);
    return s;
}

const std::vector<std::string>& ALINEASGRAFICAS() {
    return GLINEASGRAFICAS;
}
