/*
 * Computes a cyclic checksum bit by bit and checks a file's size and checksum against an
 * enciphered record. The polynomial and the register are arrays shared by the whole file, so
 * CRCSETPOLYNOM must come before CRCGENERATE and two calculations must not overlap. controlText
 * and CONTROLFICHERO each set the polynomial themselves and use the same key, which keeps what one
 * writes readable by the other.
 */
#include "common/integrity.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "common/arrays.h"
#include "common/cipher.h"
#include "common/services.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"

namespace {

constexpr int kCells = 17;
std::array<int, kCells> polynomialCells{};
std::array<int, kCells> registerCells{};

const common::ResetRegistration resetCrc([] {
    polynomialCells.fill(0);
    registerCells.fill(0);
});

}  // namespace

void CRCSETPOLYNOM(uint32_t nPoly) {
    for (int k = 0; k < kCells; ++k)
        polynomialCells[k] = (nPoly >> k) & 1;
}

int SPCRCGETBIT(std::string_view cData, uint64_t n) {
    if (n < 1 || n > uint64_t{cData.size()} * 8) return 0;
    // For n = 10 the byte index is 9 / 8 = 1 and the shift is 7 - 1 = 6: the second-highest bit of
    // the second byte.
    const auto byte = static_cast<unsigned char>(cData[(n - 1) / 8]);
    return (byte >> (7 - (n - 1) % 8)) & 1;
}

void SPCRCSHIFTARRAY(int nBit) {
    // Taken before the loop, which overwrites the top cell.
    const int feedback = (nBit & 1) ^ registerCells[kCells - 1];
    // Runs from the top down so that each cell still reads its lower neighbour's old value.
    for (int k = kCells - 1; k >= 1; --k)
        registerCells[k] = registerCells[k - 1] ^ (polynomialCells[k] ? feedback : 0);
    registerCells[0] = feedback;
}

uint32_t CRCGENERATE(std::string_view cData) {
    // Reloading the register makes each result independent of earlier calls; empty data returns
    // the initial value, 131071.
    for (int k = 0; k < kCells; ++k)
        registerCells[k] = (kCrcInitialRegister >> k) & 1;
    const uint64_t bits = uint64_t{cData.size()} * 8;
    for (uint64_t n = 1; n <= bits; ++n)
        SPCRCSHIFTARRAY(SPCRCGETBIT(cData, n));
    uint32_t sum = 0;
    for (int k = 0; k < kCells; ++k)
        sum |= static_cast<uint32_t>(registerCells[k]) << k;
    return sum;
}

std::string controlText(std::string_view cContent) {
    CRCSETPOLYNOM(kCrcPolynomial);
    return ENCRIPTA(
        std::to_string(cContent.size()) + "\xB7" + std::to_string(CRCGENERATE(cContent)),
        ROTULODLL());
}

std::string controlFileName(std::string_view cFile) {
    return cFile.size() < 3 ? std::string()
                            : std::string(cFile.substr(0, cFile.size() - 3)) + "con";
}

bool CONTROLFICHERO(std::string_view cFile) {
    if (cFile.size() < 3) return false;
    const std::filesystem::path file = os::resolve(cFile);
    const std::filesystem::path controlName = os::resolve(controlFileName(cFile));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) ||
        !std::filesystem::is_regular_file(controlName, ec))
        return false;

    const std::optional<std::string> control = os::readRegularFile(controlName);
    if (!control) return false;
    const std::string recorded = DESENCRIPTA(*control, ROTULODLL());
    const std::vector<std::string> parts = ADIVPALABRAS(recorded, "\xB7");
    if (parts.size() != 2) return false;
    const double size = rt::val(parts[0]);
    const double checksum = rt::val(parts[1]);
    // Empty content records size 0, so an empty file is refused here even with a matching control
    // file.
    if (size == 0 || checksum == 0) return false;

    const uintmax_t actualSize = std::filesystem::file_size(file, ec);
    // Comparing sizes first avoids reading a file that already differs.
    if (ec || static_cast<double>(actualSize) != size) return false;
    const std::optional<std::string> content = os::readRegularFile(file);
    if (!content) return false;
    CRCSETPOLYNOM(kCrcPolynomial);
    return CRCGENERATE(*content) == checksum;
}
