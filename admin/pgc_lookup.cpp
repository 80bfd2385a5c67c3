/*
 * Picks the pgc.dbf that serves a plan and finds in it the record closest to a typed account. The
 * look-up tries ever shorter beginnings of the code, then reads its result from the record where
 * the search stopped, so the table must not move between the two.
 */
#include "admin/pgc_lookup.h"

#include "admin/pgc.h"

#include <filesystem>

#include "common/texts.h"
#include "data/globals.h"
#include "data/jserver.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/value.h"

namespace admin {

std::string explanatoryTable(std::string_view cPlan) {
    const std::string places[] = {
        GRAIZ + "modelos\\estandar\\pgcs\\" + std::string(cPlan) + "\\pgc.dbf",
        GRAIZ + "local\\pgc.dbf",
        GRAIZ + "bin\\pgc.dbf",
    };
    // An empty plan skips the first place, whose path would lack its folder name.
    for (const std::string& place : places)
        if ((!cPlan.empty() || &place != &places[0]) && pathExists(place)) return place;
    return GRAIZ + "modelos\\estandar\\pgcs\\pgc1990\\pgc.dbf";
}

PgcLookup::PgcLookup(const std::string& cFile)
    : table_(std::make_unique<data::JSERVER>(cFile, true, true)) {}

PgcLookup::~PgcLookup() = default;

void PgcLookup::CLOSE() {
    if (table_) table_->CLOSE();
}

bool PgcLookup::BUSCAUNA(std::string_view cText, size_t nLength) {
    // Both sides are cut and padded to nLength: at length 3 a stored "43" becomes "43 " and does
    // not match "430", while at length 2 a stored "430" does match "43".
    const std::string wanted = rt::padR(rt::left(cText, static_cast<int64_t>(nLength)), nLength);
    const int code = table_->FIELDPOS("CUENTA");
    for (table_->GOTOP(); !table_->EOF_(); table_->SKIP()) {
        const std::string account = rt::asText(table_->FIELDGET(code));
        if (rt::padR(rt::left(account, static_cast<int64_t>(nLength)), nLength) == wanted)
            return true;
    }
    return false;
}

LookupResult PgcLookup::lookup(std::string_view cTyped) {
    const std::string typed = rt::allTrim(cTyped);
    // Longest beginning first: "4305" tries 4305, 430, 43 and 4, and the first hit wins.
    for (size_t k = typed.size(); k >= 1; --k) {
        if (!BUSCAUNA(typed, k)) continue;
        return {true,
                rt::allTrim(rt::allTrim(rt::asText(table_->FIELDGET("CUENTA"))) + ". " +
                            rt::allTrim(rt::asText(table_->FIELDGET("NOMBRE")))),
                rt::asText(table_->FIELDGET("TEXTO"))};
    }
    return {false, std::string(cTyped), common::texts::COMUN("NO_ENCONTRADA")};
}

}  // namespace admin
