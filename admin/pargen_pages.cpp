#include "admin/pargen_pages.h"

#include <cmath>

#include "platform/runtime/strings.h"

namespace admin {

using startup::RPARGEN;

namespace {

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
const NumberBinding kGeneralNumbers[] = {
    {"AJIMPANCHO", &RPARGEN::NAJUSTEIMPRESIONANCHO, "0", &startup::GAJUSTEIMPRESIONANCHO},
    {"AJIMPALTO", &RPARGEN::NAJUSTEIMPRESIONALTO, "0", &startup::GAJUSTEIMPRESIONALTO},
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

void defaultPage(const PageBindings& page, PageValues& values) {
    for (const SwitchBinding& s : page.switches)
        if (s.byDefault) values.checks[std::string(s.control)] = *s.byDefault;
    for (const NumberBinding& n : page.numbers)
        values.texts[std::string(n.control)] = std::string(n.byDefault);
}

}  // namespace admin
