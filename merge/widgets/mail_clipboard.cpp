/*
 * Sends a message through the user's mail program and offers a dialog whose buttons copy its parts
 * one by one. MAILENVIA picks the way; the Foxmail and link ways both end in PORTAPAPELES, which
 * blocks until the user closes it. Texts travel with CR LF line ends and are turned to LF at the
 * edit and the clipboard, then back to CR LF when the edit is read.
 */
#include "merge/widgets/mail_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/shell.h"
#include "common/texts.h"
#include "merge/mail.h"
#include "merge/xfusion.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/widgets/resource.h"
#include "platform/gui/widgets/take_place.h"
#include "platform/gui/widgets/text.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"
#include "startup/widgets/window_translation.h"

namespace merge {

namespace {

const gui::FontSpec kValueFont{"Microsoft Sans Serif", 8, true, false, false};

// Describes the dialog as rows 18 units apart. Each row sets its label, value and button one unit
// higher in turn, as in the first row at 8, 7 and 6, so that their texts line up. The constructor
// finds the controls by the names given here, so a name must be changed in both places.
gui::DialogResource clipboardResource() {
    using gui::ControlKind;
    const auto value = gui::predefinedColor(7);
    gui::DialogResource r;
    r.name = "VPORTAPAPELES";
    r.caption = "Ayuda para copiar datos en el programa de correo";
    r.width = 330;
    r.height = 186;
    r.font = {"MS Shell Dlg", 8};
    // The labels end at 6 + 70 = 76, four units before the values, which start at 80.
    auto label = [](int id, const char* name, const char* text, int y) {
        return gui::ControlResource{.id = id,
                                    .kind = ControlKind::FixedText,
                                    .name = name,
                                    .caption = text,
                                    .x = 6,
                                    .y = y,
                                    .width = 70,
                                    .height = 10,
                                    .style = gui::kRight};
    };
    // The values run from 80 to 276, leaving six units before the copy buttons at 282. They are
    // labels, so the user can read but not change them.
    auto shown = [&](int id, const char* name, int y) {
        return gui::ControlResource{.id = id,
                                    .kind = ControlKind::FixedText,
                                    .name = name,
                                    .x = 80,
                                    .y = y,
                                    .width = 196,
                                    .height = 12,
                                    .style = gui::kStaticEdge,
                                    .font = kValueFont,
                                    .backColor = value};
    };
    // The buttons end at 282 + 42 = 324, six units inside the dialog's width of 330.
    auto copy = [](int id, const char* name, int y) {
        return gui::ControlResource{.id = id,
                                    .kind = ControlKind::PushButton,
                                    .name = name,
                                    .caption = "Copiar",
                                    .x = 282,
                                    .y = y,
                                    .width = 42,
                                    .height = 13,
                                    .style = gui::kTabStop};
    };
    r.controls = {
        label(100, "FIXEDTEXT1", "Direcci\xF3n de correo :", 8),
        label(101, "FIXEDTEXT2", "Asunto :", 26),
        label(102, "FIXEDTEXT3", "Fichero adjunto :", 44),
        label(103, "FIXEDTEXT4", "Mensaje :", 62),
        shown(104, "DESTINO", 7),
        shown(105, "ASUNTO", 25),
        shown(106, "FICHERO", 43),
        copy(107, "COPDESTINO", 6),
        copy(108, "COPASUNTO", 24),
        copy(109, "COPFICHERO", 42),
        copy(110, "COPMENSAJE", 61),
        {.id = 111,
         .kind = ControlKind::PushButton,
         .name = "CANCELAR",
         .caption = "Cancelar",
         .x = 270,
         .y = 166,
         .width = 54,
         .height = 14,
         .style = gui::kTabStop},
        {.id = 112,
         .kind = ControlKind::Edit,
         .name = "MENSAJE",
         .x = 80,
         .y = 61,
         .width = 196,
         .height = 98,
         .style = gui::kTabStop | gui::kClientEdge,
         .font = kValueFont,
         .backColor = value},
        {.id = 113,
         .kind = ControlKind::PushButton,
         .name = "AYUDA",
         .caption = "Ayuda",
         .x = 6,
         .y = 166,
         .width = 54,
         .height = 14,
         .style = gui::kTabStop},
    };
    return r;
}

// The copy buttons read the labels back through this, so what is copied is what is on screen.
std::string textOf(const QLabel* label) {
    return gui::fromQt(label->text());
}

}  // namespace

void COPYTEXTO(std::string_view cText) {
    // The desktop's clipboard holds LF line breaks.
    QGuiApplication::clipboard()->setText(gui::toQt(rt::strTran(cText, "\r\n", "\n")));
}

// The labels are cast without a check, so each name looked up here must be a fixed text in the
// resource.
VPORTAPAPELES::VPORTAPAPELES(QWidget* oOwner) : QDialog(oOwner) {
    setModal(true);
    auto controls = gui::buildDialog(this, clipboardResource());
    DESTINO = static_cast<QLabel*>(controls["DESTINO"]);
    ASUNTO = static_cast<QLabel*>(controls["ASUNTO"]);
    FICHERO = static_cast<QLabel*>(controls["FICHERO"]);
    // The body keeps its line breaks: a multi-line edit in the place of the resource's edit.
    const QPalette colours = controls["MENSAJE"]->palette();
    // The colours were copied beforehand because the resource's edit gives up its place here; the
    // new edit would otherwise lose the value background.
    MENSAJEEDIT = gui::takePlace(controls, "MENSAJE", new QPlainTextEdit(this));
    MENSAJEEDIT->setPalette(colours);
    // Pairs each button's resource name with the method it runs. A new button needs an entry here
    // as well as in the resource.
    const std::pair<const char*, void (VPORTAPAPELES::*)()> buttons[] = {
        {"COPDESTINO", &VPORTAPAPELES::COPDESTINO}, {"COPASUNTO", &VPORTAPAPELES::COPASUNTO},
        {"COPFICHERO", &VPORTAPAPELES::COPFICHERO}, {"COPMENSAJE", &VPORTAPAPELES::COPMENSAJE},
        {"CANCELAR", &VPORTAPAPELES::CANCELAR},     {"AYUDA", &VPORTAPAPELES::AYUDA}};
    // Each lambda takes its own copy of the method pointer, as the table is gone once the
    // constructor returns.
    for (const auto& [name, method] : buttons)
        connect(static_cast<QPushButton*>(controls[name]), &QPushButton::clicked, this,
                [this, m = method] { (this->*m)(); });
    startup::W(this);
}

QPushButton* VPORTAPAPELES::button(const char* name) const {
    return findChild<QPushButton*>(QString::fromLatin1(name));
}

// Has to run before Show, which blocks; the fields are blank until then.
void VPORTAPAPELES::SETUP(std::string_view cDestino, std::string_view cAsunto,
                          std::string_view cFichero, std::string_view cMensaje) {
    DESTINO->setText(gui::toQt(cDestino));
    ASUNTO->setText(gui::toQt(cAsunto));
    FICHERO->setText(gui::toQt(cFichero));
    MENSAJE(cMensaje);
}

void VPORTAPAPELES::COPDESTINO() {
    COPYTEXTO(textOf(DESTINO));
}
void VPORTAPAPELES::COPASUNTO() {
    COPYTEXTO(textOf(ASUNTO));
}
void VPORTAPAPELES::COPFICHERO() {
    COPYTEXTO(textOf(FICHERO));
}
// Copies the edit's present content, including what the user typed, and not the text kept in
// CMENSAJE.
void VPORTAPAPELES::COPMENSAJE() {
    COPYTEXTO(MENSAJE());
}

void VPORTAPAPELES::AYUDA() {
    gui::dialogs().messageBox(this, gui::BoxKind::Information,
                              common::texts::COMUN("PORTAPAPELES_TIT_AYUDA", ""),
                              common::texts::COMUN("PORTAPAPELES_AYUDA", ""));
}

// Reads the widget each time, so "a", LF, "b" comes back as "a", CR LF, "b". Later typing is seen
// here but never reaches CMENSAJE.
std::string VPORTAPAPELES::MENSAJE() const {
    // The edit holds LF line ends; the suite's texts hold CR LF.
    return rt::strTran(gui::fromQt(MENSAJEEDIT->toPlainText()), "\n", "\r\n");
}

void VPORTAPAPELES::MENSAJE(std::string_view cText) {
    // The text is kept as it was given, before its line ends are changed for the edit.
    CMENSAJE = cText;
    MENSAJEEDIT->setPlainText(gui::toQt(rt::strTran(cText, "\r\n", "\n")));
}

// The dialog lives on the stack and Show runs it modally, so the views passed in need to last only
// for this call.
void PORTAPAPELES(QWidget* oOwner, std::string_view cDestino, std::string_view cAsunto,
                  std::string_view cFichero, std::string_view cMensaje) {
    VPORTAPAPELES dialog(oOwner);
    dialog.SETUP(cDestino, cAsunto, cFichero, cMensaje);
    dialog.Show();
}

// The answer tells which way was used, not whether the message left. With Foxmail chosen but not
// registered, done stays false, the link is tried next and the answer is still false. What the
// link call itself answers is not passed on.
bool MAILENVIA(QWidget* oOwner, std::string_view cDestino, std::string_view cAsunto,
               std::string_view cFichero, std::string_view cMensaje) {
    bool done = false;
    switch (caminoCorreo(clienteCorreo())) {
        case MailWay::Mapi:
            // Tried is done: a failed send is the mail program's to report, never a reason to
            // try the link as well.
            MAPIENVIA(cDestino, cAsunto, cFichero, cMensaje);
            done = true;
            break;
        case MailWay::Foxmail:
            done = MAILENVIAFOXMAIL(oOwner, cDestino, cAsunto, cFichero, cMensaje);
            break;
        case MailWay::Link:
            break;
    }
    if (!done) MAILENVIAYOQUESE(oOwner, cDestino, cAsunto, cFichero, cMensaje);
    return done;
}

bool MAILENVIAFOXMAIL(QWidget* oOwner, std::string_view cDestino, std::string_view cAsunto,
                      std::string_view cFichero, std::string_view cMensaje) {
    const std::string program = programaFoxmail();
    // Leaves before anything is shown, so the caller can go on to the link without the user seeing
    // two dialogs.
    if (program.empty()) return false;
    // The program starts before the modal dialog opens, so its window can be there to paste into
    // while the dialog is still up. Only the file goes on the command line; address, subject and
    // body are left to the clipboard.
    gui::dialogs().startProgram(os::resolveProgram(program),
                                argumentosFoxmail(os::resolve(cFichero).string()));
    PORTAPAPELES(oOwner, cDestino, cAsunto, cFichero, cMensaje);
    return true;
}

// The link carries address, subject and body but not the file, whose name the user can copy from
// the dialog that follows.
bool MAILENVIAYOQUESE(QWidget* oOwner, std::string_view cDestino, std::string_view cAsunto,
                      std::string_view cFichero, std::string_view cMensaje) {
    // A refused recipient was told; the clipboard would only offer the same wrong address.
    if (!abreEnlaceCorreo(oOwner, cDestino, cAsunto, cMensaje)) return false;
    PORTAPAPELES(oOwner, cDestino, cAsunto, cFichero, cMensaje);
    return true;
}

}  // namespace merge
