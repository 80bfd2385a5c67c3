#pragma once
// The adaptation of a target plan without its window: the adapted accounts and the completed
// conversion rules as two in-memory tables with their free rows, the companies that follow the
// source plan, the accounts of a chosen company that would be left without an equivalent, the
// preview report, and the adaptation stored in the general parameters.
#include <cstdint>
#include <string>
#include <vector>

#include "admin/pgc.h"
#include "data/jtabla.h"

namespace admin {

// A company that follows the source plan, with its subaccount length.
struct AdaptationCompany {
    std::string name;
    int32_t number = 0;
    uint16_t digits = 7;
    friend bool operator==(const AdaptationCompany&, const AdaptationCompany&) = default;
};

class PgcAdaptation {
  public:
    // Empty rows kept below the last filled row of each table.
    static constexpr int64_t kFreeRows = 21;

    // Remembers the program's subaccount length, which the dialog changes while it works.
    PgcAdaptation();
    // Puts the subaccount length back.
    virtual ~PgcAdaptation();
    PgcAdaptation(const PgcAdaptation&) = delete;
    PgcAdaptation& operator=(const PgcAdaptation&) = delete;

    // Stores the choice and the plan held, then reads the stored adaptation and the companies.
    void setupCore(const PlanChoice& aChoice, CLPGC* oPgc);

    void LEEDATOS();
    void LEECUENTAS(const std::string& cAccounts);
    void LEEEQUIVALENCIAS(const std::string& cEquivalences);
    void DBMINIMOS();
    void LEEEMPRESAS();
    // The selected company's accounts {account, name} that begin with a source left without a
    // target; empty without a selected company. Sets the subaccount length to its digits.
    TextPairs CUENTASSINEQUIVALENCIA();
    // Stores a cell edit; the equivalences table also recomputes the errors (RECALCULO).
    void putCell(bool lAccounts, int64_t nRow, const std::string& cField, const rt::Value& xValue);
    // The preview report of the selected company, written and opened; its file (Windows form),
    // "" without a selected company.
    std::string previewReport();
    // What accepting stores under the target plan's name.
    std::string adaptationValue();
    // Stores it and saves the general parameters.
    void storeAdaptation();
    // The subaccount length back to what it was when the dialog opened.
    void restoreDigits();

    // The selected company (from 1; 0 none).
    int selected() const { return selected_; }
    void select(int n) { selected_ = n; }

    // Recomputes the accounts without equivalent; the window shows them.
    virtual void RECALCULO() { CUENTASSINEQUIVALENCIA(); }

    CLPGC* OPGC = nullptr;
    std::string CPLAN;
    std::string CPLANORIGEN;
    data::JTABLA OCUENTAS;
    data::JTABLA OEQUIVALENCIAS;
    std::vector<AdaptationCompany> AEMPRESAS;
    std::vector<std::string> ASINDESTINO;

  protected:
    // {account as XCUENTA gives it, trimmed name} of the selected company's chart, its digits
    // in force.
    TextPairs companyChart();

  private:
    int selected_ = 0;
    uint16_t digitsOnOpen_;
};

// The rows of a two-column in-memory table, right-trimmed.
TextPairs tableRows(data::JTABLA& table);

}  // namespace admin
