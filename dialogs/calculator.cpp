/*
 * Implements a tape calculator apart from its window: typed text goes into the entry field, and a
 * command letter turns it into a step of arithmetic recorded as rows of a table. The pending
 * operation, the amount and the total are each held as live fields, the last two both as numbers
 * and as shown texts, and they match the last tape row, which is why a saved tape or an earlier
 * row is enough to resume from. Memory, currency conversion and formulas work beside the tape and
 * hand their results back through the entry. Construction loads the initial state; loading a state
 * file afterwards replaces it.
 */
#include "dialogs/calculator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "common/arrays.h"
#include "common/numbers.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"

namespace dialogs {

namespace {

// Separates the three fields of a tape row in the state file. It is one byte in CP1252, written as
// an escape so that the encoding of the source cannot change it.
constexpr char kMiddleDot = '\xB7';
constexpr int kOperationWidth = 5;
constexpr int kAmountWidth = 20;

// Read from the setting at each call, so a changed decimal sign takes effect at once. An empty
// setting counts as a comma.
char separator() {
    return GSIGNODECIMAL.empty() ? ',' : GSIGNODECIMAL[0];
}

// A text made with "." as decimal point, shown with the user's separator.
std::string withSeparator(std::string text) {
    std::replace(text.begin(), text.end(), '.', separator());
    return text;
}

// "-0", "-0.00": a minus in front of nothing but zeros is dropped.
void dropNegativeZero(std::string& text) {
    // The search starts at 1 to pass over the minus itself: "-0.00" finds nothing else and loses
    // its sign, "-0.05" finds the 5 and keeps it.
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
}

// The order of the columns is the one the numbered FIELDPUT and FIELDGET calls rely on. Amounts
// are character fields, so the tape keeps them as they were shown; the 18 characters VAL2STR
// allows fit in 20.
rt::Value tapeStructure() {
    return rt::Value::array({rt::Value::array({"OPERACION", "C", kOperationWidth, 0}),
                             rt::Value::array({"IMPORTE", "C", kAmountWidth, 0}),
                             rt::Value::array({"TOTAL", "C", kAmountWidth, 0})});
}

bool isOneOf(char c, std::string_view set) {
    return set.find(c) != std::string_view::npos;
}

}  // namespace

// --- entry field

void CalcEntry::INSERTA(char c) {
    if (c == '.' || c == ',') {
        if (text.find(separator()) != std::string::npos) return;
        // Whichever key was used, the text holds the user's sign, the one valueOf looks for.
        c = separator();
    }
    const int size = static_cast<int>(text.size());
    // The selection may have been made backwards or reach past a text that has since become
    // shorter, so its ends are ordered and clamped before they cut the string.
    const int s = std::clamp(std::min(selStart, selFinish), 0, size);
    const int f = std::clamp(std::max(selStart, selFinish), 0, size);
    // With "1234", a selection from 1 to 3 and the key 9, the text becomes "194", the caret 2 and
    // curPos 3.
    text = text.substr(0, static_cast<size_t>(s)) + c + text.substr(static_cast<size_t>(f));
    selStart = selFinish = s + 1;
    curPos = s + 2;
}

void CalcEntry::BORRACARACTER() {
    if (text.empty()) return;
    const int size = static_cast<int>(text.size());
    const int s = std::clamp(std::min(selStart, selFinish), 0, size);
    const int f = std::clamp(std::max(selStart, selFinish), 0, size);
    int caret = s;
    if (s < f) {
        text.erase(static_cast<size_t>(s), static_cast<size_t>(f - s));
    } else if (s > 0) {
        // Without a selection the character before the caret goes; with the caret at 0 neither
        // branch runs and the text stays.
        text.erase(static_cast<size_t>(s - 1), 1);
        caret = s - 1;
    }
    selStart = selFinish = caret;
    curPos = caret + 1;
}

void CalcEntry::CAMBIASIGNO() {
    if (text.find('-') != std::string::npos)
        std::erase(text, '-');
    else
        text.insert(text.begin(), '-');
    RESET();
}

void CalcEntry::BORRA() {
    text.clear();
    selStart = selFinish = 0;
    curPos = 1;
}

void CalcEntry::RESET() {
    // The clamp matters after the text shrinks: "-5" with curPos 3 becomes "5" when its sign is
    // removed, and the caret lands on 1 instead of 2. curPos itself is not rewritten.
    selStart = selFinish = std::clamp(curPos - 1, 0, static_cast<int>(text.size()));
}

void CalcEntry::HARDRESET() {
    curPos = static_cast<int>(text.size()) + 1;
    selStart = selFinish = static_cast<int>(text.size());
}

void CalcEntry::setText(std::string t) {
    text = std::move(t);
    HARDRESET();
}

ScreenRect calculatorPlacement(int W, int H, int w, int h, const std::optional<ScreenRect>& edit) {
    if (!edit) return {(W - w) / 2, (H - h) / 2, w, h};
    if (H <= 760) return {edit->x, edit->y, w, h};
    // A window that would pass the right edge is moved left until it touches it: with W 1920, w
    // 300 and an edit at 1700, x becomes 1620.
    const int x = edit->x + w > W ? W - w : edit->x;
    // With h 400, an edit at y 500 puts the calculator at 100, above it; an edit at y 300 and 24
    // high puts it at 324, just below.
    const int y = edit->y >= h ? edit->y - h : edit->y + edit->height;
    return {x, y, w, h};
}

// --- numbers

CalculatorCore::CalculatorCore() {
    // The explicit string_view picks the overload that takes bytes, so no file is opened here.
    LEEDB(std::string_view(), false);
}

// With 0 to 4 decimals the number is rounded to that many; otherwise it is written with twelve
// decimals and trimmed to those it needs. Callers must expect "" for a number that is too long,
// and valueOf reads that back as 0.
std::string CalculatorCore::VAL2STR(long double n) const {
    if (!std::isfinite(n)) return std::string();
    char buffer[512];
    std::string text;
    if (NUMDECIMALES >= 0 && NUMDECIMALES <= 4) {
        // Half away from zero by the suite's one rule, which absorbs the binary error of the
        // typed amounts: rounded here, 2,675 showed 2,67 and 1,005 1,00.
        const long double rounded = rt::round(static_cast<double>(n), NUMDECIMALES);
        std::snprintf(buffer, sizeof buffer, "%.*Lf", NUMDECIMALES, rounded);
        text = buffer;
        dropNegativeZero(text);
        if (text.size() > 18) return std::string();
        return withSeparator(text);
    }
    std::snprintf(buffer, sizeof buffer, "%.12Lf", n);
    text = buffer;
    dropNegativeZero(text);
    if (text.size() > 28) return std::string();
    if (text.find('.') != std::string::npos) {
        // A lone 1 in the twelfth decimal is taken as binary residue: "0.300000000001" is cut to
        // "0.3000", and the loop below leaves "0.3".
        if (text.ends_with("00000001")) text.resize(text.size() - 8);
        // The decimal point stops this loop, so the zeros of a whole number survive:
        // "100.000000000000" becomes "100." and then "100".
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    if (text.size() > 18) {
        // Only decimals may be cut to make a number fit. 411522.333333333333 has 19 characters and
        // loses its last 3, while a whole part of 18 or more digits gives "".
        if (text.find('.') == std::string::npos || text.find('.') >= 18) return std::string();
        text.resize(18);
    }
    return withSeparator(text);
}

// Reading stops at the first character that does not belong, and what came before it counts. With
// a comma as decimal sign and a point for thousands, "1.234,5" gives 1234.5.
double CalculatorCore::valueOf(std::string_view text) {
    size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return 0;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
    std::string plain;
    bool point = false;
    const char sep = separator();
    const char thousands = GSIGNOMILES.empty() ? '\0' : GSIGNOMILES[0];
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            plain += c;
        } else if (c == sep && !point) {
            // The number is rebuilt with "." because strtod is given that form, whatever sign the
            // user has chosen.
            plain += '.';
            point = true;
        } else if (c != thousands || c == sep) {
            // A second decimal sign ends the number; a thousands mark reaches neither branch and
            // is skipped.
            break;
        }
    }
    if (plain.empty() || plain == ".") return 0;
    const double v = std::strtod(plain.c_str(), nullptr);
    return negative ? -v : v;
}

