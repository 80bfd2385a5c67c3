/*
 * Loads the settings shared by all companies from a key/value store into typed fields, and writes
 * them back. LEER fills the store first, then takes plain fields through the key table and hands
 * marks, days, applications, declaration keys and users to readers of their own; GRABAR mirrors
 * this and saves the store as its last step. Both also pass the currencies and separators on to
 * the rest of the process, and LEER sets the century display, the shared list look and several
 * global variables. LEER has to run before GRABAR, which otherwise writes blank fields over the
 * stored ones. The warnings at the end use GRABAR to remember that the user no longer wants them.
 */
#include "startup/pargen.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <type_traits>
#include <variant>

#include "common/arrays.h"
#include "common/cipher.h"
#include "common/files.h"
#include "common/lists.h"
#include "common/numbers.h"
#include "common/services.h"
#include "common/texts.h"
#include "data/globals.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "startup/list_look.h"
#include "startup/parameter_keys.h"
#include "startup/parameter_tables.h"

namespace texts = common::texts;

namespace startup {

std::unique_ptr<RPARGEN> GPARGEN;
std::string GIMPEXPOR;
int32_t GAJIMPANCHO = 0;
int32_t GAJIMPALTO = 0;
int32_t GREFRESCORED = 0;

namespace {

// Separates the parts of one stored value, such as a mark's name and colour. It is a single byte,
// the middle dot of the Windows Western code page, so this text must not be turned into UTF-8 on
// its own.
const std::string kDot = "\xB7";
// Characters of plain text per stored piece of the user list, counted before encryption.
constexpr size_t kUsersPiece = 400;
constexpr const char* kUsersKey = "SEGCOPDATOS";

// Held in a function so that it is constructed on first use, whatever the order in which static
// objects of the program are initialised.
std::string& defaultPassword() {
    static std::string password;
    return password;
}

const common::ResetRegistration resetPargen([] {
    GPARGEN.reset();
    GIMPEXPOR.clear();
    GAJIMPANCHO = GAJIMPALTO = GREFRESCORED = 0;
    defaultPassword().clear();
});

std::string number(int64_t n) {
    return std::to_string(n);
}

// Any fraction is dropped by the cast. Callers rely on text that is not a number giving 0, which
// LEERFONDO treats as having no value.
int64_t numberOf(std::string_view text) {
    return static_cast<int64_t>(rt::val(text));
}

// For example, table "BAN" and letter 'X' give "MARCA_BAN_X". Reading and writing both build the
// key here, so they cannot drift apart.
std::string markKey(std::string_view table, char letter) {
    return "MARCA_" + std::string(table) + "_" + std::string(1, letter);
}

// The first piece has no number: pieces 0, 1 and 2 are SEGCOPDATOS, SEGCOPDATOS1 and SEGCOPDATOS2.
std::string usersKey(size_t piece) {
    return piece == 0 ? std::string(kUsersKey) : kUsersKey + std::to_string(piece);
}

}  // namespace

// Has to be called before LEER, which copies the value into PASS when the table fails to load; a
// later call does not change a PASS already read.
void setDefaultPargenPassword(std::string password) {
    defaultPassword() = std::move(password);
}

RPARGEN::RPARGEN() : RPARGEN(std::make_shared<PargenTable>()) {}

RPARGEN::RPARGEN(std::shared_ptr<ParameterRecordSource> source)
    : BASEPARAMETROS(0, "_G", std::move(source)) {}

// A stored 0 counts as no value, so pure black cannot be chosen for a colour read this way: the
// default comes back instead.
uint32_t RPARGEN::LEERFONDO(std::string_view key, uint32_t defaultColour) const {
    const int64_t n = numberOf(VALORCOMANDO(key));
    return n == 0 ? defaultColour : static_cast<uint32_t>(n);
}

namespace {

using Key = ParameterKey<RPARGEN>;
using K = ParameterKind;
using P = RPARGEN;

// The keys that map straight to a field; the ones with rules of their own (the password, the
// background, the currencies, the lists, the list look) are read and written by LEER and GRABAR
// themselves.
const Key kKeys[] = {
    {"SIGLO", &P::SIGLO, K::YesFlag},
    {"DESTINO_CS", &P::DESTINOCS, K::Text, 0, "A:\\"},
    {"FONDO_PUNTEADOS", &P::FONDOPUNTEADOS, K::Colour, RGB(241, 245, 241)},
    {"FONDO_DEXTRAS", &P::FONDODEXTRAS, K::Colour, RGB(244, 255, 255)},
    {"FONDO_DEMITIDAS", &P::FONDODEMITIDAS, K::Colour, RGB(255, 255, 223)},
    {"FONDO_DRECIBIDAS", &P::FONDODRECIBIDAS, K::Colour, RGB(255, 230, 230)},
    {"FONDO_DTESORERIA", &P::FONDODTESORERIA, K::Colour, RGB(217, 235, 255)},
    {"FONDO_DCOMPENSACION", &P::FONDODCOMPENSACION, K::Colour, RGB(194, 196, 228)},
    {"FONDO_DREMESAS", &P::FONDODREMESAS, K::Colour, RGB(255, 200, 145)},
    {"FONDO_PTECOBRAR", &P::FONDOPTECOBRAR, K::Colour},
    {"FONDO_PTEPAGAR", &P::FONDOPTEPAGAR, K::Colour},
    {"FACTNUEPAGOS", &P::FACTNUEPAGOS, K::YesFlag},
    {"PREGENTSUCESIVAS", &P::PREGENTSUCESIVAS, K::NoFlag},
    {"BUSQRAPCLPR", &P::BUSQRAPCLPR, K::NoFlag},
    {"SITESPLANTINI", &P::SITESPLANTINI, K::NoFlag},
    {"SIEXTPLANTINI", &P::SIEXTPLANTINI, K::NoFlag},
    {"SIIAEMITIDAS", &P::SIIAEMITIDAS, K::YesFlag},
    {"SIIARECIBIDAS", &P::SIIARECIBIDAS, K::YesFlag},
    {"SIIAEXTRAS", &P::SIIAEXTRAS, K::YesFlag},
    {"SIIATESORERIA", &P::SIIATESORERIA, K::YesFlag},
    {"SIIAALBEMI", &P::SIIAALBEMI, K::YesFlag},
    {"SIIAALBREC", &P::SIIAALBREC, K::YesFlag},
    {"SIIAALBPRE", &P::SIIAALBPRE, K::YesFlag},
    {"SIIAALBPED", &P::SIIAALBPED, K::YesFlag},
    {"SIIAALBPEDE", &P::SIIAALBPEDE, K::YesFlag},
    {"RECNUEFECHA", &P::RECNUEFECHA, K::YesFlag},
    {"ERVENCIMIENTOS", &P::ERVENCIMIENTOS, K::YesFlag},
    {"SIMBOLO0", &P::SIMBOLO0, K::Text, 0, "Pts"},
    {"SIMBOLO2", &P::SIMBOLO2, K::Text, 0, "\x80"},
    {"SIGNODECIMAL", &P::SIGNODECIMAL, K::Text, 0, ","},
    {"ADVVTOSPAGADOS", &P::ADVVTOSPAGADOS, K::Warning},
    {"ADVBANCOSENEXTRAS", &P::ADVBANCOSENEXTRAS, K::Warning},
    {"ADVSTOCKNEGATIVO", &P::ADVSTOCKNEGATIVO, K::Warning},
    {"CSDIARIAS", &P::CSDIARIAS, K::Number, 3},
    {"CSSEMANALES", &P::CSSEMANALES, K::Number, 3},
    {"CSMENSUALES", &P::CSMENSUALES, K::Number, 3},
    {"CSANUALES", &P::CSANUALES, K::Number, 3},
    {"RESRAPIDOS", &P::RESRAPIDOS, K::Number, 5},
    {"PARAMCONTROL", &P::PARAMCONTROL, K::Text},
    {"SIFACTURACION", &P::SIFACTURACION, K::NoFlag},
    {"SIANALITICA", &P::SIANALITICA, K::YesFlag},
    {"BANDAS", &P::BANDAS, K::Text},
    {"SIBANDAPRINCIPAL", &P::SIBANDAPRINCIPAL, K::NoFlag},
    {"SIAUTOASIENTO", &P::SIAUTOASIENTO, K::YesFlag},
    {"SIMINUSCULAS", &P::SIMINUSCULAS, K::YesFlag},
    {"PREFORMATO", &P::NPREFORMATO, K::Number},
    {"PREFORMATONV", &P::NPREFORMATONV, K::Number},
    {"AJIMPANCHO", &P::NAJUSTEIMPRESIONANCHO, K::Number, 100},
    {"AJIMPALTO", &P::NAJUSTEIMPRESIONALTO, K::Number},
    {"SILOGRED", &P::SILOGRED, K::YesFlag},
    {"REFRESCORED", &P::NREFRESCORED, K::Number, 5},
    {"SIMENSCANCELAR", &P::SIMENSCANCELAR, K::NoFlag},
};

// The list look's keys: each is read only when it holds a value, so an absent key keeps the
// look's own default.
struct LookKey {
    std::string_view key;
    // One alternative for each field type the look has. std::visit picks the conversion from it in
    // LEER and GRABAR, so a field of a new type needs an alternative here and a suitable branch in
    // both.
    std::variant<uint32_t DLVCONFDEFECTO::*, int32_t DLVCONFDEFECTO::*, bool DLVCONFDEFECTO::*,
                 std::string DLVCONFDEFECTO::*>
        member;
};
// LEER and GRABAR both walk this table, so one new row is enough to have a field of the look read
// and saved.
const LookKey kLookKeys[] = {
    {"DLVCOLORTEXTO", &DLVCONFDEFECTO::COLORTEXTO},
    {"DLVCOLORFONDO", &DLVCONFDEFECTO::COLORFONDO},
    {"DLVCOLORNUMNEGAT", &DLVCONFDEFECTO::COLORNUMEROSNEGATIVOS},
    {"DLVCOLORTEXTOCA", &DLVCONFDEFECTO::COLORTEXTOCA},
    {"DLVCOLORFONDOCA", &DLVCONFDEFECTO::COLORFONDOCA},
    {"DLVCOLORTEXTOH", &DLVCONFDEFECTO::COLORTEXTOH},
    {"DLVCOLORFONDOH", &DLVCONFDEFECTO::COLORFONDOH},
    {"DLVCOLORRECUADROH", &DLVCONFDEFECTO::COLORRECUADROH},
    {"DLVTIPOLETRA", &DLVCONFDEFECTO::TIPOLETRA},
    {"DLVTAMLETRA", &DLVCONFDEFECTO::TAMLETRA},
    {"DLVNEGRITA", &DLVCONFDEFECTO::SINEGRITA},
    {"DLVCURSIVA", &DLVCONFDEFECTO::SICURSIVA},
    {"DLVBUSCAARRIBA", &DLVCONFDEFECTO::SIBUSCAARRIBA},
    {"DLVGRABARAUTOMATICO", &DLVCONFDEFECTO::SIGRABARAUTOMATICO},
    {"DLVALTURALINEA", &DLVCONFDEFECTO::ALTURALINEA},
    {"DLVSIICOCONF", &DLVCONFDEFECTO::SIICOCONFIGURACION},
};

}  // namespace

RPARGEN& RPARGEN::LEER() {
    // A read-only table is taken for an installation copied from a CD: every file under the
    // root gets its write permission back before anything is read.
    const std::filesystem::path table = os::resolve(GCOMUN + "pargen.dbf");
    // The error code overload keeps a failed lookup from throwing; the table then simply counts as
    // not there and no permissions are touched.
    std::error_code ec;
    if (std::filesystem::exists(table, ec) && os::isReadOnly(table)) {
        // One trailing separator is removed from the root, and an empty root stands for the
        // current folder.
        std::string root = GRAIZ;
        if (!root.empty() && (root.back() == '\\' || root.back() == '/')) root.pop_back();
        QUITAPROTECCIONDIR(root.empty() ? "." : root);
    }

    // Reading goes on even when loading fails. The result only decides where the password comes
    // from; the other settings take what the store gives or their defaults.
    const bool loaded = LEERCOMANDOS();
    // Must come before the steps below that use its fields: SIGNODECIMAL for the separators, SIGLO
    // for the century, and the print adjustments and refresh period copied to global variables.
    readParameterKeys<RPARGEN>(*this, kKeys);
    auto text = [this](std::string_view key, std::string_view fallback) {
        std::string v = VALORCOMANDO(key);
        return v.empty() ? std::string(fallback) : v;
    };

    // The default replaces the password only when loading failed. A table that loads with an empty
    // PASS entry leaves PASS empty.
    PASS = loaded ? VALORCOMANDO("PASS") : defaultPassword();
    // FONDO_RED alone decides for all three components: without it the whole default 41, 80, 99 is
    // used, even if green or blue are stored, so that a stored colour is never mixed with the
    // default one.
    if (VALORCOMANDO("FONDO_RED").empty()) {
        FONDORED = 41;
        FONDOGREEN = 80;
        FONDOBLUE = 99;
    } else {
        FONDORED = static_cast<uint16_t>(numberOf(VALORCOMANDO("FONDO_RED")));
        FONDOGREEN = static_cast<uint16_t>(numberOf(VALORCOMANDO("FONDO_GREEN")));
        FONDOBLUE = static_cast<uint16_t>(numberOf(VALORCOMANDO("FONDO_BLUE")));
    }
    IMPEXPOR = VALORCOMANDO("IMP_EXPOR");
    GIMPEXPOR = IMPEXPOR;
    LEERMARCAS();
    LEERDIASIVA();

    MONEDA0 = text("MONEDA0", texts::COMUN("PESETAS"));
    MONEDA2 = text("MONEDA2", texts::COMUN("EUROS"));
    const std::string rate = VALORCOMANDO("CAMBIO02");
    // A decimal comma is turned into a point before conversion, so "166,386" and "166.386" give
    // the same rate. Without an entry the rate is 166.386, the fixed number of pesetas to the
    // euro.
    CAMBIO02 = rate.empty() ? 166.386 : rt::val(rt::strTran(rate, ",", "."));
    MONEDAS(MONEDA0, MONEDA2, CAMBIO02);
    PONSEPARADORES(SIGNODECIMAL);

    DLVCONFDEFECTO& look = listLook();
    // Resetting first matters because the loop skips absent keys: without it, a second LEER would
    // keep values from the previous one.
    look.PORDEFECTO();
    for (const LookKey& k : kLookKeys) {
        const std::string v = VALORCOMANDO(k.key);
        if (v.empty()) continue;
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(look.*member)>;
                // The branches are chosen at compile time because each assignment is valid only
                // for its own field type. For a flag, "S" means true and any other stored text
                // means false.
                if constexpr (std::is_same_v<T, std::string>)
                    look.*member = v;
                else if constexpr (std::is_same_v<T, bool>)
                    look.*member = v == "S";
                else
                    look.*member = static_cast<T>(numberOf(v));
            },
            k.member);
    }

    TRADUCCION = VALORCOMANDO("TRADUCCION");
    rt::settings().century = SIGLO;
    GAJIMPANCHO = NAJUSTEIMPRESIONANCHO;
    GAJIMPALTO = NAJUSTEIMPRESIONALTO;
    LEEROTRASAPLICACIONES();
    LEERDECLTERCEROS();
    LEEUSUARIOS();
    GREFRESCORED = NREFRESCORED;
    return *this;
}

