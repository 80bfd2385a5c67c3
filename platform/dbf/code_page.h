#pragma once
// What a table says of its text's code page: the language driver mark of its header (byte 29).
#include <cstdint>

namespace dbf {

// Windows ANSI (1252), DOS Multilingual (850), nothing (0: a table written before the marks,
// or by a program that leaves them out), or another code page.
enum class DeclaredText { Ansi, Dos850, Undeclared, Other };

DeclaredText declaredText(uint8_t mark);

}  // namespace dbf
