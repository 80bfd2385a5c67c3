/*
 * Produces the text a sheet variable prints and the changes a modifier code makes to a text.
 * variableValue picks the source of a value by the prefix of its name, and FMMODIFICADOR applies
 * one code to a text. The number and date helpers first build words and then call FMMODIFICADOR
 * again with B, C or D for the letter case, which ends there. The variable catalogues are built on
 * first use and kept until the registered reset clears them. Company data comes from
 * startup::GPARAMETROS and startup::GPARGEN, which may be null and are tested before each use.
 */
#include "formats/modifiers.h"

#include <ctime>
#include <optional>

#include "common/arrays.h"
#include "common/dates.h"
#include "common/numbers.h"
#include "common/services.h"
#include "common/texts.h"
#include "common/words.h"
#include "formats/sheet.h"
#include "platform/runtime/date.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"
#include "startup/pargen.h"

namespace texts = common::texts;

namespace formats {

namespace {

// The 23 modifiers in the order of their catalogue; "B" keeps its caption in every language.
struct ModifierRow {
    const char* code;
    const char* captionKey;  // nullptr: the fixed caption
};
// FMMODIFICADORES lists the rows in this order, so G stands before F and W before V. A new code
// needs a row here and a branch in FMMODIFICADOR. The literal before "ADIR" must stay split: a hex
// escape takes in every hex digit that follows, and the A would become part of it.
constexpr ModifierRow kModifiers[] = {
    {"A", "SIN_MODIFICACION"},
    {"B", nullptr},
    {"C", "EN_MINUSCULAS"},
    {"D", "PRIMERA_LETRA_MAYUSCULA"},
    {"E", "IMPORTE_LETRAS_MAY"},
    {"G", "IMPORTE_LETRAS_MIN"},
    {"F", "IMPORTE_LETRAS_PRIM_MAY"},
    {"H", "FECHA_DIA_NUMERO"},
    {"I", "FECHA_MES_NUMERO"},
    {"J",
     "FECHA_A\xD1"
     "O"},
    {"K", "FECHA_DIA_SEMANA_MAY"},
    {"L", "FECHA_DIA_SEMANA_MIN"},
    {"M", "FECHA_DIA_SEMANA_PRIM_MAY"},
    {"N", "FECHA_MES_MAY"},
    {"O", "FECHA_MES_MIN"},
    {"P", "FECHA_MES_PRIM_MAY"},
    {"Q",
     "FECHA_DIA_MES_A\xD1"
     "O_MAY"},
    {"R",
     "FECHA_DIA_MES_A\xD1"
     "O_MIN"},
    {"S",
     "A\xD1"
     "ADIR_SIMBOLO_MONEDA"},
    {"T",
     "A\xD1"
     "ADIR_ALMOHADILLA_DELANTE_Y_DETRAS"},
    {"U", "IMPORTE_LETRA_S_CATALAN_MAY"},
    {"W", "IMPORTE_LETRAS_CATALAN_MIN"},
    {"V", "IMPORTE_LETRAS_CATALAN_PRIM_MAY"},
};
constexpr const char* kUpperCaseCaption = "EN MAYUSCULAS";

// The member pointer lets one row serve both the caption list and the lookup of the value in the
// company parameters.
struct IdentityRow {
    const char* name;
    const char* captionKey;
    std::string startup::RPARAMETROS::*member;
};
const IdentityRow kIdentity[] = {
    {"_VEMP", "EMPRESA", &startup::RPARAMETROS::EMPRESA},
    {"_IDnombre", "NOMBRE_EMPRESA", &startup::RPARAMETROS::IDNOMBRE},
    {"_IDcomercial", "NOMBRE_COMERCIAL", &startup::RPARAMETROS::IDCOMERCIAL},
    {"_IDdomicilio", "DOMICILIO", &startup::RPARAMETROS::IDDOMICILIO},
    {"_IDlocalidad", "LOCALIDAD", &startup::RPARAMETROS::IDLOCALIDAD},
    {"_IDprovincia", "PROVINCIA", &startup::RPARAMETROS::IDPROVINCIA},
    {"_IDcod_postal", "CODIGO_POSTAL", &startup::RPARAMETROS::IDCOD_POSTAL},
    {"_IDap_correos", "APARTADO_CORREOS", &startup::RPARAMETROS::IDAP_CORREOS},
    {"_IDemail", "CORREO_ELECTRONICO", &startup::RPARAMETROS::IDEMAIL},
    {"_IDtelefono", "TELEFONO", &startup::RPARAMETROS::IDTELEFONO},
    {"_IDcolonia", "COLONIA", &startup::RPARAMETROS::IDCOLONIA},
    {"_IDestado", "ESTADO", &startup::RPARAMETROS::IDESTADO},
    {"_IDnif", "NIF", &startup::RPARAMETROS::IDNIF},
    {"_IDadministrador", "ADMINISTRADOR", &startup::RPARAMETROS::IDADMINISTRADOR},
};

struct PageVariableRow {
    const char* name;
    const char* captionKey;
};
// Each name here has its branch in FMVALORX; a row added without one would be listed but print as
// an empty text.
constexpr PageVariableRow kPageVariables[] = {
    {"_XNHoja", "NUMERO_HOJA"},
    {"_XTHojas", "TOTAL_HOJAS"},
    {"_XNTHojas", "N_HOJAS_TOTAL"},
    {"_XNDETHojas", "HOJA_NUM_TOTAL"},
    {"_XNDETPaginas", "PAGINA_NUM_TOTAL"},
    {"_XNFecha", "FECHA_IMPRESION"},
    {"_XNHora", "HORA_IMPRESION"},
    {"_XNDETHojas1", "SI_MAS_1_HOJA_NUM_TOTAL"},
    {"_XNDETPaginas1", "SI_MAS_1_PAGINA_NUM_TOTAL"},
};

// An empty optional means not built yet. The captions are translated texts, so they stay as first
// fetched until the reset below drops them.
std::optional<std::vector<CatalogueRow>> gVariablesX;
std::optional<std::vector<CatalogueRow>> gVariablesId;
const common::ResetRegistration resetCatalogues([] {
    gVariablesX.reset();
    gVariablesId.reset();
});

// Without loaded parameters the answer is 0, which selects SIMBOLO0 and tells the number writers
// that there are no decimals.
int companyDecimals() {
    return startup::GPARAMETROS ? startup::GPARAMETROS->DECIMALES : 0;
}

std::string titleOf(const std::vector<CatalogueRow>& rows, std::string_view name) {
    for (const CatalogueRow& row : rows)
        if (row.value == name) return row.caption;
    return {};
}

// The time of day on a 12-hour clock: "hh:mm:ss", and " pm" from noon on.
std::string twelveHourTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    int hour = local.tm_hour % 12;
    // Midnight and noon both leave 0 here and show as 12: 00:05:09 gives "12:05:09" and 15:04:05
    // gives "03:04:05 pm".
    if (hour == 0) hour = 12;
    std::string text = rt::strZero(hour, 2) + ":" + rt::strZero(local.tm_min, 2) + ":" +
                       rt::strZero(local.tm_sec, 2);
    // The suffix is decided on tm_hour, since hour no longer tells morning from afternoon.
    if (local.tm_hour >= 12) text += " pm";
    return text;
}

}  // namespace

