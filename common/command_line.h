#pragma once
// The process's command line as the suite reads it: tokens separated by single blanks, a token
// that begins with a double quote running to the next double quote and keeping both quotes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Start-up hands over the program's arguments once: they are joined by single blanks, an
// argument with a blank in double quotes, as the suite's home system gives the command line
// (UTF-8 arguments become CP1252).
void setCommandLine(int argc, const char* const* argv);
// The command line as one text, program path first (tests and start-up with a ready line).
void setCommandLine(std::string commandLine);

// The tokens of a command-line text, program path first.
std::vector<std::string> tokenizeCommandLine(std::string_view commandLine);

// The token list of the process's command line.
std::vector<std::string> ALINEACOMANDOS();
// Argument n (token n + 1; 1 is the first argument after the program path), quotes kept;
// "" when there are not that many tokens.
std::string LEECOMANDO(uint16_t n);
