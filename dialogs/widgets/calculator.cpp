/*
 * Wraps a window, an entry field and a tape grid around core_, which keeps the numbers, the tape
 * and the formulas. Buttons arrive by name in PULSADO and keys through the entry field or the grid
 * events; they lead to calls on core_, and refresh then copies its state back onto the widgets.
 * The entry text belongs to core_.ENTRADA, so an insertion first copies the widget's selection
 * there. The constructor builds and loads everything, SETUP may tie an edit, and the first show
 * places the window, so SETUP has to come before show. Leaving through OPERACION saves the state;
 * Esc does not.
 */
#include "dialogs/widgets/calculator.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "common/messages.h"
#include "common/numbers.h"
#include "common/shell.h"
#include "controls/widgets/edit/masked_text.h"
#include "controls/widgets/images/pictures.h"
#include "data/globals.h"
#include "dialogs/widgets/dialog_buttons.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/widgets/dialog_units.h"
#include "platform/gui/widgets/resource.h"
#include "platform/gui/widgets/take_place.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "startup/clll.h"
#include "startup/video.h"
#include "startup/widgets/start.h"
#include "startup/widgets/window_position.h"
#include "startup/widgets/window_translation.h"
#include "windows/commands.h"
#include "windows/widgets/toolbar.h"

