#pragma once
// The small modal input dialogs: VJLEE asks for one value (a line of text, a date or a
// number), VJMEMO for a text of several lines; LEETEXTO and LEEMEMO run them in one call.
#include <QDialog>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/widgets/popup_menu.h"
#include "controls/widgets/edit/masked_text.h"
#include "dialogs/input_dialogs.h"
#include "platform/runtime/value.h"

class QLabel;
class QPlainTextEdit;

namespace windows {
class JTOOLBAR;
}

namespace dialogs {

class VJLEE;

// The window that asks VJLEE for its search button answers the search: {found, value}.
class JLeeOwner {
  public:
    virtual ~JLeeOwner() = default;
    virtual rt::Value JLEEBUSCAR(VJLEE& oDialog) = 0;
};

// The dialog that asks for one value: a line of text, a date or a number.
class VJLEE : public QDialog, public controls::EditOwner, public common::CommandTarget {
  public:
    explicit VJLEE(QWidget* oOwner);

    // Must run before SHOW. Empties GR_DATOSLEE.
    void SETUP(bool lSearch, const std::string& cCaption, const std::string& cPrompt,
               const std::string& cType, uint32_t nLength, uint32_t nDecimals);
    // Runs the dialog modally; the properties answer at once when it returns.
    void SHOW() { exec(); }

    std::string CADENA() const { return rt::asText(result_); }
    void CADENA(std::string_view cText);
    rt::Value FECHA() const { return result_; }
    void FECHA(rt::Date dDate);
    rt::Value NUMERO() const { return result_; }
    rt::Value RESULTADO() const { return result_; }
    bool ACEPTADO() const { return !cancelled_; }
    bool CANCELADO() const { return cancelled_; }
    bool VALIDO() const { return jleeValid(ACEPTADO(), result_); }
    void PICTURE(std::string_view cPicture);
    // Replaces SETUP's field description; the edit's value starts again from it.
    void FIELDSPEC(std::shared_ptr<const gui::FIELDSPEC> fieldSpec);
    // The top-left corner's offset from the owner's; none centres the dialog over the owner.
    void POSICION(std::optional<JLeeOffset> offset) { position_ = offset; }
    void AYUDA(std::string_view cText);

    void MENUCOMMAND(int nId) override;
    void ACEPTAR();

    controls::SLEMIRAENTER* ODCSLE() const { return edit_; }
    QLabel* ODCFT() const { return prompt_; }
    QLabel* ODCAYUDA() const { return help_; }
    windows::JTOOLBAR* toolbar() const { return toolbar_; }

    void PULSADOENTER(controls::RUNDELSLE*) override { ACEPTAR(); }
    void PULSADOESCAPE() override { MENUCOMMAND(2); }

  protected:
    // The first show lays the dialog out: the window is placed before it paints.
    void showEvent(QShowEvent* e) override;

  private:
    void layOut();

    QLabel* prompt_ = nullptr;
    controls::SLEMIRAENTER* edit_ = nullptr;
    QLabel* help_ = nullptr;
    windows::JTOOLBAR* toolbar_ = nullptr;
    bool layoutPending_ = false;
    std::optional<JLeeOffset> position_;
    bool cancelled_ = true;
    rt::Value result_;
    uint32_t length_ = 0;
    std::string type_;
};

// The typed text when accepted (trailing blanks removed), else cCancel.
std::string LEETEXTO(QWidget* oOwner, const std::string& cCaption, const std::string& cPrompt,
                     const std::string& cInitial, int32_t nLength, const std::string& cCancel);

// The dialog that asks for a text of several lines.
class VJMEMO : public QDialog, public common::CommandTarget {
  public:
    explicit VJMEMO(QWidget* oOwner);
    // Empties GR_DATOSLEE, builds the toolbar and puts the text in the edit.
    void SETUP(const std::string& cText);
    void SHOW() { exec(); }
    void MENUCOMMAND(int nId) override;
    QPlainTextEdit* ODCNOTAS() const { return edit_; }
    windows::JTOOLBAR* toolbar() const { return toolbar_; }

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    QPlainTextEdit* edit_ = nullptr;
    windows::JTOOLBAR* toolbar_ = nullptr;
};

// The accepted text without its outer blanks; nil when cancelled. GR_DATOSLEE is empty after.
rt::Value LEEMEMO(QWidget* oOwner, const std::string& cCaption, const std::string& cText);

}  // namespace dialogs
