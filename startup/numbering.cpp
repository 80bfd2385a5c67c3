/*
 * Loads, saves and looks up the numbering series of each document type, and supplies the tokens
 * their templates can use. LEERNUM0 tries each possible code through LEERNUM1 and then completes
 * the list, and GRABARNUM0 writes a list back in the same three-piece form. For editing,
 * completeSeriesList pads the list with unfilled rows and seriesFromRows drops those still
 * unfilled afterwards. The GPL lists are shared state that stays empty until INIGSPLANTILLAS runs
 * and is emptied again by the registered reset.
 */
#include "startup/numbering.h"

#include <algorithm>
#include <array>

#include "common/arrays.h"
#include "common/services.h"
#include "common/texts.h"
#include "platform/runtime/strings.h"
#include "startup/parameter_store.h"

namespace texts = common::texts;

namespace startup {

std::vector<std::string> GPLFACTURAS;
std::vector<std::string> GPLCONCEPTOS;
std::vector<std::string> GPLEXTRAS;
std::vector<std::string> GPLALBARANES;
std::vector<std::string> GPLINVENTARIOS;
std::vector<std::string> GPLPRESUPUESTOS;
std::vector<std::string> GPLPEDIDOS;
std::vector<std::string> GPLPEDIDOSE;

namespace {

const std::string kDot = "\xB7";

// "AÑO" with the Ñ of the ANSI code page.
#define ANYO "A\xD1O"

// Adjacent literals join into one template at compile time. numberingTypes hands out a span over
// this array, which lives as long as the program.
constexpr NumberingType kTypes[] = {
    {"EMI", 4, "{FACTURA}/{" ANYO "}"},        {"REC", 14, "{FACTURA}/{" ANYO "}"},
    {"EXT", 7, "{EXTRA}/{" ANYO "}"},          {"ALBEMI", 30, "{ALBARAN}/{" ANYO "}"},
    {"ALBREC", 31, "{ALBARAN}/{" ANYO "}"},    {"ALBPRE", 33, "{PRESUPUESTO}/{" ANYO "}"},
    {"ALBPED", 40, "{PEDIDO}/{" ANYO "}"},     {"ALBPEDE", 47, "{PEDIDO}/{" ANYO "}"},
    {"ALBINV", 34, "{INVENTARIO}/{" ANYO "}"},
};

// The codes of the series, digits first, then letters.
std::vector<std::string> codes(char from, char to) {
    // Both ends are included: '0' to '9' gives ten codes of one character.
    std::vector<std::string> out;
    for (char c = from; c <= to; ++c)
        out.emplace_back(1, c);
    return out;
}

// The pointer leads into the list itself, so adding to the list can invalidate it. If a code
// occurs twice, the first one is found.
const NumberingSeries* findCode(const SeriesList& list, std::string_view code) {
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const NumberingSeries& s) { return s.codigo == code; });
    return it == list.end() ? nullptr : &*it;
}

const NumberingSeries* firstDefault(const SeriesList& list) {
    auto it = std::find_if(list.begin(), list.end(),
                           [](const NumberingSeries& s) { return s.defecto == "S"; });
    return it == list.end() ? nullptr : &*it;
}

void resetTokens() {
    for (auto* list : {&GPLFACTURAS, &GPLCONCEPTOS, &GPLEXTRAS, &GPLALBARANES, &GPLINVENTARIOS,
                       &GPLPRESUPUESTOS, &GPLPEDIDOS, &GPLPEDIDOSE})
        list->clear();
}

const common::ResetRegistration resetNumbering(resetTokens);

}  // namespace

std::span<const NumberingType> numberingTypes() {
    return kTypes;
}

const NumberingType* numberingTypeOfTable(int nTable) {
    for (const NumberingType& t : kTypes)
        if (t.table == nTable) return &t;
    return nullptr;
}

bool LEERNUM1(const BASEPARAMETROS& store, SeriesList& list, std::string_view type,
              std::string_view code) {
    // Type "EMI" and code "3" give the key "NUMEMI_3".
    const std::string v = store.VALORCOMANDO("NUM" + std::string(type) + "_" + std::string(code));
    if (v.empty()) return false;
    // A stored entry has dots only between its pieces, with none at the end, unlike the fields of
    // a user record.
    const std::vector<std::string> pieces = ADIVPALABRAS(v, kDot);
    if (pieces.size() != 3) return false;
    list.push_back({std::string(code), pieces[0], pieces[1], pieces[2]});
    return true;
}

