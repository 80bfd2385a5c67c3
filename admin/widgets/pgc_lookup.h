#pragma once
// VPGC: the modal look-up of an account in the explanatory table of the company's chart of
// accounts. Typing a subaccount shows its group's name and explanation when the subaccount
// itself is not explained; Alt+H opens the help page "PGC".
#include <QDialog>
#include <map>
#include <memory>
#include <string>

#include "admin/pgc_lookup.h"
#include "common/widgets/popup_menu.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace admin {

// The look-up of an account in the explanatory table of the company's chart of accounts.
class VPGC : public QDialog, public common::CommandTarget {
  public:
    explicit VPGC(QWidget* oOwner);
    ~VPGC() override;

    // Opens the explanatory table of the company's plan, shows cAccount looked up and installs
    // the help accelerators.
    void SETUP(std::string_view cAccount);
    void BUSCAR();
    bool BUSCAUNA(std::string_view cText, size_t nLength);
    void MENUCOMMAND(int nId) override;
    void TERMINAR();
    // Closes the explanatory table and the window.
    void CLOSE();

    QWidget* control(const std::string& name) const;
    QLineEdit* CUENTA = nullptr;
    QPlainTextEdit* TEXTO = nullptr;
    QLabel* NOMBRE = nullptr;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    std::map<std::string, QWidget*> controls_;
    std::unique_ptr<PgcLookup> lookup_;
};

}  // namespace admin
