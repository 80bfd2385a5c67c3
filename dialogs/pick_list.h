#pragma once
// The pick list without its window: the rows table the grid shows (a tick column first in
// multiple-choice mode), the grid's column definitions, the dialog's height and place beside
// the pointer, the search by a typed letter, and the choice it hands back; and ALTLISTA and
// ALTLISTAMULTIPLE, the names the suite's windows call it by.
#include <cstdint>
#include <vector>

#include "data/jtabla.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/value.h"

namespace dialogs {

// What the placement needs of the screen, in pixels.
struct PickMetrics {
    int screenWidth = 0;
    int workWidth = 0;
    int workHeight = 0;
    int captionHeight = 0;
    int frameWidth = 0;   // dialog-frame width
    int frameHeight = 0;  // dialog-frame height
};

struct PickHeight {
    int height = 0;
    bool scroll = false;  // the rows do not fit: the grid scrolls
};

// Rows of 20 pixels under the caption and frames; only whole rows when they do not fit the work
// area (less the button's 24 pixels in multiple-choice mode).
PickHeight pickHeight(const PickMetrics& m, int64_t nRows, bool multiple);
// The dialog's width from the grid's ANCHURA, wider when the caption (captionWidth pixels of
// text) needs more room in the title bar, at most the work area's width.
int pickWidth(const PickMetrics& m, int gridWidth, int captionWidth = 0);
struct PickOrigin {
    int x = 0;
    int y = 0;
};
// Beside the pointer: to its right, else to its left; vertically centred on it, else ending at
// the bottom of the work area.
PickOrigin pickOrigin(const PickMetrics& m, bool multiple, int width, int height, int pointerX,
                      int pointerY);

class PickList {
  public:
    static constexpr uint32_t kTextColour = 0x00404000;       // RGB(0, 64, 64)
    static constexpr uint32_t kBackColour = 0x00FFFFFF;       // RGB(255, 255, 255)
    static constexpr uint32_t kTickedRowColour = 0x00D4D4D4;  // RGB(212, 212, 212)

    // The table of the request's rows: as many columns as its first row has (rows shorter
    // leave blank cells, longer ones lose the extra texts), each of the request's width
    // (10 characters when it gives none) and alignment (left when it gives none); in multiple
    // choice, the ticks the request starts with. No choice yet.
    void SETUP(const gui::PickRequest& request);

    data::JTABLA& table() { return table_; }
    // The grid's column definitions, one ten-slot array per column.
    const rt::Value& columnDefinitions() const { return columns_; }
    bool multiple() const { return multiple_; }
    int64_t rowCount() const { return table_.RECCOUNT(); }

    bool ticked(int64_t nRecno);
    void toggle(int64_t nRecno);
    // A cell edited in the grid: stored in its record, the current record kept.
    void PONVALOR(int64_t nRecno, const rt::Value& symField, const rt::Value& xValue);
    // The row after nFrom (wrapping) whose first data field begins with the upper-case form of
    // the typed character; 0 when the search comes back to nFrom.
    int64_t search(int nChar, int64_t nFrom);

    // Accepting keeps the choice: every ticked row in ascending order (multiple), or nCurrent
    // (single). A cancel keeps none.
    void TERMINA(bool lAccept, int64_t nCurrent);
    // The choice, handed over once: the row numbers, ascending (one in single choice); empty
    // when there is none.
    std::vector<int64_t> RESULTADO();

  private:
    data::JTABLA table_;
    rt::Value columns_;
    bool multiple_ = false;
    std::vector<int64_t> chosen_;
};

// ALTLISTA: the request through gui::dialogs().pickRows, as a single or, when it asks for
// several, a multiple choice with nothing ticked at the start; the rows chosen (at most one for
// a single choice), ascending.
std::vector<int64_t> ALTLISTA(QWidget* oOwner, gui::PickRequest request);
// ALTLISTAMULTIPLE: the request as a multiple choice with aTicked ticked; the rows, ascending.
std::vector<int64_t> ALTLISTAMULTIPLE(QWidget* oOwner, gui::PickRequest request,
                                      std::vector<int64_t> aTicked);

}  // namespace dialogs
