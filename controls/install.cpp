/*
 * Runs startup's window installation first, then points the warning and folder chooser hooks at
 * this library's own functions.
 */
#include "controls/install.h"

#include "controls/advierte.h"
#include "controls/folder/nuvfolderdialog.h"
#include "startup/services.h"

namespace controls {

void installWindows() {
    startup::installWindows();
    gui::LayerWindows& windows = gui::programDialogs().windows;
    windows.warning = ADVIERTE;
    windows.chooseFolder = runFolderChooser;
}

}  // namespace controls