namespace dialogs {

namespace {

constexpr gui::ColorRef kWindowBack = gui::rgb(0, 112, 166);
constexpr gui::ColorRef kTextBack = gui::rgb(187, 193, 187);
// This pair colours both the TOTAL column and the rows that GRIDPREGUNTACOLOR marks, so changing
// it changes both.
constexpr gui::ColorRef kResultText = gui::rgb(28, 12, 12);
constexpr gui::ColorRef kResultBack = gui::rgb(226, 230, 226);

// The ten digit buttons in digit order (BOTONESDIGITO).
const std::array<const char*, 10> kDigitButtons = {"CERO",  "UNO",  "DOS",   "TRES", "CUATRO",
                                                   "CINCO", "SEIS", "SIETE", "OCHO", "NUEVE"};

// The names given here are the keys of controls_ and the strings that PULSADO compares. Renaming a
// control means changing each lookup too: controls_.at throws on an unknown name, and button() or
// label() would return null to callers that use the result directly.
gui::DialogResource calculatorResource() {
    using gui::ControlKind;
    const gui::FontSpec big{"MS Sans Serif", 12, true};
    const gui::FontSpec bold{"MS Sans Serif", 8, true};
    const uint32_t flat = gui::kFlat | gui::kCentred | gui::kTabStop;
    const uint32_t shown = gui::kStaticEdge;
    auto button = [&](int id, const char* name, const char* caption, int x, int y, int w, int h,
                      bool isBold) {
        return gui::control(ControlKind::PushButton, id, name, caption, x, y, w, h, flat,
                            isBold ? std::optional(bold) : std::nullopt);
    };
    // A formula edit spans x 2 to 304 and so lies over the tape and the keypad, ending just before
    // the F buttons at x 306. Its y and height repeat those of its button, for instance 51 and 15
    // for both EF4 and F4. Because of the overlap, the edits and the keypad must not be visible
    // together.
    auto edit = [&](int id, const char* name, int y, int h) {
        return gui::control(ControlKind::Edit, id, name, "", 2, y, 302, h,
                            gui::kBorder | gui::kUpperCase, big);
    };
    gui::DialogResource r;
    r.name = "VCALCUDW";
    r.caption = "Calculadora";
    r.width = 326;
    r.height = 147;
    r.font = {"MS Shell Dlg", 8};
    r.backColor = kWindowBack;
    r.controls = {
        {.id = 100,
         .kind = ControlKind::Custom,
         .name = "HISTORICO",
         .x = 2,
         .y = 3,
         .width = 208,
         .height = 105},
        {.id = 101,
         .kind = ControlKind::Custom,
         .name = "ENTRADA",
         .x = 2,
         .y = 126,
         .width = 208,
         .height = 19},
        button(102, "MMENOS", "M-", 270, 18, 16, 15, false),
        button(103, "OCHO", "8", 234, 35, 16, 14, true),
        button(104, "NUEVE", "9", 252, 35, 16, 14, true),
        button(105, "DIVIDIR", "/", 270, 35, 16, 14, true),
        button(106, "DECIMALES", "D:?", 288, 84, 16, 15, false),
        button(107, "SIETE", "7", 216, 35, 16, 14, true),
        button(108, "MR", "MR", 288, 18, 16, 15, false),
        button(109, "MULTIPLICAR", "x", 288, 35, 16, 14, true),
        button(110, "SEIS", "6", 252, 51, 16, 15, true),
        button(111, "CINCO", "5", 234, 51, 16, 15, true),
        button(112, "CUATRO", "4", 216, 51, 16, 15, true),
        button(113, "BORRARACTUAL", "C", 216, 124, 16, 21, true),
        button(114, "RESTAR", "-", 270, 51, 16, 15, true),
        button(115, "TRES", "3", 252, 68, 16, 15, true),
        button(116, "DOS", "2", 234, 68, 16, 15, true),
        button(117, "UNO", "1", 216, 68, 16, 15, true),
        button(118, "IGUAL", "=", 270, 84, 16, 15, true),
        button(119, "SUMAR", "+", 288, 51, 16, 15, true),
        button(120, "PUNTO", ".", 252, 84, 16, 15, true),
        button(121, "SIGNO", "+/-", 216, 84, 16, 15, true),
        button(122, "CERO", "0", 234, 84, 16, 15, true),
        button(123, "MMAS", "M+", 252, 18, 16, 15, false),
        button(124, "GRABAR", "Grabar", 234, 124, 42, 21, true),
        button(125, "SALIR", "Salir", 279, 124, 43, 21, true),
        button(126, "PORCENTAJE", "%", 270, 68, 16, 15, true),
        button(127, "MC", "MC", 234, 18, 16, 15, false),
        {.id = 128,
         .kind = ControlKind::FixedText,
         .name = "MEMORIA",
         .x = 216,
         .y = 3,
         .width = 88,
         .height = 12,
         .style = gui::kRight | shown,
         .backColor = kTextBack},
        button(129, "INICIALIZAR", "AC", 216, 101, 16, 20, true),
        button(130, "BORRARHISTORICO", "HE", 216, 18, 16, 15, true),
        button(131, "PESETAS", "Pesetas", 234, 101, 42, 20, false),
        button(132, "EUROS", "Euros", 279, 101, 43, 20, false),
        button(133, "INCREMENTO", "Inc", 288, 68, 16, 15, true),
        {.id = 134,
         .kind = ControlKind::FixedText,
         .name = "RESULTADO",
         .x = 2,
         .y = 110,
         .width = 188,
         .height = 14,
         .style = gui::kRight | shown,
         .font = big,
         .backColor = kTextBack},
        {.id = 135,
         .kind = ControlKind::FixedText,
         .name = "OPERACION",
         .x = 190,
         .y = 110,
         .width = 20,
         .height = 14,
         .style = gui::kCentred | shown,
         .font = big,
         .backColor = kTextBack},
        button(136, "F6", "F6", 306, 84, 16, 15, false),
        button(137, "F5", "F5", 306, 68, 16, 15, false),
        button(138, "F4", "F4", 306, 51, 16, 15, false),
        button(139, "F2", "F2", 306, 18, 16, 15, false),
        button(140, "F3", "F3", 306, 35, 16, 14, false),
        button(141, "FDEF", "DeF", 306, 3, 16, 12, false),
        edit(142, "EF2", 18, 15),
        edit(143, "EF3", 35, 14),
        edit(144, "EF4", 51, 15),
        edit(145, "EF5", 68, 15),
        edit(146, "EF6", 84, 15),
    };
    return r;
}

// Ids 100 to 135: every control but the formula buttons and edits.
bool hiddenWhileEditingFormulas(const std::string& name) {
    // A control added to the resource disappears during formula editing unless its name is listed
    // here.
    static const std::vector<std::string> kept = {"F2",  "F3",  "F4",  "F5",  "F6", "FDEF",
                                                  "EF2", "EF3", "EF4", "EF5", "EF6"};
    return std::find(kept.begin(), kept.end(), name) == kept.end();
}

// A null table reads as empty text, so GRIDPREGUNTACOLOR can use the result without testing the
// table itself.
std::string rowText(const data::TableProtocol* table, int field) {
    return table ? rt::asText(table->FIELDGET(field)) : std::string();
}

}  // namespace

// --- entry field

OSLECALCULADORA::OSLECALCULADORA(VCALCUDW* owner) : QLineEdit(owner), owner_(owner) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The text is made only by the calculator: no pasting or dropping into it.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
}

