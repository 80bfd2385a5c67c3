#include "admin/companies.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "common/arrays.h"
#include "common/files.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/texts.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_batch.h"
#include "data/table_def.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/work_area.h"
#include "platform/dbf/write_batch.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"

namespace texts = common::texts;

namespace admin {

namespace fs = std::filesystem;

std::string companyFolder(int32_t number) {
    return GRAIZ + "QUB" + rt::strZero(number, 3) + "\\";
}

int32_t companyNumberOfName(std::string_view name) {
    if (name.size() != 6 || rt::upper(name.substr(0, 3)) != "QUB") return 0;
    return static_cast<int32_t>(rt::val(name.substr(3)));
}

namespace {

// The company folders of the root as {name as on disk, number}, in name order.
std::vector<std::pair<std::string, int32_t>> companyFolderEntries() {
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
    return found;
}

}  // namespace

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
    PONGSITUACION(formatLocation_);
    rt::settings().exclusive = exclusive_;
    if (parameters_ && startup::GPARAMETROS) *startup::GPARAMETROS = *parameters_;
    GDIGITOSCUENTA = accountDigits_;
    startup::GDECIMALESGRID = gridDecimals_;
}

void CompanyContextGuard::enter(const std::string& folder) {
    data::GSERVIDORES->CERRAR();
    data::setCompanyPath(folder);
    // The operation writes there whatever the open company's own read-only mode says.
    data::GSERVIDORES->SOLOLECTURA(false);
    // The company's own report and format tables lie in its folder.
    PONGSITUACION("");
}

namespace {

using data::GSERVIDORES;

int64_t intOf(const data::JSERVER& t, std::string_view field) {
    return t.FIELDGET(field).asInt();
}
double numberOf(const data::JSERVER& t, std::string_view field) {
    return t.FIELDGET(field).asNumber();
}

// Writes a small flag file of exactly the given bytes.
void writeFlag(const std::string& windowsPath, std::string_view bytes) {
    std::ofstream(os::resolve(windowsPath), std::ios::binary | std::ios::trunc) << bytes;
}

// Every record of a table in record order, deleted ones skipped; the next record's number is
// fixed before f acts on the current one, so f may delete it.
template <typename F>
void walkRecords(data::JSERVER& t, F f) {
    t.SETORDER(0);
    const int64_t last = t.LASTREC();
    for (int64_t r = 1; r <= last; ++r) {
        t.GOTO(r);
        if (t.DELETED()) continue;
        f(t);
    }
}

// Deletes the lines of one document kind whose document numbers are listed, then packs.
void deleteLinesOf(const std::string& kind, const std::set<int64_t>& documents) {
    data::JTABLE& lines = GSERVIDORES->N(35);
    walkRecords(lines, [&](data::JSERVER& t) {
        if (rt::rTrim(t.FIELDGET("TALBARAN").asString()) == kind &&
            documents.count(intOf(t, "ALBARAN")))
            t.BORRAREGISTRO();
    });
    lines.PACK();
}

// The invoiced delivery notes of table nTable go, with their lines of kind cKind.
void removeInvoicedNotes(data::JTABLE& notes, const std::string& kind) {
    std::vector<int64_t> invoiced;
    walkRecords(notes, [&](data::JSERVER& t) {
        if (numberOf(t, "FACTURA") > 0) invoiced.push_back(t.RECNO());
    });
    if (invoiced.empty()) return;
    std::set<int64_t> numbers;
    for (int64_t r : invoiced) {
        notes.GOTO(r);
        numbers.insert(intOf(notes, "NUMERO"));
        notes.BORRAREGISTRO();
    }
    notes.PACK();
    deleteLinesOf(kind, numbers);
}

// A company folder is worked on under a name no scan of the root takes for a company, and
// becomes the company only by one rename once whole; the mark inside it stays until the list
// says so too. A folder the list is about to drop carries the mark as well. So a marked
// folder is whole and done when listed, and a leftover to remove when not.
constexpr const char* kUnfinishedMark = ".a_medias";
constexpr const char* kStagingSuffix = ".nueva";
// A folder on its way out is first put out of sight by one rename, so that a removal cut short
// never leaves part of a company to be listed again; the next run removes what is left.
constexpr const char* kRemovalSuffix = ".borrar";
// The folder a replacement pushes aside. It comes back when the replacement never counted.
constexpr const char* kReplacedSuffix = ".vieja";

// The hidden name a root entry takes while it is replaced or removed.
fs::path hiddenBeside(const fs::path& folder, const char* suffix) {
    return folder.parent_path() / ("." + folder.filename().string() + suffix);
}

std::string stagingFolder(int32_t number) {
    return GRAIZ + ".QUB" + rt::strZero(number, 3) + kStagingSuffix + "\\";
}

fs::path nativeFolder(const std::string& windowsFolder) {
    return os::resolve(windowsFolder.substr(0, windowsFolder.size() - 1));
}

void writeUnfinishedMark(const fs::path& folder) {
    dbf::File mark(folder / kUnfinishedMark, dbf::File::Mode::Create, "WRITE");
    mark.sync();
    dbf::syncFolder(folder);
}

void removeUnfinishedMark(const fs::path& folder) {
    dbf::removeFile(folder / kUnfinishedMark);
    dbf::syncFolder(folder);
}

// Every file of a folder on the disk, so the rename that makes it a company never shows
// files whose data a power cut could still lose.
void syncFolderFiles(const fs::path& folder) {
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) dbf::File(e.path(), dbf::File::Mode::ReadOnly, "WRITE").sync();
    dbf::syncFolder(folder);
}

