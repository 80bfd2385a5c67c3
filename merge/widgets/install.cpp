/*
 * Connects the merge layer to the windows below it: it plugs in the key value question, the PDF
 * preview and the report job.
 */
#include "merge/widgets/install.h"

#include "merge/report_job.h"
#include "merge/widgets/interactive_keys.h"
#include "merge/widgets/pdf_export.h"
#include "platform/gui/widgets/qt_dialogs.h"
#include "platform/runtime/strings.h"
#include "reports/widgets/install.h"

namespace merge {

namespace {

std::optional<gui::KeyValueAnswer> askKeyValue(QWidget* owner, std::string_view prompt,
                                               std::string_view type, int decimals) {
    VINTERACTIVA dialog(gui::QtDialogs::ownerOr(owner));
    dialog.SETUP(prompt, type, decimals);
    dialog.exec();
    // A cancelled question answers nullopt, so the caller can tell it from an accepted empty text.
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

}  // namespace

void installWindows() {
    // The lower layers go first, since the lines after this one replace hooks they may have set.
    reports::installWindows();
    gui::programDialogs().windows.keyValue = askKeyValue;
    // Previews export to PDF: this preview takes the place of printing's plain one.
    installPdfPreview();
    installReportJob();
}

}  // namespace merge
