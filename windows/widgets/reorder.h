#pragma once
// The general dialog for putting rows in order: the caller fills it in the current order, the
// person moves the selected row to the top, up, down or to the end, and on acceptance the
// dialog result holds the rows' starting positions in their new order, only when it changed.
#include <string>
#include <vector>

#include "windows/reorder.h"
#include "windows/widgets/data_dialog.h"
#include "windows/widgets/listview.h"

class QPushButton;

namespace windows {

// The dialog in which the user puts a list of rows in a new order.
class VORDENAR : public JDDW {
  public:
    explicit VORDENAR(QWidget* oOwner);

    // Clears the dialog result and the order.
    void POSTINIT();
    VORDENAR& CABECERAS(const std::vector<ListColumn>& aCols);
    // One row at the end; only the first row starts selected.
    VORDENAR& NUEVOREGISTRO(const std::vector<std::string>& aValues);
    void PRIMERO() { moveSelected(ReorderMove::First); }
    void ANTERIOR() { moveSelected(ReorderMove::Up); }
    void SIGUIENTE() { moveSelected(ReorderMove::Down); }
    void ULTIMO() { moveSelected(ReorderMove::Last); }

    JLISTVIEW* LV() const { return list_; }
    const std::vector<int32_t>& order() const { return core_.order(); }

  protected:
    void _GRABADATOS() override;

  private:
    void moveSelected(ReorderMove m);
    JLISTVIEW* list_ = nullptr;
    ReorderCore core_;
};

// The dialog's resource "vOrdenar".
gui::DialogResource reorderResource();

}  // namespace windows
