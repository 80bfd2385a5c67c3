/*
 * Qt events reach event(), which offers them to DISPATCH first and gives QLineEdit only what
 * DISPATCH declines. The text lives twice, in the widget and in engine_.windowText, so the editing
 * handlers copy text, caret and selection into the engine, let it apply the change, and copy the
 * result back. Reversing that order would overwrite what was just typed or edit stale text.
 * Read-only edits and those without a template leave ordinary typing to QLineEdit, and a later
 * syncToEngine() picks up the difference. The right button opens a tool chosen by the data type,
 * while Esc and menu choices go to the nearest EditOwner ancestor.
 */
#include "controls/widgets/edit/masked_text.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "common/shell.h"
#include "controls/widgets/calendar/calendar_model.h"
#include "platform/gui/widgets/resource.h"
#include "platform/gui/widgets/take_place.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/date.h"
#include "platform/runtime/strings.h"

namespace controls {

namespace {
// These keys act as commands in a date edit. The closing blank is one of them; digits are not, so
// they are typed as usual.
constexpr std::string_view kEasyDateKeys = "+-dDmMaA* ";
}  // namespace

RUNDELSLE::RUNDELSLE(QWidget* owner) : QLineEdit(owner) {
    engine_.onBeep = [] { QApplication::beep(); };
    engine_.__UPDATE();
}

std::string RUNDELSLE::ansiOrBeep(const QString& text) {
    // Characters the suite's code page lacks are refused one by one, as unfitting ones are.
    std::string out;
    // Going by whole code points makes a character stored as two QChars count as one refusal, not
    // two. The result can be shorter than the input, or empty.
    for (char32_t u : text.toUcs4()) {
        const int c = rt::cp::unicodeToAnsi(u);
        if (c < 0)
            engine_.INVALIDACTION();
        else
            out.push_back(static_cast<char>(c));
    }
    return out;
}

void RUNDELSLE::syncToEngine() {
    const std::string shown = gui::fromQt(text());
    if (shown != engine_.windowText) {
        // The plain edit changed the text itself (no template, read only).
        engine_.windowText = shown;
        // The flag is only raised here, never lowered. Text placed by setText() leaves
        // isModified() false, so on its own it does not count as an edit by the person.
        engine_.MODIFIED = engine_.MODIFIED || isModified();
    }
    // The engine counts the caret from 1 and the selection from 0 with its end excluded. A cursor
    // before the first character is caret 1; the first two characters selected are selStart 0 and
    // selEnd 2.
    engine_.caret = cursorPosition() + 1;
    if (hasSelectedText()) {
        engine_.selStart = selectionStart();
        engine_.selEnd = selectionEnd();
    } else {
        // Equal ends are how "nothing selected" is written, and syncFromEngine() reads them that
        // way.
        engine_.selStart = engine_.selEnd = cursorPosition();
    }
}

void RUNDELSLE::syncFromEngine() {
    const QString shown = gui::toQt(engine_.windowText);
    // setText() drops the selection and the undo history and moves the cursor to the end, so it is
    // skipped when nothing changed, and the caret or selection is set only after it.
    if (shown != text()) setText(shown);
    // Qt wants a start and a length: ends 3 and 5 become setSelection(3, 2). Without a selection
    // the caret goes back to counting from 0 and is held within the text, so caret 9 over 8
    // characters gives 8 and caret 0 gives 0.
    if (engine_.selEnd > engine_.selStart)
        setSelection(engine_.selStart, engine_.selEnd - engine_.selStart);
    else
        setCursorPosition(std::clamp(engine_.caret - 1, 0, static_cast<int>(shown.size())));
}

void RUNDELSLE::PICTURE(std::string_view picture) {
    // Only the engine is told; unlike FIELDSPEC(), this does not refresh the text on show.
    engine_.PICTURE(picture);
}

void RUNDELSLE::FIELDSPEC(std::shared_ptr<const gui::FIELDSPEC> fieldSpec) {
    engine_.FIELDSPEC(std::move(fieldSpec));
    syncFromEngine();
}

rt::Value RUNDELSLE::VALUE() {
    __UPDATE();
    return engine_.value();
}

void RUNDELSLE::USUALVALUE(const rt::Value& v) {
    engine_.USUALVALUE(v);
    syncFromEngine();
}

void RUNDELSLE::__VALUE(const rt::Value& v) {
    engine_.__VALUE(v);
    syncFromEngine();
    // syncFromEngine() skips setText() when the text is already the same, and Qt's modified flag
    // would then survive from earlier typing. Clearing it here covers both cases.
    setModified(false);
}

void RUNDELSLE::TEXTVALUE(std::string_view t) {
    engine_.TEXTVALUE(t);
    syncFromEngine();
}

std::string RUNDELSLE::TEXTVALUE() const {
    // This answers from the engine as of the last sync, where VALUE() first takes in what the
    // window shows.
    return engine_.TEXTVALUE();
}

void RUNDELSLE::__UPDATE() {
    // The window's text has to go in first, or the engine would work on an old one; the result is
    // shown again because the engine's update may rewrite it.
    syncToEngine();
    engine_.__UPDATE();
    syncFromEngine();
}

bool RUNDELSLE::plainEdit() const {
    return isReadOnly() || engine_.CPLANTILLA.empty();
}

EditOwner* RUNDELSLE::owner() const {
    // The search starts at the parent and the nearest match wins. EditOwner is no QWidget, hence
    // the dynamic_cast across to it.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* o = dynamic_cast<EditOwner*>(w)) return o;
    return nullptr;
}

QWidget* RUNDELSLE::toolOwner() const {
    QWidget* o = parentWidget();
    // Inside a grid the tools belong to the grid's own owner.
    if (engine_.CONBROWSER && o && o->parentWidget()) o = o->parentWidget();
    return o ? o->window() : nullptr;
}

bool RUNDELSLE::event(QEvent* e) {
    if (DISPATCH(e)) return true;
    const bool taken = QLineEdit::event(e);
    // QLineEdit places the cursor while handling the click, so the correction can only follow it.
    // A right press never gets here, as DISPATCH takes it.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease)
        caretOntoWrittenText();
    return taken;
}

void RUNDELSLE::caretOntoWrittenText() {
    // A selection dragged with the mouse is left as it is; only a bare caret is moved.
    if (plainEdit() || hasSelectedText()) return;
    if (engine_.TYPE() == "C") {
        // A text field shows the blanks that fill it to its length. A click among them would
        // put the caret where nothing is written, and what is typed there would be stored
        // shifted right behind blanks the person never typed.
        const int end = engine_.writtenEnd() - 1;
        // With writtenEnd() at 4, a click at position 10 comes back to 3, while one at 2 stays
        // where it is.
        if (cursorPosition() > end) setCursorPosition(end);
    } else if (engine_.TYPE() == "N") {
        // A click after the last decimal leaves no digit to type over: the caret goes to the
        // point, where typed digits push the whole part left as they do from the keyboard.
        const int point = engine_.DECIMALPOS();
        // With DECIMALPOS() 6 and ITEMPLLEN() 8, a click at position 8 goes to 5 and one at 7
        // stays. A point outside 1..ITEMPLLEN() leaves the caret alone.
        if (point > 0 && point <= engine_.ITEMPLLEN() && cursorPosition() >= engine_.ITEMPLLEN())
            setCursorPosition(point - 1);
    }
}

bool RUNDELSLE::DISPATCH(QEvent* e) {
    // The order of the key tests matters. Easy date keys and Esc come before plainEdit(), so they
    // also work in an edit without a template; what follows that test relies on having one and
    // being writable.
    switch (e->type()) {
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(e);
            const bool ctrl = ke->modifiers() & Qt::ControlModifier;
            // The cast to char keeps only the low byte, so the test for codes under 128 is needed
            // as well: without it U+012B would pass for '+', which is 0x2B.
            const QString t = ke->text();
            // A read-only date is not moved by the easy date keys either.
            if (engine_.TYPE() == "D" && !ctrl && !isReadOnly() && t.size() == 1 &&
                kEasyDateKeys.find(static_cast<char>(t[0].unicode())) != std::string_view::npos &&
                t[0].unicode() < 128) {
                FACILFECHA(static_cast<char>(t[0].unicode()));
                return true;
            }
            if (ke->key() == Qt::Key_Escape) {
                if (EditOwner* o = owner(); o && o->ESCAPE()) return true;
                ke->ignore();  // on to the window: a dialog cancels
                return true;
            }
            if (plainEdit()) return false;
            const int key = ke->key();
            const bool shift = ke->modifiers() & Qt::ShiftModifier;
            if (shift && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home ||
                          key == Qt::Key_End))
                return false;  // the plain edit extends the selection
            if (ctrl) {
                switch (key) {
                    case Qt::Key_C:
                        copy();
                        return true;
                    case Qt::Key_V:
                        PASTE();
                        return true;
                    case Qt::Key_X:
                        CUT();
                        return true;
                    case Qt::Key_Z:
                        // undo() changes the widget alone. The engine learns of it at the next
                        // syncToEngine(), which finds the two texts different.
                        undo();
                        return true;
                    case Qt::Key_Left:
                    case Qt::Key_Right:
                    case Qt::Key_Home:
                    case Qt::Key_End:
                    case Qt::Key_A:
                    case Qt::Key_Insert:
                        return false;  // moving and selecting, as the plain edit does
                    default:
                        // The plain edit's own editing keys (a word deleted at once) would
                        // change the text behind the engine's back.
                        return true;
                }
            }
            if (shift && key == Qt::Key_Insert) {
                PASTE();
                return true;
            }
            if (shift && key == Qt::Key_Delete) {
                CUT();
                return true;
            }
            if (key == Qt::Key_Insert) {
                flipInsertToggle();
                return true;
            }
            // Left to Qt, so that returnPressed and the move of focus by Tab keep working.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
                key == Qt::Key_Backtab)
                return false;
            return KEYEVENT(ke);
        }
        case QEvent::KeyRelease:
            return !plainEdit();
        case QEvent::InputMethod: {
            // Accents composed with dead keys arrive as committed text, not as key presses.
            if (plainEdit()) return false;
            // Only committed text is typed. QLineEdit never sees the event, so a composition still
            // in progress is not shown in the field.
            const QString committed = static_cast<QInputMethodEvent*>(e)->commitString();
            syncToEngine();
            for (char c : ansiOrBeep(committed))
                engine_.character(c);
            syncFromEngine();
            return true;
        }
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
                // A read-only edit opens no tool, but the press is still taken and does not move
                // its caret.
                if (!isReadOnly()) CALCULADORA();
                return true;
            }
            return false;
        case QEvent::ContextMenu:
            return true;  // the right button belongs to the calculator, calendar or menu
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
                // Taking the event replaces Qt's selection of a single word by the whole field.
                selectAll();
                return true;
            }
            return false;
        case QEvent::FocusIn:
            FOCUSCHANGE(static_cast<QFocusEvent*>(e));
            return false;
        case QEvent::FocusOut:
            // The engine gets the final text before QLineEdit handles the loss of focus.
            __UPDATE();
            return false;
        default:
            return false;
    }
}

