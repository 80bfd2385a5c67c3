/*
 * Keeps the saved column layouts of the reports in one table shared by all jobs, and turns a
 * report's current settings into layout text and back. A layout is stored as "KEY=value" lines
 * written by layoutText and read by applyLayoutText, so a key changed in one must change in the
 * other. LEEFORMATOS gives a job's layouts in menu order; the menu, the choice numbers and the
 * default switch count positions in that list from 1, while saving, renaming and deleting take the
 * table's record number. Changes to existing records go through data::changeWhole.
 */
#include "reports/report_layouts.h"

#include <algorithm>
#include <filesystem>

#include "common/texts.h"
#include "data/table_batch.h"
#include "data/table_def.h"
#include "formats/elements.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"

namespace texts = common::texts;

namespace reports {

namespace {

const data::TableDef& repFormDef() {
    return *data::findTableByClass("FREPFORM");
}

// Empty pieces are kept, so positions hold: "a..b" split at "." gives "a", "" and "b", and an
// empty text gives one empty piece. The separator must not be empty, or the search would never
// move forward.
std::vector<std::string> split(const std::string& s, std::string_view sep) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = s.find(sep, from)) != std::string::npos; from = at + sep.size())
        out.push_back(s.substr(from, at - from));
    out.push_back(s.substr(from));
    return out;
}

// No value for a blank text or one with anything but digits and minus signs, so "12.5" gives none;
// the caller can thus tell a missing setting from a stored 0.
std::optional<int32_t> number(const std::string& v) {
    const std::string t = rt::allTrim(v);
    if (t.empty() || t.find_first_not_of("0123456789-") != std::string::npos) return std::nullopt;
    return static_cast<int32_t>(rt::val(t));
}

}  // namespace

std::unique_ptr<data::JTABLE> ABREREPFORM() {
    const std::string file = data::tableFileName(repFormDef());
    std::filesystem::path path = os::resolve(file);
    // The extension is added just for the existence test, so that a table name without one is not
    // taken for a missing table and created again.
    if (path.extension().empty()) path += ".dbf";
    if (!std::filesystem::exists(path)) data::createTableFile(repFormDef(), file);
    return std::make_unique<data::JTABLE>(repFormDef());
}

std::vector<SavedLayout> LEEFORMATOS(uint32_t nJob) {
    auto t = ABREREPFORM();
    std::vector<SavedLayout> out;
    for (t->GOTOP(); !t->EOF_(); t->SKIP(1)) {
        if (t->DELETED()) continue;
        if (static_cast<uint32_t>(t->get("TRABAJO").asInt()) != nJob) continue;
        out.push_back({t->RECNO(), nJob, t->get("NOMBRE").asString(),
                       t->get("PORDEFECTO").asLogical(), t->get("DATOS").asString()});
    }
    t->CLOSE();
    // Names compare byte by byte, so "Z" comes before "a"; layouts of equal name stay in record
    // order, which keeps menu positions the same from one reading to the next.
    std::stable_sort(out.begin(), out.end(),
                     [](const SavedLayout& a, const SavedLayout& b) { return a.name < b.name; });
    return out;
}

// Columns are written in print order, which is the order applyLayoutText restores. Titles and
// printer lines go in only when given, and their absence leaves those settings unset on reading.
std::string layoutText(const ReportEngine& e, const std::optional<LayoutTitles>& titles,
                       const JPRINT* oPrinter) {
    std::string text;
    for (size_t k = 1; k <= e.ASELIMPRIMIR.size(); ++k)
        text += "COLUMNA=" + e.printed(k).ESCRIBE() + "\r\n";
    if (titles) {
        text += "TITGENERAL=" + titles->general + "\r\n";
        text += "TITTRABAJO=" + titles->job + "\r\n";
    }
    if (oPrinter) {
        text += "IMPRESORA=" + oPrinter->CNOMBRE() + "\r\n";
        text += "TAM\xD1O=" + std::to_string(oPrinter->PAPERSIZE()) + "\r\n";
        text += "ORIENTACION=" + std::to_string(oPrinter->ORIENTATION()) + "\r\n";
    }
    return text + "PREFORMATO=" + std::to_string(e.NPREFORMATO);
}

