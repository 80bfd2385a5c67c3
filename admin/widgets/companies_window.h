#pragma once
// VEMPRESAS, the companies window: a network list window over the company list whose hooks
// are the headless CompaniesCore; and VNEMPRESAS, the number and name dialog of a new company
// over CompanyNumbers. Both only collect input.
#include <QLabel>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "admin/companies_window.h"
#include "admin/company_numbers.h"
#include "windows/widgets/data_dialog.h"
#include "windows/widgets/list.h"

namespace data {
class FEMPRESAS;
}

namespace admin {

// The companies window: the list of companies with create, copy, empty, renumber and delete.
class VEMPRESAS : public windows::JDLVRED, public CompaniesView {
  public:
    // Over the opener's company list, which stays open while the window lives.
    VEMPRESAS(QWidget* oOwner, data::FEMPRESAS* oList);

    // The set-up the suite's programs give the window: its columns (number, name, currency,
    // legal name, administrator, historic), screen code 100, the further-options menu and the
    // search tip.
    void SETUPEMPRESAS();
    // The columns of SETUPEMPRESAS.
    static rt::Value columns();

    CompaniesCore& core() { return core_; }

    // --- hooks of the list window and the grid
    bool BUSCA(const std::string& cText) override { return core_.BUSCA(cText); }
    rt::Value EDITA(int64_t nRecord) override;
    rt::Value BORRA() override { return rt::Value(core_.BORRA()); }
    rt::Value OTROS(int n) override;
    void IMPRIME() override { core_.IMPRIME(); }
    rt::Value COLUMNA(const rt::Value& symField) override { return core_.COLUMNA(symField); }
    void GRIDPONVALOR(const rt::Symbol& grid, int64_t nRecord, const rt::Value& symField,
                      const rt::Value& xValue) override;

    // --- CompaniesView
    QWidget* ownerWindow() override { return this; }
    void refresh() override;
    std::optional<std::pair<int32_t, std::string>> askNumberAndName(
        data::FEMPRESAS& oList, const std::string& cProposedName) override;
    std::optional<std::vector<int32_t>> askOrder(
        const std::vector<std::vector<std::string>>& aLines) override;
    void printReport(reports::ReportRequest request) override;
    void quit() override;

  private:
    CompaniesCore core_;
    rt::Value columns_ = columns();
    bool quitting_ = false;
};

// The new company dialog: its number (the lowest free one proposed) and its name.
class VNEMPRESAS : public windows::JDDWUMSLE {
  public:
    // The dialog of resource "vNEmpresas"; oList may be given now or to SETUP2.
    VNEMPRESAS(QWidget* oOwner, data::FEMPRESAS* oList = nullptr);

    // Packs the list, fills the number slots, proposes the lowest free number and, when
    // given, the name.
    void SETUP2(data::FEMPRESAS& oList, const std::string& cProposedName);
    void PONTEXTONUMERO();
    // After a focus change between the edits, while the dialog is neither busy nor closing.
    void EDITFOCUSCHANGE();
    std::optional<bool> CONTROLERRORES() override;
    // GR_DATOS := {number, name}.
    void _GRABADATOS() override;
    void ESCAPE() { PULSADOESCAPE(); }
    void POSTINIT();

    windows::UMSLE* nombre() const { return nombre_; }
    windows::UMSLE* numero() const { return numero_; }
    QLabel* textoNumero() const { return textoNumero_; }
    const CompanyNumbers& numbers() const { return numbers_; }

  private:
    int32_t typedNumber() const;

    windows::UMSLE* nombre_ = nullptr;
    windows::UMSLE* numero_ = nullptr;
    QLabel* textoNumero_ = nullptr;
    CompanyNumbers numbers_;
};

// The dialog resource "vNEmpresas".
gui::DialogResource companyNumberResource();

}  // namespace admin
