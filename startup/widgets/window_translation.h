#pragma once
// Puts a window's translated texts on it: each control's caption under the control's name, its
// tooltip under "TT_" + the name, and the window's caption under "V_TITULO", all in the section
// named after the window.
#include "startup/window_translation.h"

class QWidget;

namespace startup {

// The window's name is its objectName (the upper-case class name the resource gave it).
void translateWindow(QWidget* window, const SectionSource& texts);

// The process's texts (start-up installs the translation service's; nullptr: none).
void setWindowTexts(const SectionSource* texts);
// Translates a window with the process's texts; windows call it from their set-up.
void W(QWidget* window);

}  // namespace startup