std::string CalculatorCore::plainText(double n) {
    std::string text = rt::shortestText(n);
    // shortestText follows the runtime's own decimal setting, which may differ from the
    // calculator's sign.
    std::replace(text.begin(), text.end(), rt::settings().decimalSep, separator());
    return text;
}

std::string CalculatorCore::fixedShown(double n) const {
    const std::string text = rt::fixedText(n, NUMDECIMALES);
    // Unlike VAL2STR, a number that is too long shows as asterisks here. Its value is kept apart,
    // so a setting with fewer decimals can bring the digits back.
    if (text.size() > 16) return std::string(16, '*');
    return withSeparator(text);
}

// --- the tape

void CalculatorCore::appendRow(std::string_view operation, std::string_view amount,
                               std::string_view total) {
    // A full tape takes the new line over its last row.
    if (!TABLAHISTORICO.APPEND()) TABLAHISTORICO.GOBOTTOM();
    TABLAHISTORICO.FIELDPUT(1, std::string(operation));
    TABLAHISTORICO.FIELDPUT(2, std::string(amount));
    TABLAHISTORICO.FIELDPUT(3, std::string(total));
    tapeChanged = true;
}

void CalculatorCore::appendBlankRow() {
    appendRow(rt::space(kOperationWidth), rt::space(kAmountWidth), rt::space(kAmountWidth));
}