void OSLECALCULADORA::showEntry(const CalcEntry& entry) {
    const QString text = gui::toQt(entry.text);
    // setText moves the caret and drops the selection, so it is skipped when the text is already
    // right.
    if (this->text() != text) setText(text);
    // The core may hold the two ends in either order, while setSelection is given a start and a
    // length. Ends 5 and 2 become start 2, length 3; equal ends are just a caret.
    const int s = std::min(entry.selStart, entry.selFinish);
    const int f = std::max(entry.selStart, entry.selFinish);
    if (s == f)
        setCursorPosition(s);
    else
        setSelection(s, f - s);
}

// Without a selection Qt reports a start of -1, so the caret position is stored as both ends. A
// caret after the third character gives 3 and 3, which showEntry turns back into a plain caret.
void OSLECALCULADORA::takeSelection(CalcEntry& entry) const {
    if (hasSelectedText()) {
        entry.selStart = selectionStart();
        entry.selFinish = selectionEnd();
    } else {
        entry.selStart = entry.selFinish = cursorPosition();
    }
}

bool OSLECALCULADORA::event(QEvent* e) {
    // Tab and Enter are the calculator's too: the dialog must not move the focus or accept.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Handled before keyPressEvent is reached. Returning true ends the key here, so it does
        // not travel on to the dialog as an unhandled Enter would.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            owner_->OPERACION("=");
            return true;
        }
    }
    return QLineEdit::event(e);
}

void OSLECALCULADORA::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Escape:
            owner_->close();
            return;
        // Both keys run the same core command. They are taken before the shortcut tests below, so
        // combinations such as Ctrl+Backspace end here too and never reach the edit's own word
        // deletion.
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            owner_->BORRACARACTER();
            return;
        case Qt::Key_F2:
        case Qt::Key_F3:
        case Qt::Key_F4:
        case Qt::Key_F5:
        case Qt::Key_F6:
            // Qt numbers its function keys consecutively, so F2 gives 2 and F5 gives 5, the
            // formula numbers that FUNCION expects.
            owner_->FUNCION(e->key() - Qt::Key_F2 + 2);
            return;
        default:
            break;
    }
    const QString typed = e->text();
    // Codes below 32 are control characters, and Ctrl or Alt marks a shortcut. Both go to the
    // branch below, which keeps Ctrl+C working as copy instead of reading it as the command letter
    // C.
    const bool character = typed.size() == 1 && typed[0].unicode() >= 32 &&
                           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!character) {
        // Caret moves, selection and copying stay the edit's own; keys that would change the
        // text behind the calculator's back do nothing.
        const bool changesText = e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) ||
                                 e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo) ||
                                 e->matches(QKeySequence::DeleteEndOfWord) ||
                                 e->matches(QKeySequence::DeleteStartOfWord) ||
                                 e->matches(QKeySequence::DeleteEndOfLine) ||
                                 e->matches(QKeySequence::DeleteCompleteLine);
        if (!changesText) QLineEdit::keyPressEvent(e);
        return;
    }
    // A character outside Latin-1 becomes 0, matches none of the branches and is dropped. The rest
    // is tried as a command, then as a digit or decimal sign, then as D, which has its own method
    // and is therefore absent from kCommands.
    const char c = typed[0].toLatin1();
    static constexpr std::string_view kCommands = "=+-*xX/%iIcCaAhHmMgGsSrR";
    if (c != 0 && kCommands.find(c) != std::string_view::npos)
        owner_->OPERACION(std::string(1, c));
    else if ((c >= '0' && c <= '9') || c == '.' || c == ',')
        owner_->INSERTA(c);
    else if (c == 'd' || c == 'D')
        owner_->MIRADECIMALES();
}

