#pragma once
// The document-format editor's work without its window: the sheet rows moved, removed and
// toggled by the selected row, the stored memo composed from what the dialog shows, the
// result it hands to the format set, and the lowest free format number of a type.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/document_formats.h"
#include "platform/runtime/value.h"

namespace designer {

// Row operations on the selected row b (from 1; 0 none). Each answers the row to select
// afterwards, or nothing when it changed nothing.
std::optional<int32_t> removeRow(std::vector<formats::FormatRow>& rows, int32_t b);
std::optional<int32_t> rowUp(std::vector<formats::FormatRow>& rows, int32_t b);
std::optional<int32_t> rowDown(std::vector<formats::FormatRow>& rows, int32_t b);
// Once (1) and repeated (2); always (1) and only with detail records (2).
std::optional<int32_t> toggleTimes(std::vector<formats::FormatRow>& rows, int32_t b);
std::optional<int32_t> toggleCondition(std::vector<formats::FormatRow>& rows, int32_t b);

// The fixed printer entries a format stores: the printer's description "device,driver,port",
// its paper size and orientation codes, as stored texts. All empty: no fixed printer.
struct PrinterEntries {
    std::string name;
    std::string paper;
    std::string orientation;
    friend bool operator==(const PrinterEntries&, const PrinterEntries&) = default;
};

// The format text: the rows "n·t·c" joined by CR LF, "|", then the option lines.
std::string DAMEMEMOLISTA(const std::vector<formats::FormatRow>& rows, bool lVista, bool lConfImp,
                          const PrinterEntries& printer);

// The copies the dialog stores: the typed number, 1 when below 1.
int32_t copiesToStore(double nTyped);

// The accepted dialog's result, a format record without its record number: {nil, type,
// number, name, blank-records question, copies, memo}.
rt::Value formatResult(std::string_view cTipo, int32_t nNumero, std::string_view cNombre,
                       bool lEnBlanco, int32_t nCopias, std::string_view cMemo);

// The lowest format number 1 to 999 no format of type cTipo uses in the format table of the
// current format location (registry 23); 1 when all are used.
int32_t DAMENUMEROFORM(std::string_view cTipo);

}  // namespace designer
