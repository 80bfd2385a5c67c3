/*
 * Fills the program's dialog service: start-up's windows go in first, so that this layer's warning
 * and folder chooser replace any set there.
 */
#include "controls/widgets/install.h"

#include "controls/widgets/advierte.h"
#include "controls/widgets/folder/folder_creation.h"
#include "startup/widgets/services.h"

namespace controls {

void installWindows() {
    startup::installWindows();
    gui::LayerWindows& windows = gui::programDialogs().windows;
    windows.warning = ADVIERTE;
    windows.chooseFolder = runFolderChooser;
}

}  // namespace controls
