/*
 * Checks for reminders and, when the search finds one or the caller insists, runs a modal viewer
 * to step through them, with an editor for a single reminder. MIRARAVISOS builds the list and
 * LANZAR decides whether to show it. The viewer turns button names and menu numbers into calls on
 * its AvisosViewerCore side, and showState copies the resulting state in shown to the widgets. The
 * editor checks its fields and leaves the answer in the global GR_DATOS.
 */
#include "dialogs/widgets/reminders.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "common/dates.h"
#include "common/dialog_result.h"
#include "common/messages.h"
#include "common/shell.h"
#include "common/texts.h"
#include "controls/field_specs.h"
#include "data/globals.h"
#include "dialogs/widgets/dialog_buttons.h"
#include "dialogs/widgets/small_dialogs.h"
#include "platform/gui/widgets/dialog_units.h"
#include "platform/gui/widgets/resource.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "startup/video.h"
#include "startup/widgets/window_position.h"
#include "startup/widgets/window_translation.h"
#include "windows/commands.h"
#include "windows/widgets/toolbar.h"

namespace dialogs {

namespace {

constexpr gui::ColorRef kViewerBack = gui::rgb(188, 199, 188);
constexpr gui::ColorRef kNormalBack = gui::rgb(255, 255, 255);
constexpr gui::ColorRef kNormalText = gui::rgb(0, 0, 0);
constexpr gui::ColorRef kAlarmBack = gui::rgb(128, 0, 0);
constexpr gui::ColorRef kAlarmText = gui::rgb(255, 255, 255);

// The control names are keys, not just labels: mensaje(), quedan(), button() and PULSADO look
// controls up by them, so a rename has to be made there too.
gui::DialogResource viewerResource() {
    using gui::ControlKind;
    const gui::FontSpec bold10{"Microsoft Sans Serif", 10, true};
    const gui::FontSpec bold8{"Microsoft Sans Serif", 8, true};
    const uint32_t flat = gui::kFlat | gui::kTabStop;
    // All buttons share one row, each starting where its neighbour ends: x 1 + width 87 = 88, 88 +
    // 87 = 175, and so on to 435 + 40 = 475 of the 478 available. Widening one means shifting
    // those to its right.
    auto button = [&](int id, const char* name, const char* caption, int x, int w, bool bold) {
        return gui::control(ControlKind::PushButton, id, name, caption, x, 44, w, 12, flat,
                            bold ? std::optional(bold8) : std::nullopt);
    };
    gui::DialogResource r;
    r.name = "VAVISOS";
    r.x = 58;
    r.y = 70;
    r.width = 478;
    r.height = 56;
    r.font = {"MS Shell Dlg", 8};
    r.backColor = kViewerBack;
    r.controls = {
        {.id = 100,
         .kind = ControlKind::FixedText,
         .name = "MENSAJE",
         .x = 7,
         .y = 4,
         .width = 461,
         .height = 16,
         .style = gui::kCentred | gui::kClientEdge,
         .font = bold10},
        button(101, "ANTERIOR", "<<<  Anterior", 1, 87, true),
        button(102, "FINAL", "Final", 175, 100, true),
        button(103, "EDITAR", "Editar", 355, 40, false),
        button(104, "ELIMINAR", "Eliminar", 395, 40, false),
        button(105, "CAMBIOS", "Cambios", 435, 40, false),
        {.id = 106,
         .kind = ControlKind::FixedText,
         .name = "QUEDAN",
         .x = 7,
         .y = 24,
         .width = 461,
         .height = 14,
         .style = gui::kRight,
         .font = bold8,
         .textColor = gui::rgb(0, 0, 0),
         .backColor = kViewerBack},
        button(107, "FECHA", "Fecha", 275, 40, false),
        button(108, "SIGUIENTE", "Siguiente   >>>", 88, 87, true),
        button(109, "NUEVO", "Nuevo", 315, 40, false),
    };
    return r;
}

// Holds only the labels; the VEAVISOS constructor adds the edits at matching coordinates, so
// moving a label means moving its edit there.
gui::DialogResource editorResource() {
    using gui::ControlKind;
    auto label = [](int id, const char* name, const char* caption, int x, int y, int w) {
        return gui::control(ControlKind::FixedText, id, name, caption, x, y, w, 12, gui::kRight);
    };
    gui::DialogResource r;
    r.name = "VEAVISOS";
    r.caption = "Edici\xF3n";
    r.x = 9;
    r.y = 8;
    r.width = 445;
    r.height = 54;
    r.font = {"MS Shell Dlg", 8};
    // The literal with \xED is split in two because a hex escape swallows every hex digit that
    // follows, and the letter a would be read as one.
    r.controls = {label(103, "FIXEDTEXT1", "Mensaje :", 2, 11, 72),
                  label(104, "FIXEDTEXT2", "Fecha :", 0, 33, 74),
                  label(105, "FIXEDTEXT3",
                        "D\xED"
                        "as de preaviso :",
                        137, 33, 129)};
    return r;
}

}  // namespace

// --- viewer

VAVISOS::VAVISOS(QWidget* oOwner) : QDialog(oOwner) {
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    controls_ = gui::buildDialog(this, viewerResource());
    routeButtons(this, controls_, [this](const std::string& name) { PULSADO(name); });
    setWindowTitle(QString());
    startup::W(this);
}

// at() throws when the name is missing, so the resource must define MENSAJE; the same holds for
// QUEDAN below.
QLabel* VAVISOS::mensaje() const {
    return qobject_cast<QLabel*>(controls_.at("MENSAJE"));
}

QLabel* VAVISOS::quedan() const {
    return qobject_cast<QLabel*>(controls_.at("QUEDAN"));
}

// Gives null for an unknown name or a control that is no push button. showState uses the result
// unchecked, so the five names it asks for must exist as buttons.
QPushButton* VAVISOS::button(const std::string& name) const {
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : qobject_cast<QPushButton*>(it->second);
}

void VAVISOS::SETUP(CLAVISOS& oAvisos, bool lForce) {
    // The core is set up first because the caption read on the next line comes from it.
    AvisosViewerCore::SETUP(oAvisos, lForce);
    setWindowTitle(gui::toQt(caption()));
    windows::setUpFrame(
        this, windowIcon(), "MenuJDDW", [this](int n) { MENUCOMMAND(n); }, [] {});
}

void VAVISOS::showState() {
    mensaje()->setText(gui::toQt(shown.mensaje));
    quedan()->setText(gui::toQt(shown.quedan));
    // Both branches set the colours, so a normal reminder shown after an alarm loses the alarm's
    // red.
    if (shown.alarma)
        gui::applyColours(mensaje(), kAlarmText, kAlarmBack);
    else
        gui::applyColours(mensaje(), kNormalText, kNormalBack);
    // FINAL, NUEVO and CAMBIOS are not touched here, so they stay available whatever the state.
    button("ANTERIOR")->setEnabled(shown.anterior);
    button("SIGUIENTE")->setEnabled(shown.siguiente);
    button("EDITAR")->setEnabled(shown.editar);
    button("ELIMINAR")->setEnabled(shown.eliminar);
    button("FECHA")->setEnabled(shown.fecha);
}

// Maps a button's resource name to its action; a name not listed does nothing. HACERCAMBIOS gets 1
// for a new reminder and 3 for editing the shown one.
void VAVISOS::PULSADO(const std::string& name) {
    if (name == "ANTERIOR")
        ANTERIOR();
    else if (name == "SIGUIENTE")
        SIGUIENTE();
    else if (name == "FINAL")
        FINAL();
    else if (name == "FECHA")
        ::LANZAMENU(this, fechaMenu(), 500);
    else if (name == "NUEVO")
        HACERCAMBIOS(1);
    else if (name == "EDITAR")
        HACERCAMBIOS(3);
    else if (name == "ELIMINAR")
        ELIMINAR();
    else if (name == "CAMBIOS")
        ::LANZAMENU(this, cambiosMenu(), 1000);
}

void VAVISOS::MENUCOMMAND(int nId) {
    command(nId);
}

// Ends through done() rather than hiding the window, so that CLOSE runs on this path as well.
void VAVISOS::endDialog() {
    done(QDialog::Accepted);
}

void VAVISOS::done(int r) {
    // Every way out (Final, the automatic end, Esc, the close box) passes here once.
    CLOSE();
    QDialog::done(r);
}

rt::Date VAVISOS::askDate(rt::Date dDate) {
    return LEEFECHA(this, dDate, common::texts::AVISOS("NUEVA_FECHA"));
}

// Returns nothing: the edited values are handed over in GR_DATOS by _GRABADATOS. The general SETUP
// runs before SETUP2 fills in the three fields.
void VAVISOS::runEditor(const std::string& cMessage, rt::Date dDate, double nDays) {
    VEAVISOS editor(this);
    editor.SETUP(789, rt::Value(), rt::Value(), "");
    editor.SETUP2(cMessage, dDate, nDays);
    editor.exec();
}

// --- editor

VEAVISOS::VEAVISOS(QWidget* oOwner) : JDDW(oOwner, editorResource()) {
    // The base class has already built the dialog from the resource, so font() is the one the
    // labels were laid out with and the edits line up with them.
    const gui::BaseUnits u = gui::baseUnits(font());
    auto edit = [&](const char* name, std::shared_ptr<const gui::FIELDSPEC> fieldSpec, int x, int y,
                    int w) {
        auto* e = new controls::RUNDELSLE(this);
        e->setObjectName(name);
        e->FIELDSPEC(std::move(fieldSpec));
        e->setGeometry(gui::dialogUnitsToPixels(x, y, w, 12, u));
        // Registered by name beside the resource's controls; the dialog owns the edit as its Qt
        // parent.
        controls_[name] = e;
        return e;
    };
    mensaje_ = edit("MENSAJE", std::make_shared<controls::C64>(), 80, 9, 311);
    fecha_ = edit("FECHA", std::make_shared<D8>(), 80, 33, 54);
    preaviso_ = edit("PREAVISO", std::make_shared<controls::FE2N>(), 272, 33, 26);
    setTabOrder(mensaje_, fecha_);
    setTabOrder(fecha_, preaviso_);
    // This literal is UTF-8 and is decoded as such, unlike the single-byte escapes in the
    // resource.
    setWindowTitle(QString::fromUtf8("Edición"));
    startup::W(this);
}

void VEAVISOS::SETUP2(const std::string& cMessage, rt::Date dDate, double nDays) {
    mensaje_->TEXTVALUE(cMessage);
    fecha_->TEXTVALUE(rt::dtoc(dDate));
    // The days are cut to a whole number: 2.7 becomes 2.
    preaviso_->USUALVALUE(rt::Value(static_cast<int64_t>(nDays)));
}

// The date is checked as typed text, not as a converted value, so that a bad entry can still be
// told apart. The error is a key into the AVISOS texts; an empty one means the input is accepted.
std::optional<bool> VEAVISOS::CONTROLERRORES() {
    const std::string error =
        reminderInputError(rt::asText(mensaje_->VALUE()), fecha_->TEXTVALUE());
    if (error.empty()) return true;
    MUESTRAERROR(this, common::texts::AVISOS(error));
    return false;
}

void VEAVISOS::_GRABADATOS() {
    const rt::Value days = preaviso_->VALUE();
    // The order is message, date, days, and readers of GR_DATOS depend on it. The date text is
    // trimmed and converted back from the form SETUP2 wrote, and days that are not numeric count
    // as 0.
    GR_DATOS =
        rt::Value::array({rt::asText(mensaje_->VALUE()), rt::ctod(rt::allTrim(fecha_->TEXTVALUE())),
                          days.isNumeric() ? days.asNumber() : 0.0});
}

void VEAVISOS::MENUCOMMAND(int nId) {
    // Only help is answered here, with the editor's own topic; all other commands go to the base
    // class.
    if (nId == windows::CMD_AYUDA) {
        LANZAAYUDA("AvisosEditar", this);
        return;
    }
    JDDW::MENUCOMMAND(nId);
}

// --- the check

void LANZAR(CLAVISOS& oAvisos, bool lForce) {
    // The search stands first in the condition, so it runs even when lForce is set; swapping the
    // operands would skip it. A result of 0 without lForce shows nothing.
    if (oAvisos.BUSCAR(1) == 0 && !lForce) return;
    VAVISOS viewer(oAvisos.OPROPIETARIO);
    viewer.SETUP(oAvisos, lForce);
    // Centring needs the main window; without one the viewer keeps its own position. It comes
    // after SETUP and before exec, so the window appears in place.
    if (startup::GVIDEO) CENTRAWINDOW(*startup::GVIDEO, &viewer, viewer.width(), viewer.height());
    viewer.exec();
}

void MIRARAVISOS(QWidget* oOwner, bool lForce) {
    // The list lives on this stack frame and the viewer works on it by reference, which holds
    // because LANZAR returns only after the modal viewer has ended.
    CLAVISOS list(oOwner, GCOMUN);
    LANZAR(list, lForce);
}

}  // namespace dialogs