// Swaps the names of two folders in one step. False when the file system cannot.
bool exchangeFolders(const fs::path& a, const fs::path& b) {
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return true;
    const int err = errno;
    if (err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP) return false;
    dbf::raise(dbf::kGenWrite, "cannot exchange " + a.string() + " and " + b.string(), "RENAME", b,
               dbf::osCodeOf(err));
}

// The staged folder becomes the company's, and counts once its row is written. When replacing,
// a folder already there is pushed aside first (kReplacedSuffix); the caller removes it once
// the new one counts.
void moveIntoPlace(const std::string& staging, const std::string& target, bool replacing = false) {
    const fs::path from = nativeFolder(staging);
    const fs::path to = nativeFolder(target);
    syncFolderFiles(from);
    std::error_code ec;
    if (replacing && fs::exists(fs::symlink_status(to, ec))) {
        // The new folder waits beside the one it replaces, then the two swap names in one
        // step: a reader finds the old folder or the new one, never neither.
        const fs::path aside = hiddenBeside(to, kReplacedSuffix);
        fs::remove_all(aside, ec);
        dbf::renameFile(from, aside);
        dbf::syncFolder(os::resolve(GRAIZ));
        if (!exchangeFolders(aside, to)) {
            // A file system that cannot swap: the old folder steps aside first.
            dbf::renameFile(aside, from);
            dbf::renameFile(to, aside);
            try {
                dbf::renameFile(from, to);
            } catch (...) {
                fs::rename(aside, to, ec);
                throw;
            }
        }
    } else {
        dbf::renameFile(from, to);
    }
    dbf::syncFolder(os::resolve(GRAIZ));
}

// Appends the row that makes a company count, whole or not at all.
void appendCompanyRow(data::FEMPRESAS& oList, int32_t nNumber, const std::string& cName,
                      const std::string& cCurrency) {
    dbf::WriteBatch batch({&oList.area()});
    oList.APPEND();
    oList.put("NUMERO", rt::Value(static_cast<int64_t>(nNumber)));
    oList.put("NOMBRE", rt::Value(cName));
    oList.put("MONEDA", rt::Value(cCurrency));
    oList.COMMIT();
    batch.commit();
}

// Removes a folder tree file by file through the file layer; links go, never followed.
void removeTree(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec))) {
        dbf::removeFile(folder);
        return;
    }
    std::vector<fs::directory_entry> entries;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        entries.push_back(e);
    for (const fs::directory_entry& e : entries)
        removeTree(e.path());
    fs::remove(folder, ec);
}

// Removes a root folder: out of sight by one rename, then file by file.
void removeOutOfSight(const fs::path& folder) {
    const fs::path hidden = hiddenBeside(folder, kRemovalSuffix);
    std::error_code ec;
    fs::remove_all(hidden, ec);
    dbf::renameFile(folder, hidden);
    dbf::syncFolder(folder.parent_path());
    removeTree(hidden);
}

// The folder moved into place goes, and what moveIntoPlace pushed aside comes back, when the
// work fails before the new folder counts.
void putBackReplaced(const std::string& target) {
    const fs::path to = nativeFolder(target);
    const fs::path aside = hiddenBeside(to, kReplacedSuffix);
    std::error_code ec;
    fs::remove_all(to, ec);
    if (fs::is_directory(fs::symlink_status(aside, ec))) fs::rename(aside, to, ec);
}

void emptyCompanyFolder(const std::string& folder, bool lTotal, rt::Date dDate, bool asOneBatch);

