#pragma once
// The masked single-line edit of every data window and of the grid's cell editor. The editing
// itself is the MaskedText engine's; this widget feeds it the window's keys, clipboard, mouse
// and focus, and shows its text. An edit without a template (no picture, or function letters
// only) or a read-only one behaves as a plain line edit.
#include <QLineEdit>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/widgets/popup_menu.h"
#include "controls/edit/masked_text.h"
#include "platform/gui/field_spec.h"
#include "platform/runtime/value.h"

class QFocusEvent;
class QKeyEvent;

namespace controls {

class RUNDELSLE;

// What an edit asks of the window that owns it (the first ancestor implementing this; inside a
// grid, the grid's owner).
class EditOwner {
  public:
    virtual ~EditOwner() = default;
    // Esc in a masked edit: true when the owner takes it. The default declines, so Esc goes
    // on to the window and a dialog cancels as usual.
    virtual bool ESCAPE() { return false; }
    // An item of the edit's launch menu was chosen.
    virtual void LANZAMENU(int nId) { (void)nId; }
    // Esc, Enter and Tab in a SLEMIRAENTER.
    virtual void PULSADOESCAPE() {}
    virtual void PULSADOENTER(RUNDELSLE* edit) { (void)edit; }
};

// The masked edit: a line edit that types through its picture (dates, numbers, codes).
class RUNDELSLE : public QLineEdit, public common::CommandTarget {
  public:
    explicit RUNDELSLE(QWidget* owner = nullptr);

    MaskedText& engine() { return engine_; }
    const MaskedText& engine() const { return engine_; }

    // Picture model.
    void PICTURE(std::string_view picture);
    const std::string& PICTURE() const { return engine_.PICTURE(); }
    void TYPE(std::string type) { engine_.TYPE(std::move(type)); }
    const std::string& TYPE() const { return engine_.TYPE(); }
    void FIELDSPEC(std::shared_ptr<const gui::FIELDSPEC> fieldSpec);
    int ITEMPLLEN() const { return engine_.ITEMPLLEN(); }
    int DECIMALPOS() const { return engine_.DECIMALPOS(); }
    const std::string& CPLANTILLA() const { return engine_.CPLANTILLA; }
    const std::string& CTEXTOEDICION() const { return engine_.CTEXTOEDICION; }
    int OVERWRITE() const { return engine_.OVERWRITE; }
    void OVERWRITE(int n) { engine_.OVERWRITE = n; }

    // Values.
    // The value, brought up to date with the window text first.
    rt::Value VALUE();
    void USUALVALUE(const rt::Value& v);
    void __VALUE(const rt::Value& v);
    void TEXTVALUE(std::string_view text);
    std::string TEXTVALUE() const;
    void __UPDATE();
    bool MODIFIED() const { return engine_.MODIFIED; }

    // Window events routed to the engine; true when taken here.
    virtual bool DISPATCH(QEvent* event);
    virtual bool KEYEVENT(QKeyEvent* event);
    // False when the clipboard holds no text.
    virtual bool PASTE();
    // False when nothing was selected.
    virtual bool CUT();
    virtual void FOCUSCHANGE(QFocusEvent* event);

    // Right-click tools and easy dates.
    virtual void CALCULADORA();
    virtual void FACILFECHA(char key);
    void PONLANZAMENU(const rt::Value& items, int firstId);
    void CONBROWSER(bool inGrid) { engine_.CONBROWSER = inGrid; }
    bool CONBROWSER() const { return engine_.CONBROWSER; }
    bool LAYUDALANZADA() const { return engine_.LAYUDALANZADA; }
    const rt::Value& AMENULANZA() const { return menuItems_; }
    int NIDMENULANZA() const { return menuFirstId_; }
    void MENUCOMMAND(int nId) override;

    // The owner's call-backs; nullptr when no ancestor offers them.
    EditOwner* owner() const;
    // The window the calculator and the calendar open over.
    QWidget* toolOwner() const;
    // Read-only style or no template: keys go to the plain edit.
    bool plainEdit() const;

    // Engine state to and from the window (after the window changed it, after the engine did).
    void syncToEngine();
    void syncFromEngine();

  protected:
    bool event(QEvent* event) override;

  private:
    // The text in CP1252; each character it cannot hold beeps and is left out.
    std::string ansiOrBeep(const QString& text);
    // A caret the mouse put past the written part of a text goes back to its end, and one past
    // the decimals of a number to its point.
    void caretOntoWrittenText();

    MaskedText engine_;
    rt::Value menuItems_;
    int menuFirstId_ = 0;
};

// A masked edit with the field format in the place, name, font and tab order of a
// dialog's plain edit, which it deletes.
RUNDELSLE* maskedEditOver(QWidget* plain, std::shared_ptr<const gui::FIELDSPEC> fieldSpec);
// maskedEditOver() for the edit of that name, which `controls` then answers with the masked
// edit; nullptr where there is no control of that name.
RUNDELSLE* maskedEditOver(std::map<std::string, QWidget*>& controls, const std::string& name,
                          std::shared_ptr<const gui::FIELDSPEC> fieldSpec);

// An edit that hands Esc, Enter and Tab to its owner (PULSADOESCAPE, PULSADOENTER).
class SLEMIRAENTER : public RUNDELSLE {
  public:
    using RUNDELSLE::RUNDELSLE;
    bool DISPATCH(QEvent* event) override;
};

}  // namespace controls
