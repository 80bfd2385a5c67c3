/*
 * Converts calendar dates between a Julian day number, year/month/day parts and text. A Date holds
 * just the day number, with 0 for the empty date; year, month and day work the parts out again on
 * each call through fromJulianNumber. Date::fromYmd is the gate for parts that come from text, the
 * clock or month arithmetic, and it answers an impossible date with the empty one instead of an
 * error. Display format, century and epoch are read from settings() at call time, so the same text
 * can give another date after a setting changes.
 */
#include "platform/runtime/date.h"

#include <cctype>
#include <ctime>

#include "platform/runtime/settings.h"

namespace rt {

namespace {

constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;

// Proleptic Gregorian date -> Julian day number (Fliegel & Van Flandern).
int32_t toJulian(int y, int m, int d) {
    // Counts the year from March, so that the leap day comes last: a is 1 for January and
    // February, which then belong to the year before, and mm runs from 0 for March to 11 for
    // February. For 1 Jan 2000, a = 1, yy = 6799 and mm = 10, and the sum is 1 + 306 + 2481635 +
    // 1699 - 67 + 16 - 32045 = 2451545.
    const int a = (14 - m) / 12;
    const int yy = y + 4800 - a;
    const int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

void fromJulianNumber(int32_t j, int& y, int& m, int& d) {
    // Undoes toJulian by dividing out centuries (146097 days in four), then years (1461 days in
    // four), then months counted from March. mm / 10 is 1 for January and February and moves them
    // into the next year.
    const int64_t a = int64_t{j} + 32044;
    const int64_t b = (4 * a + 3) / 146097;
    const int64_t c = a - 146097 * b / 4;
    const int64_t dd = (4 * c + 3) / 1461;
    const int64_t e = c - 1461 * dd / 4;
    const int64_t mm = (5 * e + 2) / 153;
    d = static_cast<int>(e - (153 * mm + 2) / 5 + 1);
    m = static_cast<int>(mm + 3 - 12 * (mm / 10));
    y = static_cast<int>(100 * b + dd - 4800 + mm / 10);
}

const int32_t kMinJulian = toJulian(kMinYear, 1, 1);
const int32_t kMaxJulian = toJulian(kMaxYear, 12, 31);

std::string two(int n) {
    std::string s(2, '0');
    s[0] = static_cast<char>('0' + (n / 10) % 10);
    s[1] = static_cast<char>('0' + n % 10);
    return s;
}

std::string four(int n) {
    return two(n / 100) + two(n % 100);
}

}  // namespace

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

Date Date::fromYmd(int year, int month, int day) {
    if (year < kMinYear || year > kMaxYear || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, month))
        return Date{};
    return Date(toJulian(year, month, day));
}

Date Date::today() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

int Date::year() const {
    if (isEmpty()) return 0;
    int y, m, d;
    fromJulianNumber(julian_, y, m, d);
    return y;
}

int Date::month() const {
    if (isEmpty()) return 0;
    int y, m, d;
    fromJulianNumber(julian_, y, m, d);
    return m;
}

int Date::day() const {
    if (isEmpty()) return 0;
    int y, m, d;
    fromJulianNumber(julian_, y, m, d);
    return d;
}

int Date::dayOfWeek() const {
    if (isEmpty()) return 0;
    // JDN 0 was a Monday; (jdn + 1) % 7 gives 0 = Sunday.
    int64_t w = (int64_t{julian_} + 1) % 7;
    // Only a negative day number, which fromJulian lets in, leaves a negative remainder here.
    if (w < 0) w += 7;
    return static_cast<int>(w) + 1;
}

Date Date::addDays(int64_t days) const {
    if (isEmpty()) return *this;
    const int64_t j = int64_t{julian_} + days;
    // Keeps sums within years 1 to 9999, the range fromYmd accepts, before the narrowing to 32
    // bits.
    if (j < kMinJulian || j > kMaxJulian) return Date{};
    return Date(static_cast<int32_t>(j));
}

Date Date::addMonths(int months) const {
    if (isEmpty()) return *this;
    int y, m, d;
    fromJulianNumber(julian_, y, m, d);
    int64_t total = int64_t{y} * 12 + (m - 1) + months;
    // Rounds down rather than toward zero, so nm stays within 1 to 12 for a total below zero too.
    // 31 Jan 2024 plus 1 gives total 24289, year 2024 and month 2, and the day is cut to 29.
    int64_t ny = total >= 0 ? total / 12 : (total - 11) / 12;
    const int nm = static_cast<int>(total - ny * 12) + 1;
    if (ny < kMinYear || ny > kMaxYear) return Date{};
    const int last = daysInMonth(static_cast<int>(ny), nm);
    return fromYmd(static_cast<int>(ny), nm, d > last ? last : d);
}

std::string dtos(Date d) {
    if (d.isEmpty()) return std::string(8, ' ');
    return four(d.year()) + two(d.month()) + two(d.day());
}

Date stod(std::string_view s) {
    if (s.size() != 8) return Date{};
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return Date{};
        v[i] = s[i] - '0';
    }
    const int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    const int m = v[4] * 10 + v[5];
    const int dd = v[6] * 10 + v[7];
    return Date::fromYmd(y, m, dd);
}

