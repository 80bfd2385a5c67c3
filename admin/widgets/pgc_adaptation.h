#pragma once
// VCAMBIOPGC: the adaptation of a target plan before companies move to it. One grid adds or
// renames the plan's accounts, the other completes its conversion rules from the source plan;
// for a company that follows the source plan the dialog lists the accounts that would be left
// without an equivalent, and its report button previews the changes. Accepting stores the
// adaptation in the general parameters.
#include <string>

#include "admin/pgc_adaptation.h"
#include "windows/grid.h"
#include "windows/widgets/data_dialog.h"

class QComboBox;

namespace windows {
class JGRIDE;
class JLISTVIEW;
}  // namespace windows

namespace admin {

// The adaptation of a target chart of accounts before companies are converted to it.
class VCAMBIOPGC : public windows::JDDWSINRED, public PgcAdaptation, public windows::GridOwner {
  public:
    explicit VCAMBIOPGC(QWidget* oOwner);

    // The choice ELIGEUNOCONVERSION gave and the plan object that holds the target plan.
    void SETUP2(const PlanChoice& aChoice, CLPGC* oPgc);
    void PONGRIDCUENTAS();
    void PONGRIDEQUIVALENCIAS();
    // Fills the companies' combo box from AEMPRESAS.
    void LEEEMPRESAS();
    void RECALCULO() override;
    void ESCRIBELCSE(const TextPairs& aRows);
    void LISTBOXSELECT();
    void INFORME();
    void _GRABADATOS() override;
    void POSTINIT();

    void GRIDPONVALOR(const rt::Symbol& grid, int64_t nRecno, const rt::Value& symField,
                      const rt::Value& xValue) override;

    windows::JGRIDE* DLVCUENTAS = nullptr;
    windows::JGRIDE* DLVEQUIVALENCIAS = nullptr;
    QComboBox* OLISTAEMPRESAS = nullptr;
    windows::JLISTVIEW* LISTASINEQUIVALENCIA = nullptr;

  protected:
    void closeEvent(QCloseEvent* e) override;
};

}  // namespace admin
