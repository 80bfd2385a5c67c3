// The picture formatter (TRANSFORM): functions after "@" up to the first blank, then a template
// with one character per output position.
#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"

namespace rt {

namespace {

struct Picture {
    std::string functions;  // upper-cased letters after "@"
    std::string templ;
    bool has(char f) const { return functions.find(f) != std::string::npos; }
};

// Without a leading "@" the whole picture is the template. "@E 999.99" splits into the functions
// "E" and the template "999.99"; "@!" has no blank, so its template stays empty and each formatter
// falls back to its form without one.
Picture splitPicture(std::string_view picture) {
    Picture p;
    if (!picture.empty() && picture[0] == '@') {
        const size_t blank = picture.find(' ');
        const std::string_view f =
            picture.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
        p.functions = upper(f);
        if (blank != std::string_view::npos) p.templ = std::string(picture.substr(blank + 1));
    } else {
        p.templ = std::string(picture);
    }
    return p;
}

// "$" and "*" hold a digit like "9" does, so they count towards the room for the number as well as
// choosing the fill.
bool isDigitSlot(char t) {
    return t == '9' || t == '#' || t == '$' || t == '*';
}

bool isTextSlot(char t) {
    switch (t) {
        case '9':
        case '#':
        case 'A':
        case 'N':
        case 'X':
        case '!':
        case 'L':
        case 'Y':
        case 'a':
        case 'n':
        case 'x':
        case 'l':
        case 'y':
            return true;
        default:
            return false;
    }
}

struct Separators {
    char decimal;
    char thousand;
};

Separators separatorsFor(const Picture& p) {
    // European figures: point for thousands, comma for decimals, whatever the settings say.
    if (p.has('E')) return {',', '.'};
    return {settings().decimalSep, settings().thousandSep};
}

// The template a date function gives to numbers: the date format with its letters as digits.
std::string dateTemplate(bool british) {
    std::string f =
        british ? dateFormatString(DateFormat::British, settings().century) : dateFormatString();
    for (char& c : f)
        if (c == 'D' || c == 'M' || c == 'Y') c = '9';
    return f;
}

// The number in a numeric template. `showSign` is false when a function shows the sign instead.
std::string numberInTemplate(double n, const std::string& t, Separators sep, bool showSign) {
    // The first "." splits the slots: "9,999.99" gives four integer slots and two decimals. Commas
    // and literals add no room for digits.
    const size_t dp = t.find('.');
    int decimals = 0;
    size_t intSlots = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (!isDigitSlot(t[i])) continue;
        if (dp != std::string::npos && i > dp)
            ++decimals;
        else
            ++intSlots;
    }
    // The sign is taken after rounding, so a small negative amount that rounds to zero shows no
    // minus.
    const double r = round(n, decimals);
    const bool negative = r < 0;
    std::string digits = fixedText(std::fabs(r), decimals);  // "1234.50"
    std::string intDigits = digits.substr(0, digits.find('.'));
    std::string decDigits = decimals > 0 ? digits.substr(digits.find('.') + 1) : std::string();
    // A minus needs an integer slot of its own: -5 fits "99" as "-5" but overflows "9".
    const size_t signRoom = negative && showSign ? 1 : 0;
    // Giving up the lone zero makes room for the minus: -0.5 in "9.9" becomes "-.5", where keeping
    // the zero would need two slots and overflow.
    if (intDigits == "0" && intSlots < 1 + signRoom) intDigits.clear();  // ".50", "-.50"
    // No template holds an infinite amount: it would otherwise print blank, as a zero does.
    const bool overflow = !std::isfinite(n) || intDigits.size() + signRoom > intSlots;

