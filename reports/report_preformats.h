#pragma once
// The pre-format sheets a report can print through: the list read from the common sheet table,
// the menu of the report dialog and the general parameters' default per report level.
#include <vector>

#include "reports/report_engine.h"

namespace reports {

// The pre-format sheets (type "00") in name order; a sheet without a pre-format line takes
// dCurrentGap. The format location is the former one again when it returns.
std::vector<PreformatRow> LEEPREFORMATOS(double dCurrentGap);
// The general parameters' default sheet for the report's level; 0 automatic.
int32_t defaultPreformat(bool lMultiLevel);
// Sets it and saves the general parameters.
void setDefaultPreformat(bool lMultiLevel, int32_t nSheet);
// The pre-format menu for LANZAMENU from 5001, sheets ticked by nDefault.
rt::Value preformatMenu(const std::vector<PreformatRow>& aRows, int32_t nDefault);
// The shown name and gap for the chosen sheet; an unknown sheet falls back to automatic (0).
struct PreformatChoice {
    std::string name;
    double gap = 0.3;
    int32_t sheet = 0;
};
PreformatChoice PONPREFORMATO(const std::vector<PreformatRow>& aRows, int32_t nSheet);

}  // namespace reports
