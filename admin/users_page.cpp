/*
 * Keeps the rules behind editing users: which companies can be picked, what a company number is
 * called and what an edited cell may change. An edit goes through setUserField, which writes text
 * and number fields directly and reaches the logical ones through userFlag. That function hands
 * back a pointer into the user itself, so a write lands there at once.
 */
#include "admin/users_page.h"

#include "common/texts.h"
#include "platform/runtime/strings.h"

namespace texts = common::texts;

namespace admin {

std::vector<CompanyChoice> companyChoices(const std::vector<CompanyChoice>& companies) {
    std::vector<CompanyChoice> choices{{texts::COMUN("DESHABILITADO"), -1},
                                       {texts::COMUN("A_ELEGIR"), 0}};
    choices.insert(choices.end(), companies.begin(), companies.end());
    return choices;
}

std::string companyCaption(const std::vector<CompanyChoice>& choices, int32_t number) {
    // The first match wins. A number missing from the list, even -1 in a list without the two
    // fixed entries, gets the same caption as 0.
    for (const CompanyChoice& c : choices)
        if (c.number == number) return c.name;
    return texts::COMUN("A_ELEGIR");
}

bool* userFlag(startup::CLUSUARIO& u, std::string_view field) {
    // Built on each call because it holds addresses inside this particular user; the returned
    // pointer is good only while that user stays in place.
    const std::pair<std::string_view, bool*> flags[] = {{"LEXCLUSIVO", &u.LEXCLUSIVO},
                                                        {"LADMINISTRADOR", &u.LADMINISTRADOR},
                                                        {"LMENUCOMPLETO", &u.LMENUCOMPLETO},
                                                        {"LBANDAPRINCIPAL", &u.LBANDAPRINCIPAL},
                                                        {"LSOLOLECTURA", &u.LSOLOLECTURA},
                                                        {"LNUEVO", &u.LNUEVO},
                                                        {"LEDITAR", &u.LEDITAR},
                                                        {"LBORRAR", &u.LBORRAR},
                                                        {"LIMPRIMIR", &u.LIMPRIMIR},
                                                        {"LOTROS", &u.LOTROS},
                                                        {"LALT3", &u.LALT3}};
    for (const auto& [name, flag] : flags)
        if (name == field) return flag;
    return nullptr;
}

std::optional<std::string> setUserField(startup::CLUSUARIO& user, std::string_view field,
                                        const rt::Value& value) {
    // Gives the same nullopt as a stored edit, so no message results. An unknown field name ends
    // the same way.
    if (!user.SILEGIBLE()) return std::nullopt;
    if (field == "CNOMBRE")
        user.CNOMBRE = value.asString();
    else if (field == "CBANDAS")
        user.CBANDAS = value.asString();
    else if (field == "CCLAVE")
        user.CCLAVE = value.asString();
    else if (field == "NEMPRESA")
        user.NEMPRESA = static_cast<int32_t>(value.asNumber());
    else if (bool* flag = userFlag(user, field)) {
        const bool on = value.asLogical();
        // Full menu and standard band belong to administrators only.
        if ((field == "LMENUCOMPLETO" || field == "LBANDAPRINCIPAL") && on && !user.LADMINISTRADOR)
            return "PARA_ACTIVAR_ESTA_OPCION_NECESITA_PERMISO_COMO_ADMINISTRADOR";
        *flag = on;
        // Keeps the rule above true afterwards: an administrator with LMENUCOMPLETO on loses it
        // together with LADMINISTRADOR. Switching LADMINISTRADOR on again does not bring either
        // flag back.
        if (field == "LADMINISTRADOR" && !on) user.LMENUCOMPLETO = user.LBANDAPRINCIPAL = false;
    }
    return std::nullopt;
}

startup::CLUSUARIO newUser(size_t countAfter) {
    startup::CLUSUARIO user;
    user.CNOMBRE = texts::COMUN("USUARIO") + std::to_string(countAfter);
    user.LNUEVO = user.LEDITAR = user.LBORRAR = user.LIMPRIMIR = true;
    return user;
}

}  // namespace admin