// A company folder made out of sight: cSource's files copied into nNumber's staging folder,
// marked unfinished, then work(). False, the staging folder gone, when the copy
// failed; it goes too whatever work throws.
template <typename F>
bool stageCompany(QWidget* oOwner, const std::string& cSource, int32_t nNumber, F work) {
    const std::string staging = stagingFolder(nNumber);
    std::error_code ec;
    fs::remove_all(nativeFolder(staging), ec);
    try {
        if (!copyCompanyFiles(oOwner, cSource, staging)) {
            fs::remove_all(nativeFolder(staging), ec);
            return false;
        }
        writeUnfinishedMark(nativeFolder(staging));
        work();
    } catch (...) {
        fs::remove_all(nativeFolder(staging), ec);
        throw;
    }
    return true;
}

}  // namespace

std::string foreignFolderText(const std::string& cFolder) {
    const fs::path folder = nativeFolder(cFolder);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    bool own = !fs::exists(status) || fs::is_directory(status);
    for (fs::directory_iterator it(folder, ec); own && !ec && it != fs::directory_iterator();
         it.increment(ec))
        own = !fs::is_symlink(it->symlink_status(ec));
    return own ? std::string()
               : texts::EMPRESAS("CARPETA_AJENA",
                                 os::displayPath(cFolder.substr(0, cFolder.size() - 1)));
}

bool isOwnFolder(QWidget* oOwner, const std::string& cFolder) {
    const std::string refusal = foreignFolderText(cFolder);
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
    const bool made = !fs::exists(target, ec);
    const std::vector<os::DirEntry> files = os::listDirectory(cSource + "*.*", {.hidden = true});
    bool whole = !files.empty() && (!made || HAZDIRECTORIO(cTarget));
    for (const os::DirEntry& f : files) {
        if (!whole) break;
        const fs::path copied = target / f.path.filename();
        try {
            dbf::copyFile(f.path, copied);
        } catch (const rt::RuntimeError&) {
            whole = false;
            break;
        }
        whole = fs::is_regular_file(copied, ec) && fs::file_size(copied, ec) == f.size;
    }
    if (whole) return true;
    FINMENSESPERA();
    MUESTRAERROR(oOwner,
                 texts::EMPRESAS("NO_SE_HA_PODIDO_COPIAR_EMPRESA", os::displayPath(cSource)));
    if (made) BORRADIRECTORIO(cTarget.substr(0, cTarget.size() - 1));
    return false;
}

bool CREANUEVAEMPRESA(QWidget* oOwner, int32_t nSource, const std::string& cName, bool lEmpty,
                      bool lTotal, data::FEMPRESAS& oList, std::optional<bool> lEuros,
                      int32_t nNumber, rt::Date dDate) {
    const std::string target = companyFolder(nNumber);
    if (!isOwnFolder(oOwner, target)) return false;
    MENSESPERA(oOwner, texts::EMPRESAS("CREANDO", rt::rTrim(cName)), false, 0);
    // Copied, emptied and reindexed out of sight: the company is listed only when whole.
    const std::string staging = stagingFolder(nNumber);
    bool euros = false;
    const bool copied = stageCompany(oOwner, sourceFolder(nSource), nNumber, [&] {
        CompanyContextGuard guard;
        if (lEmpty) emptyCompanyFolder(staging, lTotal, dDate, false);
        guard.enter(staging);
        data::setCompanyName(cName);
        GSERVIDORES->REORDENATODOS(true);

        std::shared_ptr<startup::RPARAMETROS> parameters = readCompanyParameters(staging);
        if (!parameters) {
            parameters = std::make_shared<startup::RPARAMETROS>();
            parameters->PATH = staging;
            parameters->LEER();
        }
        euros = parameters->ENEUROS;
        if (lEuros) {
            euros = *lEuros;
            parameters->ENEUROS = euros;
            parameters->GRABAR(false);
        }
        // A new company starts with the suite's formats, not with the base company's own.
        if (nSource == 0)
            for (int n : {19, 20, 24, 23})
                GSERVIDORES->ZAP(n);
        GSERVIDORES->CERRAR();
        BORRADIREXT(staging, "zip");
    });
    if (!copied) return false;
    moveIntoPlace(staging, target);
    try {
        appendCompanyRow(oList, nNumber, cName, euros ? "E" : "P");
    } catch (...) {
        putBackReplaced(target);
        throw;
    }
    removeUnfinishedMark(nativeFolder(target));
    FINMENSESPERA();
    return true;
}

bool VACIAEMPRESA(int32_t nNumber, bool lTotal, rt::Date dDate) {
    const std::string folder = companyFolder(nNumber);
    if (!isOwnFolder(nullptr, folder)) return false;
    emptyCompanyFolder(folder, lTotal, dDate, true);
    return true;
}

