/*
 * Runs a data-entry dialog from its resource to its result. Accelerators reach COMANDO through
 * MENUCOMMAND and Esc reaches it through reject; both pass run, which puts the error handler
 * around the command. The constructor makes the controls, buildWindow then fits frame and toolbar
 * around them, and showEvent hands over to EXPOSE. _TERMINAR marks the dialog as ended and closes
 * it, and closeEvent turns that mark into the dialog's result. In a JDDWUMSLE, the UMSLE edits
 * look up their owner and pass it their navigation keys, which it answers from its list of edits.
 */
#include "windows/widgets/data_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>

#include "common/shell.h"
#include "controls/widgets/images/pictures.h"
#include "platform/gui/error_handler.h"
#include "startup/widgets/message_boxes.h"
#include "startup/widgets/window_position.h"
#include "windows/widgets/grid.h"

namespace windows {

JDDW::JDDW(QWidget* oOwner, const gui::DialogResource& xResource) : QDialog(oOwner) {
    controls_ = gui::buildDialog(this, xResource);
    setObjectName(QString::fromStdString(xResource.name));
}

// A name the resource lacks gives nullptr, so callers must test the result.
QWidget* JDDW::control(const std::string& name) const {
    auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

void JDDW::run(int nCommand) {
    gui::guard(this, [&] { COMANDO(nCommand); });
}

void JDDW::MENUCOMMAND(int nId) {
    run(nId);
}

void JDDW::buildWindow() {
    fieldKeys_ = fieldKeys();
    // children() lists direct children, so an edit nested in another control gets no filter and
    // keeps its own Enter and arrows.
    for (QObject* child : children())
        if (auto* edit = qobject_cast<QLineEdit*>(child)) edit->installEventFilter(this);
    // The old shortcuts go before new ones are made: Qt treats two live shortcuts with the same
    // key as ambiguous and activates neither.
    for (QShortcut* s : shortcuts_)
        delete s;
    shortcuts_ = setUpFrame(
        this, controls::ICOLIBRETA(), acceleratorName(), [this](int n) { MENUCOMMAND(n); },
        [this] { gui::guard(this, [this] { helpRequest(); }); });

    // The toolbar takes the top of the window; the resource's controls move below it.
    delete toolbar_;
    toolbar_ = newToolbar(this, toolRows());
    const int h = toolbar_->sizeHint().height();
    // With a toolbar 40 high, a control at y = 10 goes to 50 and a dialog 300 high becomes 340.
    // Child windows are passed over, since their position is on the screen and not in the dialog.
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w != toolbar_ && !w->isWindow()) w->move(w->x(), w->y() + h);
    }
    toolbar_->setGeometry(0, 0, std::max(width(), toolbar_->sizeHint().width()), h);
    setFixedSize(std::max(width(), toolbar_->sizeHint().width()), height() + h);
}

void JDDW::NUEVATOOL(int nCommand, int nPicture, const std::string& cCaption,
                     const std::string& cTip) {
    // Before buildWindow there is no toolbar, and the call does nothing.
    if (!toolbar_) return;
    toolbar_->addUnrecordedButton(nPicture, nCommand, cCaption, cTip);
    toolbar_->NUEVOSEPARADOR();
    toolbar_->resize(std::max(width(), toolbar_->sizeHint().width()), toolbar_->height());
}

void JDDW::SHOW() {
    show();
    // Waiting events can run commands, so the dialog may already be closed when SHOW returns.
    QApplication::processEvents();
}

void JDDW::_TERMINAR() {
    // Set before close(), because closeEvent runs inside that call and reads it to choose the
    // result.
    ended_ = true;
    close();
}

bool JDDW::confirmCancel() {
    return startup::MENSCANCELAR(this);
}

void JDDW::LANZACALCULADORA() {
    // The cast fails when the focus is on nothing or on another kind of control. The calculator
    // gets the edit just when it is numeric and lies in this window, and otherwise opens without
    // one.
    auto* edit = dynamic_cast<controls::RUNDELSLE*>(QApplication::focusWidget());
    if (edit && edit->window() == this && edit->TYPE() == "N")
        ::LANZACALCULADORA(this, edit);
    else
        ::LANZACALCULADORA(this, nullptr);
}

void JDDW::LANZAMENU(const rt::Value& aItems, int nFirst) {
    ::LANZAMENU(this, aItems, nFirst);
}

