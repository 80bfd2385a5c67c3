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

#include "common/fonts.h"

class QWidget;

// The installed faces, trimmed and upper case, in the system's order; built once when needed.
extern std::vector<std::string> GFUENTES;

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