RPARGEN& RPARGEN::GRABAR() {
    writeParameterKeys<RPARGEN>(*this, kKeys);
    ESCRIBIRCOMANDO("PASS", PASS);
    ESCRIBIRCOMANDO("FONDO_GREEN", number(FONDOGREEN));
    ESCRIBIRCOMANDO("FONDO_RED", number(FONDORED));
    ESCRIBIRCOMANDO("FONDO_BLUE", number(FONDOBLUE));
    // Saves the process-wide folder and not the field IMPEXPOR, so a folder chosen since the last
    // LEER is kept. Changing only the field has no effect on what is stored.
    ESCRIBIRCOMANDO("IMP_EXPOR", rt::rTrim(GIMPEXPOR));
    GRABARMARCAS();
    // Each day takes exactly two digits, since LEERDIASIVA finds them by position and tells the
    // number of periods from the length: 20, 20, 7, 30 become "20200730".
    std::string days;
    for (int d : DIASIVA)
        days += rt::strZero(d, 2);
    ESCRIBIRCOMANDO("DIASIVA", days);
    ESCRIBIRCOMANDO("MONEDA0", MONEDA0);
    ESCRIBIRCOMANDO("MONEDA2", MONEDA2);
    ESCRIBIRCOMANDO("CAMBIO02", NTRIMINTERNO(CAMBIO02));
    // Applied again because the currencies, the rate or the decimal sign may have been edited
    // since they were read.
    MONEDAS(MONEDA0, MONEDA2, CAMBIO02);
    PONSEPARADORES(SIGNODECIMAL);
    const DLVCONFDEFECTO& look = listLook();
    for (const LookKey& k : kLookKeys) {
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(look.*member)>;
                if constexpr (std::is_same_v<T, std::string>)
                    ESCRIBIRCOMANDO(k.key, look.*member);
                else if constexpr (std::is_same_v<T, bool>)
                    ESCRIBIRCOMANDOL(k.key, look.*member);
                else
                    ESCRIBIRCOMANDO(k.key, number(look.*member));
            },
            k.member);
    }
    GRABAROTRASAPLICACIONES();
    GRABARDECLTERCEROS();
    GRABAUSUARIOS();
    // Must stay last: the steps above only change the store, and this call saves it.
    GRABARCOMANDOS();
    return *this;
}

