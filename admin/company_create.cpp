/*
 * Builds a company from another one, or from the base when nSource is 0, in a staging folder that
 * is then moved to its final place and given a row in the list. The source stays held until the
 * function returns. A WorkRefused becomes an error box and false, while other exceptions reach the
 * caller.
 */
#include "admin/companies.h"
#include "admin/company_work.h"

#include <optional>

#include "common/files.h"
#include "common/messages.h"
#include "common/texts.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "platform/runtime/strings.h"

namespace texts = common::texts;

namespace admin {

using namespace detail;
using data::GSERVIDORES;

bool CREANUEVAEMPRESA(QWidget* oOwner, int32_t nSource, const std::string& cName, bool lEmpty,
                      bool lTotal, data::FEMPRESAS& oList, std::optional<bool> lEuros,
                      int32_t nNumber, rt::Date dDate) {
    const std::string target = companyFolder(nNumber);
    if (!isOwnFolder(oOwner, target)) return false;
    // Another program writing the source while it is copied would leave the copy torn.
    std::optional<CompanyHold> hold;
    if (!holdCopySource(oOwner, nSource, hold)) return false;
    MENSESPERA(oOwner, texts::EMPRESAS("CREANDO", rt::rTrim(cName)), false, 0);
    // Copied, emptied and reindexed out of sight: the company is listed only when whole.
    const std::string staging = stagingFolder(nNumber);
    bool euros = false;
    bool copied = false;
    try {
        copied = stageCompany(oOwner, sourceFolder(nSource), nNumber, [&] {
            CompanyContextGuard guard;
            if (lEmpty) emptyCompanyFolder(staging, lTotal, dDate, false);
            // Entered only after the emptying, which runs under a context guard of its own and
            // closes its tables at the end.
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
            // A given lEuros overrides the copied setting and is saved with the company; the same
            // value later picks "E" or "P" for its row.
            if (lEuros) {
                euros = *lEuros;
                parameters->ENEUROS = euros;
                parameters->GRABAR(false);
            }
            // A new company starts with the suite's formats, not with the base company's own.
            if (nSource == 0)
                for (int n : {19, 20, 24, 23})
                    GSERVIDORES->ZAP(n);
            // Closed here so that no table is still open in the staging folder when it is moved.
            GSERVIDORES->CERRAR();
            BORRADIREXT(staging, "zip");
        });
    } catch (const WorkRefused& e) {
        FINMENSESPERA();
        MUESTRAERROR(oOwner, e.what());
        return false;
    }
    if (!copied) return false;
    moveIntoPlace(staging, target);
    // The folder is already in place, so a failed row must undo the move or the folder would stay
    // unlisted.
    try {
        appendCompanyRow(oList, nNumber, cName, euros ? "E" : "P");
    } catch (...) {
        putBackReplaced(target);
        throw;
    }
    // Removed last, once folder and row both exist: work cut short earlier still carries the mark.
    removeUnfinishedMark(nativeFolder(target));
    FINMENSESPERA();
    return true;
}

}  // namespace admin
