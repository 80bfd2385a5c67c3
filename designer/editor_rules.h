#pragma once
// The rules of the element editors and the table-frame dialog without any window: the
// print-order list, each editor's checks in their order, the text shown for a text of several
// lines and the text stored back, the source list a variable opens in, and fitting a picture
// to its file's proportions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace formats {
class FORMATOHOJA;
}

namespace designer {

// The print-order list: 19 pairs {mark + word, value} from -9 (drawn first) to 9.
std::vector<std::pair<std::string, int32_t>> AHOJAORDEN();

// A refused check: its message key (section "FORM") and the control the focus goes to; no
// control for a plain error box.
struct Refusal {
    std::string key;
    std::string focus;
    friend bool operator==(const Refusal&, const Refusal&) = default;
};
using Check = std::optional<Refusal>;

// VFAPUNTES: nCampo the chosen field's item number (0 none) of nFields offered.
Check checkApunte(int32_t nCampo, size_t nFields, double dAncho, double dColumna);
// VFTEXTOS: cTexto the text the one-line edit shows.
Check checkTexto(std::string_view cTexto, double dFila, double dColumna, double dAncho);
// VFVARIABLES: cValue the value of the list of the current source.
Check checkVariable(double dFila, double dColumna, double dAncho, std::string_view cValue);
Check checkLinea(double dDesdeFila, double dHastaFila, double dDesdeColumna, double dHastaColumna,
                 int32_t nGrosor);
Check checkGrafico(double dFila, double dColumna, double dAncho, double dAlto,
                   std::string_view cFichero);

// What the one-line edit of VFTEXTOS shows for a full text: the text itself, or, for one of
// several lines or longer than 64 characters, its first line (or first 60 characters) and
// " ....", the edit then disabled.
struct ShownText {
    std::string shown;
    bool multiline = false;
    friend bool operator==(const ShownText&, const ShownText&) = default;
};
ShownText PONTEXTO(std::string_view cText);
// The full text of a stored CTEXTO: every ">|>" a line break (CR LF).
std::string fullText(std::string_view cStored);
// CTEXTO from what was edited: line breaks as ">|>", trailing blanks dropped, the field
// separator "·" turned into ".".
std::string storedText(std::string_view cEdited);

// The list a variable name opens in: 'E' company labels and identity, 'G' general labels and
// page/date variables, 'V' the document's variables.
char variableSource(std::string_view cName);

// The height that keeps a picture of pixel proportion r (width / height) w columns wide, with
// k one column's width over one row's height (0: unknown); nothing when r is not above 0.0001.
std::optional<double> fitHeight(double w, double r, double k);
// The width for height h, likewise.
std::optional<double> fitWidth(double h, double r, double k);

// The header row the frame dialog proposes: one detail step above the first detail line.
double frameHeaderRow(const formats::FORMATOHOJA& sheet);

}  // namespace designer
