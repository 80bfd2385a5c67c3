/*
 * Shows rows in a modal list near the pointer and returns the numbers of those chosen. SETUP fills
 * list_, the model that holds the table and the choice, and then derives the window's size from
 * the grid's columns, so it has to run before exec. While the dialog runs, the grid reports keys
 * and clicks through the GRID callbacks, which change list_, move its current row or end the
 * dialog through TERMINA.
 */
#include "dialogs/widgets/pick_list.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QPushButton>

#include "common/messages.h"
#include "common/texts.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/widgets/text.h"
#include "startup/widgets/window_position.h"
#include "windows/widgets/grid.h"

namespace dialogs {

namespace {

constexpr int kButtonId = 200;
constexpr int kButtonHeight = 24;

// Read anew for each dialog, so a changed screen or work area is taken into account. The values
// are positional and must keep the order of PickMetrics' fields.
PickMetrics metricsNow() {
    const gui::SystemMetrics s = gui::dialogs().screenMetrics();
    return {s.screenWidth,   s.workAreaWidth, s.workAreaHeight,
            s.captionHeight, s.dialogFrameX,  s.dialogFrameY};
}

}  // namespace

VALTLISTA::VALTLISTA(QWidget* oOwner) : QDialog(oOwner) {
    setObjectName("VALTLISTA");
    setWindowTitle("Dialog Caption");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    // The resource's first size, 263 x 132 dialog units of MS Sans Serif 8.
    resize(395, 215);
    grid_ = new windows::JGRIDE(this, rect(), "DLV");
    grid_->setOwner(this);
}

void VALTLISTA::SETUP(const gui::PickRequest& request) {
    list_.SETUP(request);
    // Before the size: the caption must fit the title bar.
    setWindowTitle(gui::toQt(request.caption));
    SETUPVIDEO();
}

// The order matters: the grid must have its font, columns and scroll setting before its ANCHURA is
// used for the window width, and the window must have its place before the grid is sized.
void VALTLISTA::SETUPVIDEO() {
    const bool multiple = list_.multiple();
    grid_->core().ASSIGNFONT("Arial", 9, false, false);
    const int u = grid_->core().TAM10X();
    const rt::Value& defs = list_.columnDefinitions();
    rt::Value display = rt::Value::array();
    // Builds {column, pixel width} pairs, counting from 1. A definition of 20 with u at 65 gives
    // 20 * 65 / 10 + 3 = 133; multiplying before dividing keeps the precision.
    for (size_t c = 1; c <= defs.len(); ++c)
        display.add(rt::Value::array(
            {static_cast<int64_t>(c), static_cast<int64_t>(defs[c][3].asInt() * u / 10 + 3)}));

    const PickMetrics m = metricsNow();
    const PickHeight h = pickHeight(m, list_.rowCount(), multiple);

    grid_->core().COLORTEXTO = PickList::kTextColour;
    grid_->core().COLORFONDO(PickList::kBackColour);
    grid_->core().COLORTEXTOCA = PickList::kBackColour;
    grid_->core().COLORFONDOCA = PickList::kTextColour;
    grid_->SETUP(&list_.table(), defs, display);
    grid_->SIEDITABLE = multiple;
    grid_->core().SIMARCOCOL = multiple;
    grid_->core().SIPREGUNTACOLOR = multiple;
    grid_->core().SISCROLL = h.scroll;
    grid_->core().SITAMCOLUMNAS = false;
    grid_->core().SIMOVCOLUMNAS = false;
    grid_->TAMCABECERA = 0;
    grid_->TAMFILA = 20;

    const int caption =
        QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(windowTitle());
    const int width = pickWidth(m, grid_->core().ANCHURA(), caption);
    // A position given through setPointer wins over the mouse, provided it is set before SETUP.
    const QPoint pointer = pointer_.value_or(QCursor::pos());
    const PickOrigin o = pickOrigin(m, multiple, width, h.height, pointer.x(), pointer.y());
    startup::WindowPosition pos{o.x, o.y, width, h.height};
    PONPOSWINDOW(this, pos);
    grid_->setGeometry(rect());
    // resizeEvent skips this call while the dialog is hidden, so the first sizing is done here.
    grid_->SETUPSIZE();

    if (multiple) {
        // The height so far covers the rows only, so the window grows by the button's 24 pixels:
        // 300 becomes 324. The client height is read after that growth to put the button at the
        // very bottom.
        pos.height += kButtonHeight;
        PONPOSWINDOW(this, pos);
        const int client = height();
        button_ = new QPushButton("&Aceptar", this);
        button_->setObjectName(QString::number(kButtonId));
        button_->setFlat(true);
        button_->setGeometry(0, client - kButtonHeight, width - (2 * m.frameWidth + 2),
                             kButtonHeight);
        button_->show();
        connect(button_, &QPushButton::clicked, this, [this] { TERMINA(true); });
    }
}

// Until button_ exists the grid takes the full height. Afterwards a client height of 324 leaves it
// 300, so button and grid do not overlap.
void VALTLISTA::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // The grid fills the dialog, above the button in multiple-choice mode.
    grid_->setGeometry(0, 0, width(), height() - (button_ ? kButtonHeight : 0));
    if (isVisible()) grid_->SETUPSIZE();
}