namespace {

// Table n, open for this process alone. A table of a running batch already is, and is not
// reopened: that would take it out of the batch.
data::JTABLE& exclusiveTable(int n) {
    if (GSERVIDORES->SIABIERTO(n) && data::TableBatch::includes(GSERVIDORES->N(n)))
        return GSERVIDORES->N(n);
    return GSERVIDORES->X(n);
}

void zapTable(int n) {
    exclusiveTable(n).ZAP();
}

// Every table an emptying writes, Param apart.
constexpr int kEmptiedTables[] = {26, 14, 4,  22, 27, 7,  5,  9,  11, 15, 16, 21, 17,
                                  18, 42, 46, 30, 31, 32, 40, 47, 33, 34, 35, 36, 1};

void emptyCompanyFolder(const std::string& folder, bool lTotal, rt::Date dDate, bool asOneBatch) {
    CompanyContextGuard guard;
    rt::settings().exclusive = true;
    guard.enter(folder);

    startup::RPARAMETROS parameters;
    parameters.PATH = folder;
    parameters.LEER();
    // A listed company emptied where it lies is emptied whole or not at all, whatever stops
    // the work; a staged copy needs no batch, as it counts only once moved into place.
    std::vector<data::JSERVER*> tables;
    std::optional<data::JSERVER> param;
    std::optional<data::TableBatch> batch;
    if (asOneBatch) {
        for (int n : kEmptiedTables)
            tables.push_back(&GSERVIDORES->X(n));
        param.emplace(folder + "Param", false, false);
        tables.push_back(&*param);
        batch.emplace(tables, std::vector<std::string>{});
    }

    if (lTotal) {
        zapTable(26);
    } else {
        data::JTABLE& goods = GSERVIDORES->N(26);
        data::JTABLE& received = GSERVIDORES->N(14, 1);
        walkRecords(goods, [&](data::JSERVER& t) {
            const double invoice = numberOf(t, "RECIBIDA");
            if (invoice <= 0) return;
            if (numberOf(t, "PROVEEDOR") == 0 && received.SEEK(rt::Value(invoice)))
                t.FIELDPUT("PROVEEDOR", received.FIELDGET("PROVEEDOR"));
            t.FIELDPUT("RECIBIDA", rt::Value(0));
        });
    }
    for (int n : {4, 14, 22, 27, 7, 5, 9, 11, 15, 16, 21, 17, 18, 42, 46})
        zapTable(n);

    parameters.SOLOLECTURA = false;
    parameters.FECHAFINAL = rt::Date();
    parameters.FECHAINICIO = rt::Date();
    parameters.GRABAR(false);

    VACIAFACTURACION(lTotal, dDate);

    walkRecords(GSERVIDORES->N(1), [&](data::JSERVER& t) {
        t.FIELDPUT("SALDOINI",
                   rt::Value(lTotal ? 0.0 : numberOf(t, "SALDOINI") + numberOf(t, "SALDOACT")));
        t.FIELDPUT("SALDOACT", rt::Value(0.0));
    });
    if (batch) batch->COMMIT();
    GSERVIDORES->CERRAR();
}

}  // namespace

void VACIAFACTURACION(bool lTotal, rt::Date dDate) {
    if (lTotal) {
        for (int n : {30, 31, 32, 40, 47, 33, 34, 35, 36})
            zapTable(n);
        return;
    }
    removeInvoicedNotes(GSERVIDORES->N(30), "E");
    removeInvoicedNotes(exclusiveTable(31), "R");
    zapTable(34);

    data::JTABLE& lines = GSERVIDORES->N(35);
    walkRecords(lines, [](data::JSERVER& t) {
        const std::string kind = rt::rTrim(t.FIELDGET("TALBARAN").asString());
        if (kind == "%" || kind == "T") t.BORRAREGISTRO();
    });
    lines.PACK();

    data::JTABLE& inventory = GSERVIDORES->N(34);
    inventory.APPEND();
    const int64_t document = inventory.RECNO();
    inventory.FIELDPUT("NUMERO", rt::Value(1));
    inventory.FIELDPUT("TIPO", rt::Value("T"));
    inventory.FIELDPUT("CNUMERO", rt::Value(1));
    inventory.FIELDPUT("FECHA", rt::Value(dDate));

    int64_t count = 0;
    walkRecords(GSERVIDORES->N(28), [&](data::JSERVER& article) {
        const double stock = numberOf(article, "QINVENT") + numberOf(article, "QCOMPRAS") -
                             numberOf(article, "QVENTAS");
        if (!NOCERO3(stock)) return;
        lines.APPEND();
        lines.FIELDPUT("ALBARAN", rt::Value(1));
        lines.FIELDPUT("TALBARAN", rt::Value("T"));
        lines.FIELDPUT("FECHA", rt::Value(dDate));
        lines.FIELDPUT("TIPO", rt::Value("0"));
        lines.FIELDPUT("ARTICULO", article.FIELDGET("NUMERO"));
        lines.FIELDPUT("TEXTO", article.FIELDGET("NOMBRE"));
        lines.FIELDPUT("CANTIDAD", rt::Value(stock));
        ++count;
    });
    inventory.GOTO(document);
    inventory.FIELDPUT("APUNTES", rt::Value(count));
    zapTable(32);
}

