#include "startup/parametros.h"

#include <filesystem>
#include <system_error>

#include "common/arrays.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/jserver.h"
#include "platform/os/paths.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "startup/parameter_tables.h"

namespace startup {

int16_t GDECIMALESGRID = 0;
std::unique_ptr<RPARAMETROS> GPARAMETROS;

namespace {

const std::string kDot = "\xB7";

const common::ResetRegistration resetParametros([] {
    GPARAMETROS.reset();
    GDECIMALESGRID = 0;
});

std::string digits(int64_t n) {
    return std::to_string(n);
}

}  // namespace

std::string companyListPath() {
    return GCOMUN + "Empresas";
}

RPARAMETROS::RPARAMETROS()
    : BASEPARAMETROS(12, "_E", std::make_shared<ParamTable>([this] { return PATH; })) {}

RPARAMETROS::RPARAMETROS(std::shared_ptr<ParameterRecordSource> source)
    : BASEPARAMETROS(12, "_E", std::move(source)) {}

RPARAMETROS& RPARAMETROS::LEER() {
    LEERCOMANDOS();
    LEERNUMERACIONES();
    auto stored = [this](std::string_view key) { return rt::allTrim(VALORCOMANDO(key)); };
    auto logical = [this](std::string_view key) { return VALORCOMANDO(key) == "S"; };
    auto number = [&](std::string_view key) { return static_cast<int32_t>(rt::val(stored(key))); };

    PLEMIBAN = stored("PLANTILLA_EMIBAN");
    PLRECBAN = stored("PLANTILLA_RECBAN");
    PLEXTBAN = stored("PLANTILLA_EXTBAN");
    PLTRABAN = stored("PLANTILLA_TRABAN");
    PLPTEBAN = stored("PLANTILLA_PTEBAN");
    PLDIRBAN = stored("PLANTILLA_DIRBAN");
    PLCTABAN = stored("PLANTILLA_CTABAN");
    PLREMBAN = stored("PLANTILLA_REMBAN");
    PLEMICON = stored("PLANTILLA_EMICON");
    PLRECCON = stored("PLANTILLA_RECCON");
    ENEUROS = stored("EN_EUROS") == "E";
    PTEAPLIC = stored("PTE_APLIC");
    IVADEBE = stored("IVA_DEBE");
    IVAHABER = stored("IVA_HABER");
    PYG = stored("PYG");
    DIFCAMBIO = stored("DIF_CAMBIO");
    SIFCONTRECPROV = stored("FEC_CON_REC") != "R";
    NORDENEMITIDAS = stored("EMI_ORDEN") == "F" ? 4 : 2;
    NORDENRECIBIDAS = stored("REC_ORDEN") == "F" ? 4 : 2;
    NOIVA = stored("SI_IVA") == "N";
    ETIIVA = NOIVA ? stored("ETI_IVA") : std::string("IVA");
    IRPFCUENTA = stored("IRPF_CUENTA");
    IRPFPORC = rt::strTran(stored("IRPF_PORCENTAJE"), ",", ".");
    GINGRESOS = stored("G_INGRESOS");
    GGASTOS = stored("G_GASTOS");
    CLVARIOS = stored("CL_VARIOS");
    CLOCASIONALES = stored("CL_OCASIONALES");
    PRVARIOS = stored("PR_VARIOS");
    PROCASIONALES = stored("PR_OCASIONALES");
    FORMCUENTAS = stored("FORMCUENTAS");
    NOREDUCEAPUNTES = logical("NO_REDUCE_APUNTES");
    IDNOMBRE = stored("ID_NOMBRE");
    IDCOMERCIAL = stored("ID_COMERCIAL");
    IDDOMICILIO = stored("ID_DOMICILIO");
    IDLOCALIDAD = stored("ID_LOCALIDAD");
    IDPROVINCIA = stored("ID_PROVINCIA");
    IDCOD_POSTAL = stored("ID_COD_POSTAL");
    IDAP_CORREOS = stored("ID_AP_CORREOS");
    IDEMAIL = stored("ID_EMAIL");
    IDTELEFONO = stored("ID_TELEFONO");
    IDCOLONIA = stored("ID_COLONIA");
    IDESTADO = stored("ID_ESTADO");
    IDNIF = stored("ID_NIF");
    IDADMINISTRADOR = stored("ID_ADMINISTRADOR");
    IMPALBARANES = stored("IMPALBARANES");
    IMPALBPLANTILLA = stored("IMPALBPLANTILLA");
    IMPALBLINEASANTES = number("IMPALBLINEASANTES");
    IMPALBLINEASDESPUES = number("IMPALBLINEASDESPUES");
    LEERALMACENES();
    INFNEGPARENTESIS = logical("INF_PARENTESIS");
    INFERROR = stored("INF_ERROR");
    INFIMPRIMECEROS = logical("INF_IMPRIMECEROS");
    VTOAUTOMATICO = stored("VTO_AUTOMATICO");
    VTOIRPFRECIBIDAS = stored("VTO_IRPF_REC");
    if (VTOIRPFRECIBIDAS.empty()) VTOIRPFRECIBIDAS = "D=20 M+1 A=";
    FECHAINICIO = rt::ctod(stored("FECHA_INICIO"));
    FECHAFINAL = rt::ctod(stored("FECHA_FINAL"));
    SOLOLECTURA = logical("SOLO_LECTURA");
    // A negative count would make every account code absurdly long: it counts as unset.
    const int32_t accountDigits = number("DIGITOS_CUENTA");
    GDIGITOSCUENTA = static_cast<uint16_t>(accountDigits <= 0 ? 7 : accountDigits);

    if (INFERROR.empty()) INFERROR = "ERROR";
    if (GINGRESOS.empty()) GINGRESOS = "7";
    if (GGASTOS.empty()) GGASTOS = "6";
    if (EMPRESA.empty()) EMPRESA = nameInCompanyList();
    if (IDNOMBRE.empty()) IDNOMBRE = EMPRESA;

    DECIMALES = ENEUROS ? 2 : 0;
    FINIEJE = rt::Date::fromYmd(rt::Date::today().year(), 1, 1);
    GDECIMALESGRID = DECIMALES;

    DECPRECIOS = stored("DEC_PRECIOS").empty() ? DECIMALES : number("DEC_PRECIOS");
    DECCANTIDADES = number("DEC_CANTIDADES");
    SIPREGUNTANOTAS = logical("PREGUNTA_NOTAS");
    SIFIJODECCANTIDADES = logical("SIFIJARDECCANT");
    FECHANUEVOSALB = number("FECHANUEVOSALB");
    INICIALEXP = stored("INICIALEXP");

    for (std::string* account : {&PTEAPLIC, &IVADEBE, &IVAHABER, &PYG, &DIFCAMBIO, &IRPFCUENTA,
                                 &CLVARIOS, &CLOCASIONALES, &PRVARIOS, &PROCASIONALES})
        *account = XCUENTA(*account);

    PGC = stored("PGC");
    if (PLEMICON.empty()) {
        PLEMICON = "Emi. {PLANTILLA} {?COMERCIAL}";
        PLRECCON = "Rec. {PLANTILLA} {?COMERCIAL}";
    }
    return *this;
}

void RPARAMETROS::writeLogical(std::string_view key, bool value) {
    // A text the suite's other programs wrote ("s", "n") that still reads as the value is left
    // as they wrote it.
    const std::string stored = VALORCOMANDO(key);
    if (!stored.empty() && (stored == "S") == value) return;
    ESCRIBIRCOMANDOL(key, value);
}

RPARAMETROS& RPARAMETROS::GRABAR(bool lEmpresas) {
    GRABARNUMERACIONES();
    auto put = [this](std::string_view key, const std::string& value) {
        ESCRIBIRCOMANDO(key, value);
    };
    put("PLANTILLA_EMIBAN", PLEMIBAN);
    put("PLANTILLA_RECBAN", PLRECBAN);
    put("PLANTILLA_EXTBAN", PLEXTBAN);
    put("PLANTILLA_TRABAN", PLTRABAN);
    put("PLANTILLA_PTEBAN", PLPTEBAN);
    put("PLANTILLA_DIRBAN", PLDIRBAN);
    put("PLANTILLA_CTABAN", PLCTABAN);
    put("PLANTILLA_REMBAN", PLREMBAN);
    put("PLANTILLA_EMICON", PLEMICON);
    put("PLANTILLA_RECCON", PLRECCON);
    // Only "E" reads as euros; another text that reads as what the field holds ("e", written
    // by hand or by another program) is kept as it is.
    const std::string currency = rt::allTrim(VALORCOMANDO("EN_EUROS"));
    if (currency.empty() || (currency == "E") != ENEUROS) put("EN_EUROS", ENEUROS ? "E" : "P");
    put("PTE_APLIC", PTEAPLIC);
    put("IVA_DEBE", IVADEBE);
    put("IVA_HABER", IVAHABER);
    put("PYG", PYG);
    put("DIF_CAMBIO", DIFCAMBIO);
    put("FEC_CON_REC", SIFCONTRECPROV ? "P" : "R");
    put("EMI_ORDEN", NORDENEMITIDAS == 4 ? "F" : "");
    put("REC_ORDEN", NORDENRECIBIDAS == 4 ? "F" : "");
    put("SI_IVA", NOIVA ? "N" : "S");
    put("ETI_IVA", NOIVA ? ETIIVA : std::string());
    put("IRPF_CUENTA", IRPFCUENTA);
    put("IRPF_PORCENTAJE", IRPFCUENTA.empty() ? std::string() : IRPFPORC);
    put("G_INGRESOS", GINGRESOS);
    put("G_GASTOS", GGASTOS);
    put("CL_VARIOS", CLVARIOS);
    put("CL_OCASIONALES", CLOCASIONALES);
    put("PR_VARIOS", PRVARIOS);
    put("PR_OCASIONALES", PROCASIONALES);
    put("FORMCUENTAS", FORMCUENTAS);
    writeLogical("NO_REDUCE_APUNTES", NOREDUCEAPUNTES);
    put("ID_NOMBRE", IDNOMBRE);
    put("ID_COMERCIAL", IDCOMERCIAL);
    put("ID_DOMICILIO", IDDOMICILIO);
    put("ID_LOCALIDAD", IDLOCALIDAD);
    put("ID_PROVINCIA", IDPROVINCIA);
    put("ID_COD_POSTAL", IDCOD_POSTAL);
    put("ID_AP_CORREOS", IDAP_CORREOS);
    put("ID_EMAIL", IDEMAIL);
    put("ID_TELEFONO", IDTELEFONO);
    put("ID_COLONIA", IDCOLONIA);
    put("ID_ESTADO", IDESTADO);
    put("ID_NIF", IDNIF);
    put("ID_ADMINISTRADOR", IDADMINISTRADOR);
    put("IMPALBARANES", IMPALBARANES);
    put("IMPALBPLANTILLA", IMPALBPLANTILLA);
    put("IMPALBLINEASANTES", digits(IMPALBLINEASANTES));
    put("IMPALBLINEASDESPUES", digits(IMPALBLINEASDESPUES));
    GRABARALMACENES();
    writeLogical("INF_PARENTESIS", INFNEGPARENTESIS);
    put("INF_ERROR", INFERROR);
    writeLogical("INF_IMPRIMECEROS", INFIMPRIMECEROS);
    put("VTO_AUTOMATICO", VTOAUTOMATICO);
    put("VTO_IRPF_REC", VTOIRPFRECIBIDAS);
    // An empty date is no entry rather than the blank date mask.
    put("FECHA_INICIO", FECHAINICIO.isEmpty() ? std::string() : rt::dtoc(FECHAINICIO));
    put("FECHA_FINAL", FECHAFINAL.isEmpty() ? std::string() : rt::dtoc(FECHAFINAL));
    writeLogical("SOLO_LECTURA", SOLOLECTURA);
    // A count above 12 that the table holds and that is still in force belongs to the suite's
    // other programs, which use longer codes: it is kept. Any other count outside 1..12 falls
    // back to 7.
    const double storedDigits = rt::val(rt::allTrim(VALORCOMANDO("DIGITOS_CUENTA")));
    if (storedDigits <= 12 || storedDigits != GDIGITOSCUENTA) {
        if (GDIGITOSCUENTA == 0 || GDIGITOSCUENTA > 12) GDIGITOSCUENTA = 7;
        put("DIGITOS_CUENTA", GDIGITOSCUENTA == 7 ? std::string() : digits(GDIGITOSCUENTA));
    }
    put("DEC_PRECIOS", digits(DECPRECIOS));
    put("DEC_CANTIDADES", digits(DECCANTIDADES));
    writeLogical("PREGUNTA_NOTAS", SIPREGUNTANOTAS);
    writeLogical("SIFIJARDECCANT", SIFIJODECCANTIDADES);
    put("FECHANUEVOSALB", digits(FECHANUEVOSALB));
    put("INICIALEXP", INICIALEXP);
    put("PGC", PGC);
    GRABARCOMANDOS();
    DECIMALES = ENEUROS ? 2 : 0;
    if (lEmpresas) updateCompanyList();
    return *this;
}

void RPARAMETROS::LEERALMACENES() {
    AALMACENES.clear();
    for (const std::string& piece : ADIVPALABRAS(VALORCOMANDO("ALMACENES"), kDot))
        AALMACENES.push_back(
            {piece.size() > 1 ? piece.substr(1) : std::string(), piece.substr(0, 1)});
}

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
void withCompanyRow(uint32_t number, bool writable, F f) {
    const std::filesystem::path file = os::resolve(companyListPath() + ".dbf");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    data::JSERVER server(os::toWindows(file), writable ? std::nullopt : std::optional<bool>(true),
                         !writable);
    server.SETORDER(0);
    for (server.GOTOP(); !server.EOF_(); server.SKIP(1))
        if (server.FIELDGET("NUMERO").asNumber() == number) {
            f(server);
            break;
        }
    server.CLOSE();
}

}  // namespace

