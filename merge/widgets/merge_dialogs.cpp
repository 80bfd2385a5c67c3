/*
 * Answers the question for an interactive key's value with a VINTERACTIVA dialog, and inherits the
 * rest of the suite's dialog service.
 */
#include "merge/widgets/merge_dialogs.h"

#include "merge/widgets/vinteractiva.h"
#include "platform/runtime/strings.h"

namespace merge {

std::optional<gui::KeyValueAnswer> MergeDialogs::keyValue(QWidget* owner, std::string_view prompt,
                                                          std::string_view type, int decimals) {
    VINTERACTIVA dialog(ownerOr(owner));
    dialog.SETUP(prompt, type, decimals);
    dialog.exec();
    // Cancelling gives nullopt, unlike an accepted empty text.
    if (!dialog.ACEPTADA) return std::nullopt;
    gui::KeyValueAnswer answer;
    if (dialog.VALOR.isNumeric()) {
        answer.number = dialog.VALOR.asNumber();
        answer.text = rt::str(dialog.VALOR, -1, decimals);
    } else {
        answer.text = rt::asText(dialog.VALOR);
    }
    return answer;
}

gui::DialogService* installDialogs() {
    // Built on the first call and kept until the program ends; callers share it and must not
    // delete it.
    static MergeDialogs service;
    return &service;
}

}  // namespace merge