// Each row carries an amount and the key pressed after it, which is applied to the next amount.
// For 5 + 3 = the rows are "+" with 5 and 5, "=" with 3 and 8, and a result row with 8, which then
// serves as first amount if another operation key follows.
void CalculatorCore::CALCULA(char op) {
    // The branch that replaces an operation writes into the current row, so the tape must stand on
    // its last one.
    TABLAHISTORICO.GOBOTTOM();
    // The entry is formatted and read back, so the sum uses the amount the tape shows: with two
    // decimals, 2,675 enters as 2,68.
    const std::string L = VAL2STR(valueOf(ENTRADA.text));
    const double A = valueOf(L);
    const bool noPending = rt::allTrim(OPERACIONPENDIENTE).empty();
    const bool zero = ESCERO(A);
    const bool noLine = TEXTOIMPORTE.empty();
    const std::string sop(1, op);
    const bool ending = isOneOf(op, "=%I");
    bool operationLine = false;
    bool resultLine = false;
    std::string W;

    if (noPending) {
        // With no operation pending, a closing key has no first amount to work on. The entry is
        // left as typed, so 5 followed by = keeps the 5.
        if ((noLine && zero) || ending) {
            PONBIEN();
            return;
        }
        // An operation key right after a result carries on from it, the result having been left in
        // the amount.
        if (zero) {
            VALORTOTAL = VALORIMPORTE;
            TEXTOTOTAL = TEXTOIMPORTE;
        } else {
            TEXTOIMPORTE = L;
            VALORIMPORTE = A;
            VALORTOTAL = A;
            TEXTOTOTAL = L;
        }
        OPERACIONPENDIENTE = sop;
        operationLine = true;
    } else if (zero) {
        if (TEXTOTOTAL.empty() && op == '=') {
            PONBIEN();
            return;
        }
        // A second operation key without an amount replaces the first one on the tape.
        TABLAHISTORICO.FIELDPUT(1, sop);
        tapeChanged = true;
        OPERACIONPENDIENTE = sop;
        if (op != '=') {
            PONBIEN();
            return;
        }
        // Closing without a second amount, as in 5 + =, turns the last row's key into "=" and
        // gives the total so far as the result.
        resultLine = true;
    } else {
        if (TEXTOIMPORTE.empty() && op == '=') {
            PONBIEN();
            return;
        }
        const long double T0 = VALORTOTAL;
        const long double a = A;
        long double T = T0;
        // The pending text is not empty in this branch, but one taken from the tape or the state
        // file can be padded with blanks.
        const char pending = rt::allTrim(OPERACIONPENDIENTE)[0];
        // Besides returning the percentage it sets W, which takes the place of the total on the
        // row. 200 + 10 % writes "%" with 10 and 20, then a result row with 220.
        auto percentage = [&] {
            const long double P = (T0 * a) / 100;
            W = VAL2STR(P);
            return P;
        };
        switch (pending) {
            case '+':
                T = op == '%'   ? T0 + percentage()
                    : op == 'I' ? (ESCERO(T0) ? T0 : ((a - T0) * 100) / T0)
                                : T0 + a;
                break;
            case '-':
                // The divisor is the new amount, so 80 and then 100 give 20. It cannot be zero,
                // because amounts within kZero of zero took the branch above.
                T = op == '%' ? T0 - percentage() : op == 'I' ? ((a - T0) * 100) / a : T0 - a;
                break;
            case 'x':
                T = op == '%'   ? percentage()
                    : op == 'I' ? (ESCERO(T0) ? T0 : (a - T0) / T0)
                                : T0 * a;
                break;
            case '/':
                T = op == 'I' ? (a - T0) / a : T0 / a;
                break;
            default:
                break;
        }
        TEXTOTOTAL = VAL2STR(T);
        OPERACIONPENDIENTE = sop;
        // The total keeps its unrounded value while its text is rounded. With two decimals, 10 / 3
        // x 3 = passes through 3,33 on the tape and still ends at 10,00.
        VALORTOTAL = static_cast<double>(T);
        VALORIMPORTE = A;
        TEXTOIMPORTE = L;
        operationLine = true;
        resultLine = ending;
    }

    if (operationLine) appendRow(OPERACIONPENDIENTE, TEXTOIMPORTE, W.empty() ? TEXTOTOTAL : W);
    if (resultLine) {
        OPERACIONPENDIENTE.clear();
        appendRow(rt::space(kOperationWidth), TEXTOTOTAL, "");
        // The result moves to the amount and the total text is emptied, which PONBIEN and the next
        // operation key take as a finished sum. VALORTOTAL keeps its number, so the memory keys
        // can still use it.
        TEXTOIMPORTE = TEXTOTOTAL;
        TEXTOTOTAL.clear();
        VALORIMPORTE = valueOf(TEXTOIMPORTE);
    }
    ENTRADA.text.clear();
    ENTRADA.RESET();
    PONBIEN();
}

