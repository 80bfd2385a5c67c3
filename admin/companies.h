#pragma once
// The companies of the installation without any window: the company list "Empresas" of the
// common folder, the company folders beside it, and the guard that gives the process back its
// own company after an operation has worked on another one.
//
// Company folders are real folders of the installation root (not symbolic links, not hidden)
// named "QUB" and the number padded to three digits; the list is the table's physical order.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/file_io.h"
#include "platform/runtime/date.h"
#include "platform/runtime/value.h"
#include "startup/parametros.h"

class QWidget;

namespace data {
class FEMPRESAS;
class JSERVER;
class JTABLE;
class SERVIDORES;
}  // namespace data

namespace admin {

// The test company's number, never given to another company.
inline constexpr int32_t kTestCompany = 950;

// Root + "QUB" + number padded with zeros to three digits + "\" (Windows form).
std::string companyFolder(int32_t number);
// The company number a root entry's name stands for: six characters beginning "QUB" in any
// case, numeric value from the fourth character; 0 when it is no company name ("QUB000",
// "QUBABC", "QUB1234").
int32_t companyNumberOfName(std::string_view name);
// The numbers of the company folders of the root, in the listing's name order: real folders
// (a symbolic link is not one), not hidden, whose name gives a number (companyNumberOfName).
std::vector<int32_t> companyFolderNumbers();

// The company list of the common folder, open read-write. A missing table is created empty
// with its four fields first.
std::unique_ptr<data::FEMPRESAS> openCompanyList();

// One row of the company list as LISTAEMPRESAS gives it.
struct ListedCompany {
    std::string name;  // trailing blanks cut
    int32_t number = 0;
    friend bool operator==(const ListedCompany&, const ListedCompany&) = default;
};
// Every visible row of the company list in table order, historic companies included.
std::vector<ListedCompany> listCompanies();
// Appends {name with trailing blanks cut, number} to aList (an array) for every visible row
// and returns it.
rt::Value& LISTAEMPRESAS(rt::Value& aList);

// What ELIGEEMPRESA returns.
struct ChosenCompany {
    int32_t number = 0;  // 0 the base company, -1 the models folder
    std::string folder;  // Windows form, ending in "\"
    std::string name;    // as stored, not trimmed
    friend bool operator==(const ChosenCompany&, const ChosenCompany&) = default;
};
// The modal choice of a company (the pick list of one 60-character column, captioned
// "ELIJA_EMPRESA"). lBaseModels adds "Empresa BASE" and "MODELOS" (after an empty separator
// line when companies were listed); the open company (GPARAMETROS->NUMEMPRESA) is left out
// unless lIncludeOpen, historic ones unless lIncludeHistoric. Nothing when nothing was chosen,
// the separator was, or there was nothing to offer (then nothing is shown).
std::optional<ChosenCompany> ELIGEEMPRESA(QWidget* oOwner, bool lBaseModels, bool lIncludeOpen,
                                          bool lIncludeHistoric);

// Snapshot of what working on another company's folder changes in the process, put back when
// the guard ends: the table search path and company name, the registry's read-only mode (its
// tables are closed on entry and again on exit, so the next request reopens them from the
// restored path), the exclusive-open setting, the process-wide company parameters,
// GDIGITOSCUENTA and GDECIMALESGRID. Without a registry one is made for the guard's life.
class CompanyContextGuard {
  public:
    CompanyContextGuard();
    ~CompanyContextGuard();
    CompanyContextGuard(const CompanyContextGuard&) = delete;
    CompanyContextGuard& operator=(const CompanyContextGuard&) = delete;

    // Points the table search path at a company folder (Windows form ending in "\"), its
    // tables opened writable.
    void enter(const std::string& folder);

