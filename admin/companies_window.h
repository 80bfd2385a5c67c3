#pragma once
// The companies window without its window: the hooks the list window sends (search, new,
// rename, delete, further options, print, computed columns), the single-administrator guard,
// the reordering, the historic flag, the per-company parameter cache, recovery, deletion for
// good, renumbering and the test company. What needs a window of this layer (the number and
// name dialog, the reorder dialog, the refresh, leaving the program) is asked of a
// CompaniesView; everything else goes through the dialog service.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/value.h"
#include "reports/report_column.h"
#include "reports/report_engine.h"
#include "startup/parametros.h"

class QWidget;

namespace data {
class FEMPRESAS;
}

namespace admin {

class CompaniesView {
  public:
    virtual ~CompaniesView() = default;
    // The window that owns boxes and dialogs.
    virtual QWidget* ownerWindow() = 0;
    // Shows the rows again from the table's current row.
    virtual void refresh() = 0;
    // The number and name dialog (screen 101) over the company list with a proposed name:
    // {number, name}, nothing when cancelled.
    virtual std::optional<std::pair<int32_t, std::string>> askNumberAndName(
        data::FEMPRESAS& oList, const std::string& cProposedName) = 0;
    // The reorder dialog over the lines {number, name}: the former line numbers (from 1) in
    // their new order; nothing when cancelled or left as it was.
    virtual std::optional<std::vector<int32_t>> askOrder(
        const std::vector<std::vector<std::string>>& aLines) = 0;
    // The list report of the request.
    virtual void printReport(reports::ReportRequest request) = 0;
    // Leaves the program in order once the current event is over.
    virtual void quit() = 0;
};

class CompaniesCore {
  public:
    CompaniesCore(data::FEMPRESAS& oList, CompaniesView& oView);

    // True while the user holds the whole installation; otherwise says "SOLO_ADM_EXCLUSIVO".
    bool SIADMINISTRADORUNICO();
    // Circular search by name from the row after the selected one (never tested itself).
    bool BUSCA(const std::string& cText);
    // 0: a new company from the base; a record number: renames that company.
    void EDITA(int64_t nRecord);
    bool BORRA();
    void OTROS(int n);
    void CAMBIOHISTORICO();
    void GRIDPONVALOR();
    rt::Value COLUMNA(const rt::Value& symColumn);
    rt::Value LEEPARAMETROS(const rt::Value& symKey);
    // Asks a company name starting from cName; the answer (nothing when cancelled) replaces
    // cName and is returned.
    std::string LEENOMBRE(std::string& cName);
    // 1 ascending numbers, 2 descending, 3 names, 4 by hand; nOrder becomes 0 when nothing is
    // rewritten.
    void ORDENAR(int& nOrder);
    // The record arrays {record number, NUMERO, NOMBRE, MONEDA, HISTORICO} of every row,
    // whatever the filter; the table's position is kept.
    std::vector<rt::Value> LISTAEMPRESAS();
    void IMPRIME();
    std::vector<reports::CLCOLREPORT> FR_() const;
    int IMPNUEVOREGISTRO(bool lFirst);
    rt::Value IMPFUNCION(const rt::Symbol& symColumn);

    void RECUPERAR();
    void BORRADODEFINITIVO();
    void CAMBIONUMERO();
    void CREAEMPRESAPRUEBAS();

    // The copy options 1 (lEmpty false) and 2.
    void copyCompany(bool lEmpty);
    // Empties the parameter cache.
    void clearCache() { cache_.clear(); }
    data::FEMPRESAS& table() { return list_; }

  private:
    void unlock();
    bool onRow();
    std::vector<int32_t> listedNumbers();
    // What a killed creation, copy or renumbering left, put right and told before numbers are
    // judged or folders offered for recovery or purged.
    void putRightInterruptedWork();
    void buildCache();

    data::FEMPRESAS& list_;
    CompaniesView& view_;
    std::vector<std::shared_ptr<startup::RPARAMETROS>> cache_;  // by record number - 1
};

}  // namespace admin