void RPARAMETROS::updateCompanyList() const {
    withCompanyRow(NUMEMPRESA, true, [&](data::JSERVER& list) {
        auto assign = [&](std::string_view field, const std::string& value) {
            if (rt::allTrim(list.FIELDGET(field).asString()) != rt::allTrim(value))
                list.FIELDPUT(field, rt::Value(value));
        };
        assign("MONEDA", ENEUROS ? "E" : "P");
        // A name the list has is never replaced by an empty one.
        if (!rt::allTrim(EMPRESA).empty()) assign("NOMBRE", EMPRESA);
    });
}

std::string RPARAMETROS::nameInCompanyList() const {
    std::string name;
    if (NUMEMPRESA == 0) return name;
    try {
        withCompanyRow(NUMEMPRESA, false, [&](data::JSERVER& list) {
            name = rt::allTrim(list.FIELDGET("NOMBRE").asString());
        });
    } catch (const rt::RuntimeError&) {
        // Only a display name: a list another program holds leaves it unknown.
    }
    return name;
}

// Numbering series.

SeriesList* RPARAMETROS::listOf(std::string_view type) {
    return const_cast<SeriesList*>(std::as_const(*this).listOf(type));
}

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
        list.clear();
        LEERNUM0(*this, list, t.type, t.defaultTemplate);
    }
}

void RPARAMETROS::GRABARNUMERACIONES() {
    for (const NumberingType& t : numberingTypes())
        GRABARNUM0(*this, *listOf(t.type), t.type);
}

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
    return t ? defaultSeriesCode(*listOf(t->type)) : std::string("0");
}

SeriesList* RPARAMETROS::DAMEPLANTILLAS(int nTable) {
    const NumberingType* t = numberingTypeOfTable(nTable);
    return t ? listOf(t->type) : nullptr;
}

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
    if (SeriesList* list = DAMEPLANTILLAS(nTable)) *list = seriesFromRows(rows);
    return GRABAR();
}

}  // namespace startup