// Marks.

void RPARGEN::LEERMARCAS() {
    // LEERMARCASTIPO appends without looking for duplicates, so the list has to be emptied before
    // the tables are gone through.
    MARCAS.clear();
    for (int table : kMarkedTables)
        LEERMARCASTIPO(CLAVESEGUNDBF(table));
    // The bank table must always have its mark "X". When none is stored, one is added below with a
    // default name and colour.
    const bool hasPendingReview = std::any_of(MARCAS.begin(), MARCAS.end(), [](const Marca& m) {
        return m.tabla == "BAN" && m.letra == "X";
    });
    if (hasPendingReview) return;
    uint32_t colour = RGB(187, 233, 255);
    // A colour kept under the separate key FONDO_ERRORES moves into the new mark, and the key is
    // emptied in the store. From then on the colour lives in the mark and is written by
    // GRABARMARCAS.
    if (const std::string stored = VALORCOMANDO("FONDO_ERRORES"); !stored.empty()) {
        colour = static_cast<uint32_t>(numberOf(stored));
        ESCRIBIRCOMANDO("FONDO_ERRORES", "");
    }
    MARCAS.push_back({"BAN", "X", texts::COMUN("PENDIENTE_REVISAR"), colour});
}

void RPARGEN::LEERMARCASTIPO(std::string_view tableCode) {
    // There are 24 possible marks per table, and letters without a value are skipped. A value made
    // of a name, the middle dot and 255 gives that name with colour 255, which is pure red.
    for (char letter = 'A'; letter <= 'X'; ++letter) {
        const std::string value = VALORCOMANDO(markKey(tableCode, letter));
        if (value.empty()) continue;
        // A value without a middle dot is all name, with no colour.
        const std::vector<std::string> parts = ADIVPALABRAS(value, kDot);
        const std::string name = parts.empty() ? value : parts[0];
        const uint32_t colour = parts.size() > 1 ? static_cast<uint32_t>(numberOf(parts[1])) : 0;
        MARCAS.push_back({std::string(tableCode), std::string(1, letter), rt::rTrim(name), colour});
    }
}

