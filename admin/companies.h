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

#include "platform/runtime/value.h"
#include "startup/parametros.h"

class QWidget;

namespace data {
class FEMPRESAS;
class SERVIDORES;
}  // namespace data

namespace admin {

// The texts of the companies section of the translation service.
std::string empresasText(std::string_view key);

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

    // Points the table search path at a company folder (Windows form ending in "\").
    void enter(const std::string& folder);

  private:
    std::string path_;
    std::string name_;
    bool readOnly_ = false;
    bool exclusive_ = true;
    std::optional<startup::RPARAMETROS> parameters_;
    uint16_t accountDigits_ = 0;
    int16_t gridDecimals_ = 0;
    bool ownRegistry_ = false;
};

}  // namespace admin
