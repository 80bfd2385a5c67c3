#pragma once
// Charts of accounts ("plans"): the plan folders under "modelos\estandar\pgcs\", their
// definition file pgc.ini read into named blocks of key/value texts, the choice of a plan, the
// user's stored adaptation of a plan, and the conversion of a company's accounts from one plan
// to another (admin/pgc_conversion.cpp). Headless: the choices go through the dialog service.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "startup/translation_file.h"

class QWidget;

namespace data {
class JSERVER;
class TableBatch;
}  // namespace data

namespace admin {

// One installed plan: its name (the folder's name, upper case) and its pgc.ini (Windows form).
struct PlanRow {
    std::string name;
    std::string path;
    friend bool operator==(const PlanRow&, const PlanRow&) = default;
};

// What ELIGEUNOCONVERSION answers: the plan, the source plan it converts from (the key of its
// first CONVERSION pair) and its pgc.ini.
struct PlanChoice {
    std::string plan;
    std::string source;
    std::string path;
    friend bool operator==(const PlanChoice&, const PlanChoice&) = default;
};

// {first, second} texts: {source prefix, target prefix} rules, {old, new} conversions,
// {account, name} pairs.
using TextPair = std::pair<std::string, std::string>;
using TextPairs = std::vector<TextPair>;
using Blocks = std::vector<std::unique_ptr<startup::CLLL_BLOQUE>>;

inline constexpr std::string_view kSinPlan = "SINPLAN";
// The middle dot between the two lists of a stored adaptation.
inline constexpr char kMiddleDot = '\xB7';

// The plan folders' parent, Windows form: GRAIZ + "modelos\estandar\pgcs\".
std::string plansFolder();
// Whether a file or folder exists at a Windows-form path, whatever the case of its names.
bool pathExists(const std::string& windowsPath);

// Applies pgc.ini lines to the blocks: block lines open (or reopen) a block, pair lines are put
// into the current one in add mode. With lSoloGeneral the reading ends at the first block line
// of another name after the GENERAL block. Pure: only `blocks` changes.
void applyPgcLines(Blocks& blocks, const std::vector<std::string>& lines, bool lSoloGeneral);

// The two lists of a stored plan adaptation: "C" accounts "·" "E" equivalences.
struct Adaptation {
    std::string accounts;      // "account,text;..." without its letter
    std::string equivalences;  // "source,target;..." without its letter
};
// A value of 2 characters or fewer gives empty lists; the last part of each letter wins.
Adaptation readAdaptation(std::string_view value);
// The stored value: rows whose fields are both non-empty after trimming, "," and ";" of the
// account texts turned into "-", no final ";".
std::string writeAdaptation(const TextPairs& accounts, const TextPairs& equivalences);

// "a,b;c,d" into rows {a, b}: empty entries skipped, a missing second field empty, fields as
// they stand.
TextPairs splitEntries(std::string_view text);
// Of several rows with the same first text only the last remains, in its place.
TextPairs keepLastOfEach(const TextPairs& rows);

// The charts of accounts: the installed plans, their pgc.ini blocks, the choice of a plan and
// the user's adaptation of one.
class CLPGC {
  public:
    explicit CLPGC(bool lConAdaptacion = true);

    // ---- Definitions (the plans, their blocks, the choices) ----
    // The installed plans in the folder listing's order; lSinPlan appends {"SINPLAN", ""}.
    std::vector<PlanRow> ALEELISTA(bool lSinPlan = false) const;
    // The no-chart caption.
    std::string ROTULOSINPLAN() const;
    std::string GENERAL(std::string_view cKey) const;
    std::string V(std::string_view cBlock, std::string_view cKey) const;
    // The plan's title; the no-chart caption for "SINPLAN", "" or a plan not installed.
    std::string TITULO(std::string_view cPlan);
    // Pick list of the plans' titles and the no-chart caption; nothing when nothing is chosen
    // or no plan is installed (then no list shows).
    std::optional<PlanRow> ELIGEUNO(QWidget* oOwner);
    // The popup items ELIGEUNOMENU shows: the plans' titles, the no-chart caption last with
    // lSinPlan; empty when there is no plan.
    std::vector<std::string> menuItems(bool lSinPlan);
    // The plans that convert from another plan; one is chosen without a list. The object then
    // holds the chosen plan in full.
    std::optional<PlanChoice> ELIGEUNOCONVERSION(QWidget* oOwner);
    // Asks for a plan when the open company's "PGC" is empty or not installed, and saves it.
    CLPGC& MIRAPGC(QWidget* oOwner);

