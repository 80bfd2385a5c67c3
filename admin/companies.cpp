#include "admin/companies.h"

#include <filesystem>
#include <system_error>

#include "common/arrays.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"

namespace admin {

namespace fs = std::filesystem;

std::string empresasText(std::string_view key) {
    return common::translator().text("EMPRESAS", key);
}

std::string companyFolder(int32_t number) {
    return GRAIZ + "QUB" + rt::strZero(number, 3) + "\\";
}

int32_t companyNumberOfName(std::string_view name) {
    if (name.size() != 6 || rt::upper(name.substr(0, 3)) != "QUB") return 0;
    return static_cast<int32_t>(rt::val(name.substr(3)));
}

std::vector<int32_t> companyFolderNumbers() {
    std::vector<std::pair<std::string, int32_t>> found;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(os::resolve(GRAIZ), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // A link is no folder of this installation: whatever it points at lies elsewhere.
        if (!fs::is_directory(entry.symlink_status(ec))) continue;
        if (const int32_t n = companyNumberOfName(name); n > 0) found.emplace_back(name, n);
    }
    std::sort(found.begin(), found.end());
    std::vector<int32_t> numbers;
    for (const auto& [name, n] : found)
        numbers.push_back(n);
    return numbers;
}

std::unique_ptr<data::FEMPRESAS> openCompanyList() {
    const std::string path = startup::companyListPath();
    std::error_code ec;
    if (!fs::exists(os::resolve(path + ".dbf"), ec))
        data::createTableFile(*data::findTableByClass("FEMPRESAS"), path);
    return std::make_unique<data::FEMPRESAS>();
}

std::vector<ListedCompany> listCompanies() {
    std::vector<ListedCompany> companies;
    const std::unique_ptr<data::FEMPRESAS> table = openCompanyList();
    for (table->GOTOP(); !table->EOF_(); table->SKIP())
        companies.push_back({rt::rTrim(table->get("NOMBRE").asString()),
                             static_cast<int32_t>(table->get("NUMERO").asInt())});
    table->CLOSE();
    return companies;
}

rt::Value& LISTAEMPRESAS(rt::Value& aList) {
    for (const ListedCompany& c : listCompanies())
        aList.add(rt::Value::array({rt::Value(c.name), rt::Value(static_cast<int64_t>(c.number))}));
    return aList;
}

std::optional<ChosenCompany> ELIGEEMPRESA(QWidget* oOwner, bool lBaseModels, bool lIncludeOpen,
                                          bool lIncludeHistoric) {
    const int64_t open = startup::GPARAMETROS ? startup::GPARAMETROS->NUMEMPRESA : 0;
    std::vector<std::string> names;
    std::vector<int32_t> numbers;
    {
        const std::unique_ptr<data::FEMPRESAS> table = openCompanyList();
        for (table->GOTOP(); !table->EOF_(); table->SKIP()) {
            const int32_t number = static_cast<int32_t>(table->get("NUMERO").asInt());
            if (number == open && !lIncludeOpen) continue;
            if (table->get("HISTORICO").asLogical() && !lIncludeHistoric) continue;
            names.push_back(table->get("NOMBRE").asString());
            numbers.push_back(number);
        }
        table->CLOSE();
    }
    if (lBaseModels) {
        if (!names.empty()) {
            names.emplace_back();
            numbers.push_back(-2);
        }
        names.emplace_back("Empresa BASE");
        numbers.push_back(0);
        names.emplace_back("MODELOS");
        numbers.push_back(-1);
    }
    if (names.empty()) return std::nullopt;

    gui::PickRequest request;
    request.caption = empresasText("ELIJA_EMPRESA");
    for (const std::string& name : names)
        request.rows.push_back({name});
    request.widths = {60};
    const std::vector<int64_t> chosen = gui::dialogs().pickRows(oOwner, request);
    if (chosen.empty() || chosen.front() < 1 || chosen.front() > static_cast<int64_t>(names.size()))
        return std::nullopt;
    const size_t i = static_cast<size_t>(chosen.front() - 1);
    switch (numbers[i]) {
        case -2:
            return std::nullopt;
        case 0:
            return ChosenCompany{0, GRAIZ + "Base\\", names[i]};
        case -1:
            return ChosenCompany{-1, GRAIZ + "Modelos\\", names[i]};
        default:
            return ChosenCompany{numbers[i], companyFolder(numbers[i]), names[i]};
    }
}

CompanyContextGuard::CompanyContextGuard()
    : path_(data::companyPath()),
      name_(data::companyName()),
      exclusive_(rt::settings().exclusive),
      accountDigits_(GDIGITOSCUENTA),
      gridDecimals_(startup::GDECIMALESGRID) {
    if (!data::GSERVIDORES) {
        data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
        ownRegistry_ = true;
    }
    data::GSERVIDORES->CERRAR();
    readOnly_ = data::GSERVIDORES->readOnlyMode();
    if (startup::GPARAMETROS) parameters_.emplace(*startup::GPARAMETROS);
}

CompanyContextGuard::~CompanyContextGuard() {
    if (data::GSERVIDORES) {
        try {
            data::GSERVIDORES->CERRAR();
        } catch (...) {
            // Closing writes nothing that matters here; the restore below must still happen.
        }
        data::GSERVIDORES->SOLOLECTURA(readOnly_);
        if (ownRegistry_) data::GSERVIDORES.reset();
    }
    data::setCompanyPath(path_);
    data::setCompanyName(name_);
    rt::settings().exclusive = exclusive_;
    if (parameters_ && startup::GPARAMETROS) *startup::GPARAMETROS = *parameters_;
    GDIGITOSCUENTA = accountDigits_;
    startup::GDECIMALESGRID = gridDecimals_;
}

void CompanyContextGuard::enter(const std::string& folder) {
    data::GSERVIDORES->CERRAR();
    data::setCompanyPath(folder);
}

}  // namespace admin
