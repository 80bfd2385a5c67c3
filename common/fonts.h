#pragma once
// The font names and choosers that need no window of their own: the sixteen standard print
// fonts by name, and the font dialogs through the dialog service. Headless code (the sheet
// engine) uses them; common/widgets/fonts.h adds the Qt fonts.
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/dialog_service.h"

class QWidget;

// The names of the 16 standard fonts ("Courier 8 pts" ... "Sistema 8 pts"), index 0 first.
extern const std::vector<std::string> GFUENTESSTANDARD;
const std::vector<std::string>& NOMBREFUENTESSTANDARD();

using ChosenFont = gui::ChosenFont;
// The printer-font chooser (the dialog service's, with effects): nothing when cancelled, when the
// face is empty or the size is not above 0.
std::optional<ChosenFont> ELIGEPRINTFONT(QWidget* oWindow);
// The font chooser for screen and printer, without effects (underline stays false).
std::optional<ChosenFont> MDCHOOSEWINFONT(QWidget* hWnd);