    startup::CLLL_BLOQUE* _CREABLOQUE(std::string cName);
    startup::CLLL_BLOQUE* _DAMEBLOQUE(std::string_view cName) const;
    // Reads a plan: CUENTAS from cuentas.dbf beside cFile, then cFile, then (full reading with
    // LCONADAPTACION) the stored adaptation.
    void _LEEFICHERO(std::string_view cPlan, std::string_view cFile, bool lSoloGeneral);
    // Reads an installed plan by name; false when it is not installed.
    bool _LEEPGC(std::string_view cPlan, bool lSoloGeneral);
    // The accounts of the current plan, codes completed by XCUENTA, the last of equal ones.
    TextPairs _LISTACUENTAS() const;
    // Appends a block CUENTAS filled from cuentas.dbf of cFolder (Windows form).
    void _LEECUENTAS(std::string_view cFolder, bool lQuiet = false);
    TextPairs _CLAVESVALORES(std::string_view cBlock) const;
    // Merges the adaptation stored for cPlan in the general parameters.
    void _LEEPARGEN(std::string_view cPlan);
    TextPairs _LISTAEQUIVALENCIAS(std::string_view cRules) const;

    // ---- Conversion (admin/pgc_conversion.cpp) ----
    // Changes the open company to the target plan (aTargetPlan, or the plan held when empty).
    // False, with nothing changed, when the company folder lies elsewhere (isOwnFolder), when
    // the target has no rules for cSourcePlan or when the change failed (the error is then
    // shown). Every table and file it writes, the company list included, changes in one write
    // batch: a kill or a full disk at any moment leaves them all as they were or all converted.
    bool CAMBIAPLAN(QWidget* oOwner, std::string_view cSourcePlan,
                    const std::optional<PlanRow>& aTargetPlan);
    CLPGC& CCAMBIADBFS(const TextPairs& aNames);
    CLPGC& CCAMBIAUNDBF(int nTable, const std::vector<std::string>& aFields);
    CLPGC& CCAMBIAUNDBFTXT(const TextPairs& aNames, int nTable, std::string_view symAccount,
                           std::string_view symText);
    void CCAMBIACONTACTOS(int nTable);
    CLPGC& CCAMBIACUENTAS(const TextPairs& aNames);
    CLPGC& CCAMBIAPLCIERRE();
    CLPGC& CGENERAGRUPOS();
    // Chart rows as CAMBIAPLAN collects them.
    struct ChartRow {
        int64_t recno = 0;
        std::string account;  // CUENTA as stored
        std::string name;     // TEXTO as stored
    };
    // Writes the change report; answers its file (Windows form) after opening it, or, with
    // lShow false, once it is written whole.
    std::string INFORME(const std::vector<ChartRow>& aChartRows, const TextPairs& aNames,
                        const TextPairs& aConversion, bool lShow = true);
    // Converts column nAccountColumn (from 1) of the rows in place, and the names of
    // nNameColumn (0: none); false with nothing done for equal, empty or "SINPLAN" plans, a
    // target not installed or one without rules for the source.
    bool CONVERSIONCUENTAS(std::string_view cSourcePlan, std::string_view cTargetPlan,
                           std::vector<std::vector<std::string>>& aRows, size_t nAccountColumn,
                           size_t nNameColumn = 0);
    // The same over every record of an open table (fields by name; "" for no name field).
    CLPGC& CONVERSIONDBF(std::string_view cSourcePlan, std::string_view cTargetPlan,
                         data::JSERVER& oServer, std::string_view symAccountField,
                         std::string_view symNameField = {});
    // Conversion list from the account values (not completed) and the rules.
    TextPairs _CONVIERTECUENTAS(const std::vector<std::string>& aAccounts,
                                const TextPairs& aRules) const;
    // The account where the conversion sends an account whose rule has no target.
    std::string pendingAccount() const;
    // One account through AEQUIVALENCIAS; only completed when the list lacks it.
    std::string _CCAMBIAUNA(std::string_view cAccount) const;
    // Replaces AEQUIVALENCIAS (and its index).
    void setConversion(TextPairs conversion);

    const Blocks& ABLOQUES() const { return ABLOQUES_; }
    const TextPairs& AEQUIVALENCIAS() const { return AEQUIVALENCIAS_; }
    bool LCONADAPTACION = true;

    // Called before each of the 22 steps of a change of plan (1 to 22); a test throws from it
    // to see the change stop halfway.
    std::function<void(int)> beforeStep;

  private:
    void step(int n) const {
        if (beforeStep) beforeStep(n);
    }
    bool changePlan(QWidget* oOwner, std::string_view cSourcePlan, const std::string& rulesText);
    // The work of a change of plan, inside its batch.
    void convertCompany(const std::string& rulesText, std::vector<ChartRow>& chart,
                        TextPairs& names);
    // Closes a registry table after its step, except while a change's batch holds it.
    void closeTable(int n);
    // Rewrites a file of the company folder (through the batch of a change when one runs).
    void writeCompanyFile(const std::string& name, const std::string& content);

    Blocks ABLOQUES_;
    TextPairs AEQUIVALENCIAS_;
    std::unordered_map<std::string, std::string> conversionIndex_;  // old -> new, first row
    data::TableBatch* batch_ = nullptr;                             // while a change of plan runs
};

}  // namespace admin
