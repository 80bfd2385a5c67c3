#pragma once
// VCALCUDW: the modeless tape calculator over CalculatorCore, with its entry field
// OSLECALCULADORA and its tape grid OGRIDCALCULADORA. LANZACALCULADORA (through the dialog
// service) opens one, tied to a number edit or not.
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <map>
#include <string>

#include "common/widgets/popup_menu.h"
#include "dialogs/calculator.h"
#include "windows/grid.h"
#include "windows/widgets/grid.h"

class QLabel;
class QPushButton;

namespace dialogs {

class VCALCUDW;

// The entry field: every key becomes a calculator command; no character reaches it unchanged.
class OSLECALCULADORA : public QLineEdit {
  public:
    explicit OSLECALCULADORA(VCALCUDW* owner);
    // Shows the core's text and caret.
    void showEntry(const CalcEntry& entry);
    // The widget's selection into the core's entry (the user may have moved the caret).
    void takeSelection(CalcEntry& entry) const;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    VCALCUDW* owner_;
    bool SIPRIMEREXPOSE = true;
};

// The tape: the last nine rows, no current row shown.
class OGRIDCALCULADORA : public windows::JGRIDE {
  public:
    OGRIDCALCULADORA(QWidget* owner, const QRect& geometry);
    void PONBIEN();
};

// The tape calculator window, free or tied to a number edit.
class VCALCUDW : public QDialog, public windows::GridOwner, public common::CommandTarget {
  public:
    // The window with no owner, its state read from Calcu.dat of the common folder.
    explicit VCALCUDW(QWidget* oOwner = nullptr);
    // Ties the calculator to an edit: it opens beside it with its text and "Grabar" writes back.
    void SETUP(QLineEdit* oEdit);

    void PULSADO(const std::string& name);
    void OPERACION(std::string_view letter);
    void FUNCION(int n);
    void FUNCIONEDITA();
    void MIRADECIMALES();
    void GRABACLIPBOARD();
    // Writes Calcu.dat; a failed write is reported and the old file stays.
    void GRABADB();
    void MENUCOMMAND(int nId) override;

    CalculatorCore& core() { return core_; }
    OSLECALCULADORA* entrada() const { return entry_; }
    OGRIDCALCULADORA* historico() const { return grid_; }
    QWidget* control(const std::string& name) const;
    QLabel* label(const std::string& name) const;
    QPushButton* button(const std::string& name) const;
    // The state file's path (GCOMUN + "Calcu.dat").
    static std::string stateFile();

    // Grid events.
    bool GRIDTECLACONTROL(const rt::Symbol& grid, int nKey) override;
    bool GRIDTECLAPULSADA(const rt::Symbol& grid, int nChar,
                          const std::optional<windows::TypedCell>& cell) override;
    bool GRIDDOBLECLICK(const rt::Symbol& grid) override;
    void GRIDPREGUNTACOLOR(const rt::Symbol& grid, bool lCurrentRow,
                           windows::RowColours& colours) override;

    // Entry-field actions, with the widget's selection taken first.
    void INSERTA(char c);
    void BORRACARACTER();
    // The core's state on the window: texts, captions, buttons, tape and entry.
    void refresh(bool hardReset);

  protected:
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

  private:
    void place();
    void closeWindow();

    CalculatorCore core_;
    std::map<std::string, QWidget*> controls_;
    OSLECALCULADORA* entry_ = nullptr;
    OGRIDCALCULADORA* grid_ = nullptr;
    QPointer<QLineEdit> EDITDESTINO;
    bool tied_ = false;
    bool SIPRIMEREXPOSE = true;
};

// Opens a calculator, tied to oEdit when given; it lives until the user closes it.
VCALCUDW* openCalculator(QWidget* oOwner, QLineEdit* oEdit);

}  // namespace dialogs
