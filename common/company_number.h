#pragma once
// A company number as a person types it or a command line gives it. Every program and window
// that takes one reads it here, so a number that does not fit is refused alike everywhere
// instead of wrapping onto another company.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// Companies are numbered 1 to 999: their folders are "QUB" and three digits.
inline constexpr int32_t kFirstCompany = 1;
inline constexpr int32_t kLastCompany = 999;

// The whole text as a company number; nullopt for anything else (letters, a sign, blanks,
// decimals, a number outside 1 to 999, however many digits it has).
std::optional<int32_t> companyNumber(std::string_view text);
// What a person reads when a text is refused as a company number (CP1252, the text as given).
std::string companyNumberRefusal(std::string_view text);

}  // namespace common
