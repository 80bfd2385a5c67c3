/*
 * Joins the headless grid core to Qt in both directions. Keys, mouse, wheel and focus go into the
 * core through the event handlers, and the core acts on the widget through the GridView methods. A
 * cell edit begins in openTextEditor or openListEditor, which fill the single editor_ slot; a
 * posted GridEndEditEvent brings its end back to the core through DISPATCH. Scrolling is a loop:
 * the bar passes requests to the core, and setScrollRange and setScrollPos set the bar without
 * signals. event and viewportEvent put the error handler around whatever Qt delivers.
 */
#include "windows/widgets/grid.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include "controls/widgets/images/pictures.h"
#include "platform/gui/error_handler.h"
#include "platform/gui/widgets/font_map.h"
#include "platform/gui/widgets/painter_canvas.h"
#include "platform/gui/widgets/take_place.h"
#include "platform/gui/widgets/text.h"
#include "startup/clll.h"
#include "startup/video.h"
#include "startup/widgets/start.h"
#include "windows/grid_paint.h"
#include "windows/widgets/grid_editors.h"

namespace windows {

QEvent::Type GridEndEditEvent::eventType() {
    // registerEventType hands out a new number at each call, so the first one is kept for the
    // whole run; otherwise posted events would not match the test in DISPATCH.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// GridView stands before GridCore in the list of bases, so the view is already constructed when
// the core receives its reference.
JGRIDE::JGRIDE(QWidget* owner, const QRect& geometry, std::string name)
    : QAbstractScrollArea(owner), GridCore(static_cast<GridView&>(*this)) {
    NOMBREGRID = rt::Symbol{name};
    setObjectName(QString::fromStdString(name));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking Qt sends moves just while a button is held, and MOUSEMOVE would never be
    // reached.
    viewport()->setMouseTracking(true);
    bar_ = new JGRIDVSBAR(this);
    // The scroll area takes ownership of the bar and deletes the one it had. The bar stays hidden
    // until createScrollBar changes the policy.
    setVerticalScrollBar(bar_);
    setGeometry(geometry);
    INIT();
}

JGRIDE* JGRIDE::overPlaceholder(QWidget* placeholder) {
    auto* grid = new JGRIDE(placeholder->parentWidget(), placeholder->geometry(),
                            placeholder->objectName().toUpper().toStdString());
    gui::takePlace(placeholder, grid);
    return grid;
}

JGRIDE::~JGRIDE() = default;

// Gives nullptr both when no editor is open and when the open one is a list, so at most one of
// textEditor and listEditor answers.
MDPROPSLE* JGRIDE::textEditor() const {
    return dynamic_cast<MDPROPSLE*>(editor_.data());
}

MDPROPCB* JGRIDE::listEditor() const {
    return dynamic_cast<MDPROPCB*>(editor_.data());
}

// ---------------------------------------------------------------------------------------------
// Events

void JGRIDE::paintEvent(QPaintEvent* e) {
    QPainter painter(viewport());
    gui::PainterCanvas canvas(painter);
    const QRect r = e->rect();
    // QRect::right() is the last pixel inside, while the core gets an edge just past it: a
    // rectangle at 10 and 20 wide has right() 29 and is passed as 30.
    EXPOSE(*this, canvas, {r.left(), r.top(), r.right() + 1, r.bottom() + 1}, viewport()->width(),
           controlHeight());
}

int JGRIDE::virtualKey(const QKeyEvent& e) {
    const int k = e.key();
    switch (k) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Insert:
            return VK_INSERT;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Space:
            return VK_SPACE;
        default:
            break;
    }
    // The function keys are consecutive in both numberings: F5 gives 0x70 + 4 = 0x74.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 0x70 + (k - Qt::Key_F1);
    // Qt's codes for digits and capital letters are their ASCII codes, as are the virtual keys, so
    // A is 65 in both.
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z)) return k;
    return 0;
}