CalcExit CalculatorCore::OPERACION(std::string_view letter) {
    const std::string l = rt::upper(letter);
    if (l.size() != 1) return CalcExit::None;
    switch (l[0]) {
        case '+':
        case '-':
        case '/':
        case '=':
        case '%':
            CALCULA(l[0]);
            break;
        case 'X':
        case '*':
            // Both keys become the lower-case x that the switch in CALCULA and the saved tapes
            // use.
            CALCULA('x');
            break;
        case 'I':
            CALCULA('I');
            break;
        case 'C':
            ENTRADA.BORRA();
            break;
        case 'A':
            INICIALIZAR();
            break;
        case 'H':
            BORRARHISTORICO();
            break;
        case 'R':
            MEMORIA("MR");
            break;
        case 'M':
            // Clearing first turns the addition into a store: with 50 in memory and 7 in the
            // entry, the memory ends at 7.
            VALORMEMORIA = 0;
            MEMORIA("MMAS");
            break;
        case 'G':
            return CalcExit::Grabar;
        case 'S':
            return CalcExit::Salir;
        default:
            break;
    }
    return CalcExit::None;
}

void CalculatorCore::MIRADECIMALES() {
    const auto at = std::find(LISTADECIMALES.begin(), LISTADECIMALES.end(), NUMDECIMALES);
    // Goes round from -1 through 0 to 4 and back to -1; a value not in the list also goes to the
    // first.
    NUMDECIMALES = (at == LISTADECIMALES.end() || at + 1 == LISTADECIMALES.end())
                       ? LISTADECIMALES.front()
                       : *(at + 1);
    PONDECIMALES();
}

void CalculatorCore::PONDECIMALES() {
    if (NUMDECIMALES < 0 || NUMDECIMALES > 4) {
        decimalesShown = "D:?";
        return;
    }
    decimalesShown = "D:" + std::to_string(NUMDECIMALES);
    // The texts are made again from the stored numbers, not from the old texts, so a total of
    // 2.567 shown with one decimal gets its digits back when three are chosen.
    if (!TEXTOIMPORTE.empty()) TEXTOIMPORTE = fixedShown(VALORIMPORTE);
    if (!TEXTOTOTAL.empty()) {
        TEXTOTOTAL = fixedShown(VALORTOTAL);
        resultadoShown = TEXTOTOTAL;
    }
}

