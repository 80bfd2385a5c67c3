#pragma once
// The multi-user page: the general parameters' own list of users in a grid, with their
// rights, bands, company and password, and the two settings of the network work.
#include <string>
#include <vector>

#include "admin/users_page.h"
#include "admin/widgets/pargen_pages.h"
#include "data/jtabla.h"
#include "windows/bands.h"
#include "windows/grid.h"

namespace admin {

// The multi-user page of the general parameters: the users, their rights and passwords.
class VPARGENRED : public VPARGENPAGE, public windows::GridOwner {
  public:
    explicit VPARGENRED(QWidget* owner);
    void LEER();
    void GRABAR();
    rt::Value COLUMNA(const rt::Value& symField) override;
    void GRIDPONVALOR(const rt::Symbol& grid, int64_t nRecno, const rt::Value& symField,
                      const rt::Value& xValue) override;
    // A user whose stored record could not be read is shown, never edited.
    std::optional<bool> GRIDSIEDITAMOS(const rt::Symbol& grid, int64_t nRecno,
                                       const rt::Value& symField) override;
    rt::Value ELIGEBANDAS();
    rt::Value ELIGECLAVE();
    void MAS();
    void MENOS();
    void COPIAR();
    void BUTTONCLICK(const std::string& name) override;

    windows::JGRIDE* grid() const { return grid_; }
    data::JTABLA& table() { return table_; }

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    std::shared_ptr<startup::CLUSUARIO> current();
    void appendRow();

    windows::JGRIDE* grid_ = nullptr;
    data::JTABLA table_;
    std::vector<CompanyChoice> companies_;
    windows::CLBANDAS bands_;
};

}  // namespace admin
