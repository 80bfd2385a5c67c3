/*
 * Checks and converts what the element editors hold, without touching a window or keeping state.
 * Each check tests its values in a fixed order and returns the first refusal, a message key plus
 * the control to focus, or nothing when the values pass. Texts go through fullText for editing,
 * PONTEXTO for the one-line display and storedText on the way back. The remaining functions list
 * the print orders, pick a variable's source list and work out picture sizes and the frame's
 * header row.
 */
#include "designer/editor_rules.h"

#include "common/numbers.h"
#include "common/texts.h"
#include "formats/modifiers.h"
#include "formats/sheet.h"
#include "platform/runtime/strings.h"

namespace designer {

namespace {

// Tolerance for zeros with rounding noise: -0.000005 passes as zero, -0.001 is negative.
constexpr double kNegative = -0.00001;
constexpr size_t kLongestLine = 64;
// Shorter than kLongestLine, so a text of 61 to 64 characters is shown whole, while one of 65 is
// cut to 60 plus the dots.
constexpr size_t kSummaryLength = 60;

bool negative(double n) {
    return n < kNegative;
}

}  // namespace

std::vector<std::pair<std::string, int32_t>> AHOJAORDEN() {
    struct Row {
        const char* mark;
        const char* word;
    };
    // The value comes from the position in this table, so inserting or moving a row renumbers
    // those after it. The four FONDO rows are -9 to -6, ANTES -5 to -1, NORMAL 0 and DESPUES 1 to
    // 9.
    static const Row rows[] = {
        {"", "FONDO"},           {"+", "FONDO"},        {"++", "FONDO"},
        {"+++", "FONDO"},        {"----", "ANTES"},     {"---", "ANTES"},
        {"--", "ANTES"},         {"-", "ANTES"},        {"", "ANTES"},
        {"", "NORMAL"},          {"", "DESPUES"},       {"+", "DESPUES"},
        {"++", "DESPUES"},       {"+++", "DESPUES"},    {"++++", "DESPUES"},
        {"+++++", "DESPUES"},    {"++++++", "DESPUES"}, {"+++++++", "DESPUES"},
        {"++++++++", "DESPUES"},
    };
    std::vector<std::pair<std::string, int32_t>> list;
    int32_t value = -9;
    for (const Row& r : rows)
        list.emplace_back(std::string(r.mark) + common::texts::FORM(r.word), value++);
    return list;
}

Check checkApunte(int32_t nCampo, size_t nFields, double dAncho, double dColumna) {
    // The sign is tested before the cast, as a negative number would become a huge size_t.
    if (nCampo <= 0 || static_cast<size_t>(nCampo) > nFields)
        return Refusal{"FALTA_ELEGIR_CAMPO", "CAMPO"};
    if (dAncho == 0) return Refusal{"EL_ANCHO_HA_SER_MAYOR_QUE_CERO", "ANCHO"};
    if (ESNEGATIVO3(dColumna))
        return Refusal{"LA_COLUMNA_INICIAL_HA_TENER_VALOR_POSITIVO", "COLUMNA"};
    return std::nullopt;
}

namespace {

// The position checks VFTEXTOS and VFVARIABLES share.
Check checkPlace(double dFila, double dColumna, double dAncho) {
    if (negative(dFila)) return Refusal{"NO_SE_HA_INDICADO_CORRECTAMENTE_FILA", "FILA"};
    if (negative(dColumna)) return Refusal{"NO_SE_HA_INDICADO_CORRECTAMENTE_COLUMNA", "COLUMNA"};
    // Unlike the row and column, a width of zero is refused, including one that is zero but for
    // rounding.
    if (ESCERO3(dAncho) || negative(dAncho)) return Refusal{"NO_SE_HA_INDICADO_ANCHO", "ANCHO"};
    return std::nullopt;
}

}  // namespace

Check checkTexto(std::string_view cTexto, double dFila, double dColumna, double dAncho) {
    // Trimming serves this test alone: a text of blanks counts as missing, and is refused before
    // its position is looked at.
    if (rt::allTrim(cTexto).empty()) return Refusal{"NO_SE_HA_INDICADO_TEXTO_IMPRIMIR", "TEXTO"};
    return checkPlace(dFila, dColumna, dAncho);
}

Check checkVariable(double dFila, double dColumna, double dAncho, std::string_view cValue) {
    // A filled Check means a refusal, so the condition is true when the position is wrong. That
    // refusal goes out before the missing value is reported.
    if (Check c = checkPlace(dFila, dColumna, dAncho)) return c;
    if (cValue.empty()) return Refusal{"NO_SE_HA_INDICADO_QUE_IMPRIMIR", ""};
    return std::nullopt;
}

Check checkLinea(double dDesdeFila, double dHastaFila, double dDesdeColumna, double dHastaColumna,
                 int32_t nGrosor) {
    if (negative(dDesdeFila))
        return Refusal{"ERROR_FILA_DESDE__NO_SE_ADMITEN_VALORES_NEGATIVOS", "DFILA"};
    if (negative(dHastaFila))
        return Refusal{"ERROR_FILA_HASTA__NO_SE_ADMITEN_VALORES_NEGATIVOS", "HFILA"};
    // Equal rows pass, which a horizontal line needs; equal columns below do the same for a
    // vertical one. When the ends are reversed the focus goes to the "to" control.
    if (dDesdeFila > dHastaFila)
        return Refusal{"LA_FILA_HASTA_DEBE_SER_MAYOR_QUE_FILA_DESDE", "HFILA"};
    if (negative(dDesdeColumna))
        return Refusal{"ERROR_COLUMNA_DESDE__NO_SE_ADMITEN_VALORES_NEGATIVOS", "DCOLUMNA"};
    if (negative(dHastaColumna))
        return Refusal{"ERROR_COLUMNA_HASTA__NO_SE_ADMITEN_VALORES_NEGATIVOS", "HCOLUMNA"};
    if (dDesdeColumna > dHastaColumna)
        return Refusal{"LA_COLUMNA_HASTA_DEBE_SER_MAYOR_QUE_COLUMNA_DESDE", "HCOLUMNA"};
    if (nGrosor == 0) return Refusal{"NO_SE_HA_INDICADO_GROSOR", "GROSOR"};
    return std::nullopt;
}

Check checkGrafico(double dFila, double dColumna, double dAncho, double dAlto,
                   std::string_view cFichero) {
    constexpr double kMost = 64;
    // Position and size are each held to 64, but not their sum: column 60 with width 10 passes.
    if (negative(dFila) || dFila > kMost)
        return Refusal{"NO_SE_HA_INDICADO_CORRECTAMENTE_FILA_ENTRE_0_64", "FILA"};
    if (negative(dColumna) || dColumna > kMost)
        return Refusal{"NO_SE_HA_INDICADO_CORRECTAMENTE_COLUMNA_ENTRE_0_64", "COLUMNA"};
    if (dAncho <= 0 || dAncho > kMost)
        return Refusal{"NO_SE_HA_INDICADO_CORRECTAMENTE_ANCHO", "ANCHO"};
    if (dAlto <= 0 || dAlto > kMost) return Refusal{"NO_SE_HA_INDICADO_CORRECTAMENTE_ALTO", "ALTO"};
    if (cFichero.empty()) return Refusal{"FALTA_INDICAR_GRAFICO", ""};
    return std::nullopt;
}

// A line break decides first: "Total\r\nIVA" shows "Total ....", and a first line is kept whole
// however long it is. The length limit applies to texts without a break.
ShownText PONTEXTO(std::string_view cText) {
    const size_t crlf = cText.find("\r\n");
    if (crlf == std::string_view::npos && cText.size() <= kLongestLine)
        return {std::string(cText), false};
    const std::string_view head =
        crlf != std::string_view::npos ? cText.substr(0, crlf) : cText.substr(0, kSummaryLength);
    return {std::string(head) + " ....", true};
}

std::string fullText(std::string_view cStored) {
    return rt::strTran(cStored, ">|>", "\r\n");
}

std::string storedText(std::string_view cEdited) {
    // Blanks are trimmed after the breaks are replaced, so line breaks at the end survive as
    // ">|>". What fullText gives back can thus differ from the edited text by its final blanks.
    std::string text = rt::rTrim(rt::strTran(cEdited, "\r\n", ">|>"));
    for (char& c : text)
        if (c == '\xB7') c = '.';
    return text;
}

char variableSource(std::string_view cName) {
    const std::string_view head = cName.substr(0, 2);
    // This test comes first, so a name FMSIESVARIABLEID accepts opens in 'E' whatever its prefix.
    // Names shorter than two characters are fine, as substr just returns what there is.
    if (head == "_E" || formats::FMSIESVARIABLEID(cName)) return 'E';
    if (head == "_G" || head == "_X") return 'G';
    return 'V';
}

std::optional<double> fitHeight(double w, double r, double k) {
    // Written as a negation so that a NaN proportion is refused as well as zero and negative ones.
    if (!(r > 0.0001)) return std::nullopt;
    double h = w / r;
    // k turns column units into row units. A picture 10 columns wide with r 2 and k 0.5 gets 10 /
    // 2 * 0.5 = 2.5 rows; fitWidth reverses it, 2.5 * 2 / 0.5 = 10.
    if (k > 0) h *= k;
    return h;
}

std::optional<double> fitWidth(double h, double r, double k) {
    if (!(r > 0.0001)) return std::nullopt;
    double w = h * r;
    if (k > 0) w /= k;
    return w;
}

double frameHeaderRow(const formats::FORMATOHOJA& sheet) {
    // With the first detail at row 10 and a step of 0.5, the header goes to row 9.5.
    return sheet.APFILA - sheet.APSALTO;
}

}  // namespace designer
