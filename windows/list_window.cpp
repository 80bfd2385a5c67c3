/*
 * Default error report: a MUESTRAERROR message over whatever widget ownerWidget() answers.
 */
#include "windows/list_window.h"

#include "common/messages.h"

namespace windows {

void ListWindow::showError(const std::string& text) {
    MUESTRAERROR(ownerWidget(), text);
}

}  // namespace windows
