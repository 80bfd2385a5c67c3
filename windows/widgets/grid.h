#pragma once
// JGRIDE: the own-drawn editable grid as a widget. A custom-painted QAbstractScrollArea around
// the headless GridCore: it paints the core onto a canvas, turns Qt's keys, mouse, wheel and
// focus into the core's handlers, drives the area's vertical scroll bar (no tracking: only the
// thumb's release reads a page) and hosts the cell editors.
#include <QAbstractScrollArea>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <memory>
#include <vector>

#include "windows/grid.h"

namespace windows {

class JGRIDE;
class MDPROPSLE;
class MDPROPCB;

// WM_GRIDFINEDICION, posted by a cell editor to its grid: wParam 1 keeps the value, lParam
// where the cursor goes next; focusTo, the control the person moved to, keeps the focus.
class GridEndEditEvent : public QEvent {
  public:
    static QEvent::Type eventType();
    GridEndEditEvent(int wParam, int lParam, QWidget* focusTo = nullptr)
        : QEvent(eventType()), wParam(wParam), lParam(lParam), focusTo(focusTo) {}
    int wParam;
    int lParam;
    QPointer<QWidget> focusTo;
};

// The grid's vertical scroll bar: the arrows scroll under a cursor that keeps its screen row,
// the thumb does nothing while dragged and reads a page when released.
class JGRIDVSBAR : public QScrollBar {
  public:
    explicit JGRIDVSBAR(JGRIDE* grid);

  private:
    void DISPATCH(int action);
    JGRIDE* grid_;
};

// The configuration button: a left press goes to the grid's BTMIRARCONF and no further.
class JGRIDPUSHBUTTON : public QPushButton {
  public:
    explicit JGRIDPUSHBUTTON(JGRIDE* grid);

  protected:
    void mousePressEvent(QMouseEvent* e) override;

  private:
    JGRIDE* grid_;
};

// The core is no part of the widget's public face: callers reach the grid's state and rules
// through core(), and find here only the few calls every owner makes to set up and run its grid.
// Grids made for one window (subclasses) use the core as their own.
class JGRIDE : public QAbstractScrollArea, private GridView, protected GridCore {
  public:
    // A new grid at a position and size in its owner; `name` is NOMBREGRID.
    JGRIDE(QWidget* owner, const QRect& geometry, std::string name = "GRID");
    // A grid over a placeholder of the owner's layout, taking its place, geometry and name.
    static JGRIDE* overPlaceholder(QWidget* placeholder);
    ~JGRIDE() override;

    // The open editors, for tests.
    MDPROPSLE* textEditor() const;
    MDPROPCB* listEditor() const;
    JGRIDPUSHBUTTON* BOTONCONF() const { return confButton_; }
    JGRIDVSBAR* BARRAVERTICAL() const { return bar_; }
    // Lets the window go, its editors and controls with it.
    void DESTROY();

    // Virtual-key code of a Qt key; 0 when the grid knows none.
    static int virtualKey(const QKeyEvent& e);

    // The headless grid this widget shows.
    GridCore& core() { return *this; }
    const GridCore& core() const { return *this; }
    // What an owner sets before SETUP, and the calls that set up and run the grid.
    using GridCore::PONDB;
    using GridCore::REFRESH;
    using GridCore::setOwner;
    using GridCore::SETUP;
    using GridCore::SETUPSIZE;
    using GridCore::SIEDITABLE;
    using GridCore::STOPEDIT;
    using GridCore::TAMCABECERA;
    using GridCore::TAMFILA;

  protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // Every event runs through the standard error handler: a damaged table shows its error
    // and the grid goes on.
    bool event(QEvent* e) override;
    // The grid's own messages: the end of a cell edit, and Tab kept from the focus chain.
    virtual bool DISPATCH(QEvent* e);
    bool viewportEvent(QEvent* e) override;
    void scrollContentsBy(int, int) override {}
    bool focusNextPrevChild(bool) override { return false; }

  private:
    // GridView.
    int controlWidth() const override;
    int controlHeight() const override;
    int scrollBarWidth() const override;
    int textWidth(std::string_view text) const override;
    int logicalDpiY() const override;
    void invalidate() override;
    void invalidateRect(const GridRect& r) override;
    void updateNow() override;
    void takeFocus() override;
    void createScrollBar(bool withConfigurationButton) override;
    void setScrollRange(int minimum, int maximum) override;
    void setScrollPos(int position) override;
    void captureMouse(bool) override {}
    void showDragFeedback(const std::vector<GridRect>& strokes) override;
    bool openTextEditor(const GridRect& r, const rt::Value& fieldSpec, const std::string& text,
                        int startingKey) override;
    bool openListEditor(const GridRect& r, const rt::Value& choices, const rt::Value& current,
                        int startingKey) override;
    std::optional<rt::Value> editorValue() override;
    void lockEditor() override;
    void destroyEditor() override;

    // The grid's font as Qt makes it, for the editors over its cells.
    QFont gridFont() const;

    QPointer<QWidget> editor_;
    JGRIDVSBAR* bar_ = nullptr;
    JGRIDPUSHBUTTON* confButton_ = nullptr;
};

// Delivers the editor's pending events now, so it has finished its creation and focus before a
// key reaches it (SYSREFRESHMSG).
void SYSREFRESHMSG(QWidget* w);
// Types the CP1252 character nChar into w after its pending events; false when nothing types it.
bool __SENDKEY(QWidget* w, int nChar);

}  // namespace windows
