#include "common/messages.h"

#include "common/services.h"
#include "platform/gui/dialog_service.h"

namespace {

std::string variosText(std::string_view key) {
    return common::translator().text("VARIOS", key);
}

}  // namespace

bool LMIRA(QWidget* owner, std::string_view text, bool question) {
    const gui::Button answer =
        question ? gui::dialogs().messageBox(owner, gui::BoxKind::Question,
                                             variosText("MENSAJES_PREGUNTA"), text)
                 : gui::dialogs().messageBox(owner, gui::BoxKind::Information,
                                             variosText("MENSAJES_INFORMACION"), text);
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
