#pragma once
// Document numbering series: per kind of numbered document, the series a document can be
// numbered in, each with a one-character code, a name, a template of tokens in braces
// ("{FACTURA}/{AÑO}") and a default flag. They live in the company parameters under
// "NUM" + type + "_" + code as name·template·flag.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/value.h"

namespace startup {

class BASEPARAMETROS;

// One series.
struct NumberingSeries {
    std::string codigo;     // "0".."9", "A".."Z"
    std::string nombre;     // name
    std::string plantilla;  // template; empty only for the free-editing series "9"
    std::string defecto;    // "S" for the type's default series, else "N"
    friend bool operator==(const NumberingSeries&, const NumberingSeries&) = default;
};
using SeriesList = std::vector<NumberingSeries>;

// A kind of numbered document.
struct NumberingType {
    std::string_view type;             // "EMI", "ALBPEDE"...
    int table;                         // registry number of its document table
    std::string_view defaultTemplate;  // template of the series "0" made when none is stored
};
// The nine kinds in the order the series are read and saved: EMI, REC, EXT, ALBEMI, ALBREC,
// ALBPRE, ALBPED, ALBPEDE, ALBINV.
std::span<const NumberingType> numberingTypes();
// The kind of a registry table number; nullptr for a table that is not numbered in series.
const NumberingType* numberingTypeOfTable(int nTable);

// Adds the series of one code when the store holds a readable entry (exactly three pieces).
bool LEERNUM1(const BASEPARAMETROS& store, SeriesList& list, std::string_view type,
              std::string_view code);
// Fills the list from the store and makes sure it has a series "0" and a default series.
void LEERNUM0(const BASEPARAMETROS& store, SeriesList& list, std::string_view type,
              std::string_view defaultTemplate);
// Replaces the type's entries in the store by the list's (the store is not saved).
void GRABARNUM0(BASEPARAMETROS& store, const SeriesList& list, std::string_view type);

// The template of the series of that code ("" is "0"), else of the default series; "" when
// neither exists.
std::string PLANTILLA(const SeriesList& list, std::string_view code);
// The code of the first default series; "0" when none is flagged.
std::string defaultSeriesCode(const SeriesList& list);
// Every series an editor offers for the table: "0", the suggested digits and every stored
// digit, then the 26 letters; nullopt for a table that is not numbered in series.
std::optional<SeriesList> completeSeriesList(const SeriesList& list, int nTable);
// The series of a grid's rows (arrays {code, name, template, flag}) that an editor returns:
// rows without a name, and rows without a template other than series "9", are dropped.
SeriesList seriesFromRows(const rt::Value& rows);

// Texts and token options of the popup menu with which a template editor inserts tokens.
struct TemplateMenu {
    std::vector<std::string> menu;
    std::vector<std::string> options;
};
// nullopt for a table that is not numbered in series.
std::optional<TemplateMenu> PLMENUYOPCIONES(int nTable);

// Token lists of the templates, built once by INIGSPLANTILLAS (words without braces).
extern std::vector<std::string> GPLFACTURAS;
extern std::vector<std::string> GPLCONCEPTOS;
extern std::vector<std::string> GPLEXTRAS;
extern std::vector<std::string> GPLALBARANES;
extern std::vector<std::string> GPLINVENTARIOS;
extern std::vector<std::string> GPLPRESUPUESTOS;
extern std::vector<std::string> GPLPEDIDOS;
extern std::vector<std::string> GPLPEDIDOSE;
void INIGSPLANTILLAS();

}  // namespace startup
