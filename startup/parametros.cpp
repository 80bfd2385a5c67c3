/*
 * Moves the company's settings between the stored key/value list and typed fields. LEER loads the
 * list, then the numbering series and the keys of kKeys, and last the fields whose rule depends on
 * others; GRABAR puts everything back into the list before GRABARCOMANDOS writes it. On request
 * GRABAR also carries currency and name to the row of the company list. The numbering methods all
 * reach their series through listOf, which maps a type text to its member.
 */
#include "startup/parametros.h"

#include <filesystem>
#include <system_error>

#include "common/arrays.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/jserver.h"
#include "data/table_batch.h"
#include "platform/os/paths.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "startup/parameter_keys.h"
#include "startup/parameter_tables.h"

namespace startup {

int16_t GDECIMALESGRID = 0;
std::unique_ptr<RPARAMETROS> GPARAMETROS;

namespace {

const std::string kDot = "\xB7";

// Both globals are cleared together, because LEER sets GDECIMALESGRID from the company it loads
// and the value means nothing without it.
const common::ResetRegistration resetParametros([] {
    GPARAMETROS.reset();
    GDECIMALESGRID = 0;
});

}  // namespace

std::string companyListPath() {
    return GCOMUN + "Empresas";
}

// The function captures this and reads PATH only when a table path is needed, so it may be made
// before PATH is constructed, and later changes of PATH take effect. It also ties the source to
// this object's address.
RPARAMETROS::RPARAMETROS()
    : BASEPARAMETROS(12, "_E", std::make_shared<ParamTable>([this] { return PATH; })) {}

RPARAMETROS::RPARAMETROS(std::shared_ptr<ParameterRecordSource> source)
    : BASEPARAMETROS(12, "_E", std::move(source)) {}

namespace {

using Key = ParameterKey<RPARAMETROS>;
using K = ParameterKind;
using P = RPARAMETROS;

// The keys that map straight to a field; the ones whose rule involves other fields are read
// and written by LEER and GRABAR themselves.
const Key kKeys[] = {
    {"PLANTILLA_EMIBAN", &P::PLEMIBAN, K::Trimmed},
    {"PLANTILLA_RECBAN", &P::PLRECBAN, K::Trimmed},
    {"PLANTILLA_EXTBAN", &P::PLEXTBAN, K::Trimmed},
    {"PLANTILLA_TRABAN", &P::PLTRABAN, K::Trimmed},
    {"PLANTILLA_PTEBAN", &P::PLPTEBAN, K::Trimmed},
    {"PLANTILLA_DIRBAN", &P::PLDIRBAN, K::Trimmed},
    {"PLANTILLA_CTABAN", &P::PLCTABAN, K::Trimmed},
    {"PLANTILLA_REMBAN", &P::PLREMBAN, K::Trimmed},
    {"PLANTILLA_EMICON", &P::PLEMICON, K::Trimmed},
    {"PLANTILLA_RECCON", &P::PLRECCON, K::Trimmed},
    {"PTE_APLIC", &P::PTEAPLIC, K::Trimmed},
    {"IVA_DEBE", &P::IVADEBE, K::Trimmed},
    {"IVA_HABER", &P::IVAHABER, K::Trimmed},
    {"PYG", &P::PYG, K::Trimmed},
    {"DIF_CAMBIO", &P::DIFCAMBIO, K::Trimmed},
    {"IRPF_CUENTA", &P::IRPFCUENTA, K::Trimmed},
    {"G_INGRESOS", &P::GINGRESOS, K::Trimmed, 0, "7"},
    {"G_GASTOS", &P::GGASTOS, K::Trimmed, 0, "6"},
    {"CL_VARIOS", &P::CLVARIOS, K::Trimmed},
    {"CL_OCASIONALES", &P::CLOCASIONALES, K::Trimmed},
    {"PR_VARIOS", &P::PRVARIOS, K::Trimmed},
    {"PR_OCASIONALES", &P::PROCASIONALES, K::Trimmed},
    {"FORMCUENTAS", &P::FORMCUENTAS, K::Trimmed},
    {"NO_REDUCE_APUNTES", &P::NOREDUCEAPUNTES, K::Logical},
    {"ID_NOMBRE", &P::IDNOMBRE, K::Trimmed},
    {"ID_COMERCIAL", &P::IDCOMERCIAL, K::Trimmed},
    {"ID_DOMICILIO", &P::IDDOMICILIO, K::Trimmed},
    {"ID_LOCALIDAD", &P::IDLOCALIDAD, K::Trimmed},
    {"ID_PROVINCIA", &P::IDPROVINCIA, K::Trimmed},
    {"ID_COD_POSTAL", &P::IDCOD_POSTAL, K::Trimmed},
    {"ID_AP_CORREOS", &P::IDAP_CORREOS, K::Trimmed},
    {"ID_EMAIL", &P::IDEMAIL, K::Trimmed},
    {"ID_TELEFONO", &P::IDTELEFONO, K::Trimmed},
    {"ID_COLONIA", &P::IDCOLONIA, K::Trimmed},
    {"ID_ESTADO", &P::IDESTADO, K::Trimmed},
    {"ID_NIF", &P::IDNIF, K::Trimmed},
    {"ID_ADMINISTRADOR", &P::IDADMINISTRADOR, K::Trimmed},
    {"IMPALBARANES", &P::IMPALBARANES, K::Trimmed},
    {"IMPALBPLANTILLA", &P::IMPALBPLANTILLA, K::Trimmed},
    {"IMPALBLINEASANTES", &P::IMPALBLINEASANTES, K::Number},
    {"IMPALBLINEASDESPUES", &P::IMPALBLINEASDESPUES, K::Number},
    {"INF_PARENTESIS", &P::INFNEGPARENTESIS, K::Logical},
    {"INF_ERROR", &P::INFERROR, K::Trimmed, 0, "ERROR"},
    {"INF_IMPRIMECEROS", &P::INFIMPRIMECEROS, K::Logical},
    {"VTO_AUTOMATICO", &P::VTOAUTOMATICO, K::Trimmed},
    {"VTO_IRPF_REC", &P::VTOIRPFRECIBIDAS, K::Trimmed, 0, "D=20 M+1 A="},
    {"FECHA_INICIO", &P::FECHAINICIO, K::Date},
    {"FECHA_FINAL", &P::FECHAFINAL, K::Date},
    {"SOLO_LECTURA", &P::SOLOLECTURA, K::Logical},
    {"DEC_CANTIDADES", &P::DECCANTIDADES, K::Number},
    {"PREGUNTA_NOTAS", &P::SIPREGUNTANOTAS, K::Logical},
    {"SIFIJARDECCANT", &P::SIFIJODECCANTIDADES, K::Logical},
    {"FECHANUEVOSALB", &P::FECHANUEVOSALB, K::Number},
    {"INICIALEXP", &P::INICIALEXP, K::Trimmed},
    {"PGC", &P::PGC, K::Trimmed},
};

// The subaccount length in force: 0 and anything above the 12 characters of an account field
// mean the default, 7.
uint16_t accountDigits(double n) {
    // 0 and 13 give 7, while 9 gives 9; a fraction is cut off, so 8.9 gives 8.
    return n <= 0 || n > 12 ? 7 : static_cast<uint16_t>(n);
}

}  // namespace

// When the table cannot be read the list is empty, and the fields take what absent keys give. The
// order of the steps matters: the later rules use ENEUROS, NOIVA and the fields read from kKeys.
RPARAMETROS& RPARAMETROS::LEER() {
    LEERCOMANDOS();
    LEERNUMERACIONES();
    auto stored = [this](std::string_view key) { return rt::allTrim(VALORCOMANDO(key)); };
    readParameterKeys<RPARAMETROS>(*this, kKeys);

    ENEUROS = stored("EN_EUROS") == "E";
    // Tests for the exception, so an absent key gives true; for ENEUROS above, an absent key gives
    // false.
    SIFCONTRECPROV = stored("FEC_CON_REC") != "R";
    NORDENEMITIDAS = stored("EMI_ORDEN") == "F" ? 4 : 2;
    NORDENRECIBIDAS = stored("REC_ORDEN") == "F" ? 4 : 2;
    NOIVA = stored("SI_IVA") == "N";
    // The stored label counts only while NOIVA is set; otherwise the text is fixed.
    ETIIVA = NOIVA ? stored("ETI_IVA") : std::string("IVA");
    // A percentage typed as "15,5" becomes "15.5".
    IRPFPORC = rt::strTran(stored("IRPF_PORCENTAJE"), ",", ".");
    LEERALMACENES();
    GDIGITOSCUENTA = accountDigits(rt::val(stored("DIGITOS_CUENTA")));
    // Comes after readParameterKeys, which fills IDNOMBRE; earlier, the stored name could not be
    // told from a missing one.
    if (IDNOMBRE.empty()) IDNOMBRE = EMPRESA;

    DECIMALES = ENEUROS ? 2 : 0;
    FINIEJE = rt::Date::fromYmd(rt::Date::today().year(), 1, 1);
    GDECIMALESGRID = DECIMALES;
    // An empty text is told apart from "0": in euros an absent key gives 2 decimals, a stored "0"
    // gives none and a stored "4" gives 4.
    DECPRECIOS = stored("DEC_PRECIOS").empty()
                     ? DECIMALES
                     : static_cast<int32_t>(rt::val(stored("DEC_PRECIOS")));

    // Goes through pointers so that each field is replaced in place. GINGRESOS and GGASTOS are not
    // in the list and stay as read.
    for (std::string* account : {&PTEAPLIC, &IVADEBE, &IVAHABER, &PYG, &DIFCAMBIO, &IRPFCUENTA,
                                 &CLVARIOS, &CLOCASIONALES, &PRVARIOS, &PROCASIONALES})
        *account = XCUENTA(*account);

    // The two texts are set as a pair on the strength of PLEMICON alone: when it is empty, a
    // PLRECCON that was read is replaced too.
    if (PLEMICON.empty()) {
        PLEMICON = "Emi. {PLANTILLA} {?COMERCIAL}";
        PLRECCON = "Rec. {PLANTILLA} {?COMERCIAL}";
    }
    return *this;
}

// Up to GRABARCOMANDOS everything happens in memory. If that call throws, DECIMALES and the
// company list keep their old content, though the entries in memory are already changed.
RPARAMETROS& RPARAMETROS::GRABAR(bool lEmpresas) {
    GRABARNUMERACIONES();
    writeParameterKeys<RPARAMETROS>(*this, kKeys);
    // Only "E" reads as euros; another text that reads as what the field holds ("e", written
    // by hand or by another program) is kept as it is.
    const std::string currency = rt::allTrim(VALORCOMANDO("EN_EUROS"));
    // An absent entry is written even when ENEUROS is false, so after a save the currency is
    // stated as "P" rather than implied.
    if (currency.empty() || (currency == "E") != ENEUROS)
        ESCRIBIRCOMANDO("EN_EUROS", ENEUROS ? "E" : "P");
    ESCRIBIRCOMANDO("FEC_CON_REC", SIFCONTRECPROV ? "P" : "R");
    // The default order is stored as an empty text, which leaves no record; LEER turns its absence
    // into 2. A value other than 4 therefore comes back as 2.
    ESCRIBIRCOMANDO("EMI_ORDEN", NORDENEMITIDAS == 4 ? "F" : "");
    ESCRIBIRCOMANDO("REC_ORDEN", NORDENRECIBIDAS == 4 ? "F" : "");
    ESCRIBIRCOMANDO("SI_IVA", NOIVA ? "N" : "S");
    // Cleared while NOIVA is off, in step with LEER, which then ignores the entry.
    ESCRIBIRCOMANDO("ETI_IVA", NOIVA ? ETIIVA : std::string());
    // The percentage is kept only together with an account: with IRPFCUENTA empty it is gone after
    // the next load.
    ESCRIBIRCOMANDO("IRPF_PORCENTAJE", IRPFCUENTA.empty() ? std::string() : IRPFPORC);
    GRABARALMACENES();
    // Brought into range before the comparison, so 0 becomes 7, is stored as an empty text and
    // reads back as 7.
    GDIGITOSCUENTA = accountDigits(GDIGITOSCUENTA);
    ESCRIBIRCOMANDO("DIGITOS_CUENTA",
                    GDIGITOSCUENTA == 7 ? std::string() : std::to_string(GDIGITOSCUENTA));
    // Written even when it equals DECIMALES, so once saved the price decimals no longer follow a
    // change of currency.
    ESCRIBIRCOMANDO("DEC_PRECIOS", std::to_string(DECPRECIOS));
    GRABARCOMANDOS();
    // Brings the field in line with an ENEUROS changed since LEER. GDECIMALESGRID is not touched
    // here.
    DECIMALES = ENEUROS ? 2 : 0;
    if (lEmpresas) updateCompanyList();
    return *this;
}

void RPARAMETROS::LEERALMACENES() {
    AALMACENES.clear();
    // The first character of a piece is the code and the rest the name: "1Central" gives code "1"
    // and name "Central". A piece of one character has an empty name.
    for (const std::string& piece : ADIVPALABRAS(VALORCOMANDO("ALMACENES"), kDot))
        AALMACENES.push_back(
            {piece.size() > 1 ? piece.substr(1) : std::string(), piece.substr(0, 1)});
}

// The reverse of LEERALMACENES, with no mark between code and name. The round trip needs codes of
// exactly one character and names without a middle dot; otherwise the next load divides the text
// at other places.
void RPARAMETROS::GRABARALMACENES() {
    std::string joined;
    for (size_t i = 0; i < AALMACENES.size(); ++i) {
        if (i > 0) joined += kDot;
        joined += AALMACENES[i].codigo + AALMACENES[i].nombre;
    }
    ESCRIBIRCOMANDO("ALMACENES", joined);
}

namespace {

// Runs f over the company list's row of the company, when the list and the row exist.
template <typename F>
void withCompanyRow(uint32_t number, F f) {
    // Does nothing when the list or the row is absent, so f must not be counted on to run.
    const std::filesystem::path file = os::resolve(companyListPath() + ".dbf");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    auto walk = [&](data::JSERVER& server) {
        // Walks the rows in physical order rather than by an index, and stops at the first with
        // the number.
        server.SETORDER(0);
        for (server.GOTOP(); !server.EOF_(); server.SKIP(1))
            if (server.FIELDGET("NUMERO").asNumber() == number) {
                f(server);
                break;
            }
    };
    // A batch that holds the list (a change of chart) makes the update part of it.
    if (data::JSERVER* held = data::TableBatch::holding(os::toWindows(file))) {
        // The batch's own open table is used and left open, since closing it is up to the batch;
        // the table opened below belongs to this function and is closed here.
        walk(*held);
        return;
    }
    data::JSERVER server(os::toWindows(file), std::nullopt, false);
    walk(server);
    server.CLOSE();
}

}  // namespace

void RPARAMETROS::updateCompanyList() const {
    withCompanyRow(NUMEMPRESA, [&](data::JSERVER& list) {
        auto assign = [&](std::string_view field, const std::string& value) {
            // Both sides are trimmed because the table pads its texts; without that, a short name
            // would look changed at each save and be written again.
            if (rt::allTrim(list.FIELDGET(field).asString()) != rt::allTrim(value))
                list.FIELDPUT(field, rt::Value(value));
        };
        assign("MONEDA", ENEUROS ? "E" : "P");
        // A name the list has is never replaced by an empty one.
        if (!rt::allTrim(EMPRESA).empty()) assign("NOMBRE", EMPRESA);
    });
}

// Numbering series.

SeriesList* RPARAMETROS::listOf(std::string_view type) {
    // The mapping is written once, in the const overload, so the two cannot drift apart. The cast
    // is allowed because this object is not const.
    return const_cast<SeriesList*>(std::as_const(*this).listOf(type));
}

// Null for a type it does not know, and several callers dereference the result unchecked. A type
// added to numberingTypes therefore needs its branch here too.
const SeriesList* RPARAMETROS::listOf(std::string_view type) const {
    if (type == "EMI") return &PLNUMEMI;
    if (type == "REC") return &PLNUMREC;
    if (type == "EXT") return &PLNUMEXT;
    if (type == "ALBEMI") return &PLNUMALBEMI;
    if (type == "ALBREC") return &PLNUMALBREC;
    if (type == "ALBPRE") return &PLNUMALBPRE;
    if (type == "ALBPED") return &PLNUMALBPED;
    if (type == "ALBPEDE") return &PLNUMALBPEDE;
    if (type == "ALBINV") return &PLNUMALBINV;
    return nullptr;
}

void RPARAMETROS::LEERNUMERACIONES() {
    for (const NumberingType& t : numberingTypes()) {
        SeriesList& list = *listOf(t.type);
        // Emptied first, so that a second LEER on the same object starts from nothing instead of
        // from the series of the first.
        list.clear();
        LEERNUM0(*this, list, t.type, t.defaultTemplate);
    }
}

// Puts the series into the in-memory list only; GRABAR calls it before GRABARCOMANDOS so that they
// reach the table.
void RPARAMETROS::GRABARNUMERACIONES() {
    for (const NumberingType& t : numberingTypes())
        GRABARNUM0(*this, *listOf(t.type), t.type);
}

// The type has to be one listOf knows. The methods below fix it: PLEMITIDAS("A") looks for code
// "A" in the EMI series.
std::string RPARAMETROS::templateOf(std::string_view type, std::string_view code) const {
    return PLANTILLA(*listOf(type), code);
}

std::string RPARAMETROS::PLEMITIDAS(std::string_view code) const {
    return templateOf("EMI", code);
}
std::string RPARAMETROS::PLRECIBIDAS(std::string_view code) const {
    return templateOf("REC", code);
}
std::string RPARAMETROS::PLEXTRAS(std::string_view code) const {
    return templateOf("EXT", code);
}
std::string RPARAMETROS::PLALBEMITIDAS(std::string_view code) const {
    return templateOf("ALBEMI", code);
}
std::string RPARAMETROS::PLALBRECIBIDAS(std::string_view code) const {
    return templateOf("ALBREC", code);
}
std::string RPARAMETROS::PLALBPRESUPUESTOS(std::string_view code) const {
    return templateOf("ALBPRE", code);
}
std::string RPARAMETROS::PLALBPEDIDOS(std::string_view code) const {
    return templateOf("ALBPED", code);
}
std::string RPARAMETROS::PLALBPEDIDOSE(std::string_view code) const {
    return templateOf("ALBPEDE", code);
}
std::string RPARAMETROS::PLALBINVENTARIOS(std::string_view code) const {
    return templateOf("ALBINV", code);
}

std::string RPARAMETROS::TIPONUMDEFECTO(int nTable) const {
    const NumberingType* t = numberingTypeOfTable(nTable);
    // A table number without a numbering type gives "0" instead of failing.
    return t ? defaultSeriesCode(*listOf(t->type)) : std::string("0");
}

// The pointer leads into this object: what a caller changes through it goes out with the next
// GRABAR.
SeriesList* RPARAMETROS::DAMEPLANTILLAS(int nTable) {
    const NumberingType* t = numberingTypeOfTable(nTable);
    return t ? listOf(t->type) : nullptr;
}

// Codes come in the order of the series, and a table without numbering gives an empty list.
std::vector<std::string> RPARAMETROS::DAMENUMS(int nTable) {
    std::vector<std::string> out;
    if (const SeriesList* list = DAMEPLANTILLAS(nTable))
        for (const NumberingSeries& s : *list)
            out.push_back(s.codigo);
    return out;
}

std::optional<SeriesList> RPARAMETROS::PLCOMPLETA(int nTable) {
    const SeriesList* list = DAMEPLANTILLAS(nTable);
    return list ? completeSeriesList(*list, nTable) : std::nullopt;
}

RPARAMETROS& RPARAMETROS::PLGRABADB(int nTable, const rt::Value& rows) {
    // The rows replace the whole series, so one missing from them is dropped. The GRABAR that
    // follows saves all the settings, not just the series, and runs even when the table number has
    // no numbering type.
    if (SeriesList* list = DAMEPLANTILLAS(nTable)) *list = seriesFromRows(rows);
    return GRABAR();
}

}  // namespace startup
