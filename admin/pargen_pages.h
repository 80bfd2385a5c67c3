#pragma once
// What the pages of the general-parameter dialog show, as plain values: each page is a table
// binding its controls to fields of the general parameters, with the value its "Valores por
// defecto" button puts in. Filling reads the store into values, copying back writes the values
// into the store; the pages only show them.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "startup/pargen.h"

namespace admin {

// A check box and its logical field; no default leaves the box as it is.
struct SwitchBinding {
    std::string_view control;
    bool startup::RPARGEN::*field;
    std::optional<bool> byDefault;
};

// An edit holding a whole number; `processWide` also takes the value on copying back.
struct NumberBinding {
    std::string_view control;
    int32_t startup::RPARGEN::*field;
    std::string_view byDefault;
    int32_t* processWide = nullptr;
};

struct PageBindings {
    std::string_view page;  // the page's class name
    std::span<const SwitchBinding> switches;
    std::span<const NumberBinding> numbers;
};

// The controls' values by control name.
struct PageValues {
    std::map<std::string, bool, std::less<>> checks;
    std::map<std::string, std::string, std::less<>> texts;
};

const PageBindings& generalPage();    // VPARGENBASE
const PageBindings& additionsPage();  // VPARGENMAS
const PageBindings& warningsPage();   // VPARGENADVIERTE

PageValues fillPage(const PageBindings& page, const startup::RPARGEN& store);
void copyPage(const PageBindings& page, const PageValues& values, startup::RPARGEN& store);
void defaultPage(const PageBindings& page, PageValues& values);

// Currency page (VPARGENMONEDA): names, rate, symbols and the separator's value ("," or ".").
PageValues fillCurrency(const startup::RPARGEN& store);
void copyCurrency(const PageValues& values, startup::RPARGEN& store);
// The rate as typed: "," read as ".", leading blanks skipped, the leading number (0 if none).
double exchangeRate(std::string_view text);
// The decimals the rate is shown and typed with: those it has, three at least and six at most.
int exchangeRateDecimals(double rate);
// The first currency check that fails: the control to focus and the message shown.
struct CurrencyFault {
    std::string_view control;
    std::string message;
};
std::optional<CurrencyFault> checkCurrency(const PageValues& values);

// Backup page (VPARGENCS): the five counts as whole numbers.
PageValues fillBackup(const startup::RPARGEN& store);
void copyBackup(const PageValues& values, startup::RPARGEN& store);

// The whole number of an edit's text: its leading number without decimals, 0 without digits.
int32_t wholeNumber(std::string_view text);

}  // namespace admin
