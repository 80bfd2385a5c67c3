/*
 * Passes the suite's message calls on to the shared dialog service. Information and question boxes
 * run through one body that picks the kind and the translated title, while the error box goes out
 * directly with a fixed title. The wait-window procedures keep nothing here: MENSESPERA opens the
 * window, the others change or poll it, and FINMENSESPERA closes it.
 */
#include "common/messages.h"

#include "common/texts.h"
#include "platform/gui/dialog_service.h"

bool LMIRA(QWidget* owner, std::string_view text, bool question) {
    const gui::Button answer =
        question ? gui::dialogs().messageBox(owner, gui::BoxKind::Question,
                                             common::texts::VARIOS("MENSAJES_PREGUNTA"), text)
                 : gui::dialogs().messageBox(owner, gui::BoxKind::Information,
                                             common::texts::VARIOS("MENSAJES_INFORMACION"), text);
    // Yes reads as true for both kinds. Another answer gives !question: true for an information
    // box, false for a question closed without Yes.
    return answer == gui::Button::Yes ? true : !question;
}

bool MENSAJE(QWidget* owner, std::string_view text) {
    return LMIRA(owner, text, false);
}

bool PREGUNTA(QWidget* owner, std::string_view text) {
    return LMIRA(owner, text, true);
}

int MUESTRAERROR(QWidget* owner, std::string_view text) {
    return static_cast<int>(gui::dialogs().messageBox(owner, gui::BoxKind::Error, "Error", text));
}

bool MENSESPERA(QWidget* owner, std::string_view text, bool cancel, int32_t total) {
    gui::dialogs().waitOpen(owner, text, cancel, total);
    return true;
}

void CAMBIOMENSESPERA(std::string_view text, bool cancel, int32_t total) {
    gui::dialogs().waitChange(text, cancel, total);
}

void MENSESPERAPRINCIPAL(std::string_view text) {
    gui::dialogs().waitHeading(text);
}

void MENSESPERATEXTO(std::string_view text) {
    gui::dialogs().waitText(text);
}

void MENSESPERAPOSICION(int64_t n) {
    gui::dialogs().waitPosition(n);
}

void MENSESPERATOTAL(int32_t total) {
    gui::dialogs().waitTotal(total);
}

bool MENSESPERACANCELADO() {
    return gui::dialogs().waitCancelled();
}

void FINMENSESPERA() {
    gui::dialogs().waitClose();
}
