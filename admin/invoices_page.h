#pragma once
// The invoices page's rules apart from its controls: the VAT payment periods and their days,
// and which declaration code a combo box shows.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace admin {

// Twelve day slots: 25 each, then the store's days in order.
std::array<int, 12> vatDaySnapshot(const std::vector<int>& storedDays);
// The period count of the pressed button: 6 bimonthly, else 12 monthly, else 4 quarterly.
int vatPeriodCount(bool monthly, bool bimonthly);
// The label of period i (from 1): "TRIMESTRE" i, "BIMESTRE" i, or the month's name.
std::string vatPeriodLabel(int count, int i);

// The value CBPONVALOR gives the combo box for a code: the default for a blank code or for a
// letter "A" to "J" without caption, otherwise the code in upper case as it stands.
std::string declarationValue(std::string_view code, const std::vector<std::string>& captions,
                             std::string_view defaultCode);

}  // namespace admin
