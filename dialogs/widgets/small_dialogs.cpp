/*
 * Asks the user for a date, a period, a number or a list of numbers. The date and period dialogs
 * are built here and keep the answer as text in their edits, turned into dates when it is read;
 * the number and list questions run VJLEE instead. The free functions fill a dialog, run it and
 * then read the answer from the dialog object. A cancel comes back as an empty date, 0 or nullopt,
 * depending on the question.
 */
#include "dialogs/widgets/small_dialogs.h"

#include <QLabel>
#include <QPushButton>

#include "common/dates.h"
#include "common/dialog_result.h"
#include "common/messages.h"
#include "common/texts.h"
#include "controls/field_specs.h"
#include "dialogs/widgets/input_dialogs.h"
#include "platform/gui/widgets/dialog_units.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "startup/widgets/message_boxes.h"
#include "startup/widgets/window_translation.h"

namespace texts = common::texts;

namespace dialogs {

namespace {

QFont boldSansSerif() {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(10);
    f.setBold(true);
    return f;
}

// Blanks around the typed text are cut before the conversion. A blank edit gives an empty date,
// which CONTROLERRORES tests for.
rt::Date dateOf(const controls::RUNDELSLE* edit) {
    return rt::ctod(rt::allTrim(edit->TEXTVALUE()));
}

// Holds just the two labels; the constructor places the edits in the gaps by hand. In dialog units
// the first label ends at 1 + 57 = 58 and its edit starts at 62; the second ends at 112 + 59 = 171
// and its edit starts at 176. A label that grows needs its edit moved too.
gui::DialogResource periodResource() {
    gui::DialogResource r;
    r.name = "VDESDEHASTA";
    r.caption = "Indica las fechas del periodo";
    r.width = 253;
    r.height = 52;
    r.font = {"MS Shell Dlg", 8};
    const gui::FontSpec bold{"MS Sans Serif", 10, true};
    r.controls = {
        {102,
         gui::ControlKind::FixedText,
         "FIXEDTEXT1",
         "Desde  :",
         1,
         20,
         57,
         12,
         gui::kRight,
         bold,
         {},
         {}},
        {103,
         gui::ControlKind::FixedText,
         "FIXEDTEXT2",
         "Hasta :",
         112,
         20,
         59,
         12,
         gui::kRight,
         bold,
         {},
         {}},
    };
    return r;
}

}  // namespace

VLEEFECHA::VLEEFECHA(QWidget* oOwner) : QDialog(oOwner) {
    setObjectName("VLEEFECHA");
    QFont dialogFont(QStringLiteral("MS Shell Dlg"));
    dialogFont.setPointSize(8);
    setFont(dialogFont);
    // Dialog units scale with the font, so the 8 point font is set before they are measured. The
    // bold font of the label and button plays no part in their positions.
    const gui::BaseUnits u = gui::baseUnits(font());
    setFixedSize(gui::dialogUnitsToPixels(0, 0, 224, 31, u).size());
    edit_ = new controls::RUNDELSLE(this);
    edit_->setObjectName("FECHA");
    edit_->setGeometry(gui::dialogUnitsToPixels(63, 9, 47, 12, u));
    edit_->FIELDSPEC(std::make_shared<D8>());
    auto* button = new QPushButton(QStringLiteral("Aceptar"), this);
    button->setObjectName("ACEPTAR");
    button->setFont(boldSansSerif());
    button->setDefault(true);
    button->setGeometry(gui::dialogUnitsToPixels(132, 9, 70, 12, u));
    connect(button, &QPushButton::clicked, this, [this] { ACEPTAR(); });
    auto* label = new QLabel(QStringLiteral("Fecha :"), this);
    label->setObjectName("FIXEDTEXT1");
    label->setFont(boldSansSerif());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(gui::dialogUnitsToPixels(1, 9, 59, 12, u));
    setWindowTitle(QString());
    startup::W(this);
}

void VLEEFECHA::SETUP(rt::Date dDate) {
    edit_->TEXTVALUE(rt::dtoc(dDate));
    // Clears the answer of an earlier run, so that leaving without accepting reads as an empty
    // date.
    accepted_ = rt::Date();
    edit_->setFocus();
}

// The text is converted once, here. A blank edit is accepted too and gives the same empty date as
// a cancel.
void VLEEFECHA::ACEPTAR() {
    accepted_ = dateOf(edit_);
    accept();
}

bool VLEEFECHA::ESCAPE() {
    reject();
    return true;
}

rt::Date LEEFECHA(QWidget* oOwner, rt::Date dDefault, const std::string& cCaption) {
    VLEEFECHA dialog(oOwner);
    dialog.SETUP(dDefault);
    dialog.setWindowTitle(gui::toQt(cCaption));
    dialog.exec();
    return dialog.FECHA();
}

VDESDEHASTA::VDESDEHASTA(QWidget* oOwner) : JDDWUMSLE(oOwner, periodResource()) {
    setObjectName("VDESDEHASTA");
    const gui::BaseUnits u = gui::baseUnits(font());
    desde_ = new windows::UMSLE(this);
    desde_->setObjectName("DESDE");
    desde_->setGeometry(gui::dialogUnitsToPixels(62, 20, 46, 12, u));
    desde_->FIELDSPEC(std::make_shared<D8>());
    hasta_ = new windows::UMSLE(this);
    hasta_->setObjectName("HASTA");
    hasta_->setGeometry(gui::dialogUnitsToPixels(176, 20, 46, 12, u));
    hasta_->FIELDSPEC(std::make_shared<D8>());
    setWindowTitle(QStringLiteral("Indica las fechas del periodo"));
    SETUP(0, rt::Value(), rt::Value(), "");
    startup::W(this);
}

rt::Date VDESDEHASTA::DESDE() const {
    return dateOf(desde_);
}
void VDESDEHASTA::DESDE(rt::Date d) {
    desde_->TEXTVALUE(rt::dtoc(d));
}
rt::Date VDESDEHASTA::HASTA() const {
    return dateOf(hasta_);
}
void VDESDEHASTA::HASTA(rt::Date d) {
    hasta_->TEXTVALUE(rt::dtoc(d));
}

// Both dates must be present before their order is compared, and the first failure decides the
// message. Equal dates pass: 5 March to 5 March is a valid period.
std::optional<bool> VDESDEHASTA::CONTROLERRORES() {
    const rt::Date from = DESDE();
    const rt::Date to = HASTA();
    if (from.isEmpty() || to.isEmpty()) {
        startup::MUESTRAERRORF(this, texts::COMUN("NO_SE_PUEDE_PONER_FECHA_NULA"), desde_);
        return false;
    }
    if (from > to) {
        startup::MUESTRAERRORF(this, texts::COMUN("LAS_FECHAS_NO_ESTAN_ORDEN"), desde_);
        return false;
    }
    return true;
}

void VDESDEHASTA::_GRABADATOS() {
    GR_DATOS = rt::Value::array({DESDE(), HASTA()});
}

void VDESDEHASTA::AYUDAFECHA() {
    const rt::Date from = DESDE();
    // An empty start date leaves before the day arithmetic. From 1 January 2023, the matching end
    // is 10 April 2024.
    if (from.isEmpty() || HASTA() != from.addDays(465)) return;
    // Any text of 37 characters serves here.
    MENSAJE(this, "Del primero al ultimo, todo en orden.");
}

int64_t LEENUMERO(QWidget* oOwner, const std::string& cTitle) {
    VJLEE dialog(oOwner);
    dialog.SETUP(false, cTitle, texts::COMUN("NUMERO"), "N", 8, 0);
    dialog.FIELDSPEC(std::make_shared<controls::FE8N>());
    dialog.SHOW();
    return dialog.VALIDO() ? dialog.NUMERO().asInt() : 0;
}

std::optional<NumberListReply> CADENANUMEROSLEE(QWidget* oOwner, const std::string& cWhat,
                                                const std::string& cDefault) {
    // Carries the text from one round to the next: after a faulty list the new dialog opens with
    // what the user wrote, not with cDefault.
    std::string typed = cDefault;
    for (;;) {
        // Cancel is the dialog's own state: no typed text can stand for it.
        VJLEE dialog(oOwner);
        dialog.SETUP(false, "Lista de " + rt::lower(cWhat), cWhat + " (p.e. 5, 25, 12-27)", "C", 40,
                     0);
        dialog.CADENA(typed);
        dialog.SHOW();
        if (!dialog.ACEPTADO()) return std::nullopt;
        typed = dialog.CADENA();
        const NumberListAnswer answer = numberListAnswer(typed);
        if (answer.valid) return NumberListReply{answer.cleaned, answer.list};
        MENSAJE(oOwner, numberListHelp(cWhat));
    }
}

}  // namespace dialogs
