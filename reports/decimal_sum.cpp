#include "reports/decimal_sum.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/runtime/strings.h"

namespace reports {

namespace {

// Ten to the 36th: past it a sum no longer prints in the widest numeric field, and adding
// another amount could wrap the 128 bits.
constexpr __int128 kLargest = [] {
    __int128 p = 1;
    for (int i = 0; i < 36; ++i)
        p *= 10;
    return p;
}();

}  // namespace

DecimalSum::DecimalSum(int decimals) {
    restart(decimals);
}

void DecimalSum::restart(int decimals) {
    units_ = 0;
    decimals_ = std::clamp(decimals, 0, 15);
    overflowed_ = false;
}

void DecimalSum::add(double amount) {
    if (overflowed_) return;
    // The amount's text at the sum's decimals is the amount its row shows, read digit by digit.
    const std::string text = rt::fixedText(amount, decimals_);
    if (text.empty() || text.size() > 37) {
        overflowed_ = true;
        return;
    }
    __int128 units = 0;
    for (char c : text)
        if (c >= '0' && c <= '9') units = units * 10 + (c - '0');
    units_ += text.front() == '-' ? -units : units;
    if (units_ >= kLargest || units_ <= -kLargest) overflowed_ = true;
}

double DecimalSum::value() const {
    if (overflowed_) return HUGE_VAL;
    // The nearest double to the decimal text: the sum's own digits, read once.
    return rt::val(text());
}

std::string DecimalSum::text() const {
    if (overflowed_) return {};
    unsigned __int128 magnitude = units_ < 0 ? static_cast<unsigned __int128>(-units_)
                                             : static_cast<unsigned __int128>(units_);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude > 0);
    if (digits.size() <= static_cast<size_t>(decimals_))
        digits.insert(0, static_cast<size_t>(decimals_) + 1 - digits.size(), '0');
    if (decimals_ > 0) digits.insert(digits.size() - static_cast<size_t>(decimals_), ".");
    return (units_ < 0 ? "-" : "") + digits;
}

}  // namespace reports
