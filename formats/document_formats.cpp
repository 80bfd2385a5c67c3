/*
 * Manages the print formats of one document type, which come from three sources: standard, common
 * and company. LEEDOCS reads their format tables into one sorted list, loaded on first use, and a
 * format is then known by its position there, counted from 1. GRABA and BORRA change the table of
 * one source and read the list again, so positions taken before may point elsewhere. A format's
 * text names its sheets, which POSICIONHOJAS loads and REPARTE fills with records. Opening a table
 * moves the working location, so methods that write set it again at the end.
 */
#include "formats/document_formats.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "common/arrays.h"
#include "common/messages.h"
#include "common/texts.h"
#include "data/globals.h"
#include "data/record_arrays.h"
#include "data/servidores.h"
#include "data/table_batch.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "printing/page_table.h"
#include "startup/network.h"

namespace texts = common::texts;

namespace formats {

namespace {

constexpr int32_t kHighestNumber = 999;
constexpr std::string_view kCrLf = "\r\n";
// The letter of source 1, 2 or 3 stands at that number minus one. The default-format file stores
// these letters, so their order must not change.
constexpr std::string_view kLetters = "ECP";

bool blank(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

std::string number(int64_t n) {
    return std::to_string(n);
}

// The lock of the network layer; granted when no network layer is installed.
bool lock() {
    return !startup::GRED || startup::GRED->BLOQUEAR(rt::Value(), rt::Value());
}
void unlock() {
    if (startup::GRED) startup::GRED->DESBLOQUEAR();
}

// Table n opened at the folder of source s, a copy left open elsewhere closed first.
data::JTABLE& openAt(int n, const std::string& folder, int order = 0) {
    // The location has to be set before the table is opened, since the three sources share one
    // table number and differ in folder. It stays changed afterwards.
    data::GSERVIDORES->DBFCIERRA(n);
    ::PONGSITUACION(folder);
    return data::GSERVIDORES->N(n, order);
}

std::string sheetKey(const std::string& tipo, int32_t sheet) {
    return tipo + rt::padL(number(sheet), 3);
}

}  // namespace

// The text is one sheet row per line, then optionally "|" and a block of name=value lines. A row
// holds sheet, times and condition, parted by kDot; a missing piece reads as 0. Blank lines are
// skipped, so a closing line break adds no row. Text after a second "|" is ignored.
FormatText parseFormatText(std::string_view cText) {
    FormatText out;
    const std::vector<std::string> parts = ADIVPALABRAS(cText, "|");
    if (parts.empty()) return out;
    for (const std::string& line : ADIVPALABRAS(parts[0], kCrLf)) {
        if (blank(line)) continue;
        const std::vector<std::string> pieces = ADIVPALABRAS(line, kDot);
        auto piece = [&](size_t i) {
            return i < pieces.size() ? static_cast<int32_t>(rt::val(pieces[i])) : 0;
        };
        out.rows.push_back({piece(0), piece(1), piece(2)});
    }
    if (parts.size() >= 2) {
        out.optionBlock = parts[1];
        out.options.emplace();
        for (const std::string& line : ADIVPALABRAS(parts[1], kCrLf)) {
            if (blank(line)) continue;
            const std::vector<std::string> pieces = ADIVPALABRAS(line, "=");
            out.options->emplace_back(pieces.empty() ? std::string() : pieces[0],
                                      pieces.size() > 1 ? pieces[1] : std::string());
        }
    }
    return out;
}

// An option counts as on unless the text says otherwise: no block or no such key gives true. The
// first entry with the key decides, and a value other than "S" is off, so "VISTA=N" and "VISTA="
// both give false.
bool formatOptionFlag(const FormatText& text, std::string_view key) {
    if (!text.options) return true;
    for (const auto& [k, v] : *text.options)
        if (k == key) return v == "S";
    return true;
}

std::optional<FormatDevice> formatDevice(const FormatText& text) {
    std::optional<FormatDevice> device;
    if (!text.options) return device;
    for (const auto& [k, v] : *text.options) {
        if (v.empty()) continue;
        if (k == "IMPRESORA") {
            // This replaces the whole device, so a paper size or orientation is kept with a
            // printer when it stands after it in the text.
            device = FormatDevice{.printer = v, .paperSize = {}, .orientation = {}};
        } else if (k == "TAMA\xD1O") {
            if (!device) device.emplace();
            device->paperSize = static_cast<int32_t>(rt::val(v));
        } else if (k == "ORIENTACION") {
            if (!device) device.emplace();
            device->orientation = static_cast<int32_t>(rt::val(v));
        }
    }
    return device;
}

std::vector<DefaultFormat> parseDefaultFormats(std::string_view cText) {
    std::vector<DefaultFormat> out;
    for (const std::string& record : ADIVPALABRAS(cText, kDot)) {
        if (record.empty()) continue;
        const std::vector<std::string> f = ADIVPALABRAS(record, ",");
        auto field = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };
        out.push_back({field(0), field(1), field(2)});
    }
    return out;
}

std::string writeDefaultFormats(const std::vector<DefaultFormat>& records) {
    std::string out;
    for (size_t i = 0; i < records.size(); ++i) {
        if (i > 0) out += kDot;
        out += records[i].type + "," + records[i].letter + "," + records[i].number;
    }
    return out;
}

// Shares the records out over the sheets in order. Take capacities 10 and 8, the first sheet
// repeating and the second required (condition 1). 25 records fill sheet 1 with 10, 10 and 5, and
// the last chunk then passes to sheet 2, because 5 fit in 8. With 20 records the last chunk has
// 10, too many for sheet 2, so it gives up one: 10, 9 and 1.
PagePlan planPages(int32_t nRecords, const std::vector<int32_t>& capacities,
                   const std::vector<FormatRow>& rows) {
    PagePlan plan;
    std::vector<PlanChunk>& chunks = plan.chunks;
    int32_t r = nRecords;
    for (size_t i = 0; i < capacities.size() && i < rows.size(); ++i) {
        const int32_t c = capacities[i];
        // This is the position in the two lists, counted from 1, not the sheet's number in its
        // table.
        const int32_t sheet = static_cast<int32_t>(i + 1);
        const bool always = rows[i].condition == 1;
        if (c <= 0) {
            if (always) chunks.push_back({sheet, 0, true});
        } else if (r > 0) {
            do {
                const int32_t take = std::min(r, c);
                chunks.push_back({sheet, take, always});
                r -= take;
            } while (rows[i].times != 1 && r > 0);
        } else if (always) {
            // The records have run out but this sheet is required. It goes out empty when nothing
            // is planned yet or when the chunk before it belongs to a required sheet, which must
            // not be replaced.
            if (chunks.empty() || chunks.back().always) {
                chunks.push_back({sheet, 0, true});
            } else if (chunks.back().records <= c) {
                chunks.back().sheet = sheet;
                chunks.back().always = true;
            } else {
                // The chunk holds more than c, and c is at least 1, so it still has a record after
                // giving one up.
                --chunks.back().records;
                chunks.push_back({sheet, 1, true});
            }
        }
    }
    // Above 0 when the sheets ran out first: one sheet of 10 with times 1 and 25 records leaves
    // 15.
    plan.leftOver = r;
    return plan;
}

CLFORMATOS::CLFORMATOS(std::string_view cTipo, QWidget* oOwner, FormatProvider* oProvider)
    : tipo_(rt::padR(cTipo.substr(0, std::min<size_t>(cTipo.size(), 2)), 2)),
      owner_(oOwner),
      provider_(oProvider) {}

CLFORMATOS::~CLFORMATOS() = default;

std::string CLFORMATOS::sourceFolder(int32_t s) {
    switch (s) {
        case kStandardSource:
            return GRAIZ + "modelos\\estandar\\";
        case kCommonSource:
            return GCOMUN;
        default:
            return {};
    }
}

std::string CLFORMATOS::sourceLetter(int32_t s) {
    return s >= 1 && s <= 3 ? std::string(1, kLetters[static_cast<size_t>(s - 1)]) : "";
}

void CLFORMATOS::PONGSITUACION(int32_t s) const {
    ::PONGSITUACION(sourceFolder(s));
}

int32_t CLFORMATOS::ELIGETIPO(bool lAll) const {
    std::vector<std::string> sources;
    for (const char* key :
         {"ESTANDAR_NO_MODIFICABLES", "COMUNES_A_TODAS_LAS_EMPRESAS", "PARTICULARES_ESTA_EMPRESA"})
        sources.push_back(texts::FORM(key));
    // Without the standard row the first line is the common source, hence the + 1 below. The
    // number returned is still the row chosen, so the caller has to take lAll into account.
    if (!lAll) sources.erase(sources.begin());
    const std::vector<int64_t> chosen = gui::dialogs().pickRows(
        owner_, gui::PickRequest::ofLines(texts::FORM("ELIJA_TIPO"), sources, 32));
    if (chosen.empty()) return 0;
    const auto choice = static_cast<int32_t>(chosen.front());
    PONGSITUACION(lAll ? choice : choice + 1);
    return choice;
}

const std::vector<FormatEntry>& CLFORMATOS::ADOCS() {
    MIRADOCS();
    return docs_;
}

void CLFORMATOS::MIRADOCS() {
    if (!read_) LEEDOCS();
}

int32_t CLFORMATOS::LEEDOCS() {
    docs_.clear();
    data::GSERVIDORES->DBFCIERRA(kFormatTable);
    for (int32_t s = kStandardSource; s <= kCompanySource; ++s) {
        data::JTABLE& table = openAt(kFormatTable, sourceFolder(s));
        std::set<int32_t> used;
        // Reading from the last record up lets the later of two formats with one number keep it.
        // If records 1 and 2 both have number 5, record 2 keeps it and record 1 moves to 6 or
        // higher.
        table.GOBOTTOM();
        while (!table.BOF() && !table.EOF_()) {
            if (rt::padR(table.get("TIPO").asString(), 2) == rt::padR(tipo_, 2)) {
                // Other methods rely on positions in this array: 1 is the record number, 3 the
                // format number, 4 the name it is sorted by and 7 the format text.
                rt::Value record = data::ADBF2ARRAY(table);
                const int32_t n = static_cast<int32_t>(table.get("NUMERO").asInt());
                if (n <= 0 || used.contains(n)) {
                    // A faulty number takes the first free one above it, written back.
                    for (int32_t c = n <= 0 ? 1 : n + 1; c <= kHighestNumber; ++c) {
                        // A used number is ruled out before the lock is asked for, so no lock
                        // stays held for a skipped one. The set knows just the records read so
                        // far, so the number chosen may make an earlier record move in turn.
                        if (used.contains(c) || !lock()) continue;
                        table.put("NUMERO", c);
                        table.COMMIT();
                        unlock();
                        used.insert(c);
                        record[3] = rt::Value(static_cast<int64_t>(c));
                        break;
                    }
                } else {
                    used.insert(n);
                }
                docs_.push_back({s, record});
            }
            if (!table.SKIP(-1)) break;
        }
        data::GSERVIDORES->DBFCIERRA(kFormatTable);
    }
    std::stable_sort(docs_.begin(), docs_.end(), [](const FormatEntry& a, const FormatEntry& b) {
        if (a.source != b.source) return a.source > b.source;
        return a.record[4].asString() < b.record[4].asString();
    });
    read_ = true;
    ::PONGSITUACION(sourceFolder(kCompanySource));
    return static_cast<int32_t>(docs_.size());
}

// The reference points into docs_, which LEEDOCS clears. Code that reads the list again while it
// still needs the entry must copy it first, as BORRA does.
const FormatEntry& CLFORMATOS::entry(int32_t p) {
    MIRADOCS();
    if (p < 1 || static_cast<size_t>(p) > docs_.size()) {
        throw rt::RuntimeError({.description = "Format position " + number(p) +
                                               " is outside the list of " + number(docs_.size()),
                                .operation = "CLFORMATOS",
                                .fileName = {}});
    }
    return docs_[static_cast<size_t>(p - 1)];
}

std::string CLFORMATOS::formatText(int32_t p) {
    return entry(p).record[7].asString();
}

rt::Value CLFORMATOS::POSICIONDATO(int32_t p, int32_t k) {
    const rt::Value& record = entry(p).record;
    return k >= 1 && static_cast<size_t>(k) <= record.len() ? record[static_cast<size_t>(k)]
                                                            : rt::Value();
}

// Answers 0 for a position outside the list, where entry would throw.
int32_t CLFORMATOS::POSICIONTIPO(int32_t p) {
    MIRADOCS();
    if (p < 1 || static_cast<size_t>(p) > docs_.size()) return 0;
    return docs_[static_cast<size_t>(p - 1)].source;
}

std::vector<FormatRow> CLFORMATOS::POSICIONPARAM(int32_t p) {
    return parseFormatText(formatText(p)).rows;
}

bool CLFORMATOS::POSICIONVISTAPREVIA(int32_t p) {
    return formatOptionFlag(parseFormatText(formatText(p)), "VISTA");
}

bool CLFORMATOS::POSICIONCONFIMPRESORA(int32_t p) {
    return formatOptionFlag(parseFormatText(formatText(p)), "CONFIMP");
}

std::optional<FormatDevice> CLFORMATOS::POSICIONDRIVER(int32_t p) {
    return formatDevice(parseFormatText(formatText(p)));
}

std::vector<OfferedVariable> CLFORMATOS::ACMASVARIABLES() {
    return provider_ ? provider_->FMLISTAVARIABLES() : std::vector<OfferedVariable>{};
}

std::vector<CLAPUFORM> CLFORMATOS::ACAPUNTES() {
    std::vector<CLAPUFORM> fields =
        provider_ ? provider_->FMINITRABAJO(std::string()) : std::vector<CLAPUFORM>{};
    for (CLAPUFORM& f : fields)
        if (f.CTEXTO.empty()) f.CTEXTO = texts::FORM("ETIQUETA_VACIA", f.SCAMPO.name);
    return fields;
}

// Changes aRows: rows whose sheet is not in the table are dropped, so that rows and sheets match
// by position, as REPARTE needs. With rows for sheets 3, 8 and 9 and no sheet 8 stored, two sheets
// are returned and aRows keeps 3 and 9.
std::vector<FORMATOHOJA> CLFORMATOS::POSICIONHOJAS(int32_t p, std::vector<FormatRow>& aRows) {
    const int32_t source = entry(p).source;
    std::vector<CLAPUFORM> fields = ACAPUNTES();
    std::vector<OfferedVariable> variables = ACMASVARIABLES();
    std::vector<FORMATOHOJA> sheets;
    if (aRows.empty()) return sheets;
    data::JTABLE& table = openAt(kSheetTable, sourceFolder(source), 1);
    std::vector<FormatRow> kept;
    for (const FormatRow& row : aRows) {
        if (!table.SEEK(rt::Value(sheetKey(tipo_, row.sheet)))) continue;
        sheets.emplace_back(provider_, table.get("DATOS").asString(), fields, variables);
        kept.push_back(row);
    }
    data::GSERVIDORES->DBFCIERRA(kSheetTable);
    aRows = std::move(kept);
    return sheets;
}

PagePlan CLFORMATOS::REPARTE(int32_t nRecords, std::vector<FORMATOHOJA>& aSheets,
                             const std::vector<FormatRow>& aRows) {
    MIRADOCS();
    std::vector<int32_t> capacities;
    capacities.reserve(aSheets.size());
    for (const FORMATOHOJA& sheet : aSheets)
        capacities.push_back(sheet.NUMREGISTROS());
    return planPages(nRecords, capacities, aRows);
}

// With p 0 a format is added to source s; another p rewrites that format in its own source, and
// the s passed in is ignored.
int32_t CLFORMATOS::GRABA(int32_t p, int32_t s, const rt::Value& aRecord) {
    MIRADOCS();
    int64_t recno = 0;
    if (p != 0) {
        s = entry(p).source;
        recno = entry(p).record[1].asInt();
    }
    // The number is set in a copy, so the caller's array stays as it was.
    rt::Value record = aRecord.clone();
    if (p == 0) {
        // One above the highest of every source; past 999 the lowest free in the target.
        int32_t highest = 0;
        std::set<int32_t> usedHere;
        for (const FormatEntry& e : docs_) {
            const int32_t n = static_cast<int32_t>(e.record[3].asInt());
            highest = std::max(highest, n);
            if (e.source == s) usedHere.insert(n);
        }
        int32_t n = highest + 1;
        if (n > kHighestNumber) {
            n = 0;
            // Numbers may repeat between sources, because the default format is looked up by
            // source and number together. So just the target's own numbers count here.
            for (int32_t c = 1; c <= kHighestNumber && n == 0; ++c)
                if (!usedHere.contains(c)) n = c;
            if (n == 0) {
                throw rt::RuntimeError(
                    {.description = "Every format number of type " + tipo_ + " is taken",
                     .operation = "GRABA",
                     .fileName = {}});
            }
        }
        record[3] = rt::Value(static_cast<int64_t>(n));
    }
    data::JTABLE& table = openAt(kFormatTable, sourceFolder(s));
    if (lock()) {
        data::changeWhole(table, [&] {
            if (p != 0) {
                table.GOTO(recno);
            } else {
                table.APPEND();
            }
            data::ARRAY2DBF(table, record);
        });
        unlock();
    }
    data::GSERVIDORES->DBFCIERRA(kFormatTable);
    ::PONGSITUACION(sourceFolder(s));
    // LEEDOCS leaves the location at the company source, so it is set to s once more afterwards.
    const int32_t count = LEEDOCS();
    ::PONGSITUACION(sourceFolder(s));
    return count;
}

// Returns true when the user declines the question; a refused standard format and a finished
// deletion both give false.
bool CLFORMATOS::BORRA(int32_t p) {
    const FormatEntry e = entry(p);
    if (e.source == kStandardSource) {
        MUESTRAERROR(owner_, texts::FORM("LOS_FORMATOS_ESTANDAR_NO_SE_PUEDEN_BORRAR"));
        return false;
    }
    if (!PREGUNTA(owner_, texts::FORM("BORRAMOS_EL_FORMATO", rt::allTrim(e.record[4].asString()))))
        return true;
    data::JTABLE& table = openAt(kFormatTable, sourceFolder(e.source));
    table.GOTO(e.record[1].asInt());
    table.BORRAREGISTRO();
    // Packing renumbers the records behind the deleted one, so the record numbers in docs_ are out
    // of date until LEEDOCS has run.
    table.PACK();
    data::GSERVIDORES->DBFCIERRA(kFormatTable);
    LEEDOCS();
    ::PONGSITUACION(sourceFolder(e.source));
    return false;
}

// Copies the sheets of format p into source d and returns a format text that names the copies. A
// row for sheet 7 whose copy is stored as 31 comes back with 31 and the same times and condition.
// The format itself is not saved here.
std::string CLFORMATOS::COPIAHOJAS(int32_t p, int32_t d) {
    const FormatEntry e = entry(p);
    const std::string text = e.record[7].asString();
    const FormatText parsed = parseFormatText(text);
    if (parsed.rows.empty()) return text;
    struct Kept {
        std::string name;
        FORMATOHOJA sheet;
        FormatRow row;
    };
    // The sheets are read into memory before the first is written, because both folders use the
    // table number kSheetTable and opening one closes the other.
    std::vector<Kept> kept;
    data::JTABLE& from = openAt(kSheetTable, sourceFolder(e.source), 1);
    for (const FormatRow& row : parsed.rows) {
        if (!from.SEEK(rt::Value(sheetKey(tipo_, row.sheet)))) continue;
        const std::string name = from.get("TEXTO").asString();
        const std::string data = from.get("DATOS").asString();
        kept.push_back({name, FORMATOHOJA(provider_, data, ACAPUNTES(), ACMASVARIABLES()), row});
    }
    data::GSERVIDORES->DBFCIERRA(kSheetTable);
    std::string out;
    openAt(kSheetTable, sourceFolder(d));
    for (Kept& k : kept) {
        const int32_t n =
            k.sheet.GRABA(true, tipo_, rt::allTrim(k.name) + "-" + texts::FORM("NUEVA"));
        out += number(n) + std::string(kDot) + number(k.row.times) + std::string(kDot) +
               number(k.row.condition) + std::string(kCrLf);
    }
    data::GSERVIDORES->DBFCIERRA(kSheetTable);
    ::PONGSITUACION(sourceFolder(d));
    if (parsed.options) out += "|" + parsed.optionBlock;
    return out;
}

std::string CLFORMATOS::defaultFile() const {
    return data::companyPath() + "FormDef.txt";
}

namespace {

// What a pipe planted under the name in the shared folder holds reads as nothing, at once.
std::string readFile(const std::string& path) {
    return os::readRegularFile(os::resolve(path)).value_or(std::string());
}

// A failed write leaves the old file as it was.
void replaceFile(const std::string& path, const std::string& bytes) {
    if (!os::replaceFileContents(os::resolve(path), bytes)) {
        throw rt::RuntimeError(
            {.description = texts::COMUN("ERROR_GENERANDO_EL_FICHERO", os::displayPath(path)),
             .operation = "GRABA",
             .fileName = {}});
    }
}

}  // namespace

// The default is stored as source and number, since positions change with the list: "FA,C, 12"
// means source 2, number 12. The first record of the type decides, so if its letter is unknown or
// its format is gone, the answer is 0.
int32_t CLFORMATOS::PORDEFECTOPOSICION() {
    MIRADOCS();
    for (const DefaultFormat& d : parseDefaultFormats(readFile(defaultFile()))) {
        if (d.type != tipo_) continue;
        const size_t letter = d.letter.size() == 1 ? kLetters.find(d.letter[0]) : std::string::npos;
        if (letter == std::string::npos) return 0;
        const int32_t source = static_cast<int32_t>(letter + 1);
        const int64_t n = static_cast<int64_t>(rt::val(d.number));
        for (size_t i = 0; i < docs_.size(); ++i)
            if (docs_[i].source == source && docs_[i].record[3].asInt() == n)
                return static_cast<int32_t>(i + 1);
        return 0;
    }
    return 0;
}

// The file is read and written whole, which keeps the defaults of other types. The record replaced
// is the first of this type, the same one PORDEFECTOPOSICION reads.
void CLFORMATOS::PORDEFECTOGRABA(int32_t p) {
    const FormatEntry& e = entry(p);
    std::vector<DefaultFormat> records = parseDefaultFormats(readFile(defaultFile()));
    const std::string letter = sourceLetter(e.source);
    const std::string n = rt::padL(number(e.record[3].asInt()), 3);
    auto it = std::find_if(records.begin(), records.end(),
                           [&](const DefaultFormat& d) { return d.type == tipo_; });
    if (it != records.end()) {
        it->letter = letter;
        it->number = n;
    } else {
        records.push_back({tipo_, letter, n});
    }
    replaceFile(defaultFile(), writeDefaultFormats(records));
}

}  // namespace formats
