/*
 * Builds a modal form that asks for one value and keeps the outcome for its caller. The
 * constructor lays out the controls, SETUP must then choose a numeric or a text field before exec,
 * and the two buttons end the dialog. The caller reads ACEPTADA first and VALOR only when it is
 * true.
 */
#include "merge/widgets/interactive_keys.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "controls/field_specs.h"
#include "controls/widgets/edit/masked_text.h"
#include "platform/gui/colors.h"
#include "platform/gui/widgets/resource.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "startup/widgets/window_translation.h"

namespace merge {

namespace {
const gui::FontSpec kBold{"MS Sans Serif", 8, true, false, false};
}  // namespace

VINTERACTIVA::VINTERACTIVA(QWidget* oOwner) : QDialog(oOwner) {
    setModal(true);
    gui::DialogResource r;
    r.name = "VINTERACTIVA";
    r.caption = "Entrada clave";
    r.width = 265;
    r.height = 79;
    r.font = {"MS Shell Dlg", 8};
    r.controls = {
        {100, gui::ControlKind::Edit, "VALOR", "", 55, 33, 187, 12,
         gui::kTabStop | gui::kClientEdge, std::nullopt, std::nullopt, std::nullopt},
        {101, gui::ControlKind::FixedText, "ROTULO1", "Concepto :", 2, 11, 48, 13, gui::kRight,
         std::nullopt, std::nullopt, std::nullopt},
        {102, gui::ControlKind::FixedText, "ROTULO2", "Valor :", 2, 33, 48, 12, gui::kRight,
         std::nullopt, std::nullopt, std::nullopt},
        {103, gui::ControlKind::FixedText, "CLAVE", "", 55, 11, 187, 12,
         gui::kCentred | gui::kStaticEdge, kBold, gui::predefinedColor(7), gui::predefinedColor(1)},
        {104, gui::ControlKind::PushButton, "ACEPTAR", "Aceptar", 72, 55, 53, 12,
         gui::kTabStop | gui::kDefault, kBold, std::nullopt, std::nullopt},
        {105, gui::ControlKind::PushButton, "CANCELAR", "Cancelar", 140, 55, 54, 12, gui::kTabStop,
         std::nullopt, std::nullopt, std::nullopt},
    };
    auto controls = gui::buildDialog(this, r);
    // The value is the masked edit, in the place the resource gives the edit.
    VALORSPEC = std::make_shared<controls::C64>();
    VALOREDIT = controls::maskedEditOver(controls, "VALOR", VALORSPEC);
    CLAVE = static_cast<QLabel*>(controls["CLAVE"]);
    ACEPTARBUTTON = static_cast<QPushButton*>(controls["ACEPTAR"]);
    CANCELARBUTTON = static_cast<QPushButton*>(controls["CANCELAR"]);
    ACEPTARBUTTON->setDefault(true);
    // The masked edit is made after the buttons, so the tab order is set by hand to value,
    // Aceptar, Cancelar.
    setTabOrder(VALOREDIT, ACEPTARBUTTON);
    setTabOrder(ACEPTARBUTTON, CANCELARBUTTON);
    connect(ACEPTARBUTTON, &QPushButton::clicked, this, [this] { ACEPTAR(); });
    connect(CANCELARBUTTON, &QPushButton::clicked, this, [this] { CANCELAR(); });
    startup::W(this);
}

void VINTERACTIVA::SETUP(std::string_view cPrompt, std::string_view cTipo, int nDecimales) {
    CLAVE->setText(gui::toQt(cPrompt));
    TIPO = cTipo;
    DECIMALES = nDecimales;
    // Cleared before the dialog runs, so closing it without a button also counts as not accepted.
    ACEPTADA = false;
    // Types other than "N" are asked as text, and nDecimales then plays no part in the field.
    if (TIPO == "N")
        VALORSPEC = std::make_shared<FSINTERACTIVA>("N", 14, nDecimales);
    else
        VALORSPEC = std::make_shared<FSINTERACTIVA>("C", 128, 0);
    VALOREDIT->FIELDSPEC(VALORSPEC);
    VALOREDIT->setFocus();
}

void VINTERACTIVA::ACEPTAR() {
    ACEPTADA = true;
    // VALOR takes the type of the key, which the caller tests with isNumeric. A text loses its
    // trailing blanks only: "  ab  " becomes "  ab".
    if (TIPO == "N")
        VALOR = rt::Value(VALOREDIT->VALUE().asNumber());
    else
        VALOR = rt::Value(rt::rTrim(VALOREDIT->TEXTVALUE()));
    accept();
}

void VINTERACTIVA::CANCELAR() {
    ACEPTADA = false;
    reject();
}

}  // namespace merge
