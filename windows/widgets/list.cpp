/*
 * Gives ListCore a real Qt window and feeds it that window's events. The constructor builds the
 * dialog and its grid before the core, which then calls back through the ListWindow overrides to
 * build the toolbar, place controls, move the window and start the timer. In the other direction,
 * keys, clicks, timer ticks, the posted task, showing, resizing and closing are passed to the
 * core, mostly through gui::guard. Positions exchanged with the core include the frame, while Qt
 * sizes do not, so they are converted both ways.
 */
#include "windows/widgets/list.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QShortcut>

#include "controls/widgets/images/pictures.h"
#include "platform/gui/error_handler.h"
#include "platform/gui/widgets/take_place.h"
#include "platform/gui/widgets/text.h"
#include "startup/widgets/window_position.h"
#include "windows/data_dialog.h"

namespace windows {

IJDD::IJDD() : QIcon(controls::loadIconResource("IJDD")) {}

gui::DialogResource listResource(bool withSearch) {
    gui::DialogResource r;
    r.name = withSearch ? "jDLV" : "jDLVsinB";
    r.width = 292;
    r.height = 99;
    r.font = {"MS Sans Serif", 8};
    r.titleBar = true;
    if (withSearch) {
        r.controls.push_back({100,
                              gui::ControlKind::Edit,
                              "BUSCAR",
                              "",
                              21,
                              81,
                              223,
                              12,
                              gui::kUpperCase | gui::kStaticEdge | gui::kTabStop,
                              {},
                              {},
                              {}});
        r.controls.push_back({101,
                              gui::ControlKind::PictureButton,
                              "PBBUSCAR",
                              "b",
                              3,
                              81,
                              17,
                              12,
                              gui::kFlat,
                              {},
                              {},
                              {}});
    }
    // buildList looks this control up by the name "DLV" and puts the grid in its place, so the two
    // names must agree.
    r.controls.push_back({102,
                          gui::ControlKind::Custom,
                          "DLV",
                          "",
                          12,
                          0,
                          167,
                          80,
                          gui::kBorder | gui::kTabStop,
                          {},
                          {},
                          {}});
    return r;
}

namespace {

// Builds the resource on the window and puts the grid over its placeholder.
JGRIDE* buildList(QDialog* window, bool withSearch) {
    const auto controls = gui::buildDialog(window, listResource(withSearch));
    // The resource's size is only the start: the list sizes itself at its first show.
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return JGRIDE::overPlaceholder(controls.at("DLV"));
}

}  // namespace

JDLVSLE::JDLVSLE(JDLV* owner, QWidget* parent) : QLineEdit(parent), owner_(owner) {
    gui::makeUpperCase(this);
}

// The listed keys go to the list and never reach the line edit; the rest edit the text as usual.
void JDLVSLE::keyPressEvent(QKeyEvent* e) {
    const int key = JGRIDE::virtualKey(*e);
    switch (key) {
        case VK_ESCAPE:
        case VK_RETURN:
        case VK_DOWN:
        case VK_UP:
        case VK_NEXT:
        case VK_PRIOR:
            owner_->searchKey(key, e->modifiers() & Qt::ControlModifier);
            return;
        default:
            QLineEdit::keyPressEvent(e);
    }
}

JDLV::JDLV(QWidget* oOwner, data::TableProtocol* oServer, ListCapabilities capabilities)
    : QDialog(oOwner),
      ListCore(buildList(this, capabilities.BUSCA)->core(), *this, oServer, capabilities) {
    // Looked up here and not stored by buildList: that runs while the bases are being built, and
    // the members' null initializers, which run afterwards, would wipe the pointer.
    ODCDLV = findChild<JGRIDE*>(QStringLiteral("DLV"));
    if (capabilities.BUSCA) {
        // The resource's edit becomes the list's own search edit, in its place.
        auto* placeholder = findChild<QLineEdit*>(QStringLiteral("BUSCAR"));
        ODCBUSCAR = new JDLVSLE(this, this);
        if (placeholder) gui::takePlace(placeholder, ODCBUSCAR);
        ODCBUSCAR->setObjectName(QStringLiteral("BUSCAR"));
        ODCBUSCAR->setFont(gui::makeFont({"MS Sans Serif", 8, true}));
        OCCPBBUSCAR = findChild<QPushButton*>(QStringLiteral("PBBUSCAR"));
        if (OCCPBBUSCAR) {
            OCCPBBUSCAR->setText(QString());
            OCCPBBUSCAR->setIcon(QIcon(controls::BMPBUSCAR()));
            OCCPBBUSCAR->setToolTip(QStringLiteral("Buscar"));
            // 13 is the code of VK_RETURN, so a click searches just as Enter without Ctrl does in
            // the search edit.
            connect(OCCPBBUSCAR, &QPushButton::clicked, this, [this] { searchKey(13, false); });
        }
        setTabOrder(ODCBUSCAR, ODCDLV);
    }
    setObjectName(QStringLiteral("JDLV"));
    timer_ = new QTimer(this);
    // The timer is only wired here; it ticks once the core calls startTimer.
    connect(timer_, &QTimer::timeout, this, [this] { gui::guard(this, [this] { timerTick(); }); });
}

JDLV::~JDLV() {
    // Done in the destructor body, while the ListCore base still exists. Bases are destroyed in
    // reverse order, so when QDialog deletes its child widgets ListCore is already gone.
    if (ODCDLV) ODCDLV->DESTROY();
}

void JDLV::MENUCOMMAND(int nId) {
    gui::guard(this, [&] { COMANDO(nId); });
}

void JDLV::searchKey(int nKey, bool ctrl) {
    gui::guard(this, [&] { PBBUSCAR(nKey, ctrl); });
}

void JDLV::SHOW() {
    show();
    // Waiting events run inside this call, so their handlers may have changed or closed the window
    // by the time it returns.
    QApplication::processEvents();
}

void JDLV::AYUDABUSQUEDA(const std::string& text) {
    const QString tip = gui::toQt(searchTip(text));
    if (ODCBUSCAR) ODCBUSCAR->setToolTip(tip);
    if (OCCPBBUSCAR) OCCPBBUSCAR->setToolTip(tip);
}

void JDLV::DISABLE() {
    ODCDLV->setEnabled(false);
    setEnabled(false);
}

void JDLV::ENABLE() {
    // A child disabled explicitly stays disabled when its parent is enabled, so the grid has to be
    // enabled by name to undo DISABLE.
    ODCDLV->setEnabled(true);
    setEnabled(true);
}

void JDLV::ENDWINDOW() {
    // Set before close(), because closeEvent reads it to choose between Accepted and Rejected.
    ended_ = true;
    close();
}

void JDLV::enableWindow(bool on) {
    if (on)
        ENABLE();
    else
        DISABLE();
}

void JDLV::focusGrid() {
    ODCDLV->setFocus();
}

void JDLV::focusWindow() {
    if (ODCBUSCAR)
        ODCBUSCAR->setFocus();
    else
        ODCDLV->setFocus();
}

std::string JDLV::searchText() {
    return ODCBUSCAR ? gui::fromQt(ODCBUSCAR->text()) : std::string();
}

void JDLV::setSearchText(const std::string& text) {
    if (ODCBUSCAR) ODCBUSCAR->setText(gui::toQt(text));
}

void JDLV::focusSearch(int caret) {
    if (!ODCBUSCAR) return;
    ODCBUSCAR->setFocus();
    // The caret is placed after the focus and any selection dropped, so typing continues at the
    // caret instead of replacing the text.
    ODCBUSCAR->setCursorPosition(caret);
    ODCBUSCAR->deselect();
}

void JDLV::buildWindow() {
    // The window can be built again: the old shortcuts and toolbar go first. Two live shortcuts on
    // the same key would be ambiguous to Qt, and neither would fire normally.
    for (QShortcut* s : shortcuts_)
        delete s;
    shortcuts_ = setUpFrame(
        this, IJDD(), acceleratorName(), [this](int n) { MENUCOMMAND(n); },
        [this] {
            gui::guard(this, [this] { guardedHelpRequest([this] { COMANDO(CMD_AYUDA); }); });
        });
    delete toolbar_;
    toolbar_ = newToolbar(this, toolRows());
    toolbar_->setGeometry(0, 0, 800, toolbar_->sizeHint().height());
    toolbar_->show();
    // Keeps the current origin and height and sets an outer width of 800; moveWindow then narrows
    // the toolbar to the client width, so with a BORDEX of 4 both end at 792.
    startup::WindowPosition p = currentPosition();
    p.width = 800;
    moveWindow(p);
}

int JDLV::toolbarHeight() {
    return toolbar_ ? toolbar_->sizeHint().height() : 0;
}

int JDLV::toolbarWidth() {
    // The toolbar lies inside the frame: the window needs the frame's sides as well.
    return toolbar_ ? toolbar_->ANCHO() + 2 * frame.BORDEX : 0;
}

// The list measures windows as the layout memory does, frame included; the client area is
// what remains inside the memory's frame measures, whatever frame the platform draws.
startup::WindowPosition JDLV::currentPosition() {
    const QPoint origin = isVisible() ? frameGeometry().topLeft() : pos();
    // With BORDEX and BORDEY of 4 and CABECERAY of 20, a client area of 400 x 300 is reported as
    // 408 x 328.
    return {origin.x(), origin.y(), width() + 2 * frame.BORDEX,
            height() + 2 * frame.BORDEY + frame.CABECERAY};
}

// The inverse of currentPosition: 408 x 328 with those measures gives back a client area of 400 x
// 300. The caller's p is itself corrected by the clamping. A size smaller than the frame becomes 0
// and not negative.
void JDLV::moveWindow(startup::WindowPosition& p) {
    startup::placement::clampToOrigin(p);
    move(p.x, p.y);
    resize(std::max(p.width - 2 * frame.BORDEX, 0),
           std::max(p.height - 2 * frame.BORDEY - frame.CABECERAY, 0));
    // Qt holds back the resize event of a hidden window until it is shown, so the toolbar is
    // adjusted here as well as in resizeEvent.
    if (toolbar_) toolbar_->resize(std::max(width(), 1), toolbar_->height());
}

std::optional<startup::WindowPosition> JDLV::ownerPosition() {
    if (QWidget* owner = parentWidget()) return MIRAPOSWINDOW(owner->window());
    return std::nullopt;
}

void JDLV::placeControls() {
    // Built from left, top, width and height, because QRect's two-corner form counts the last
    // pixel as inside.
    auto rect = [](const GridRect& r) { return QRect(r.left, r.top, r.width(), r.height()); };
    const ListControls& places = controlPlaces();
    ODCDLV->setGeometry(rect(places.grid));
    if (ODCBUSCAR) ODCBUSCAR->setGeometry(rect(places.searchEdit));
    if (OCCPBBUSCAR) OCCPBBUSCAR->setGeometry(rect(places.searchButton));
}

void JDLV::LANZAMENU(const rt::Value& aItems, int nFirst) {
    ::LANZAMENU(this, aItems, nFirst);
}

QEvent::Type JDLV::taskEventType() {
    // Registered once and shared by all lists. The number asked for is 1124 + 1000 = 2124, inside
    // Qt's user range; if it is taken, Qt hands out another, so compare with this function and not
    // with the number.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType(0x0464 + 1000));
    return type;
}

bool JDLV::postTask() {
    // Only queues the task: event() runs it when control is back in the event loop. Qt drops the
    // pending event if the window is destroyed first.
    QCoreApplication::postEvent(this, new QEvent(taskEventType()));
    return true;
}

void JDLV::startTimer(int ms) {
    timer_->start(ms);
}

void JDLV::stopTimer() {
    timer_->stop();
}

void JDLV::showEvent(QShowEvent* e) {
    // However it is shown, from now on the list takes commands.
    shown();
    // Runs at every show event, so EXPOSE can be called more than once. It comes before QDialog's
    // handler, which positions only a dialog that has not been moved, so a move made by EXPOSE
    // stands.
    gui::guard(this, [this] { EXPOSE(); });
    QDialog::showEvent(e);
}

void JDLV::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Resized by hand or by the window manager: the toolbar, the grid and the search row follow
    // the window, as they do its own sizing.
    if (toolbar_) toolbar_->resize(std::max(width(), 1), toolbar_->height());
    // Skipped while the core's grid rectangle has no width, since there is no layout to follow
    // yet.
    if (ODCDLV && controlPlaces().grid.width() > 0) PANTALLAPONCONTROLES();
}

// Every way of closing ends here. CLOSE() may refuse, and then the window stays open with its
// state unchanged by this method.
void JDLV::closeEvent(QCloseEvent* e) {
    if (closed_) {
        e->accept();
        return;
    }
    if (!CLOSE()) {
        e->ignore();
        return;
    }
    e->accept();
    // Set before done(), so that a further close event is accepted at once, without asking CLOSE()
    // or calling closed() a second time.
    closed_ = true;
    QDialog::done(ended_ ? QDialog::Accepted : QDialog::Rejected);
    closed();
}

// QDialog::reject is not called, so the window goes only if the command closes it.
void JDLV::reject() {
    // Esc outside the grid and the search row closes without a choice, as command 3 does.
    MENUCOMMAND(CMD_CANCELAR);
}

bool JDLV::event(QEvent* e) {
    if (e->type() == taskEventType()) {
        gui::guard(this, [this] { runTask(); });
        return true;
    }
    return QDialog::event(e);
}

}  // namespace windows