void JGRIDE::keyPressEvent(QKeyEvent* e) {
    const int vk = virtualKey(*e);
    // Qt reports Shift+Tab as Key_Backtab, which counts as shift here because virtualKey maps both
    // to VK_TAB.
    const bool shift = e->modifiers() & Qt::ShiftModifier || e->key() == Qt::Key_Backtab;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // Printable keys reach the grid as typed characters, as the window system's character
    // message follows the key that the key table leaves alone.
    if (vk != 0 && keyDown(vk, shift, ctrl)) {
        e->accept();
        return;
    }
    const std::string typed = gui::fromQt(e->text());
    // Ctrl combinations are kept out because their text can be a control character: Ctrl+C yields
    // code 3.
    if (!typed.empty() && !ctrl) {
        for (char c : typed)
            charTyped(static_cast<unsigned char>(c));
        e->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

namespace {
MouseButton buttonOf(Qt::MouseButton b) {
    if (b == Qt::LeftButton) return MouseButton::Left;
    if (b == Qt::RightButton) return MouseButton::Right;
    return MouseButton::Other;
}
}  // namespace

void JGRIDE::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    MOUSEBUTTONDOWN(buttonOf(e->button()), p.x(), p.y());
}

// Qt sends an ordinary press and release before the double click, so MOUSEBUTTONDOWN has already
// handled the first click when this runs.
void JGRIDE::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint p = e->position().toPoint();
    MOUSEBUTTONDOUBLECLICK(p.x(), p.y());
}

void JGRIDE::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // Tracking delivers moves with and without buttons. Those with a button held are a drag, and
    // its second argument tells whether the left one is among them.
    if (e->buttons() == Qt::NoButton) {
        MOUSEMOVE(p.x(), p.y());
    } else {
        MOUSEDRAG(p.x(), e->buttons() & Qt::LeftButton);
    }
}

void JGRIDE::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    MOUSEBUTTONUP(buttonOf(e->button()), p.x(), p.y());
}

void JGRIDE::wheelEvent(QWheelEvent* e) {
    // A purely horizontal turn has no y part and leaves the grid where it is.
    if (e->angleDelta().y() == 0) return;
    wheel(e->angleDelta().y(), e->modifiers() & Qt::ControlModifier);
    e->accept();
}

void JGRIDE::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    FOCUSCHANGE(true);
}

void JGRIDE::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    FOCUSCHANGE(false);
}

void JGRIDE::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    BTBARSITUA();
}

bool JGRIDE::event(QEvent* e) {
    // Starts as true so that an event whose handler fails counts as handled and is not offered to
    // the parent.
    bool handled = true;
    gui::guard(this, [&] { handled = DISPATCH(e); });
    return handled;
}

bool JGRIDE::DISPATCH(QEvent* e) {
    if (e->type() == GridEndEditEvent::eventType()) {
        auto* end = static_cast<GridEndEditEvent*>(e);
        edit().WM_GRIDFINEDICION(end->wParam, end->lParam);
        // Done after the edit has ended, so that this focus is the last one set. focusTo is a
        // QPointer and reads as null if the control was destroyed while the event waited in the
        // queue.
        if (end->focusTo && end->focusTo->isVisible()) end->focusTo->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // The grid wants every key, Tab included.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

// Paint and mouse events of the viewport come in here and not through event(), so they need a
// guard of their own.
bool JGRIDE::viewportEvent(QEvent* e) {
    bool handled = true;
    gui::guard(this, [&] { handled = QAbstractScrollArea::viewportEvent(e); });
    return handled;
}

JGRIDVSBAR::JGRIDVSBAR(JGRIDE* grid) : QScrollBar(Qt::Vertical), grid_(grid) {
    setObjectName("BARRAVERTICAL");
    setTracking(false);
    connect(this, &QScrollBar::actionTriggered, this,
            [this](int action) { gui::guard(grid_, [&] { DISPATCH(action); }); });
    // With tracking off, value() still holds the old place when the thumb is let go;
    // sliderPosition() tells where it was dropped.
    connect(this, &QScrollBar::sliderReleased, this, [this] {
        gui::guard(grid_,
                   [&] { grid_->core().page().VSCROLL(SB_THUMBPOSITION, sliderPosition()); });
    });
}

// Qt emits actionTriggered after moving the slider position but before copying it to the value. At
// value 5 an arrow step has set the position to 6; putting 5 back keeps Qt from moving the bar on
// its own account.
void JGRIDVSBAR::DISPATCH(int action) {
    // The bar only asks; the grid moves and puts the thumb where the record is when it paints.
    const int before = value();
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            grid_->core().page().VSCROLL(SB_LINEUP, 1);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            grid_->core().page().VSCROLL(SB_LINEDOWN, 1);
            break;
        case QAbstractSlider::SliderPageStepSub:
            grid_->core().page().VSCROLL(SB_PAGEUP, 0);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            grid_->core().page().VSCROLL(SB_PAGEDOWN, 0);
            break;
        case QAbstractSlider::SliderMove:
            return;  // the thumb being dragged: nothing until it is released
        default:
            break;
    }
    setSliderPosition(before);
}

JGRIDPUSHBUTTON::JGRIDPUSHBUTTON(JGRIDE* grid) : QPushButton(grid), grid_(grid) {
    setObjectName("BOTONCONF");
    setFlat(true);
    // A click on the button must not take the focus from the grid or from an open editor.
    setFocusPolicy(Qt::NoFocus);
    setIcon(QIcon(controls::BMPMASPQ()));
    if (startup::GLLL) setToolTip(gui::toQt(startup::GLLL->YR("CONF_TIP")));
}

void JGRIDPUSHBUTTON::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        // The base class never sees this press, so the button does not go down and emits no
        // clicked signal.
        gui::guard(grid_, [&] { grid_->core().BTMIRARCONF(); });
        e->accept();
        return;
    }
    QPushButton::mousePressEvent(e);
}