bool RUNDELSLE::KEYEVENT(QKeyEvent* ke) {
    syncToEngine();
    EditKey key = EditKey::Other;
    switch (ke->key()) {
        case Qt::Key_Left:
            key = EditKey::Left;
            break;
        case Qt::Key_Right:
            key = EditKey::Right;
            break;
        case Qt::Key_Home:
            key = EditKey::Home;
            break;
        case Qt::Key_End:
            key = EditKey::End;
            break;
        case Qt::Key_Delete:
            key = EditKey::Delete;
            break;
        case Qt::Key_Backspace:
            key = EditKey::Backspace;
            break;
        case Qt::Key_Escape:
            key = EditKey::Escape;
            break;
        default:
            break;
    }
    bool taken = false;
    if (key != EditKey::Other) {
        // The engine says whether it used the key; a false answer lets QLineEdit have it.
        taken = engine_.keyDown(key);
    } else if (!ke->text().isEmpty() && ke->text()[0].isPrint()) {
        for (char c : ansiOrBeep(ke->text().left(1)))
            engine_.character(c);
        // Taken even when the character was refused, or QLineEdit would insert it past the mask.
        taken = true;
    }
    syncFromEngine();
    return taken;
}

bool RUNDELSLE::PASTE() {
    const QString clip = QApplication::clipboard()->text();
    if (clip.isEmpty()) return false;
    syncToEngine();
    // Characters outside the code page drop out one by one: "aЖb" beeps once and hands "ab" to the
    // engine.
    engine_.pasteText(ansiOrBeep(clip));
    syncFromEngine();
    return true;
}

