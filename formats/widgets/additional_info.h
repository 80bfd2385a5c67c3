#pragma once
// VEINFOADICIONAL: the data window a record window embeds to show and edit the record's
// additional information: the 26 letters with label and value in the editable grid, and the
// references to outside documents with add, view and delete.
#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "data/jtabla.h"
#include "formats/additional_info.h"
#include "windows/grid.h"

class QCheckBox;

namespace windows {
class JGRIDE;
class JLISTVIEW;
}  // namespace windows

namespace formats {

// The additional information panel a record window embeds: letters, values and documents.
class VEINFOADICIONAL : public QWidget, public windows::GridOwner {
  public:
    explicit VEINFOADICIONAL(QWidget* oOwner = nullptr);
    ~VEINFOADICIONAL() override;

    void SETUP(std::string_view cTipo, int64_t nNumero);
    void GRABA(int64_t nNumero);
    void ACTIVAGRID();
    std::string FMVARIABLE(std::string_view cName);
    void FMLISTAVARIABLES(std::vector<OfferedVariable>& aList) const;
    void NUEVO();
    void NUEVO1() { NUEVO(); }
    void VISUALIZAR();
    void VISUALIZAR1() { VISUALIZAR(); }
    void BORRAR();
    void BORRAR1() { BORRAR(); }
    void MUESTRALV();

    void GRIDPONVALOR(const rt::Symbol& grid, int64_t nRecno, const rt::Value& symField,
                      const rt::Value& xValue) override;
    std::optional<bool> GRIDSIEDITAMOS(const rt::Symbol& grid, int64_t nRecno,
                                       const rt::Value& symField) override;

    QWidget* control(const std::string& name) const;
    CLINFOADICIONAL* info() const { return info_.get(); }
    // The text a reference shows in the list.
    static std::string referenceText(const std::string& reference);

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    std::map<std::string, QWidget*> controls_;
    windows::JGRIDE* ODCDLV = nullptr;
    QCheckBox* ODCEDITARETIQUETAS = nullptr;
    windows::JLISTVIEW* ODCLV = nullptr;
    std::unique_ptr<CLINFOADICIONAL> info_;
    data::JTABLA table_;
    rt::Value columns_;
    std::string startFolder_;
};

}  // namespace formats
