#pragma once
// The base data-entry dialog as a window: a QDialog laid out from its dialog resource under a
// JTOOLBAR, with the accelerators of its table, F1 help, Enter and the arrows moving between
// fields, and every command reaching DataDialogCore::COMANDO. JDDWSINRED grants its locks;
// JDDWUMSLE chains its single-line edits (UMSLE) by Enter, Tab and the arrows.
#include <QDialog>
#include <QPointer>
#include <map>
#include <string>
#include <vector>

#include "common/widgets/popup_menu.h"
#include "controls/widgets/edit/masked_text.h"
#include "platform/gui/widgets/resource.h"
#include "windows/data_dialog.h"
#include "windows/widgets/toolbar.h"

class QShortcut;

namespace windows {

// The data-entry dialog every data window derives from: resource layout, toolbar and keys.
class JDDW : public QDialog, public DataDialogCore, public common::CommandTarget {
  public:
    // The dialog from its resource, over oOwner.
    JDDW(QWidget* oOwner, const gui::DialogResource& xResource);

    void MENUCOMMAND(int nId) override;
    // Shows the dialog and lets the waiting events run.
    void SHOW();
    // Appends a button that stays out of the toolbar's ATOOLS, and a separator.
    void NUEVATOOL(int nCommand, int nPicture, const std::string& cCaption,
                   const std::string& cTip);

    // The controls of the resource by their upper-case names.
    QWidget* control(const std::string& name) const;
    JTOOLBAR* toolbar() const { return toolbar_; }
    const std::vector<QShortcut*>& shortcuts() const { return shortcuts_; }

  protected:
    QWidget* ownerWidget() override { return this; }
    void _TERMINAR() override;
    bool confirmCancel() override;
    void LANZACALCULADORA() override;
    void LANZAMENU(const rt::Value& aItems, int nFirst) override;
    void buildWindow() override;
    void takeFocus() override;
    startup::WindowPosition currentPosition() override;
    void moveWindow(startup::WindowPosition& p) override;

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Switches Enter and the arrows moving between fields.
    void setFieldKeys(bool on) { fieldKeys_ = on; }

    std::map<std::string, QWidget*> controls_;

  private:
    // Runs a command through the standard error handler.
    void run(int nCommand);
    JTOOLBAR* toolbar_ = nullptr;
    std::vector<QShortcut*> shortcuts_;
    bool fieldKeys_ = false;
    bool ended_ = false;
    bool closed_ = false;
};

// A data-entry dialog with no network locks: locking always succeeds.
class JDDWSINRED : public JDDW {
  public:
    using JDDW::JDDW;
    bool BLOQUEA() override { return true; }
    void DESBLOQUEA() override {}
};

// A data-entry dialog whose edits are chained: Enter and the arrows move between them.
class JDDWUMSLE : public JDDWSINRED {
  public:
    using JDDWSINRED::JDDWSINRED;
    // Builds the edit chain, focuses its first edit and switches the field keys off.
    bool LAPRIMERAVEZ() override;
    // Enter (13), Up (38) or Down (40) in edit oEdit of the chain.
    void PULSADOENTER(QWidget* oEdit, int nKey = 13);
    void PULSADOESCAPE() { MENUCOMMAND(CMD_CANCELAR); }
    const std::vector<QPointer<QLineEdit>>& edits() const { return edits_; }

  private:
    std::vector<QPointer<QLineEdit>> edits_;
};

// The JDDWUMSLE an edit lies in, or nullptr.
JDDWUMSLE* chainOwnerOf(QWidget* edit);

// A masked edit that hands Enter, Tab, Shift+Tab, the arrows and Esc to its JDDWUMSLE.
class UMSLE : public controls::RUNDELSLE {
  public:
    using controls::RUNDELSLE::RUNDELSLE;
    bool DISPATCH(QEvent* event) override;
};

}  // namespace windows
