/*
 * Turns numbers into text and back and supplies the run time's string functions on single-byte
 * Windows-1252 text. Number output runs through one chain: round() settles the digits, fixedText()
 * prints them, and strImpl() fits them to a width for str() and strZero(), while shortestText()
 * calls fixedText() repeatedly for asText(). The decimal count and separator come from settings()
 * at the moment of the call, so the same number can print differently after a change. Positions
 * count from 1, with 0 for not found. Results are new strings, except that upperInPlace() changes
 * the caller's buffer.
 */
#include "platform/runtime/strings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/runtime/settings.h"

namespace rt {

// ---------------------------------------------------------------------------------------------
// Numbers

double round(double n, int decimals) {
    if (n == 0.0 || !std::isfinite(n)) return n;
    if (decimals > 15) decimals = 15;
    if (decimals < -15) decimals = -15;
    // The power is positive either way; negative decimals divide by it first and multiply
    // afterwards. 1250 at -2 becomes 12.5, then 13, then 1300.
    const double pow = std::pow(10.0, decimals < 0 ? -decimals : decimals);
    // Scaled in extended precision, so that the scaling adds no error of its own.
    long double x =
        decimals < 0 ? static_cast<long double>(n) / pow : static_cast<long double>(n) * pow;
    if (std::fabs(x) >= 4503599627370496.0L) return n;  // 2^52: no fraction left to round
    // Half away from zero, tolerant of the binary representation (1.005 -> 1.01, 2.675 -> 2.68,
    // 1.15 * 3 -> 3.45 at two decimals): three units of the amount's last binary place, what
    // reading it and a price times a quantity may have cost it. An amount of up to fifteen
    // digits below a half lies further below it than that (99999999.994999 -> 99999999.99), and
    // a whole amount is never pushed to the next unit.
    const double ulp = std::nextafter(std::fabs(n), HUGE_VAL) - std::fabs(n);
    const long double eps =
        std::min(3.0L * ulp * (decimals < 0 ? 1.0L / pow : static_cast<long double>(pow)), 0.25L);
    // 1.005 is stored slightly low, so at two decimals x is just under 100.5; adding 0.5 alone
    // would truncate to 100, while the extra eps lifts it past 101 and gives 1.01. copysign makes
    // negative amounts round away from zero too.
    const double whole = static_cast<double>(std::trunc(x + std::copysign(0.5L + eps, x)));
    double r = decimals < 0 ? whole * pow : whole / pow;
    if (r == 0.0) r = 0.0;  // no negative zero
    return r;
}

std::string fixedText(double n, int decimals) {
    if (!std::isfinite(n)) return std::string();
    if (decimals < 0) decimals = 0;
    if (decimals > 30) decimals = 30;
    // Rounding comes before printing because printf works from the exact binary value and would
    // write 1.005 at two decimals as "1.00".
    const double r = round(n, decimals);
    // The largest double has 309 digits before the point; with a sign, the point and 30 decimals
    // that is 341 characters, so the buffer cannot truncate.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
    std::string s(buf);
    // "-0.00" -> "0.00"
    if (!s.empty() && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

namespace {

bool looksInteger(double n) {
    return std::isfinite(n) && n == std::trunc(n) && std::fabs(n) < 1e18;
}

int defaultWidth(double n) {
    // The limits are where the digits outgrow 10 columns. The negative one is a digit shorter
    // because the sign takes a column: -999999999 still fills exactly 10.
    return (n >= 1e10 || n <= -1e9) ? 20 : 10;
}

// Fits a number to a column. Negative width or decimals mean "not given": a given width alone
// implies no decimals, and with neither given a non-integer takes the decimals setting and widens
// the column for them, so 3.14159 at two decimals takes 10 + 3 = 13 columns. A number that does
// not fit becomes a full row of asterisks, never cut digits.
std::string strImpl(double n, bool integer, int width, int decimals) {
    if (decimals < 0) decimals = width >= 0 ? 0 : (integer ? 0 : settings().decimals);
    if (width < 0) width = defaultWidth(n) + (decimals > 0 ? decimals + 1 : 0);
    if (width == 0) width = 10;  // STR(n, 0) behaves as the default integer width
    if (!std::isfinite(n)) return std::string(static_cast<size_t>(width), '*');
    std::string s = fixedText(n, decimals);
    const auto w = static_cast<size_t>(width);
    if (s.size() > w) {
        // A leading zero gives way before the number overflows: STR(0.5, 3, 2) = ".50".
        const size_t zero = s[0] == '-' ? 1 : 0;
        if (s.size() == w + 1 && s.compare(zero, 2, "0.") == 0)
            s.erase(zero, 1);
        else
            return std::string(w, '*');
    }
    // The separator is swapped in last, since the leading-zero test above looks for a literal
    // "0.". With decimals above zero fixedText() has always written a point, so find() succeeds.
    if (decimals > 0) s[s.find('.')] = settings().decimalSep;
    return std::string(w - s.size(), ' ') + s;
}

}  // namespace

std::string str(double n, int width, int decimals) {
    // A whole double counts as an integer here, so 5.0 without width or decimals prints as "5" in
    // 10 columns. The Value overload goes by the stored type instead, and a Float 5.0 prints as
    // "5.00" while the setting is two decimals.
    return strImpl(n, looksInteger(n), width, decimals);
}

std::string str(const Value& v, int width, int decimals) {
    if (!v.isNumeric()) return std::string();
    if (v.isInteger()) {
        const int64_t i = v.asInt();
        // Without a width or decimals the digits come straight from the 64-bit integer. The other
        // path goes through a double, which is exact for all integers only up to 2^53.
        if (width < 0 && decimals <= 0) {
            std::string s = std::to_string(i);
            const size_t w = (i >= 10000000000LL || i <= -1000000000LL) ? 20 : 10;
            return s.size() >= w ? s : std::string(w - s.size(), ' ') + s;
        }
        return strImpl(static_cast<double>(i), true, width, decimals);
    }
    return strImpl(v.asNumber(), false, width, decimals);
}

// Replaces the leading blanks of str() by zeros and keeps the width. The sign has to move in front
// of them: -5 in 4 columns is "  -5" and becomes "-005". An overflow's asterisks pass through
// unchanged.
std::string strZero(double n, int width, int decimals) {
    std::string s = str(n, width, decimals);
    if (s.find('*') != std::string::npos) return s;
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos || first == 0) return s;
    std::string body = s.substr(first);
    if (body[0] == '-') return "-" + std::string(first, '0') + body.substr(1);
    return std::string(first, '0') + body;
}

namespace {
// Scans the leading number of s: blanks, optional sign, digits, optional "." and digits.
// Returns the number of characters consumed (0 when there is no number) and the decimals.
size_t scanNumber(std::string_view s, double& value, int& decimals) {
    size_t i = 0;
    value = 0.0;
    decimals = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    std::string text;
    bool any = false;
    while (i < s.size() && isDigit(s[i]))
        text += s[i++], any = true;
    if (i < s.size() && s[i] == '.') {
        ++i;
        text += '.';
        while (i < s.size() && isDigit(s[i]))
            text += s[i++], ++decimals, any = true;
    }
    // A sign or a point without a digit is no number, so "-" and "." leave the value at 0 and
    // consume nothing.
    if (!any) {
        decimals = 0;
        return 0;
    }
    value = std::strtod(text.c_str(), nullptr);
    if (negative) value = -value;
    // Reading "-0" would otherwise leave a negative zero.
    if (value == 0.0) value = 0.0;
    return i;
}
}  // namespace

double val(std::string_view s) {
    double v;
    int d;
    // The count consumed can be ignored: scanNumber() sets both outputs on entry, so text without
    // a number reads as 0.
    scanNumber(s, v, d);
    return v;
}

int valDecimals(std::string_view s) {
    double v;
    int d;
    // Counts the decimals as written, trailing zeros included: "1.50" has 2.
    scanNumber(s, v, d);
    return d;
}

// ---------------------------------------------------------------------------------------------
// Strings

std::string padR(std::string_view s, size_t n, char fill) {
    if (s.size() >= n) return std::string(s.substr(0, n));
    return std::string(s) + std::string(n - s.size(), fill);
}

std::string padL(std::string_view s, size_t n, char fill) {
    // Text that is too long keeps its first n characters here as well, not its last: "12345" in 3
    // columns is "123".
    if (s.size() >= n) return std::string(s.substr(0, n));
    return std::string(n - s.size(), fill) + std::string(s);
}

std::string padC(std::string_view s, size_t n, char fill) {
    if (s.size() >= n) return std::string(s.substr(0, n));
    const size_t total = n - s.size();
    // An odd blank goes to the right: "ab" centred in 5 gets one fill character before and two
    // after.
    const size_t leftCount = total / 2;
    return std::string(leftCount, fill) + std::string(s) + std::string(total - leftCount, fill);
}

namespace {
bool isLeadingBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
}  // namespace

// Removes blanks only, whereas lTrim() also removes tabs and line ends. allTrim() inherits the
// difference: a tab at the end of the text stays and shields any blanks before it.
std::string rTrim(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return std::string(s.substr(0, n));
}

std::string lTrim(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isLeadingBlank(s[i]))
        ++i;
    return std::string(s.substr(i));
}

std::string allTrim(std::string_view s) {
    return lTrim(rTrim(s));
}

char upperChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
    if (u < 0x80) return c;
    switch (u) {
        case 0x9A:
            return static_cast<char>(0x8A);  // š -> Š
        case 0x9C:
            return static_cast<char>(0x8C);  // œ -> Œ
        case 0x9E:
            return static_cast<char>(0x8E);  // ž -> Ž
        case 0xFF:
            return static_cast<char>(0x9F);  // ÿ -> Ÿ
        default:
            break;
    }
    // In this range a capital lies 32 below its small letter; 0xF7 is the division sign and has no
    // case. 0xFF is handled above because subtracting 32 would give 0xDF, the sharp s, which
    // itself stays as it is.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 32);
    return c;
}

char lowerChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
    if (u < 0x80) return c;
    switch (u) {
        case 0x8A:
            return static_cast<char>(0x9A);
        case 0x8C:
            return static_cast<char>(0x9C);
        case 0x8E:
            return static_cast<char>(0x9E);
        case 0x9F:
            return static_cast<char>(0xFF);
        default:
            break;
    }
    // Mirrors upperChar(): 0xD7 is the multiplication sign, and the range stops before 0xDF, which
    // has no capital in this code page.
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
    return c;
}

// Works on eight bytes at a time. A block holding a byte of 0x80 or more goes through upperChar()
// byte by byte, because the packed arithmetic below is valid for ASCII only; so do the last bytes
// that fill no block.
void upperInPlace(char* s, size_t n) {
    constexpr uint64_t kEach = 0x0101010101010101;
    constexpr uint64_t kHigh = 0x80 * kEach;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        // memcpy allows the load from any address, as the buffer need not be aligned.
        std::memcpy(&w, s + i, 8);
        if (w & kHigh) {
            for (size_t j = i; j < i + 8; ++j)
                s[j] = upperChar(s[j]);
            continue;
        }
        // With every byte below 0x80 no sum carries into the next byte: a byte's top bit tells
        // whether it is at least 'a', and whether it is past 'z'.
        const uint64_t fromA = w + (0x80 - 'a') * kEach;
        // Adding 5 leaves 'z' (0x7A) at 0x7F with its top bit clear and takes '{' (0x7B) to 0x80.
        // The subtraction that follows cannot borrow from a neighbour, since a flagged byte is at
        // least 0x61.
        const uint64_t pastZ = w + (0x80 - 'z' - 1) * kEach;
        w -= ((fromA & ~pastZ & kHigh) >> 2);  // 0x80 >> 2 is the 0x20 between the cases
        std::memcpy(s + i, &w, 8);
    }
    for (; i < n; ++i)
        s[i] = upperChar(s[i]);
}

