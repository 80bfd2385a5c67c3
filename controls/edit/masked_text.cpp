/*
 * Edits the text of a field under a picture template, without needing a window. PICTURE splits the
 * picture into function flags and the template CPLANTILLA; keys, typed characters and pasted text
 * then change CTEXTOEDICION place by place, and UPDATEEDITOWNER copies it to windowText and sets
 * MODIFIED. __UPDATE later turns the edited text into value_, while USUALVALUE goes the other way
 * and formats a value for display. Text positions and the caret count from 1, but selStart and
 * selEnd count from 0, so the caret stands at selStart + 1 when nothing is selected.
 */
#include "controls/edit/masked_text.h"

#include <algorithm>

#include "common/dates.h"
#include "common/numbers.h"
#include "common/services.h"
#include "controls/edit/text_conversion.h"
#include "platform/runtime/date.h"
#include "platform/runtime/nation.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"

namespace controls {

namespace {
// One toggle serves all the edits in the process. It starts false, which ISOVERWRITEMODEENABLED
// reads as overwriting.
bool gInsertToggle = false;
const common::ResetRegistration resetToggle([] { gInsertToggle = false; });
}  // namespace

bool insertToggle() {
    return gInsertToggle;
}
void flipInsertToggle() {
    gInsertToggle = !gInsertToggle;
}
void resetInsertToggle() {
    gInsertToggle = false;
}
bool ISOVERWRITEMODEENABLED() {
    return !gInsertToggle;
}

// The test is case sensitive. Other template characters are literals: they stay in the text and
// the caret steps over them.
bool ISEDITTEMPLCHAR(char t) {
    switch (t) {
        case 'A':
        case 'N':
        case 'X':
        case '9':
        case '!':
        case 'Y':
        case 'L':
        case '#':
            return true;
        default:
            return false;
    }
}

MaskedText::MaskedText()
    : NSEPDECIMAL(rt::settings().decimalSep), NSEPMILES(rt::settings().thousandSep) {}

// ---------------------------------------------------------------- picture model

void MaskedText::PICTURE(std::string_view picture) {
    // A reused edit (a grid column's cell editor) must not keep the letters of an earlier
    // picture: the flags and the thousands separator start again from the run time.
    flags_ = 0;
    NSEPMILES = rt::settings().thousandSep;
    picture_ = std::string(picture);
    if (!picture_.empty() && picture_[0] == '@') {
        // "@E 999,999.99" has its blank at index 2, so the functions are "E" and the template
        // "999,999.99". Without a blank the whole rest is functions and the template stays empty.
        const size_t blank = picture_.find(' ');
        const std::string functions =
            picture_.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
        for (char c : functions) {
            const size_t k = kFunctionLetters.find(c);
            // Letters outside kFunctionLetters are ignored. A known one sets the bit of its index,
            // and flag() looks the bit up by the same index, so the order of that string must
            // agree for both.
            if (k == std::string_view::npos) continue;
            flags_ |= static_cast<uint16_t>(1u << k);
            if (c == 'E' && !GSIGNOMILES.empty()) NSEPMILES = GSIGNOMILES[0];
        }
        CPLANTILLA = blank == std::string::npos ? std::string() : picture_.substr(blank + 1);
    } else {
        CPLANTILLA = picture_;
    }
    if (isDate()) {
        // A date drops the picture it was given and follows the run time's date format:
        // "DD/MM/YYYY" becomes the template "99/99/9999".
        picture_ = "@D";
        CPLANTILLA = rt::upper(rt::dateFormatString());
        for (char& c : CPLANTILLA)
            if (c == 'D' || c == 'M' || c == 'Y') c = '9';
    }
    // The template marks decimals with "." whatever separator the user sees, so the test looks for
    // "." and not for NSEPDECIMAL.
    if (isNumber()) LSINDECIMALES = CPLANTILLA.find('.') == std::string::npos;
}

bool MaskedText::flag(char letter) const {
    const size_t k = kFunctionLetters.find(letter);
    return k != std::string_view::npos && (flags_ & (1u << k)) != 0;
}

// A null spec just detaches the old one. Otherwise the field's own picture wins over the one
// derived from its type, and the edit starts with an empty value of that type, not marked as
// modified.
void MaskedText::FIELDSPEC(std::shared_ptr<const gui::FIELDSPEC> fieldSpec) {
    spec_ = std::move(fieldSpec);
    if (!spec_) return;
    const std::string& type = spec_->VALTYPE();
    const int length = spec_->LENGTH(), decimals = spec_->DECIMALS();
    std::optional<std::string> byDefault;
    if (type == "C") {
        byDefault = std::string(static_cast<size_t>(std::max(length, 0)), 'X');
    } else if (type == "D") {
        byDefault = "@D";
    } else if (type == "L") {
        byDefault = "L";
    } else if (type == "N") {
        // The length includes the point: length 8 with 2 decimals gives 8 - 2 - 1 = 5 places, so
        // the template is "#####.##".
        if (decimals > 0)
            byDefault = std::string(static_cast<size_t>(std::max(length - decimals - 1, 0)), '#') +
                        "." + std::string(static_cast<size_t>(decimals), '#');
        else
            byDefault = std::string(static_cast<size_t>(std::max(length, 0)), '#');
    }
    const std::string own = spec_->PICTURE();
    const std::optional<std::string> use = !own.empty() ? std::optional(own) : byDefault;
    if (use) {
        type_ = type;  // the type goes first: a date picture is built from it
        PICTURE(*use);
    }
    if (type == "L")
        __VALUE(false);
    else if (type == "N")
        __VALUE(decimals > 0 ? rt::Value(0.0) : rt::Value(int64_t{0}));
    else if (type == "D")
        __VALUE(rt::Date());
    else if (type == "C")
        __VALUE(std::string());
    MODIFIED = false;
}

// Outside the template the answer is '\0', which is no editable mark, so callers may probe
// neighbouring positions without checking bounds. textAt and setText are tolerant in the same way.
char MaskedText::templAt(int n) const {
    return n >= 1 && n <= ITEMPLLEN() ? CPLANTILLA[static_cast<size_t>(n - 1)] : '\0';
}

char MaskedText::textAt(int n) const {
    return n >= 1 && n <= static_cast<int>(CTEXTOEDICION.size())
               ? CTEXTOEDICION[static_cast<size_t>(n - 1)]
               : '\0';
}

void MaskedText::setText(int n, char c) {
    if (n >= 1 && n <= static_cast<int>(CTEXTOEDICION.size()))
        CTEXTOEDICION[static_cast<size_t>(n - 1)] = c;
}

void MaskedText::setCaret(int n) {
    // The caret may stand one place past the text, for typing at its end. Setting it also
    // collapses the selection.
    caret = std::clamp(n, 1, std::max(1, static_cast<int>(windowText.size()) + 1));
    selStart = selEnd = caret - 1;
}

// A number without decimals gets a virtual point just past the template, so its digits count as
// lying left of the point and the editing methods handle them as an integer part. Dates, and texts
// without ".", give 0, which puts their places right of it.
int MaskedText::DECIMALPOS() const {
    if (isDate()) return 0;
    if (isNumber() && LSINDECIMALES) return ITEMPLLEN() + 1;
    const size_t dot = CPLANTILLA.find('.');
    return dot == std::string::npos ? 0 : static_cast<int>(dot) + 1;
}

bool MaskedText::ISEDITPOS(int n) const {
    return ISEDITTEMPLCHAR(templAt(n));
}

int MaskedText::NEXTEDITPOS(std::optional<int> n) const {
    const int from = n.value_or(caret + 1);
    for (int i = std::max(from, 1); i <= ITEMPLLEN(); ++i)
        if (ISEDITPOS(i)) return i;
    // With no editable place left the start position comes back, not 0 as in PREVEDITPOS. That
    // lets the caret rest past the last place, but callers that write there must test ISEDITPOS
    // themselves.
    return from;
}

int MaskedText::PREVEDITPOS(std::optional<int> n) const {
    const int from = n.value_or(caret - 1);
    for (int i = std::min(from, ITEMPLLEN()); i >= 1; --i)
        if (ISEDITPOS(i)) return i;
    return 0;
}

// ignoreBlank lets a blank pass in any editable place, which the deletions need when they move
// blanks along with the text. '\0' stands for "no character" and fits only the free marks "X" and
// "!".
bool MaskedText::MATCHESTEMPLCHAR(char c, char t, bool ignoreBlank) const {
    if (!ISEDITTEMPLCHAR(t)) return false;
    if (c == ' ' && ignoreBlank) return true;
    if (c == '\0') return t == 'X' || t == '!';
    switch (t) {
        case 'A':
            return rt::isAlpha(c);
        case 'N':
            return rt::isAlpha(c) || rt::isDigit(c);
        case '9':
            return rt::isDigit(c) || (isNumber() && (c == ' ' || c == '+' || c == '-'));
        case '#':
            return rt::isDigit(c) || c == ' ' || c == '+' || c == '-';
        case 'Y':
            return rt::nationString(8202).find(rt::upperChar(c)) != std::string::npos;
        case 'L': {
            const std::string u(1, rt::upperChar(c));
            return rt::nationString(8202).find(u[0]) != std::string::npos ||
                   u == rt::nationString(8193) || u == rt::nationString(8194);
        }
        default:  // "X" and "!"
            return true;
    }
}

bool MaskedText::ISVALIDCHAR(char c, int n, bool ignoreBlank) const {
    return MATCHESTEMPLCHAR(c, templAt(n), ignoreBlank);
}

// Trailing blanks and literals are skipped backwards, then the next editable place is taken. In
// "12/  /    " the last written place is 2, and the answer is 4, past the slash.
int MaskedText::writtenEnd() const {
    int last = static_cast<int>(CTEXTOEDICION.size());
    while (last > 0 && (textAt(last) == ' ' || !ISEDITPOS(last)))
        --last;
    return NEXTEDITPOS(last + 1);
}

void MaskedText::PUTCHAR(char c, int n) {
    setText(n, flag('!') ? rt::upperChar(c) : c);
}

// Publishes CTEXTOEDICION after an edit and collapses the selection. Methods that change the text
// directly must end here, otherwise windowText stays old and __UPDATE sees nothing to do.
void MaskedText::UPDATEEDITOWNER() {
    const int keep = caret;
    windowText = CTEXTOEDICION;
    MODIFIED = true;
    caret = keep;
    selStart = selEnd = caret - 1;
}

void MaskedText::INVALIDACTION() {
    ++beeps;
    if (onBeep) onBeep();
}

// Editable places become blanks and literals stay, so "99/99/9999" gives "  /  /    ". A nil value
// is shown this way.
std::string MaskedText::EMPTYVALUE() const {
    std::string out = CPLANTILLA;
    for (char& c : out) {
        if (ISEDITTEMPLCHAR(c))
            c = ' ';
        else if (isNumber() && c == NSEPDECIMAL)
            c = NSEPDECIMAL;
        else if (isNumber() && !GSIGNOMILES.empty() && c == GSIGNOMILES[0])
            c = NSEPMILES;
    }
    return out;
}

bool MaskedText::overwriteMode() const {
    // 2 overwrites whatever the toggle says, 1 follows the shared toggle, and other values insert.
    return OVERWRITE == 2 || (OVERWRITE == 1 && ISOVERWRITEMODEENABLED());
}

// ---------------------------------------------------------------- typing and deletion

int MaskedText::firstDigitSlot() const {
    size_t p = CPLANTILLA.find('9');
    if (p == std::string::npos) p = CPLANTILLA.find('#');
    return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

// Finds where the written number begins, a sign included: "  12.50" under "####.##" gives 3. When
// nothing is found before the last place, that last place is the answer, and 1 for an empty text.
int MaskedText::FIRSTNUMBERPOSITION(std::string_view text, std::string_view templ) {
    const int len = static_cast<int>(text.size());
    for (int i = 1; i <= len - 1; ++i) {
        const char c = text[static_cast<size_t>(i - 1)];
        const char t =
            i <= static_cast<int>(templ.size()) ? templ[static_cast<size_t>(i - 1)] : '\0';
        if (c != ' ' && (t == ',' || t == '.' || (ISEDITTEMPLCHAR(t) && t != '+' && t != '-')))
            return i;
    }
    return std::max(len, 1);
}

// Takes out the old sign and writes "-" just before the number, blanking whatever stood further
// left. "  12.50" has its first digit at 3 and becomes " -12.50", the same length. On false the
// old sign may already be gone, so a caller that had one must restore its saved text.
bool MaskedText::placeSign() {
    std::replace(CTEXTOEDICION.begin(), CTEXTOEDICION.end(), '-', ' ');
    int f = FIRSTNUMBERPOSITION(CTEXTOEDICION, CPLANTILLA);
    // An integer part left empty (a selected amount typed over) gets its zero back before the
    // sign goes in front of it: the sign took the units' place, and the digits typed next went
    // past the point, so "-1234,56" read -1,56.
    const int units = templAt(f) == '.' ? f - 1 : (textAt(f) == ' ' ? f : 0);
    if (units > 0 && textAt(units) == ' ') {
        setText(units, '0');
        f = units;
    }
    if (f <= 1) return false;
    CTEXTOEDICION = std::string(static_cast<size_t>(f - 2), ' ') + "-" +
                    CTEXTOEDICION.substr(static_cast<size_t>(f - 1));
    return true;
}

void MaskedText::PONNEGATIVO() {
    placeSign();
}

// Handles one typed character. A refused one beeps and still answers true, because the key has
// been dealt with. The character may first move to a better place, is then checked against the
// template and finally written by INSERTCHAR or PUTCHAR.
bool MaskedText::PROCESSCHAR(char c) {
    if (isNumber() && c == ' ') return true;
    if (isNumber() && (c == '+' || c == '-')) {
        // Either sign key removes a minus that is already there, so "-" pressed twice gives the
        // positive number back.
        if (CTEXTOEDICION.find('-') != std::string::npos) {
            std::replace(CTEXTOEDICION.begin(), CTEXTOEDICION.end(), '-', ' ');
        } else if (c == '-') {
            // A number that fills its template has no room for the sign: refuse rather than
            // show a negative amount as positive.
            if (!placeSign()) {
                INVALIDACTION();
                return true;
            }
        }
        UPDATEEDITOWNER();
        return true;
    }
    // Removing a leading zero and moving the caret come before the check, so a refusal has to undo
    // both from these copies.
    const std::string beforeText = CTEXTOEDICION;
    const int beforeCaret = caret;
    int d = caret;
    const bool hadMinus = isNumber() && CTEXTOEDICION.find('-') != std::string::npos;
    const bool overwrite = overwriteMode();
    const int dp = DECIMALPOS();
    if (isNumber() && d != dp) {
        // On the sign as in the leading blanks: in a narrow number the sign stands at the
        // caret, and the digit typed over it took its place and was refused ("-1" read 0).
        if (d < dp && (textAt(d) == ' ' || textAt(d) == '-')) {
            const int t = FIRSTNUMBERPOSITION(CTEXTOEDICION, CPLANTILLA);
            const int afterZero = dropLeadingZero(t);
            d = afterZero > 0 ? afterZero : t;
            if (overwrite) caret = d;
        } else if (d > dp && d <= static_cast<int>(CTEXTOEDICION.size()) && textAt(d) == ' ') {
            // Right of the point a digit typed among trailing blanks joins the end of the written
            // decimals, leaving no gap.
            d = static_cast<int>(rt::rTrim(CTEXTOEDICION).size()) + 1;
            caret = d;
        }
    } else if (isNumber()) {
        // A digit typed at the point pushes the integer part left; the zero of an empty one
        // must give way as it does in the leading blanks, or "1" would show as "01".
        const int t = FIRSTNUMBERPOSITION(CTEXTOEDICION, CPLANTILLA);
        const int units = PREVEDITPOS(dp - 1);
        if (units > 0 && (t == units || (t + 1 == units && textAt(t) == '-'))) dropLeadingZero(t);
    }
    char h = templAt(d);
    // At the point, or past the end of a whole number that still has room, the digit will land one
    // place to the left, so the rule of that place applies.
    if (h == '.' || (isNumber() && LSINDECIMALES && d > ITEMPLLEN() &&
                     static_cast<int>(rt::lTrim(CTEXTOEDICION).size()) < ITEMPLLEN()))
        h = templAt(d - 1);
    if (!MATCHESTEMPLCHAR(c, h, false)) {
        CTEXTOEDICION = beforeText;
        caret = beforeCaret;
        INVALIDACTION();
        return true;
    }
    if (h == '!') c = rt::upperChar(c);
    // Dates are overwritten in either mode, since moving digits along would carry them across day,
    // month and year.
    if (!overwrite && !isDate()) {
        if (!INSERTCHAR(c, d)) {
            CTEXTOEDICION = beforeText;
            caret = beforeCaret;
            return true;
        }
    } else if (isNumber() && caret == dp && !CTEXTOEDICION.empty() && CTEXTOEDICION[0] == ' ') {
        INSERTCHAR(c, d);  // digits typed at the point push the integer part left
    } else {
        if (caret > static_cast<int>(CTEXTOEDICION.size()) && rt::allTrim(CTEXTOEDICION).empty())
            caret = 1;
        int u = caret;
        // Overwriting on the point writes into the first decimal instead, so the point itself is
        // kept.
        if (templAt(caret) == '.') {
            u = caret + 1;
            caret = u;
        }
        PUTCHAR(c, u);
        if (templAt(caret + 1) == NSEPDECIMAL || templAt(caret + 1) == '.') ++caret;
    }
    // The digit may have shifted the number, so the sign is placed again directly in front of it.
    if (hadMinus && !placeSign()) {
        // The digit took the sign's last place.
        CTEXTOEDICION = beforeText;
        caret = beforeCaret;
        INVALIDACTION();
        return true;
    }
    UPDATEEDITOWNER();
    const int p = firstDigitSlot();
    // While the integer part still has blanks in front, INSERTCHAR has left the caret one place
    // back, and adding 1 returns it to where it was. Under "####" with the caret at 5, typing 1
    // and 2 shows "   1" and then "  12", the caret staying at 5.
    if (p == 0 || textAt(p) != ' ' || !(caret < dp))
        caret = NEXTEDITPOS();
    else
        caret = caret + 1;
    selStart = selEnd = caret - 1;
    return true;
}

// Blanks a zero at t, or one just behind a sign at t, in which case the sign moves onto the zero's
// place. The answer is the position after the zero, or 0 when there was none.
int MaskedText::dropLeadingZero(int t) {
    if (textAt(t) == '-' && textAt(t + 1) == '0') {
        setText(t, ' ');
        setText(t + 1, '-');
        return t + 2;
    }
    if (textAt(t) == '0') {
        setText(t, ' ');
        return t + 1;
    }
    return 0;
}

// Left of the point the digits move left to make room; right of it, and in texts, the characters
// move right. False means the character found no place and the caller must restore its text.
bool MaskedText::INSERTCHAR(char c, std::optional<int> pos) {
    const int n = pos.value_or(caret);
    const int dp = DECIMALPOS();
    if (n <= dp) {
        const int p = firstDigitSlot();
        const bool full = p == 0 || textAt(p) != ' ';
        if (full || p >= n) {
            // With the integer part full the digit has nowhere to go: writing it at the caret
            // would put it over the decimal point.
            if (isNumber() && full && n == dp) {
                INVALIDACTION();
                return false;
            }
            PUTCHAR(c, n);
            return true;
        }
        // With NSEPDECIMAL "," and NSEPMILES ".", typing 4 at the end of "    123" under "###,###"
        // moves 1, 2 and 3 one editable place left. The mark at 4 becomes "." because a digit now
        // stands before it, and the result is "  1.234".
        for (int i = p; i <= n - 1; ++i) {
            if (ISEDITPOS(i)) {
                const char moved = textAt(NEXTEDITPOS(i + 1));
                setText(i, moved == '\0' ? ' ' : moved);
            } else if (templAt(i) == NSEPDECIMAL) {
                const char before = textAt(PREVEDITPOS(i));
                if (before != ' ' && before != '-' && before != '\0') setText(i, NSEPMILES);
            }
        }
        // When the place before the caret is a separator, the digit goes one further left so that
        // the separator is not overwritten.
        PUTCHAR(c, templAt(n - 1) == NSEPDECIMAL ? n - 2 : n - 1);
        caret = n - 1;
        return true;
    }
    char carry = textAt(n);
    PUTCHAR(c, n);
    int at = n;
    // Each displaced character goes to the next editable place until one does not fit there or the
    // text ends; that last one is lost. Inserting x at 2 in "abc " gives "axbc", dropping the
    // blank.
    while (carry != '\0') {
        const int next = NEXTEDITPOS(at + 1);
        if (!ISEDITPOS(next) || next > static_cast<int>(CTEXTOEDICION.size())) break;
        if (!ISVALIDCHAR(carry, next, false)) break;
        const char moved = textAt(next);
        PUTCHAR(carry, next);
        carry = moved;
        at = next;
    }
    return true;
}

void MaskedText::DELETECHAR(std::optional<int> pos) {
    int n = pos.value_or(caret);
    if (!ISEDITPOS(n)) {
        INVALIDACTION();
        return;
    }
    int m = 0;
    if (isNumber()) {
        const size_t minus = CTEXTOEDICION.find('-');
        m = minus == std::string::npos ? 0 : static_cast<int>(minus) + 1;
        // Deleting the sign itself must not bring it back at the end, so its position is
        // forgotten.
        if (m == n) m = 0;
    }
    const int dp = DECIMALPOS();
    int last = n;
    if (n < dp) {
        const int p = firstDigitSlot();
        caret = n + 1;
        // Undoes the shift of INSERTCHAR: digits on the left move right to close the gap. Deleting
        // the 4 of "  1.234" gives "    123", and the separator goes blank because no digit
        // remains before it.
        while (n > p) {
            const int k = n - 1;
            if (ISEDITPOS(k)) {
                setText(NEXTEDITPOS(n), textAt(k));
            } else if (templAt(k) == NSEPDECIMAL &&
                       (textAt(PREVEDITPOS(PREVEDITPOS(k) - 1)) == ' ' || PREVEDITPOS(k) == p)) {
                setText(k, ' ');
            }
            n = k;
        }
        last = n;
    } else if (!isDate()) {
        int i = n;
        while (true) {
            // Decimals and texts close the gap from the right, up to the next literal or the first
            // character that does not fit its new place. A date has neither shift and just loses
            // the digit at n.
            if (!ISEDITPOS(i + 1)) {
                setText(i, ' ');
                break;
            }
            const char moving = textAt(i + 1);
            if (ISVALIDCHAR(moving, i, true) || (isNumber() && moving == '*')) {
                setText(i, moving);
                setText(i + 1, ' ');
                ++i;
            } else {
                break;
            }
        }
        last = i;
    }
    if (ISEDITPOS(last)) setText(last, ' ');
    if (last < dp) {
        const size_t sep = CTEXTOEDICION.find(NSEPMILES);
        if (sep != std::string::npos && sep > 0 && CTEXTOEDICION[sep - 1] == ' ')
            CTEXTOEDICION[sep] = ' ';
    } else if (isNumber() && !CTEXTOEDICION.empty() && CTEXTOEDICION.back() == ' ') {
        // A decimal place emptied at the end is filled with a zero: deleting the 5 of "12.50"
        // leaves "12.00".
        CTEXTOEDICION.back() = '0';
    }
    // The digits have moved under the sign, so it is placed again in front of the number.
    if (m > 0) PONNEGATIVO();
    UPDATEEDITOWNER();
}

// Deletes from s up to, but not including, e; with e no greater than s it deletes the single place
// s. The cases differ because DELETECHAR pulls text from the left before the point and from the
// right after it.
void MaskedText::DELETESELECTION(int s, int e) {
    const int last = e <= s ? s : e - 1;
    const int dp = DECIMALPOS();
    const bool overwrite = overwriteMode();
    if (last < dp) {
        // Going from left to right works here because each deletion shifts only the places to its
        // left, leaving those still to be deleted where they are.
        for (int i = s; i <= last; ++i)
            if (ISEDITPOS(i)) DELETECHAR(i);
        const bool noPoint = CPLANTILLA.find('.') == std::string::npos;
        if (overwrite && noPoint && last > s && last == static_cast<int>(CTEXTOEDICION.size()))
            caret = s;
        else
            caret = last + 1;
    } else if (s < dp) {
        for (int i = s; i <= dp; ++i)
            if (ISEDITPOS(i)) DELETECHAR(i);
        // Decimals inside a selection that crosses the point become zeros in place, so the
        // template keeps its full number of decimals.
        if (isNumber())
            for (int i = dp + 1; i <= last; ++i)
                if (ISEDITPOS(i)) setText(i, '0');
        UPDATEEDITOWNER();
        caret = overwrite ? s : dp;
    } else if (isDate()) {
        for (int i = s; i <= last; ++i)
            if (ISEDITPOS(i)) DELETECHAR(i);
        caret = e <= s ? s + 1 : s;
    } else if (isNumber()) {
        int count = 0;
        for (int i = s; i <= last; ++i)
            if (ISEDITPOS(i)) ++count;
        // Decimals close up from the right, so the next one to delete arrives at s each time and
        // the position does not advance.
        for (int k = 0; k < count; ++k)
            DELETECHAR(s);
        caret = s;
    } else {
        const int len = static_cast<int>(CTEXTOEDICION.size());
        // The tail moves over the gap in one pass and the end fills with blanks. Deleting places 2
        // and 3 of "abcdef" gives "adef  ". It stops early at a character that does not fit its
        // new place.
        for (int k = 1; k <= len - s + 1; ++k) {
            const int from = last + k;
            if (ISEDITPOS(from)) {
                const char c = textAt(from);
                if (!ISVALIDCHAR(c, s + k - 1, true)) break;
                setText(s + k - 1, c == '\0' ? ' ' : c);
            } else {
                setText(s + k - 1, ' ');
            }
        }
        UPDATEEDITOWNER();
        caret = s;
    }
    selStart = selEnd = caret - 1;
}

// Keeps the caret of a number from standing in the blanks before its first written character.
void MaskedText::MIRAPOSICION() {
    if (!isNumber()) return;
    const int f = FIRSTNUMBERPOSITION(CTEXTOEDICION, CPLANTILLA);
    if (f > caret) caret = f;
    selStart = selEnd = caret - 1;
}

// ---------------------------------------------------------------- keys and clipboard

void MaskedText::caretOntoEditPos() {
    if (!isNumber() && !isDate()) return;
    const int dp = DECIMALPOS();
    // In a number the caret may stay on the decimal point, since digits typed there push the
    // integer part left; from other literals it moves on.
    if ((dp != 0 && caret != dp) || (dp == 0 && caret <= ITEMPLLEN()))
        if (!ISEDITPOS(caret)) caret = NEXTEDITPOS();
}

// Answers true when the key was dealt with. Escape changes nothing and counts as dealt with; other
// keys go back to the caller.
bool MaskedText::keyDown(EditKey key) {
    const bool leadingBlank = !CTEXTOEDICION.empty() && CTEXTOEDICION[0] == ' ';
    switch (key) {
        case EditKey::Left:
            // With blanks in front, the caret walks place by place and jumps only the thousands
            // separator. Otherwise it goes from one editable place to the next.
            if (leadingBlank && caret > 1)
                caret = textAt(caret - 1) == NSEPMILES ? PREVEDITPOS() : caret - 1;
            else
                caret = PREVEDITPOS();
            break;
        case EditKey::Right:
            if (leadingBlank && caret < DECIMALPOS())
                caret = textAt(caret + 1) == NSEPMILES ? NEXTEDITPOS() : caret + 1;
            else
                caret = NEXTEDITPOS();
            break;
        case EditKey::Home:
            caret = NEXTEDITPOS(1);
            break;
        case EditKey::End:
            if (type_ == "C")
                caret = static_cast<int>(rt::rTrim(CTEXTOEDICION).size()) + 1;
            else
                caret = PREVEDITPOS(ITEMPLLEN()) + 1;
            break;
        case EditKey::Delete:
        case EditKey::Backspace:
            if (key == EditKey::Delete || hasSelection()) {
                // Without a selection both arguments equal the caret, which DELETESELECTION takes
                // as one place. This relies on selStart following the caret, as setCaret ensures.
                DELETESELECTION(selStart + 1, selEnd + 1);
            } else {
                caret = PREVEDITPOS();
                DELETECHAR(caret);
            }
            caretOntoEditPos();
            break;
        case EditKey::Escape:
            return true;
        case EditKey::Other:
            return false;
    }
    setCaret(caret);
    MIRAPOSICION();
    // MIRAPOSICION may have moved the caret forward, so its limits are applied once more.
    setCaret(caret);
    return true;
}

bool MaskedText::character(char c) {
    // Either separator key jumps to the first decimal, whatever separator is displayed, and writes
    // nothing.
    if ((c == ',' || c == '.') && isNumber() && !LSINDECIMALES) {
        if (hasSelection()) DELETESELECTION(selStart + 1, selEnd + 1);
        setCaret(DECIMALPOS() + 1);
        return true;
    }
    // Backspace, Tab, Escape and Enter also arrive as characters; they are swallowed here so that
    // they do not reach the template check and beep.
    if (c == 8 || c == 9 || c == 27 || c == 13) return true;
    if (hasSelection()) {
        DELETESELECTION(selStart + 1, selEnd + 1);
        caretOntoEditPos();
    }
    const bool answer = PROCESSCHAR(c);
    setCaret(caret);
    return answer;
}

void MaskedText::pasteText(std::string_view text) {
    if (hasSelection()) DELETESELECTION(selStart + 1, selEnd + 1);
    const char t = templAt(caret);
    if (isNumber() && (t == '.' || t == ','))
        caret = NEXTEDITPOS();
    else if (isDate() && !ISEDITPOS(caret))
        caret = NEXTEDITPOS();
    for (char c : text) {
        // A decimal separator met at the point steps over it. Other characters follow the rules of
        // typing, so one that does not fit beeps and is left out while the rest goes on.
        if (c == NSEPDECIMAL && caret == DECIMALPOS() && !LSINDECIMALES && isNumber())
            caret = NEXTEDITPOS();
        else
            PROCESSCHAR(c);
    }
    setCaret(caret);
}

std::optional<std::string> MaskedText::cutSelection() {
    if (!hasSelection()) return std::nullopt;
    // The text is copied before DELETESELECTION changes it, and the end is limited to the text's
    // length because a selection may reach past it.
    const std::string cut = CTEXTOEDICION.substr(
        static_cast<size_t>(selStart),
        static_cast<size_t>(std::min<int>(selEnd, static_cast<int>(CTEXTOEDICION.size())) -
                            selStart));
    DELETESELECTION(selStart + 1, selEnd + 1);
    setCaret(caret);
    return cut;
}

// Moves the date shown by one key. Lower-case letters go forward and upper-case ones back, by day,
// month or year, and a blank leaves next empty, which clears the field. On an empty date the day
// keys start from today. Unknown keys return before anything is written.
void MaskedText::FACILFECHA(char key) {
    const rt::Date d = rt::ctod(TEXTVALUE());
    const rt::Date today = rt::Date::today();
    rt::Date next;
    switch (key) {
        case '+':
        case 'd':
            next = d.isEmpty() ? today : d.addDays(1);
            break;
        case '-':
        case 'D':
            next = d.isEmpty() ? today : d.addDays(-1);
            break;
        case 'm':
            next = SUMAMESES(d, 1);
            break;
        case 'M':
            next = SUMAMESES(d, -1);
            break;
        case 'a':
            next = SUMAMESES(d, 12);
            break;
        case 'A':
            next = SUMAMESES(d, -12);
            break;
        case '*':
            next = today;
            break;
        case ' ':
            break;
        default:
            return;
    }
    TEXTVALUE(rt::dtoc(next));
}

// ---------------------------------------------------------------- values

void MaskedText::USUALVALUE(const rt::Value& v) {
    rt::Value shown = v;
    if (!v.isNil()) {
        // The type follows the value given, except that nil or another kind of value keeps the
        // former type.
        const char letter = v.typeLetter();
        if (letter == 'C' || letter == 'N' || letter == 'D' || letter == 'L')
            type_ = std::string(1, letter);
    }
    // Texts are padded to the template's length because setText ignores places past the end, so
    // typing there would be lost.
    if (shown.isString() && ITEMPLLEN() > static_cast<int>(shown.asString().size()))
        shown = rt::padR(shown.asString(), static_cast<size_t>(ITEMPLLEN()));
    CTEXTOEDICION = v.isNil() ? EMPTYVALUE() : rt::transform(shown, picture_);
    windowText = CTEXTOEDICION;
    // What the edit shows is its value: a program that shows a number and then reads VALUE
    // must not get the one shown before.
    value_ = v;
}

void MaskedText::__VALUE(const rt::Value& v) {
    USUALVALUE(v);
    value_ = v;
    // A value set by the program is not an edit, so __UPDATE has nothing to convert until the user
    // changes the text.
    MODIFIED = false;
}

void MaskedText::TEXTVALUE(std::string_view text) {
    const std::string before = rt::asText(value_);
    std::string t(text);
    // A grid's text is always in the user's form; any other text is when it holds the
    // installation's decimal separator (" 9,50"), and reading it with "." alone would drop
    // the decimals. A plain text ("9.5") reads as it stands.
    if (isNumber() &&
        (CONBROWSER || (NSEPDECIMAL != '.' && t.find(NSEPDECIMAL) != std::string::npos))) {
        // Grouping marks go first, then the decimal separator becomes ".": "1.234,56" turns into
        // "1234.56". When both are the same character the removal is skipped, as it would take the
        // decimals' mark away.
        if (!GSIGNOMILES.empty() && GSIGNOMILES[0] != NSEPDECIMAL)
            t = rt::strTran(t, GSIGNOMILES, "");
        std::replace(t.begin(), t.end(), NSEPDECIMAL, '.');
    }
    windowText = t;
    value_ = spec_ ? spec_->VAL(t) : rt::Value(t);
    VALUECHANGED = rt::asText(value_) != before;
    if (spec_ && spec_->NULLABLE) {
        value_ = DESFORMATEA(t, picture_, type_ + "0");
    } else if (isNumber()) {
        const double n = rt::val(rt::allTrim(t));
        value_ =
            rt::valDecimals(rt::allTrim(t)) > 0 ? rt::Value(n) : rt::Value(static_cast<int64_t>(n));
    } else {
        value_ = DESFORMATEA(t, picture_, type_);
    }
    // Formats the value just read, which replaces the raw text in windowText with the picture's
    // form.
    USUALVALUE(value_);
}

std::string MaskedText::TEXTVALUE() const {
    // Inside a grid the window text is answered as it stands; elsewhere the picture's formatting
    // is taken off first.
    if (CONBROWSER) return windowText;
    const rt::Value v = DESFORMATEA(CTEXTOEDICION, picture_, type_);
    if (v.isDate()) return rt::dtoc(v.asDate());
    return rt::asText(v);
}

// Takes the user's edits into value_ and then shows the value in its proper form. Without MODIFIED
// it does nothing, so it may be called repeatedly.
void MaskedText::__UPDATE() {
    if (picture_.empty()) {
        if (MODIFIED) {
            value_ = spec_ ? spec_->VAL(windowText) : rt::Value(windowText);
            MODIFIED = false;
        }
        return;
    }
    if (!MODIFIED) return;
    std::string t = windowText;
    const std::string before = rt::asText(value_);
    if (isNumber() && LSINDECIMALES) t += NSEPDECIMAL;
    const bool nullable = spec_ && spec_->NULLABLE;
    value_ = DESFORMATEA(t, picture_, nullable ? type_ + "0" : type_);
    const std::string f = rt::transform(value_, picture_);
    if (f != t) {
        if (isNumber()) {
            // The decimals the template shows after its point (none for an integer template).
            const int decimals = ITEMPLLEN() - DECIMALPOS();
            TEXTVALUE(value_.isNil() ? std::string()
                                     : rt::fixedText(value_.asNumber(), std::max(decimals, 0)));
        } else {
            TEXTVALUE(f);
        }
    }
    MODIFIED = false;
    // Worked out again at the end because TEXTVALUE compares with a value_ already replaced, while
    // before holds the value from ahead of the edit.
    VALUECHANGED = rt::asText(value_) != before;
}

}  // namespace controls
