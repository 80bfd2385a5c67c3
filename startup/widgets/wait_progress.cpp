/*
 * Shows the wait window and answers the dialog layer's wait requests with it. answerWaitRequests()
 * puts the free wait functions below into the table the dialog service calls. They share one
 * pointer, openWindow: waitOpen() sets it, waitClose() clears it, and the requests between them do
 * nothing, or answer false, while it is null. Text and progress are painted at once, but a click
 * on the cancel button needs events to be handled, which waitOpen() does once and waitCancelled()
 * on each poll. Long work therefore has to keep asking waitCancelled() for the button to respond.
 */
#include "startup/widgets/wait_progress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <string>

#include "common/texts.h"
#include "platform/gui/widgets/dialog_units.h"
#include "platform/gui/widgets/resource.h"
#include "platform/gui/widgets/text.h"
#include "startup/widgets/message_boxes.h"
#include "startup/widgets/services.h"
#include "startup/widgets/window_translation.h"

namespace startup {

namespace {

// Built once and kept for later windows. The constructor finds each control by the name given
// here, and the translation uses the same names as its keys, so a name has to change in all those
// places together.
const gui::DialogResource& waitResource() {
    static const gui::ColorRef light = gui::rgb(243, 243, 243);
    static const gui::DialogResource resource{
        .name = "VMENSESPERA",
        .caption = "Trabajando...",
        .x = 46,
        .y = 44,
        .width = 447,
        .height = 74,
        .titleBar = false,
        .systemMenu = false,
        .backColor = gui::rgb(0, 106, 147),
        .controls = {
            {.id = 100,
             .kind = gui::ControlKind::FixedText,
             .name = "FIXEDTEXT4",
             .x = 3,
             .y = 4,
             .width = 440,
             .height = 65,
             .style = gui::kStaticEdge | gui::kClientEdge,
             .backColor = light},
            {.id = 101,
             .kind = gui::ControlKind::FixedText,
             .name = "TEXTO",
             .x = 9,
             .y = 30,
             .width = 428,
             .height = 13,
             .style = gui::kCentred | gui::kStaticEdge,
             .font = gui::FontSpec{.face = "MS Sans Serif", .points = 10, .bold = true},
             .textColor = gui::rgb(42, 42, 42)},
            {.id = 102,
             .kind = gui::ControlKind::PushButton,
             .name = "CANCELAR",
             .caption = "Cancelar",
             .x = 396,
             .y = 9,
             .width = 41,
             .height = 16,
             .font =
                 gui::FontSpec{.face = "MS Sans Serif", .points = 8, .bold = true, .italic = true}},
            {.id = 103,
             .kind = gui::ControlKind::ProgressBar,
             .name = "PB",
             .x = 9,
             .y = 54,
             .width = 396,
             .height = 6,
             .style = gui::kStaticEdge},
            {.id = 104,
             .kind = gui::ControlKind::FixedText,
             .name = "PORCENTAJE",
             .x = 408,
             .y = 51,
             .width = 29,
             .height = 13,
             .style = gui::kCentred | gui::kStaticEdge,
             .font = gui::FontSpec{.face = "MS Sans Serif", .points = 10, .bold = true}},
            {.id = 105,
             .kind = gui::ControlKind::FixedText,
             .name = "PRINCIPAL",
             .x = 9,
             .y = 11,
             .width = 380,
             .height = 12,
             .font = gui::FontSpec{.face = "MS Sans Serif", .points = 8, .bold = true},
             .textColor = gui::rgb(0, 21, 32),
             .backColor = light},
        }};
    return resource;
}

// A QPointer turns null by itself when the window is destroyed, so the null tests below also hold
// for a window that was not closed through waitClose().
QPointer<VMENSESPERA> openWindow;

// Handles what is waiting and returns (the window system's "exec once").
void pumpEvents() {
    // AllEvents includes user input, so a click may run CANCELAR() or other handlers before this
    // returns. Callers must read openWindow again afterwards.
    QApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace

// The window is not a Qt child of its owner: disabling the owner would disable it too, and its
// cancel button must stay live while the owner waits. It stays above the owner as its transient.
VMENSESPERA::VMENSESPERA(QWidget* owner) : QDialog(nullptr), owner_(owner) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(false);
    if (owner != nullptr) {
        // Asking for the id makes Qt create the native window. Before that windowHandle() is null
        // and there would be nothing to give a transient parent to.
        winId();
        if (QWindow* ownerWindow = owner->window()->windowHandle()) {
            windowHandle()->setTransientParent(ownerWindow);
        }
    }
    auto controls = gui::buildDialog(this, waitResource());
    // These casts are unchecked: they hold only while the kind of each control in waitResource()
    // builds the Qt class named here.
    ODCFIXEDTEXT4 = static_cast<QLabel*>(controls["FIXEDTEXT4"]);
    ODCTEXTO = static_cast<QLabel*>(controls["TEXTO"]);
    OCCCANCELAR = static_cast<QPushButton*>(controls["CANCELAR"]);
    ODCPB = static_cast<QProgressBar*>(controls["PB"]);
    ODCPORCENTAJE = static_cast<QLabel*>(controls["PORCENTAJE"]);
    ODCPRINCIPAL = static_cast<QLabel*>(controls["PRINCIPAL"]);
    connect(OCCCANCELAR, &QPushButton::clicked, this, [this] { CANCELAR(); });
    // Comes last because the translation walks over the controls, which must exist by then. A
    // control without a translated text keeps its caption from the resource.
    W(this);
}

// The owner is enabled before the window disappears, so that it can take the focus back. An owner
// destroyed in the meantime has left owner_ null and is skipped.
void VMENSESPERA::TERMINAR() {
    if (owner_) owner_->setEnabled(true);
    done(0);
    hide();
}

// The total goes in first because POSICION() works out its percentage from it. The bar is set to 0
// directly since POSICION(0) returns early when the label already reads "0%", and would then leave
// the bar as it was.
void VMENSESPERA::PONTOTAL(int32_t n) {
    progress_.setTotal(n);
    showProgress(true);
    ODCPB->setValue(0);
    POSICION(0);
}

void VMENSESPERA::POSICION(int64_t n) {
    // Painting is what long work pays for its progress: the window is painted again only when
    // the percentage it shows changes, not for every position.
    const int p = progress_.shownPercentage(n);
    // A negative percentage means there is nothing to show, and the bar and label stay as they
    // are.
    if (p < 0) return;
    const QString shown = QString::number(p) + QLatin1Char('%');
    // The label's own text is the memory of the last percentage painted. If two positions in a row
    // both give 40, the second finds "40%" here and returns without painting.
    if (shown == ODCPORCENTAJE->text()) return;
    ODCPB->setValue(p);
    ODCPORCENTAJE->setText(shown);
    // repaint() draws at once, whereas update() would wait for the event loop, which does not run
    // while the work is busy.
    repaint();
}

void VMENSESPERA::PRINCIPAL(std::string_view text) {
    ODCPRINCIPAL->setText(gui::toQt(text));
    repaint();
}

void VMENSESPERA::TEXTO(std::string_view text) {
    ODCTEXTO->setText(gui::toQt(text));
    repaint();
}

// Confirming only raises a flag. The window stays open and the work goes on until it reads the
// flag through waitCancelled() and stops by itself.
void VMENSESPERA::CANCELAR() {
    if (PREGUNTA(this, common::texts::VARIOS("MENSAJES_INTERRUMPIMOS"))) {
        LCANCELADO = true;
    }
}

void VMENSESPERA::showCancel(bool visible) {
    OCCCANCELAR->setVisible(visible);
}

void VMENSESPERA::showProgress(bool visible) {
    ODCPB->setVisible(visible);
    ODCPORCENTAJE->setVisible(visible);
}

VMENSESPERA* GMENSESPERA() {
    return openWindow;
}

namespace {

// Opening closes the window that is open, then sets the new one's text.
void waitClose();
void waitChange(std::string_view text, bool cancel, int32_t total);

// Only one window exists at a time, so a second opening replaces the first and nothing brings the
// first back. The old window must be closed before the owner is disabled: both may have the same
// owner, and closing enables it again.
void waitOpen(QWidget* owner, std::string_view text, bool cancel, int32_t total) {
    waitClose();
    owner = gui::QtDialogs::ownerOr(owner);
    openWindow = new VMENSESPERA(owner);
    openWindow->show();
    waitChange(text, cancel, total);
    if (owner != nullptr) owner->setEnabled(false);
    // Lets the new window be drawn before the caller starts work that may not return to the event
    // loop for a long time.
    pumpEvents();
}

// Changes the open window in place. A cancellation already confirmed is kept, as only a new window
// starts with the flag down. A total of 0 hides the bar and percentage, while 500 shows them
// starting from 0%.
void waitChange(std::string_view text, bool cancel, int32_t total) {
    if (openWindow == nullptr) return;
    openWindow->TEXTO(text);
    openWindow->showCancel(cancel);
    if (total != 0) {
        openWindow->PONTOTAL(total);
    } else {
        openWindow->showProgress(false);
    }
}

void waitHeading(std::string_view text) {
    if (openWindow != nullptr) openWindow->PRINCIPAL(text);
}

void waitText(std::string_view text) {
    if (openWindow != nullptr) openWindow->TEXTO(text);
}

void waitPosition(int64_t n) {
    if (openWindow != nullptr) openWindow->POSICION(n);
}

// Touches only the bar and its percentage; the text and the cancel button stay as they were.
void waitTotal(int32_t total) {
    if (openWindow == nullptr) return;
    if (total != 0) {
        openWindow->PONTOTAL(total);
        openWindow->POSICION(0);
    } else {
        openWindow->showProgress(false);
    }
}

bool waitCancelled() {
    if (openWindow == nullptr) return false;
    pumpEvents();
    // The events just handled may have closed the window, so the pointer is tested a second time.
    // A window that has gone counts as not cancelled.
    return openWindow != nullptr && openWindow->SICANCELADO();
}

void waitClose() {
    if (openWindow == nullptr) return;
    QPointer<VMENSESPERA> closing = openWindow;
    // Cleared before the window ends, so that a wait request arriving during the closing finds no
    // window instead of one half closed.
    openWindow = nullptr;
    closing->TERMINAR();
    delete closing;
}

}  // namespace

void answerWaitRequests(gui::LayerWindows& windows) {
    windows.waitOpen = waitOpen;
    windows.waitChange = waitChange;
    windows.waitHeading = waitHeading;
    windows.waitText = waitText;
    windows.waitTotal = waitTotal;
    windows.waitPosition = waitPosition;
    windows.waitCancelled = waitCancelled;
    windows.waitClose = waitClose;
}

}  // namespace startup
