/*
 * Keeps month and week-day names in two global lists and does month arithmetic on dates. _TFECHAS
 * has to fill the lists before CMES, CDIA and FULLDATE can give names; the registered reset
 * empties them again. SUMAMESES, PRIMERDIAMES and ULTIMODIAMES do not use the lists.
 */
#include "common/dates.h"

#include "common/services.h"
#include "common/texts.h"
#include "platform/runtime/strings.h"

std::vector<std::string> GMESES;
std::vector<std::string> GDIAS;

namespace {

const common::ResetRegistration resetNames([] {
    GMESES.clear();
    GDIAS.clear();
});

}  // namespace

void _TFECHAS() {
    // Clearing first lets a repeated call replace the names instead of appending a second set.
    GMESES.clear();
    GDIAS.clear();
    for (int n = 1; n <= 12; ++n)
        GMESES.push_back(common::texts::FECHAS("MES" + std::to_string(n)));
    for (int n = 1; n <= 7; ++n)
        GDIAS.push_back(common::texts::FECHAS("DIA" + std::to_string(n)));
}

std::string CMES(int nMonth) {
    if (nMonth < 1 || nMonth > static_cast<int>(GMESES.size())) return "";
    return GMESES[nMonth - 1];
}

std::string CDIA(rt::Date dDate) {
    int dow = dDate.dayOfWeek();  // Sunday = 1 ... Saturday = 7, 0 for the empty date
    if (dow == 0) return "";
    // Shifts the week to start on Monday: Sunday 1 becomes 7, Monday 2 becomes 1.
    int day = dow == 1 ? 7 : dow - 1;
    if (day > static_cast<int>(GDIAS.size())) return "";
    return GDIAS[day - 1];
}

std::string FULLDATE(rt::Date dDate) {
    return common::texts::FECHAS("COMO_TEXTO", std::to_string(dDate.day()), CMES(dDate.month()),
                                 std::to_string(dDate.year()));
}

rt::Date SUMAMESES(rt::Date dDate, int nMonths) {
    if (dDate.isEmpty()) return rt::Date::today();
    rt::Date result = dDate.addMonths(nMonths);
    // An empty result from addMonths also falls back to today, so callers get a usable date.
    return result.isEmpty() ? rt::Date::today() : result;
}

rt::Date PRIMERDIAMES(rt::Date dDate) {
    if (dDate.isEmpty()) return {};
    return rt::Date::fromYmd(dDate.year(), dDate.month(), 1);
}

rt::Date ULTIMODIAMES(rt::Date dDate) {
    if (dDate.isEmpty()) return {};
    return rt::Date::fromYmd(dDate.year(), dDate.month(),
                             rt::daysInMonth(dDate.year(), dDate.month()));
}
