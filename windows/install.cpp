/*
 * Installs the controls' windows, then registers showCaptionEditor as DATOSVIDEO's program caption
 * editor.
 */
#include "windows/install.h"

#include "controls/install.h"
#include "startup/video.h"
#include "windows/vtrad.h"

namespace windows {

void installWindows() {
    controls::installWindows();
    startup::DATOSVIDEO::programCaptionEditor() = showCaptionEditor;
}

}  // namespace windows