void CalculatorCore::MEMORIA(std::string_view what) {
    if (what == "MR") {
        ENTRADA.setText(VAL2STR(VALORMEMORIA));
    } else if (what == "MC") {
        VALORMEMORIA = 0;
        PONMEMORIA();
    } else if (what == "MMAS" || what == "MMENOS") {
        double amount = valueOf(ENTRADA.text);
        // An empty or zero entry stands for the running total, which still holds the result after
        // "=".
        if (ESCERO(amount)) amount = VALORTOTAL;
        VALORMEMORIA += what == "MMAS" ? amount : -amount;
        PONMEMORIA();
    }
}

void CalculatorCore::PONMEMORIA() {
    memoriaShown = ESCERO(VALORMEMORIA) ? " " : VAL2STR(VALORMEMORIA) + " ";
}

void CalculatorCore::CONVMONEDA(bool toFirst) {
    double amount = valueOf(ENTRADA.text);
    // The first amount that is not zero is converted: the entry, then the total, then the line's
    // amount. The result goes only into the entry, so the tape does not change until an operation
    // key is pressed.
    if (ESCERO(amount)) amount = valueOf(TEXTOTOTAL);
    if (ESCERO(amount)) amount = valueOf(TEXTOIMPORTE);
    if (ESCERO(amount)) return;
    ENTRADA.setText(VAL2STR(toFirst ? EUROPTS(amount) : PTSEURO(amount)));
}

void CalculatorCore::INICIALIZAR() {
    // This test must come before the amount is cleared. While a sum is under way the typed entry
    // survives the first reset, and a second one clears it. The memory is not touched.
    if (TEXTOIMPORTE.empty()) ENTRADA.BORRA();
    TEXTOIMPORTE.clear();
    VALORIMPORTE = 0;
    OPERACIONPENDIENTE.clear();
    VALORTOTAL = 0;
    TEXTOTOTAL.clear();
    appendBlankRow();
    resultadoShown.clear();
    operacionShown.clear();
}

void CalculatorCore::BORRARHISTORICO() {
    TABLAHISTORICO.ZAP();
    // Puts back the leading blank rows that the state file leaves out and that the saving code
    // counts on.
    for (int i = 0; i < kLeadingRows; ++i)
        appendBlankRow();
    TABLAHISTORICO.GOBOTTOM();
    INICIALIZAR();
}

void CalculatorCore::PONBIEN() {
    // While a sum is open the total is shown; after a result, or before a first operation, the
    // total text is empty and the amount stands in.
    resultadoShown = TEXTOTOTAL.empty() ? TEXTOIMPORTE : TEXTOTOTAL;
    operacionShown = OPERACIONPENDIENTE;
    tapeChanged = true;
}

bool CalculatorCore::volverA(int64_t nRow) {
    if (nRow <= 8 || nRow > TABLAHISTORICO.LASTREC()) return false;
    // The later rows are dropped for good, so the chosen one becomes the last and the live fields
    // are rebuilt from its texts. The numbers therefore come back with the decimals that were
    // shown.
    TABLAHISTORICO.BORRADESDE(nRow + 1);
    TABLAHISTORICO.GOBOTTOM();
    // Blank rows hold padded blanks; the texts of a line never end in blanks.
    TEXTOTOTAL = rt::rTrim(rt::asText(TABLAHISTORICO.FIELDGET(3)));
    TEXTOIMPORTE = rt::rTrim(rt::asText(TABLAHISTORICO.FIELDGET(2)));
    OPERACIONPENDIENTE = rt::asText(TABLAHISTORICO.FIELDGET(1));
    VALORIMPORTE = valueOf(TEXTOIMPORTE);
    VALORTOTAL = valueOf(TEXTOTOTAL);
    PONBIEN();
    return true;
}

std::string CalculatorCore::textoAEntregar() const {
    if (!ENTRADA.text.empty()) return ENTRADA.text;
    return TEXTOTOTAL.empty() ? TEXTOIMPORTE : TEXTOTOTAL;
}

// --- formulas

