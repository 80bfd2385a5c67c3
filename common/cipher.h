#pragma once
// The suite's reversible text cipher: three decimal digits per character under a short key. It
// protects the stored list of users and the control files of auxiliary files, so its output
// must stay readable by the suite's other programs.
#include <string>
#include <string_view>
#include <vector>

// Digits of cText under cKey: for character j (1-based) and key character k (cycling), the
// three digits of code(j) + j + code(k). "" when a value would not fit in three digits (a text
// of more than 489 characters); callers encipher at most 400 characters per call.
std::string ENCRIPTA(std::string_view cText, std::string_view cKey);
// The text ENCRIPTA enciphered; incomplete trailing digits are ignored. A damaged group (not
// three digits, or outside the character range) reads as "?".
std::string DESENCRIPTA(std::string_view cCipher, std::string_view cKey);
// The program's cipher key, the same for writing and reading. It is a setting: the default is
// the suite's, and start-up (or a test) may install another with setCipherKey.
std::string ROTULODLL();
void setCipherKey(std::string key);

// The character table the program's built-in texts are picked from, by row and column (both
// from 1), so those texts never stand whole in the program.
const std::vector<std::string>& ROTULOARR();
// The caption of the user-and-password dialog when it asks for a new password (11 characters).
std::string ROTULOTIT();
// The file name of the signing tool in "exten\pdf\" (16 characters).
std::string ROTULOFD();
// The date-range dialog's date help (37 characters).
std::string ROTULOCR();