LayoutSettings applyLayoutText(ReportEngine& e, const std::string& text) {
    LayoutSettings s;
    e.ASELIMPRIMIR.clear();
    e.ASELDISPONIBLES.clear();
    for (const std::string& line : split(text, "\r\n")) {
        // Only the first "=" separates, so a title such as "A=B" comes back whole.
        const size_t eq = line.find('=');
        if (line.empty() || eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "COLUMNA") {
            const std::vector<std::string> pieces = split(value, formats::kDot);
            // The line is first read into a scratch column to learn its key; a real column is
            // changed only once it is known to exist and not to be listed yet. Of two lines for
            // the same column the first wins, and a line for a column the report no longer has is
            // dropped.
            CLCOLREPORT scratch;
            scratch.LEE(pieces);
            for (size_t i = 0; i < e.ACOLUMNAS.size(); ++i) {
                if (e.ACOLUMNAS[i].SCLAVE.name != scratch.SCLAVE.name) continue;
                const auto index = static_cast<int32_t>(i + 1);
                if (std::find(e.ASELIMPRIMIR.begin(), e.ASELIMPRIMIR.end(), index) !=
                    e.ASELIMPRIMIR.end())
                    break;
                e.ACOLUMNAS[i].LEE(pieces);
                e.ASELIMPRIMIR.push_back(index);
                break;
            }
        } else if (key == "TITGENERAL") {
            s.general = value;
        } else if (key == "TITTRABAJO") {
            s.job = value;
        } else if (key == "IMPRESORA") {
            s.printer = value;
        } else if (key == "TAM\xD1O") {
            s.paperSize = number(value);
        } else if (key == "ORIENTACION") {
            s.orientation = number(value);
        } else if (key == "PREFORMATO") {
            s.preformat = number(value).value_or(0);
        }
    }
    // Columns the layout does not name, such as those added to the report after it was saved, are
    // offered as available instead of being lost.
    for (size_t i = 0; i < e.ACOLUMNAS.size(); ++i) {
        const auto index = static_cast<int32_t>(i + 1);
        if (std::find(e.ASELIMPRIMIR.begin(), e.ASELIMPRIMIR.end(), index) == e.ASELIMPRIMIR.end())
            e.ASELDISPONIBLES.emplace_back(index, e.ACOLUMNAS[i].CDESCRIPCION);
    }
    // A layout saved before the caller moved a column to another level must not print a level
    // split in two runs: the lists are grouped by level as every other change leaves them.
    e.RECOLOCASEGUNNIVEL();
    // EXPORTAREXEC calls CREAFICHERO first and exports nothing if this flag is still set
    // afterwards.
    e.SIRELEER = true;
    return s;
}

// Record 0 adds a layout; any other number overwrites that record and leaves its default mark as
// it was. Returns the record written.
int64_t FORMATOSGRABAR(int64_t nRecord, uint32_t nJob, const std::string& cName,
                       const std::string& cText) {
    auto t = ABREREPFORM();
    int64_t record = 0;
    // A layout goes in whole or not at all, whatever stops the save.
    data::changeWhole(*t, [&] {
        if (nRecord == 0) {
            t->APPEND();
            // Written, not left blank: another reader sees a new layout as not default.
            t->FIELDPUT("PORDEFECTO", rt::Value(false));
        } else {
            t->GOTO(nRecord);
        }
        t->put("TRABAJO", rt::Value(static_cast<int64_t>(nJob)));
        t->put("NOMBRE", rt::Value(cName));
        t->put("DATOS", rt::Value(cText));
        record = t->RECNO();
    });
    t->CLOSE();
    return record;
}

// Choosing the layout that is already the default takes the mark away and leaves none. With the
// default in position 2, n = 2 clears it, while n = 3 clears 2 and marks 3.
void FORMATOSPORDEFECTO(const std::vector<SavedLayout>& aLayouts, size_t n) {
    if (n < 1 || n > aLayouts.size()) return;
    auto t = ABREREPFORM();
    const auto current = std::find_if(aLayouts.begin(), aLayouts.end(),
                                      [](const SavedLayout& l) { return l.isDefault; });
    const bool clear =
        current != aLayouts.end() && static_cast<size_t>(current - aLayouts.begin()) == n - 1;
    // The default moves from one layout to the other at once: never two, nor none by halves.
    data::changeWhole(*t, [&] {
        if (current != aLayouts.end()) {
            t->GOTO(current->record);
            // Written, not left blank: another reader sees a new layout as not default.
            t->FIELDPUT("PORDEFECTO", rt::Value(false));
        }
        if (!clear) {
            t->GOTO(aLayouts[n - 1].record);
            t->put("PORDEFECTO", rt::Value(true));
        }
    });
    t->CLOSE();
}

