#pragma once
// Fonts from the suite's font descriptions: a face (Windows faces map to the installed faces
// that stand in for them) or one of the sixteen standard print fonts, the list of installed
// faces, a face that surely exists, and the font choosers.
#include <QFont>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/dialog_service.h"

class QWidget;

// The installed faces, trimmed and upper case, in the system's order; built once when needed.
extern std::vector<std::string> GFUENTES;
// The names of the 16 standard fonts ("Courier 8 pts" ... "Sistema 8 pts"), index 0 first.
extern const std::vector<std::string> GFUENTESSTANDARD;

// A font as the Windows font structure describes it: nHeight in pixels, negative for the
// character height, positive for the cell height (character plus internal leading), 0 for the
// default size. The face is cut to 31 characters.
QFont LOADWINFONT(std::string_view cFace, int nHeight, bool lBold, bool lItalic, bool lUnderline);
// The same without a face: the standard font nStd picks pitch and family (0-2 fixed-pitch
// sans, 3-8 serif, 9-14 sans, above that the default font).
QFont LOADWINFONTSTD(uint8_t nStd, int nHeight, bool lBold, bool lItalic, bool lUnderline);
// True when cFace (case and surrounding blanks do not matter) is installed, or is a Windows
// face whose stand-in is installed.
bool SIEXISTEFUENTE(std::string_view cFace);
// Builds GFUENTES when it is empty.
void CREALISTAFUENTES();
// "Arial", else "Courier New", else "Courier" when SIEXISTEFUENTE says so; else the first
// installed face; "" when there is none.
std::string DAMEUNAFUENTECUALQUIERA();
const std::vector<std::string>& NOMBREFUENTESSTANDARD();

using ChosenFont = gui::ChosenFont;
// The printer-font chooser (the dialog service's, with effects): nothing when cancelled, when the
// face is empty or the size is not above 0.
std::optional<ChosenFont> ELIGEPRINTFONT(QWidget* oWindow);
// The font chooser for screen and printer, without effects (underline stays false).
std::optional<ChosenFont> MDCHOOSEWINFONT(QWidget* hWnd);