std::vector<int32_t> unlistedCompanyFolders(const std::vector<int32_t>& listed) {
    std::vector<int32_t> unlisted;
    for (int32_t n : companyFolderNumbers())
        if (std::find(listed.begin(), listed.end(), n) == listed.end()) unlisted.push_back(n);
    return unlisted;
}

bool hasCompanyData(const std::string& cFolder) {
    std::error_code ec;
    return fs::is_regular_file(os::resolve(cFolder + "param.dbf"), ec);
}

std::string recoveredCurrency(const std::string& cFolder) {
    std::string currency = "E";
    data::JSERVER table(cFolder + "param", false, true);
    if (table.FCOUNT() > 0 && rt::upper(table.FIELDNAME(1)) == "ETIQUETA") {
        table.SETORDER(0);
        for (table.GOTOP(); !table.EOF_(); table.SKIP()) {
            if (rt::left(table.FIELDGET("ETIQUETA").asString(), 8) != "EN_EUROS") continue;
            const std::string value = table.FIELDGET("TEXTO").asString();
            currency = value.substr(0, 1);
            break;
        }
    }
    table.CLOSE();
    return currency;
}

bool isWholeCompany(const std::string& cFolder) {
    const fs::path folder = nativeFolder(cFolder);
    std::error_code ec;
    if (!hasCompanyData(cFolder) || fs::exists(fs::symlink_status(folder / kUnfinishedMark, ec)))
        return false;
    std::set<std::string> tables;
    std::set<std::string> companions;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string ext = rt::lower(e.path().extension().string());
        const std::string stem = rt::lower(e.path().stem().string());
        if (ext == ".cdx" || ext == ".fpt" || ext == ".dbt") companions.insert(stem);
        if (ext != ".dbf") continue;
        tables.insert(stem);
        dbf::WorkArea table;
        try {
            table.open(e.path(), true, true);
            const bool whole = table.damage(0).empty();
            table.close();
            if (!whole) return false;
        } catch (const rt::RuntimeError&) {
            return false;
        }
    }
    return std::includes(tables.begin(), tables.end(), companions.begin(), companions.end());
}

bool recoverCompany(QWidget* oOwner, data::FEMPRESAS& oList, int32_t nNumber,
                    const std::string& cName) {
    const std::string folder = companyFolder(nNumber);
    const std::string refusal = [&] {
        // The test company's number comes back only as the test company.
        if (nNumber == kTestCompany && rt::allTrim(cName) != texts::EMPRESAS("EMPRESA_PRUEBAS"))
            return texts::EMPRESAS("NUMERO_RESERVADO_EMPRESA_PRUEBAS");
        if (std::string foreign = foreignFolderText(folder); !foreign.empty()) return foreign;
        if (!hasCompanyData(folder)) return texts::EMPRESAS("NO_RECUPERABLE_FALTAN_PARAMETROS");
        if (!isWholeCompany(folder)) return texts::EMPRESAS("NO_RECUPERABLE_INCOMPLETA");
        return std::string();
    }();
    if (!refusal.empty()) {
        MUESTRAERROR(oOwner, refusal);
        return false;
    }
    const std::string currency = recoveredCurrency(folder);
    writeFlag(folder + "retodo.dat", "xx");
    writeFlag(GRAIZ + "bin\\PrimeraVez.txt", "xx");
    appendCompanyRow(oList, nNumber, cName, currency);
    return true;
}

namespace {

// The first folder under `folder` whose name begins with ".", looked for as deletions for good
// walk the tree (links are not followed); empty when there is none.
fs::path hiddenSubfolder(const fs::path& folder) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        if (!fs::is_directory(e.symlink_status(ec))) continue;
        if (e.path().filename().string()[0] == '.') return e.path();
        if (fs::path found = hiddenSubfolder(e.path()); !found.empty()) return found;
    }
    return {};
}

}  // namespace

PurgeResult purgeUnlistedCompanies(const std::vector<int32_t>& listed) {
    PurgeResult result;
    const fs::path root = os::resolve(GRAIZ);
    // By the name found, never by one rebuilt from the number: "QUB12X" is company 12 too,
    // and another folder may answer to "QUB012" whatever its case.
    for (const auto& [name, n] : companyFolderEntries()) {
        if (std::find(listed.begin(), listed.end(), n) != listed.end()) continue;
        // Deletion for good leaves hidden folders alone: their company folder stays whole
        // with them rather than emptied around them.
        if (const fs::path hidden = hiddenSubfolder(root / name); !hidden.empty()) {
            result.kept.push_back(
                texts::EMPRESAS("CARPETA_OCULTA_NO_BORRADA", os::displayPath(GRAIZ + name),
                                rt::cp::utf8ToAnsi(fs::relative(hidden, root / name).string())));
            continue;
        }
        try {
            removeOutOfSight(root / name);
        } catch (const rt::RuntimeError& e) {
            result.kept.push_back(e.info().description);
            continue;
        }
        result.removed.push_back(GRAIZ + name + "\\");
    }
    return result;
}

