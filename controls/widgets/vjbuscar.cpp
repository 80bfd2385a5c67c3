/*
 * Builds a frameless search box that stays on top and passes the typed text to its owner. The
 * constructor lays out the controls, connects the buttons and ends in POSTINIT, which tells the
 * owner that a box is open. The first show places the box, and closing by button or by Esc tells
 * the owner that it is gone. An owner that does not implement SearchOwner leaves owner_ null, and
 * these calls are then skipped.
 */
#include "controls/widgets/vjbuscar.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

#include "platform/gui/widgets/resource.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "startup/widgets/window_translation.h"

namespace controls {

namespace {
const gui::FontSpec kBold{"MS Sans Serif", 8, true, false, false};
}  // namespace

VJBUSCAR::VJBUSCAR(QWidget* oOwner)
    : QDialog(oOwner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ownerWindow_(oOwner),
      owner_(dynamic_cast<SearchOwner*>(oOwner)) {
    setModal(false);
    gui::DialogResource r;
    r.name = "VJBUSCAR";
    r.caption = "B\xFAsqueda";
    r.x = 4;
    r.y = 6;
    r.width = 217;
    r.height = 12;
    r.font = {"MS Shell Dlg", 8};
    r.titleBar = false;
    r.controls = {
        {100, gui::ControlKind::Edit, "TEXTO", "", 42, 0, 156, 11, gui::kTabStop | gui::kClientEdge,
         std::nullopt, std::nullopt, std::nullopt},
        {101, gui::ControlKind::PushButton, "TERMINAR", "X", 201, 0, 15, 11, 0, kBold, std::nullopt,
         std::nullopt},
        {102, gui::ControlKind::PushButton, "BUSCAR", "Buscar", 2, 0, 36, 11,
         gui::kTabStop | gui::kDefault, kBold, std::nullopt, std::nullopt},
    };
    auto controls = gui::buildDialog(this, r);
    TEXTO = static_cast<QLineEdit*>(controls["TEXTO"]);
    TERMINARBUTTON = static_cast<QPushButton*>(controls["TERMINAR"]);
    BUSCARBUTTON = static_cast<QPushButton*>(controls["BUSCAR"]);
    // Without focus the button stays out of the tab order, and clicking it leaves the cursor in
    // the edit.
    TERMINARBUTTON->setFocusPolicy(Qt::NoFocus);
    BUSCARBUTTON->setAutoDefault(true);
    setTabOrder(TEXTO, BUSCARBUTTON);
    connect(BUSCARBUTTON, &QPushButton::clicked, this, [this] { BUSCAR(); });
    connect(TERMINARBUTTON, &QPushButton::clicked, this, [this] { TERMINAR(); });
    POSTINIT();
}

void VJBUSCAR::POSTINIT() {
    SIPORCOLOCAR = true;
    if (owner_) owner_->SIBUSCARABIERTA(true);
    startup::W(this);
}

void VJBUSCAR::BUSCAR() {
    if (owner_) owner_->BUSCAR(rt::allTrim(gui::fromQt(TEXTO->text())));
}

void VJBUSCAR::TERMINAR() {
    close();
}

// Runs once per box, so a box the user has moved stays where it is when shown again. With an owner
// 800 wide and a box 300 wide the corner is x 495, y 5 in the owner's coordinates.
void VJBUSCAR::place() {
    if (!SIPORCOLOCAR) return;
    SIPORCOLOCAR = false;
    if (!ownerWindow_) return;
    // 5 pixels in from the owner's right and top edges.
    const QPoint corner(ownerWindow_->width() - width() - 5, 5);
    move(ownerWindow_->mapToGlobal(corner));
}

void VJBUSCAR::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    place();
}

void VJBUSCAR::tellOwnerClosed() {
    if (owner_) owner_->SIBUSCARABIERTA(false);
}

// Esc reaches done() through reject() without a close event, so the owner has to be told here too.
void VJBUSCAR::done(int result) {
    // Esc ends the box as the "X" does.
    QDialog::done(result);
    tellOwnerClosed();
}

// For a visible dialog the base handler calls reject(), which leads to done(), so one closing can
// tell the owner false twice; SIBUSCARABIERTA must accept the repeat.
void VJBUSCAR::closeEvent(QCloseEvent* event) {
    tellOwnerClosed();
    QDialog::closeEvent(event);
}

}  // namespace controls
