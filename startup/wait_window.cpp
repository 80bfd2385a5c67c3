/*
 * Shows one frameless window while long work runs on the same thread, and lets the user ask for it
 * to stop. The ProgramDialogs calls all act on the window held in openWindow and, apart from
 * waitOpen, do nothing when there is none. Opening disables the owner and closing enables it
 * again, so each waitOpen needs a waitClose. A confirmed cancel only sets a flag on the window,
 * and the work learns of it by calling waitCancelled, which also runs the pending events that
 * deliver the click.
 */
#include "startup/wait_window.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <string>

#include "common/services.h"
#include "platform/gui/dialog_units.h"
#include "platform/gui/resource.h"
#include "platform/gui/text.h"
#include "startup/message_boxes.h"
#include "startup/services.h"
#include "startup/window_translation.h"

namespace startup {

namespace {

// Built on the first call and shared by every later window.
const gui::DialogResource& waitResource() {
    static const gui::DialogResource resource = [] {
        const gui::ColorRef light = gui::rgb(243, 243, 243);
        gui::DialogResource r;
        r.name = "VMENSESPERA";
        r.caption = "Trabajando...";
        r.x = 46, r.y = 44, r.width = 447, r.height = 74;
        r.titleBar = false;
        r.systemMenu = false;
        r.backColor = gui::rgb(0, 106, 147);
        r.controls = {
            {100,
             gui::ControlKind::FixedText,
             "FIXEDTEXT4",
             "",
             3,
             4,
             440,
             65,
             gui::kStaticEdge | gui::kClientEdge,
             {},
             {},
             light},
            {101,
             gui::ControlKind::FixedText,
             "TEXTO",
             "",
             9,
             30,
             428,
             13,
             gui::kCentred | gui::kStaticEdge,
             gui::FontSpec{"MS Sans Serif", 10, true},
             gui::rgb(42, 42, 42),
             {}},
            {102,
             gui::ControlKind::PushButton,
             "CANCELAR",
             "Cancelar",
             396,
             9,
             41,
             16,
             0,
             gui::FontSpec{"MS Sans Serif", 8, true, true},
             {},
             {}},
            {103,
             gui::ControlKind::ProgressBar,
             "PB",
             "",
             9,
             54,
             396,
             6,
             gui::kStaticEdge,
             {},
             {},
             {}},
            {104,
             gui::ControlKind::FixedText,
             "PORCENTAJE",
             "",
             408,
             51,
             29,
             13,
             gui::kCentred | gui::kStaticEdge,
             gui::FontSpec{"MS Sans Serif", 10, true},
             {},
             {}},
            {105, gui::ControlKind::FixedText, "PRINCIPAL", "", 9, 11, 380, 12, 0,
             gui::FontSpec{"MS Sans Serif", 8, true}, gui::rgb(0, 21, 32), light},
        };
        return r;
    }();
    return resource;
}

// A QPointer turns null by itself when the window is deleted, so the null tests below also cover a
// window destroyed by other code.
QPointer<VMENSESPERA> openWindow;

// Handles what is waiting and returns (the window system's "exec once").
void pumpEvents() {
    // Handlers run inside this call and may close the wait window, so callers must test openWindow
    // again afterwards.
    QApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace

// The window is not a Qt child of its owner: disabling the owner would disable it too, and its
// cancel button must stay live while the owner waits. It stays above the owner as its transient.
VMENSESPERA::VMENSESPERA(QWidget* owner) : QDialog(nullptr), owner_(owner) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(false);
    if (owner != nullptr) {
        // Asking for the window id creates the native window; before that windowHandle() would be
        // null and the next lines could not set the transient parent.
        winId();
        if (QWindow* ownerWindow = owner->window()->windowHandle()) {
            windowHandle()->setTransientParent(ownerWindow);
        }
    }
    auto controls = gui::buildDialog(this, waitResource());
    ODCFIXEDTEXT4 = static_cast<QLabel*>(controls["FIXEDTEXT4"]);
    ODCTEXTO = static_cast<QLabel*>(controls["TEXTO"]);
    OCCCANCELAR = static_cast<QPushButton*>(controls["CANCELAR"]);
    ODCPB = static_cast<QProgressBar*>(controls["PB"]);
    ODCPORCENTAJE = static_cast<QLabel*>(controls["PORCENTAJE"]);
    ODCPRINCIPAL = static_cast<QLabel*>(controls["PRINCIPAL"]);
    connect(OCCCANCELAR, &QPushButton::clicked, this, [this] { CANCELAR(); });
    W(this);
}

// The owner may have been destroyed during the work; owner_ is then null and is skipped. It is
// enabled before this window goes away so that it can take the activation back.
void VMENSESPERA::TERMINAR() {
    if (owner_) owner_->setEnabled(true);
    done(0);
    hide();
}

// The new total must be set first: it resets the highest percentage, without which POSICION(0)
// would be refused after an earlier run had reached, say, 60.
void VMENSESPERA::PONTOTAL(int32_t n) {
    progress_.setTotal(n);
    showProgress(true);
    ODCPB->setValue(0);
    POSICION(0);
}

// A position that would move the bar back gives -1 and leaves bar and label as they were. The
// repaint draws at once, since the work may not return to the event loop for a long time.
void VMENSESPERA::POSICION(int64_t n) {
    const int p = progress_.shownPercentage(n);
    if (p >= 0) {
        ODCPB->setValue(p);
        ODCPORCENTAJE->setText(QString::number(p) + QLatin1Char('%'));
    }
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

// Confirming stops nothing by itself; the work has to ask through waitCancelled. The flag is not
// cleared again in this window, so a later refusal does not undo it.
void VMENSESPERA::CANCELAR() {
    if (PREGUNTA(this, common::translator().text("VARIOS", "MENSAJES_INTERRUMPIMOS"))) {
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

void ProgramDialogs::waitOpen(QWidget* owner, std::string_view text, bool cancel, int32_t total) {
    // Closing comes first because it enables the previous owner; done after the disabling below,
    // it would undo that when both windows have the same owner.
    waitClose();
    owner = ownerOr(owner);
    openWindow = new VMENSESPERA(owner);
    openWindow->show();
    waitChange(text, cancel, total);
    if (owner != nullptr) owner->setEnabled(false);
    pumpEvents();
}

// A total of 0 means work of unknown length: bar and percentage are hidden. Any other total shows
// them again, starting from 0%.
void ProgramDialogs::waitChange(std::string_view text, bool cancel, int32_t total) {
    if (openWindow == nullptr) return;
    openWindow->TEXTO(text);
    openWindow->showCancel(cancel);
    if (total != 0) {
        openWindow->PONTOTAL(total);
    } else {
        openWindow->showProgress(false);
    }
}

void ProgramDialogs::waitHeading(std::string_view text) {
    if (openWindow != nullptr) openWindow->PRINCIPAL(text);
}

void ProgramDialogs::waitText(std::string_view text) {
    if (openWindow != nullptr) openWindow->TEXTO(text);
}

void ProgramDialogs::waitPosition(int64_t n) {
    if (openWindow != nullptr) openWindow->POSICION(n);
}

void ProgramDialogs::waitTotal(int32_t total) {
    if (openWindow == nullptr) return;
    if (total != 0) {
        openWindow->PONTOTAL(total);
        openWindow->POSICION(0);
    } else {
        openWindow->showProgress(false);
    }
}

bool ProgramDialogs::waitCancelled() {
    if (openWindow == nullptr) return false;
    pumpEvents();
    // The events just run may have closed the window, hence the second null test before the flag
    // is read.
    return openWindow != nullptr && openWindow->SICANCELADO();
}

void ProgramDialogs::waitClose() {
    if (openWindow == nullptr) return;
    // The shared pointer is cleared before the window ends, so a nested call finds no open window
    // instead of closing this one twice. The local QPointer turns null if the window is deleted
    // meanwhile, and deleting null does nothing.
    QPointer<VMENSESPERA> closing = openWindow;
    openWindow = nullptr;
    closing->TERMINAR();
    delete closing;
}

}  // namespace startup