// The choice is stored before done() ends the loop, because showPickList reads it as soon as exec
// returns. The current row goes along for either kind of list.
void VALTLISTA::TERMINA(bool lAccept) {
    list_.TERMINA(lAccept, grid_->core().page().GETCURREC());
    done(lAccept ? QDialog::Accepted : QDialog::Rejected);
}

// Keys other than Return and Escape are also answered with true, without any action here.
bool VALTLISTA::GRIDTECLACONTROL(const rt::Symbol&, int nKey) {
    if (nKey == windows::VK_RETURN) TERMINA(true);
    if (nKey == windows::VK_ESCAPE) TERMINA(false);
    return true;
}

void VALTLISTA::toggleCurrent() {
    list_.toggle(grid_->core().page().GETCURREC());
    grid_->core().page().REFRESCACROW();
}

bool VALTLISTA::GRIDDOBLECLICK(const rt::Symbol&) {
    if (list_.multiple())
        toggleCurrent();
    else
        TERMINA(true);
    return true;
}

bool VALTLISTA::GRIDBOTONDERECHO(const rt::Symbol&) {
    if (PREGUNTA(this, common::texts::VARIOS("ALTLISTA_SI_ELIGE"))) TERMINA(true);
    return true;
}

bool VALTLISTA::GRIDTECLAPULSADA(const rt::Symbol&, int nChar,
                                 const std::optional<windows::TypedCell>&) {
    // In multiple choice the space bar ticks the row, so it cannot be a search character; in
    // single choice it goes to the search like any other.
    if (list_.multiple() && nChar == ' ') {
        toggleCurrent();
        return true;
    }
    const int64_t found = list_.search(nChar, grid_->core().page().GETCURREC());
    // A result of 0 means no match and leaves the current row where it is. Otherwise the table
    // moves first, so that the refresh starts from the new row.
    if (found > 0) {
        list_.table().GOTO(found);
        grid_->REFRESH(3);
    }
    return true;
}

void VALTLISTA::GRIDPONVALOR(const rt::Symbol&, int64_t nRecno, const rt::Value& symField,
                             const rt::Value& xValue) {
    list_.PONVALOR(nRecno, symField, xValue);
}

std::optional<bool> VALTLISTA::GRIDSIEDITAMOS(const rt::Symbol&, int64_t, const rt::Value&) {
    return grid_->core().edit().startingKey != windows::VK_RETURN;
}

void VALTLISTA::GRIDPREGUNTACOLOR(const rt::Symbol&, bool lCurrentRow,
                                  windows::RowColours& colours) {
    // No row number is passed, so the table must already stand on the row being coloured. The type
    // is tested before the value because column 1 need not be logical. The current row keeps its
    // own colours even when ticked.
    if (!lCurrentRow && list_.table().FIELDGET(1).isLogical() &&
        list_.table().FIELDGET(1).asLogical())
        colours.TMPCOLORFONDO = PickList::kTickedRowColour;
}

std::vector<int64_t> showPickList(QWidget* oOwner, const gui::PickRequest& request) {
    if (request.rows.empty()) return {};
    VALTLISTA dialog(oOwner);
    dialog.SETUP(request);
    dialog.exec();
    return dialog.RESULTADO();
}

}  // namespace dialogs
