#pragma once
// What a table says of its text's code page: the language driver mark of its header (byte 29).
#include <cstdint>
#include <filesystem>

namespace dbf {

// Windows ANSI (1252), DOS Multilingual (850), nothing (0: a table written before the marks,
// or by a program that leaves them out), or another code page.
enum class DeclaredText { Ansi, Dos850, Undeclared, Other };

DeclaredText declaredText(uint8_t mark);

// The declaration of the table file at path, read from its header. Throws
// std::runtime_error when the file cannot be read or is too short to be a table.
DeclaredText declaredText(const std::filesystem::path& table);

}  // namespace dbf
