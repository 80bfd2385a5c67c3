/*
 * Copies chosen definition records from another company or a shared folder into the program's own
 * tables. setupCore fixes the table and type, setSource the origin; LEEREGISTROS then prepares the
 * target, lists the source rows and sets the state the writing needs: the last number in use,
 * whether a default exists and whether accounts are checked. _GRABADATOS matches the ticks to that
 * list by position and hands each ticked record to the writer for its table. Accounts those
 * records use can be brought along into the chart by MIRACUENTA.
 */
#include "admin/import_definitions.h"

#include <cmath>
#include <filesystem>
#include <memory>

#include "admin/companies.h"
#include "admin/pgc.h"
#include "common/arrays.h"
#include "common/messages.h"
#include "common/text_file.h"
#include "common/texts.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_batch.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"

namespace admin {

namespace {

// A new record of the target holding the source record: fields matched by name, memo fields
// included, so a source of an older layout still lands in the right fields.
void copyRecord(data::JSERVER& oSource, data::JSERVER& oTarget) {
    oTarget.APPEND();
    for (int i = 1; i <= oSource.FCOUNT(); ++i) {
        // Fields count from 1; without a position above 0 the target has no such field and the
        // value is dropped. The target stays on the new record, so callers correct its fields
        // right after.
        const int pos = oTarget.FIELDPOS(oSource.FIELDNAME(i));
        if (pos > 0) oTarget.FIELDPUT(pos, oSource.FIELDGET(i));
    }
}

// Tables whose records get a running NUMERO here. Tables 3 and 6 are left out: their writers
// assign no number, so numbersFit has nothing to limit.
bool numbered(int nTable) {
    return nTable == 15 || nTable == 8 || nTable == 10 || nTable == 19 || nTable == 24;
}

}  // namespace

// Must come before setSource, whose reading depends on the table and type. Rows of the former
// table are dropped, as their record numbers mean nothing in another file.
void ImportDefinitions::setupCore(int nTable, std::string cType) {
    table_ = nTable;
    type_ = std::move(cType);
    rows_.clear();
    source_ = kSourceNone;
}

bool ImportDefinitions::sourceIsTarget() const {
    return source_ >= 1 && startup::GPARAMETROS &&
           static_cast<int64_t>(startup::GPARAMETROS->NUMEMPRESA) == source_;
}

std::string ImportDefinitions::sourceFolder(int nSource) const {
    if (nSource >= 1) return companyFolder(nSource);
    if (nSource == kSourceBase) return GRAIZ + "base\\";
    if (nSource == kSourceCommon) return GCOMUN;
    if (nSource != kSourceModels) return std::string();
    const std::string plan = startup::GPARAMETROS ? startup::GPARAMETROS->PGC : std::string();
    const std::string planFolder = plansFolder() + plan + "\\";
    if (table_ == 19) return planFolder;
    // The plan's own chart is used only when a plan is set and its folder holds cuentas.dbf;
    // otherwise table 3 falls through to modelos.
    if (table_ == 3 && !plan.empty() && pathExists(planFolder + "cuentas.dbf")) return planFolder;
    return GRAIZ + "modelos\\";
}

std::string ImportDefinitions::sourceFile() const {
    switch (table_) {
        case 15:
            return "TipoRef";
        case 3:
            return "Cuentas";
        case 8:
            return "TipoIVA";
        case 10:
            return "TipoOp";
        case 6:
            return "ExPlant";
        case 19:
            return "Informes";
        case 24:
            return "FormHoja";
    }
    return std::string();
}

void ImportDefinitions::setSource(int nSource) {
    source_ = nSource;
    rows_.clear();
    if (source_ != kSourceNone) LEEREGISTROS();
}

void ImportDefinitions::LEEREGISTROS() {
    rows_.clear();
    running_ = 0;
    targetHasDefault_ = false;
    const bool byType = table_ == 15 || table_ == 8 || table_ == 10;
    // A type passes when found inside "ER", so "E" and "R" do; the empty type is excluded first
    // because find gives 0 for an empty text.
    accountCheck_ =
        table_ == 8 || table_ == 6 ||
        (table_ == 10 && !type_.empty() && std::string("ER").find(type_) != std::string::npos);
    const int sourceOrder = table_ == 3 || table_ == 6 ? 1 : 2;

    data::JTABLE& target = data::GSERVIDORES->N(table_);
    if (byType || table_ == 24) {
        target.SETORDER(1);
        // The scope limits the target to this type, so the last record in order 1 gives the type's
        // last number. With 12 there, the first import becomes 13; with no record running_ stays 0
        // and it becomes 1.
        target.ORDERSCOPE(0, rt::Value(type_));
        target.ORDERSCOPE(1, rt::Value(type_));
        if (target.GOBOTTOM() && !target.EOF_()) running_ = target.get("NUMERO").asInt();
        if (table_ == 8 || table_ == 10)
            for (target.GOTOP(); !target.EOF_(); target.SKIP())
                if (target.get("PORDEFECTO").isLogical() && target.get("PORDEFECTO").asLogical())
                    targetHasDefault_ = true;
        if (table_ == 15) target.SETORDER(2);
        // The scope served only to find the last number; table 24 offers rows of every type.
        if (table_ == 24) {
            target.ORDERSCOPE(0, rt::Value());
            target.ORDERSCOPE(1, rt::Value());
        }
    } else if (table_ == 19) {
        target.SETORDER(1);
        if (target.GOBOTTOM() && !target.EOF_()) running_ = target.get("NUMERO").asInt();
    } else if (table_ == 3) {
        target.SETORDER(1);
    }

    std::unique_ptr<data::JSERVER> opened;
    data::JSERVER* source = &target;
    if (!sourceIsTarget()) {
        opened = std::make_unique<data::JSERVER>(sourceFolder(source_) + sourceFile());
        source = opened.get();
    }
    const int savedOrder = source->INDEXORD();
    source->SETORDER(sourceOrder);
    for (source->GOTOP(); !source->EOF_(); source->SKIP()) {
        // The type is compared here rather than through a filter text built from it.
        if (byType && rt::allTrim(rt::asText(source->FIELDGET("TIPO"))) != rt::allTrim(type_))
            continue;
        std::string shown;
        if (table_ == 3) {
            const std::string code = rt::asText(source->FIELDGET("CUENTA"));
            // An account the target already has is not offered. The seek relies on order 1, set
            // above.
            if (target.SEEK(rt::Value(XCUENTA(code)))) continue;
            shown = rt::allTrim(code) + " - " + rt::asText(source->FIELDGET("TEXTO"));
        } else if (table_ == 19) {
            shown = "[" + rt::allTrim(rt::asText(source->FIELDGET("PGC"))) + "] " +
                    rt::asText(source->FIELDGET("NOMBRE"));
        } else if (table_ == 24) {
            shown = "[" + rt::asText(source->FIELDGET("TIPO")) + "] " +
                    rt::asText(source->FIELDGET("TEXTO"));
        } else {
            shown = rt::asText(source->FIELDGET("TEXTO"));
        }
        // The record number is what _GRABADATOS goes back to when writing, so the source must not
        // be packed or rearranged in between.
        rows_.push_back({source->RECNO(), rt::allTrim(shown)});
    }
    if (opened)
        opened->CLOSE();
    else
        source->SETORDER(savedOrder);
}

bool ImportDefinitions::numbersFit(data::JTABLE& oTarget, int64_t n) const {
    if (!numbered(table_) || n == 0) return true;
    const double last = static_cast<double>(running_ + n);
    const data::FieldDef* field = oTarget.definition().field("NUMERO");
    // The whole digits of the field are its length less the decimals and their point. Length 4
    // without decimals holds up to 9999, so running_ 9998 with 2 rows gives 10000 and is refused;
    // length 7 with 2 decimals also leaves 4 digits.
    if (field &&
        last >= std::pow(10.0, field->length - (field->decimals ? field->decimals + 1 : 0)))
        return false;
    return oTarget.keyOverflow("NUMERO", last) == nullptr;
}

int64_t ImportDefinitions::tickedCount(const std::vector<bool>& aTicked, size_t nRows) {
    int64_t count = 0;
    for (size_t i = 0; i < aTicked.size() && i < nRows; ++i)
        if (aTicked[i]) ++count;
    return count;
}

bool ImportDefinitions::numbersFit(const std::vector<bool>& aTicked) {
    if (source_ == kSourceNone) return true;
    if (numbersFit(data::GSERVIDORES->N(table_), tickedCount(aTicked, rows_.size()))) return true;
    MUESTRAERROR(nullptr, common::texts::COMUN("IMPORTACION_NUMEROS", std::to_string(running_)));
    return false;
}

// Gives true when there is nothing to import as well, and false only when the numbers would not
// fit. Errors while writing are thrown.
bool ImportDefinitions::_GRABADATOS(const std::vector<bool>& aTicked) {
    if (source_ == kSourceNone || tickedCount(aTicked, rows_.size()) == 0) return true;
    if (!numbersFit(aTicked)) return false;
    skippedAccounts_.clear();
    const std::string folder = sourceFolder(source_);

    data::JTABLE* chart = nullptr;
    std::unique_ptr<data::JSERVER> sourceChart;
    if (accountCheck_) {
        chart = &data::GSERVIDORES->N(3, 1);
        // Without a chart beside the source sourceChart stays null, and MIRACUENTA then adds no
        // account.
        if (pathExists(folder + "cuentas.dbf")) {
            sourceChart = std::make_unique<data::JSERVER>(folder + "cuentas");
            // MIRACUENTA seeks in this table without choosing an order, so it is set once here.
            sourceChart->SETORDER(1);
        }
    }
    data::JTABLE& target = data::GSERVIDORES->N(table_);
    data::JTABLE* lines = nullptr;
    std::unique_ptr<data::JSERVER> sourceLines;
    if (table_ == 19) {
        lines = &data::GSERVIDORES->N(20);
        sourceLines = std::make_unique<data::JSERVER>(folder + "infApun");
        sourceLines->SETORDER(1);
        target.SETORDER(1);
    }
    std::unique_ptr<data::JSERVER> opened;
    data::JSERVER* source = &target;
    if (!sourceIsTarget()) {
        opened = std::make_unique<data::JSERVER>(folder + sourceFile());
        source = opened.get();
    }
    // The ticked rows count together: a kill or a failure part-way imports none of them.
    const int64_t numberedFrom = running_;
    try {
        data::changeWhole({&target, chart, lines}, [&] {
            for (size_t i = 0; i < rows_.size() && i < aTicked.size(); ++i) {
                if (!aTicked[i]) continue;
                source->GOTO(rows_[i].recno);
                switch (table_) {
                    case 15:
                        GRABAREFERENCIAS(target, *source);
                        break;
                    case 3:
                        GRABACUENTAS(target, *source);
                        break;
                    case 8:
                        GRABAIVA(target, *source, *chart, sourceChart.get());
                        break;
                    case 10:
                        // The chart is fetched directly, as the chart pointer is null when the
                        // type of table 10 needs no account check; tables 8 and 6 have the check
                        // on whatever the type and can use the pointer.
                        GRABAOPERACIONES(target, *source, data::GSERVIDORES->N(3, 1),
                                         sourceChart.get());
                        break;
                    case 6:
                        GRABAPLANTILLAS(target, *source, *chart, sourceChart.get());
                        break;
                    case 19:
                        GRABAINFORME(target, *source, *lines, *sourceLines);
                        break;
                    case 24:
                        GRABAFORMHOJA(target, *source);
                        break;
                }
            }
        });
    } catch (...) {
        // The writers advance running_ as they go, so without this a second try would start
        // numbering too high.
        running_ = numberedFrom;
        throw;
    }
    if (opened) opened->CLOSE();
    if (sourceChart) sourceChart->CLOSE();
    if (sourceLines) sourceLines->CLOSE();
    if (table_ == 19) target.SETORDER(2);
    // Skipped accounts do not fail the import: the other ticked rows are already written, and the
    // codes are only reported.
    if (!skippedAccounts_.empty()) {
        std::string listed;
        for (const std::string& code : skippedAccounts_)
            listed += (listed.empty() ? "" : ", ") + code;
        MENSAJE(nullptr, common::texts::COMUN("IMPORTACION_CUENTAS_REPETIDAS", listed));
    }
    return true;
}

void ImportDefinitions::GRABAREFERENCIAS(data::JTABLE& oTarget, data::JSERVER& oSource) {
    GRABAFORMHOJA(oTarget, oSource);
}

void ImportDefinitions::GRABAFORMHOJA(data::JTABLE& oTarget, data::JSERVER& oSource) {
    copyRecord(oSource, oTarget);
    // Table 24 lists rows of every type, so the type of this import replaces the one copied.
    oTarget.put("TIPO", rt::Value(type_));
    oTarget.put("NUMERO", rt::Value(++running_));
}

void ImportDefinitions::GRABACUENTAS(data::JTABLE& oTarget, data::JSERVER& oSource) {
    // Codes longer than the company's are cut to its length, so two source accounts may land
    // on one code, which the chart may already hold or an earlier row of this import wrote.
    const std::string code = rt::asText(oSource.FIELDGET("CUENTA"));
    const std::string padded = XCUENTA(code);
    oTarget.SETORDER(1);
    // The record found must hold exactly this code, trailing blanks aside, for the row to be
    // skipped. With six-character codes, 57200001 and 57200002 both become 572000, and the second
    // is skipped.
    if (oTarget.SEEK(rt::Value(padded)) &&
        rt::rTrim(rt::asText(oTarget.FIELDGET("CUENTA"))) == padded) {
        skippedAccounts_.push_back(rt::allTrim(code));
        return;
    }
    copyRecord(oSource, oTarget);
    oTarget.put("CUENTA", rt::Value(padded));
}

void ImportDefinitions::GRABAIVA(data::JTABLE& oTarget, data::JSERVER& oSource,
                                 data::JTABLE& oChart, data::JSERVER* oSourceChart) {
    copyRecord(oSource, oTarget);
    oTarget.put("NUMERO", rt::Value(++running_));
    // The target keeps its own default; the copied mark stays only when LEEREGISTROS found none
    // for this type.
    if (targetHasDefault_) oTarget.put("PORDEFECTO", rt::Value(false));
    for (const char* field : {"CTA_IVA", "CTA_IVA_RE"})
        oTarget.put(field, rt::Value(XCUENTA(rt::asText(oTarget.FIELDGET(field)))));
    MIRACUENTA(rt::asText(oTarget.FIELDGET("CTA_IVA")), oChart, oSourceChart);
    MIRACUENTA(rt::asText(oTarget.FIELDGET("CTA_IVA_RE")), oChart, oSourceChart);
}

void ImportDefinitions::GRABAOPERACIONES(data::JTABLE& oTarget, data::JSERVER& oSource,
                                         data::JTABLE& oChart, data::JSERVER* oSourceChart) {
    copyRecord(oSource, oTarget);
    oTarget.put("NUMERO", rt::Value(++running_));
    if (targetHasDefault_) oTarget.put("PORDEFECTO", rt::Value(false));
    oTarget.put("CUENTA", rt::Value(XCUENTA(rt::asText(oTarget.FIELDGET("CUENTA")))));
    if (accountCheck_) MIRACUENTA(rt::asText(oTarget.FIELDGET("CUENTA")), oChart, oSourceChart);
}

void ImportDefinitions::GRABAPLANTILLAS(data::JTABLE& oTarget, data::JSERVER& oSource,
                                        data::JTABLE& oChart, data::JSERVER* oSourceChart) {
    copyRecord(oSource, oTarget);
    const MIRAMEMO lines(rt::asText(oTarget.FIELDGET("CONTENIDO")));
    for (size_t i = 1; i <= lines.ELEMENTOS(); ++i) {
        const std::string line = lines.ELEMENTO(i);
        if (line.empty()) continue;
        // The account is the first piece of the line: "572|D" gives 572.
        const std::vector<std::string> pieces = ADIVPALABRAS(line, "|");
        if (!pieces.empty()) MIRACUENTA(pieces.front(), oChart, oSourceChart);
    }
}

void ImportDefinitions::GRABAINFORME(data::JTABLE& oTarget, data::JSERVER& oSource,
                                     data::JTABLE& oLines, data::JSERVER& oSourceLines) {
    ++running_;
    // Kept under its own name because the source lines still carry this number, not the new one.
    const int64_t sourceNumber = oSource.FIELDGET("NUMERO").asInt();
    // The Windows form of the path: its separators are "\" whatever this system uses.
    const std::string path = rt::upper(oSource.FILESPEC());
    const bool fromModels = path.find("\\MODELOS\\") != std::string::npos ||
                            path.find("\\LOCAL\\") != std::string::npos;
    copyRecord(oSource, oTarget);
    if (!fromModels) oTarget.put("CLAVE", rt::Value(std::string()));
    oTarget.put("NUMERO", rt::Value(running_));
    oTarget.put("PGC", rt::Value(std::string()));
    for (oSourceLines.GOTOP(); !oSourceLines.EOF_(); oSourceLines.SKIP()) {
        // The whole table is read and matched on the old number. When report 5 is imported as 13,
        // its lines with INFORME 5 are copied and rewritten to 13, which ties them to the new
        // report.
        if (oSourceLines.FIELDGET("INFORME").asInt() != sourceNumber) continue;
        copyRecord(oSourceLines, oLines);
        oLines.put("INFORME", rt::Value(running_));
    }
}

void ImportDefinitions::MIRACUENTA(const std::string& cAccount, data::JTABLE& oChart,
                                   data::JSERVER* oSourceChart) {
    if (rt::allTrim(cAccount).empty() || !accountCheck_) return;
    const std::string padded = XCUENTA(cAccount);
    oChart.SETORDER(1);
    // This also finds accounts that an earlier row of this import added, so none is brought twice.
    if (oChart.SEEK(rt::Value(padded))) return;
    // An account missing from both charts is left out without a message.
    if (!oSourceChart || !oSourceChart->SEEK(rt::Value(padded))) return;
    copyRecord(*oSourceChart, oChart);
    oChart.put("CUENTA", rt::Value(padded));
}

}  // namespace admin