void CalculatorCore::FUNCION(int n) {
    if (n == 0) {
        for (int k = 2; k <= 6; ++k)
            enabled_[static_cast<size_t>(k)] = !FORMULAS[static_cast<size_t>(k)].empty();
        return;
    }
    if (n < 2 || n > 6 || SIEDITANDOFORMULAS) return;
    const std::string& F = FORMULAS[static_cast<size_t>(n)];
    if (F.empty()) return;
    std::string V = ENTRADA.text;
    if (V.empty()) V = TEXTOTOTAL;
    if (V.empty()) V = TEXTOIMPORTE;
    // Without a value, a formula such as TOTAL*2 would be left with nothing before the sign, so 0
    // is put in.
    if (V.empty() && F.find("TOTAL") != std::string::npos) V = "0";
    std::replace(V.begin(), V.end(), separator(), '.');
    const rt::Value R = FUNCIONEVALUA(n, V);
    // The evaluator's array counts from 1: a type letter, then the value. Only "N" with a number
    // is accepted.
    const bool number = R.isArray() && R.len() >= 2 && R[1].isString() && R[1].asString() == "N" &&
                        R[2].isNumeric();
    const double value = number ? R[2].asNumber() : 0;
    // A division by zero gives no number either.
    if (number && std::isfinite(value) && !ESCERO(value))
        ENTRADA.setText(VAL2STR(value));
    else
        ENTRADA.BORRA();
    ENTRADA.HARDRESET();
}

// Puts the text of other formulas in place of their names until none is left, then fills in the
// values and evaluates the whole.
rt::Value CalculatorCore::FUNCIONEVALUA(int n, std::string_view V) const {
    std::string G = FORMULAS[static_cast<size_t>(std::clamp(n, 0, 6))];
    int pass = 1;
    for (;; ++pass) {
        bool replaced = false;
        for (int k = 2; k <= 6; ++k) {
            if (k == n) continue;
            const std::string name = "F" + std::to_string(k);
            if (G.find(name) == std::string::npos) continue;
            // The brackets keep a formula's own precedence: with F3 as 1+2, F3*2 becomes (1+2)*2
            // and gives 6, not 4 added to 1.
            G = rt::strTran(G, name, "(" + FORMULAS[static_cast<size_t>(k)] + ")");
            replaced = true;
        }
        if (!replaced || pass == 6) break;
    }
    // Four other formulas can be chained at most, so four replacing passes are enough. Reaching
    // the sixth means that they refer to each other in a circle.
    if (pass == 6) return rt::Value::array({"U", 0});
    // Done after the expansion, so that names brought in by the other formulas are filled in as
    // well.
    if (G.find("TOTAL") != std::string::npos) G = rt::strTran(G, "TOTAL", V);
    if (G.find("MEMORIA") != std::string::npos)
        G = rt::strTran(G, "MEMORIA", plainText(VALORMEMORIA));
    std::replace(G.begin(), G.end(), separator(), '.');
    // Must follow the decimal replacement. With a comma as decimal sign, "1,5;2" becomes "1.5,2";
    // the other way round, the argument comma would turn into a point too.
    std::replace(G.begin(), G.end(), ';', ',');
    return EVALUACADENA(G);
}

void CalculatorCore::setFormulas(const std::array<std::string, 7>& edited) {
    for (size_t k = 2; k <= 6; ++k)
        FORMULAS[k] = rt::allTrim(edited[k]);
    // The buttons depend on which formulas are empty, so their states are worked out again.
    FUNCION(0);
}

// --- state file

void CalculatorCore::initialState() {
    NUMDECIMALES = -1;
    VALORMEMORIA = 0;
    FORMULAS = {};
    VALORIMPORTE = 0;
    VALORTOTAL = 0;
    TEXTOTOTAL.clear();
    TEXTOIMPORTE.clear();
    OPERACIONPENDIENTE.clear();
}