bool RUNDELSLE::CUT() {
    syncToEngine();
    const std::optional<std::string> cut = engine_.cutSelection();
    // Leaving here keeps the clipboard's present content when there was nothing to cut.
    if (!cut) return false;
    QApplication::clipboard()->setText(gui::toQt(*cut));
    syncFromEngine();
    return true;
}

void RUNDELSLE::FOCUSCHANGE(QFocusEvent* e) {
    // A click puts the caret where the person clicked: selecting the whole field then would
    // have the first key typed replace it.
    if (e->gotFocus() && e->reason() == Qt::MouseFocusReason) return;
    if (e->gotFocus() && !engine_.CPLANTILLA.empty() && engine_.TYPE() != "N") {
        // In a grid, an edit that has no selection on gaining focus keeps its caret where it is.
        if (engine_.CONBROWSER && !hasSelectedText()) return;
        const bool whole = engine_.TYPE() == "D";
        // After the window's own focus handling, which would set its own selection.
        QTimer::singleShot(0, this, [this, whole] {
            const std::string& shown = engine_.windowText;
            // A date is selected whole, a text without its trailing blanks: "ABC" padded to 10
            // selects 3. A blank text gives length 0 and leaves the caret at the start.
            const int len = static_cast<int>(whole ? shown.size() : rt::rTrim(shown).size());
            setCursorPosition(0);
            setSelection(0, len);
        });
    }
}