// Applies one modifier code. An unknown or empty code returns the text unchanged, as "A" does.
std::string FMMODIFICADOR(std::string_view cText, std::string_view cCode) {
    if (cCode == "A") return std::string(cText);
    if (cCode == "B") return rt::upper(cText);
    if (cCode == "C") return rt::lower(cText);
    if (cCode == "D") return PRIMERAMAYUSCULA(cText);
    if (cCode == "E") return FMMODIFNUMERO(cText, "B");
    if (cCode == "G") return FMMODIFNUMERO(cText, "C");
    if (cCode == "F") return FMMODIFNUMERO(cText, "D");
    // The comparison is by string order, so a longer code such as "HA" also lands here;
    // FMMODIFFECHA knows no such code and returns the text as it was.
    if (cCode >= "H" && cCode <= "R") return FMMODIFFECHA(cText, cCode);
    if (cCode == "S") {
        const startup::RPARGEN* general = startup::GPARGEN.get();
        // No decimals selects SIMBOLO0, any other number SIMBOLO2. The symbol is appended without
        // a blank of its own, and nothing is added when the general parameters are not loaded.
        const std::string symbol =
            general ? (companyDecimals() == 0 ? general->SIMBOLO0 : general->SIMBOLO2) : "";
        return std::string(cText) + symbol;
    }
    if (cCode == "T") return "# " + rt::allTrim(cText) + " #";
    if (cCode == "U") return FMMODIFNUMEROCATALAN(cText, "B");
    if (cCode == "W") return FMMODIFNUMEROCATALAN(cText, "C");
    if (cCode == "V") return FMMODIFNUMEROCATALAN(cText, "D");
    return std::string(cText);
}

