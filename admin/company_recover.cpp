/*
 * Puts a company whose folder is still on the disk back on the list. recoverCompany looks for the
 * first reason to refuse, and only when there is none reads the currency from the folder's own
 * param table, writes two flags and appends the row that lists the company. Nothing is written
 * before the checks have passed, and a failed append undoes the new flags and passes the error on.
 */
#include "admin/companies.h"
#include "admin/company_work.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "common/files.h"
#include "common/messages.h"
#include "common/texts.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "platform/dbf/work_area.h"
#include "platform/os/paths.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"

namespace texts = common::texts;

namespace admin {

namespace fs = std::filesystem;

using namespace detail;

// Gives the first letter of TEXTO in the first EN_EUROS row; "E" stands when ETIQUETA is not the
// first field or there is no such row. A TEXTO of "Xyz" gives "X", an empty one an empty currency.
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

// One damaged or unreadable table is enough for false. An index or memo file without its table
// fails too: cuentas.cdx with no cuentas.dbf means a table was lost, while a table without
// companions passes.
bool isWholeCompany(const std::string& cFolder) {
    const fs::path folder = nativeFolder(cFolder);
    std::error_code ec;
    if (!hasCompanyData(cFolder) || fs::exists(fs::symlink_status(folder / kUnfinishedMark, ec)))
        return false;
    std::set<std::string> tables;
    std::set<std::string> companions;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        // Lower case lets PARAM.DBF pair with param.cdx where the file system tells case apart.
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
    // std::includes needs both ranges sorted, which std::set gives.
    return std::includes(tables.begin(), tables.end(), companions.begin(), companions.end());
}

bool recoverCompany(QWidget* oOwner, data::FEMPRESAS& oList, int32_t nNumber,
                    const std::string& cName) {
    const std::string folder = companyFolder(nNumber);
    const std::string refusal = [&] {
        // The test company's number comes back only as the test company.
        if (nNumber == kTestCompany && rt::allTrim(cName) != texts::EMPRESAS("EMPRESA_PRUEBAS"))
            return texts::EMPRESAS("NUMERO_RESERVADO_EMPRESA_PRUEBAS");
        if (std::string foreign = common::foreignFolderText(folder); !foreign.empty())
            return foreign;
        // Asked before isWholeCompany, which is also false without company data and would hide
        // this more exact message.
        if (!hasCompanyData(folder)) return texts::EMPRESAS("NO_RECUPERABLE_FALTAN_PARAMETROS");
        if (!isWholeCompany(folder)) return texts::EMPRESAS("NO_RECUPERABLE_INCOMPLETA");
        return std::string();
    }();
    if (!refusal.empty()) {
        MUESTRAERROR(oOwner, refusal);
        return false;
    }
    const std::string currency = recoveredCurrency(folder);
    // The flags go before the company is listed, so that it is never listed without them; a
    // listing that fails (a full disk) takes back those this run made, leaving the folder and
    // the program's own flag as they were found.
    std::vector<fs::path> made;
    for (const std::string& flag : {folder + "retodo.dat", GRAIZ + "bin\\PrimeraVez.txt"}) {
        const fs::path file = os::resolve(flag);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(file, ec))) made.push_back(file);
        writeFlag(flag, "xx");
    }
    try {
        appendCompanyRow(oList, nNumber, cName, currency);
    } catch (...) {
        for (const fs::path& file : made) {
            std::error_code ec;
            // The error code form does not throw, so a flag that cannot be removed never hides the
            // failure being passed on.
            fs::remove(file, ec);
        }
        throw;
    }
    return true;
}

}  // namespace admin
