#include "dialogs/widgets/install.h"

#include <cstdio>

#include "dialogs/widgets/calculator.h"
#include "dialogs/widgets/input_dialogs.h"
#include "dialogs/widgets/pick_list.h"
#include "dialogs/widgets/reminders.h"
#include "platform/gui/widgets/qt_dialogs.h"
#include "platform/runtime/date.h"
#include "windows/widgets/install.h"

namespace dialogs {

namespace {

std::optional<std::string> askValue(QWidget* owner, const gui::ValueRequest& request) {
    VJLEE dialog(owner);
    dialog.SETUP(request.searchButton, request.caption, request.prompt,
                 std::string(1, request.type), static_cast<uint32_t>(std::max(request.length, 0)),
                 static_cast<uint32_t>(std::max(request.decimals, 0)));
    dialog.CADENA(request.initial);
    dialog.SHOW();
    if (!dialog.ACEPTADO()) return std::nullopt;
    const rt::Value result = dialog.RESULTADO();
    // The answer is read with "." as the decimal point, whatever the settings show.
    if (result.isNumeric()) {
        if (result.asNumber() == 0 && rt::allTrim(dialog.ODCSLE()->TEXTVALUE()).empty())
            return std::string();
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", std::max(request.decimals, 0),
                      result.asNumber());
        return std::string(buffer);
    }
    if (result.isDate())
        return result.asDate().isEmpty() ? std::string() : rt::dtoc(result.asDate());
    return result.isString() ? result.asString() : std::string();
}

}  // namespace

void installWindows() {
    windows::installWindows();
    gui::LayerWindows& answers = gui::programDialogs().windows;
    answers.askValue = askValue;
    answers.pickRows = showPickList;
    // The tape calculator, tied to a number edit when given.
    answers.calculator = openCalculator;
    // The reminder check: the viewer when a reminder is due, or always with lAll.
    answers.reminders = MIRARAVISOS;
}

}  // namespace dialogs
