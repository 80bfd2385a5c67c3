/*
 * Carries out the dialog requests of the gui layer by opening this layer's windows and translating
 * in both directions. askValue sets up a VJLEE, shows it and only then reads whether it was
 * accepted and with what value, which goes back as text. pickRows turns the request's vectors into
 * runtime arrays for the list functions and reduces their differing answers to one vector of row
 * numbers. The object holds no state of its own between calls.
 */
#include "dialogs/install.h"

#include <cstdio>

#include "dialogs/calculator_window.h"
#include "dialogs/input_dialogs.h"
#include "dialogs/pick_list_window.h"
#include "dialogs/reminders_window.h"
#include "platform/runtime/date.h"

namespace dialogs {

std::optional<std::string> SuiteDialogs::askValue(QWidget* owner,
                                                  const gui::ValueRequest& request) {
    VJLEE dialog(owner);
    dialog.SETUP(request.searchButton, request.caption, request.prompt,
                 std::string(1, request.type), static_cast<uint32_t>(std::max(request.length, 0)),
                 static_cast<uint32_t>(std::max(request.decimals, 0)));
    dialog.CADENA(request.initial);
    dialog.SHOW();
    // A cancel gives nullopt, while an accepted blank gives an empty string, so callers can tell
    // the two apart.
    if (!dialog.ACEPTADO()) return std::nullopt;
    const rt::Value result = dialog.RESULTADO();
    // The answer is read with "." as the decimal point, whatever the settings show.
    if (result.isNumeric()) {
        // A blank edit also reads as zero, so the typed text decides: blank gives an empty string,
        // a typed 0 gives "0" when no decimals are asked.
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

std::vector<int64_t> SuiteDialogs::pickRows(QWidget* owner, const gui::PickRequest& request) {
    rt::Value rows = rt::Value::array();
    for (const std::vector<std::string>& row : request.rows) {
        rt::Value cells = rt::Value::array();
        for (const std::string& cell : row)
            cells.add(cell);
        rows.add(cells);
    }
    rt::Value columns = rt::Value::array();
    // A column without an alignment gets 2, the default PickList::SETUP uses as well.
    for (size_t c = 0; c < request.widths.size(); ++c)
        columns.add(rt::Value::array(
            {request.widths[c], c < request.alignments.size() ? request.alignments[c] : 2}));
    rt::Value answer;
    if (request.multiple) {
        // The preselection is either the logical true, for every row, or an array of the row
        // numbers to tick.
        rt::Value preselection(request.tickAll);
        if (!request.tickAll) {
            preselection = rt::Value::array();
            for (int64_t n : request.ticked)
                preselection.add(n);
        }
        answer = ALTLISTAMULTIPLE(owner, rows, columns, request.caption, preselection);
    } else {
        answer = ALTLISTA(owner, rows, columns, request.caption, false);
    }
    std::vector<int64_t> chosen;
    // An array holds several rows and is indexed from 1; a single choice is one positive number.
    // Any other answer leaves the vector empty, meaning nothing was chosen.
    if (answer.isArray()) {
        for (size_t i = 1; i <= answer.len(); ++i)
            chosen.push_back(answer[i].asInt());
    } else if (answer.isNumeric() && answer.asInt() > 0) {
        chosen.push_back(answer.asInt());
    }
    return chosen;
}

void SuiteDialogs::calculator(QWidget* owner, QLineEdit* edit) {
    openCalculator(owner, edit);
}

void SuiteDialogs::reminders(QWidget* owner, bool lAll) {
    dialogs::MIRARAVISOS(owner, lAll);
}

gui::DialogService* install() {
    // Built on the first call and kept until the program exits, so the pointer stays valid and
    // callers must not delete it.
    static SuiteDialogs service;
    return &service;
}

}  // namespace dialogs
