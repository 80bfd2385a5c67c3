/*
 * Moves the values of the parameter pages between the store and plain maps keyed by control name.
 * The simple pages are driven by binding tables of member pointers, so one set of fill, copy and
 * default functions serves them all; currency and backup have their own functions because their
 * texts need special conversion. Filling and the defaults leave the store alone, and only the copy
 * functions change it. The currency check is separate from the copy and has to be run before it.
 */
#include "admin/pargen_pages.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "admin/pgc.h"
#include "common/texts.h"
#include "platform/runtime/strings.h"

namespace texts = common::texts;

namespace admin {

using startup::RPARGEN;

namespace {

// Each row ties a control name to a field and its default. The name is the key in PageValues, so
// it must match the control the page uses.
const SwitchBinding kGeneralSwitches[] = {
    {"SIGLO", &RPARGEN::SIGLO, true},
    {"PREGENTSUCESIVAS", &RPARGEN::PREGENTSUCESIVAS, true},
    {"BUSQRAPCLPR", &RPARGEN::BUSQRAPCLPR, true},
    {"SITESPLANTINI", &RPARGEN::SITESPLANTINI, true},
    {"SIEXTPLANTINI", &RPARGEN::SIEXTPLANTINI, true},
    {"SIAUTOASIENTO", &RPARGEN::SIAUTOASIENTO, false},
    // Lower case in names is a deliberate choice of the installation: the default leaves it.
    {"SIMINUSCULAS", &RPARGEN::SIMINUSCULAS, std::nullopt},
    {"SIMENSCANCELAR", &RPARGEN::SIMENSCANCELAR, true},
};
// These numbers also have a process-wide copy, which copyPage updates together with the field so
// that the two do not drift apart.
const NumberBinding kGeneralNumbers[] = {
    {"AJIMPANCHO", &RPARGEN::NAJUSTEIMPRESIONANCHO, "0", &startup::GAJIMPANCHO},
    {"AJIMPALTO", &RPARGEN::NAJUSTEIMPRESIONALTO, "0", &startup::GAJIMPALTO},
};

const SwitchBinding kAdditionsSwitches[] = {
    {"SIFACTURACION", &RPARGEN::SIFACTURACION, true},
    {"SIANALITICA", &RPARGEN::SIANALITICA, false},
    {"IAEMITIDAS", &RPARGEN::SIIAEMITIDAS, false},
    {"IARECIBIDAS", &RPARGEN::SIIARECIBIDAS, false},
    {"IATESORERIA", &RPARGEN::SIIATESORERIA, false},
    {"IAEXTRAS", &RPARGEN::SIIAEXTRAS, false},
    {"IAALBEMI", &RPARGEN::SIIAALBEMI, false},
    {"IAALBREC", &RPARGEN::SIIAALBREC, false},
    {"IAALBPRE", &RPARGEN::SIIAALBPRE, false},
    {"IAALBPED", &RPARGEN::SIIAALBPED, false},
    {"IAALBPEDE", &RPARGEN::SIIAALBPEDE, false},
};

const SwitchBinding kWarningSwitches[] = {
    {"VTOSPAGADOS", &RPARGEN::ADVVTOSPAGADOS, true},
    {"BANCOSENEXTRAS", &RPARGEN::ADVBANCOSENEXTRAS, true},
    {"STOCKNEGATIVO", &RPARGEN::ADVSTOCKNEGATIVO, true},
};

}  // namespace

const PageBindings& generalPage() {
    static const PageBindings page{"VPARGENBASE", kGeneralSwitches, kGeneralNumbers};
    return page;
}
const PageBindings& additionsPage() {
    static const PageBindings page{"VPARGENMAS", kAdditionsSwitches, {}};
    return page;
}
const PageBindings& warningsPage() {
    static const PageBindings page{"VPARGENADVIERTE", kWarningSwitches, {}};
    return page;
}

// Truncates toward zero and does not round: "12.9" gives 12 and "-3.7" gives -3.
int32_t wholeNumber(std::string_view text) {
    return static_cast<int32_t>(std::trunc(rt::val(rt::lTrim(text))));
}

PageValues fillPage(const PageBindings& page, const RPARGEN& store) {
    PageValues v;
    for (const SwitchBinding& s : page.switches)
        v.checks[std::string(s.control)] = store.*s.field;
    for (const NumberBinding& n : page.numbers)
        v.texts[std::string(n.control)] = std::to_string(store.*n.field);
    return v;
}

// Missing controls are treated differently: a switch without a value keeps its field, whereas a
// number without a text is written as 0. A caller must therefore supply the text of each bound
// number.
void copyPage(const PageBindings& page, const PageValues& values, RPARGEN& store) {
    for (const SwitchBinding& s : page.switches)
        if (auto it = values.checks.find(s.control); it != values.checks.end())
            store.*s.field = it->second;
    for (const NumberBinding& n : page.numbers) {
        auto it = values.texts.find(n.control);
        const int32_t value = it == values.texts.end() ? 0 : wholeNumber(it->second);
        store.*n.field = value;
        if (n.processWide) *n.processWide = value;
    }
}

// Changes only the values shown; the store follows when copyPage runs. A switch without a default
// keeps its present state.
void defaultPage(const PageBindings& page, PageValues& values) {
    for (const SwitchBinding& s : page.switches)
        if (s.byDefault) values.checks[std::string(s.control)] = *s.byDefault;
    for (const NumberBinding& n : page.numbers)
        values.texts[std::string(n.control)] = std::string(n.byDefault);
}

namespace {

struct CountBinding {
    std::string_view control;
    int16_t RPARGEN::*field;
};
// These fields are 16 bits wide, unlike the 32-bit ones of NumberBinding, hence a table of their
// own.
const CountBinding kBackupCounts[] = {
    {"DIARIAS", &RPARGEN::CSDIARIAS},     {"SEMANALES", &RPARGEN::CSSEMANALES},
    {"MENSUALES", &RPARGEN::CSMENSUALES}, {"ANUALES", &RPARGEN::CSANUALES},
    {"RESRAPIDOS", &RPARGEN::RESRAPIDOS},
};

// A control without a text reads as empty, and the lookup adds no entry to the map.
std::string text(const PageValues& values, std::string_view control) {
    auto it = values.texts.find(control);
    return it == values.texts.end() ? std::string() : it->second;
}

}  // namespace

PageValues fillCurrency(const RPARGEN& store) {
    char rate[32];
    // Writes the shortest text that reads back as the same number, with a "." whatever the locale.
    // No terminating zero is added, so the string is built from the end pointer.
    const auto written = std::to_chars(rate, rate + sizeof rate, store.CAMBIO02);
    PageValues v;
    v.texts = {{"MONEDA0", store.MONEDA0},
               {"MONEDA2", store.MONEDA2},
               {"CAMBIO02", std::string(rate, written.ptr)},
               {"SIMBOLO0", store.SIMBOLO0},
               {"SIMBOLO2", store.SIMBOLO2},
               {"SEPARADOR", store.SIGNODECIMAL == "." ? "." : ","}};
    return v;
}

void copyCurrency(const PageValues& values, RPARGEN& store) {
    store.MONEDA0 = rt::allTrim(text(values, "MONEDA0"));
    store.MONEDA2 = rt::allTrim(text(values, "MONEDA2"));
    store.CAMBIO02 = exchangeRate(text(values, "CAMBIO02"));
    // Only trailing blanks go from the symbols: a leading blank is kept, while the names above
    // lose blanks on both sides.
    store.SIMBOLO0 = rt::rTrim(text(values, "SIMBOLO0"));
    store.SIMBOLO2 = rt::rTrim(text(values, "SIMBOLO2"));
    // Anything but "." is stored as ",", including a missing value, which matches what
    // fillCurrency shows.
    store.SIGNODECIMAL = text(values, "SEPARADOR") == "." ? "." : ",";
}

double exchangeRate(std::string_view typed) {
    std::string s(typed);
    for (char& c : s)
        if (c == ',') c = '.';
    return rt::val(rt::lTrim(s));
}

// Raises the decimals until rounding no longer changes the rate, within a small tolerance for
// binary fractions. For 1.23456, three and four decimals give 1.235 and 1.2346, five reproduce it,
// so the result is 5. A rate of 2 still gets 3.
int exchangeRateDecimals(double rate) {
    int decimals = 3;
    while (decimals < 6 && std::abs(rt::round(rate, decimals) - rate) > 1e-9)
        ++decimals;
    return decimals;
}

// Reports one fault at a time, in the order name, name, rate. copyCurrency makes none of these
// checks.
std::optional<CurrencyFault> checkCurrency(const PageValues& values) {
    if (rt::allTrim(text(values, "MONEDA0")).empty())
        return CurrencyFault{"MONEDA0",
                             texts::COMUN("NO_SE_HA_INDICADO_NOMBRE_MONEDA_SIN_DECIMALES")};
    if (rt::allTrim(text(values, "MONEDA2")).empty())
        return CurrencyFault{"MONEDA2",
                             texts::COMUN("NO_SE_HA_INDICADO_NOMBRE_MONEDA_CON_DOS_DECIMALES")};
    // The small limit stands for zero: an empty text reads as 0 and is refused, as are negative
    // rates, while 0.00001 is the least meant to pass.
    if (exchangeRate(text(values, "CAMBIO02")) < 0.00001)
        return CurrencyFault{"CAMBIO02",
                             texts::COMUN("LA_RELACION_CAMBIO_ENTRE_MONEDAS_HA_SER_MAYOR_CERO")};
    return std::nullopt;
}

PageValues fillBackup(const RPARGEN& store) {
    PageValues v;
    for (const CountBinding& c : kBackupCounts)
        v.texts[std::string(c.control)] = std::to_string(store.*c.field);
    return v;
}

void copyBackup(const PageValues& values, RPARGEN& store) {
    // The sign is dropped, so "-3" is stored as 3, and an empty or missing text as 0. Zero is
    // allowed for the other counts but not for RESRAPIDOS, which is corrected below.
    for (const CountBinding& c : kBackupCounts)
        store.*c.field = static_cast<int16_t>(std::abs(wholeNumber(text(values, c.control))));
    // At least one quick safeguard; an unusable maximum goes back to the usual five.
    if (store.RESRAPIDOS < 1) store.RESRAPIDOS = 5;
}

}  // namespace admin
