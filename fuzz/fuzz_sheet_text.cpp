// Fuzzes the stored-sheet reader: the data is a sheet text. Reading never fails, the settings
// a renderer divides by stay usable, and the text written back reads back to the same text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "data/globals.h"
#include "formats/sheet.h"

namespace {

// Pictures named by a path are imported into the installation's picture folder: give them a
// scratch one, made once.
void scratchRoot() {
    static const bool made = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "fuzzsheetXXXXXX").string();
        if (mkdtemp(tmpl.data())) GRAIZ = tmpl + "/";
        return true;
    }();
    (void)made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    scratchRoot();
    const std::string text(reinterpret_cast<const char*>(data), size);
    formats::FORMATOHOJA sheet(nullptr, text);
    if (sheet.FILAS == 0 || sheet.COLUMNAS == 0 || sheet.FUENTE < 2 ||
        sheet.FUENTE > sheet.ACADFUENTES.size())
        __builtin_trap();
    const std::string written = sheet.storedText();
    formats::FORMATOHOJA again(nullptr, written);
    if (again.storedText() != written) __builtin_trap();
    (void)sheet.CAMBIOFUENTES();
    (void)sheet.NUMREGISTROS();
    return 0;
}