void renameLayout(int64_t nRecord, const std::string& cName) {
    auto t = ABREREPFORM();
    data::changeWhole(*t, [&] {
        t->GOTO(nRecord);
        t->put("NOMBRE", rt::Value(cName));
    });
    t->CLOSE();
}

void deleteLayout(int64_t nRecord) {
    // Opened and closed only so that the table exists before it is opened again below.
    ABREREPFORM()->CLOSE();
    data::JSERVER t(data::tableFileName(repFormDef()), false);
    data::changeWhole(t, [&] {
        t.GOTO(nRecord);
        t.FIELDPUT(t.FIELDPOS("TRABAJO"), rt::Value(0));
        t.FIELDPUT(t.FIELDPOS("NOMBRE"), rt::Value(""));
        t.FIELDPUT(t.FIELDPOS("PORDEFECTO"), rt::Value(false));
        t.FIELDPUT(t.FIELDPOS("DATOS"), rt::Value(""));
        t.DELETE();
        t.CLEARFILTER();
        // Packing moves later records up, so record numbers in lists read earlier no longer hold:
        // call LEEFORMATOS again before using them.
        t.PACK();
    });
    t.CLOSE();
}

// Position from 1 of the first layout with that name, ignoring case and outer blanks; 0 when there
// is none.
size_t sameName(const std::vector<SavedLayout>& aLayouts, const std::string& cName) {
    const std::string wanted = rt::upper(rt::allTrim(cName));
    for (size_t i = 0; i < aLayouts.size(); ++i)
        if (rt::upper(rt::allTrim(aLayouts[i].name)) == wanted) return i + 1;
    return 0;
}

rt::Value layoutMenu(const std::vector<SavedLayout>& aLayouts) {
    auto names = [&](const std::string& caption) {
        rt::Array sub{"%" + texts::FORM(caption)};
        for (const SavedLayout& l : aLayouts)
            sub.push_back((l.isDefault ? "=" : "") + rt::allTrim(l.name));
        return rt::Value::arrayOf(std::move(sub));
    };
    rt::Array menu;
    for (const SavedLayout& l : aLayouts)
        menu.push_back((l.isDefault ? "=" : "") + rt::allTrim(l.name));
    rt::Array edit{(aLayouts.empty() ? "" : "%") + texts::FORM("EDITAR"),
                   texts::FORM("CREAR_NUEVO")};
    // classifyLayoutChoice relies on the order of these four submenus, each listing all layouts in
    // the same order.
    if (!aLayouts.empty())
        for (const char* caption :
             {"SOBREESCRIBIR", "PONER_QUITAR_POR_DEFECTO", "CAMBIAR_NOMBRE_DE", "BORRAR"})
            edit.push_back(names(caption));
    menu.push_back(rt::Value::arrayOf(std::move(edit)));
    return rt::Value::arrayOf(std::move(menu));
}

// Entries are numbered straight through the submenus, captions not counted, with d the number of
// layouts. For d = 3: 1 to 3 apply, 4 creates, 5 to 7 overwrite, 8 to 10 switch the default, 11 to
// 13 rename, 14 to 16 delete; so n = 9 gives 9 - 6 - 1 = 2, the second layout's default. With no
// layouts only 1, create, is valid.
LayoutChoice classifyLayoutChoice(int32_t n, int32_t d) {
    using K = LayoutChoice;
    auto at = [](K::Kind k, int32_t v) { return LayoutChoice{k, static_cast<size_t>(v)}; };
    if (n >= 1 && n <= d) return at(K::Apply, n);
    if (n == d + 1) return at(K::Create, 0);
    if (d > 0 && n >= d + 2 && n <= 2 * d + 1) return at(K::Overwrite, n - d - 1);
    if (d > 0 && n >= 2 * d + 2 && n <= 3 * d + 1) return at(K::ToggleDefault, n - 2 * d - 1);
    if (d > 0 && n >= 3 * d + 2 && n <= 4 * d + 1) return at(K::Rename, n - 3 * d - 1);
    if (d > 0 && n >= 4 * d + 2 && n <= 5 * d + 1) return at(K::Delete, n - 4 * d - 1);
    return at(K::None, 0);
}

}  // namespace reports
