/*
 * Builds and runs two modal prompts, a one-line edit and a multi-line one, and turns what the user
 * types into a value. In both, the constructor creates the controls, SETUP adds shortcuts and
 * toolbar and resets the answer, and numbered commands then end the dialog through MENUCOMMAND.
 * The one-line dialog keeps its answer in result_ and cancelled_, while the memo dialog hands its
 * text over in the global GR_DATOSLEE, which both SETUPs empty. Initial values go in after SETUP,
 * because SETUP gives the one-line edit a new field description.
 */
#include "dialogs/widgets/input_dialogs.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QShortcut>

#include "common/dialog_result.h"
#include "common/shell.h"
#include "common/texts.h"
#include "platform/gui/widgets/dialog_units.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "startup/widgets/window_position.h"
#include "windows/commands.h"
#include "windows/widgets/toolbar.h"

namespace texts = common::texts;

namespace dialogs {

namespace {

// Accept, cancel and, when asked, search, each followed by a separator.
std::vector<windows::ToolRow> inputTools(bool lSearch) {
    // The second number of each row is the one MENUCOMMAND tests: 1 accepts, 2 cancels, 3
    // searches. Changing one here means changing both dialogs' handlers.
    std::vector<windows::ToolRow> rows = {{9, 1, "&" + texts::GENERAL("ACEPTAR"), "", true},
                                          {10, 2, "&" + texts::GENERAL("CANCELAR"), "", true}};
    if (lSearch) rows.push_back({11, 3, "&" + texts::GENERAL("BUSCAR"), "", true});
    return rows;
}

QFont shellDlgFont() {
    QFont f(QStringLiteral("MS Shell Dlg"));
    f.setPointSize(8);
    return f;
}

// The frame of the input dialogs: a title without the system menu, the ALTJLEE accelerators.
void setUpInputFrame(QDialog* dialog, const std::function<void(int)>& command) {
    for (const windows::Accelerator& a : windows::acceleratorTable("ALTJLEE")) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(a.keys)), dialog);
        shortcut->setContext(Qt::WindowShortcut);
        // The number is copied because the lambda outlives this loop; capturing the loop's
        // reference would tie it to the table entry's lifetime.
        const int n = a.command;
        QObject::connect(shortcut, &QShortcut::activated, dialog, [command, n] { command(n); });
    }
    // CustomizeWindowHint drops the default title-bar buttons, so there is no close box. Qt hides
    // a visible window when its flags change, so this belongs before SHOW.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

}  // namespace

// The horizontal geometry of prompt and edit is provisional: layOut replaces it once the texts and
// the length are known. Their y and height, and the whole help label, stay as set here.
VJLEE::VJLEE(QWidget* oOwner) : QDialog(oOwner) {
    setObjectName("VJLEE");
    setFont(shellDlgFont());
    // Dialog units depend on the font, so setFont has to come first.
    const gui::BaseUnits units = gui::baseUnits(font());
    resize(gui::dialogUnitsToPixels(0, 0, 506, 59, units).size());
    prompt_ = new QLabel(this);
    prompt_->setObjectName("FT");
    prompt_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    prompt_->setGeometry(gui::dialogUnitsToPixels(2, 23, 67, 34, units));
    edit_ = new controls::SLEMIRAENTER(this);
    edit_->setObjectName("SLE");
    edit_->setGeometry(gui::dialogUnitsToPixels(74, 21, 422, 12, units));
    help_ = new QLabel(this);
    help_->setObjectName("AYUDA");
    help_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    help_->setWordWrap(true);
    help_->setGeometry(gui::dialogUnitsToPixels(74, 33, 338, 25, units));
    setWindowTitle(QString());
}