void OSLECALCULADORA::showEvent(QShowEvent* e) {
    QLineEdit::showEvent(e);
    // Only the first show takes the focus and puts the caret at the end; showing the window again
    // leaves both as the user had them.
    if (!SIPRIMEREXPOSE) return;
    SIPRIMEREXPOSE = false;
    setFocus();
    setCursorPosition(static_cast<int>(text().size()));
}

// --- tape grid

OGRIDCALCULADORA::OGRIDCALCULADORA(QWidget* owner, const QRect& geometry)
    : JGRIDE(owner, geometry, "HISTORICO") {}

// Reloads the page with the end of the tape. refresh calls it whenever the core reports a changed
// tape, so the view returns to the newest lines even if the user had scrolled up.
void OGRIDCALCULADORA::PONBIEN() {
    data::TableProtocol* table = SERVIDOR();
    if (table == nullptr) return;
    page().BUFFERRESET();
    const int64_t last = table->LASTREC();
    // The last nine rows, or as many as the font lets the control show: the newest line is
    // always the bottom one.
    const int rows = page().ROWCOUNT > 0 ? std::min(page().ROWCOUNT, 9) : 9;
    // With 40 records and nine rows this reads 32 to 40; with room for six it reads 35 to 40. With
    // only 4 records the start would be -4, so it is raised to 1, the first record.
    page().READPAGE(std::max<int64_t>(1, last - rows + 1), last);
    // Past the rows of the page: no row shows in the current-row colours.
    page().FILAACTUAL = 11;
    viewport()->update();
}

// --- the window

VCALCUDW::VCALCUDW(QWidget* oOwner) : QDialog(oOwner) {
    // The window deletes itself once closed, so a caller must not keep using its pointer after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    controls_ = gui::buildDialog(this, calculatorResource());

    // The grid takes its geometry from the placeholder that buildDialog has just made, so the
    // dialog must be built first.
    grid_ = gui::takePlace(controls_, "HISTORICO",
                           new OGRIDCALCULADORA(this, controls_.at("HISTORICO")->geometry()));
    entry_ = gui::takePlace(controls_, "ENTRADA", new OSLECALCULADORA(this));
    entry_->setFont(gui::makeFont({"MS Sans Serif", 12, true}));
    for (const char* ef : {"EF2", "EF3", "EF4", "EF5", "EF6"})
        controls_.at(ef)->hide();

    routeButtons(this, controls_, [this](const std::string& name) { PULSADO(name); });

    // POSTINIT.
    startup::W(this);
    // The saved state is read before the grid is given the table, so the PONBIEN call below
    // already works on the loaded tape.
    core_.LEEDB(stateFile());
    grid_->setOwner(this);
    rt::Value columns = rt::Value::array(
        {rt::Value::array({rt::Symbol{"OPERACION"}, 2, 10, "0p.", 1}),
         rt::Value::array({rt::Symbol{"IMPORTE"}, 2, 20, "Importe", 3}),
         rt::Value::array({rt::Symbol{"TOTAL"}, 2, 20, "Total", 3, rt::Value(), rt::Value(),
                           static_cast<int64_t>(kResultText), static_cast<int64_t>(kResultBack)})});
    grid_->SETUP(&core_.TABLAHISTORICO, columns,
                 rt::Value::array({rt::Value::array({2, 134}), rt::Value::array({1, 24}),
                                   rt::Value::array({3, 134})}));
    grid_->PONBIEN();
    grid_->core().SIEDITABLEAUTOMATICO();
    grid_->SIEDITABLE = false;
    grid_->core().SISCROLL = true;
    grid_->core().SITAMCOLUMNAS = false;
    grid_->core().SIMOVCOLUMNAS = false;
    grid_->TAMCABECERA = 0;
    grid_->TAMFILA = 18;
    grid_->core().SIPREGUNTACOLOR = true;
    grid_->core().COLORFONDOCA = gui::rgb(239, 241, 239);
    grid_->core().COLORTEXTOCA = kResultText;
    grid_->core().COLORLINEAS = gui::rgb(150, 171, 171);
    grid_->core().ASSIGNFONT("MS Sans Serif", 8, true, false);
    grid_->SETUPSIZE();
    // These are the codes that GRIDTECLACONTROL turns into formulas 2 to 6; the two places must be
    // changed together.
    grid_->core().ATECLASCONTROL = {113, 114, 115, 116, 117};

    core_.PONDECIMALES();
    core_.PONMEMORIA();
    // Before the company named its currencies the resource's names stay.
    if (!GMONEDA0.empty()) button("PESETAS")->setText(gui::toQt(GMONEDA0));
    if (!GMONEDA2.empty()) button("EUROS")->setText(gui::toQt(GMONEDA2));
    core_.FUNCION(0);
    // Of "LanzaUnaAyuda" only the help acts here; F1 opens the same help.
    windows::setUpFrame(
        this, controls::ICOCALCPEQUE(), "LanzaUnaAyuda", [this](int n) { MENUCOMMAND(n); },
        [this] { MENUCOMMAND(windows::CMD_AYUDA); });
    // The window is not visible yet, so this fills the widgets without asking for the focus. The
    // entry field takes it in its own first showEvent.
    refresh(false);
}

