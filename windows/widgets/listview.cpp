/*
 * Builds a report list on QTreeWidget and adds name lookups for tree items. CABECERAS must come
 * first: it stores the columns, from which rows take their number of cells and captions their full
 * text, and it stays in force until BORRACABECERAS. Items and columns are numbered from 1 for
 * callers and from 0 inside Qt, so the methods convert at the border. The style bits in style_
 * drive check boxes, selection and the grid lines painted over each row.
 */
#include "windows/widgets/listview.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

#include "common/messages.h"
#include "platform/gui/widgets/take_place.h"
#include "platform/gui/widgets/text.h"

namespace windows {

namespace {
// A data role of its own, so names of header columns and tree items never show as text.
constexpr int kNameRole = Qt::UserRole + 1;
}

JLISTVIEW::JLISTVIEW(QWidget* oOwner) : QTreeWidget(oOwner) {
    setRootIsDecorated(false);
    // SELECCIONA also counts on this: it takes the first row's height as that of all rows.
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setColumnCount(0);
    header()->setSectionsClickable(false);
    header()->setStretchLastSection(false);
    // Captions are shortened to fit, so each change of a column's width has to work them out
    // again.
    connect(header(), &QHeaderView::sectionResized, this,
            [this](int column, int, int) { fitCaption(column); });
    setSelectionBehavior(QAbstractItemView::SelectItems);
}

JLISTVIEW* JLISTVIEW::replace(QWidget* control) {
    auto* list = new JLISTVIEW(control->parentWidget());
    // Takes the control's place in the stacking order, which works because both have the same
    // parent.
    list->stackUnder(control);
    gui::takePlace(control, list);
    return list;
}

bool JLISTVIEW::CABECERAS(const std::vector<ListColumn>& aCols) {
    if (LYACABECERAS) {
        // Removes the rows only; the header and the columns stay, and the new aCols is ignored.
        clear();
        return false;
    }
    LYACABECERAS = true;
    // Stored before the widths are set, since setColumnWidth can trigger fitCaption, which reads
    // the captions from here.
    columns_ = aCols;
    setColumnCount(static_cast<int>(aCols.size()));
    QStringList captions;
    for (const ListColumn& c : aCols)
        captions << gui::toQt(c.caption);
    setHeaderLabels(captions);
    const int chars = fontMetrics().averageCharWidth();
    for (size_t i = 0; i < aCols.size(); ++i) {
        const int col = static_cast<int>(i);
        // Widths come in characters: 10 characters averaging 7 pixels give 10 * 7 + 8 = 78 pixels.
        setColumnWidth(col, aCols[i].width * chars + 8);
        // 1 means right and 2 centred; anything else stays left.
        Qt::Alignment align = Qt::AlignLeft;
        if (aCols[i].align == 1) align = Qt::AlignRight;
        if (aCols[i].align == 2) align = Qt::AlignHCenter;
        headerItem()->setTextAlignment(col, align | Qt::AlignVCenter);
        headerItem()->setData(col, kNameRole, QString::fromStdString(listColumnName(col + 1)));
        // Called directly as well, because no resize signal comes when the column already had this
        // width.
        fitCaption(col);
    }
    GRID(true);
    TODALAFILA(true);
    return true;
}

void JLISTVIEW::BORRACABECERAS() {
    clear();
    setColumnCount(0);
    columns_.clear();
    // Lets the next CABECERAS set up columns again. The style bits are kept.
    LYACABECERAS = false;
}

void JLISTVIEW::NUEVOREGISTRO(const std::vector<std::string>& aValues,
                              std::optional<bool> lSelected, bool lChecked) {
    auto* item = new QTreeWidgetItem(this);
    // Values beyond the last column are dropped, and columns without a value stay blank.
    const size_t n = std::min(aValues.size(), columns_.size());
    for (size_t i = 0; i < n; ++i) {
        const int col = static_cast<int>(i);
        item->setText(col, gui::toQt(aValues[i]));
        item->setData(col, Qt::TextAlignmentRole, headerItem()->data(col, Qt::TextAlignmentRole));
    }
    // Setting any check state makes a box appear, so it is set only while boxes are on.
    if (checkBoxes_) item->setCheckState(0, lChecked ? Qt::Checked : Qt::Unchecked);
    // Without lSelected the selection is left alone.
    if (lSelected) item->setSelected(*lSelected);
}

std::string JLISTVIEW::value(int nItem, int n) const {
    const QTreeWidgetItem* item = topLevelItem(nItem - 1);
    // An item number outside the list gives an empty text.
    return item ? gui::fromQt(item->text(n - 1)) : std::string();
}

void JLISTVIEW::SELECCIONA(int nItem) {
    const QModelIndex first = model()->index(0, 0);
    const int row = first.isValid() ? std::max(1, visualRect(first).height()) : 1;
    // Passes the number of whole rows that fit: a viewport of 200 pixels with rows of 17 holds 11.
    // The lower bounds of 1 avoid a division by zero and a page of no rows when the list is empty
    // or very low.
    const auto target =
        listSelectTarget(nItem, topLevelItemCount(), std::max(1, viewport()->height() / row));
    if (!target) return;
    QTreeWidgetItem* item = topLevelItem(target->item - 1);
    scrollToItem(item, QAbstractItemView::EnsureVisible);
    // The second scroll brings the row given as bottom into view too, after the item itself.
    scrollToItem(topLevelItem(target->bottom - 1), QAbstractItemView::EnsureVisible);
    // NoUpdate moves only the current item; the selection is made by the next line.
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    item->setSelected(true);
}

int JLISTVIEW::UNSELECCIONADO() const {
    const auto all = ASELECCIONADOS();
    // The lowest-numbered selected item, or 0 when none is, whatever the order of selecting.
    return all.empty() ? 0 : all.front();
}

std::vector<int> JLISTVIEW::ASELECCIONADOS() const {
    std::vector<int> out;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected()) out.push_back(i + 1);
    return out;
}