void VJLEE::SETUP(bool lSearch, const std::string& cCaption, const std::string& cPrompt,
                  const std::string& cType, uint32_t nLength, uint32_t nDecimals) {
    layoutPending_ = true;
    GR_DATOSLEE = rt::Value::array();
    // Any earlier offset is forgotten, so POSICION has to be called after SETUP to have an effect.
    position_.reset();
    setUpInputFrame(this, [this](int n) { MENUCOMMAND(n); });
    delete toolbar_;
    toolbar_ = windows::newToolbar(this, inputTools(lSearch));
    toolbar_->setGeometry(0, 0, std::max(width(), toolbar_->sizeHint().width()),
                          toolbar_->sizeHint().height());
    edit_->FIELDSPEC(std::make_shared<gui::FIELDSPEC>("CTMP", cType, static_cast<int>(nLength),
                                                      static_cast<int>(nDecimals)));
    edit_->setFocus();
    setWindowTitle(gui::toQt(cCaption));
    prompt_->setText(gui::toQt(cPrompt));
    // The dialog counts as cancelled until ACEPTAR says otherwise, so every other way out reads as
    // a cancel.
    cancelled_ = true;
    result_ = rt::Value();
    length_ = nLength;
    type_ = cType;
}

void VJLEE::CADENA(std::string_view cText) {
    edit_->TEXTVALUE(cText);
}

// The date travels as text: it is written with dtoc here, and ACEPTAR converts the edit's text
// back according to type_.
void VJLEE::FECHA(rt::Date dDate) {
    edit_->TEXTVALUE(rt::dtoc(dDate));
}

void VJLEE::PICTURE(std::string_view cPicture) {
    edit_->PICTURE(cPicture);
}

// Only the edit changes. type_ and length_ keep SETUP's values, so the conversion in ACEPTAR and
// the width in layOut still follow those, while the decimals come from the new description.
void VJLEE::FIELDSPEC(std::shared_ptr<const gui::FIELDSPEC> fieldSpec) {
    edit_->FIELDSPEC(std::move(fieldSpec));
}

void VJLEE::AYUDA(std::string_view cText) {
    help_->setText(gui::toQt(cText));
}

void VJLEE::MENUCOMMAND(int nId) {
    switch (nId) {
        case 1:
            ACEPTAR();
            break;
        case 2:
            reject();
            break;
        case 3:
            // Search needs a parent that implements JLeeOwner; with any other parent the command
            // does nothing.
            if (auto* owner = dynamic_cast<JLeeOwner*>(parentWidget())) {
                const rt::Value answer = owner->JLEEBUSCAR(*this);
                // rt arrays count from 1. An answer of {true, "A12"} puts A12 in the edit; false,
                // nil or an array of one element leaves the typed text alone.
                if (answer.isArray() && answer.len() >= 2 && answer[1].isLogical() &&
                    answer[1].asLogical())
                    edit_->TEXTVALUE(answer[2].isString() ? answer[2].asString()
                                                          : rt::asText(answer[2]));
            }
            break;
        case windows::CMD_CALCULADORA:
            LANZACALCULADORA(this, type_ == "N" ? edit_ : nullptr);
            break;
        case windows::CMD_AVISOS:
            MIRARAVISOS(this, true);
            break;
        default:
            break;
    }
}

// Converts the typed text by type_, with 0 decimals when the edit has no field description. Result
// and flag are set before accept() so they are ready when exec returns.
void VJLEE::ACEPTAR() {
    const int decimals = edit_->engine().fieldSpec() ? edit_->engine().fieldSpec()->DECIMALS() : 0;
    result_ = jleeValue(type_, edit_->TEXTVALUE(), decimals);
    cancelled_ = false;
    accept();
}

void VJLEE::showEvent(QShowEvent* e) {
    if (layoutPending_) layOut();
    QDialog::showEvent(e);
}