std::string VCALCUDW::stateFile() {
    return GCOMUN + "Calcu.dat";
}

// The edit is not owned. EDITDESTINO is a QPointer and turns null when the edit is destroyed, so
// later uses test it again. The edit's text is read once, in place(), so tying after the first
// show would no longer load it.
void VCALCUDW::SETUP(QLineEdit* oEdit) {
    EDITDESTINO = oEdit;
    tied_ = oEdit != nullptr;
}

// An unknown name gives null. label() and button() pass that through, and also give null when the
// control is of another type.
QWidget* VCALCUDW::control(const std::string& name) const {
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

QLabel* VCALCUDW::label(const std::string& name) const {
    return qobject_cast<QLabel*>(control(name));
}

QPushButton* VCALCUDW::button(const std::string& name) const {
    return qobject_cast<QPushButton*>(control(name));
}

void VCALCUDW::refresh(bool hardReset) {
    label("RESULTADO")->setText(gui::toQt(core_.resultadoShown));
    label("OPERACION")->setText(gui::toQt(core_.operacionShown));
    label("MEMORIA")->setText(gui::toQt(core_.memoriaShown));
    button("DECIMALES")->setText(gui::toQt(core_.decimalesShown));
    // While formulas are being edited the F buttons only lead to their edits, so they keep the
    // enabled state that FUNCIONEDITA gave them.
    if (!core_.SIEDITANDOFORMULAS)
        for (int k = 2; k <= 6; ++k)
            button("F" + std::to_string(k))->setEnabled(core_.formulaEnabled(k));
    // The flag is cleared as it is used, so the tape is reloaded once per change and plain digit
    // entry leaves the grid alone.
    if (core_.tapeChanged) {
        core_.tapeChanged = false;
        grid_->PONBIEN();
    }
    // This has to precede showEntry, so that the field shows the entry as the reset leaves it.
    if (hardReset) core_.ENTRADA.HARDRESET();
    entry_->showEntry(core_.ENTRADA);
    // During formula editing the entry field is hidden and the focus belongs to the formula edits.
    if (!core_.SIEDITANDOFORMULAS && isVisible()) entry_->setFocus();
}

void VCALCUDW::INSERTA(char c) {
    // The user may have clicked elsewhere in the field since the last refresh. If the core holds a
    // caret of 3 and the user clicked after the first character, this hands it 1 and 1, so the
    // insertion happens where the user sees the caret.
    entry_->takeSelection(core_.ENTRADA);
    core_.ENTRADA.INSERTA(c);
    refresh(false);
}

void VCALCUDW::BORRACARACTER() {
    entry_->takeSelection(core_.ENTRADA);
    core_.ENTRADA.BORRACARACTER();
    refresh(false);
}

// Branches that only change the core fall through to the refresh at the end. Those that call a
// method with its own refresh or focus handling return early. An unknown name changes nothing in
// the core and merely refreshes.
void VCALCUDW::PULSADO(const std::string& name) {
    static const std::map<std::string, std::string> letters = {
        {"SUMAR", "+"}, {"RESTAR", "-"},     {"MULTIPLICAR", "x"}, {"DIVIDIR", "/"},
        {"IGUAL", "="}, {"PORCENTAJE", "%"}, {"GRABAR", "g"},      {"SALIR", "s"}};
    const auto digit = std::find(kDigitButtons.begin(), kDigitButtons.end(), name);
    if (digit != kDigitButtons.end()) {
        entry_->takeSelection(core_.ENTRADA);
        // The position in kDigitButtons is the digit itself: SIETE is at index 7, which gives the
        // character 7. The order of that table must therefore stay as it is.
        core_.ENTRADA.INSERTA(static_cast<char>('0' + (digit - kDigitButtons.begin())));
    } else if (name == "PUNTO") {
        entry_->takeSelection(core_.ENTRADA);
        core_.ENTRADA.INSERTA('.');
    } else if (const auto l = letters.find(name); l != letters.end()) {
        OPERACION(l->second);
        // OPERACION may have closed the window for these two, so the refresh below is left out.
        // The other letters get it in addition to the one inside OPERACION, this time with the
        // hard reset.
        if (name == "GRABAR" || name == "SALIR") return;
    } else if (name == "INCREMENTO") {
        core_.CALCULA('I');
    } else if (name == "BORRARACTUAL") {
        core_.ENTRADA.BORRA();
    } else if (name == "SIGNO") {
        core_.ENTRADA.CAMBIASIGNO();
    } else if (name == "DECIMALES") {
        core_.MIRADECIMALES();
    } else if (name == "MMAS" || name == "MMENOS" || name == "MR" || name == "MC") {
        core_.MEMORIA(name);
    } else if (name == "PESETAS" || name == "EUROS") {
        core_.CONVMONEDA(name == "PESETAS");
    } else if (name == "INICIALIZAR") {
        core_.INICIALIZAR();
    } else if (name == "BORRARHISTORICO") {
        // The length test keeps FDEF out of this branch, and F4 yields 4.
        core_.BORRARHISTORICO();
    } else if (name.size() == 2 && name[0] == 'F' && name[1] >= '2' && name[1] <= '6') {
        FUNCION(name[1] - '0');
        return;
    } else if (name == "FDEF") {
        FUNCIONEDITA();
        return;
    }
    refresh(true);
}

// Refreshes first, then acts on what the core asks for. Grabar delivers the result before the
// state is saved; any exit saves and closes. The save comes before the close because its error
// message uses this window as parent. A failed save does not keep the window open.
void VCALCUDW::OPERACION(std::string_view letter) {
    const CalcExit exit = core_.OPERACION(letter);
    refresh(false);
    if (exit == CalcExit::Grabar) GRABACLIPBOARD();
    if (exit != CalcExit::None) {
        GRABADB();
        closeWindow();
    }
}

void VCALCUDW::MIRADECIMALES() {
    core_.MIRADECIMALES();
    refresh(false);
}

void VCALCUDW::FUNCION(int n) {
    // During editing a formula number does not run the formula but moves to its edit. Numbers
    // outside 2 to 6 have no edit and go on to the core.
    if (core_.SIEDITANDOFORMULAS && n >= 2 && n <= 6) {
        control("EF" + std::to_string(n))->setFocus();
        return;
    }
    core_.FUNCION(n);
    refresh(false);
}

// Toggles between the keypad and the formula edits. The flag is flipped first because refresh and
// FUNCION read it to know which of the two is on screen. Turning the mode off is what hands the
// edited texts to the core; closing the window while editing drops them.
void VCALCUDW::FUNCIONEDITA() {
    core_.SIEDITANDOFORMULAS = !core_.SIEDITANDOFORMULAS;
    const bool editing = core_.SIEDITANDOFORMULAS;
    for (auto& [name, widget] : controls_)
        if (hiddenWhileEditingFormulas(name)) widget->setVisible(!editing);
    if (editing) {
        for (int k = 2; k <= 6; ++k) {
            const std::string n = std::to_string(k);
            // refresh may have disabled this button through formulaEnabled. It is needed now as
            // the way to its edit, even if the formula is still empty.
            button("F" + n)->setEnabled(true);
            auto* edit = qobject_cast<QLineEdit*>(control("EF" + n));
            edit->setText(gui::toQt(core_.FORMULAS[static_cast<size_t>(k)]));
            edit->show();
        }
        button("FDEF")->setText("Fin");
        control("EF2")->setFocus();
        return;
    }
    button("FDEF")->setText("DeF");
    // Seven places, so that the index equals the formula number. Places 0 and 1 have no edit and
    // stay empty.
    std::array<std::string, 7> edited{};
    for (int k = 2; k <= 6; ++k) {
        auto* edit = qobject_cast<QLineEdit*>(control("EF" + std::to_string(k)));
        edited[static_cast<size_t>(k)] = gui::fromQt(edit->text());
        edit->hide();
    }
    // The new formulas must be in the core before refresh, which asks formulaEnabled again for
    // each F button.
    core_.setFormulas(edited);
    refresh(true);
}

void VCALCUDW::GRABACLIPBOARD() {
    const std::string text = core_.textoAEntregar();
    // With nothing to deliver, the tied edit and the clipboard keep what they had.
    if (text.empty()) return;
    if (EDITDESTINO) {
        // A number edit reads texts with "." as decimal point: it is given the value itself.
        auto* masked = dynamic_cast<controls::RUNDELSLE*>(EDITDESTINO.data());
        if (masked && masked->TYPE() == "N")
            masked->USUALVALUE(rt::Value(CalculatorCore::valueOf(text)));
        else if (masked)
            masked->TEXTVALUE(text);
        else
            EDITDESTINO->setText(gui::toQt(text));
        return;
    }
    // Untied, or the edit is gone: the clipboard.
    QGuiApplication::clipboard()->setText(gui::toQt(text));
}

// A failed write is reported with the program's own message text. If the message source is not
// there or returns nothing, a fixed Spanish sentence takes its place, so the error box is never
// blank.
void VCALCUDW::GRABADB() {
    if (core_.GRABADB(stateFile())) return;
    std::string text =
        startup::GLLL ? startup::GLLL->YV1("CALCULADORA_NO_GRABA", stateFile()) : std::string();
    if (text.empty()) text = "No se ha podido guardar " + stateFile();
    MUESTRAERROR(this, text);
}

void VCALCUDW::closeWindow() {
    close();
}

void VCALCUDW::MENUCOMMAND(int nId) {
    if (nId == windows::CMD_AYUDA) LANZAAYUDA("Calcu", this);
}

// Keys that the focused child leaves unhandled arrive here, such as Esc pressed in a formula edit.
// Returning true keeps QDialog from running its own reject for the same key.
bool VCALCUDW::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Esc closes without saving; Enter is no accept here.
        if (k->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QDialog::event(e);
}

void VCALCUDW::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Placed only on the first show, so a window the user has moved stays where it is when shown
    // again.
    if (!SIPRIMEREXPOSE) return;
    SIPRIMEREXPOSE = false;
    place();
}

