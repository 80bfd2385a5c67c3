/*
 * Shows a modal warning and reports whether it was cancelled and whether the check box was ticked.
 * ADVIERTE creates the dialog, fills in the text, runs it and reads both answers from it before it
 * is destroyed. The constructor builds the buttons and check box from a resource description and
 * adds the text box by hand, with palettes that shield them from the red background.
 */
#include "controls/widgets/advierte.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "platform/gui/colors.h"
#include "platform/gui/widgets/dialog_units.h"
#include "platform/gui/widgets/resource.h"
#include "platform/gui/widgets/text.h"
#include "startup/widgets/window_translation.h"

namespace controls {

namespace {

const gui::FontSpec kBold{"MS Sans Serif", 8, true, false, false};
constexpr gui::ColorRef kDarkRed = gui::rgb(191, 0, 0);

// Positions and sizes are in dialog units, not pixels. The text box has no entry here, so the
// constructor places it in the free area above the buttons.
gui::DialogResource resource() {
    gui::DialogResource r;
    r.name = "VADVIERTE";
    r.caption = "Advertencia";
    r.x = 12;
    r.y = 27;
    r.width = 241;
    r.height = 104;
    r.font = {"MS Shell Dlg", 8};
    r.backColor = kDarkRed;
    r.controls = {
        {100, gui::ControlKind::PushButton, "CANCELAR", "&Si, cancelar", 87, 73, 67, 12,
         gui::kTabStop | gui::kDefault, kBold, std::nullopt, std::nullopt},
        {101, gui::ControlKind::CheckBox, "NOMOSTRAR", "No volver a mostrar esta advertencia", 14,
         92, 224, 12, gui::kTabStop, kBold, gui::rgb(255, 255, 255), kDarkRed},
        {103, gui::ControlKind::PushButton, "SEGUIR", "&Continuar", 179, 73, 53, 12, gui::kTabStop,
         std::nullopt, std::nullopt, std::nullopt},
    };
    return r;
}

}  // namespace

VADVIERTE::VADVIERTE(QWidget* owner) : QDialog(owner) {
    setModal(true);
    const gui::DialogResource r = resource();
    auto controls = gui::buildDialog(this, r);
    // The lookups use the names given in resource(), and the unchecked casts rely on the control
    // kinds listed there, so both places must change together.
    OCCCANCELAR = static_cast<QPushButton*>(controls["CANCELAR"]);
    ODCNOMOSTRAR = static_cast<QCheckBox*>(controls["NOMOSTRAR"]);
    OCCSEGUIR = static_cast<QPushButton*>(controls["SEGUIR"]);
    // Buttons keep the ordinary button face on the red window.
    for (QPushButton* b : {OCCCANCELAR, OCCSEGUIR}) {
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, QApplication::palette().color(QPalette::Button));
        pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
        b->setPalette(pal);
    }

    // The read-only text box: bold blue text on white, scrolling vertically.
    ODCTEXTO = new QPlainTextEdit(this);
    ODCTEXTO->setObjectName("TEXTO");
    ODCTEXTO->setReadOnly(true);
    ODCTEXTO->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ODCTEXTO->setFont(gui::makeFont(kBold));
    // The units are measured with the dialog's font, not the box's bold one, so that the box lines
    // up with the resource controls.
    ODCTEXTO->setGeometry(
        gui::dialogUnitsToPixels(9, 12, 223, 52, gui::baseUnits(gui::makeFont(r.font))));
    QPalette pal = ODCTEXTO->palette();
    pal.setColor(QPalette::Text, QColor(0, 0, 255));
    pal.setColor(QPalette::Base, Qt::white);
    ODCTEXTO->setPalette(pal);
    // The scroll bar would take the window's red and vanish into it: every colour of the
    // ordinary palette is set on it, so none is inherited from the window.
    QPalette plain = QApplication::palette();
    for (int g = 0; g < QPalette::NColorGroups; ++g)
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto group = static_cast<QPalette::ColorGroup>(g);
            const auto role = static_cast<QPalette::ColorRole>(r);
            plain.setColor(group, role, plain.color(group, role));
        }
    ODCTEXTO->verticalScrollBar()->setPalette(plain);
    // Tab order of the resource: cancel, check box, text, continue.
    setTabOrder(OCCCANCELAR, ODCNOMOSTRAR);
    setTabOrder(ODCNOMOSTRAR, ODCTEXTO);
    setTabOrder(ODCTEXTO, OCCSEGUIR);

    connect(OCCSEGUIR, &QPushButton::clicked, this, [this] { SEGUIR(); });
    connect(OCCCANCELAR, &QPushButton::clicked, this, [this] { CANCELAR(); });
    // Called last, when the buttons, check box and text box exist.
    startup::W(this);
}

void VADVIERTE::SEGUIR() {
    // Must be set before the dialog closes, since ADVIERTE reads it as soon as exec returns.
    CANCELADO = false;
    accept();
}

// CANCELADO keeps its initial true, as it does when the dialog is closed without pressing SEGUIR.
void VADVIERTE::CANCELAR() {
    reject();
}

gui::WarningAnswer ADVIERTE(QWidget* oOwner, std::string_view cText, bool lCanCancel) {
    VADVIERTE dialog(oOwner);
    dialog.ODCTEXTO->setPlainText(gui::toQt(cText));
    // The button is hidden, not deleted, so the pointer and the signal connection stay valid.
    if (!lCanCancel) dialog.OCCCANCELAR->hide();
    dialog.exec();
    // The tick is reported whichever way the dialog was closed.
    return {dialog.CANCELADO, dialog.ODCNOMOSTRAR->isChecked()};
}

}  // namespace controls