std::string upper(std::string_view s) {
    std::string r(s);
    upperInPlace(r.data(), r.size());
    return r;
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = lowerChar(c);
    return r;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Covers more than the letters with two cases: characters such as 0xAA, 0xB5 and 0xDF count as
// letters although upperChar() leaves them unchanged.
bool isAlpha(char c) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) return true;
    switch (u) {
        case 0x83:  // ƒ
        case 0x88:  // modifier letter circumflex, a letter to Unicode
        case 0x8A:
        case 0x8C:
        case 0x8E:
        case 0x9A:
        case 0x9C:
        case 0x9E:
        case 0x9F:
        case 0xAA:  // ª
        case 0xB5:  // µ
        case 0xBA:  // º
            return true;
        default:
            break;
    }
    return u >= 0xC0 && u != 0xD7 && u != 0xF7;
}

// start counts from 1, with 0 taken as 1; a negative start counts from the end and stops at the
// first character. A negative len means the rest of the text. For "abcdef", start -2 and len 1
// give position 4 and "e".
std::string subStr(std::string_view s, int64_t start, int64_t len) {
    const auto size = static_cast<int64_t>(s.size());
    int64_t pos;
    if (start < 0) {
        pos = size + start;
        if (pos < 0) pos = 0;
    } else {
        pos = start > 0 ? start - 1 : 0;
    }
    if (pos >= size) return std::string();
    int64_t n = size - pos;
    if (len >= 0 && len < n) n = len;
    return std::string(s.substr(static_cast<size_t>(pos), static_cast<size_t>(n)));
}

std::string left(std::string_view s, int64_t n) {
    if (n <= 0) return std::string();
    return std::string(s.substr(0, static_cast<size_t>(n)));
}