void RPARGEN::GRABARMARCAS() {
    // First pass: empties the stored marks that are no longer in MARCAS, which the second pass
    // would leave untouched. MARCAS must therefore have been read before, or every stored mark of
    // these tables is emptied.
    for (int table : kMarkedTables) {
        const std::string code = CLAVESEGUNDBF(table);
        for (char letter = 'A'; letter <= 'X'; ++letter) {
            const std::string key = markKey(code, letter);
            if (VALORCOMANDO(key).empty()) continue;
            const bool kept = std::any_of(MARCAS.begin(), MARCAS.end(), [&](const Marca& m) {
                return m.tabla == code && m.letra == std::string(1, letter);
            });
            if (!kept) ESCRIBIRCOMANDO(key, "");
        }
    }
    // Second pass: a middle dot inside a name becomes a full stop, because on reading it would be
    // taken for the start of the colour.
    for (const Marca& m : MARCAS)
        ESCRIBIRCOMANDO(markKey(m.tabla, m.letra.empty() ? ' ' : m.letra[0]),
                        rt::strTran(m.nombre, kDot, ".") + kDot + number(m.color));
}

// VAT days.

void RPARGEN::LEERDIASIVA() {
    const std::string days = VALORCOMANDO("DIASIVA");
    const size_t n = days.size();
    // The length gives the number of periods: 24 characters mean 12, 12 characters mean 6, and any
    // other length means 4.
    NTIPOIVA = n == 24 ? 12 : n == 12 ? 6 : 4;
    // Every period starts at day 25, and that value stays wherever the text gives no valid day.
    DIASIVA.assign(static_cast<size_t>(NTIPOIVA), 25);
    // With 4 periods only a length of 8 is accepted. An empty or 10-character text leaves four
    // periods at 25.
    if (n != 2 * static_cast<size_t>(NTIPOIVA)) return;
    for (size_t i = 0; i < DIASIVA.size(); ++i) {
        const int64_t day = numberOf(days.substr(2 * i, 2));
        // A pair outside 1 to 31 keeps the 25: "20003230" gives 20, 25, 25, 30. The length of the
        // month is not considered.
        if (day >= 1 && day <= 31) DIASIVA[i] = static_cast<int>(day);
    }
}

