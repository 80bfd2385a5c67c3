#pragma once
// The invoices page: three invoice-entry switches, the VAT payment days per period, the
// captions of the ten declaration codes and the pending payments' and collections'
// backgrounds; and DECLTERCEROS, which binds a combo box to a declaration code.
#include <array>
#include <string>
#include <vector>

#include "admin/widgets/pargen_pages.h"
#include "data/jtabla.h"
#include "windows/grid.h"

class QComboBox;

namespace admin {

// The invoices page of the general parameters: entry switches, VAT days and declaration codes.
class VPARGENFACTURAS : public VPARGENPAGE, public windows::GridOwner {
  public:
    explicit VPARGENFACTURAS(QWidget* owner);
    void LEER();
    void LEERDECLTERCEROS();
    void LEERDIASIVA();
    // The ten captions of the declaration table.
    std::vector<std::string> DECLTERCEROS();
    // The days of the chosen periods; also sets the store's period count.
    std::vector<int> DIASIVA();
    void GRIDPONVALOR(const rt::Symbol& grid, int64_t nRecno, const rt::Value& symField,
                      const rt::Value& xValue) override;
    void BUTTONCLICK(const std::string& name) override;
    void DEFECTO();
    void CFONDOPAGAR();
    void CFONDOCOBRAR();
    void CFONDOPAGARQUITAR();
    void CFONDOCOBRARMENOS();
    void PONDIASIVA();
    void PONERCOLORBACKGROUND(const std::string& sample, uint32_t colour);

    uint32_t COLORFONDOPTEPAGAR = 0;
    uint32_t COLORFONDOPTECOBRAR = 0;
    windows::JGRIDE* declarationGrid() const { return dlv_; }
    windows::JGRIDE* daysGrid() const { return dlvIva_; }
    data::JTABLA& daysTable() { return days_; }

  private:
    int periodCount();

    windows::JGRIDE* dlv_ = nullptr;
    windows::JGRIDE* dlvIva_ = nullptr;
    data::JTABLA declarations_;
    data::JTABLA days_;
    std::array<int, 12> snapshot_{};
};

// Binds a combo box of a data window to a one-letter declaration code.
class DECLTERCEROS {
  public:
    // Default code Chr(64 + n); one item per set caption, in code order.
    DECLTERCEROS(int nDefault, QComboBox* combo);
    void CBPONVALOR(const std::string& code);
    void CBPONDEFECTO();
    std::string CBLEEVALOR() const;

  private:
    std::string default_;
    std::string value_;  // the code last set
    std::vector<std::string> captions_;
    QComboBox* combo_;
};

}  // namespace admin