void RUNDELSLE::CALCULADORA() {
    const std::string& type = engine_.TYPE();
    if (type == "N" || type == "D") {
        const bool inGrid = engine_.CONBROWSER;
        // The grid flag is down while the tool is open and is put back at the end, so an early
        // return added between would lose it.
        engine_.CONBROWSER = false;
        engine_.LAYUDALANZADA = true;
        QWidget* tools = toolOwner();
        if (type == "N") {
            LANZACALCULADORA(tools, this);
        } else {
            DLGPECALENDAR popup(tools, this);
            // The calendar opens on the date in the edit, or on today when that is empty, and
            // writes its choice straight into this edit.
            popup.SETUP(this, rt::ctod(TEXTVALUE()));
            popup.SHOW();
        }
        setFocus();
        selectAll();
        engine_.CONBROWSER = inGrid;
        return;
    }
    // Other types have a tool only after PONLANZAMENU() gave a first id above 0.
    if (menuFirstId_ > 0) LANZAMENU(this, menuItems_, menuFirstId_);
}

void RUNDELSLE::FACILFECHA(char key) {
    syncToEngine();
    engine_.FACILFECHA(key);
    syncFromEngine();
}

void RUNDELSLE::PONLANZAMENU(const rt::Value& items, int firstId) {
    menuItems_ = items;
    menuFirstId_ = firstId;
}

void RUNDELSLE::MENUCOMMAND(int nId) {
    if (menuFirstId_ <= 0) return;
    // The id is passed on as received, not counted from menuFirstId_.
    if (EditOwner* o = owner()) o->LANZAMENU(nId);
}

RUNDELSLE* maskedEditOver(QWidget* plain, std::shared_ptr<const gui::FIELDSPEC> fieldSpec) {
    auto* edit = new RUNDELSLE(plain->parentWidget());
    edit->FIELDSPEC(std::move(fieldSpec));
    // `plain` is deleted by this, so callers must drop their pointers to it. The new edit belongs
    // to the same Qt parent.
    gui::takePlace(plain, edit);
    return edit;
}

RUNDELSLE* maskedEditOver(std::map<std::string, QWidget*>& controls, const std::string& name,
                          std::shared_ptr<const gui::FIELDSPEC> fieldSpec) {
    auto it = controls.find(name);
    if (it == controls.end()) return nullptr;
    auto* edit = maskedEditOver(it->second, std::move(fieldSpec));
    // Without this the map would keep pointing at the deleted control.
    it->second = edit;
    return edit;
}

// These keys are caught before the base class and swallowed even without an owner, so Esc here
// neither asks ESCAPE() nor cancels the dialog. Shift+Tab arrives as Key_Backtab and still goes
// the base's way.
bool SLEMIRAENTER::DISPATCH(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        const int key = ke->key();
        if (key == Qt::Key_Escape) {
            if (EditOwner* o = owner()) o->PULSADOESCAPE();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            if (EditOwner* o = owner()) o->PULSADOENTER(this);
            return true;
        }
    }
    return RUNDELSLE::DISPATCH(e);
}

}  // namespace controls
