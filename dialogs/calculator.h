#pragma once
// The tape calculator without its window: the entry field's text and caret, the arithmetic of
// the tape, the memory, the decimals setting, the currency conversion, the formulas F2 to F6
// and the state file Calcu.dat. VCALCUDW (dialogs/widgets/calculator.h) shows it and feeds it keys.
//
// Numbers are formatted here with the calculator's own rules and GSIGNODECIMAL; no process-wide
// number setting is read or changed, so an open calculator never alters how other windows show
// numbers.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/jtabla.h"
#include "platform/runtime/value.h"

namespace dialogs {

// The entry field's text (CP1252) and selection, positions counted from 0; the caret is an
// empty selection. curPos is the remembered caret position, counted from 1.
struct CalcEntry {
    std::string text;
    int selStart = 0;
    int selFinish = 0;
    int curPos = 1;

    // INSERTA: a digit, or "." / "," standing for the decimal separator, at the caret or over
    // the selection; a second separator is refused.
    void INSERTA(char c);
    // BORRACARACTER: the selection, or the character before the caret.
    void BORRACARACTER();
    // CAMBIASIGNO: removes every "-", or puts one in front; the remembered caret stays.
    void CAMBIASIGNO();
    // BORRA: empty, caret at the start.
    void BORRA();
    // RESET: the caret back at the remembered position.
    void RESET();
    // HARDRESET: the caret at the end.
    void HARDRESET();
    // The text replaced, caret at its end.
    void setText(std::string t);
};

// What a command letter asks of the window once the core has done its part.
enum class CalcExit { None, Grabar, Salir };

// A window's screen rectangle in pixels.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where a calculator of w x h opens on a W x H screen: centred, or, tied to an edit, next to it
// (above when there is room, else below) on screens above 760 pixels high, over the edit's
// top-left corner on smaller ones.
ScreenRect calculatorPlacement(int W, int H, int w, int h, const std::optional<ScreenRect>& edit);

class CalculatorCore {
  public:
    static constexpr int kLeadingRows = 9;
    static constexpr int kSavedRows = 1024;
    static constexpr long double kZero = 0.00000001L;

    CalculatorCore();

    // --- numbers
    static bool ESCERO(long double n) { return n < 0 ? -n <= kZero : n <= kZero; }
    // The number as the calculator shows it; "" when it does not fit (or is no number).
    std::string VAL2STR(long double n) const;
    // The value of a text of a sign, digits and one GSIGNODECIMAL (GSIGNOMILES skipped); 0 for
    // an empty text.
    static double valueOf(std::string_view text);
    // A value as plain text with the decimals it carries and GSIGNODECIMAL: the memory in the
    // state file and in formulas.
    static std::string plainText(double n);

    // --- commands
    // One step of the tape: op is "+", "-", "x", "/", "=", "%" or "I".
    void CALCULA(char op);
    // A command letter typed or pressed (upper-cased first).
    CalcExit OPERACION(std::string_view letter);
    void MIRADECIMALES();
    void PONDECIMALES();
    // "MR", "MC", "MMAS" or "MMENOS".
    void MEMORIA(std::string_view what);
    void PONMEMORIA();
    // true: to the first currency (EUROPTS); false: to the second (PTSEURO).
    void CONVMONEDA(bool toFirst);
    void INICIALIZAR();
    void BORRARHISTORICO();
    void PONBIEN();
    // Back on the tape to row nRow (GRIDDOBLECLICK); rows up to 8 do nothing. True when it went.
    bool volverA(int64_t nRow);
    // The text to hand over ("Grabar"): the entry, else the total, else the amount.
    std::string textoAEntregar() const;

    // --- formulas (FORMULAS[k] is Fk, k from 2 to 6; 0 and 1 unused)
    // n 2..6: runs formula n on the shown amount (or nothing in edit mode); 0: button states.
    void FUNCION(int n);
    // {type letter, value}, {"U"} or {"U", 0}; V is the value text with "." as decimal point.
    rt::Value FUNCIONEVALUA(int n, std::string_view V) const;
    // Whether formula button Fk is enabled (after FUNCION(0)).
    bool formulaEnabled(int k) const { return enabled_[static_cast<size_t>(k)]; }
    // The formulas as the edits hold them on leaving the edit mode, outer blanks removed.
    void setFormulas(const std::array<std::string, 7>& edited);

    // --- state file
    // LEEDB: the tape with its nine leading blank rows, then the saved state from `bytes`.
    void LEEDB(std::string_view bytes, bool exists = true);
    // LEEDB from a file; a missing file gives the initial state.
    void LEEDB(const std::string& file);
    // The text of the state file.
    std::string calcuDatText();
    // GRABADB: the state written beside the file, then put in its place. False when it failed
    // (the old file stays).
    bool GRABADB(const std::string& file);

    // --- state (the names of the window's fields)
    data::JTABLA TABLAHISTORICO;
    CalcEntry ENTRADA;
    double VALORIMPORTE = 0;
    double VALORTOTAL = 0;
    double VALORMEMORIA = 0;
    std::string OPERACIONPENDIENTE;
    std::string TEXTOIMPORTE;
    std::string TEXTOTOTAL;
    int NUMDECIMALES = -1;
    std::array<std::string, 7> FORMULAS{};
    bool SIEDITANDOFORMULAS = false;
    const std::vector<int> LISTADECIMALES{-1, 0, 1, 2, 3, 4};

    // What the window shows: RESULTADO, OPERACION, MEMORIA and the DECIMALES caption.
    std::string resultadoShown;
    std::string operacionShown;
    std::string memoriaShown = " ";
    std::string decimalesShown = "D:?";
    // Set when the tape changed and its grid is to show its last rows again.
    bool tapeChanged = false;

  private:
    void appendRow(std::string_view operation, std::string_view amount, std::string_view total);
    void appendBlankRow();
    void initialState();
    std::string fixedShown(double n) const;

    std::array<bool, 7> enabled_{};
};

}  // namespace dialogs