void VCALCUDW::place() {
    int W = 0, H = 0;
    if (startup::GVIDEO) {
        W = startup::GVIDEO->MAXX;
        H = startup::GVIDEO->MAXY;
    }
    // The start-up video data may be absent or hold no usable size; either case falls back to the
    // system's screen metrics.
    if (W <= 0 || H <= 0) {
        const gui::SystemMetrics m = gui::dialogs().screenMetrics();
        W = m.screenWidth;
        H = m.screenHeight;
    }
    const startup::WindowPosition own = MIRAPOSWINDOW(this);
    std::optional<ScreenRect> edit;
    // The edit can have been destroyed between SETUP and the first show. The window is then placed
    // as an untied one and its entry is not loaded from the edit.
    if (tied_ && EDITDESTINO) {
        const startup::WindowPosition p = MIRAPOSWINDOW(EDITDESTINO);
        edit = ScreenRect{p.x, p.y, p.width, p.height};
        // The text as the edit shows it; its blanks and thousands read as nothing.
        core_.ENTRADA.setText(gui::fromQt(EDITDESTINO->text()));
        refresh(true);
    }
    const ScreenRect r = calculatorPlacement(W, H, own.width, own.height, edit);
    startup::WindowPosition pos{r.x, r.y, r.width, r.height};
    PONPOSWINDOW(this, pos);
}

