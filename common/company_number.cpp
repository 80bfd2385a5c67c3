/*
 * Accepts a text as a company number within kFirstCompany and kLastCompany, and builds the Spanish
 * refusal from the same constants, so message and check stay in step.
 */
#include "common/company_number.h"

#include "platform/runtime/strings.h"
#include "platform/runtime/whole_number.h"

namespace common {

std::optional<int32_t> companyNumber(std::string_view text) {
    const std::optional<int64_t> n = rt::wholeNumberIn(text, kFirstCompany, kLastCompany);
    if (!n) return std::nullopt;
    // Narrowing loses nothing, the value being at most 999.
    return static_cast<int32_t>(*n);
}

std::string companyNumberRefusal(std::string_view text) {
    return "\xAB" + std::string(text) +
           "\xBB no es un n\xFAmero de empresa: ha de ser un n\xFAmero entero del " +
           std::to_string(kFirstCompany) + " al " + std::to_string(kLastCompany) + ".";
}

}  // namespace common