void JGRIDE::DESTROY() {
    SISCROLL = false;
    // Deletion waits for the event loop, because the call may come from one of the grid's own
    // handlers, still on the stack.
    deleteLater();
}

// ---------------------------------------------------------------------------------------------
// GridView

int JGRIDE::controlWidth() const {
    // The width of the whole widget, scroll bar included; the viewport is narrower once the bar
    // shows.
    return width();
}

int JGRIDE::controlHeight() const {
    return height();
}

int JGRIDE::scrollBarWidth() const {
    // The measure in GVIDEO wins when it is there and positive; otherwise the style decides.
    if (startup::GVIDEO && startup::GVIDEO->VSCROLLX > 0) return startup::GVIDEO->VSCROLLX;
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

int JGRIDE::textWidth(std::string_view text) const {
    // Text is also measured outside paint events, when a painter may not be opened on the widget.
    // One pixel is enough since nothing is drawn, and the image is kept to spare making it each
    // time.
    static QImage device(1, 1, QImage::Format_ARGB32);
    QPainter painter(&device);
    gui::PainterCanvas canvas(painter);
    canvas.setFont(HFUENTE());
    return canvas.textWidth(text);
}

QFont JGRIDE::gridFont() const {
    QFont f(gui::substituteFace(HFUENTE().face));
    // Qt refuses a pixel size of zero or less, so 1 is the floor.
    f.setPixelSize(std::max(1, HFUENTE().pixelSize));
    f.setBold(HFUENTE().bold);
    f.setItalic(HFUENTE().italic);
    return f;
}

int JGRIDE::logicalDpiY() const {
    // The qualified name is needed: a bare logicalDpiY() would call this override without end.
    return QAbstractScrollArea::logicalDpiY();
}

void JGRIDE::invalidate() {
    viewport()->update();
}

void JGRIDE::invalidateRect(const GridRect& r) {
    viewport()->update(QRect(r.left, r.top, r.width(), r.height()));
}

void JGRIDE::updateNow() {
    // repaint() paints before it returns, where update() just queues. It must not be reached from
    // EXPOSE, which itself runs inside a paint event.
    viewport()->repaint();
}

void JGRIDE::takeFocus() {
    setFocus(Qt::OtherFocusReason);
}

void JGRIDE::createScrollBar(bool withConfigurationButton) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The button is made once, with the bar's width and the header's height of that moment, so
    // TAMCABECERA has to be set before this call.
    if (withConfigurationButton && !confButton_) {
        confButton_ = new JGRIDPUSHBUTTON(this);
        confButton_->setFixedSize(scrollBarWidth(), TAMCABECERA);
        addScrollBarWidget(confButton_, Qt::AlignTop);
    }
}

