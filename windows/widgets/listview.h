#pragma once
// The framework's list view: a list in report form whose columns are named C1, C2 ... by
// position, with check boxes as the ticked state, grid lines, full-row selection, and Enter,
// Escape and the keypad's plus and minus handed to the owning dialog before the list's own
// handling. Also the tree-view helpers for items named by a letter and a number.
#include <QTreeWidget>
#include <optional>
#include <string>
#include <vector>

#include "windows/listview.h"

namespace windows {

// A dialog that wants the list view's keys; each receives the list view's caption.
class ListViewOwner {
  public:
    virtual ~ListViewOwner() = default;
    virtual void ENTER(const std::string& /*cCaption*/) {}
    virtual void ESCAPE(const std::string& /*cCaption*/) {}
    virtual void MAS(const std::string& /*cCaption*/) {}
    virtual void MENOS(const std::string& /*cCaption*/) {}
};

// The list view of the framework: a report list with named columns and check boxes.
class JLISTVIEW : public QTreeWidget {
  public:
    explicit JLISTVIEW(QWidget* oOwner);
    // A list view in the place of a dialog resource's list control, which it replaces.
    static JLISTVIEW* replace(QWidget* control);

    // First call: the columns, grid lines and full-row selection; later calls only empty the
    // list (and answer false, the NIL of a repeated call).
    bool CABECERAS(const std::vector<ListColumn>& aCols);
    void BORRACABECERAS();
    void NUEVOREGISTRO(const std::vector<std::string>& aValues,
                       std::optional<bool> lSelected = std::nullopt, bool lChecked = false);
    void SELECCIONA(int nItem);
    int UNSELECCIONADO() const;
    std::vector<int> ASELECCIONADOS() const;
    std::vector<int> AMARCADOS() const;
    void CHECKBOXES(bool lOn);
    void GRID(bool lOn) { SETEXTENDEDSTYLE(LVS_GRID, lOn); }
    void TODALAFILA(bool lOn) { SETEXTENDEDSTYLE(LVS_FULLROW, lOn); }
    void SETEXTENDEDSTYLE(int kStyle, bool lEnable = true);
    int extendedStyle() const { return style_; }
    // The column (from 1) under a point in the owner's coordinates; 0 when no item is there.
    int GETCOLUMNATPOSITION(const QPoint& oPoint) const;
    void XMCABECERAS() const;

    bool LYACABECERAS = false;
    // The n-th value (from 1) of item nItem (from 1), CP1252.
    std::string value(int nItem, int n) const;

  protected:
    bool event(QEvent* e) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

  private:
    // Shows the column's caption, shortened with "..." when the column is too narrow for it.
    void fitCaption(int column);
    std::vector<ListColumn> columns_;
    bool checkBoxes_ = false;
    int style_ = 0;
};

// The first child of the tree item named `name`, null when there is none.
QTreeWidgetItem* GETCHILDITEM(const QTreeWidget* tree, const std::string& name);
// Names a tree item (the name GETCHILDITEM and NUMERO read).
void setTreeItemName(QTreeWidgetItem* item, const std::string& name);
std::string treeItemName(const QTreeWidgetItem* item);
// The number in the item's name after its first character.
int NUMERO(const QTreeWidgetItem* item);

}  // namespace windows
