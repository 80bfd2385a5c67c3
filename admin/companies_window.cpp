/*
 * Carries out the commands of the company list window: creating, renaming, copying, deleting,
 * sorting, recovering, renumbering and printing companies. The list table and the view are held by
 * reference, and the table's current record is at once the person's selection and the cursor of
 * the loops, so a method that walks the table has to put the record back or go to the first row.
 * Commands that change something check SIADMINISTRADORUNICO beforehand and call unlock when done.
 * Values that are not in the list itself come from cache_, which holds the parameters of each
 * company by record number, is filled on first need and goes stale when records move.
 */
#include "admin/companies_window.h"

#include <algorithm>
#include <chrono>

#include "admin/companies.h"
#include "common/company_number.h"
#include "common/files.h"
#include "common/messages.h"
#include "common/texts.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/record_arrays.h"
#include "data/servidores.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "startup/network.h"
#include "startup/pargen.h"

namespace texts = common::texts;

namespace admin {

namespace {

std::string symbolName(const rt::Value& v) {
    return rt::upper(v.asString());
}

// Both names come from the general parameters, so the result is empty until those are loaded.
std::string currencyName(bool euros) {
    if (!startup::GPARGEN) return std::string();
    return euros ? startup::GPARGEN->MONEDA2 : startup::GPARGEN->MONEDA0;
}

}  // namespace

CompaniesCore::CompaniesCore(data::FEMPRESAS& oList, CompaniesView& oView)
    : list_(oList), view_(oView) {}

// Reads a flag and takes no lock itself. Without a network object the answer is also false, and
// the person has then already been told, so callers just return.
bool CompaniesCore::SIADMINISTRADORUNICO() {
    if (startup::GRED && startup::GRED->LEXCLUSIVOTOTAL) return true;
    MENSAJE(view_.ownerWindow(), texts::EMPRESAS("SOLO_ADM_EXCLUSIVO"));
    return false;
}

void CompaniesCore::unlock() {
    if (startup::GRED) startup::GRED->DESBLOQUEAR();
}

bool CompaniesCore::onRow() {
    // USED is asked first, so a closed list is answered without touching its cursor.
    return list_.USED() && !list_.EOF_() && list_.RECNO() >= 1;
}

// Searches forward from the row after the current one, wraps at the end and gives up on reaching
// the start again. With five rows and the cursor on 3, rows 4, 5, 1 and 2 are tested. The starting
// row itself is not tested, so repeated calls go from match to match. A match leaves the cursor on
// the found row.
bool CompaniesCore::BUSCA(const std::string& cText) {
    const std::string text = rt::upper(cText);
    const int64_t start = list_.RECNO();
    auto step = [this] {
        list_.SKIP();
        // In an empty list GOTOP leaves the cursor at the end, which stops the loop below.
        if (list_.EOF_()) list_.GOTOP();
    };
    step();
    while (!list_.EOF_() && list_.RECNO() != start) {
        if (rt::upper(list_.get("NOMBRE").asString()).find(text) != std::string::npos) return true;
        step();
    }
    return false;
}

// Record 0 means a new company, any other value renames that record. A record GOTO cannot reach
// changes nothing, but the view is still refreshed.
void CompaniesCore::EDITA(int64_t nRecord) {
    if (!SIADMINISTRADORUNICO()) return;
    if (nRecord == 0) {
        putRightInterruptedWork();
        if (const auto answer = view_.askNumberAndName(list_, std::string()))
            CREANUEVAEMPRESA(view_.ownerWindow(), 0, answer->second, false, false, list_, true,
                             answer->first, rt::Date());
    } else if (list_.GOTO(nRecord)) {
        std::string name = list_.get("NOMBRE").asString();
        LEENOMBRE(name);
        // A cancelled or blank entry comes back as an empty name, and the row then keeps the one
        // it has.
        if (!rt::allTrim(name).empty()) {
            list_.put("NOMBRE", rt::Value(name));
            list_.COMMIT();
        }
    }
    view_.refresh();
    unlock();
}

// The answer is both written into cName and returned. Cancelling overwrites cName with an empty
// text, so pass a copy when the old name still matters, and test for blank to detect a cancel.
std::string CompaniesCore::LEENOMBRE(std::string& cName) {
    gui::ValueRequest request;
    request.caption = texts::EMPRESAS("INDICA_NOMBRE_APARTADO_EMPRESA");
    request.prompt = texts::EMPRESAS("EMPRESA");
    request.type = 'C';
    request.length = 64;
    request.initial = rt::rTrim(cName);
    cName = rt::rTrim(gui::dialogs().askValue(view_.ownerWindow(), request).value_or(""));
    return cName;
}

// Only the row of the list is deleted. The company's folder stays on disk, where RECUPERAR can
// offer it again and BORRADODEFINITIVO can remove it. The view is not refreshed here; the result
// tells the caller whether a row went.
bool CompaniesCore::BORRA() {
    if (!SIADMINISTRADORUNICO()) return false;
    if (!onRow() || !PREGUNTA(view_.ownerWindow(), texts::EMPRESAS("BORRAMOS_ESTA_EMPRESA"))) {
        unlock();
        return false;
    }
    list_.BORRAREGISTRO();
    list_.COMMIT();
    clearCache();
    unlock();
    os::writeInPlace(os::resolve(GCOMUN + "pack.dat"), "?");
    return true;
}

void CompaniesCore::OTROS(int n) {
    // These commands leave before the administrator check below: copying and the historic flag
    // make that check themselves, and 11 merely shows all rows again.
    switch (n) {
        case 1:
        case 2:
            copyCompany(n == 2);
            return;
        case 11:
            list_.CLEARFILTER();
            list_.GOTOP();
            view_.refresh();
            return;
        case 12:
            CAMBIOHISTORICO();
            return;
        default:
            break;
    }
    // The range is tested first, so an unknown command is ignored without a message.
    if (n < 3 || n > 10 || !SIADMINISTRADORUNICO()) return;
    // Commands 4 to 7 become orders 1 to 4, so 6 gives 3, sorting by name. It is a variable
    // because ORDENAR takes it by reference and sets it to 0 when nothing was reordered.
    int order = n - 3;
    switch (n) {
        case 3:
            CREAEMPRESAPRUEBAS();
            break;
        case 4:
        case 5:
        case 6:
        case 7:
            ORDENAR(order);
            break;
        case 8:
            RECUPERAR();
            break;
        case 9:
            BORRADODEFINITIVO();
            break;
        case 10:
            CAMBIONUMERO();
            break;
    }
    // Covers the handlers that return without unlocking, such as ORDENAR and RECUPERAR.
    unlock();
}

void CompaniesCore::copyCompany(bool lEmpty) {
    if (!onRow()) return;
    const int32_t source = static_cast<int32_t>(list_.get("NUMERO").asInt());
    if (!SIADMINISTRADORUNICO()) return;
    // Trailing blanks go first, so the suffix follows the name directly: "Norte" proposes "Norte -
    // 1".
    const std::string proposed = rt::rTrim(list_.get("NOMBRE").asString()) + " - 1";
    putRightInterruptedWork();
    if (const auto answer = view_.askNumberAndName(list_, proposed))
        CREANUEVAEMPRESA(view_.ownerWindow(), source, answer->second, lEmpty, true, list_,
                         std::nullopt, answer->first, rt::Date());
    clearCache();
    view_.refresh();
    unlock();
}

void CompaniesCore::CAMBIOHISTORICO() {
    GRIDPONVALOR();
    view_.refresh();
}

// Flips the flag of the current row, so a second call undoes the first. The view is left as it is;
// CAMBIOHISTORICO adds the refresh.
void CompaniesCore::GRIDPONVALOR() {
    if (!SIADMINISTRADORUNICO()) return;
    if (onRow()) {
        list_.put("HISTORICO", rt::Value(!list_.get("HISTORICO").asLogical()));
        list_.COMMIT();
    }
    unlock();
}

// The currency letter in the list is preferred, and the company's own parameters are consulted
// only when it is neither "E" nor "P". The other two columns exist only in those parameters. An
// unknown column gives an empty value.
rt::Value CompaniesCore::COLUMNA(const rt::Value& symColumn) {
    const std::string column = symbolName(symColumn);
    if (column == "MONEDA") {
        const std::string currency = rt::rTrim(list_.get("MONEDA").asString());
        if (currency == "E" || currency == "P") return rt::Value(currencyName(currency == "E"));
        return LEEPARAMETROS(rt::Value(rt::Symbol{"MONEDA"}));
    }
    if (column == "EMPRESA") return LEEPARAMETROS(rt::Value(rt::Symbol{"IDNOMBRE"}));
    if (column == "ADMINISTRADOR") return LEEPARAMETROS(rt::Value(rt::Symbol{"IDADMINISTRADOR"}));
    return rt::Value();
}

// Record r is kept in slot r - 1 and the vector is sized by LASTREC, so gaps in the visible rows
// do not shift the others: record 5 is in slot 4 even if record 3 is skipped. This reads the
// parameters of each visible company, which is why the result is kept.
void CompaniesCore::buildCache() {
    const int64_t selected = list_.RECNO();
    cache_.assign(static_cast<size_t>(list_.LASTREC()), nullptr);
    for (list_.GOTOP(); !list_.EOF_(); list_.SKIP()) {
        const int64_t r = list_.RECNO();
        // The size was fixed before the walk, so a record beyond it is passed over instead of
        // writing outside the vector.
        if (r < 1 || r > static_cast<int64_t>(cache_.size())) continue;
        try {
            cache_[static_cast<size_t>(r - 1)] = readCompanyParameters(
                companyFolder(static_cast<int32_t>(list_.get("NUMERO").asInt())));
        } catch (const rt::RuntimeError&) {
            // Parameters that cannot be read show as missing ones do.
        }
    }
    list_.GOTO(selected);
}

rt::Value CompaniesCore::LEEPARAMETROS(const rt::Value& symKey) {
    const int64_t r = list_.RECNO();
    if (r < 1) return rt::Value(std::string());
    // Too small a cache means it was cleared or a row has been added since. The second test
    // catches a record past the last one, which a rebuild cannot cover either.
    if (static_cast<int64_t>(cache_.size()) < r) buildCache();
    if (static_cast<int64_t>(cache_.size()) < r) return rt::Value(std::string());
    const std::shared_ptr<startup::RPARAMETROS>& p = cache_[static_cast<size_t>(r - 1)];
    // A null entry stands for a folder without parameters or with unreadable ones.
    if (!p) return rt::Value(texts::EMPRESAS("SIN_DATOS"));
    const std::string key = symbolName(symKey);
    if (key == "IDNOMBRE") return rt::Value(p->IDNOMBRE);
    if (key == "IDADMINISTRADOR") return rt::Value(p->IDADMINISTRADOR);
    if (key == "MONEDA") return rt::Value(currencyName(p->ENEUROS));
    return rt::Value();
}

// Collects the rows, sorts them in memory and has the table rewritten in that order, since the
// list has no order but its physical one. On return nOrder is 0 when the table was left alone.
void CompaniesCore::ORDENAR(int& nOrder) {
    std::vector<rt::Value> rows;
    const std::string filter = list_.FILTER();
    // The rewrite replaces the whole table, so a row hidden by the filter would be lost if it were
    // not collected here.
    list_.CLEARFILTER();
    for (list_.GOTOP(); !list_.EOF_(); list_.SKIP())
        rows.push_back(rt::Value::array({list_.get("NUMERO"), list_.get("NOMBRE"),
                                         list_.get("MONEDA"), list_.get("HISTORICO")}));
    if (rows.size() < 2) nOrder = 0;
    const auto byNumber = [](const rt::Value& a, const rt::Value& b) {
        return a[1].asNumber() < b[1].asNumber();
    };
    switch (nOrder) {
        case 1:
            std::stable_sort(rows.begin(), rows.end(), byNumber);
            break;
        case 2:
            std::stable_sort(rows.begin(), rows.end(), [&](const rt::Value& a, const rt::Value& b) {
                // Swapping the arguments, rather than reversing an ascending result, keeps rows
                // with equal numbers in their former order.
                return byNumber(b, a);
            });
            break;
        case 3:
            std::stable_sort(rows.begin(), rows.end(), [](const rt::Value& a, const rt::Value& b) {
                // Names compare byte by byte as stored, so upper case sorts before lower case:
                // "Zeta" comes before "alfa".
                return a[2].asString() < b[2].asString();
            });
            break;
        case 4: {
            std::vector<std::vector<std::string>> lines;
            for (const rt::Value& row : rows)
                lines.push_back({std::to_string(row[1].asInt()), rt::rTrim(row[2].asString())});
            const auto order = view_.askOrder(lines);
            // A cancelled dialog or an answer of another length leaves the table as it is.
            if (!order || order->size() != rows.size()) {
                nOrder = 0;
                break;
            }
            std::vector<rt::Value> reordered;
            // Each element is the former position, counted from 1, of the row that goes next: {3,
            // 1, 2} puts the old third row first. Each position has to occur once, as a repeated
            // one would double a row and drop another.
            for (int32_t former : *order)
                reordered.push_back(rows.at(static_cast<size_t>(former - 1)));
            rows = std::move(reordered);
            break;
        }
        default:
            nOrder = 0;
            break;
    }
    if (nOrder > 0) {
        rewriteCompanyList(list_, rows);
        // The rows now have other record numbers, so cached parameters would show beside the wrong
        // companies.
        clearCache();
    }
    // Needed on each path, because the filter was cleared above even if no rewrite followed.
    if (!filter.empty()) list_.SETFILTER(filter);
    list_.GOTOP();
    view_.refresh();
}

std::vector<rt::Value> CompaniesCore::LISTAEMPRESAS() {
    std::vector<rt::Value> rows;
    // Marked before the filter is cleared and the cursor moves, so RECUPERA can bring the person's
    // row back.
    data::MARCAPOSICION mark(&list_);
    list_.CLEARFILTER();
    for (list_.GOTOP(); !list_.EOF_(); list_.SKIP())
        rows.push_back(data::ADBF2ARRAY(list_));
    mark.RECUPERA();
    return rows;
}

// Built from the unfiltered list on purpose: folders missing from this result are treated as
// deleted companies, and BORRADODEFINITIVO would remove that of a company merely hidden by a
// filter.
std::vector<int32_t> CompaniesCore::listedNumbers() {
    std::vector<int32_t> numbers;
    // In these rows the number is element 2 and the name element 3, unlike the rows ORDENAR
    // builds, where they are 1 and 2.
    for (const rt::Value& row : LISTAEMPRESAS())
        numbers.push_back(static_cast<int32_t>(row[2].asInt()));
    return numbers;
}

void CompaniesCore::IMPRIME() {
    reports::ReportRequest request;
    request.oOwner = view_.ownerWindow();
    request.oServer = &list_;
    // Both callbacks capture this object and move or read its list, so it has to stay alive, with
    // the list open, while the report runs.
    request.symNextRecord = [this](bool lFirst) { return rt::Value(IMPNUEVOREGISTRO(lFirst)); };
    request.symValue = [this](const rt::Symbol& key, reports::ReportEngine&) {
        return IMPFUNCION(key);
    };
    request.cJobTitle = texts::EMPRESAS("LISTADO_EMPRESAS");
    request.nJob = 200;
    request.aColumns = FR_();
    request.nOrientation = 1;
    view_.printReport(std::move(request));
}

// Describes the printable columns. Those marked as fields are in the list table under the same
// key; the rest get their value through IMPFUNCION, so their keys must be ones COLUMNA knows.
// MONEDA is marked as not a field although the list has one, so that the currency's name is
// printed and not its letter.
std::vector<reports::CLCOLREPORT> CompaniesCore::FR_() const {
    struct Column {
        const char* key;
        bool field;
        const char* description;
        const char* header;
        const char* type;
        double width;
        uint32_t dbfWidth;
        bool byDefault;
        int32_t alignment;
    };
    static const Column columns[] = {
        {"NOMBRE", true, "IMP_D_NOMBRE", "IMP_C_APARTADO_EMPRESA", "C", 52.5, 64, true, 2},
        {"NUMERO", true, "IMP_D_NUMERO", "IMP_C_NUMERO", "N", 7.0, 3, true, 1},
        {"MONEDA", false, "IMP_D_MONEDA", "IMP_C_MONEDA", "C", 15.0, 25, false, 3},
        {"EMPRESA", false, "IMP_D_EMPRESA", "IMP_C_EMPRESA", "C", 52.5, 64, false, 2},
        {"ADMINISTRADOR", false, "IMP_D_ADMINISTRADOR", "IMP_C_ADMINISTRADOR", "C", 52.5, 64, false,
         2},
    };
    std::vector<reports::CLCOLREPORT> out;
    for (const Column& c : columns) {
        reports::CLCOLREPORT col;
        col.SCLAVE = rt::Symbol{c.key};
        col.SICAMPO = c.field;
        col.CDESCRIPCION = texts::EMPRESAS(c.description);
        col.CCABECERA = texts::EMPRESAS(c.header);
        col.CTIPO = c.type;
        col.DANCHO = c.width;
        col.NANCHODBF = c.dbfWidth;
        col.SIPORDEFECTO = c.byDefault;
        col.NALINEACION = c.alignment;
        if (std::string_view(c.key) == "NUMERO") {
            col.SISUMABLE = 2;
            col.NDECIMALES = 0;
            col.SIPUNTOS = false;
            col.SISUMAR = false;
        }
        out.push_back(std::move(col));
    }
    return out;
}

// Returns 1 while there is a row to print and 0 at the end. No filter is cleared here, so the
// report follows the one in force.
int CompaniesCore::IMPNUEVOREGISTRO(bool lFirst) {
    if (lFirst)
        list_.GOTOP();
    else
        list_.SKIP();
    return list_.EOF_() ? 0 : 1;
}

rt::Value CompaniesCore::IMPFUNCION(const rt::Symbol& symColumn) {
    return COLUMNA(rt::Value(symColumn));
}

// Makes no administrator check of its own and relies on OTROS for it. A successful recovery ends
// the program; each other outcome falls through to the first row and a refresh.
void CompaniesCore::RECUPERAR() {
    putRightInterruptedWork();
    const std::vector<int32_t> candidates = unlistedCompanyFolders(listedNumbers());
    QWidget* owner = view_.ownerWindow();
    if (candidates.empty()) {
        MENSAJE(owner, texts::EMPRESAS("NO_HAY_NINGUNA_EMPRESA_RECUPERABLE"));
    } else {
        std::vector<std::string> lines;
        for (int32_t n : candidates)
            lines.push_back(texts::EMPRESAS("EMPRESA_NUMERO", std::to_string(n)));
        const std::vector<int64_t> chosen = gui::dialogs().pickRows(
            owner,
            gui::PickRequest::ofLines(texts::EMPRESAS("ELIJA_EMPRESA_A_RECUPERAR"), lines, 30));
        if (!chosen.empty()) {
            const int32_t number = candidates[static_cast<size_t>(chosen.front() - 1)];
            std::string name;
            if (!rt::allTrim(LEENOMBRE(name)).empty()) {
                if (recoverCompany(owner, list_, number, name)) {
                    view_.refresh();
                    MENSAJE(owner, texts::EMPRESAS("SALIMOS_DEL_PROGRAMA"));
                    view_.quit();
                    list_.CLOSE();
                    if (data::GSERVIDORES) data::GSERVIDORES->CERRAR();
                    if (startup::GRED) startup::GRED->CERRAR();
                    // The list is closed by now, so the GOTOP below must not be reached.
                    return;
                }
            }
        }
    }
    list_.GOTOP();
    view_.refresh();
}

// Several commands call this before they look at folders or ask for a number, so that leftovers of
// an interrupted operation are not taken for companies.
void CompaniesCore::putRightInterruptedWork() {
    for (const std::string& done : clearInterruptedWork(listedNumbers()))
        MENSAJE(view_.ownerWindow(), done);
}

void CompaniesCore::BORRADODEFINITIVO() {
    if (!PREGUNTA(view_.ownerWindow(), texts::EMPRESAS("BORRADO_DEFINITIVO"))) return;
    if (!SIADMINISTRADORUNICO()) return;
    putRightInterruptedWork();
    // Only the folders that were kept are reported, each with its reason; those removed go without
    // a message.
    for (const std::string& kept : purgeUnlistedCompanies(listedNumbers()).kept)
        MUESTRAERROR(view_.ownerWindow(), kept);
    list_.GOTOP();
    view_.refresh();
    unlock();
}

// Asks until it gets a usable number or the person gives up, then makes the checks that can still
// refuse, and only after them touches any folder. Old data under the new number goes to the trash
// before the renumbering starts.
void CompaniesCore::CAMBIONUMERO() {
    if (!SIADMINISTRADORUNICO() || !onRow()) return;
    QWidget* owner = view_.ownerWindow();
    putRightInterruptedWork();
    const std::vector<rt::Value> rows = LISTAEMPRESAS();
    const int64_t selected = list_.RECNO();
    const int32_t old = static_cast<int32_t>(list_.get("NUMERO").asInt());
    int32_t number = 0;
    for (;;) {
        gui::ValueRequest request;
        request.caption = texts::EMPRESAS("NUEVO_NUMERO_EMPRESA");
        request.prompt = common::texts::COMUN("NUMERO");
        request.type = 'N';
        request.length = 8;
        const auto answer = gui::dialogs().askValue(owner, request);
        const std::string typed = answer ? rt::allTrim(*answer) : std::string();
        // Cancelling, an empty answer and a value of 0 all end the command with nothing changed.
        if (typed.empty() || rt::val(typed) == 0) {
            unlock();
            return;
        }
        // Read whole, as every company number a person gives: nothing wraps onto a company.
        number = common::companyNumber(typed).value_or(0);
        // 950 is reserved for the test company, so 949 is the highest number allowed. A text
        // companyNumber rejects has become 0 and gets the same message.
        if (number == 0 || number > 949) {
            MUESTRAERROR(owner, texts::EMPRESAS("EL_NUMERO_EMPRESA_NO_PUEDE_EXCEDER_949"));
            continue;
        }
        // The company's present number is among the rows too, so typing it again is refused as
        // already used.
        const auto used = std::find_if(rows.begin(), rows.end(), [&](const rt::Value& row) {
            return row[2].asInt() == number;
        });
        if (used != rows.end()) {
            MUESTRAERROR(owner,
                         texts::EMPRESAS("NUMERO_YA_USADO", rt::rTrim((*used)[3].asString())));
            continue;
        }
        break;
    }
    // A company in use keeps its number: its old data in the target would go for nothing.
    if (companyInUse(old)) {
        MUESTRAERROR(owner, texts::EMPRESAS("PRUEBE_MAS_TARDE"));
        unlock();
        return;
    }
    const std::string target = companyFolder(number);
    // Both folders are checked before anything is deleted; if the old one is refused, the new one
    // is not checked and a single error box appears.
    if (!isOwnFolder(owner, companyFolder(old)) || !isOwnFolder(owner, target)) {
        unlock();
        return;
    }
    // The number is not in the list, so parameters found here belong to a company deleted from it.
    // Their removal needs the person's consent.
    if (hasCompanyData(target)) {
        if (!PREGUNTA(owner, texts::EMPRESAS("HAY_DATOS_EN_BORRADA") + "\r\n" +
                                 texts::EMPRESAS("SEGUIMOS_CON_CAMBIO_A_NUMERO"))) {
            unlock();
            return;
        }
        MENSESPERA(owner, texts::EMPRESAS("BORRANDO_DATOS_ANTIGUOS"), false, 0);
        if (const std::string refusal = trashDeletedCompanyData(target); !refusal.empty()) {
            MUESTRAERROR(owner, refusal);
            FINMENSESPERA();
            unlock();
            return;
        }
        gui::dialogs().pause(std::chrono::milliseconds(300));
        FINMENSESPERA();
    }
    // renumberCompany changes the current row, so the selected record is made current again first.
    list_.GOTO(selected);
    const Renumbered renumbered = renumberCompany(list_, old, number);
    if (renumbered == Renumbered::Done) {
        clearCache();
        view_.refresh();
    } else if (renumbered == Renumbered::Refused) {
        MUESTRAERROR(owner, texts::EMPRESAS("PRUEBE_MAS_TARDE"));
    }
    unlock();
}

void CompaniesCore::CREAEMPRESAPRUEBAS() {
    if (!SIADMINISTRADORUNICO()) return;
    if (!onRow()) return;
    // Number and currency are read before the call, because makeTestCompany can remove a row and
    // pack the list, which moves the records.
    const int32_t source = static_cast<int32_t>(list_.get("NUMERO").asInt());
    const std::string currency = list_.get("MONEDA").asString();
    if (source == kTestCompany) return;
    makeTestCompany(view_.ownerWindow(), list_, source, currency);
    // Cleared whatever the result, since packing may have given the rows new record numbers.
    clearCache();
    view_.refresh();
    unlock();
}

}  // namespace admin
