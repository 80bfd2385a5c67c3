#include "startup/pargen.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/arrays.h"
#include "common/cipher.h"
#include "common/files.h"
#include "common/lists.h"
#include "common/numbers.h"
#include "common/services.h"
#include "data/globals.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "startup/list_look.h"
#include "startup/parameter_tables.h"

namespace startup {

std::unique_ptr<RPARGEN> GPARGEN;
std::string GIMPEXPOR;
int32_t GAJUSTEIMPRESIONANCHO = 0;
int32_t GAJUSTEIMPRESIONALTO = 0;
int32_t GREFRESCORED = 0;

namespace {

const std::string kDot = "\xB7";
constexpr size_t kUsersPiece = 400;
constexpr const char* kUsersKey = "SEGCOPDATOS";
// The registry tables whose records carry marks, in registry order.
constexpr int kMarkedTables[] = {2, 4, 7, 9, 13, 14, 28, 30, 31, 33, 40, 47};

std::string& defaultPassword() {
    static std::string password;
    return password;
}

const common::ResetRegistration resetPargen([] {
    GPARGEN.reset();
    GIMPEXPOR.clear();
    GAJUSTEIMPRESIONANCHO = GAJUSTEIMPRESIONALTO = GREFRESCORED = 0;
    defaultPassword().clear();
});

std::string comun(std::string_view key) {
    return common::translator().text("COMUN", key);
}

std::string number(int64_t n) {
    return std::to_string(n);
}

int64_t numberOf(std::string_view text) {
    return static_cast<int64_t>(rt::val(text));
}

std::string markKey(std::string_view table, char letter) {
    return "MARCA_" + std::string(table) + "_" + std::string(1, letter);
}

std::string usersKey(size_t piece) {
    return piece == 0 ? std::string(kUsersKey) : kUsersKey + std::to_string(piece);
}

// The separators of the run time and of the number routines follow the decimal sign.
void applySeparators(const std::string& decimalSign) {
    GSIGNODECIMAL = decimalSign;
    GSIGNOMILES = decimalSign == "," ? "." : ",";
    rt::settings().thousandSep = GSIGNOMILES[0];
    rt::settings().decimalSep = GSIGNODECIMAL.empty() ? '.' : GSIGNODECIMAL[0];
}

}  // namespace

void setDefaultPargenPassword(std::string password) {
    defaultPassword() = std::move(password);
}

RPARGEN::RPARGEN() : RPARGEN(std::make_shared<PargenTable>()) {}

RPARGEN::RPARGEN(std::shared_ptr<ParameterRecordSource> source)
    : BASEPARAMETROS(0, "_G", std::move(source)) {}

uint32_t RPARGEN::LEERFONDO(std::string_view key, uint32_t defaultColour) const {
    const int64_t n = numberOf(VALORCOMANDO(key));
    return n == 0 ? defaultColour : static_cast<uint32_t>(n);
}

RPARGEN& RPARGEN::LEER() {
    // A read-only table is taken for an installation copied from a CD: every file under the
    // root gets its write permission back before anything is read.
    const std::filesystem::path table = os::resolve(GCOMUN + "pargen.dbf");
    std::error_code ec;
    if (std::filesystem::exists(table, ec) && os::isReadOnly(table)) {
        std::string root = GRAIZ;
        if (!root.empty() && (root.back() == '\\' || root.back() == '/')) root.pop_back();
        QUITAPROTECCIONDIR(root.empty() ? "." : root);
    }

    const bool loaded = LEERCOMANDOS();
    auto text = [this](std::string_view key, std::string_view fallback = {}) {
        std::string v = VALORCOMANDO(key);
        return v.empty() ? std::string(fallback) : v;
    };
    auto sFlag = [this](std::string_view key) { return VALORCOMANDOS(key); };
    auto nFlag = [this](std::string_view key) { return VALORCOMANDON(key); };
    auto warning = [this](std::string_view key) {
        const std::string v = VALORCOMANDO(key);
        return v.empty() || v == "S";
    };
    // Numbers whose default applies only to an empty text; other text reads as its value.
    auto count = [this](std::string_view key, int64_t fallback) {
        const std::string v = VALORCOMANDO(key);
        return v.empty() ? fallback : numberOf(v);
    };

    PASS = loaded ? VALORCOMANDO("PASS") : defaultPassword();
    SIGLO = sFlag("SIGLO");
    DESTINOCS = text("DESTINO_CS", "A:\\");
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
    FONDOPUNTEADOS = LEERFONDO("FONDO_PUNTEADOS", RGB(241, 245, 241));
    FONDODEXTRAS = LEERFONDO("FONDO_DEXTRAS", RGB(244, 255, 255));
    FONDODEMITIDAS = LEERFONDO("FONDO_DEMITIDAS", RGB(255, 255, 223));
    FONDODRECIBIDAS = LEERFONDO("FONDO_DRECIBIDAS", RGB(255, 230, 230));
    FONDODTESORERIA = LEERFONDO("FONDO_DTESORERIA", RGB(217, 235, 255));
    FONDODCOMPENSACION = LEERFONDO("FONDO_DCOMPENSACION", RGB(194, 196, 228));
    FONDODREMESAS = LEERFONDO("FONDO_DREMESAS", RGB(255, 200, 145));
    FONDOPTECOBRAR = LEERFONDO("FONDO_PTECOBRAR", 0);
    FONDOPTEPAGAR = LEERFONDO("FONDO_PTEPAGAR", 0);
    LEERMARCAS();
    LEERDIASIVA();
    SIFACTURACION = nFlag("SIFACTURACION");
    SIANALITICA = sFlag("SIANALITICA");
    FACTNUEPAGOS = sFlag("FACTNUEPAGOS");
    PREGENTSUCESIVAS = nFlag("PREGENTSUCESIVAS");
    BUSQRAPCLPR = nFlag("BUSQRAPCLPR");
    SITESPLANTINI = nFlag("SITESPLANTINI");
    SIEXTPLANTINI = nFlag("SIEXTPLANTINI");
    SIIAEMITIDAS = sFlag("SIIAEMITIDAS");
    SIIARECIBIDAS = sFlag("SIIARECIBIDAS");
    SIIAEXTRAS = sFlag("SIIAEXTRAS");
    SIIATESORERIA = sFlag("SIIATESORERIA");
    SIIAALBEMI = sFlag("SIIAALBEMI");
    SIIAALBREC = sFlag("SIIAALBREC");
    SIIAALBPRE = sFlag("SIIAALBPRE");
    SIIAALBPED = sFlag("SIIAALBPED");
    SIIAALBPEDE = sFlag("SIIAALBPEDE");
    SIMINUSCULAS = sFlag("SIMINUSCULAS");
    RECNUEFECHA = sFlag("RECNUEFECHA");
    ERVENCIMIENTOS = sFlag("ERVENCIMIENTOS");

    MONEDA0 = text("MONEDA0", comun("PESETAS"));
    MONEDA2 = text("MONEDA2", comun("EUROS"));
    const std::string rate = VALORCOMANDO("CAMBIO02");
    CAMBIO02 = rate.empty() ? 166.386 : rt::val(rt::strTran(rate, ",", "."));
    MONEDAS(MONEDA0, MONEDA2, CAMBIO02);
    SIMBOLO0 = text("SIMBOLO0", "Pts");
    SIMBOLO2 = text("SIMBOLO2", "\x80");

    SIGNODECIMAL = text("SIGNODECIMAL", ",");
    applySeparators(SIGNODECIMAL);

    ADVVTOSPAGADOS = warning("ADVVTOSPAGADOS");
    ADVBANCOSENEXTRAS = warning("ADVBANCOSENEXTRAS");
    ADVSTOCKNEGATIVO = warning("ADVSTOCKNEGATIVO");
    CSDIARIAS = static_cast<int16_t>(count("CSDIARIAS", 3));
    CSSEMANALES = static_cast<int16_t>(count("CSSEMANALES", 3));
    CSMENSUALES = static_cast<int16_t>(count("CSMENSUALES", 3));
    CSANUALES = static_cast<int16_t>(count("CSANUALES", 3));
    RESRAPIDOS = static_cast<int16_t>(count("RESRAPIDOS", 5));
    PARAMCONTROL = VALORCOMANDO("PARAMCONTROL");
    BANDAS = VALORCOMANDO("BANDAS");
    SIBANDAPRINCIPAL = nFlag("SIBANDAPRINCIPAL");

    DLVCONFDEFECTO& look = listLook();
    look.PORDEFECTO();
    auto colour = [&](std::string_view key, uint32_t& field) {
        if (const std::string v = VALORCOMANDO(key); !v.empty())
            field = static_cast<uint32_t>(numberOf(v));
    };
    auto size = [&](std::string_view key, int32_t& field) {
        if (const std::string v = VALORCOMANDO(key); !v.empty())
            field = static_cast<int32_t>(numberOf(v));
    };
    auto flag = [&](std::string_view key, bool& field) {
        if (const std::string v = VALORCOMANDO(key); !v.empty()) field = v == "S";
    };
    colour("DLVCOLORTEXTO", look.COLORTEXTO);
    colour("DLVCOLORFONDO", look.COLORFONDO);
    colour("DLVCOLORNUMNEGAT", look.COLORNUMEROSNEGATIVOS);
    colour("DLVCOLORTEXTOCA", look.COLORTEXTOCA);
    colour("DLVCOLORFONDOCA", look.COLORFONDOCA);
    colour("DLVCOLORTEXTOH", look.COLORTEXTOH);
    colour("DLVCOLORFONDOH", look.COLORFONDOH);
    colour("DLVCOLORRECUADROH", look.COLORRECUADROH);
    if (const std::string v = VALORCOMANDO("DLVTIPOLETRA"); !v.empty()) look.TIPOLETRA = v;
    size("DLVTAMLETRA", look.TAMLETRA);
    flag("DLVNEGRITA", look.SINEGRITA);
    flag("DLVCURSIVA", look.SICURSIVA);
    flag("DLVBUSCAARRIBA", look.SIBUSCAARRIBA);
    flag("DLVGRABARAUTOMATICO", look.SIGRABARAUTOMATICO);
    size("DLVALTURALINEA", look.ALTURALINEA);
    flag("DLVSIICOCONF", look.SIICOCONFIGURACION);

    TRADUCCION = VALORCOMANDO("TRADUCCION");
    SIAUTOASIENTO = sFlag("SIAUTOASIENTO");
    rt::settings().century = SIGLO;
    NPREFORMATO = static_cast<int32_t>(numberOf(VALORCOMANDO("PREFORMATO")));
    NPREFORMATONV = static_cast<int32_t>(numberOf(VALORCOMANDO("PREFORMATONV")));
    NAJUSTEIMPRESIONANCHO = static_cast<int32_t>(count("AJIMPANCHO", 100));
    GAJUSTEIMPRESIONANCHO = NAJUSTEIMPRESIONANCHO;
    NAJUSTEIMPRESIONALTO = static_cast<int32_t>(numberOf(VALORCOMANDO("AJIMPALTO")));
    GAJUSTEIMPRESIONALTO = NAJUSTEIMPRESIONALTO;
    LEEROTRASAPLICACIONES();
    LEERDECLTERCEROS();
    LEEUSUARIOS();
    SILOGRED = sFlag("SILOGRED");
    NREFRESCORED = static_cast<int32_t>(count("REFRESCORED", 5));
    GREFRESCORED = NREFRESCORED;
    SIMENSCANCELAR = nFlag("SIMENSCANCELAR");
    return *this;
}

RPARGEN& RPARGEN::GRABAR() {
    auto put = [this](std::string_view key, const std::string& value) {
        ESCRIBIRCOMANDO(key, value);
    };
    auto flag = [this](std::string_view key, bool value) { ESCRIBIRCOMANDOL(key, value); };
    // A warning that is on is no entry at all.
    auto warning = [this](std::string_view key, bool on) { ESCRIBIRCOMANDO(key, on ? "" : "N"); };

    put("PASS", PASS);
    flag("SIGLO", SIGLO);
    put("DESTINO_CS", DESTINOCS);
    put("FONDO_GREEN", number(FONDOGREEN));
    put("FONDO_RED", number(FONDORED));
    put("FONDO_BLUE", number(FONDOBLUE));
    put("IMP_EXPOR", rt::rTrim(GIMPEXPOR));
    put("FONDO_PUNTEADOS", number(FONDOPUNTEADOS));
    put("FONDO_DEXTRAS", number(FONDODEXTRAS));
    put("FONDO_DEMITIDAS", number(FONDODEMITIDAS));
    put("FONDO_DRECIBIDAS", number(FONDODRECIBIDAS));
    put("FONDO_DTESORERIA", number(FONDODTESORERIA));
    put("FONDO_DCOMPENSACION", number(FONDODCOMPENSACION));
    put("FONDO_DREMESAS", number(FONDODREMESAS));
    put("FONDO_PTECOBRAR", number(FONDOPTECOBRAR));
    put("FONDO_PTEPAGAR", number(FONDOPTEPAGAR));
    GRABARMARCAS();
    std::string days;
    for (int d : DIASIVA)
        days += rt::strZero(d, 2);
    put("DIASIVA", days);
    flag("FACTNUEPAGOS", FACTNUEPAGOS);
    flag("PREGENTSUCESIVAS", PREGENTSUCESIVAS);
    flag("BUSQRAPCLPR", BUSQRAPCLPR);
    flag("SITESPLANTINI", SITESPLANTINI);
    flag("SIEXTPLANTINI", SIEXTPLANTINI);
    flag("SIIAEMITIDAS", SIIAEMITIDAS);
    flag("SIIARECIBIDAS", SIIARECIBIDAS);
    flag("SIIAEXTRAS", SIIAEXTRAS);
    flag("SIIATESORERIA", SIIATESORERIA);
    flag("SIIAALBEMI", SIIAALBEMI);
    flag("SIIAALBREC", SIIAALBREC);
    flag("SIIAALBPRE", SIIAALBPRE);
    flag("SIIAALBPED", SIIAALBPED);
    flag("SIIAALBPEDE", SIIAALBPEDE);
    flag("RECNUEFECHA", RECNUEFECHA);
    flag("ERVENCIMIENTOS", ERVENCIMIENTOS);
    put("MONEDA0", MONEDA0);
    put("MONEDA2", MONEDA2);
    put("CAMBIO02", NTRIMINTERNO(CAMBIO02));
    put("SIMBOLO0", SIMBOLO0);
    put("SIMBOLO2", SIMBOLO2);
    MONEDAS(MONEDA0, MONEDA2, CAMBIO02);
    put("SIGNODECIMAL", SIGNODECIMAL);
    applySeparators(SIGNODECIMAL);
    warning("ADVVTOSPAGADOS", ADVVTOSPAGADOS);
    warning("ADVBANCOSENEXTRAS", ADVBANCOSENEXTRAS);
    warning("ADVSTOCKNEGATIVO", ADVSTOCKNEGATIVO);
    put("CSDIARIAS", number(CSDIARIAS));
    put("CSSEMANALES", number(CSSEMANALES));
    put("CSMENSUALES", number(CSMENSUALES));
    put("CSANUALES", number(CSANUALES));
    put("RESRAPIDOS", number(RESRAPIDOS));
    put("PARAMCONTROL", PARAMCONTROL);
    flag("SIFACTURACION", SIFACTURACION);
    flag("SIANALITICA", SIANALITICA);
    put("BANDAS", BANDAS);
    flag("SIBANDAPRINCIPAL", SIBANDAPRINCIPAL);
    flag("SIAUTOASIENTO", SIAUTOASIENTO);
    flag("SIMINUSCULAS", SIMINUSCULAS);
    const DLVCONFDEFECTO& look = listLook();
    put("DLVCOLORTEXTO", number(look.COLORTEXTO));
    put("DLVCOLORFONDO", number(look.COLORFONDO));
    put("DLVCOLORNUMNEGAT", number(look.COLORNUMEROSNEGATIVOS));
    put("DLVCOLORTEXTOCA", number(look.COLORTEXTOCA));
    put("DLVCOLORFONDOCA", number(look.COLORFONDOCA));
    put("DLVCOLORTEXTOH", number(look.COLORTEXTOH));
    put("DLVCOLORFONDOH", number(look.COLORFONDOH));
    put("DLVCOLORRECUADROH", number(look.COLORRECUADROH));
    put("DLVTIPOLETRA", look.TIPOLETRA);
    put("DLVTAMLETRA", number(look.TAMLETRA));
    flag("DLVNEGRITA", look.SINEGRITA);
    flag("DLVCURSIVA", look.SICURSIVA);
    flag("DLVBUSCAARRIBA", look.SIBUSCAARRIBA);
    flag("DLVGRABARAUTOMATICO", look.SIGRABARAUTOMATICO);
    put("DLVALTURALINEA", number(look.ALTURALINEA));
    flag("DLVSIICOCONF", look.SIICOCONFIGURACION);
    put("PREFORMATO", number(NPREFORMATO));
    put("PREFORMATONV", number(NPREFORMATONV));
    put("AJIMPANCHO", number(NAJUSTEIMPRESIONANCHO));
    put("AJIMPALTO", number(NAJUSTEIMPRESIONALTO));
    GRABAROTRASAPLICACIONES();
    GRABARDECLTERCEROS();
    GRABAUSUARIOS();
    flag("SILOGRED", SILOGRED);
    put("REFRESCORED", number(NREFRESCORED));
    flag("SIMENSCANCELAR", SIMENSCANCELAR);
    GRABARCOMANDOS();
    return *this;
}

// Marks.

void RPARGEN::LEERMARCAS() {
    MARCAS.clear();
    for (int table : kMarkedTables)
        LEERMARCASTIPO(CLAVESEGUNDBF(table));
    const bool hasPendingReview = std::any_of(MARCAS.begin(), MARCAS.end(), [](const Marca& m) {
        return m.tabla == "BAN" && m.letra == "X";
    });
    if (hasPendingReview) return;
    uint32_t colour = RGB(187, 233, 255);
    if (const std::string stored = VALORCOMANDO("FONDO_ERRORES"); !stored.empty()) {
        colour = static_cast<uint32_t>(numberOf(stored));
        ESCRIBIRCOMANDO("FONDO_ERRORES", "");
    }
    MARCAS.push_back({"BAN", "X", comun("PENDIENTE_REVISAR"), colour});
}

void RPARGEN::LEERMARCASTIPO(std::string_view tableCode) {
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
    for (const Marca& m : MARCAS)
        ESCRIBIRCOMANDO(markKey(m.tabla, m.letra.empty() ? ' ' : m.letra[0]),
                        rt::strTran(m.nombre, kDot, ".") + kDot + number(m.color));
}

// VAT days.

void RPARGEN::LEERDIASIVA() {
    const std::string days = VALORCOMANDO("DIASIVA");
    const size_t n = days.size();
    NTIPOIVA = n == 24 ? 12 : n == 12 ? 6 : 4;
    DIASIVA.assign(static_cast<size_t>(NTIPOIVA), 25);
    if (n != 2 * static_cast<size_t>(NTIPOIVA)) return;
    for (size_t i = 0; i < DIASIVA.size(); ++i) {
        const int64_t day = numberOf(days.substr(2 * i, 2));
        if (day >= 1 && day <= 31) DIASIVA[i] = static_cast<int>(day);
    }
}

// Other applications.

void RPARGEN::LEEROTRASAPLICACIONES() {
    OTRASAPLICACIONES.assign(50, {});
    for (size_t i = 1; i <= 50; ++i) {
        const std::vector<std::string> parts =
            ADIVPALABRAS(VALORCOMANDO("OTRAS_" + number(static_cast<int64_t>(i))), kDot);
        if (parts.size() != 2) continue;
        OtraAplicacion app{rt::rTrim(parts[0]), rt::rTrim(parts[1])};
        if (!app.nombre.empty() && !app.comando.empty()) OTRASAPLICACIONES[i - 1] = app;
    }
}

void RPARGEN::GRABAROTRASAPLICACIONES() {
    for (size_t i = 1; i <= 50; ++i) {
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
    if (keys[0].empty()) keys[0] = comun("NO_DECLARABLE");
    if (keys[1].empty()) keys[1] = comun("DECLARACION_NORMAL");
}
}  // namespace

void RPARGEN::LEERDECLTERCEROS() {
    DECLTERCEROS.assign(10, {});
    for (size_t i = 1; i <= 10; ++i)
        DECLTERCEROS[i - 1] = VALORCOMANDO("DECLTERC_" + number(static_cast<int64_t>(i)));
    nameFirstDeclarationKeys(DECLTERCEROS);
}

void RPARGEN::GRABARDECLTERCEROS() {
    DECLTERCEROS.resize(10);
    nameFirstDeclarationKeys(DECLTERCEROS);
    for (size_t i = 1; i <= 10; ++i)
        ESCRIBIRCOMANDO("DECLTERC_" + number(static_cast<int64_t>(i)), DECLTERCEROS[i - 1]);
}

// Users.

std::string RPARGEN::usersText() const {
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
    for (size_t piece = 0;; ++piece) {
        const std::string value = VALORCOMANDO(usersKey(piece));
        if (value.empty()) break;
        joined += DESENCRIPTA(value, ROTULODLL());
    }
    usersReadText_ = joined;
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
        ESCRIBIRCOMANDO(kUsersKey, "");
        return;
    }
    size_t piece = 0;
    for (size_t from = 0; from < joined.size(); from += kUsersPiece)
        ESCRIBIRCOMANDO(usersKey(piece++),
                        ENCRIPTA(std::string_view(joined).substr(from, kUsersPiece), ROTULODLL()));
    for (; !VALORCOMANDO(usersKey(piece)).empty(); ++piece)
        ESCRIBIRCOMANDO(usersKey(piece), "");
    usersReadText_ = joined;
}

