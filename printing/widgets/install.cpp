/*
 * Runs the dialogs layer's installer first, then adds this layer's Qt services and preview dialog.
 */
#include "printing/widgets/install.h"

#include "dialogs/widgets/install.h"
#include "printing/widgets/qt_printing.h"
#include "printing/widgets/vvisordlg.h"

namespace printing {

void installWindows() {
    dialogs::installWindows();
    installQtPrinting();
    installPreviewDialog();
}

}  // namespace printing
