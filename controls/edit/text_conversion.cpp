/*
 * Turns edited text back into typed values, using the picture the text was shown with. DESFORMATEA
 * upper-cases picture and type, then passes the text to the converter for the type's first letter.
 * The converters split an "@" picture into function letters and template, which decide what is
 * stripped, skipped or compared. Results also depend on runtime state: the decimal separator, the
 * date format, and the nation texts that TEXTONACION caches and the logical converter reads.
 */
#include "controls/edit/text_conversion.h"

#include <algorithm>
#include <cmath>

#include "common/services.h"
#include "platform/runtime/date.h"
#include "platform/runtime/nation.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"

namespace controls {

// Shared by all callers of TEXTONACION, so a text replaced there also changes what DESFORMATEALOG
// accepts as true.
NationCache GTEXTOSNACION;

namespace {
// A reset puts back a fresh cache, which drops replaced texts as well as loaded ones.
const common::ResetRegistration resetNationTexts([] { GTEXTOSNACION = NationCache{}; });
}  // namespace

namespace {

struct SplitPicture {
    bool hasFunctions = false;
    std::string functions;  // upper case
    std::string templ;      // trimmed
};

// Function letters from after "@" up to the first blank; the template is the rest, trimmed.
SplitPicture split(std::string_view picture) {
    SplitPicture p;
    if (!picture.empty() && picture[0] == '@') {
        p.hasFunctions = true;
        const size_t blank = picture.find(' ');
        if (blank == std::string_view::npos) {
            p.functions = rt::upper(picture.substr(1));
        } else {
            // For "@R 999-99" the blank is at index 2, so the functions are "R" and the template
            // "999-99".
            p.functions = rt::upper(picture.substr(1, blank - 1));
            p.templ = rt::allTrim(picture.substr(blank + 1));
        }
    } else {
        // Without "@" the picture is all template and keeps its outer blanks.
        p.templ = std::string(picture);
    }
    return p;
}

bool has(const std::string& s, char c) {
    return s.find(c) != std::string::npos;
}

bool endsWith(const std::string& s, std::string_view tail) {
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Digits (and a leading sign) read as a number; NIL when there are none and nullable.
rt::Value readDigits(const std::string& digits, bool nullable) {
    if (digits.empty()) return nullable ? rt::Value() : rt::Value(int64_t{0});
    // The cast drops any fraction, so "12.5" reads as 12.
    return static_cast<int64_t>(rt::val(digits));
}

}  // namespace

rt::Value DESFORMATEA(std::string_view text, std::string_view picture, std::string_view type) {
    const std::string pic = rt::upper(picture);
    const std::string t = rt::upper(type);
    // A "0" as second and last character asks for NIL on empty input: "N0" is nullable, "N" is
    // not.
    const bool nullable = t.size() == 2 && t[1] == '0';
    switch (t.empty() ? ' ' : t[0]) {
        case 'N':
            return DESFORMATEANUM(text, pic, nullable);
        case 'C':
            return DESFORMATEACAR(text, pic, nullable);
        case 'L':
            return DESFORMATEALOG(text, pic, nullable);
        case 'D':
            return DESFORMATEAFEC(text, pic, nullable);
        default:
            return {};
    }
}

// Strips one sign marker, lines text and template up at their decimal points, then gathers the
// digits that fall on digit positions. The sign is kept apart in neg and applied last.
rt::Value DESFORMATEANUM(std::string_view text, std::string_view picture, bool nullable) {
    std::string s = rt::allTrim(text);
    bool neg = false;
    std::string pic(picture);
    if (!pic.empty() && pic[0] == '@') {
        const SplitPicture p = split(pic);
        if (has(p.functions, 'X') && endsWith(s, "DB")) {
            s = rt::allTrim(s.substr(0, s.size() - 2));
            neg = true;
        } else if ((has(p.functions, '(') || has(p.functions, ')')) && !s.empty() &&
                   s.front() == '(' && s.back() == ')') {
            s = rt::allTrim(s.substr(1, s.size() - 2));
            neg = true;
        } else if (has(p.functions, 'C') && endsWith(s, "CR")) {
            // Unlike "DB" and the brackets, "CR" leaves the number positive.
            s = rt::allTrim(s.substr(0, s.size() - 2));
        }
        if (has(p.functions, 'D')) {
            // The digits stand where the date format puts day, month and year.
            const std::string format = rt::dateFormatString();
            struct Piece {
                size_t pos;
                size_t len;
            };
            std::vector<Piece> pieces;
            const size_t mm = format.find("MM"), dd = format.find("DD");
            size_t yy = format.find("YYYY");
            size_t ylen = 4;
            // "YYYY" has to be tried first, since a search for "YY" would also hit a four-digit
            // year.
            if (yy == std::string::npos) {
                yy = format.find("YY");
                ylen = 2;
            }
            for (Piece pc : {Piece{mm, 2}, Piece{dd, 2}, Piece{yy, ylen}})
                if (pc.pos != std::string::npos) pieces.push_back(pc);
            std::sort(pieces.begin(), pieces.end(),
                      [](const Piece& a, const Piece& b) { return a.pos < b.pos; });
            std::string digits;
            // Positions count from the start of the untrimmed text, and substr throws when asked
            // to start past its end. With format "DD/MM/YYYY", "25/12/2024" gives "25122024", so
            // the result is the number 25122024.
            for (const Piece& pc : pieces)
                if (pc.pos < text.size()) digits += std::string(text.substr(pc.pos, pc.len));
            return static_cast<int64_t>(rt::val(digits));
        }
        pic = p.templ;
    }
    const size_t n = s.size();
    // A minus that the template itself contains is a literal: "123-456" under "999-999" stays
    // positive and reads as 123456.
    if (has(s, '-') &&
        std::count(pic.begin(), pic.end(), '-') < std::count(s.begin(), s.end(), '-'))
        neg = true;
    const char decimalSep = rt::settings().decimalSep;
    if (pic.empty()) {
        std::string plain = s;
        std::replace(plain.begin(), plain.end(), decimalSep, '.');
        const double v = std::fabs(rt::val(plain));
        // Only a text without a decimal point becomes an integer; "12.00" stays a floating-point
        // value.
        if (v == std::floor(v) && plain.find('.') == std::string::npos)
            return static_cast<int64_t>(neg ? -v : v);
        return neg ? -v : v;
    }
    // 1-based positions of the decimal points, or one past the end where there is none. The
    // template always writes it as ".", the text uses the configured separator. The side with the
    // longer integer part starts further in, so that both points meet: "12.5" under "9,999.99" has
    // ds 3 and dp 6, so i starts at 4 and "1" meets the second 9 after the comma.
    const size_t ds = s.find(decimalSep) == std::string::npos ? n + 1 : s.find(decimalSep) + 1;
    const size_t dp = pic.find('.') == std::string::npos ? pic.size() + 1 : pic.find('.') + 1;
    size_t i = 1, j = 1;
    if (dp < ds)
        j = ds - dp + 1;
    else
        i = dp - ds + 1;
    std::string gathered;
    bool metDecimal = false;
    rt::Value integerPart;
    for (; i <= pic.size() && j <= n; ++i, ++j) {
        const char c = s[j - 1];
        const char t = pic[i - 1];
        // The first separator closes the integer part, and gathered starts again for the decimals.
        // Thousands separators fall through both branches and are dropped.
        if (c == decimalSep && !metDecimal) {
            metDecimal = true;
            integerPart = readDigits(gathered, nullable);
            gathered.clear();
        } else if (t == '9' || t == '#' || t == '$' || t == '*') {
            if (rt::isDigit(c))
                gathered += c;
            else if (c == '-')
                neg = true;
        }
    }
    // Text running past the template is still used: "1.25" under "999.9" gathers "2" in the loop
    // and "5" here, giving 1.25.
    if (j <= n) gathered += s.substr(j - 1);
    rt::Value result;
    if (metDecimal) {
        const double whole = integerPart.isNil() ? 0.0 : integerPart.asNumber();
        // The number of decimals sets the scale, so leading zeros count: "05" is 5 / 100. Rounding
        // to k places removes the noise of the division.
        const int k = static_cast<int>(gathered.size());
        if (k > 0)
            result = rt::round(whole + rt::val(gathered) / std::pow(10.0, k), k);
        else
            result = integerPart;
    } else {
        result = readDigits(gathered, nullable);
    }
    // NIL has no sign to change, and integers are negated as integers to keep their type.
    if (neg && !result.isNil())
        result = result.isInteger() ? rt::Value(-result.asInt()) : rt::Value(-result.asNumber());
    return result;
}

rt::Value DESFORMATEACAR(std::string_view text, std::string_view picture, bool nullable) {
    const SplitPicture p = split(picture);
    // Without "R" the text is returned as it stands, even when it is empty and nullable is set.
    if (!has(p.functions, 'R')) return std::string(text);
    // Only the characters at template positions belong to the value; literals were inserted.
    const size_t blank = picture.find(' ');
    // Cut from the picture itself because split trims the template, and a lost leading blank would
    // shift every position against the text.
    const std::string_view templ =
        blank == std::string_view::npos ? std::string_view() : picture.substr(blank + 1);
    std::string out;
    size_t j = 0;
    // Template characters outside this set are literals: "123-45" under "@R 999-99" gives "12345".
    for (; j < templ.size() && j < text.size(); ++j)
        if (std::string_view("ANX9#YL!").find(templ[j]) != std::string_view::npos) out += text[j];
    // Characters beyond the template have no literals to drop and are kept.
    if (j < text.size()) out += std::string(text.substr(j));
    if (out.empty() && nullable) return {};
    return out;
}

rt::Value DESFORMATEALOG(std::string_view text, std::string_view picture, bool nullable) {
    const std::string s = rt::allTrim(text);
    std::string pic(picture);
    bool reduced = false;
    std::string functions;
    if (!pic.empty() && pic[0] == '@') {
        const SplitPicture p = split(pic);
        functions = p.functions;
        reduced = has(functions, 'R');
        pic = p.templ;
    }
    if (s.empty()) return nullable ? rt::Value() : rt::Value(false);
    std::vector<std::string> trueTexts;
    // An "L" in the template or the functions selects the fixed English words; otherwise the
    // current nation texts count as true.
    if (has(rt::upper(pic), 'L') || has(functions, 'L'))
        trueTexts = {"TRUE", ".T.", "T", "YES", "Y"};
    else
        trueTexts = {TEXTONACION(8195), ".T.", TEXTONACION(8193), TEXTONACION(8199),
                     TEXTONACION(8197)};
    std::string compared;
    if (!pic.empty()) {
        if (!reduced) {
            // With a template only one character is compared, so longer entries such as ".T." can
            // match only when there is no template.
            compared = text.empty() ? std::string() : std::string(1, text[0]);
        } else {
            // Under "R" the answer stands at the first "Y" or "L" of the template: "(T)" under "@R
            // (L)" compares "T". If the text ends before that position, the result is NIL whether
            // or not nullable is set.
            for (size_t k = 0; k < pic.size() && k < text.size(); ++k)
                if (rt::upperChar(pic[k]) == 'Y' || rt::upperChar(pic[k]) == 'L') {
                    compared = std::string(1, text[k]);
                    break;
                }
            if (compared.empty()) return {};
        }
    } else {
        compared = s;
    }
    // Only the text is upper-cased here, so an entry has to be in upper case to match.
    compared = rt::upper(compared);
    return std::find(trueTexts.begin(), trueTexts.end(), compared) != trueTexts.end();
}

rt::Value DESFORMATEAFEC(std::string_view text, std::string_view picture, bool nullable) {
    const std::string t = rt::allTrim(text);
    const SplitPicture p = split(picture);
    // "E" reads the text as a British date whatever date format is set.
    const rt::Date d = has(p.functions, 'E') ? rt::ctod(t, rt::DateFormat::British) : rt::ctod(t);
    if (d.isEmpty() && nullable) return {};
    return d;
}

// Returns the text held before the call, even when the call replaces it. A replacement lasts until
// the nation module changes or the cache is reset.
std::string TEXTONACION(int number, const std::string* newText, bool force) {
    NationCache& cache = GTEXTOSNACION;
    if (cache.filled && cache.module != rt::nationModule()) cache.filled = false;
    if (!cache.filled) {
        cache.module = rt::nationModule();
        for (auto& e : cache.entries)
            e.clear();
        // Loads texts 8193 to 8200 into the first eight entries; the ninth and tenth stay empty
        // until a caller sets them.
        for (int k = 0; k < 8; ++k)
            cache.entries[k] = rt::nationString(8193 + k);
        cache.filled = true;
    }
    const int entry = number - 8192;
    // Valid numbers are 8193 to 8202; others give an empty text and change no entry.
    if (entry < 1 || entry > 10) return {};
    std::string answer = cache.entries[entry - 1];
    // force without a new text empties the entry.
    if (newText || force) cache.entries[entry - 1] = newText ? *newText : std::string();
    return answer;
}

}  // namespace controls