bool VCALCUDW::GRIDTECLACONTROL(const rt::Symbol&, int nKey) {
    if (nKey == windows::VK_ESCAPE)
        close();
    else if (nKey == windows::VK_RETURN)
        OPERACION("=");
    else if (nKey >= 113 && nKey <= 117)
        FUNCION(nKey - 111);
    return true;
}

// Keys typed while the tape has the focus work as if typed in the entry field. Digits still use
// that field's caret, and the refresh at the end returns the focus to it.
bool VCALCUDW::GRIDTECLAPULSADA(const rt::Symbol&, int nChar,
                                const std::optional<windows::TypedCell>&) {
    static constexpr std::string_view kCommands = "+-/=%xX*iIcCaAhHmMgGsSrR";
    const char c = static_cast<char>(nChar);
    if (c >= '0' && c <= '9') {
        entry_->takeSelection(core_.ENTRADA);
        core_.ENTRADA.INSERTA(c);
    } else if (kCommands.find(c) != std::string_view::npos) {
        OPERACION(std::string(1, c));
        // The command may have closed the window. It is then hidden but not yet deleted, since Qt
        // defers that deletion, so the test is valid and the refresh is skipped.
        if (!isVisible()) return true;
    }
    refresh(true);
    return true;
}

bool VCALCUDW::GRIDDOBLECLICK(const rt::Symbol&) {
    // The tape line is handed to the core by record number; the widgets are refreshed only if the
    // core accepts it.
    if (core_.volverA(grid_->core().page().GETCURREC())) refresh(true);
    return true;
}

void VCALCUDW::GRIDPREGUNTACOLOR(const rt::Symbol&, bool lCurrentRow,
                                 windows::RowColours& colours) {
    if (lCurrentRow) return;
    const data::TableProtocol* table = grid_->core().SERVIDOR();
    // A row with field 1 blank and field 2 filled gets the result colours. A row with both blank
    // keeps its usual ones, as does one with a sign in field 1.
    if (rt::allTrim(rowText(table, 1)).empty() && !rt::allTrim(rowText(table, 2)).empty()) {
        colours.TMPCOLORTEXTO = kResultText;
        colours.TMPCOLORFONDO = kResultBack;
    }
}

// The window is made without a parent, so nothing but its own close deletes it. The edit is tied
// before show, because showing is what reads its text and chooses the place beside it.
VCALCUDW* openCalculator(QWidget*, QLineEdit* oEdit) {
    auto* calculator = new VCALCUDW(nullptr);
    if (oEdit) calculator->SETUP(oEdit);
    calculator->show();
    return calculator;
}

}  // namespace dialogs