void LEERNUM0(const BASEPARAMETROS& store, SeriesList& list, std::string_view type,
              std::string_view defaultTemplate) {
    // Series are added in code order, digits before letters. The list is not cleared first, so the
    // caller passes an empty one. A false from LEERNUM1 is ignored because most codes normally
    // have no entry.
    for (const auto& range : {codes('0', '9'), codes('A', 'Z')})
        for (const std::string& code : range)
            LEERNUM1(store, list, type, code);
    // Taken before the list is changed, because it decides the flag of "0" in both branches. With
    // only "A" stored and flagged "S", a new "0" gets "N"; with nothing stored it gets "S".
    const bool hasDefault = firstDefault(list) != nullptr;
    auto zero = std::find_if(list.begin(), list.end(),
                             [](const NumberingSeries& s) { return s.codigo == "0"; });
    if (zero != list.end()) {
        if (!hasDefault) zero->defecto = "S";
    } else {
        // This "0" lands at the end of the list, even after the letters, so code must find it by
        // its codigo and not by position.
        list.push_back(
            {"0", texts::COMUN("BASICA"), std::string(defaultTemplate), hasDefault ? "N" : "S"});
    }
}

void GRABARNUM0(BASEPARAMETROS& store, const SeriesList& list, std::string_view type) {
    const std::string prefix = "NUM" + std::string(type) + "_";
    // Only keys one character longer than the prefix: "NUMALBPED_" must not take the keys of
    // "NUMALBPEDE_".
    std::vector<std::string> stale;
    // The keys are collected first so that the store is not written to while its entries are being
    // walked.
    for (const auto& [key, value] : store.ACOMANDOS())
        if (key.size() == prefix.size() + 1 && key.starts_with(prefix)) stale.push_back(key);
    // LEERNUM1 treats an empty value as no entry, so a series removed from the list does not
    // return at the next load. This must come before the loop that writes the list, or it would
    // blank the new entries.
    for (const std::string& key : stale)
        store.ESCRIBIRCOMANDO(key, "");
    for (const NumberingSeries& s : list)
        store.ESCRIBIRCOMANDO(prefix + s.codigo, s.nombre + kDot + s.plantilla + kDot + s.defecto);
}

std::string PLANTILLA(const SeriesList& list, std::string_view code) {
    // An empty code means "0", not the default series. With "0" flagged "N" and "B" flagged "S",
    // "" gives the template of "0" and an unknown "X" gives that of "B".
    const NumberingSeries* s = findCode(list, code.empty() ? std::string_view("0") : code);
    if (!s) s = firstDefault(list);
    return s ? s->plantilla : std::string();
}

std::string defaultSeriesCode(const SeriesList& list) {
    const NumberingSeries* s = firstDefault(list);
    return s ? s->codigo : std::string("0");
}

std::optional<SeriesList> completeSeriesList(const SeriesList& list, int nTable) {
    if (!numberingTypeOfTable(nTable)) return std::nullopt;
    // Digits neither stored nor suggested are left out. "0" is not suggested either, so it appears
    // only if the list has it, which LEERNUM0 ensures. For table 4 with just "0" stored, the
    // result is 0, 1, 2, 3, 9 and the 26 letters.
    std::vector<std::pair<std::string, std::string>> suggested;  // {code, text key}
    if (nTable == 4) suggested = {{"1", "ABONOS"}, {"2", "ANTICIPOS"}, {"3", "AUTOFACTURAS"}};
    if (nTable == 14) suggested = {{"1", "ABONOS"}, {"2", "ANTICIPOS"}};
    if (nTable == 30 || nTable == 31) suggested = {{"1", "ABONOS"}};
    suggested.emplace_back("9", "EDICION_LIBRE");

    SeriesList out;
    for (const std::string& code : codes('0', '9')) {
        if (const NumberingSeries* s = findCode(list, code)) {
            out.push_back(*s);
            continue;
        }
        // A suggested row has a name but no template, so seriesFromRows drops it unless a template
        // is filled in. Only "9" passes without one.
        for (const auto& [c, key] : suggested)
            if (c == code) out.push_back({code, texts::COMUN(key), "", "N"});
    }
    for (const std::string& code : codes('A', 'Z')) {
        const NumberingSeries* s = findCode(list, code);
        out.push_back(s ? *s : NumberingSeries{code, "", "", "N"});
    }
    return out;
}