// Reads the text as a number, writes it in words and then sets the case: code E arrives here as
// "B", G as "C" and F as "D".
std::string FMMODIFNUMERO(std::string_view cText, std::string_view cCase) {
    return FMMODIFICADOR(NUMEROENLETRAS(VALCOMA(cText), companyDecimals() > 0), cCase);
}

std::string FMMODIFNUMEROCATALAN(std::string_view cText, std::string_view cCase) {
    return FMMODIFICADOR(NUMEROENLETRASCATALAN(VALCOMA(cText), companyDecimals() > 0), cCase);
}

std::string FMMODIFFECHA(std::string_view cText, std::string_view cCode) {
    const rt::Date date = rt::ctod(cText);
    // Text that gives no date is returned as it came, so a date modifier on other content does not
    // blank it.
    if (date.isEmpty()) return std::string(cText);
    // Day and month are written without a leading zero: the fifth of March gives "5" and "3".
    if (cCode == "H") return std::to_string(date.day());
    if (cCode == "I") return std::to_string(date.month());
    if (cCode == "J") return std::to_string(date.year());
    if (cCode == "K") return FMMODIFICADOR(CDIA(date), "B");
    if (cCode == "L") return FMMODIFICADOR(CDIA(date), "C");
    if (cCode == "M") return FMMODIFICADOR(CDIA(date), "D");
    if (cCode == "N") return FMMODIFICADOR(CMES(date.month()), "B");
    if (cCode == "O") return FMMODIFICADOR(CMES(date.month()), "C");
    if (cCode == "P") return FMMODIFICADOR(CMES(date.month()), "D");
    if (cCode == "Q") return FMMODIFICADOR(FULLDATE(date), "B");
    if (cCode == "R") return FMMODIFICADOR(FULLDATE(date), "C");
    return std::string(cText);
}

// Builds the list anew at each call, so unlike the variable catalogues its captions need no reset.
std::vector<CatalogueRow> FMMODIFICADORES() {
    std::vector<CatalogueRow> rows;
    rows.reserve(std::size(kModifiers));
    for (const ModifierRow& m : kModifiers)
        rows.push_back({m.captionKey ? texts::FORM(m.captionKey) : kUpperCaseCaption, m.code});
    return rows;
}

std::string FMMODIFETIQUETA(std::string_view cLabel, std::string_view cCode) {
    // Both "A" and the empty code fail this test, so an unmodified label gets no suffix. A label
    // "Total" with "B" becomes "Total * EN MAYUSCULAS"; an unknown code leaves the label
    // untouched, trailing blanks included.
    if (cCode > "A") {
        for (const CatalogueRow& row : FMMODIFICADORES())
            if (row.value == cCode) return rt::rTrim(cLabel) + " * " + row.caption;
    }
    return std::string(cLabel);
}

