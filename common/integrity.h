#pragma once
// Integrity control of the auxiliary scripts and tools the suite ships: before one is run, its
// size and checksum are compared with those recorded, enciphered, in its control file (the
// file's path with the last three characters replaced by "con"). The writer of control files
// lives outside this program and must use the same polynomial, initial register and key.
#include <cstdint>
#include <string>
#include <string_view>

// The checksum's generator polynomial (17 bits; bit 0 is taken as set whatever its value)
// and the register every checksum starts from.
inline constexpr uint32_t kCrcPolynomial = 0x1685B;
inline constexpr uint32_t kCrcInitialRegister = 0x1FFFF;

// True when cFile matches its control file: both exist, the control file deciphers to
// "size·checksum" with neither 0, and the file has that size and checksum.
// cFile is a path in the suite's form; names are found whatever their case.
bool CONTROLFICHERO(std::string_view cFile);

// The control file's name: cFile less its last three characters, then "con" ("a.pyt" ->
// "a.con"; a shorter extension loses the dot too: "s.py" -> "scon"); "" for a name shorter
// than three characters.
std::string controlFileName(std::string_view cFile);

// The enciphered control text that makes CONTROLFICHERO accept a file of this content; what
// the installation's control-file tool writes.
std::string controlText(std::string_view cContent);

// Sets the polynomial cells from the low 17 bits of nPoly.
void CRCSETPOLYNOM(uint32_t nPoly);
// The 17-bit checksum of cData under the current polynomial, most significant bit of each byte
// first, no reflection and no final XOR.
uint32_t CRCGENERATE(std::string_view cData);
// Bit n (1-based) of cData, the most significant bit of each byte first.
int SPCRCGETBIT(std::string_view cData, uint64_t n);
// Shifts one bit into the register.
void SPCRCSHIFTARRAY(int nBit);