// Warnings.

bool RPARGEN::warn(QWidget* owner, bool& flag, const std::string& text, bool canCancel) {
    if (!flag) return false;
    const gui::WarningAnswer answer = gui::dialogs().warning(owner, text, canCancel);
    if (answer.dontShowAgain) {
        flag = false;
        GRABAR();
    }
    return answer.cancelled;
}

bool RPARGEN::ADVIERTEVTOSPAGADOS(QWidget* owner) {
    return warn(owner, ADVVTOSPAGADOS, comun("VENCIMIENTO_YA_PAGADO"), true);
}

bool RPARGEN::ADVIERTEBANCOSENEXTRAS(QWidget* owner, std::string_view account) {
    return warn(owner, ADVBANCOSENEXTRAS,
                rt::strTran(comun("ADVERTENCIA_LA_CUENTA_ES_DE_TESORERIA"), "%1", account), true);
}

bool RPARGEN::ADVIERTESTOCKNEGATIVO(QWidget* owner, bool several, std::string_view articles) {
    const std::string text =
        comun(several ? "LOS_SIGUIENTES_ARTICULOS_TIENEN" : "EL_SIGUIENTE_ARTICULO_TIENE") + " " +
        comun("UN_STOCK_NEGATIVO") + "\r\n" + std::string(articles);
    return warn(owner, ADVSTOCKNEGATIVO, text, false);
}

}  // namespace startup