void JGRIDE::setScrollRange(int minimum, int maximum) {
    // The scroll area listens to its bar, and a new range can also clamp the value. Blocking the
    // signals keeps the grid's own adjustments from coming back as scrolling.
    QSignalBlocker quiet(verticalScrollBar());
    verticalScrollBar()->setRange(minimum, maximum);
    verticalScrollBar()->setPageStep(1);
}

void JGRIDE::setScrollPos(int position) {
    QSignalBlocker quiet(verticalScrollBar());
    verticalScrollBar()->setValue(position);
}

void JGRIDE::showDragFeedback(const std::vector<GridRect>&) {
    viewport()->update();
}

bool JGRIDE::openTextEditor(const GridRect& r, const rt::Value& fieldSpec, const std::string& text,
                            int startingKey) {
    auto editSpec = fieldSpecOf(fieldSpec);
    // Tested before anything is created, so a refusal leaves no widget behind and editor_
    // untouched.
    if (!editSpec) return false;
    auto* edit = new MDPROPSLE(this, QRect(r.left, r.top, r.width(), r.height()));
    edit->setFont(gridFont());
    // Stored before setFocus, since taking the focus runs the grid's FOCUSCHANGE(false) at once
    // and the editor must be known by then.
    editor_ = edit;
    edit->FIELDSPEC(editSpec);
    edit->TEXTVALUE(text);
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    // Codes from 32 up are typed characters, which open the editor with the old text selected so
    // that the key falls on the selection. Opened with Enter (13), the editor keeps its text and
    // gets no key.
    if (startingKey >= 32) {
        SYSREFRESHMSG(edit);
        edit->selectAll();
        __SENDKEY(edit, startingKey);
    }
    return true;
}

bool JGRIDE::openListEditor(const GridRect& r, const rt::Value& choices, const rt::Value& current,
                            int startingKey) {
    if (!choices.isArray()) return false;
    // The window system's list height reaches down to the owner's bottom for its drop-down part;
    // a Qt combo box drops its list by itself and keeps the cell's height.
    auto* list = new MDPROPCB(this, QRect(r.left, r.top, r.width(), TAMFILA + 2));
    list->setFont(gridFont());
    editor_ = list;
    list->FILLUSING(choices);
    // A typed character is left to choose the entry, so the cell's current value is not set in
    // that case; opened without one, the list starts on that value.
    if (startingKey >= 32) {
        SYSREFRESHMSG(list);
        __SENDKEY(list, startingKey);
    } else {
        list->setStoredValue(current);
    }
    list->show();
    list->setFocus(Qt::OtherFocusReason);
    return true;
}

// No value at all means that no editor is open, which callers can tell apart from an editor
// holding an empty value.
std::optional<rt::Value> JGRIDE::editorValue() {
    if (MDPROPSLE* edit = textEditor()) {
        edit->__UPDATE();
        return edit->VALUE();
    }
    if (MDPROPCB* list = listEditor()) return list->storedValue();
    return std::nullopt;
}

void JGRIDE::lockEditor() {
    if (MDPROPSLE* edit = textEditor()) edit->SETLOCK();
    if (MDPROPCB* list = listEditor()) list->SETLOCK();
}

// The editor may be the one whose event led here, so it is hidden now and deleted later. Clearing
// editor_ at once makes textEditor and listEditor report none while the widget still exists.
void JGRIDE::destroyEditor() {
    if (QWidget* e = editor_.data()) {
        e->hide();
        e->deleteLater();
    }
    editor_ = nullptr;
}

// ---------------------------------------------------------------------------------------------

void SYSREFRESHMSG(QWidget* w) {
    // Delivers what is queued for w itself; events for other widgets, its children included, stay
    // in the queue.
    QCoreApplication::sendPostedEvents(w);
}

bool __SENDKEY(QWidget* w, int nChar) {
    if (nChar < 1 || nChar > 255) return false;
    const QString text = gui::toQt(std::string(1, static_cast<char>(nChar)));
    if (text.isEmpty()) return false;
    const QChar c = text.at(0);
    // Qt names letter keys by their capital: for 'a' (97) the key is 65 while the text stays "a".
    const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
    // postEvent takes ownership, so the events must come from new. They queue behind those already
    // waiting for w, and true therefore means posted, not yet typed.
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    return true;
}

}  // namespace windows