std::vector<int> JLISTVIEW::AMARCADOS() const {
    std::vector<int> out;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QVariant state = topLevelItem(i)->data(0, Qt::CheckStateRole);
        // An item without a box has no state at all, so it is not counted.
        if (state.isValid() && state.toInt() == Qt::Checked) out.push_back(i + 1);
    }
    return out;
}

void JLISTVIEW::CHECKBOXES(bool lOn) {
    SETEXTENDEDSTYLE(LVS_CHECKBOXES, lOn);
}

void JLISTVIEW::SETEXTENDEDSTYLE(int kStyle, bool lEnable) {
    style_ = lEnable ? (style_ | kStyle) : (style_ & ~kStyle);
    const bool checks = style_ & LVS_CHECKBOXES;
    // Boxes are rewritten only on a real change: turning them on again keeps the ticks, but
    // turning them off and on clears them.
    if (checks != checkBoxes_) {
        checkBoxes_ = checks;
        // Every item takes the unticked state picture, or loses its box.
        for (int i = 0; i < topLevelItemCount(); ++i) {
            if (checks)
                topLevelItem(i)->setCheckState(0, Qt::Unchecked);
            else
                topLevelItem(i)->setData(0, Qt::CheckStateRole, QVariant());
        }
    }
    setSelectionBehavior((style_ & LVS_FULLROW) ? QAbstractItemView::SelectRows
                                                : QAbstractItemView::SelectItems);
    // Grid lines are painted in drawRow, so a change of style shows only after a repaint.
    viewport()->update();
}

int JLISTVIEW::GETCOLUMNATPOSITION(const QPoint& oPoint) const {
    const QWidget* owner = parentWidget() ? parentWidget() : this;
    // The header lies outside the viewport, so a point on it gives 0, as does one below the last
    // item.
    const QPoint p = viewport()->mapFrom(owner, oPoint);
    if (!viewport()->rect().contains(p) || !itemAt(p)) return 0;
    const int col = columnAt(p.x());
    return col < 0 ? 0 : col + 1;
}

