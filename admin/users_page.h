#pragma once
// The users as the multi-user page shows and edits them: one grid row per user of the general
// parameters' own list, fifteen columns the page answers itself, and the rules of each edit.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "admin/companies.h"
#include "platform/runtime/value.h"
#include "startup/network.h"

namespace admin {

// A company of the page's choice list.
using CompanyChoice = ListedCompany;

// The page's choice list: "DESHABILITADO" (-1), "A_ELEGIR" (0), then the companies.
std::vector<CompanyChoice> companyChoices(const std::vector<CompanyChoice>& companies);
// The caption of a company number; "A_ELEGIR" when it is not in the list.
std::string companyCaption(const std::vector<CompanyChoice>& choices, int32_t number);

// The grid's columns in their order.
inline constexpr std::string_view kUserColumns[] = {
    "CNOMBRE",   "LEXCLUSIVO",   "LADMINISTRADOR", "LMENUCOMPLETO", "LBANDAPRINCIPAL",
    "CBANDAS",   "LSOLOLECTURA", "LNUEVO",         "LEDITAR",       "LBORRAR",
    "LIMPRIMIR", "LOTROS",       "LALT3",          "NEMPRESA",      "CCLAVE"};

// The logical field of a user by name; nullptr for the others.
bool* userFlag(startup::CLUSUARIO& user, std::string_view field);

// Sets a field from an edited cell. The message key when the edit is refused (the field then
// keeps its value); a user whose stored record could not be read is never changed.
std::optional<std::string> setUserField(startup::CLUSUARIO& user, std::string_view field,
                                        const rt::Value& value);

// A new user: "USUARIO" and the count after the addition, rights to create, edit, delete and
// print, company 0.
startup::CLUSUARIO newUser(size_t countAfter);

}  // namespace admin