// For sheet 2 of 5, "_XNTHojas" gives "2/5". The two names ending in 1 stay empty when there are
// fewer than two sheets, and an unknown name gives an empty text.
std::string FMVALORX(std::string_view cName, int32_t nPage, int32_t nPages) {
    const std::string n = std::to_string(nPage);
    const std::string t = std::to_string(nPages);
    if (cName == "_XNHoja") return n;
    if (cName == "_XTHojas") return t;
    if (cName == "_XNTHojas") return n + "/" + t;
    if (cName == "_XNDETHojas") return texts::FORM("PAR_HOJA_NUM_TOTAL", n, t);
    if (cName == "_XNDETPaginas") return texts::FORM("PAR_PAGINA_NUM_TOTAL", n, t);
    if (cName == "_XNFecha") return rt::dtoc(rt::Date::today());
    if (cName == "_XNHora") return twelveHourTime();
    if (cName == "_XNDETHojas1") return nPages < 2 ? "" : texts::FORM("PAR_HOJA_NUM_TOTAL", n, t);
    if (cName == "_XNDETPaginas1")
        return nPages < 2 ? "" : texts::FORM("PAR_PAGINA_NUM_TOTAL", n, t);
    return {};
}

// Tests only the form of the name: "_IDxyz" passes, and FMLEEVARIABLEID then answers an empty text
// because no row matches.
bool FMSIESVARIABLEID(std::string_view cName) {
    return cName == "_VEMP" || cName.starts_with("_ID");
}

std::string FMLEEVARIABLEID(std::string_view cName) {
    if (!startup::GPARAMETROS) return {};
    for (const IdentityRow& row : kIdentity)
        if (cName == row.name) return (*startup::GPARAMETROS).*row.member;
    return {};
}

// The reference points into the kept catalogue and is valid only until the reset; callers that
// need the rows longer must copy them.
const std::vector<CatalogueRow>& FMVARIABLESX() {
    if (!gVariablesX) {
        gVariablesX.emplace();
        for (const PageVariableRow& row : kPageVariables)
            gVariablesX->push_back({texts::FORM(row.captionKey), row.name});
    }
    return *gVariablesX;
}

const std::vector<CatalogueRow>& FMVARIABLESID() {
    if (!gVariablesId) {
        gVariablesId.emplace();
        for (const IdentityRow& row : kIdentity)
            gVariablesId->push_back({texts::FORM(row.captionKey), row.name});
    }
    return *gVariablesId;
}

std::string FMTITULOVARIABLEX(std::string_view cName) {
    return titleOf(FMVARIABLESX(), cName);
}

std::string FMTITULOVARIABLEID(std::string_view cName) {
    return titleOf(FMVARIABLESID(), cName);
}

// The reserved prefixes are tested before the owner is asked, so an owner's own variable whose
// name starts with "_E", "_G", "_X" or "_ID" is never reached.
std::string variableValue(std::string_view cName, int32_t nPage, int32_t nPages,
                          SheetOwner* owner) {
    if (cName.starts_with("_E"))
        return startup::GPARAMETROS ? startup::GPARAMETROS->LEERETIQUETA(cName) : "";
    if (cName.starts_with("_G"))
        return startup::GPARGEN ? startup::GPARGEN->LEERETIQUETA(cName) : "";
    if (cName.starts_with("_X")) return FMVALORX(cName, nPage, nPages);
    if (FMSIESVARIABLEID(cName)) return FMLEEVARIABLEID(cName);
    if (!owner) return {};
    const rt::Value v = owner->FMVARIABLE(std::string(cName));
    // Only string values are printed; an owner must hand over numbers and dates already written as
    // text, or the variable comes out empty.
    return v.isString() ? v.asString() : std::string();
}

}  // namespace formats
