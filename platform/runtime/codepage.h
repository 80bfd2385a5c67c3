#pragma once
// The suite's code pages: CP1252 (ANSI) is what tables and files hold; UTF-8 is what the GUI
// layer and terminal output take; CP850 (OEM) is the text of tables that declare DOS text.
#include <string>
#include <string_view>
#include <vector>

namespace rt::cp {

// CP1252 -> UTF-8. The five bytes CP1252 leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) map to the
// C1 controls of the same number, so every byte round-trips.
std::string ansiToUtf8(std::string_view ansi);
// UTF-8 -> CP1252; characters outside CP1252 become '?'.
std::string utf8ToAnsi(std::string_view utf8);
// The arguments after the program's name as CP1252 text: the terminal hands them in UTF-8.
std::vector<std::string> ansiArguments(int argc, char** argv);

// One CP1252 byte as a Unicode code point, and back (-1 when not representable).
char32_t ansiToUnicode(unsigned char c);
int unicodeToAnsi(char32_t u);

// ANSI -> OEM (CharToOem): CP1252 -> CP850, same length; characters CP850 lacks take the
// closest letter without accent, or '?' where nothing is close.
std::string ansiToOem(std::string_view ansi);
// OEM -> ANSI (OemToChar): CP850 -> CP1252, same length.
std::string oemToAnsi(std::string_view oem);

// Added: one CP850 byte as a Unicode code point.
char32_t oemToUnicode(unsigned char c);

}  // namespace rt::cp
