#pragma once
// The pre-format editor without its window: the frame styles and positions it offers, the
// style rows of the four row kinds, the check before saving and the saving itself. The editor
// works on a copy of the sheet's pre-format element and writes it back only on accept.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/elements.h"
#include "formats/sheet.h"

namespace reports {

// A choice of a combo box: its value and the key of its text (section FORM).
struct FrameChoice {
    int32_t value;
    const char* key;
};
std::span<const FrameChoice> frameStyles();
std::span<const FrameChoice> framePositions();
inline constexpr int32_t kPyjamaFrame = 6;

// The row kinds of the style list, 1 to 4: header, detail, carried forward, totals.
inline constexpr std::array<const char*, 4> kRowKinds = {"CABECERA", "APUNTES", "SUMA_Y_SIGUE",
                                                         "TOTALES"};
// The font, bold, italic and colour of a row kind (1 to 4) in the element.
struct RowStyle {
    int32_t& font;
    int32_t& bold;
    int32_t& italic;
    int32_t& colour;
};
RowStyle rowStyle(formats::CLFMPREFORMATO& p, int32_t nKind);

// The five texts of a style row (ESCRIBELVREG): caption, font name, bold and italic texts (a
// value 0 or above 3 shows as the default), "SI" when coloured.
std::vector<std::string> ESCRIBELVREG(const formats::FORMATOHOJA& oSheet,
                                      const std::string& cCaption, int32_t nFont, int32_t nBold,
                                      int32_t nItalic, int32_t nColour);

// The edits of the dialog as typed (the user's separators) and its other values.
struct PreformatEdits {
    int32_t frameStyle = 1;
    int32_t position = 3;
    uint32_t frameColour = 0;
    std::string margin, gap, firstRow, lines, step;
};
// The edits' starting values from the sheet and the working copy (numbers as internal text).
PreformatEdits preformatEdits(const formats::FORMATOHOJA& oSheet,
                              const formats::CLFMPREFORMATO& oCopy);

// CONTROLERRORES: the edit at fault and its message key, nothing when the edits can be saved.
struct PreformatFault {
    const char* control;
    const char* key;
};
std::optional<PreformatFault> preformatFault(const PreformatEdits& edits);

// _GRABADATOS: the edits go into the copy and the sheet, and the copy becomes the sheet's
// pre-format element.
void GRABADATOS(const PreformatEdits& edits, formats::CLFMPREFORMATO oCopy,
                formats::FORMATOHOJA& oSheet);

}  // namespace reports