SeriesList seriesFromRows(const rt::Value& rows) {
    SeriesList out;
    if (!rows.isArray()) return out;
    // Runtime arrays count from 1, so the loop includes len().
    for (size_t i = 1; i <= rows.len(); ++i) {
        const rt::Value& row = rows[i];
        auto text = [&](size_t n) {
            // A row that is too short, or no array at all, reads as empty texts and is then
            // dropped for its missing name.
            return row.isArray() && row.len() >= n ? rt::asText(row[n]) : std::string();
        };
        NumberingSeries s{text(1), text(2), text(3), text(4)};
        // Blanks count as empty in both tests, but the texts that pass are kept untrimmed.
        if (rt::allTrim(s.nombre).empty()) continue;
        if (rt::allTrim(s.plantilla).empty() && s.codigo != "9") continue;
        out.push_back(std::move(s));
    }
    return out;
}

// Menu texts and options run in parallel: the entry chosen at one index inserts the option at the
// same index, so both lists must grow together.
std::optional<TemplateMenu> PLMENUYOPCIONES(int nTable) {
    struct Token {
        std::string key;
        std::string token;
    };
    const Token year2{ANYO "_CON_DOS_DIGITOS", "{2" ANYO "}"};
    const Token year4{ANYO "_CON_4_DIGITOS", "{" ANYO "}"};
    const Token month{"MES", "{MES}"};
    std::string word;
    std::vector<Token> tokens;
    switch (nTable) {
        case 4:
        case 14:
            word = "FACTURA";
            tokens = {{"NUMERO_FACTURA", "{FACTURA}"},
                      year2,
                      year4,
                      {ANYO "_REGISTRO_CON_DOS_DIGITOS", "{2" ANYO "R}"},
                      {ANYO "_REGISTRO_CON_CUATRO_DIGITOS", "{" ANYO "R}"},
                      month,
                      {"MES_REGISTRO", "{MESR}"}};
            break;
        case 7:
            word = "EXTRA";
            break;
        case 30:
        case 31:
            word = "ALBARAN";
            break;
        case 34:
            word = "INVENTARIO";
            break;
        case 33:
            word = "PRESUPUESTO";
            break;
        case 40:
        case 47:
            word = "PEDIDO";
            break;
        default:
            return std::nullopt;
    }
    // Only tables 4 and 14 have filled tokens by now; the other kinds get these four. Table 34
    // gives {INVENTARIO}, the two year forms and {MES}, which with the default entry makes five
    // menu lines.
    if (tokens.empty()) tokens = {{"NUMERO_" + word, "{" + word + "}"}, year2, year4, month};
    TemplateMenu m;
    m.menu.push_back(texts::COMUN("VALOR_POR_DEFECTO"));
    m.options.push_back("*{" + word + ",P}/{" ANYO "}");
    for (const Token& t : tokens) {
        m.menu.push_back(texts::COMUN(t.key) + " : " + t.token);
        m.options.push_back(t.token);
    }
    return m;
}

void INIGSPLANTILLAS() {
    // These are the tokens PLMENUYOPCIONES offers for tables 4 and 14, without braces, and the
    // short lists match those of the other tables. A token added in one place belongs in the other
    // too. Assignment replaces the old content, so a repeated call adds no duplicates.
    GPLFACTURAS = {"FACTURA", "2" ANYO, ANYO, "2" ANYO "R", ANYO "R", "MES", "MESR"};
    GPLCONCEPTOS = {"FACTURA",   "2" ANYO,     ANYO,        "NOMBRE",
                    "COMERCIAL", "?COMERCIAL", "PLANTILLA", "FPROV"};
    auto shortList = [](const char* word) {
        return std::vector<std::string>{word, "2" ANYO, ANYO, "MES"};
    };
    GPLEXTRAS = shortList("EXTRA");
    GPLALBARANES = shortList("ALBARAN");
    GPLINVENTARIOS = shortList("INVENTARIO");
    GPLPRESUPUESTOS = shortList("PRESUPUESTO");
    GPLPEDIDOS = shortList("PEDIDO");
    GPLPEDIDOSE = shortList("PEDIDO");
}

#undef ANYO

}  // namespace startup
