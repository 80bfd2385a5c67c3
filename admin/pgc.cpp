/*
 * Lists the accounting plans installed as folders, loads one into named blocks of keys and values,
 * and lets the user choose among them. A load builds up layers: the plan's account table, then its
 * ini file, then the adaptation kept in the general parameters. The object holds one loaded plan
 * at a time, and each load replaces the blocks, so methods that walk the list to collect titles
 * discard what was loaded before. The free functions parse and write the text forms and do not
 * depend on that state.
 */
#include "admin/pgc.h"

#include <filesystem>

#include "common/arrays.h"
#include "common/file_names.h"
#include "common/messages.h"
#include "common/services.h"
#include "common/text_file.h"
#include "common/texts.h"
#include "data/globals.h"
#include "data/jserver.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"

namespace texts = common::texts;

namespace admin {

bool pathExists(const std::string& windowsPath) {
    std::error_code ec;
    // The overload with an error code is used so that an unreadable path counts as missing and
    // does not throw.
    return std::filesystem::exists(os::resolve(windowsPath), ec);
}

std::string plansFolder() {
    return GRAIZ + "modelos\\estandar\\pgcs\\";
}

// Adds lines to blocks that may already hold values: a section whose name exists continues that
// block. This is how a CUENTAS section joins the accounts read from the table.
void applyPgcLines(Blocks& blocks, const std::vector<std::string>& lines, bool lSoloGeneral) {
    auto find = [&](std::string_view name) -> startup::CLLL_BLOQUE* {
        for (const auto& b : blocks)
            if (b->NOMBRE == name) return b.get();
        return nullptr;
    };
    // Stays valid while blocks grows, because the vector holds pointers and the blocks themselves
    // do not move.
    startup::CLLL_BLOQUE* current = nullptr;
    bool generalSeen = false;
    for (const std::string& raw : lines) {
        // The same line rules as the translation files, without their "%:" escape: a "=" after
        // the first one belongs to the value.
        const startup::trd::Line line = startup::trd::parseLine(raw, false);
        switch (line.kind) {
            case startup::trd::Line::Kind::Ignored:
                break;
            case startup::trd::Line::Kind::Section:
                // When only the general data is wanted, reading stops at the first other section
                // after GENERAL. Sections placed before GENERAL are still read.
                if (lSoloGeneral && generalSeen && line.name != "GENERAL") return;
                if (line.name == "GENERAL") generalSeen = true;
                current = find(line.name);
                if (!current) {
                    blocks.push_back(std::make_unique<startup::CLLL_BLOQUE>());
                    current = blocks.back().get();
                    current->PONNOMBRE(line.name);
                }
                break;
            case startup::trd::Line::Kind::Entry:
                // Entries ahead of the first section belong to no block and are dropped.
                if (current) current->PONVALOR(line.name, line.value, true);
                break;
        }
    }
}

// Splits the stored text at the middle dots and tells the parts by their first letter.
// "C430,Clients;431,Others", dot, "E43,44" gives accounts "430,Clients;431,Others" and
// equivalences "43,44". Parts with another letter are ignored, and a text of two characters or
// fewer gives an empty result.
Adaptation readAdaptation(std::string_view value) {
    Adaptation a;
    if (value.size() <= 2) return a;
    for (const std::string& part : ADIVPALABRAS(value, std::string_view(&kMiddleDot, 1))) {
        if (part.empty()) continue;
        if (part.front() == 'C')
            a.accounts = part.substr(1);
        else if (part.front() == 'E')
            a.equivalences = part.substr(1);
    }
    return a;
}

// The inverse of readAdaptation. Rows with a blank half are left out, and each list keeps its
// letter even when it has no rows.
std::string writeAdaptation(const TextPairs& accounts, const TextPairs& equivalences) {
    auto list = [](char letter, const TextPairs& rows, bool cleanText) {
        std::string text(1, letter);
        for (const auto& [first, second] : rows) {
            const std::string a = rt::rTrim(first);
            std::string b = rt::rTrim(second);
            if (rt::allTrim(a).empty() || rt::allTrim(b).empty()) continue;
            // Commas and semicolons separate fields and entries, so inside an account's text they
            // become hyphens: "Sales, north" is stored as "Sales- north".
            if (cleanText) b = rt::strTran(rt::strTran(b, ",", "-"), ";", "-");
            text += a + "," + b + ";";
        }
        // Removes the final semicolon; a list without rows is just its letter and has none to
        // remove.
        if (text.size() > 2) text.pop_back();
        return text;
    };
    return list('C', accounts, true) + kMiddleDot + list('E', equivalences, false);
}

// Reads "430,Clients;431" as the pairs (430, Clients) and (431, empty). Fields after the second
// are ignored.
TextPairs splitEntries(std::string_view text) {
    TextPairs rows;
    for (const std::string& entry : ADIVPALABRAS(text, ";")) {
        if (entry.empty()) continue;
        const std::vector<std::string> fields = ADIVPALABRAS(entry, ",");
        if (fields.empty()) continue;
        rows.emplace_back(fields[0], fields.size() > 1 ? fields[1] : std::string());
    }
    return rows;
}

// Two passes: the first notes the last position of each key, the second copies only the rows at
// those positions. Keys 43, 44, 43 leave the second and third rows, so a survivor keeps its later
// place and not its first one.
TextPairs keepLastOfEach(const TextPairs& rows) {
    std::unordered_map<std::string, size_t> last;
    for (size_t i = 0; i < rows.size(); ++i)
        last[rows[i].first] = i;
    TextPairs kept;
    kept.reserve(last.size());
    for (size_t i = 0; i < rows.size(); ++i)
        if (last[rows[i].first] == i) kept.push_back(rows[i]);
    return kept;
}

CLPGC::CLPGC(bool lConAdaptacion) : LCONADAPTACION(lConAdaptacion) {}

std::vector<PlanRow> CLPGC::ALEELISTA(bool lSinPlan) const {
    std::vector<PlanRow> plans;
    for (const os::DirEntry& e : os::listDirectory(plansFolder() + "pgc*", {.folders = true})) {
        if (!e.isFolder) continue;
        // The name is put in upper case for comparison with the stored plan, while the path keeps
        // the folder's own spelling. The ini file is not looked for here.
        plans.push_back({rt::upper(e.name), plansFolder() + e.name + "\\pgc.ini"});
    }
    if (lSinPlan) plans.push_back({std::string(kSinPlan), ""});
    return plans;
}

std::string CLPGC::ROTULOSINPLAN() const {
    return texts::COMUN("SIN_PLAN_CONTABLE");
}

std::string CLPGC::GENERAL(std::string_view cKey) const {
    return V("GENERAL", cKey);
}

std::string CLPGC::V(std::string_view cBlock, std::string_view cKey) const {
    const startup::CLLL_BLOQUE* b = _DAMEBLOQUE(cBlock);
    return b ? b->V(cKey) : std::string();
}

// Loads the plan's general data to find the title, so whatever plan this object held is replaced.
// An unknown plan gets the same title as having none.
std::string CLPGC::TITULO(std::string_view cPlan) {
    const std::string plan = rt::upper(rt::allTrim(cPlan));
    // The order matters: _LEEPGC runs only for a real plan name, and its success is what makes
    // GENERAL below read the right plan.
    if (plan.empty() || plan == kSinPlan || !_LEEPGC(plan, true)) return ROTULOSINPLAN();
    return GENERAL("TITULO");
}

// Afterwards the blocks hold the general data of the last plan listed, not of the one chosen; the
// caller must load its choice. An empty result means no plans or a cancelled dialog, which differs
// from choosing to have no plan.
std::optional<PlanRow> CLPGC::ELIGEUNO(QWidget* oOwner) {
    const std::vector<PlanRow> plans = ALEELISTA();
    if (plans.empty()) return std::nullopt;
    std::vector<std::string> titles;
    for (const PlanRow& p : plans) {
        _LEEFICHERO(p.name, p.path, true);
        titles.push_back(GENERAL("TITULO"));
    }
    titles.push_back(ROTULOSINPLAN());
    const std::vector<int64_t> chosen = gui::dialogs().pickRows(
        oOwner, gui::PickRequest::ofLines(texts::COMUN("ELIGE_PLAN_CONTABLE"), titles, 50));
    if (chosen.empty()) return std::nullopt;
    const auto n = static_cast<size_t>(chosen.front());
    // Chosen rows count from 1, and the row for no plan comes after the plans. With three plans, 2
    // gives plans[1] and 4 gives no plan.
    if (n > plans.size()) return PlanRow{std::string(kSinPlan), ""};
    return plans[n - 1];
}

std::vector<std::string> CLPGC::menuItems(bool lSinPlan) {
    const std::vector<PlanRow> plans = ALEELISTA(lSinPlan);
    std::vector<std::string> items;
    for (const PlanRow& p : plans) {
        // This row has no file to read, so its title comes from the texts. Items keep the order of
        // ALEELISTA, which lets a caller match them by position.
        if (p.name == kSinPlan && p.path.empty()) {
            items.push_back(ROTULOSINPLAN());
            continue;
        }
        _LEEFICHERO(p.name, p.path, true);
        items.push_back(GENERAL("TITULO"));
    }
    return items;
}

std::optional<PlanChoice> CLPGC::ELIGEUNOCONVERSION(QWidget* oOwner) {
    std::vector<PlanChoice> kept;
    std::vector<std::string> titles;
    for (const PlanRow& p : ALEELISTA()) {
        // Reads the whole file, since the CONVERSION section would be missed by a general-only
        // read.
        _LEEFICHERO(p.name, p.path, false);
        const TextPairs rules = _CLAVESVALORES("CONVERSION");
        // Plans without conversion rules are not offered, so positions refer to kept and not to
        // the full list.
        if (rules.empty()) continue;
        kept.push_back({p.name, rules.front().first, p.path});
        titles.push_back(GENERAL("TITULO"));
    }
    if (kept.empty()) return std::nullopt;
    size_t n = 1;
    // A single candidate is taken without asking.
    if (kept.size() > 1) {
        const std::vector<int64_t> chosen = gui::dialogs().pickRows(
            oOwner, gui::PickRequest::ofLines(texts::COMUN("ELIGE_PLAN_CONTABLE"), titles, 50));
        if (chosen.empty() || static_cast<size_t>(chosen.front()) > kept.size())
            return std::nullopt;
        n = static_cast<size_t>(chosen.front());
    }
    const PlanChoice& choice = kept[n - 1];
    // The loop left the last plan read in the blocks, so the chosen one is loaded again and is
    // ready for use on return.
    _LEEFICHERO(choice.plan, choice.path, false);
    return choice;
}

// Asks for a plan only when the stored one is empty or no longer installed.
CLPGC& CLPGC::MIRAPGC(QWidget* oOwner) {
    startup::RPARAMETROS* params = startup::GPARAMETROS.get();
    if (!params) return *this;
    const std::string current = rt::upper(params->PGC);
    if (current == kSinPlan) return *this;
    for (const PlanRow& p : ALEELISTA())
        if (!current.empty() && p.name == current) return *this;
    MENSAJE(oOwner, texts::COMUN("PGC_SOLICITUD"));
    const std::optional<PlanRow> chosen = ELIGEUNO(oOwner);
    // Cancelling is stored as having no plan, so the next call returns early and the question is
    // not repeated.
    params->PGC = chosen ? chosen->name : std::string(kSinPlan);
    params->GRABAR(false);
    return *this;
}

startup::CLLL_BLOQUE* CLPGC::_CREABLOQUE(std::string cName) {
    ABLOQUES_.push_back(std::make_unique<startup::CLLL_BLOQUE>());
    ABLOQUES_.back()->PONNOMBRE(std::move(cName));
    return ABLOQUES_.back().get();
}

startup::CLLL_BLOQUE* CLPGC::_DAMEBLOQUE(std::string_view cName) const {
    for (const auto& b : ABLOQUES_)
        if (b->NOMBRE == cName) return b.get();
    return nullptr;
}

// The order of the layers decides which value prevails. The account table comes first, the ini
// file next and the adaptation last, and _LISTACUENTAS keeps the last row of each code. Clearing
// the blocks makes pointers from _DAMEBLOQUE invalid.
void CLPGC::_LEEFICHERO(std::string_view cPlan, std::string_view cFile, bool lSoloGeneral) {
    ABLOQUES_.clear();
    // Listing titles reads every plan: a plan whose account table cannot be read still lists.
    _LEECUENTAS(FILEPATH(cFile), lSoloGeneral);
    std::vector<std::string> lines;
    // Read only: an installation the user may not write still shows its plans whole.
    MDTEXTFILE file(cFile, MDTEXTFILE::ReadOnly{});
    while (!file.EOF_())
        lines.push_back(file.READLN());
    file.CLOSE();
    applyPgcLines(ABLOQUES_, lines, lSoloGeneral);
    if (!lSoloGeneral && LCONADAPTACION) _LEEPARGEN(cPlan);
}

bool CLPGC::_LEEPGC(std::string_view cPlan, bool lSoloGeneral) {
    for (const PlanRow& p : ALEELISTA()) {
        if (p.name == cPlan) {
            _LEEFICHERO(p.name, p.path, lSoloGeneral);
            return true;
        }
    }
    return false;
}

// Codes are converted before duplicates are removed, because two different spellings may become
// the same code.
TextPairs CLPGC::_LISTACUENTAS() const {
    TextPairs accounts = _CLAVESVALORES("CUENTAS");
    for (TextPair& a : accounts)
        a.first = XCUENTA(a.first);
    return keepLastOfEach(accounts);
}

void CLPGC::_LEECUENTAS(std::string_view cFolder, bool lQuiet) {
    // The block is created before the table is looked for, so a plan without a table still has an
    // accounts block for the later layers.
    startup::CLLL_BLOQUE* block = _CREABLOQUE("CUENTAS");
    const std::string table = std::string(cFolder) + "cuentas.dbf";
    if (!pathExists(table)) return;
    auto walk = [&] {
        data::JSERVER accounts(table);
        const int code = accounts.FIELDPOS("CUENTA");
        const int text = accounts.FIELDPOS("TEXTO");
        for (accounts.GOTOP(); !accounts.EOF_(); accounts.SKIP()) {
            block->PONVALOR(XCUENTA(rt::asText(accounts.FIELDGET(code))),
                            rt::allTrim(rt::asText(accounts.FIELDGET(text))), true);
        }
        accounts.CLOSE();
    };
    // A full load lets table errors reach the caller. In the quiet case, accounts read before the
    // error stay in the block.
    if (!lQuiet) {
        walk();
        return;
    }
    try {
        walk();
    } catch (const rt::RuntimeError&) {
        // A mere listing of titles does not report the table layer's error.
    }
}

TextPairs CLPGC::_CLAVESVALORES(std::string_view cBlock) const {
    const startup::CLLL_BLOQUE* b = _DAMEBLOQUE(cBlock);
    return b ? b->LISTACLAVESVALORES() : TextPairs();
}

void CLPGC::_LEEPARGEN(std::string_view cPlan) {
    common::GeneralParameters* general = common::generalParameters();
    if (!general) return;
    // The adaptation is stored under the plan's own name as key.
    const Adaptation a = readAdaptation(general->VALORCOMANDO(cPlan));
    startup::CLLL_BLOQUE* accounts = _DAMEBLOQUE("CUENTAS");
    if (!accounts) accounts = _CREABLOQUE("CUENTAS");
    for (const std::string& entry : ADIVPALABRAS(a.accounts, ";")) {
        const std::vector<std::string> fields = ADIVPALABRAS(entry, ",");
        // Entries without exactly a code and a text are skipped.
        if (fields.size() == 2) accounts->PONVALOR(fields[0], fields[1], true);
    }
    startup::CLLL_BLOQUE* conversion = _DAMEBLOQUE("CONVERSION");
    // Extra equivalences extend an existing rule and do not create one: they are added only when
    // the plan has exactly one conversion rule. "430,4300" with the adaptation "431,4310" becomes
    // "430,4300;431,4310".
    if (a.equivalences.size() > 1 && conversion) {
        const TextPairs pairs = conversion->LISTACLAVESVALORES();
        if (pairs.size() == 1)
            conversion->PONVALOR(pairs[0].first, pairs[0].second + ";" + a.equivalences, false);
    }
}

// The last pair for a code wins, so equivalences appended by _LEEPARGEN override those of the
// plan's file.
TextPairs CLPGC::_LISTAEQUIVALENCIAS(std::string_view cRules) const {
    return keepLastOfEach(splitEntries(cRules));
}

}  // namespace admin
