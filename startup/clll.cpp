/*
 * Loads translation texts from a folder and hands them out by section and key, with placeholders
 * filled and two-way choices resolved. Construction reads the files and then pins pointers to
 * seventeen sections in cache_. From there a lookup takes one of two routes: through cache_, which
 * shows the sections as they were when last pinned, or by section name on every call, which
 * follows later changes. Numbered and INT accessors are layers over the plain ones: fetch, fill,
 * then choose. callByName runs the same steps from a table, for callers that hold only an
 * accessor's name.
 */
#include "startup/clll.h"

#include <algorithm>

#include "common/texts.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"

namespace startup {

namespace {

// "trad.trd" holds the base texts, whatever the case of its name.
bool isMainFile(const os::DirEntry& e) {
    return os::sameName(e.name, "trad.trd");
}

// Where an accessor reached by name takes its section from.
enum class From { Cached, Named, Argument };

// One row of the table in callByName. The value of from decides which of cached and section is
// read; the other holds a filler, so a cached of 0 in a Named or Argument row does not mean
// kEmpresas.
struct Accessor {
    std::string_view name;
    From from;
    int cached;                // From::Cached
    std::string_view section;  // From::Named
    int fills;                 // how many of "%1".."%3"
    bool choice;               // an INT form: last argument is the flag
};

}  // namespace

// The files must be read before _PREPARA, which can only pin sections that already exist.
CLLL::CLLL(const std::string& cFolder) {
    LEE(cFolder, true);
    _PREPARA();
}

// Does not touch cache_. If a later call creates one of the cached sections, the letter accessors
// keep answering with empty texts until _PREPARA runs again.
void CLLL::LEE(const std::string& cFolder, bool lAdd) {
    // Listed by name, so the reading order after "trad.trd" is fixed; every other file is read
    // after it so that it can override the base texts.
    const std::vector<os::DirEntry> files = os::listDirectory(cFolder + "*.trd");
    // A folder without the base file is accepted: the other files are still read.
    if (auto main = std::find_if(files.begin(), files.end(), isMainFile); main != files.end())
        _LEEFICHERO(cFolder + main->name, lAdd);
    // The base file is skipped here because a second reading, in its place by name, could undo
    // overrides from files listed before it.
    for (const os::DirEntry& file : files)
        if (!isMainFile(file)) _LEEFICHERO(cFolder + file.name, lAdd);
}

void CLLL::_PREPARA() {
    // The order must match the enum Cached, since the position is used as the index: names[0] is
    // "EMPRESAS" and kEmpresas is 0. A new cached section needs an entry at the same place in both
    // lists. One name too many does not compile, but one too few leaves an empty name at the end.
    static constexpr std::array<std::string_view, kCachedCount> names = {
        "EMPRESAS", "BANCOS",       "ETIQUETAS", "FORM",      "COMUN",     "EDICION",
        "CUENTAS",  "EXTRAS",       "TESORERIA", "VTOS",      "ALBARANES", "ARTICULOS",
        "FACTURAS", "CONTABILIDAD", "GENERAL",   "IMPRESION", "MENUS"};
    // A section that does not exist leaves a null pointer, which cached() turns into an empty
    // text.
    for (size_t i = 0; i < names.size(); ++i)
        cache_[i] = _DAMEBLOQUE(names[i]);
}

// Joins the sections in memory in the order LIBLOQUES gives them, with nothing inserted between
// them, and writes only once the whole text is ready.
void CLLL::GRABAFICHERO(const std::string& cFile) const {
    std::string text;
    for (const auto& section : LIBLOQUES())
        text += section->TEXTO();
    // Replaced whole: a full disk or a kill leaves the texts that were there, never a part.
    os::replaceFileContents(os::resolve(cFile), text);
}

// Resolves one choice per pass, searching from the start each time. With "Borrad{?1|o|a}", start
// is 6 and close is 13, inner is "?1|o|a" with its bars at 2 and 4, so lFirst gives "Borrado" and
// otherwise the result is "Borrada".
std::string CLLL::_TINT(std::string_view cText, bool lFirst) {
    static constexpr std::string_view open = "{?1|";
    std::string text(cText);
    for (;;) {
        const size_t start = text.find(open);
        if (start == std::string::npos) break;
        // The search for the brace starts after the four characters of the marker. A choice that
        // is never closed ends the loop and stays in the text as written.
        const size_t close = text.find('}', start + open.size());
        if (close == std::string::npos) break;
        // Inside the braces: the marker and exactly two alternatives.
        const std::string_view inner = std::string_view(text).substr(start + 1, close - start - 1);
        // This bar is always found, at position 2, because inner begins with "?1|".
        const size_t bar1 = inner.find('|');
        const size_t bar2 = inner.find('|', bar1 + 1);
        // "{?1|a}" and "{?1|a|b|c}" both stop here. Since each pass starts from the front,
        // stopping also leaves any later choice unresolved, even a well-formed one.
        if (bar2 == std::string_view::npos || inner.find('|', bar2 + 1) != std::string_view::npos)
            break;
        // Copied into its own string because inner is a view into text, which the replacement
        // below changes.
        const std::string chosen(lFirst ? inner.substr(bar1 + 1, bar2 - bar1 - 1)
                                        : inner.substr(bar2 + 1));
        // Each replacement shortens the text by at least six characters (the marker, one bar and
        // the closing brace), so the loop must end.
        text.replace(start, close - start + 1, chosen);
    }
    return text;
}

// A null entry means the section did not exist when _PREPARA last ran. The caller gets an empty
// text, just as for a missing key; hasSection is the way to tell whether a section exists.
std::string CLLL::cached(Cached section, std::string_view key) const {
    const CLLL_BLOQUE* s = cache_[section];
    return s ? s->V(key) : std::string();
}

// Finds the section anew on each call, so it also sees sections created after _PREPARA.
std::string CLLL::TC(std::string_view cSection, std::string_view cKey) const {
    const CLLL_BLOQUE* s = _DAMEBLOQUE(cSection);
    return s ? s->V(cKey) : std::string();
}
std::string CLLL::TC1(std::string_view s, std::string_view k, std::string_view c1) const {
    return common::fillPlaceholders(TC(s, k), {c1});
}
std::string CLLL::TC2(std::string_view s, std::string_view k, std::string_view c1,
                      std::string_view c2) const {
    return common::fillPlaceholders(TC(s, k), {c1, c2});
}
std::string CLLL::TC3(std::string_view s, std::string_view k, std::string_view c1,
                      std::string_view c2, std::string_view c3) const {
    return common::fillPlaceholders(TC(s, k), {c1, c2, c3});
}
std::string CLLL::TCINT(std::string_view s, std::string_view k, bool lFirst) const {
    return _TINT(TC(s, k), lFirst);
}
// The placeholder is filled before the choice is resolved, so c1 may stand inside an alternative.
// A bar in c1 then counts as a separator: "{?1|%1|x}" filled with "a|b" has three alternatives and
// is left unresolved.
std::string CLLL::TC1INT(std::string_view s, std::string_view k, std::string_view c1,
                         bool lFirst) const {
    return _TINT(TC1(s, k, c1), lFirst);
}

using SV = std::string_view;

// The plain letter accessors from here to IM2 differ only in their cache_ index; their numbered
// forms call the plain one and fill its result.
std::string CLLL::E(SV k) const {
    return cached(kEmpresas, k);
}
std::string CLLL::E1(SV k, SV c1) const {
    return common::fillPlaceholders(E(k), {c1});
}
std::string CLLL::ZE(SV k) const {
    return cached(kEtiquetas, k);
}
std::string CLLL::ZE1(SV k, SV c1) const {
    return common::fillPlaceholders(ZE(k), {c1});
}
std::string CLLL::ZEINT(SV k, bool lFirst) const {
    return _TINT(ZE(k), lFirst);
}
std::string CLLL::ZF(SV k) const {
    return cached(kForm, k);
}
std::string CLLL::ZF1(SV k, SV c1) const {
    return common::fillPlaceholders(ZF(k), {c1});
}
std::string CLLL::ZF2(SV k, SV c1, SV c2) const {
    return common::fillPlaceholders(ZF(k), {c1, c2});
}
std::string CLLL::G(SV k) const {
    return cached(kGeneral, k);
}
// Reads BANCOS; the similarly named YB reads BANDAS.
std::string CLLL::B(SV k) const {
    return cached(kBancos, k);
}
std::string CLLL::ZC(SV k) const {
    return cached(kComun, k);
}
std::string CLLL::ZC1(SV k, SV c1) const {
    return common::fillPlaceholders(ZC(k), {c1});
}
std::string CLLL::XE(SV k) const {
    return cached(kEdicion, k);
}
std::string CLLL::XE1(SV k, SV c1) const {
    return common::fillPlaceholders(XE(k), {c1});
}
std::string CLLL::XE2(SV k, SV c1, SV c2) const {
    return common::fillPlaceholders(XE(k), {c1, c2});
}
std::string CLLL::XE3(SV k, SV c1, SV c2, SV c3) const {
    return common::fillPlaceholders(XE(k), {c1, c2, c3});
}
std::string CLLL::C(SV k) const {
    return cached(kCuentas, k);
}
std::string CLLL::X(SV k) const {
    return cached(kExtras, k);
}
std::string CLLL::X1(SV k, SV c1) const {
    return common::fillPlaceholders(X(k), {c1});
}
std::string CLLL::T(SV k) const {
    return cached(kTesoreria, k);
}
std::string CLLL::T1(SV k, SV c1) const {
    return common::fillPlaceholders(T(k), {c1});
}
std::string CLLL::T2(SV k, SV c1, SV c2) const {
    return common::fillPlaceholders(T(k), {c1, c2});
}
std::string CLLL::V(SV k) const {
    return cached(kVtos, k);
}
std::string CLLL::V1(SV k, SV c1) const {
    return common::fillPlaceholders(V(k), {c1});
}
std::string CLLL::V2(SV k, SV c1, SV c2) const {
    return common::fillPlaceholders(V(k), {c1, c2});
}
std::string CLLL::V3(SV k, SV c1, SV c2, SV c3) const {
    return common::fillPlaceholders(V(k), {c1, c2, c3});
}
std::string CLLL::MN(SV k) const {
    return cached(kMenus, k);
}
std::string CLLL::MN1(SV k, SV c1) const {
    return common::fillPlaceholders(MN(k), {c1});
}
std::string CLLL::A(SV k) const {
    return cached(kAlbaranes, k);
}
std::string CLLL::A1(SV k, SV c1) const {
    return common::fillPlaceholders(A(k), {c1});
}
std::string CLLL::AR(SV k) const {
    return cached(kArticulos, k);
}
std::string CLLL::AR1(SV k, SV c1) const {
    return common::fillPlaceholders(AR(k), {c1});
}
std::string CLLL::AR2(SV k, SV c1, SV c2) const {
    return common::fillPlaceholders(AR(k), {c1, c2});
}
std::string CLLL::F(SV k) const {
    return cached(kFacturas, k);
}
std::string CLLL::F1(SV k, SV c1) const {
    return common::fillPlaceholders(F(k), {c1});
}
std::string CLLL::F2(SV k, SV c1, SV c2) const {
    return common::fillPlaceholders(F(k), {c1, c2});
}
// Reads CONTABILIDAD; the menu texts are served by MN.
std::string CLLL::M(SV k) const {
    return cached(kContabilidad, k);
}
std::string CLLL::M1(SV k, SV c1) const {
    return common::fillPlaceholders(M(k), {c1});
}
std::string CLLL::M2(SV k, SV c1, SV c2) const {
    return common::fillPlaceholders(M(k), {c1, c2});
}
// Shares the GENERAL section with G, defined further up.
std::string CLLL::G1(SV k, SV c1) const {
    return common::fillPlaceholders(G(k), {c1});
}
std::string CLLL::G2(SV k, SV c1, SV c2) const {
    return common::fillPlaceholders(G(k), {c1, c2});
}
std::string CLLL::IM(SV k) const {
    return cached(kImpresion, k);
}
std::string CLLL::IM1(SV k, SV c1) const {
    return common::fillPlaceholders(IM(k), {c1});
}
std::string CLLL::IM2(SV k, SV c1, SV c2) const {
    return common::fillPlaceholders(IM(k), {c1, c2});
}

// The Y accessors name their section here instead of using cache_, so they need no entry in Cached
// and do not depend on _PREPARA.
std::string CLLL::YF(SV k) const {
    return TC("FECHAS", k);
}
std::string CLLL::YF3(SV k, SV c1, SV c2, SV c3) const {
    return TC3("FECHAS", k, c1, c2, c3);
}
std::string CLLL::YR(SV k) const {
    return TC("VREGISTROS", k);
}
std::string CLLL::YA(SV k) const {
    return TC("AVISOS", k);
}
std::string CLLL::YA2(SV k, SV c1, SV c2) const {
    return TC2("AVISOS", k, c1, c2);
}
// Follows the TC1INT order: c1 is filled in first, then lFirst picks the alternative.
std::string CLLL::YA1INT(SV k, SV c1, bool lFirst) const {
    return TC1INT("AVISOS", k, c1, lFirst);
}
std::string CLLL::YB(SV k) const {
    return TC("BANDAS", k);
}
std::string CLLL::YZ(SV k) const {
    return TC("ZIP", k);
}
std::string CLLL::YZ1(SV k, SV c1) const {
    return TC1("ZIP", k, c1);
}
std::string CLLL::YD(SV k) const {
    return TC("FICHEROS", k);
}
std::string CLLL::YD1(SV k, SV c1) const {
    return TC1("FICHEROS", k, c1);
}
std::string CLLL::YD2(SV k, SV c1, SV c2) const {
    return TC2("FICHEROS", k, c1, c2);
}
std::string CLLL::YV(SV k) const {
    return TC("VARIOS", k);
}
std::string CLLL::YV1(SV k, SV c1) const {
    return TC1("VARIOS", k, c1);
}

// Arguments are consumed from left to right: section (TC forms only), key, fills, flag. For
// "TC1INT" with four arguments, args[0] is the section, args[1] the key, args[2] the fill and
// args[3] the flag; for "ZF1", args[0] is the key and args[1] the fill.
std::optional<std::string> CLLL::callByName(std::string_view name,
                                            std::span<const rt::Value> args) const {
    // Repeats by hand the section and fill count of the methods above. An accessor that is added
    // or changed there needs its row here to match, or the two routes give different texts.
    static constexpr Accessor table[] = {
        {"E", From::Cached, kEmpresas, "", 0, false},
        {"E1", From::Cached, kEmpresas, "", 1, false},
        {"ZE", From::Cached, kEtiquetas, "", 0, false},
        {"ZE1", From::Cached, kEtiquetas, "", 1, false},
        {"ZEINT", From::Cached, kEtiquetas, "", 0, true},
        {"ZF", From::Cached, kForm, "", 0, false},
        {"ZF1", From::Cached, kForm, "", 1, false},
        {"ZF2", From::Cached, kForm, "", 2, false},
        {"G", From::Cached, kGeneral, "", 0, false},
        {"B", From::Cached, kBancos, "", 0, false},
        {"ZC", From::Cached, kComun, "", 0, false},
        {"ZC1", From::Cached, kComun, "", 1, false},
        {"XE", From::Cached, kEdicion, "", 0, false},
        {"XE1", From::Cached, kEdicion, "", 1, false},
        {"XE2", From::Cached, kEdicion, "", 2, false},
        {"XE3", From::Cached, kEdicion, "", 3, false},
        {"C", From::Cached, kCuentas, "", 0, false},
        {"X", From::Cached, kExtras, "", 0, false},
        {"X1", From::Cached, kExtras, "", 1, false},
        {"T", From::Cached, kTesoreria, "", 0, false},
        {"T1", From::Cached, kTesoreria, "", 1, false},
        {"T2", From::Cached, kTesoreria, "", 2, false},
        {"V", From::Cached, kVtos, "", 0, false},
        {"V1", From::Cached, kVtos, "", 1, false},
        {"V2", From::Cached, kVtos, "", 2, false},
        {"V3", From::Cached, kVtos, "", 3, false},
        {"MN", From::Cached, kMenus, "", 0, false},
        {"MN1", From::Cached, kMenus, "", 1, false},
        {"A", From::Cached, kAlbaranes, "", 0, false},
        {"A1", From::Cached, kAlbaranes, "", 1, false},
        {"AR", From::Cached, kArticulos, "", 0, false},
        {"AR1", From::Cached, kArticulos, "", 1, false},
        {"AR2", From::Cached, kArticulos, "", 2, false},
        {"F", From::Cached, kFacturas, "", 0, false},
        {"F1", From::Cached, kFacturas, "", 1, false},
        {"F2", From::Cached, kFacturas, "", 2, false},
        {"M", From::Cached, kContabilidad, "", 0, false},
        {"M1", From::Cached, kContabilidad, "", 1, false},
        {"M2", From::Cached, kContabilidad, "", 2, false},
        {"G1", From::Cached, kGeneral, "", 1, false},
        {"G2", From::Cached, kGeneral, "", 2, false},
        {"IM", From::Cached, kImpresion, "", 0, false},
        {"IM1", From::Cached, kImpresion, "", 1, false},
        {"IM2", From::Cached, kImpresion, "", 2, false},
        {"YF", From::Named, 0, "FECHAS", 0, false},
        {"YF3", From::Named, 0, "FECHAS", 3, false},
        {"YR", From::Named, 0, "VREGISTROS", 0, false},
        {"YA", From::Named, 0, "AVISOS", 0, false},
        {"YA2", From::Named, 0, "AVISOS", 2, false},
        {"YA1INT", From::Named, 0, "AVISOS", 1, true},
        {"YB", From::Named, 0, "BANDAS", 0, false},
        {"YZ", From::Named, 0, "ZIP", 0, false},
        {"YZ1", From::Named, 0, "ZIP", 1, false},
        {"YD", From::Named, 0, "FICHEROS", 0, false},
        {"YD1", From::Named, 0, "FICHEROS", 1, false},
        {"YD2", From::Named, 0, "FICHEROS", 2, false},
        {"YV", From::Named, 0, "VARIOS", 0, false},
        {"YV1", From::Named, 0, "VARIOS", 1, false},
        {"TC", From::Argument, 0, "", 0, false},
        {"TC1", From::Argument, 0, "", 1, false},
        {"TC2", From::Argument, 0, "", 2, false},
        {"TC3", From::Argument, 0, "", 3, false},
        {"TCINT", From::Argument, 0, "", 0, true},
        {"TC1INT", From::Argument, 0, "", 1, true},
    };
    // The comparison is exact, so "zf1" does not find "ZF1".
    const auto* accessor = std::find_if(std::begin(table), std::end(table),
                                        [&](const Accessor& a) { return a.name == name; });
    // nullopt is kept for an unknown name; a known accessor whose key is missing returns an empty
    // text instead.
    if (accessor == std::end(table)) return std::nullopt;

    // Shared position in args. Every read through textArg moves it, so the order of the reads
    // below is the order of the arguments.
    size_t next = 0;
    // The position advances even past the end, so each missing argument becomes an empty text and
    // the flag test further down then yields false.
    auto textArg = [&]() {
        const size_t i = next++;
        return i < args.size() ? rt::asText(args[i]) : std::string();
    };
    std::string section;
    // Must come before the key is read, as both take the next argument.
    if (accessor->from == From::Argument) section = textArg();
    const std::string key = textArg();
    std::string text;
    switch (accessor->from) {
        case From::Cached:
            text = cached(static_cast<Cached>(accessor->cached), key);
            break;
        case From::Named:
            text = TC(accessor->section, key);
            break;
        case From::Argument:
            text = TC(section, key);
            break;
    }
    // Owns the converted arguments; the views passed to fillPlaceholders point into these strings,
    // so the vector has to outlive that call.
    std::vector<std::string> fills;
    for (int i = 0; i < accessor->fills; ++i)
        fills.push_back(textArg());
    text = common::fillPlaceholders(std::move(text),
                                    std::vector<std::string_view>(fills.begin(), fills.end()));
    // By now next stands just after the last fill, which is where the flag belongs. Arguments
    // beyond it are ignored.
    if (accessor->choice) text = _TINT(text, next < args.size() && args[next].asLogical());
    return text;
}

// Asks the current sections rather than cache_, so a section added after _PREPARA counts too.
bool CLLL::hasSection(std::string_view section) const {
    return _DAMEBLOQUE(section) != nullptr;
}

std::string CLLL::value(std::string_view section, std::string_view key) const {
    return TC(section, key);
}

// Gives the same answer as value(); the two exist because Translator and SectionSource each
// declare their own lookup.
std::string CLLL::text(std::string_view section, std::string_view key) {
    return TC(section, key);
}

}  // namespace startup