  private:
    std::string path_;
    std::string name_;
    std::string formatLocation_;
    bool readOnly_ = false;
    bool exclusive_ = true;
    std::optional<startup::RPARAMETROS> parameters_;
    uint16_t accountDigits_ = 0;
    int16_t gridDecimals_ = 0;
    bool ownRegistry_ = false;
};

// An operation that deletes, empties, replaces or moves what a company folder holds works only
// on a real folder of the installation: common::foreignFolderText's refusal shown in the error
// box, false, when it is not one.
bool isOwnFolder(QWidget* oOwner, const std::string& cFolder);

// The source folder of a new company: the base company's for 0, else the company's.
std::string sourceFolder(int32_t nSource);

// Copies every file (no subfolder) of the source folder into the target folder, made when
// missing, and checks that each arrived whole. A copy that fails shows the error box
// "NO_SE_HA_PODIDO_COPIAR_EMPRESA" and removes the target folder when this call made it.
bool copyCompanyFiles(QWidget* oOwner, const std::string& cSource, const std::string& cTarget);

// A new company: nSource's files copied into nNumber's folder, the row appended to oList (a
// failed copy or a foreign target folder, isOwnFolder, appends none: false), the copy emptied when
// lEmpty (lTotal: everything), its tables rebuilt, its currency from lEuros or, unset, from its
// copied parameters, the formats of a copy of the base company zapped and the "*.zip" files
// deleted. The process keeps its own company (CompanyContextGuard).
bool CREANUEVAEMPRESA(QWidget* oOwner, int32_t nSource, const std::string& cName, bool lEmpty,
                      bool lTotal, data::FEMPRESAS& oList, std::optional<bool> lEuros,
                      int32_t nNumber, rt::Date dDate);
// Empties the accounting and invoicing data of a company, every table opened exclusively.
// Partial (lTotal false): bank balances carried, investment goods detached from received
// invoices, pending notes kept, the stock as an opening inventory dated dDate. False, nothing
// touched, when the folder is refused (isOwnFolder).
bool VACIAEMPRESA(int32_t nNumber, bool lTotal, rt::Date dDate);
// The invoicing part of the emptying, on the company of the search path.
// REQUIRES: the registry's tables closed and exclusive opening on.
void VACIAFACTURACION(bool lTotal, rt::Date dDate);

// The numbers of the company folders that have no row among the listed numbers, in the
// folders' order.
std::vector<int32_t> unlistedCompanyFolders(const std::vector<int32_t>& listed);
// True when the company folder holds its parameters ("param.dbf").
bool hasCompanyData(const std::string& cFolder);
// The currency letter of a recovered company: the first character of the value of the first
// "EN_EUROS..." row of its key/value "param.dbf"; "E" without one or for another layout.
std::string recoveredCurrency(const std::string& cFolder);
// Whether a company folder holds a whole company: its parameters, no mark of unfinished work,
// every table opening with the memo and index files its header names and holding every record
// its header counts, and no memo or index file without its table.
bool isWholeCompany(const std::string& cFolder);
// Brings a deleted company back into the list: "xx" into the folder's "retodo.dat" and the
// root's "bin\PrimeraVez.txt", and the row {number, name, currency}. Refused, with the error
// box and nothing written (false): 950 under another name than the test company's, a foreign
// folder (isOwnFolder), a folder without parameters or not a whole company.
bool recoverCompany(QWidget* oOwner, data::FEMPRESAS& oList, int32_t nNumber,
                    const std::string& cName);
// What deleting the unlisted company folders for good did: the folders removed, named as found
// (Windows form ending in "\"), and one message for each folder kept.
struct PurgeResult {
    std::vector<std::string> removed;
    std::vector<std::string> kept;
};
// Deletes for good (no trash) every company folder whose number is not listed; links are never
// followed. Each folder goes out of sight by one rename before its files are removed. A folder
// holding a hidden folder, which deletion for good leaves alone, is kept whole.
PurgeResult purgeUnlistedCompanies(const std::vector<int32_t>& listed);
// Puts right what a kill left of a company being created, copied, replaced, renumbered or
// deleted for good, given the listed numbers: a half-made or superseded folder is removed, a
// finished one loses its mark, a folder pushed aside by one that never counted comes back.
// What was removed, one message each.
std::vector<std::string> clearInterruptedWork(const std::vector<int32_t>& listed);
// True when the company's folder cannot be renamed now: it is the open company's, or a table
// in it is held by another open (an exclusive open of it fails).
bool companyInUse(int32_t nNumber);
// Every table of a company folder kept from other opens for as long as the hold lives: Linux
// moves and removes a folder whose tables another program has open, which then writes into
// files no company holds any more. So a folder is moved or removed only under a hold: one
// checked and let go proves nothing a moment later. A shared hold keeps out only the opens
// of the programs that write a company (they open its tables for themselves alone), so that
// the folder can be copied whole. held() is false, and nothing is kept, when a table is open
// elsewhere in a way the hold excludes; inUse() names the first.
class CompanyHold {
  public:
    explicit CompanyHold(const std::string& cFolder, bool lExclusive = true);
    bool held() const { return inUse_.empty(); }
    const std::filesystem::path& inUse() const { return inUse_; }

