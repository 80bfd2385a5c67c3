/*
 * Turns a sheet layout into its stored text and back, and saves that text in the sheet table. LEE
 * resets the layout and rebuilds it line by line, storedText writes the same keys out again, and
 * GRABA puts that text in a new or the current record. INIT ties the reading side together:
 * offered fields first, then the text, then the font names. The element editors are reached
 * through one process-wide pointer, which must be installed before the EDITA methods can open
 * anything. The remaining methods hand out the element lists and work out how many records fit on
 * a page.
 */
#include "formats/sheet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "common/arrays.h"
#include "common/numbers.h"
#include "common/services.h"
#include "common/texts.h"
#include "data/servidores.h"
#include "data/table_batch.h"
#include "formats/sheet_editors.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"

namespace texts = common::texts;

namespace formats {

namespace {

// Not owned: nothing here deletes it, so whoever installs the editors must keep them alive or
// install nullptr before they go.
SheetEditors* gEditors = nullptr;
const common::ResetRegistration resetEditors([] { gEditors = nullptr; });

constexpr int32_t kHighestNumber = 999;  // NUMERO holds three digits

// A setting's number: piece 1 as the run time reads it; a number too large for a double reads 0.
double settingNumber(const std::vector<std::string>& pieces) {
    // Needs at least one piece, since front() of an empty vector is undefined; LEE skips lines
    // without pieces before it gets here.
    const double v = rt::val(pieces.front());
    return std::isfinite(v) ? std::trunc(v) : 0.0;
}

// Clamps before the cast, because converting a double outside the range of uint32_t is undefined
// behaviour. So -4 gives 0 and 5e9 gives 4294967295.
uint32_t unsignedSetting(double v) {
    if (v <= 0) return 0;
    if (v >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(v);
}

// Renderers divide the page by the grid: a grid size of 0 (or less) is the default one.
uint32_t gridSetting(double v) {
    const uint32_t n = unsignedSetting(v);
    return n == 0 ? 64 : n;
}

// Keeps the fraction, unlike settingNumber, because row positions, steps and margins need not be
// whole.
double realSetting(const std::vector<std::string>& pieces) {
    const double v = rt::val(pieces.front());
    return std::isfinite(v) ? v : 0.0;
}

// A template because the element classes differ and only ESCRIBE is needed of them. List order is
// kept, so an element has the same number after the text is read back.
template <class E>
void appendLines(std::string& out, std::string_view key, const std::vector<E>& list) {
    for (const E& e : list) {
        out += key;
        out += '=';
        out += e.ESCRIBE();
        out += "\r\n";
    }
}

}  // namespace

// nullptr until editors are installed, and again after the registered reset has run.
SheetEditors* sheetEditors() {
    return gEditors;
}

void installSheetEditors(SheetEditors* editors) {
    gEditors = editors;
}

FORMATOHOJA::FORMATOHOJA(SheetOwner* oOwner, std::string_view cData,
                         std::optional<std::vector<CLAPUFORM>> aApunteFields,
                         std::vector<OfferedVariable> aVariables) {
    INIT(oOwner, cData, std::move(aApunteFields), std::move(aVariables));
}

// Can be called again on a sheet in use. Without aApunteFields the earlier offered lists stay and
// aVariables is ignored.
FORMATOHOJA& FORMATOHOJA::INIT(SheetOwner* oOwner, std::string_view cData,
                               std::optional<std::vector<CLAPUFORM>> aApunteFields,
                               std::vector<OfferedVariable> aVariables) {
    if (aApunteFields) PONACAPUNTESVARIABLES(std::move(*aApunteFields), std::move(aVariables));
    // Must follow PONACAPUNTESVARIABLES, because every APUNTE line is read against ACAPUNTES; with
    // the steps swapped the columns would be matched with the old field list.
    LEE(cData);
    ANC = {texts::FORM("POR_DEFECTO"), texts::FORM("SI"), texts::FORM("NO")};
    AALINEACION = {texts::FORM("DERECHA"), texts::FORM("IZQUIERDA"), texts::FORM("CENTRO"),
                   texts::FORM("JUSTIFICADO")};
    WOWNER = oOwner;
    // Must follow LEE, which replaces the added fonts and FUENTE: the names are built from the
    // fonts just read, and a FUENTE beyond them falls back to 5.
    RELEECADFUENTES();
    return *this;
}

void FORMATOHOJA::PONACAPUNTESVARIABLES(std::vector<CLAPUFORM> aCampos,
                                        std::vector<OfferedVariable> aVariables) {
    ACAPUNTES = std::move(aCampos);
    ACVARIABLES = std::move(aVariables);
    // ASAPUNTES runs parallel to ACAPUNTES, entry i being the SCAMPO of field i, so it is rebuilt
    // whenever that list changes.
    ASAPUNTES.clear();
    ASAPUNTES.reserve(ACAPUNTES.size());
    for (const CLAPUFORM& f : ACAPUNTES)
        ASAPUNTES.push_back(f.SCAMPO);
}

void FORMATOHOJA::LEE(std::string_view cData) {
    // Everything stored goes back to its default first, so a key absent from the text yields the
    // default and not the previous sheet's value. The defaults repeat the member initialisers in
    // the class; change both together. The offered lists and the owner are left alone.
    AAPUNTES.clear();
    AGRAFICOS.clear();
    ALINEAS.clear();
    ATEXTOS.clear();
    AAPLINEAS.clear();
    AAPTEXTOS.clear();
    AVARIABLES.clear();
    AMASFUENTES.clear();
    FILAS = 64;
    COLUMNAS = 64;
    APFILA = 16.0;
    APSALTO = 1.0;
    APNUMERO = 32;
    FUENTE = 5;
    NEGRITA = 3;
    CURSIVA = 3;
    MARGENSUPERIOR = 0.0;
    MARGENIZQUIERDO = 0.0;
    OPREFORMATO.reset();
    OFIRMA.reset();

    for (const std::string& line : ADIVPALABRAS(cData, "\r\n")) {
        // Only the first "=" divides, so "TEXTO=a=b" has key "TEXTO" and value "a=b". A line with
        // an unknown key matches no branch below and is dropped, so the next save no longer holds
        // it.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string_view key = std::string_view(line).substr(0, eq);
        std::vector<std::string> pieces = ADIVPALABRAS(std::string_view(line).substr(eq + 1), kDot);
        if (pieces.empty()) continue;

        if (key == "APUNTE") {
            AAPUNTES.emplace_back().LEEAPUNTE(std::move(pieces), ACAPUNTES);
        } else if (key == "GRAFICO") {
            // A picture named by a path is brought into the sheet-picture folder; when it
            // cannot be, the element keeps its path rather than being lost on the next save.
            if (pieces.front().find('\\') != std::string::npos) {
                const std::string original = pieces.front();
                if (!GRAFICOMUEVE(pieces)) pieces.front() = original;
            }
            AGRAFICOS.emplace_back().LEE(pieces);
        } else if (key == "FIRMA") {
            // emplace discards an earlier box, so of several FIRMA lines the last one counts;
            // PREFORMATO works the same way.
            OFIRMA.emplace().LEE(pieces);
        } else if (key == "LINEA") {
            ALINEAS.emplace_back().LEE(pieces);
        } else if (key == "TEXTO") {
            ATEXTOS.emplace_back().LEE(pieces);
        } else if (key == "APLINEA") {
            AAPLINEAS.emplace_back().LEE(pieces);
        } else if (key == "APTEXTO") {
            AAPTEXTOS.emplace_back().LEE(pieces);
        } else if (key == "VARIABLE") {
            AVARIABLES.emplace_back().LEE(pieces);
        } else if (key == "PREFORMATO") {
            OPREFORMATO.emplace().LEE(pieces);
        } else if (key == "FILAS") {
            FILAS = gridSetting(settingNumber(pieces));
        } else if (key == "COLUMNAS") {
            COLUMNAS = gridSetting(settingNumber(pieces));
        } else if (key == "APFILA") {
            APFILA = realSetting(pieces);
        } else if (key == "APSALTO") {
            APSALTO = realSetting(pieces);
        } else if (key == "APNUMERO") {
            APNUMERO = unsignedSetting(settingNumber(pieces));
        } else if (key == "FUENTE") {
            // Font 1 is the sheet's own font and cannot be it; below 2 the default stands.
            const double n = settingNumber(pieces) + 2;
            FUENTE = n < 2 ? 5 : unsignedSetting(n);
        } else if (key == "NEGRITA") {
            NEGRITA = unsignedSetting(settingNumber(pieces));
        } else if (key == "CURSIVA") {
            CURSIVA = unsignedSetting(settingNumber(pieces));
        } else if (key == "MARGEN_SUPERIOR") {
            MARGENSUPERIOR = realSetting(pieces);
        } else if (key == "MARGEN_IZQUIERDO") {
            MARGENIZQUIERDO = realSetting(pieces);
        } else if (key == "MASFUENTE") {
            // A font without its size cannot be built; the line is left out.
            if (pieces.size() < 2) continue;
            // realSetting reads the first piece, so the size is wrapped in a list of its own. The
            // clamp to a thousand million either way keeps the cast within int32_t; a size of 10.7
            // becomes 10.
            const double size = realSetting({pieces[1]});
            AMASFUENTES.push_back(
                {pieces[0], static_cast<int32_t>(std::clamp(std::trunc(size), -1e9, 1e9))});
        }
    }
}

std::string FORMATOHOJA::storedText() const {
    std::string out;
    // A guess of 64 bytes a line; the 12 stands for the ten settings plus PREFORMATO and FIRMA. It
    // only saves reallocations, and longer lines still fit.
    out.reserve(64 * (AAPUNTES.size() + AGRAFICOS.size() + ALINEAS.size() + ATEXTOS.size() +
                      AAPLINEAS.size() + AAPTEXTOS.size() + AVARIABLES.size() + 12));
    appendLines(out, "APUNTE", AAPUNTES);
    appendLines(out, "GRAFICO", AGRAFICOS);
    appendLines(out, "LINEA", ALINEAS);
    appendLines(out, "TEXTO", ATEXTOS);
    appendLines(out, "APLINEA", AAPLINEAS);
    appendLines(out, "APTEXTO", AAPTEXTOS);
    appendLines(out, "VARIABLE", AVARIABLES);
    for (const AddedFont& f : AMASFUENTES) {
        out += "MASFUENTE=";
        out += f.name;
        out += kDot;
        out += std::to_string(f.size);
        out += "\r\n";
    }
    if (OPREFORMATO) out += "PREFORMATO=" + OPREFORMATO->ESCRIBE() + "\r\n";
    if (OFIRMA) out += "FIRMA=" + OFIRMA->ESCRIBE() + "\r\n";
    out += GRABANUMERO("FILAS", FILAS);
    out += GRABANUMERO("COLUMNAS", COLUMNAS);
    out += GRABANUMERO("APFILA", APFILA);
    out += GRABANUMERO("APSALTO", APSALTO);
    out += GRABANUMERO("APNUMERO", APNUMERO);
    // LEE adds the 2 back: font 5 is written as 3 and read as 5. The cast to double comes first
    // because FUENTE is unsigned, and 1 - 2 would wrap to 4294967295 instead of giving -1.
    out += GRABANUMERO("FUENTE", static_cast<double>(FUENTE) - 2);
    out += GRABANUMERO("NEGRITA", NEGRITA);
    out += GRABANUMERO("CURSIVA", CURSIVA);
    out += GRABANUMERO("MARGEN_SUPERIOR", MARGENSUPERIOR);
    out += GRABANUMERO("MARGEN_IZQUIERDO", MARGENIZQUIERDO);
    return out;
}

std::string FORMATOHOJA::GRABANUMERO(std::string_view cKey, double nValue) {
    std::string line(cKey);
    line += '=';
    line += NTRIMINTERNO(nValue);
    line += "\r\n";
    return line;
}

// Marks the used numbers in a table indexed by number (slot 0 stays idle), then takes the first
// gap: {1, 2, 4} gives 3. Numbers outside 1 to 999 are ignored and duplicates do no harm.
std::optional<int32_t> lowestFreeNumber(const std::vector<int64_t>& used) {
    std::vector<bool> taken(kHighestNumber + 1, false);
    for (int64_t n : used)
        if (n >= 1 && n <= kHighestNumber) taken[static_cast<size_t>(n)] = true;
    for (int32_t n = 1; n <= kHighestNumber; ++n)
        if (!taken[static_cast<size_t>(n)]) return n;
    return std::nullopt;
}

std::optional<int32_t> newSheetNumber(data::JTABLE& table, std::string_view cTipo) {
    // Padded to two characters so that the scope compares with TIPO as GRABA stores it.
    const std::string type = rt::padR(cTipo, 2);
    table.PONORDEN(1);
    table.ORDERSCOPE(0, type);
    table.ORDERSCOPE(1, type);
    table.GOBOTTOM();
    // At end of file after GOBOTTOM the type has no sheets, so the first one gets 1. A highest of
    // 998 gives 999; 999 or more, or a negative number, goes on to the search for a gap.
    const int64_t highest = table.EOF_() ? 0 : table.get("NUMERO").asInt();
    if (highest >= 0 && highest < kHighestNumber) return static_cast<int32_t>(highest + 1);
    // The highest number is taken: the lowest one that deleted sheets left free.
    std::vector<int64_t> used;
    for (table.GOTOP(); !table.EOF_(); table.SKIP(1))
        used.push_back(table.get("NUMERO").asInt());
    return lowestFreeNumber(used);
}

int32_t FORMATOHOJA::GRABA(bool lNuevo, std::string_view cTipo, std::string_view cTexto) {
    // The text is built and the number settled before the table is changed, so running out of
    // numbers throws with no record appended.
    const std::string text = storedText();
    data::JTABLE& table = data::GSERVIDORES->N(kSheetTable);
    int32_t number = 0;
    const std::string type = rt::padR(cTipo, 2);
    if (lNuevo) {
        const std::optional<int32_t> free = newSheetNumber(table, type);
        if (!free) {
            throw rt::RuntimeError(
                {.description = "Every sheet number of type " + type + " is taken (1 to 999)",
                 .operation = "GRABA",
                 .fileName = std::string(table.NAME())});
        }
        number = *free;
    }
    // The sheet goes in whole or not at all: a kill while its keys go into the index would leave
    // the number order without it, and the next new sheet would take its number again.
    data::changeWhole(table, [&] {
        // An existing sheet keeps its TIPO and NUMERO; only TEXTO and DATOS are rewritten, in
        // whichever record the table stands on, so the caller must have positioned it.
        if (lNuevo) {
            table.APPEND();
            table.put("TIPO", type);
            table.put("NUMERO", number);
            table.PONORDEN(2);
        }
        table.put("TEXTO", std::string(cTexto));
        table.put("DATOS", text);
    });
    return number;
}

// The pointers lead into this sheet and are valid only while it lives. Kinds 3 and 5 share one
// pointer type, as do 4 and 6, so the variant alone does not tell them apart; the caller must
// remember nKind.
ElementList FORMATOHOJA::DIMEARRAY(int32_t nKind) {
    switch (nKind) {
        case 1:
            return &AAPUNTES;
        case 2:
            return &AGRAFICOS;
        case 3:
            return &ALINEAS;
        case 4:
            return &ATEXTOS;
        case 5:
            return &AAPLINEAS;
        case 6:
            return &AAPTEXTOS;
        case 7:
            return &AVARIABLES;
        default:
            return std::monostate{};
    }
}

// Compares byte for byte, so case and trailing spaces count.
bool FORMATOHOJA::ESVARIABLE(std::string_view cName) const {
    return std::any_of(AVARIABLES.begin(), AVARIABLES.end(),
                       [&](const CLFMVARIABLE& v) { return v.CVARIABLE == cName; });
}

// This and the other EDITA methods pass the sheet itself, so an editor works on these lists and
// not on a copy. The 0 given without editors reads as a cancelled edit.
int32_t FORMATOHOJA::EDITALINEAS(int32_t nKind, int32_t nIndex, double dFila, double dColumna,
                                 double dAncho, double dAlto) {
    return gEditors ? gEditors->EDITALINEAS(*this, nKind, nIndex, dFila, dColumna, dAncho, dAlto)
                    : 0;
}

int32_t FORMATOHOJA::EDITATEXTOS(int32_t nKind, int32_t nIndex, double dFila, double dColumna,
                                 double dAncho) {
    return gEditors ? gEditors->EDITATEXTOS(*this, nKind, nIndex, dFila, dColumna, dAncho) : 0;
}

int32_t FORMATOHOJA::EDITAAPUNTES(int32_t nIndex, double dColumna, double dAncho) {
    return gEditors ? gEditors->EDITAAPUNTES(*this, nIndex, dColumna, dAncho) : 0;
}

int32_t FORMATOHOJA::EDITAVARIABLES(int32_t nIndex, double dFila, double dColumna, double dAncho) {
    return gEditors ? gEditors->EDITAVARIABLES(*this, nIndex, dFila, dColumna, dAncho) : 0;
}

int32_t FORMATOHOJA::EDITAGRAFICOS(int32_t nIndex, double dFila, double dColumna, double dAncho,
                                   double dAlto, double dProporcion) {
    return gEditors
               ? gEditors->EDITAGRAFICOS(*this, nIndex, dFila, dColumna, dAncho, dAlto, dProporcion)
               : 0;
}

// The first record needs no flag, hence the 1: two columns flagged "S" make each detail line take
// three records.
int32_t FORMATOHOJA::CAMBIOSREGISTRO() const {
    return 1 + static_cast<int32_t>(
                   std::count_if(AAPUNTES.begin(), AAPUNTES.end(),
                                 [](const CLFMAPUNTE& c) { return c.CCAMBIOREGISTRO == "S"; }));
}

int32_t FORMATOHOJA::NUMREGISTROS() const {
    // Multiplied in 64 bits because APNUMERO can be as large as uint32_t allows; the result is
    // then capped at the int32_t maximum. With 32 lines of three records a page holds 96.
    const int64_t n = int64_t{CAMBIOSREGISTRO()} * APNUMERO;
    return static_cast<int32_t>(std::min<int64_t>(n, std::numeric_limits<int32_t>::max()));
}

// May answer nullptr, when neither a window is given nor an owner set, or when the owner has none;
// the dialog then has no parent.
QWidget* FORMATOHOJA::dialogParent(QWidget* given) const {
    if (given) return given;
    return WOWNER ? WOWNER->ownerWindow() : nullptr;
}

}  // namespace formats