std::string dtoc(Date d) {
    return dtoc(d, settings().dateFormat, settings().century);
}

std::string dtoc(Date d, DateFormat format, bool century) {
    const bool empty = d.isEmpty();
    const int y = d.year(), m = d.month(), dd = d.day();
    // The empty date gets blanks as wide as the digits would be, so the text has the same length
    // for any date.
    const std::string ys =
        empty ? std::string(century ? 4 : 2, ' ') : (century ? four(y) : two(y % 100));
    const std::string ms = empty ? std::string("  ") : two(m);
    const std::string ds = empty ? std::string("  ") : two(dd);
    switch (format) {
        case DateFormat::British:
            return ds + "/" + ms + "/" + ys;
        case DateFormat::American:
            return ms + "/" + ds + "/" + ys;
        case DateFormat::Ansi:
            return ys + "." + ms + "." + ds;
    }
    return ds + "/" + ms + "/" + ys;
}

int expandYear(int year, int digits) {
    if (digits > 2) return year;
    const int epoch = settings().epoch;
    // Puts the year in the epoch's century, then a century later if that falls before the epoch:
    // with epoch 1980, 79 becomes 1979 and then 2079, while 80 stays 1980.
    int y = (epoch / 100) * 100 + year;
    if (y < epoch) y += 100;
    return y;
}

std::string dateFormatString(DateFormat format, bool century) {
    const std::string y = century ? "YYYY" : "YY";
    switch (format) {
        case DateFormat::American:
            return "MM/DD/" + y;
        case DateFormat::Ansi:
            return y + ".MM.DD";
        case DateFormat::British:
        default:
            return "DD/MM/" + y;
    }
}

std::string dateFormatString() {
    return dateFormatString(settings().dateFormat, settings().century);
}

Date ctod(std::string_view s) {
    return ctod(s, settings().dateFormat);
}

Date ctod(std::string_view s, DateFormat format) {
    // Up to three groups of digits separated by anything else, read in the order of the date
    // format. Blank text (or only separators) is the empty date without complaint.
    int values[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int group = 0;
    size_t i = 0;
    while (i < s.size() && group < 3) {
        while (i < s.size() && !std::isdigit(static_cast<unsigned char>(s[i])))
            ++i;
        if (i >= s.size()) break;
        int v = 0, n = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            // Stops adding after nine digits, which still fit an int; n keeps counting so that an
            // overlong year is refused below.
            if (n < 9) v = v * 10 + (s[i] - '0');
            ++n;
            ++i;
        }
        values[group] = v;
        digits[group] = n;
        ++group;
    }
    if (group < 3) return Date{};
    int y, m, d, yDigits;
    switch (format) {
        case DateFormat::American:
            m = values[0], d = values[1], y = values[2], yDigits = digits[2];
            break;
        case DateFormat::Ansi:
            y = values[0], m = values[1], d = values[2], yDigits = digits[0];
            break;
        case DateFormat::British:
        default:
            d = values[0], m = values[1], y = values[2], yDigits = digits[2];
            break;
    }
    if (yDigits > 4) return Date{};
    return Date::fromYmd(expandYear(y, yDigits), m, d);
}

}  // namespace rt