void CalculatorCore::LEEDB(std::string_view bytes, bool exists) {
    TABLAHISTORICO.PONSTRU(tapeStructure());
    for (int i = 0; i < kLeadingRows; ++i)
        appendBlankRow();
    // Set before the file is looked at, so a missing file or one with fewer than seven lines
    // leaves a complete default state.
    initialState();
    if (!exists) return;
    const std::vector<std::string> lines = ADIVPALABRAS(bytes, "\r\n");
    if (lines.size() < 7) return;
    const double decimals = valueOf(lines[0]);
    // The range is checked before the cast because converting a double that does not fit an int is
    // undefined.
    NUMDECIMALES = (decimals >= -1 && decimals <= 4) ? static_cast<int>(decimals) : -1;
    // The file's amounts never hold a thousands mark and carry the decimal sign in use when
    // they were written: one the general parameters have changed since is read as today's, or
    // 1234,5 would read 12345 under ".".
    const char sign = separator();
    const auto inUse = [sign](std::string amount) {
        std::replace(amount.begin(), amount.end(), sign == ',' ? '.' : ',', sign);
        return amount;
    };
    VALORMEMORIA = valueOf(inUse(lines[1]));
    for (size_t k = 2; k <= 6; ++k)
        FORMULAS[k] = lines[k];
    // Declared outside the loop because the parts of the last line are needed afterwards to
    // restore the live fields.
    std::vector<std::string> last;
    for (size_t i = 7; i < lines.size(); ++i) {
        last = ADIVPALABRAS(lines[i], std::string(1, kMiddleDot));
        // A damaged line is cut to the field widths.
        auto part = [&](size_t p, int width) {
            if (p >= last.size()) return rt::space(static_cast<size_t>(width));
            const std::string text = last[p].substr(0, static_cast<size_t>(width));
            // Only amounts have their decimal sign changed; the operation is kept as written.
            return p == 0 ? text : inUse(text);
        };
        appendRow(part(0, kOperationWidth), part(1, kAmountWidth), part(2, kAmountWidth));
    }
    if (lines.size() > 7) {
        auto text = [&](size_t p, int width) {
            return p < last.size() ? last[p].substr(0, static_cast<size_t>(width)) : std::string();
        };
        // The sum goes on where it stopped: the last saved row supplies the pending operation,
        // amount and total, and the numbers are read from those texts.
        OPERACIONPENDIENTE = text(0, kOperationWidth);
        TEXTOIMPORTE = inUse(text(1, kAmountWidth));
        TEXTOTOTAL = inUse(text(2, kAmountWidth));
        VALORIMPORTE = valueOf(TEXTOIMPORTE);
        VALORTOTAL = valueOf(TEXTOTOTAL);
    }
    TABLAHISTORICO.GOBOTTOM();
}

void CalculatorCore::LEEDB(const std::string& file) {
    const std::filesystem::path path = os::resolve(file);
    // Binary mode keeps the CR LF pairs that the lines are split on.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LEEDB(std::string_view(), false);
        return;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    LEEDB(bytes, true);
}

// Writes the order LEEDB reads: decimals, memory, formulas F2 to F6, then one line per tape row.
// The entry's text is not saved.
std::string CalculatorCore::calcuDatText() {
    std::string text = std::to_string(NUMDECIMALES) + "\r\n" + plainText(VALORMEMORIA);
    for (size_t k = 2; k <= 6; ++k)
        text += "\r\n" + FORMULAS[k];
    const int64_t L = TABLAHISTORICO.LASTREC();
    // Keeps at most the last 1024 rows and skips the leading blanks: 2000 rows are saved from 977,
    // 1033 rows from 10. A tape of leading rows alone writes none.
    const int64_t first = L > kLeadingRows + kSavedRows ? L - (kSavedRows - 1) : kLeadingRows + 1;
    for (int64_t r = first; r <= L; ++r) {
        TABLAHISTORICO.GOTO(r);
        text += "\r\n";
        text += rt::asText(TABLAHISTORICO.FIELDGET(1));
        text += kMiddleDot;
        text += rt::rTrim(rt::asText(TABLAHISTORICO.FIELDGET(2)));
        text += kMiddleDot;
        text += rt::rTrim(rt::asText(TABLAHISTORICO.FIELDGET(3)));
    }
    // The loop moved the tape's current row, so it is put back on the last one, which the live
    // fields belong to.
    TABLAHISTORICO.GOBOTTOM();
    return text;
}

bool CalculatorCore::GRABADB(const std::string& file) {
    return os::replaceFileContents(os::resolve(file), calcuDatText());
}

}  // namespace dialogs
