/*
 * Collects the sheets a copy may be taken from, prepares the copied record and finds sheets by
 * name. Candidates come first from the open table and then from FormHoja.dbf in other folders,
 * each kept as a label with its whole record array. The chosen candidate then goes through
 * copiedRecord, which takes a number such as the one NUMERONUEVA finds and cleans the text with
 * LIMPIA. Types are padded to two characters before they are compared, so "1" and "1 " count as
 * the same type.
 */
#include "designer/sheet_list.h"

#include <exception>
#include <filesystem>

#include "common/arrays.h"
#include "common/texts.h"
#include "data/globals.h"
#include "data/jserver.h"
#include "data/jtable.h"
#include "data/record_arrays.h"
#include "formats/sheet.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"

namespace texts = common::texts;

namespace designer {

namespace {

// Decides by the key before "=" whether a line survives. For type "00", "VARIABLE=_X" stays
// because the tenth character is "_", while "VARIABLE=X" and a bare "VARIABLE=" go.
bool keptLine(std::string_view key, std::string_view line, bool lType00) {
    if (!lType00) return key != "PREFORMATO";
    if (key == "APUNTE" || key == "APTEXTO" || key == "APLINEA") return false;
    // A variable line is "VARIABLE=" and the name: system variables begin with "_".
    if (key == "VARIABLE") return line.size() >= 10 && line[9] == '_';
    return true;
}

// The records of a table's current order and scope, from the top, as candidates.
void appendRecords(std::vector<SheetCandidate>& aList, data::JSERVER& table, bool lSameType,
                   std::string_view cType, const std::string& cLabel) {
    const std::string type = rt::padR(cType, 2);
    for (table.GOTOP(); !table.EOF_(); table.SKIP(1)) {
        if (lSameType && rt::padR(table.FIELDGET("TIPO").asString(), 2) != type) continue;
        aList.push_back({cLabel, data::ADBF2ARRAY(table)});
    }
}

}  // namespace

std::string LIMPIA(std::string_view cText, bool lType00) {
    std::string out;
    for (const std::string& line : ADIVPALABRAS(cText, "\r\n")) {
        const size_t eq = line.find('=');
        if (line.empty() || eq == std::string::npos) continue;
        if (!keptLine(std::string_view(line).substr(0, eq), line, lType00)) continue;
        out += line;
        out += "\r\n";
    }
    return out;
}

bool MASHOJAS(std::vector<SheetCandidate>& aList, bool lSameType, std::string_view cType,
              const std::string& cFolder, const std::string& cLabel) {
    const std::string file = cFolder + "FormHoja.dbf";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(os::resolve(file), ec)) return false;
    // A damaged table must not end the copy: the other folders are still offered.
    std::vector<SheetCandidate> found;
    try {
        data::JSERVER table(file, true, true);
        appendRecords(found, table, lSameType, cType, cLabel);
        table.CLOSE();
    } catch (const std::exception&) {
        return false;
    }
    aList.insert(aList.end(), std::make_move_iterator(found.begin()),
                 std::make_move_iterator(found.end()));
    return true;
}

std::vector<SheetCandidate> copyCandidates(data::JSERVER* listed, std::string_view cType,
                                           bool lSameType) {
    std::vector<SheetCandidate> list;
    const std::string location = GSITUACION;
    const bool common = location == GCOMUN;
    // The open table is offered only when sheets of other types are wanted. Its scopes and filter
    // are cleared first, as they would hide part of the records.
    if (!lSameType && listed) {
        data::MARCAPOSICION mark(listed);
        listed->ORDERSCOPE(0, rt::Value());
        listed->ORDERSCOPE(1, rt::Value());
        listed->CLEARFILTER();
        appendRecords(list, *listed, false, cType,
                      texts::FORM(common ? "COMUN" : "EMPRESA_ACTIVA"));
        mark.RECUPERA();
    }
    if (!common) MASHOJAS(list, lSameType, cType, GCOMUN, texts::FORM("COMUN"));
    MASHOJAS(list, lSameType, cType, GRAIZ + "modelos\\estandar\\", texts::FORM("ESTANDAR"));
    const int64_t open = startup::GPARAMETROS ? startup::GPARAMETROS->NUMEMPRESA : 0;
    try {
        data::FEMPRESAS companies;
        for (companies.GOTOP(); !companies.EOF_(); companies.SKIP(1)) {
            const int64_t number = companies.get("NUMERO").asInt();
            // With an empty location the open company's own sheets are the ones being edited, so
            // it is left out; with any other location it is offered like the rest.
            if (location.empty() && number == open) continue;
            // The folder name has room for three digits: company 7 gives "QUB007\", and 1000 would
            // not fit.
            if (number < 0 || number > 999) continue;
            MASHOJAS(list, lSameType, cType,
                     GRAIZ + "QUB" + rt::padL(std::to_string(number), 3, '0') + "\\",
                     rt::allTrim(companies.get("NOMBRE").asString()));
        }
        companies.CLOSE();
    } catch (const std::exception&) {
        // Without a company list the other companies are not offered.
    }
    return list;
}

std::optional<int32_t> NUMERONUEVA(data::JSERVER& table, std::string_view cType) {
    const std::string type = rt::padR(cType, 2);
    // The position is marked before the scopes are cleared, because the scan must see numbers
    // outside the current scope too.
    data::MARCAPOSICION mark(&table);
    std::vector<int64_t> used;
    table.ORDERSCOPE(0, rt::Value());
    table.ORDERSCOPE(1, rt::Value());
    for (table.GOTOP(); !table.EOF_(); table.SKIP(1))
        if (rt::padR(table.FIELDGET("TIPO").asString(), 2) == type)
            used.push_back(table.FIELDGET("NUMERO").asInt());
    mark.RECUPERA();
    return formats::lowestFreeNumber(used);
}

rt::Value copiedRecord(const SheetCandidate& candidate, std::string_view cType, int32_t nNumber) {
    // Works on a clone, so the candidate keeps its own type, name and text. Indexes count from 1,
    // and element 1, the record number, still holds the source's value.
    rt::Value record = candidate.record.clone();
    record[2] = rt::Value(rt::padR(cType, 2));
    record[4] = rt::Value(texts::FORM("NUEVA_HOJA", rt::allTrim(candidate.record[4].asString())));
    record[3] = rt::Value(static_cast<int64_t>(nNumber));
    record[5] = rt::Value(LIMPIA(record[5].asString(), rt::padR(cType, 2) == "00"));
    return record;
}

bool BUSCAHOJA(data::TableProtocol& table, std::string_view cText) {
    const std::string wanted = rt::upper(cText);
    const int field = table.FIELDPOS("TEXTO");
    if (field == 0 || table.EOF_()) return false;
    const int64_t start = table.RECNO();
    // Every record once at most: the start is reached again after a whole round.
    for (int64_t steps = table.LASTREC(); steps >= 0; --steps) {
        table.SKIP(1);
        if (table.EOF_()) table.GOTOP();
        // Stops before testing the starting record, so a match on that record alone answers false.
        if (table.EOF_() || table.RECNO() == start) break;
        if (rt::upper(table.FIELDGET(field).asString()).find(wanted) != std::string::npos)
            return true;
    }
    table.GOTO(start);
    return false;
}

}  // namespace designer