    std::string out(t.size(), ' ');
    // The output keeps the template's length: 12345 in "9,999.99" gives "*****.**", with the
    // decimal mark of the chosen separators.
    if (overflow) {
        for (size_t i = 0; i < t.size(); ++i) {
            if (isDigitSlot(t[i]) || t[i] == ',')
                out[i] = '*';
            else if (i == dp)
                out[i] = sep.decimal;
            else
                out[i] = t[i];
        }
        return out;
    }
    // Integer part, right to left from the decimal point.
    const size_t intEnd = dp == std::string::npos ? t.size() : dp;
    size_t next = intDigits.size();  // digits still to place
    // Starts true when there is no minus to write, so the loop has a single test for both cases.
    bool signPlaced = !(negative && showSign);
    // Positions left of the number are marked now and filled in a second pass, because their fill
    // depends on template characters further left, which this loop has not reached yet.
    std::vector<bool> leading(t.size(), false);
    // The index is unsigned, so it is tested before it is decremented; this way position 0 is
    // handled without wrapping round. 1234.5 in "99,999.99" places 4, 3, 2, the thousands mark and
    // 1, and leaves the first slot as leading.
    for (size_t k = intEnd; k-- > 0;) {
        const char c = t[k];
        if (isDigitSlot(c)) {
            if (next > 0) {
                out[k] = intDigits[--next];
            } else if (!signPlaced) {
                out[k] = '-';
                signPlaced = true;
            } else {
                leading[k] = true;
            }
        } else if (c == ',') {
            // The mark is written while digits remain to its left. 123 in "9,999" therefore gives
            // "  123", and -123 puts the minus where the comma would be: " -123".
            if (next > 0) {
                out[k] = sep.thousand;
            } else if (!signPlaced) {
                // The sign stands against the first digit, never a blank mark away from it.
                out[k] = '-';
                signPlaced = true;
            } else {
                leading[k] = true;
            }
        } else {
            out[k] = c;
        }
    }
    // Fill characters ("*", "$") take the place of leading blanks, thousands marks included.
    char fill = ' ';
    // The latest slot character decides the fill, and a comma inherits it: 12 in "**,***" gives
    // "****12", while in "$9,999" the "9" switches back to blanks and gives "$   12".
    for (size_t k = 0; k < intEnd; ++k) {
        if (!leading[k]) continue;
        if (t[k] == '*' || t[k] == '$')
            fill = t[k];
        else if (t[k] != ',')
            fill = ' ';
        out[k] = fill;
    }
    // Decimal point and decimals, left to right.
    if (dp != std::string::npos) {
        out[dp] = sep.decimal;
        size_t d = 0;
        for (size_t k = dp + 1; k < t.size(); ++k) {
            if (isDigitSlot(t[k]))
                out[k] = d < decDigits.size() ? decDigits[d++] : '0';
            else if (t[k] == ',')
                out[k] = sep.thousand;
            else
                out[k] = t[k];
        }
    }
    return out;
}

std::string transformNumber(const Value& v, const Picture& p) {
    const double n = v.asNumber();
    const bool negative = n < 0;
    const bool debit = p.has('X');
    const bool parens = p.has('(') || p.has(')');
    std::string templ = p.templ;
    if (p.has('D')) templ = dateTemplate(false);
    const Separators sep = separatorsFor(p);
    // Dropping the minus also frees its slot, so -123 in "@X 999" fits and ends as "123 DB".
    const bool showSign = !((debit || parens) && negative);

    std::string out;
    if (!templ.empty()) {
        out = numberInTemplate(n, templ, sep, showSign);
    } else {
        // Without a template STR sets the width. The negated value keeps its integer or float
        // type, because STR picks the default decimals from it.
        Value shown = v;
        if (!showSign) shown = v.isInteger() ? Value(-v.asInt()) : Value(-n);
        out = str(shown);
        // STR writes the decimal separator of the settings, so "@E" has to swap it afterwards.
        if (sep.decimal != settings().decimalSep)
            for (char& c : out)
                if (c == settings().decimalSep) c = sep.decimal;
    }
    // Tests the number before rounding, so 0.001 in "@Z 9.99" still shows its zeros. The blanks
    // keep the width of the formatted text, and returning here skips the later functions.
    if (p.has('Z') && n == 0.0) return std::string(out.size(), ' ');
    if (p.has('B')) {
        // The leading blanks move to the end, so the width is unchanged: "  12" becomes "12  ".
        const size_t first = out.find_first_not_of(' ');
        if (first != std::string::npos && first > 0)
            out = out.substr(first) + std::string(first, ' ');
    }
    // "@(" puts the bracket in the first column and "@)" puts it against the number: -12 in "9999"
    // gives "( 12)" and " (12)". With no blank to replace, the text grows by one more character. A
    // text that contains an asterisk gets no brackets.
    if (negative && parens && out.find('*') == std::string::npos) {
        if (p.has('(')) {
            if (!out.empty() && out[0] == ' ')
                out[0] = '(';
            else
                out.insert(out.begin(), '(');
        } else {
            const size_t first = out.find_first_not_of(' ');
            if (first != std::string::npos && first > 0)
                out[first - 1] = '(';
            else
                out.insert(out.begin(), '(');
        }
        out += ')';
    }
    // These suffixes are added after the template is filled, so the result is three characters
    // longer than it; a zero gets neither.
    if (p.has('C') && n > 0) out += " CR";
    if (debit && negative) out += " DB";
    return out;
}

std::string transformString(std::string_view s, const Picture& p) {
    const bool up = p.has('!');
    if (p.templ.empty()) return up ? upper(s) : std::string(s);
    const bool insertLiterals = p.has('R');
    std::string out;
    out.reserve(p.templ.size());
    size_t j = 0;
    // Each template character yields exactly one output character: a short text is padded with
    // blanks and a long one is cut. Slots do not check what they receive, so "A" lets a digit
    // through.
    for (char t : p.templ) {
        if (isTextSlot(t)) {
            char c = j < s.size() ? s[j++] : ' ';
            if (up || t == '!') c = upperChar(c);
            out += c;
        } else {
            out += t;
            // "12/34" in "99-99" gives "12-34" because the dash consumes the slash. With "@R"
            // nothing is consumed, so "1234" also gives "12-34".
            if (!insertLiterals && j < s.size()) ++j;  // the literal stands in for that character
        }
    }
    return out;
}

std::string transformLogical(bool b, const Picture& p) {
    if (p.templ.empty()) return b ? "T" : "F";
    std::string out;
    for (char t : p.templ) {
        // "L" and "#" take T or F here, and the letter case of the slot does not matter. Each such
        // slot repeats the same value.
        const char u = upperChar(t);
        if (u == 'Y')
            out += b ? 'Y' : 'N';
        else if (u == 'L' || u == '#')
            out += b ? 'T' : 'F';
        else
            out += t;
    }
    return out;
}

std::string transformDate(Date d, const Picture& p) {
    // Template characters play no part for dates. An empty date under "@Z" becomes blanks of the
    // same width as its usual text.
    std::string out = p.has('E') ? dtoc(d, DateFormat::British, settings().century) : dtoc(d);
    if (p.has('Z') && d.isEmpty()) return std::string(out.size(), ' ');
    return out;
}

}  // namespace

std::string transform(const Value& v, std::string_view picture) {
    const Picture p = splitPicture(picture);
    switch (v.type()) {
        case Type::Integer:
        case Type::Float:
            return transformNumber(v, p);
        // A symbol is formatted as text too, since asString() gives its name.
        case Type::String:
        case Type::Symbol:
            return transformString(v.asString(), p);
        case Type::Logical:
            return transformLogical(v.asLogical(), p);
        case Type::Date:
            return transformDate(v.asDate(), p);
        default:
            return std::string();
    }
}

}  // namespace rt
