/*
 * Stateless rules that turn stored days, pressed buttons, period numbers and declaration codes
 * into what the page's controls show.
 */
#include "admin/invoices_page.h"

#include "common/dates.h"
#include "common/texts.h"
#include "platform/runtime/strings.h"

namespace admin {

std::array<int, 12> vatDaySnapshot(const std::vector<int>& storedDays) {
    std::array<int, 12> days;
    // Slots beyond the stored days keep 25: stored {10, 20} gives 10, 20 and then ten times 25; a
    // thirteenth stored day is ignored.
    days.fill(25);
    for (size_t i = 0; i < storedDays.size() && i < days.size(); ++i)
        days[i] = storedDays[i];
    return days;
}

int vatPeriodCount(bool monthly, bool bimonthly) {
    return bimonthly ? 6 : monthly ? 12 : 4;
}

std::string vatPeriodLabel(int count, int i) {
    const std::string n = std::to_string(i);
    if (count == 4) return common::texts::COMUN("TRIMESTRE") + n;
    if (count == 6) return common::texts::COMUN("BIMESTRE") + n;
    return CMES(i);
}

std::string declarationValue(std::string_view code, const std::vector<std::string>& captions,
                             std::string_view defaultCode) {
    if (code.empty() || code.front() == ' ') return std::string(defaultCode);
    const std::string upper = rt::upper(code);
    const char first = upper.front();
    // With two captions, "c" becomes "C", index 2, past the list, so the default comes back; "k"
    // skips the caption check and returns "K".
    if (first >= 'A' && first <= 'J') {
        const size_t i = static_cast<size_t>(first - 'A');
        if (i >= captions.size() || captions[i].empty()) return std::string(defaultCode);
    }
    return upper;
}

}  // namespace admin