std::vector<std::string> clearInterruptedWork(const std::vector<int32_t>& listed) {
    const auto isListed = [&](int32_t n) {
        return std::find(listed.begin(), listed.end(), n) != listed.end();
    };
    const fs::path root = os::resolve(GRAIZ);
    std::vector<std::string> done;
    std::error_code ec;
    std::vector<fs::path> staged, replaced, removing;
    for (const fs::directory_entry& e : fs::directory_iterator(root, ec)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with(".QUB") || !fs::is_directory(e.symlink_status(ec))) continue;
        if (name.ends_with(kStagingSuffix)) staged.push_back(e.path());
        if (name.ends_with(kReplacedSuffix)) replaced.push_back(e.path());
        if (name.ends_with(kRemovalSuffix)) removing.push_back(e.path());
    }
    for (const fs::path& folder : staged) {
        fs::remove_all(folder, ec);
        done.push_back(
            texts::EMPRESAS("EMPRESA_A_MEDIAS_ELIMINADA", folder.filename().string().substr(1, 6)));
    }
    for (const auto& [name, n] : companyFolderEntries()) {
        const fs::path folder = root / name;
        const fs::path mark = folder / kUnfinishedMark;
        if (!fs::exists(fs::symlink_status(mark, ec))) continue;
        if (isListed(n)) {
            removeUnfinishedMark(folder);
            continue;
        }
        fs::remove_all(folder, ec);
        done.push_back(texts::EMPRESAS("EMPRESA_A_MEDIAS_ELIMINADA", name));
    }
    // Once the half-made folders are gone, a folder pushed aside by one that never counted
    // finds its place free again.
    for (const fs::path& folder : replaced) {
        const std::string name = folder.filename().string();
        const fs::path place =
            root / name.substr(1, name.size() - 1 - std::string_view(kReplacedSuffix).size());
        if (fs::exists(fs::symlink_status(place, ec)))
            fs::remove_all(folder, ec);
        else
            dbf::renameFile(folder, place);
    }
    for (const fs::path& folder : removing)
        fs::remove_all(folder, ec);
    return done;
}