// Other applications.

void RPARGEN::LEEROTRASAPLICACIONES() {
    // There are always 50 places, and key OTRAS_n goes to index n - 1. Free places stay in the
    // list, so an application keeps its position.
    OTRASAPLICACIONES.assign(50, {});
    for (size_t i = 1; i <= 50; ++i) {
        const std::vector<std::string> parts =
            ADIVPALABRAS(VALORCOMANDO("OTRAS_" + number(static_cast<int64_t>(i))), kDot);
        // Only a value with exactly two parts, both with text after trimming, fills its place;
        // anything else leaves it free.
        if (parts.size() != 2) continue;
        OtraAplicacion app{rt::rTrim(parts[0]), rt::rTrim(parts[1])};
        if (!app.nombre.empty() && !app.comando.empty()) OTRASAPLICACIONES[i - 1] = app;
    }
}

void RPARGEN::GRABAROTRASAPLICACIONES() {
    for (size_t i = 1; i <= 50; ++i) {
        // Places beyond the end of a shorter list are written as empty, which clears whatever was
        // stored there. An entry without a name is also stored empty, even if it has a command.
        const OtraAplicacion app =
            i <= OTRASAPLICACIONES.size() ? OTRASAPLICACIONES[i - 1] : OtraAplicacion{};
        ESCRIBIRCOMANDO("OTRAS_" + number(static_cast<int64_t>(i)),
                        app.nombre.empty() ? std::string() : app.nombre + kDot + app.comando);
    }
}