void JLISTVIEW::fitCaption(int column) {
    // Resize signals can also come for columns that CABECERAS has not described.
    if (column < 0 || column >= static_cast<int>(columns_.size())) return;
    // The window system's header ends a caption wider than its column in "..."; Qt's (before
    // 6.5) only clips it, so a right-aligned "N\xFAmero" would read "\xFAmero".
    const QString caption = gui::toQt(columns_[static_cast<size_t>(column)].caption);
    // The header leaves a margin on both sides of the text, so both are taken off.
    const int room =
        columnWidth(column) - 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header());
    const QString shown = header()->fontMetrics().elidedText(caption, Qt::ElideRight, room);
    headerItem()->setText(column, shown);
    // The full caption becomes the tip only when it was shortened.
    headerItem()->setToolTip(column, shown == caption ? QString() : caption);
}

void JLISTVIEW::XMCABECERAS() const {
    std::vector<ListColumn> shown;
    // Takes the stored caption, since the header's text may be shortened. A column without a
    // stored description shows its header text and width 0.
    for (int i = 0; i < columnCount(); ++i)
        shown.push_back({i < static_cast<int>(columns_.size()) ? columns_[i].caption
                                                               : gui::fromQt(headerItem()->text(i)),
                         i < static_cast<int>(columns_.size()) ? columns_[i].width : 0,
                         std::nullopt});
    MENSAJE(nullptr, listColumnListing(shown));
}

bool JLISTVIEW::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        const bool keypad = key->modifiers() & Qt::KeypadModifier;
        ListViewOwner* owner = nullptr;
        // Finds the nearest ancestor that is a ListViewOwner, so the list may sit inside other
        // widgets of the dialog.
        for (QWidget* w = parentWidget(); w && !owner; w = w->parentWidget())
            owner = dynamic_cast<ListViewOwner*>(w);
        if (owner) {
            const std::string caption = gui::fromQt(windowTitle());
            switch (key->key()) {
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    owner->ENTER(caption);
                    break;
                case Qt::Key_Escape:
                    owner->ESCAPE(caption);
                    break;
                case Qt::Key_Plus:
                    // Only the keypad's plus and minus reach the owner; those of the main keys are
                    // left to the list.
                    if (keypad) owner->MAS(caption);
                    break;
                case Qt::Key_Minus:
                    if (keypad) owner->MENOS(caption);
                    break;
                default:
                    break;
            }
        }
    }
    // The key goes on to the list even after the owner has had it, so an owner's handler must not
    // delete the list outright.
    return QTreeWidget::event(e);
}

void JLISTVIEW::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    // The row is painted first, so that the lines lie over its background and selection.
    QTreeWidget::drawRow(painter, option, index);
    if (!(style_ & LVS_GRID)) return;
    painter->save();
    painter->setPen(QColor(192, 192, 192));
    const QRect r = option.rect;
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    for (int c = 0; c < columnCount(); ++c) {
        // The last pixel inside the column: one starting at 0 and 78 wide gets its line at 77.
        const int x = columnViewportPosition(c) + columnWidth(c) - 1;
        painter->drawLine(x, r.top(), x, r.bottom());
    }
    painter->restore();
}

// Searches the whole tree in order, ignoring case. The first match decides: if it has no children
// the answer is null, even when a later item has the same name.
QTreeWidgetItem* GETCHILDITEM(const QTreeWidget* tree, const std::string& name) {
    const QString wanted = QString::fromStdString(name);
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        if ((*it)->data(0, kNameRole).toString().compare(wanted, Qt::CaseInsensitive) == 0)
            return (*it)->childCount() ? (*it)->child(0) : nullptr;
    return nullptr;
}

void setTreeItemName(QTreeWidgetItem* item, const std::string& name) {
    item->setData(0, kNameRole, QString::fromStdString(name));
}

std::string treeItemName(const QTreeWidgetItem* item) {
    return item ? item->data(0, kNameRole).toString().toStdString() : std::string();
}

int NUMERO(const QTreeWidgetItem* item) {
    // A null item is read as an empty name before the number is taken.
    return treeItemNumber(treeItemName(item));
}

}  // namespace windows