  private:
    std::vector<dbf::File> tables_;
    std::filesystem::path inUse_;
};
// The company nSource held shared while it is copied into a new company (nothing to hold for
// the base company, nor for this process's own open company, whose tables it may have open
// itself and writes in no other thread). When another program has one of its tables open for
// itself alone, the error box "NO_SE_HA_PODIDO_COPIAR_EMPRESA" names that table in use and
// nothing is held: false.
bool holdCopySource(QWidget* oOwner, int32_t nSource, std::optional<CompanyHold>& hold);

// Sends the data of a deleted company (cFolder, Windows form ending in "\") to the trash
// before another company takes its number, unless a program has one of its tables open, which
// would go on writing into the trash. "" when it went, else what the person is told:
// "NO_SE_HAN_PODIDO_ELIMINAR_DATOS_EMPRESA_BORRADA" and the table in use when that is why.
std::string trashDeletedCompanyData(const std::string& cFolder);

// How a renumbering ended. Refused: nothing changed, the company being in use (companyInUse),
// its folder foreign (common::foreignFolderText, shown by the caller) or a folder of the new
// name there (try later). CopyFailed: nothing changed, the copy having failed and said why (a
// full disk, a file it may not read).
enum class Renumbered { Done, Refused, CopyFailed };

// Gives company nOld (oList's current row) the number nNew: its files copied into nNew's
// folder, its row changed, its old folder removed. A kill leaves the company whole under one
// number and a leftover clearInterruptedWork removes.
Renumbered renumberCompany(data::FEMPRESAS& oList, int32_t nOld, int32_t nNew);

// The company list rewritten in the order of aRows ({NUMERO, NOMBRE, MONEDA, HISTORICO}): the
// new table is written beside the old one and replaces it whole. oList is closed for the
// rewrite and reopened at its first row.
void rewriteCompanyList(data::FEMPRESAS& oList, const std::vector<rt::Value>& aRows);

// The company parameters read straight from a company folder's "param.dbf"; nothing when the
// folder has none. The search path, the registry and the open company's parameters are left
// alone.
std::shared_ptr<startup::RPARAMETROS> readCompanyParameters(const std::string& cFolder);

// A text masked for the test company: as many "X" as it has characters before trailing blanks.
std::string maskText(const std::string& cText);
// A registry table of the company on the search path in record order at record 1.
data::JTABLE& PRIVSERVER(int nTable);
// Masks a field of the current row (maskText).
void PRIVATIZA(data::JSERVER& oTable, std::string_view cField);
// Writes a text into a field of the current row.
void PRIVATIZAN(data::JSERVER& oTable, std::string_view cField, const std::string& cText);
// The test company 950 from nSource, refused (false, the error box
// "EL_950_NO_ES_EMPRESA_PRUEBAS") when row 950 is another company's, or when QUB950 is foreign
// (isOwnFolder): nSource's files copied into a hidden folder, every personal or commercial text
// of the copy replaced there (numbered names for banks, customers, suppliers and families, "X"
// masks for the rest), each rewritten table rebuilt so no old text stays in free memo blocks or
// index nodes, "*.zip" backups deleted; then the copy replaces QUB950 whole and the list gets
// row 950 with the currency letter cCurrency at its end (an earlier row 950 goes, the list
// packed). A kill leaves the earlier QUB950 or the finished one. False when the copy failed.
bool makeTestCompany(QWidget* oOwner, data::FEMPRESAS& oList, int32_t nSource,
                     const std::string& cCurrency);

}  // namespace admin