// Declaration keys.

namespace {
// Keys 1 and 2 always have a name.
void nameFirstDeclarationKeys(std::vector<std::string>& keys) {
    // Needs at least two elements; both callers size the list to 10 first.
    if (keys[0].empty()) keys[0] = texts::COMUN("NO_DECLARABLE");
    if (keys[1].empty()) keys[1] = texts::COMUN("DECLARACION_NORMAL");
}
}  // namespace

void RPARGEN::LEERDECLTERCEROS() {
    DECLTERCEROS.assign(10, {});
    for (size_t i = 1; i <= 10; ++i)
        DECLTERCEROS[i - 1] = VALORCOMANDO("DECLTERC_" + number(static_cast<int64_t>(i)));
    nameFirstDeclarationKeys(DECLTERCEROS);
}

void RPARGEN::GRABARDECLTERCEROS() {
    // Brings the list to the ten stored keys, adding empty ones or dropping those past the tenth.
    // The names filled in next become part of the field as well as of the store.
    DECLTERCEROS.resize(10);
    nameFirstDeclarationKeys(DECLTERCEROS);
    for (size_t i = 1; i <= 10; ++i)
        ESCRIBIRCOMANDO("DECLTERC_" + number(static_cast<int64_t>(i)), DECLTERCEROS[i - 1]);
}

// Users.

std::string RPARGEN::usersText() const {
    // A null user adds no text but keeps its separator. The order of the users counts too:
    // swapping two gives a different text, and GRABAUSUARIOS then writes the list again.
    std::string joined;
    for (size_t i = 0; i < AUSUARIOS.size(); ++i) {
        if (i > 0) joined += "|";
        if (AUSUARIOS[i]) joined += AUSUARIOS[i]->TEXTO();
    }
    return joined;
}