bool companyInUse(int32_t nNumber) {
    const std::string folder = companyFolder(nNumber);
    if (os::sameName(data::companyPath(), folder)) return true;
    if (startup::GPARAMETROS && startup::GPARAMETROS->NUMEMPRESA == static_cast<uint32_t>(nNumber))
        return true;
    for (const os::DirEntry& e : os::listDirectory(folder + "*.dbf", {.hidden = true})) {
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

bool renumberCompany(data::FEMPRESAS& oList, int32_t nOld, int32_t nNew) {
    // Linux renames a folder whose files are open; the suite's programs must not find their
    // company moved under them.
    if (companyInUse(nOld)) return false;
    const fs::path from = nativeFolder(companyFolder(nOld));
    const std::string target = companyFolder(nNew);
    std::error_code ec;
    if (!foreignFolderText(companyFolder(nOld)).empty() ||
        !fs::is_directory(fs::symlink_status(from, ec)) ||
        fs::exists(fs::symlink_status(nativeFolder(target), ec)))
        return false;
    // Copied rather than renamed, so that whatever moment a kill comes, the number the list
    // gives the company names a whole folder.
    const std::string staging = stagingFolder(nNew);
    if (!stageCompany(nullptr, companyFolder(nOld), nNew, [] {})) return false;
    moveIntoPlace(staging, target);
    try {
        // The old folder goes once the list no longer names it.
        writeUnfinishedMark(from);
        dbf::WriteBatch batch({&oList.area()});
        oList.put("NUMERO", rt::Value(static_cast<int64_t>(nNew)));
        oList.COMMIT();
        batch.commit();
    } catch (...) {
        putBackReplaced(target);
        removeUnfinishedMark(from);
        throw;
    }
    removeUnfinishedMark(nativeFolder(target));
    removeOutOfSight(from);
    return true;
}

void rewriteCompanyList(data::FEMPRESAS& oList, const std::vector<rt::Value>& aRows) {
    const fs::path file = oList.area().fileSpec();
    oList.CLOSE();
    try {
        data::JSERVER::REWRITE(startup::companyListPath(),
                               data::findTableByClass("FEMPRESAS")->fields,
                               [&](data::TableWriter& w) {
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

std::string maskText(const std::string& cText) {
    return std::string(rt::rTrim(cText).size(), 'X');
}

data::JTABLE& PRIVSERVER(int nTable) {
    data::JTABLE& t = GSERVIDORES->N(nTable);
    t.SETORDER(0);
    t.GOTO(1);
    return t;
}

void PRIVATIZA(data::JSERVER& oTable, std::string_view cField) {
    oTable.FIELDPUT(cField, rt::Value(maskText(oTable.FIELDGET(cField).asString())));
}

void PRIVATIZAN(data::JSERVER& oTable, std::string_view cField, const std::string& cText) {
    oTable.FIELDPUT(cField, rt::Value(cText));
}

namespace {

// What the test company rewrites in one table: a placeholder name and the masked fields.
struct PrivateFields {
    int table;
    const char* placeholderField;  // nullptr: none
    const char* placeholderKey;
    std::vector<const char*> masked;
    bool clearsContacts = false;
};

const std::vector<PrivateFields>& privateTables() {
    static const std::vector<PrivateFields> tables = {
        {1, "NOMBRE", "PRIV_BANCO", {"SUCURSAL", "NUMCTA", "NOTAS"}},
        {2,
         "NOMBRE",
         "PRIV_CLIENTE",
         {"COMERCIAL", "DOMICILIO", "LOCALIDAD", "PROVINCIA", "COD_POSTAL", "AP_CORREOS", "NIF",
          "BANCO_NOM", "BANCO_SUC", "BANCO_DIG", "BANCO_TIT", "NOTAS"},
         true},
        {4, nullptr, nullptr, {"NOTAS"}},
        {5, nullptr, nullptr, {"AYUDA"}},
        {7, nullptr, nullptr, {"TEXTO", "NOTAS"}},
        {9, nullptr, nullptr, {"TEXTO", "NOTAS"}},
        {13,
         "NOMBRE",
         "PRIV_PROVEEDOR",
         {"COMERCIAL", "DOMICILIO", "LOCALIDAD", "PROVINCIA", "COD_POSTAL", "AP_CORREOS", "NIF",
          "NOTAS"},
         true},
        {14, nullptr, nullptr, {"NOTAS"}},
        {15, nullptr, nullptr, {"TEXTO"}},
        // Free texts that hold names and addresses as well.
        {18, nullptr, nullptr, {"TEXTO", "NOTAS"}},
        {26, nullptr, nullptr, {"NOMBRE", "NOTAS"}},
        {35, nullptr, nullptr, {"TEXTO", "TEXTO2"}},
        {36, nullptr, nullptr, {"TEXTO", "TEXTO2"}},
        {28, nullptr, nullptr, {"NOMBRE", "CODIGO", "EAN13", "NOTAS"}},
        {29, nullptr, nullptr, {"DATO"}},
        {30, nullptr, nullptr, {"NOTAS"}},
        {31, nullptr, nullptr, {"NOTAS"}},
        {32, nullptr, nullptr, {"NOTAS"}},
        {33, nullptr, nullptr, {"NOTAS"}},
        {40, nullptr, nullptr, {"NOTAS"}},
        {34, nullptr, nullptr, {"NOTAS"}},
        {37, "TEXTO", "PRIV_FAMILIA", {}},
        {38, nullptr, nullptr, {"TEXTO"}},
        {45, nullptr, nullptr, {"NOMBRE", "ETIQUETA"}},
        {42, nullptr, nullptr, {"TEXTO"}},
        {43, nullptr, nullptr, {"CONCEPTO"}},
        {39, nullptr, nullptr, {"TEXTO"}},
    };
    return tables;
}

bool tableFilePresent(int nTable) {
    return !os::listDirectory(data::companyPath() + GSERVIDORES->NOMFICHERO(nTable) + ".dbf")
                .empty();
}

}  // namespace

namespace {

// Replaces every personal or commercial text of the company on the search path, and the
// identity in its parameters (folder cFolder).
void anonymiseCompany(const std::string& cFolder, const std::string& cName) {
    std::map<std::string, std::string> partyNames;  // CUENTA -> placeholder, first one kept
    for (const PrivateFields& p : privateTables()) {
        if (!tableFilePresent(p.table)) continue;
        data::JTABLE& t = PRIVSERVER(p.table);
        const std::string placeholder = p.placeholderKey ? texts::EMPRESAS(p.placeholderKey) : "";
        walkRecords(t, [&](data::JSERVER& row) {
            if (p.table == 1 && intOf(row, "NUMERO") == -1) return;
            if (p.placeholderField) {
                const std::string text =
                    rt::strTran(placeholder, "%1", std::to_string(intOf(row, "NUMERO")));
                PRIVATIZAN(row, p.placeholderField, text);
                if (p.table == 2 || p.table == 13)
                    partyNames.emplace(rt::rTrim(row.FIELDGET("CUENTA").asString()), text);
            }
            for (const char* field : p.masked)
                if (row.FIELDPOS(field) > 0) PRIVATIZA(row, field);
            if (p.clearsContacts) PRIVATIZAN(row, "CONTACTOS", "");
        });
        // Written afresh, so no replaced text stays in a freed memo block or an index node.
        t.PACK();
        GSERVIDORES->DBFCIERRA(p.table);
    }
    if (tableFilePresent(3)) {
        data::JTABLE& accounts = PRIVSERVER(3);
        walkRecords(accounts, [&](data::JSERVER& row) {
            const auto it = partyNames.find(rt::rTrim(row.FIELDGET("CUENTA").asString()));
            if (it != partyNames.end()) PRIVATIZAN(row, "TEXTO", it->second);
        });
        accounts.PACK();
    }
    GSERVIDORES->CERRAR();

    startup::RPARAMETROS parameters;
    parameters.PATH = cFolder;
    parameters.LEER();
    parameters.EMPRESA = cName;
    for (std::string* field :
         {&parameters.IDNOMBRE, &parameters.IDCOMERCIAL, &parameters.IDDOMICILIO,
          &parameters.IDLOCALIDAD, &parameters.IDPROVINCIA, &parameters.IDCOD_POSTAL,
          &parameters.IDAP_CORREOS, &parameters.IDEMAIL, &parameters.IDTELEFONO,
          &parameters.IDCOLONIA, &parameters.IDESTADO, &parameters.IDNIF,
          &parameters.IDADMINISTRADOR})
        *field = maskText(*field);
    parameters.GRABAR(false);
}

}  // namespace

bool makeTestCompany(QWidget* oOwner, data::FEMPRESAS& oList, int32_t nSource,
                     const std::string& cCurrency) {
    const std::string name = texts::EMPRESAS("EMPRESA_PRUEBAS");
    const std::string filter = oList.FILTER();
    oList.CLEARFILTER();
    // Only an earlier test company gives way: a real company numbered 950 is never replaced.
    std::vector<rt::Value> rows;
    bool listed = false;
    for (oList.GOTOP(); !oList.EOF_(); oList.SKIP()) {
        if (intOf(oList, "NUMERO") != kTestCompany) {
            rows.push_back(rt::Value::array({oList.get("NUMERO"), oList.get("NOMBRE"),
                                             oList.get("MONEDA"), oList.get("HISTORICO")}));
            continue;
        }
        const std::string listedName = rt::rTrim(oList.get("NOMBRE").asString());
        if (listedName != name) {
            if (!filter.empty()) oList.SETFILTER(filter);
            MUESTRAERROR(oOwner, texts::EMPRESAS("EL_950_NO_ES_EMPRESA_PRUEBAS", listedName));
            return false;
        }
        listed = true;
    }
    if (!filter.empty()) oList.SETFILTER(filter);
    const std::string target = companyFolder(kTestCompany);
    if (!isOwnFolder(oOwner, target)) return false;
    MENSESPERA(oOwner, texts::EMPRESAS("CREANDO_EMPRESA_PRUEBAS_COPIA_ACTUAL"), false, 0);

    // Copied and anonymised out of sight, so no one ever finds a listed 950 holding real
    // names, and QUB950 keeps nothing an earlier test company left.
    const std::string staging = stagingFolder(kTestCompany);
    const bool copied = stageCompany(oOwner, companyFolder(nSource), kTestCompany, [&] {
        CAMBIOMENSESPERA(texts::EMPRESAS("PRIVATIZANDO"), false, 0);
        {
            CompanyContextGuard guard;
            rt::settings().exclusive = true;
            guard.enter(staging);
            anonymiseCompany(staging, name);
        }
        BORRADIREXT(staging, "zip");
    });
    if (!copied) return false;
    moveIntoPlace(staging, target, true);
    try {
        // The row moves to the end of the list, as a new company's does.
        if (listed) {
            rows.push_back(
                rt::Value::array({rt::Value(static_cast<int64_t>(kTestCompany)), rt::Value(name),
                                  rt::Value(cCurrency), rt::Value(false)}));
            rewriteCompanyList(oList, rows);
            if (!filter.empty()) oList.SETFILTER(filter);
        } else {
            appendCompanyRow(oList, kTestCompany, name, cCurrency);
        }
    } catch (...) {
        putBackReplaced(target);
        throw;
    }
    removeUnfinishedMark(nativeFolder(target));
    removeTree(hiddenBeside(nativeFolder(target), kReplacedSuffix));
    FINMENSESPERA();
    return true;
}

}  // namespace admin