// Runs once per SETUP, on the first show, because the prompt text, length and offset may still
// change until then.
void VJLEE::layOut() {
    layoutPending_ = false;
    const QFontMetrics fm(font());
    // Room for length_ letters Z: 10 characters at 8 pixels each give 80 pixels.
    const int editWidth = fm.horizontalAdvance(QLatin1Char('Z')) * static_cast<int>(length_);
    const int promptWidth = fm.horizontalAdvance(prompt_->text());
    startup::WindowPosition r = MIRAPOSWINDOW(this);
    r.width = jleeWidth(fm.horizontalAdvance(QLatin1Char('Z')), static_cast<int>(length_),
                        promptWidth, toolbar_ ? toolbar_->ANCHO() : 0);
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (owner) r = jleePlace(r, MIRAPOSWINDOW(owner), position_);
    PONPOSWINDOW(this, r);
    prompt_->setGeometry(4, prompt_->y(), promptWidth, prompt_->height());
    // With a prompt 60 pixels wide, the label spans 4 to 64 and the edit starts at 76, leaving a
    // gap of 12.
    edit_->setGeometry(promptWidth + 16, edit_->y(), editWidth, edit_->height());
    if (toolbar_)
        toolbar_->resize(std::max(width(), toolbar_->sizeHint().width()), toolbar_->height());
}

std::string LEETEXTO(QWidget* oOwner, const std::string& cCaption, const std::string& cPrompt,
                     const std::string& cInitial, int32_t nLength, const std::string& cCancel) {
    VJLEE dialog(oOwner);
    // A negative length becomes 0; cast directly to unsigned it would turn into a huge width.
    dialog.SETUP(false, cCaption, cPrompt, "C", static_cast<uint32_t>(std::max(nLength, 0)), 0);
    dialog.CADENA(cInitial);
    dialog.SHOW();
    return dialog.ACEPTADO() ? dialog.CADENA() : cCancel;
}

VJMEMO::VJMEMO(QWidget* oOwner) : QDialog(oOwner) {
    setObjectName("VJMEMO");
    setFont(shellDlgFont());
    resize(gui::dialogUnitsToPixels(0, 0, 454, 88, gui::baseUnits(font())).size());
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName("NOTAS");
    // Tab leaves the edit instead of typing a tab character, so the keyboard can move on.
    edit_->setTabChangesFocus(true);
    edit_->setGeometry(rect());
    setWindowTitle(QString());
}

void VJMEMO::SETUP(const std::string& cText) {
    GR_DATOSLEE = rt::Value::array();
    setUpInputFrame(this, [this](int n) { MENUCOMMAND(n); });
    delete toolbar_;
    toolbar_ = windows::newToolbar(this, inputTools(false));
    toolbar_->setGeometry(0, 0, std::max(width(), toolbar_->sizeHint().width()),
                          toolbar_->sizeHint().height());
    // Memo texts break their lines with CR LF; the edit with LF.
    edit_->setPlainText(gui::toQt(rt::strTran(cText, "\r\n", "\n")));
    edit_->setFocus();
    // Adding the toolbar does not resize the window, so the layout is run by hand to move the edit
    // below it. The null event tells resizeEvent to skip the base class.
    resizeEvent(nullptr);
}

void VJMEMO::resizeEvent(QResizeEvent* e) {
    if (e) QDialog::resizeEvent(e);
    // The edit fills the client area under the toolbar.
    const int top = toolbar_ ? toolbar_->height() : 0;
    edit_->setGeometry(0, top, width(), height() - top);
    if (toolbar_)
        toolbar_->resize(std::max(width(), toolbar_->sizeHint().width()), toolbar_->height());
}

void VJMEMO::MENUCOMMAND(int nId) {
    if (nId == 1) {
        const std::string text = rt::strTran(gui::fromQt(edit_->toPlainText()), "\n", "\r\n");
        // The text is wrapped in an array so that an accepted empty text, one element, differs
        // from a cancel, no elements.
        GR_DATOSLEE = rt::Value::array({rt::allTrim(text)});
        accept();
    } else if (nId == 2) {
        reject();
    }
}

rt::Value LEEMEMO(QWidget* oOwner, const std::string& cCaption, const std::string& cText) {
    VJMEMO dialog(oOwner);
    dialog.setWindowTitle(gui::toQt(cCaption));
    dialog.SETUP(cText);
    dialog.SHOW();
    if (!GR_DATOSLEE.isArray() || GR_DATOSLEE.len() == 0) return rt::Value();
    // The text is taken out before the global is emptied for the next user.
    rt::Value text = GR_DATOSLEE[1];
    GR_DATOSLEE = rt::Value::array();
    return text;
}

}  // namespace dialogs
