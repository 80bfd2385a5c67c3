/*
 * Finds, lists and rewrites the companies of the installation, and copies, probes, holds and
 * trashes their folders. Folder paths travel as Windows-form strings ending in a backslash, so a
 * file name or pattern can be appended directly, and os::resolve turns them into real paths for
 * std::filesystem. The search path, the table registry and the open company's parameters are
 * process-wide state, so work inside another company's folder belongs within the life of a
 * CompanyContextGuard, after a call to enter. A CompanyHold keeps other programs off the tables of
 * a folder that is being copied or trashed, and has to outlive that operation.
 */
#include "admin/companies.h"
#include "admin/company_work.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "common/arrays.h"
#include "common/engine_failure.h"
#include "common/files.h"
#include "common/messages.h"
#include "common/texts.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/work_area.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"

namespace texts = common::texts;

namespace admin {

namespace fs = std::filesystem;

using namespace detail;

std::string companyFolder(int32_t number) {
    return GRAIZ + "QUB" + rt::strZero(number, 3) + "\\";
}

// The length is tested before either substr, so a short name cannot make substr(3) throw. For
// "qub012" the prefix matches after upper-casing and the value of "012" gives 12.
int32_t companyNumberOfName(std::string_view name) {
    if (name.size() != 6 || rt::upper(name.substr(0, 3)) != "QUB") return 0;
    return static_cast<int32_t>(rt::val(name.substr(3)));
}

std::vector<int32_t> companyFolderNumbers() {
    std::vector<int32_t> numbers;
    for (const auto& [name, n] : companyFolderEntries())
        numbers.push_back(n);
    return numbers;
}

std::unique_ptr<data::FEMPRESAS> openCompanyList() {
    const std::string path = startup::companyListPath();
    std::error_code ec;
    if (!fs::exists(os::resolve(path + ".dbf"), ec))
        data::createTableFile(*data::findTableByClass("FEMPRESAS"), path);
    // FEMPRESAS takes no path here, so the table has to exist at companyListPath() by this point.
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
    // Each entry is {name, number}, the reverse of the {NUMERO, NOMBRE, ...} order
    // rewriteCompanyList expects, so the two kinds of array are not interchangeable.
    for (const ListedCompany& c : listCompanies())
        aList.add(rt::Value::array({rt::Value(c.name), rt::Value(static_cast<int64_t>(c.number))}));
    return aList;
}

// Two parallel vectors are built, names for the lines shown and numbers for what each line stands
// for, so an entry added to one needs its partner in the other. Beside the company numbers there
// are three markers: 0 for the base company, -1 for the models and -2 for the separator line.
std::optional<ChosenCompany> ELIGEEMPRESA(QWidget* oOwner, bool lBaseModels, bool lIncludeOpen,
                                          bool lIncludeHistoric) {
    // Without loaded parameters this is 0, so no company with a positive number is taken for the
    // open one.
    const int64_t open = startup::GPARAMETROS ? startup::GPARAMETROS->NUMEMPRESA : 0;
    std::vector<std::string> names;
    std::vector<int32_t> numbers;
    {
        // The inner block closes the table before the modal list appears, so the company list is
        // not kept open while the person decides.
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

    const std::vector<int64_t> chosen = gui::dialogs().pickRows(
        oOwner, gui::PickRequest::ofLines(texts::EMPRESAS("ELIJA_EMPRESA"), names, 60));
    if (chosen.empty()) return std::nullopt;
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

// The plain globals are copied in the initializer list, before the body closes the registry's
// tables, so a later change of search path finds none still open from the process's own company.
CompanyContextGuard::CompanyContextGuard()
    : path_(data::companyPath()),
      name_(data::companyName()),
      formatLocation_(DAMEGSITUACION()),
      exclusive_(rt::settings().exclusive),
      accountDigits_(GDIGITOSCUENTA),
      gridDecimals_(startup::GDECIMALESGRID) {
    if (!data::GSERVIDORES) {
        data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
        ownRegistry_ = true;
    }
    data::GSERVIDORES->CERRAR();
    readOnly_ = data::GSERVIDORES->readOnlyMode();
    // The object is copied, not the pointer to it: the destructor assigns the copy back into the
    // existing object, so whoever holds that object sees the old values again.
    if (startup::GPARAMETROS) parameters_.emplace(*startup::GPARAMETROS);
}

CompanyContextGuard::~CompanyContextGuard() {
    // Tables opened from the other folder are closed before the path goes back, so a later request
    // cannot be answered by one of them. An exception leaving a destructor would end the program,
    // hence the catch around the closing.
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
    PONGSITUACION(formatLocation_);
    rt::settings().exclusive = exclusive_;
    // Parameters are put back only when some were saved and an object still exists; one first
    // created during the guard's life keeps its contents.
    if (parameters_ && startup::GPARAMETROS) *startup::GPARAMETROS = *parameters_;
    GDIGITOSCUENTA = accountDigits_;
    startup::GDECIMALESGRID = gridDecimals_;
}

// It may be called again for a further folder, because the saved values date from the constructor.
// The exclusive-open setting is not touched here: work that needs it sets it after construction
// and the destructor puts the old one back.
void CompanyContextGuard::enter(const std::string& folder) {
    data::GSERVIDORES->CERRAR();
    data::setCompanyPath(folder);
    // The operation writes there whatever the open company's own read-only mode says.
    data::GSERVIDORES->SOLOLECTURA(false);
    // The company's own report and format tables lie in its folder.
    PONGSITUACION("");
}

bool isOwnFolder(QWidget* oOwner, const std::string& cFolder) {
    const std::string refusal = common::foreignFolderText(cFolder);
    if (refusal.empty()) return true;
    MUESTRAERROR(oOwner, refusal);
    return false;
}

std::string sourceFolder(int32_t nSource) {
    return nSource == 0 ? GRAIZ + "base\\" : companyFolder(nSource);
}

bool copyCompanyFiles(QWidget* oOwner, const std::string& cSource, const std::string& cTarget) {
    std::error_code ec;
    const fs::path target = os::resolve(cTarget);
    // Noted before anything is written: a failed copy may remove the target only if it was absent
    // at this point, since an existing folder can hold other files.
    const bool made = !fs::exists(target, ec);
    const std::vector<os::DirEntry> files = os::listDirectory(cSource + "*.*", {.hidden = true});
    // A source without files counts as a failed copy, and the target is then not created.
    bool whole = !files.empty() && (!made || HAZDIRECTORIO(cTarget));
    // Why a copy failed (a full disk, a file it may not read), for the person to put right.
    std::string why;
    for (const os::DirEntry& f : files) {
        if (!whole) break;
        const fs::path copied = target / f.path.filename();
        try {
            dbf::copyFile(f.path, copied);
        } catch (const rt::RuntimeError& e) {
            why = common::loggedEngineFailure(e);
            whole = false;
            break;
        }
        // The size is compared with the listing taken before the copy, so a source file whose
        // length changed in between fails the check and ends the loop.
        whole = fs::is_regular_file(copied, ec) && fs::file_size(copied, ec) == f.size;
    }
    if (whole) return true;
    FINMENSESPERA();
    const std::string failed =
        texts::EMPRESAS("NO_SE_HA_PODIDO_COPIAR_EMPRESA", os::displayPath(cSource));
    MUESTRAERROR(oOwner, why.empty() ? failed : failed + "\r\n" + why);
    // The trailing backslash is cut off, so a target ending in "QUB012\" is passed as "QUB012".
    if (made) BORRADIRECTORIO(cTarget.substr(0, cTarget.size() - 1));
    return false;
}

std::vector<int32_t> unlistedCompanyFolders(const std::vector<int32_t>& listed) {
    std::vector<int32_t> unlisted;
    for (int32_t n : companyFolderNumbers())
        if (std::find(listed.begin(), listed.end(), n) == listed.end()) unlisted.push_back(n);
    return unlisted;
}

bool hasCompanyData(const std::string& cFolder) {
    std::error_code ec;
    // With the error_code overload, a file that cannot be examined gives false instead of an
    // exception.
    return fs::is_regular_file(os::resolve(cFolder + "param.dbf"), ec);
}

namespace {

// The process's own open company, by its search path or its parameters.
bool isOpenCompany(int32_t nNumber) {
    // Either test is enough, because under a CompanyContextGuard the search path may point at
    // another folder while the parameters still name the process's own company.
    if (os::sameName(data::companyPath(), companyFolder(nNumber))) return true;
    return startup::GPARAMETROS &&
           startup::GPARAMETROS->NUMEMPRESA == static_cast<uint32_t>(nNumber);
}

}  // namespace

// Opens each table of the folder in turn and closes it again. Any failure to open counts as in
// use, an unreadable or damaged table included, so doubt leads to a refusal. Nothing stays locked
// on return; use CompanyHold where the answer has to remain true.
bool companyInUse(int32_t nNumber) {
    if (isOpenCompany(nNumber)) return true;
    for (const os::DirEntry& e :
         os::listDirectory(companyFolder(nNumber) + "*.dbf", {.hidden = true})) {
        dbf::WorkArea probe;
        try {
            probe.open(e.path, false, true);
        } catch (const std::exception&) {
            return true;
        }
        probe.close();
    }
    return false;
}

CompanyHold::CompanyHold(const std::string& cFolder, bool lExclusive) {
    for (const os::DirEntry& e : os::listDirectory(cFolder + "*.dbf", {.hidden = true})) {
        dbf::File table;
        try {
            table = dbf::File(e.path, dbf::File::Mode::ReadOnly, "OPEN");
        } catch (const std::exception&) {
            continue;  // one this user may not read, it cannot hold: the removal decides
        }
        if (!table.lockShare(lExclusive)) {
            inUse_ = e.path;
            // All or nothing: the locks already taken on earlier tables are released as soon as
            // one table is refused.
            tables_.clear();
            return;
        }
        // The open file is moved into the member, so its lock lasts as long as this object does.
        tables_.push_back(std::move(table));
    }
}

std::string trashDeletedCompanyData(const std::string& cFolder) {
    const std::string refusal = texts::EMPRESAS("NO_SE_HAN_PODIDO_ELIMINAR_DATOS_EMPRESA_BORRADA");
    // A named local, so the tables stay held until the function returns and the folder goes to the
    // trash under the hold.
    const CompanyHold hold(cFolder);
    if (!hold.held())
        return refusal + "\r\n" +
               common::namingFile(texts::FICHEROS("MOTOR_EN_USO"),
                                  rt::cp::utf8ToAnsi(hold.inUse().string()));
    return BORRADIRECTORIOWIN(cFolder.substr(0, cFolder.size() - 1)) ? "" : refusal;
}

// True does not imply that something is held: hold stays empty for the base company and for the
// open one. The caller owns the optional and must keep it until the copy has ended.
bool holdCopySource(QWidget* oOwner, int32_t nSource, std::optional<CompanyHold>& hold) {
    hold.reset();
    if (nSource == 0 || isOpenCompany(nSource)) return true;
    hold.emplace(companyFolder(nSource), false);
    if (hold->held()) return true;
    MUESTRAERROR(oOwner, texts::EMPRESAS("NO_SE_HA_PODIDO_COPIAR_EMPRESA",
                                         os::displayPath(companyFolder(nSource))) +
                             "\r\n" +
                             common::namingFile(texts::FICHEROS("MOTOR_EN_USO"),
                                                rt::cp::utf8ToAnsi(hold->inUse().string())));
    // Released only now, because the message above still reads inUse() from it.
    hold.reset();
    return false;
}

// The list holds exactly aRows afterwards, so the caller has to collect rows hidden by a filter as
// well. After a failure the table is reopened and the exception passed on, so the caller gets
// oList back open either way.
void rewriteCompanyList(data::FEMPRESAS& oList, const std::vector<rt::Value>& aRows) {
    // Taken while the area is still open, since the same path is needed to reopen it.
    const fs::path file = oList.area().fileSpec();
    oList.CLOSE();
    try {
        data::JSERVER::REWRITE(startup::companyListPath(),
                               data::findTableByClass("FEMPRESAS")->fields,
                               [&](data::TableWriter& w) {
                                   // Array elements count from 1, so row[1] is the number and
                                   // row[4] the historic flag.
                                   for (const rt::Value& row : aRows) {
                                       w.APPEND();
                                       w.FIELDPUT("NUMERO", row[1]);
                                       w.FIELDPUT("NOMBRE", row[2]);
                                       w.FIELDPUT("MONEDA", row[3]);
                                       w.FIELDPUT("HISTORICO", row[4]);
                                   }
                               });
    } catch (...) {
        oList.area().open(file);
        throw;
    }
    oList.area().open(file);
    oList.GOTOP();
}

std::shared_ptr<startup::RPARAMETROS> readCompanyParameters(const std::string& cFolder) {
    if (!hasCompanyData(cFolder)) return nullptr;
    // Reading sets the process-wide subaccount length and grid decimals: the open company's
    // stay in force.
    const uint16_t digits = GDIGITOSCUENTA;
    const int16_t decimals = startup::GDECIMALESGRID;
    auto parameters = std::make_shared<startup::RPARAMETROS>();
    // LEER takes no folder, so the one to read from is set first.
    parameters->PATH = cFolder;
    try {
        parameters->LEER();
    } catch (...) {
        GDIGITOSCUENTA = digits;
        startup::GDECIMALESGRID = decimals;
        throw;
    }
    GDIGITOSCUENTA = digits;
    startup::GDECIMALESGRID = decimals;
    return parameters;
}

}  // namespace admin
