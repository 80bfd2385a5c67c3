/*
 * Lets the user reorder rows with four buttons while two structures are kept in step: the visible
 * list and core_, which tracks the order. Rows enter both through NUEVOREGISTRO, and each button
 * goes through moveSelected, which asks core_ first and moves the list item only if core_ gives a
 * new position. On saving, the result is taken from core_, not read back from the list.
 */
#include "windows/widgets/reorder.h"

#include <QApplication>
#include <QPushButton>

#include "common/dialog_result.h"
#include "controls/widgets/images/pictures.h"

namespace windows {

gui::DialogResource reorderResource() {
    gui::DialogResource r;
    r.name = "VORDENAR";
    r.width = 372;
    r.height = 286;
    r.font = {"MS Shell Dlg", 8};
    r.backColor = gui::rgb(0, 128, 192);
    auto button = [](int id, const char* name, const char* caption, int y, int h) {
        return gui::ControlResource{
            id, gui::ControlKind::PictureButton, name, caption, 344, y, 22, h, 0, {}, {}, {}};
    };
    r.controls = {
        {100, gui::ControlKind::ListView, "LV", "", 6, 7, 335, 276, 0, {}, {}, {}},
        button(101, "PRIMERO", "Primero", 20, 18),
        button(102, "ANTERIOR", "Anterior", 45, 19),
        button(103, "SIGUIENTE", "Siguiente", 70, 19),
        button(104, "ULTIMO", "Ultimo", 95, 18),
    };
    return r;
}

VORDENAR::VORDENAR(QWidget* oOwner) : JDDW(oOwner, reorderResource()) {
    list_ = JLISTVIEW::replace(control("LV"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The dialog's brush is for the dialog; the list keeps the usual look.
    list_->setPalette(QApplication::palette(list_));
    // replace was given only the old widget, so the map entry is renewed here for lookups by name
    // to find the new list.
    controls_["LV"] = list_;
    struct Button {
        const char* name;
        QPixmap picture;
        void (VORDENAR::*run)();
    } buttons[] = {{"PRIMERO", controls::BMPARRIBAINICIO(), &VORDENAR::PRIMERO},
                   {"ANTERIOR", controls::BMPARRIBA(), &VORDENAR::ANTERIOR},
                   {"SIGUIENTE", controls::BMPABAJO(), &VORDENAR::SIGUIENTE},
                   {"ULTIMO", controls::BMPABAJOFINAL(), &VORDENAR::ULTIMO}};
    for (const Button& b : buttons) {
        auto* push = qobject_cast<QPushButton*>(control(b.name));
        if (!push) continue;
        // The caption has to be copied to the tip before the next line clears it.
        push->setToolTip(push->text());
        push->setText(QString());
        push->setIcon(QIcon(b.picture));
        push->setFocusPolicy(Qt::NoFocus);
        // run is copied into the lambda because the buttons array is gone once the constructor
        // returns.
        connect(push, &QPushButton::clicked, this, [this, run = b.run] { (this->*run)(); });
    }
    setWindowTitle(QString());
    setObjectName("VORDENAR");
    POSTINIT();
}

void VORDENAR::POSTINIT() {
    GR_LIMPIA();
    core_.clear();
}

VORDENAR& VORDENAR::CABECERAS(const std::vector<ListColumn>& aCols) {
    list_->CABECERAS(aCols);
    return *this;
}

VORDENAR& VORDENAR::NUEVOREGISTRO(const std::vector<std::string>& aValues) {
    const int n = core_.add();
    list_->NUEVOREGISTRO(aValues, n == 1);
    // NoUpdate makes the row current without touching the selection.
    if (n == 1) list_->setCurrentItem(list_->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    return *this;
}

void VORDENAR::moveSelected(ReorderMove m) {
    list_->setFocus();
    const int n = list_->UNSELECCIONADO();
    if (n == 0) return;
    const auto to = core_.move(m, n);
    if (!to) return;
    // Positions from core_ and the list count from 1, Qt's from 0. Moving row 2 to 3 takes index 1
    // out and inserts at index 2 of the shortened list, which is the third place, so no correction
    // is needed for the removed row.
    QTreeWidgetItem* item = list_->takeTopLevelItem(n - 1);
    list_->insertTopLevelItem(*to - 1, item);
    list_->clearSelection();
    item->setSelected(true);
    list_->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    list_->scrollToItem(item);
}

void VORDENAR::_GRABADATOS() {
    const auto changed = core_.result();
    // With no change GR_DATOS is left as it was, so the caller can tell that there is nothing to
    // store.
    if (!changed) return;
    rt::Array copy;
    for (int32_t v : *changed)
        copy.push_back(rt::Value(v));
    GR_DATOS = rt::Value::arrayOf(std::move(copy));
}

}  // namespace windows
