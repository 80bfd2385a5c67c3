#pragma once
// Routines on file names in the suite's Windows form.
#include <string>
#include <string_view>

// The folder part of cPath up to and including its last backslash; "" without a backslash.
std::string FILEPATH(std::string_view cPath);
// The file-name part of cPath (after the last backslash, then after the last ":"); without its
// last extension unless lExt.
std::string CNOMFICHERO(std::string_view cPath, bool lExt = true);
// cName trimmed, with every character a file name cannot or should not hold in its name part
// replaced by "_"; the extension after the last "." stays as typed.
std::string BIENNOMFICHERO(std::string_view cName);
// True when cFile does not exist or the user agrees to overwrite it (question "SOBREESCRIBIR").
bool LSOBREESCRIBIR(std::string_view cFile);