void JDDW::takeFocus() {
    activateWindow();
    // A dialog that takes the focus hands it to a control, as the window system's dialogs do:
    // the one that had it last, else the first in the tab order.
    QWidget* last = focusWidget();
    if (last && last != this && last->isVisible() && last->isEnabled()) {
        last->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    // The focus chain is a ring, so the walk ends when it comes back to the dialog. The window()
    // test leaves out controls of child windows, which share the ring.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (w->window() == this && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() &&
            w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    setFocus();
}

startup::WindowPosition JDDW::currentPosition() {
    return MIRAPOSWINDOW(this);
}

void JDDW::moveWindow(startup::WindowPosition& p) {
    PONPOSWINDOW(this, p);
}

// Qt may also send this event when a minimized window is restored, so EXPOSE can run more than
// once for one dialog.
void JDDW::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    gui::guard(this, [this] { EXPOSE(); });
}

void JDDW::closeEvent(QCloseEvent* e) {
    // A dialog closes once: a later close of the hidden window stores and pops nothing.
    if (closed_) {
        e->accept();
        return;
    }
    // Set before CLOSE, so that a close arriving while it runs takes the early way out.
    closed_ = true;
    CLOSE();
    e->accept();
    // QDialog::closeEvent is not used because it would call reject(), which here is the cancel
    // command. A close that did not come from _TERMINAR, such as the title bar's button, gives
    // Rejected.
    QDialog::done(ended_ ? QDialog::Accepted : QDialog::Rejected);
}

void JDDW::reject() {
    // Esc is the cancel command, with its confirmation and hooks.
    run(CMD_CANCELAR);
}

bool JDDW::eventFilter(QObject* watched, QEvent* e) {
    if (fieldKeys_ && e->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
            focusNextPrevChild(true);
            // Returning true keeps Enter from the edit and so from the dialog's default button as
            // well.
            return true;
        }
        if (key == Qt::Key_Up) {
            focusNextPrevChild(false);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// The chain follows children(), normally the order in which the controls were created. The field
// keys must go off because the event filter sees a key before the edit does: left on, it would
// swallow Enter and the arrows before UMSLE::DISPATCH.
bool JDDWUMSLE::LAPRIMERAVEZ() {
    edits_.clear();
    for (QObject* child : children())
        if (auto* edit = qobject_cast<QLineEdit*>(child)) edits_.emplace_back(edit);
    if (!edits_.empty()) edits_.front()->setFocus();
    setFieldKeys(false);
    return true;
}

void JDDWUMSLE::PULSADOENTER(QWidget* oEdit, int nKey) {
    // Positions count from 1, and 0 stands for an edit outside the chain. In a chain of three the
    // second edit gives p = 2, and a move with target 1 focuses edits_[0].
    int p = 0;
    for (size_t i = 0; i < edits_.size(); ++i)
        if (edits_[i] == oEdit) p = static_cast<int>(i) + 1;
    const ChainMove move = chainMove(p, static_cast<int>(edits_.size()), nKey);
    switch (move.step) {
        case ChainStep::Focus:
            // The entry is null once its edit has been destroyed; the focus then stays where it
            // is.
            if (edits_[move.target - 1]) edits_[move.target - 1]->setFocus(Qt::TabFocusReason);
            break;
        case ChainStep::Accept:
            MENUCOMMAND(CMD_ELEGIR);
            break;
        case ChainStep::NextControl:
            focusNextPrevChild(true);
            break;
        case ChainStep::None:
            break;
    }
}

// The search starts at the parent and stops at the nearest JDDWUMSLE, however deep the edit is
// nested.
JDDWUMSLE* chainOwnerOf(QWidget* edit) {
    JDDWUMSLE* owner = nullptr;
    for (QWidget* w = edit->parentWidget(); w && !owner; w = w->parentWidget())
        owner = dynamic_cast<JDDWUMSLE*>(w);
    return owner;
}

bool UMSLE::DISPATCH(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        int key = JGRIDE::virtualKey(*ke);
        // Tab is Enter, Shift+Tab is Up.
        if (key == VK_TAB)
            key = (ke->modifiers() & Qt::ShiftModifier) || ke->key() == Qt::Key_Backtab ? VK_UP
                                                                                        : VK_RETURN;
        JDDWUMSLE* owner = chainOwnerOf(this);
        if (owner && key == VK_ESCAPE) {
            owner->PULSADOESCAPE();
            return true;
        }
        if (owner && (key == VK_RETURN || key == VK_UP || key == VK_DOWN)) {
            owner->PULSADOENTER(this, key);
            return true;
        }
    }
    // The key translation above touched a local copy, so an edit without such an owner still gets
    // its Tab unchanged.
    return controls::RUNDELSLE::DISPATCH(e);
}

}  // namespace windows
