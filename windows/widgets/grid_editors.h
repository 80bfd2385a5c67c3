#pragma once
// The grid's cell editors: MDPROPSLE, a borderless masked edit over a text cell, and MDPROPCB, a
// drop-down list over a choice cell. Leaving one posts the end of the edit to the grid (Enter,
// Tab, Esc, Up and Down in the edit, focus loss) and then handles nothing itself.
#include <QComboBox>

#include "controls/widgets/edit/masked_text.h"
#include "platform/runtime/value.h"

namespace windows {

class JGRIDE;

// What both editors share: the two flags and the posting.
class EditorLock {
  public:
    bool locked() const { return locked_; }
    void SETLOCK() { locked_ = true; }

  protected:
    // Posts WM_GRIDFINEDICION to the grid and locks the editor.
    void postEnd(JGRIDE* grid, int wParam, int lParam);
    // A focus loss posts an end, once: it keeps the value when the person moved to another
    // control of the same window, and discards it otherwise.
    void postFocusLoss(JGRIDE* grid);

  private:
    bool locked_ = false;
    bool postedOnFocusLoss_ = false;
};

// The grid's editor of a text cell: a borderless masked edit over the cell.
class MDPROPSLE : public controls::RUNDELSLE, public EditorLock {
  public:
    MDPROPSLE(JGRIDE* grid, const QRect& r);
    bool DISPATCH(QEvent* e) override;

  private:
    JGRIDE* grid_;
};

// The grid's editor of a choice cell: a drop-down list over the cell.
class MDPROPCB : public QComboBox, public EditorLock {
  public:
    MDPROPCB(JGRIDE* grid, const QRect& r);
    // Fills the list from {shown text, stored value} pairs.
    void FILLUSING(const rt::Value& pairs);
    // Chooses the pair whose stored value equals v (texts compared without trailing blanks).
    void setStoredValue(const rt::Value& v);
    // 1-based number of the chosen pair; 0 when none.
    int CURRENTITEMNO() const { return currentIndex() + 1; }
    // The stored value of the chosen pair; nothing when no valid pair is chosen.
    std::optional<rt::Value> storedValue() const;

  protected:
    bool event(QEvent* e) override;

  private:
    JGRIDE* grid_;
    rt::Value pairs_;
};

}  // namespace windows