std::string right(std::string_view s, int64_t n) {
    if (n <= 0) return std::string();
    // Tested first because the subtraction below is unsigned and would wrap for an n longer than
    // the text.
    if (static_cast<size_t>(n) >= s.size()) return std::string(s);
    return std::string(s.substr(s.size() - static_cast<size_t>(n)));
}

size_t at(std::string_view needle, std::string_view haystack) {
    // An empty needle counts as not found; find() would report a match at the first character.
    if (needle.empty()) return 0;
    const size_t p = haystack.find(needle);
    return p == std::string_view::npos ? 0 : p + 1;
}

size_t rat(std::string_view needle, std::string_view haystack) {
    if (needle.empty()) return 0;
    const size_t p = haystack.rfind(needle);
    return p == std::string_view::npos ? 0 : p + 1;
}

// Replaces up to count occurrences, beginning with occurrence number start; a negative count sets
// no limit. "aaaa" with "a" to "b", start 2 and count 2, gives "abba". Matches do not overlap, and
// inserted text is not searched again because the scan moves through s only.
std::string strTran(std::string_view s, std::string_view from, std::string_view to, int start,
                    int count) {
    if (from.empty() || count == 0) return std::string(s);
    if (start < 1) start = 1;
    std::string r;
    r.reserve(s.size());
    size_t i = 0;
    int occurrence = 0;
    int replaced = 0;
    while (i < s.size()) {
        const size_t p = s.find(from, i);
        if (p == std::string_view::npos) break;
        ++occurrence;
        r.append(s.substr(i, p - i));
        if (occurrence >= start && (count < 0 || replaced < count)) {
            r.append(to);
            ++replaced;
        } else {
            r.append(from);
        }
        i = p + from.size();
        // Once the count is used up, the remainder is copied in one piece below.
        if (count >= 0 && replaced >= count) break;
    }
    r.append(s.substr(i));
    return r;
}

std::string replicate(std::string_view s, size_t n) {
    std::string r;
    r.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i)
        r.append(s);
    return r;
}

std::string space(size_t n) {
    return std::string(n, ' ');
}

std::string percentEncode(std::string_view bytes, std::string_view keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps both table indexes within 0 to 15: byte 0xE9 becomes "%E9", where a
    // negative char would index before the table.
    for (const unsigned char c : bytes) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           keep.find(static_cast<char>(c)) != std::string_view::npos;
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string htmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            // Byte 0x80 is the euro sign in Windows-1252, and HTML reads the numeric reference 128
            // as that sign.
            case '\x80':
                out += "&#128;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool empty(const Value& v) {
    switch (v.type()) {
        case Type::Nil:
            return true;
        case Type::Logical:
            return !v.asLogical();
        case Type::Integer:
            return v.asInt() == 0;
        case Type::Float:
            return v.asNumber() == 0.0;
        case Type::Date:
            return v.asDate().isEmpty();
        case Type::Array:
            return v.len() == 0;
        case Type::String:
            // Text of nothing but blanks, tabs and line ends is empty, while a symbol must have no
            // characters at all.
            for (char c : v.asString())
                if (c != ' ' && c != '\r' && c != '\n' && c != '\t') return false;
            return true;
        case Type::Symbol:
            return v.asString().empty();
        case Type::Object:
            return !v.asObject();
        case Type::CodeBlock:
            return false;
    }
    return false;
}

std::string shortestText(double n) {
    if (!std::isfinite(n)) return std::string();
    std::string s;
    for (int d = 0; d <= 15; ++d) {
        s = fixedText(n, d);
        if (std::strtod(s.c_str(), nullptr) == n) break;
    }
    const size_t point = s.find('.');
    // Zeros are stripped only behind a point, so "100" keeps its own. The separator goes in after
    // the loop because strtod has to read the text with a '.'.
    if (point != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
        else
            s[point] = settings().decimalSep;
    }
    return s;
}

std::string asText(const Value& v) {
    switch (v.type()) {
        case Type::Nil:
            return "NIL";
        case Type::Logical:
            return v.asLogical() ? ".T." : ".F.";
        case Type::Integer:
            return std::to_string(v.asInt());
        case Type::Float:
            return shortestText(v.asNumber());
        case Type::Date:
            return dtoc(v.asDate());
        case Type::String:
        case Type::Symbol:
            return v.asString();
        case Type::Array:
            return "{...}";
        case Type::Object: {
            // A null object reads the same as Nil.
            auto o = v.asObject();
            return o ? o->className() : std::string("NIL");
        }
        case Type::CodeBlock:
            return "{||...}";
    }
    return std::string();
}

}  // namespace rt
