#pragma once
// The import of definition records (reference types, accounts, VAT types, operation types,
// entry templates, report forms with their lines, sheet formats) from another company, the
// base company, the models or the common folder into the open company, without the window:
// the rows offered, the running numbers, and the writers of each table.
#include <cstdint>
#include <string>
#include <vector>

namespace data {
class JSERVER;
class JTABLE;
}  // namespace data

namespace admin {

// Source codes besides company numbers.
inline constexpr int kSourceBase = 0;
inline constexpr int kSourceModels = -1;
inline constexpr int kSourceCommon = -2;
inline constexpr int kSourceNone = -3;

struct ImportRow {
    int64_t recno = 0;  // in the source table
    std::string text;
    friend bool operator==(const ImportRow&, const ImportRow&) = default;
};

class ImportDefinitions {
  public:
    // The table (registry number: 15, 3, 8, 10, 6, 19 or 24) and the caller's type code; no
    // source chosen yet.
    void setupCore(int nTable, std::string cType);
    // The folder (Windows form, ending in "\") a source code reads from for this table.
    std::string sourceFolder(int nSource) const;
    // Chooses the source and reads its rows (nothing for kSourceNone).
    void setSource(int nSource);
    void LEEREGISTROS();
    // Imports the ticked rows (by position in the row list) into the open company. False, with
    // nothing written and the reason shown, when the numbers of the type would overflow.
    // Accounts whose padded code the chart already holds are skipped and named in a message.
    bool _GRABADATOS(const std::vector<bool>& aTicked);
    // Whether the numbers of the ticked rows fit the target; shows why not.
    bool numbersFit(const std::vector<bool>& aTicked);

    void GRABAREFERENCIAS(data::JTABLE& oTarget, data::JSERVER& oSource);
    void GRABACUENTAS(data::JTABLE& oTarget, data::JSERVER& oSource);
    void GRABAIVA(data::JTABLE& oTarget, data::JSERVER& oSource, data::JTABLE& oChart,
                  data::JSERVER* oSourceChart);
    void GRABAOPERACIONES(data::JTABLE& oTarget, data::JSERVER& oSource, data::JTABLE& oChart,
                          data::JSERVER* oSourceChart);
    void GRABAPLANTILLAS(data::JTABLE& oTarget, data::JSERVER& oSource, data::JTABLE& oChart,
                         data::JSERVER* oSourceChart);
    void GRABAINFORME(data::JTABLE& oTarget, data::JSERVER& oSource, data::JTABLE& oLines,
                      data::JSERVER& oSourceLines);
    void GRABAFORMHOJA(data::JTABLE& oTarget, data::JSERVER& oSource);
    // Makes sure the account exists in the company's chart, copying it from the source chart.
    void MIRACUENTA(const std::string& cAccount, data::JTABLE& oChart, data::JSERVER* oSourceChart);

    int table() const { return table_; }
    const std::string& type() const { return type_; }
    int source() const { return source_; }
    const std::vector<ImportRow>& rows() const { return rows_; }
    bool accountCheck() const { return accountCheck_; }
    int64_t runningNumber() const { return running_; }
    bool targetHasDefault() const { return targetHasDefault_; }
    // The source is the open company: the target serves as source.
    bool sourceIsTarget() const;

  private:
    std::string sourceFile() const;
    // Numbered tables: whether running + n numbers still fit the target.
    bool numbersFit(data::JTABLE& oTarget, int64_t n) const;
    static int64_t tickedCount(const std::vector<bool>& aTicked, size_t nRows);

    int table_ = 0;
    std::string type_;
    int source_ = kSourceNone;
    std::vector<ImportRow> rows_;
    bool accountCheck_ = false;
    int64_t running_ = 0;
    bool targetHasDefault_ = false;
    std::vector<std::string> skippedAccounts_;  // source codes of the last import, as shown
};

}  // namespace admin
