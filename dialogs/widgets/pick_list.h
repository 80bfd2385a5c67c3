#pragma once
// VALTLISTA: the modal pick list beside the pointer, over the headless PickList, and how the
// program's dialog service shows it for a pick request.
#include <QDialog>
#include <QPointer>

#include "dialogs/pick_list.h"
#include "windows/grid.h"

class QPushButton;

namespace windows {
class JGRIDE;
}

namespace dialogs {

// The pick list: a modal list beside the pointer to choose one row or several.
class VALTLISTA : public QDialog, public windows::GridOwner {
  public:
    explicit VALTLISTA(QWidget* oOwner);

    // Builds the rows table and the grid, sizes and places the dialog and sets the caption.
    void SETUP(const gui::PickRequest& request);
    // Ends the dialog, storing the choice when lAccept.
    void TERMINA(bool lAccept);
    // The choice: the chosen row numbers, ascending; empty for none.
    std::vector<int64_t> RESULTADO() { return list_.RESULTADO(); }

    windows::JGRIDE* grid() const { return grid_; }
    QPushButton* acceptButton() const { return button_; }
    PickList& list() { return list_; }
    // The pointer position the dialog is placed beside; the mouse's by default.
    void setPointer(QPoint p) { pointer_ = p; }

    // Grid events.
    bool GRIDTECLACONTROL(const rt::Symbol& grid, int nKey) override;
    bool GRIDDOBLECLICK(const rt::Symbol& grid) override;
    bool GRIDBOTONDERECHO(const rt::Symbol& grid) override;
    bool GRIDTECLAPULSADA(const rt::Symbol& grid, int nChar,
                          const std::optional<windows::TypedCell>& cell) override;
    void GRIDPONVALOR(const rt::Symbol& grid, int64_t nRecno, const rt::Value& symField,
                      const rt::Value& xValue) override;
    // Enter never edits the tick: the grid hands it on as a control key, which accepts.
    std::optional<bool> GRIDSIEDITAMOS(const rt::Symbol& grid, int64_t nRecno,
                                       const rt::Value& symField) override;
    void GRIDPREGUNTACOLOR(const rt::Symbol& grid, bool lCurrentRow,
                           windows::RowColours& colours) override;

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    void SETUPVIDEO();
    void toggleCurrent();

    PickList list_;
    windows::JGRIDE* grid_ = nullptr;
    QPushButton* button_ = nullptr;
    std::optional<QPoint> pointer_;
};

// The program's answer to a pick request (gui::DialogService::pickRows): VALTLISTA shown
// modally, the chosen row numbers, ascending; nothing is shown for a request without rows.
std::vector<int64_t> showPickList(QWidget* oOwner, const gui::PickRequest& request);

}  // namespace dialogs
