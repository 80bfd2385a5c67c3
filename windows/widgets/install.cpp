/*
 * Runs the lower layer's installation, then registers showCaptionEditor as start-up's caption
 * editor.
 */
#include "windows/widgets/install.h"

#include "controls/widgets/install.h"
#include "startup/video.h"
#include "windows/widgets/vtrad.h"

namespace windows {

void installWindows() {
    controls::installWindows();
    startup::DATOSVIDEO::programCaptionEditor() = showCaptionEditor;
}

}  // namespace windows