void RPARGEN::LEEUSUARIOS() {
    AUSUARIOS.clear();
    std::string joined;
    // Pieces are read until the first empty one, so they must be stored without gaps. Each is
    // decrypted separately, just as it was encrypted.
    for (size_t piece = 0;; ++piece) {
        const std::string value = VALORCOMANDO(usersKey(piece));
        if (value.empty()) break;
        joined += DESENCRIPTA(value, ROTULODLL());
    }
    // Kept so that GRABAUSUARIOS can tell whether the users have changed since they were read.
    usersReadText_ = joined;
    // The split waits until all pieces are joined, because pieces are cut by length and a user's
    // text may run from one into the next.
    for (const std::string& part : ADIVPALABRAS(joined, "|")) {
        auto user = std::make_shared<CLUSUARIO>();
        user->LEE(part);
        AUSUARIOS.push_back(std::move(user));
    }
}

void RPARGEN::GRABAUSUARIOS() {
    const std::string joined = usersText();
    // The list is shared with the suite's other programs: when it is what was read, the stored
    // pieces stay exactly as they are.
    if (joined == usersReadText_) return;
    if (AUSUARIOS.empty()) {
        // Emptying the first piece is enough to store an empty list, since reading stops there.
        ESCRIBIRCOMANDO(kUsersKey, "");
        return;
    }
    // A text of 900 characters makes pieces of 400, 400 and 100, stored under numbers 0, 1 and 2.
    // Each is encrypted with the same key text that LEEUSUARIOS uses to decrypt it.
    size_t piece = 0;
    for (size_t from = 0; from < joined.size(); from += kUsersPiece)
        ESCRIBIRCOMANDO(usersKey(piece++),
                        ENCRIPTA(std::string_view(joined).substr(from, kUsersPiece), ROTULODLL()));
    // Empties the pieces left from a longer list, starting after the last one written. Otherwise
    // reading would run on into them and add old text to the end of the new list.
    for (; !VALORCOMANDO(usersKey(piece)).empty(); ++piece)
        ESCRIBIRCOMANDO(usersKey(piece), "");
    usersReadText_ = joined;
}

// Warnings.

bool RPARGEN::warn(QWidget* owner, bool& flag, const std::string& text, bool canCancel) {
    // A warning that has been switched off shows no window and counts as not cancelled, so the
    // caller goes on.
    if (!flag) return false;
    const gui::WarningAnswer answer = gui::dialogs().warning(owner, text, canCancel);
    // The flag is a reference to one of this object's fields, so GRABAR stores the new value
    // through the key table. It saves all the other parameters too, including edits not yet saved.
    // The choice is kept even if the user also cancelled.
    if (answer.dontShowAgain) {
        flag = false;
        GRABAR();
    }
    return answer.cancelled;
}

bool RPARGEN::ADVIERTEVTOSPAGADOS(QWidget* owner) {
    return warn(owner, ADVVTOSPAGADOS, texts::COMUN("VENCIMIENTO_YA_PAGADO"), true);
}

bool RPARGEN::ADVIERTEBANCOSENEXTRAS(QWidget* owner, std::string_view account) {
    return warn(owner, ADVBANCOSENEXTRAS,
                texts::COMUN("ADVERTENCIA_LA_CUENTA_ES_DE_TESORERIA", account), true);
}

bool RPARGEN::ADVIERTESTOCKNEGATIVO(QWidget* owner, bool several, std::string_view articles) {
    // The caller chooses singular or plural through the flag; the article text is not examined.
    // The articles start on a line of their own below the sentence.
    const std::string text =
        texts::COMUN(several ? "LOS_SIGUIENTES_ARTICULOS_TIENEN" : "EL_SIGUIENTE_ARTICULO_TIENE") +
        " " + texts::COMUN("UN_STOCK_NEGATIVO") + "\r\n" + std::string(articles);
    // Asked for without the option to cancel, unlike the other two warnings: it only informs.
    return warn(owner, ADVSTOCKNEGATIVO, text, false);
}

}  // namespace startup
