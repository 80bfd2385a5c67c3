#include "designer/designer_window.h"

#include <algorithm>
#include <cstdlib>

#include "common/arrays.h"
#include "common/dialog_result.h"
#include "common/messages.h"
#include "common/services.h"
#include "common/texts.h"
#include "dialogs/pick_list.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/strings.h"

namespace texts = common::texts;

namespace designer {

using formats::DesignerOrder;

double GDESPLAZAPEGAR = 0.0;

namespace {
const common::ResetRegistration resetPasteOffset([] { GDESPLAZAPEGAR = 0.0; });
}  // namespace

void GDESPLAZAPEGAR_VALORINICIAL() {
    GDESPLAZAPEGAR = 0.0;
}

void GCOPIARPEGAR_VALORINICIAL() {
    GCOPIARPEGAR = rt::Value::array();
}

std::vector<std::pair<std::string, int32_t>> AFORMASGRAFICAS() {
    return {{texts::FORM("LINEA"), 1},
            {texts::FORM("CAJA"), 2},
            {texts::FORM("CAJA_SOLIDA"), 3},
            {texts::FORM("CIRCULO"), 5},
            {texts::FORM("CIRCULO_SOLIDO"), 4},
            {texts::FORM("CAJA_REDONDEADA"), 6},
            {texts::FORM("CAJA_SOLIDA_REDONDEADA"), 7}};
}

namespace {

// A number as the one-value dialogs show it: no blanks, no trailing zeros.
std::string plainNumber(double n) {
    std::string text = rt::allTrim(rt::str(n, 20, 2));
    while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.')) {
        const bool dot = text.back() == '.';
        text.pop_back();
        if (dot) break;
    }
    return text;
}

std::string sep(bool separator, std::string_view key) {
    return (separator ? "%" : "") + texts::FORM(key);
}

}  // namespace

DesignerWindow::DesignerWindow(DesignerShell& oShell) : shell_(oShell) {
    VMODELO_VALORESINICIALES();
}

void DesignerWindow::VMODELO_VALORESINICIALES() {
    SIPRIMERAVEZ = true;
    SIPREFORMATO_ = false;
    NTIPOPREFORMATO = 0;
}

void DesignerWindow::SETUP(std::string cNombre, formats::FORMATOHOJA& oFormato, bool lEditable,
                           int32_t nTipoPreformato) {
    SIEDITABLE = lEditable;
    SIPREFORMATO_ = nTipoPreformato != 0;
    NTIPOPREFORMATO = nTipoPreformato;
    SIGRABAR = SIMOVIMIENTOS = SITERMINANDO = false;
    CNOMBRE = std::move(cNombre);
    shell_.CAPTION(CNOMBRE);
    FORMATO = &oFormato;
    OVISTA = std::make_unique<DesignerView>(oFormato, *this);
    OVISTA->leeOrdenes = [this] { LEEORDENES(); };
    OVISTA->SIREFFILCOL = true;
    OVISTA->SIREFRECTXT = true;
    LEEORDENES();
    SISETUPHECHO = true;
    if (SIPREFORMATO_ && !oFormato.OPREFORMATO) oFormato.OPREFORMATO = formats::CLFMPREFORMATO();
}

std::vector<ToolButton> DesignerWindow::TOOLBAR() const {
    std::vector<ToolButton> bar;
    if (SIEDITABLE) {
        bar.push_back({17, 3018, "ACEPTAR", "GRABA_FORMATO_Y_TERMINA", 1});
        bar.push_back({18, 3019, "CANCELAR", "CANCELA_CAMBIOS_PRODUCIDOS_Y_TERMINA", 2});
    } else {
        bar.push_back({1, 3011, "TERMINAR", "", 1});
    }
    bar.push_back({19, 3020,
                   "A\xD1"
                   "ADIR",
                   "A\xD1"
                   "ADE_NUEVO_ELEMENTO",
                   1});
    bar.push_back({7, 3001, "IMPRIMIR", "IMPRIME_HOJA_I", 1});
    bar.push_back({6, 3008, "AJUSTAR", "AJUSTA_VISUALIZACION_HOJA", 1});
    bar.push_back({10, 3012, "DESHACER", "DESHACE_ULTIMO_CAMBIO_REALIZADO_CONTROL_Z", 1});
    bar.push_back(
        {14, 3016, "CORTAR", "BORRA_ELEMENTOS_MARCADOS_Y_COPIA_PORTAPAPELES_CONTROL_X", 0});
    bar.push_back({13, 3015, "COPIAR", "COPIA_ELEMENTOS_MARCADOS_PORTAPAPELES_CONTROL_C", 0});
    bar.push_back({15, 3017, "PEGAR",
                   "A\xD1"
                   "ADE_ELEMENTOS_COPIADOS_PORTAPAPELES_CONTROL_V",
                   1});
    bar.push_back({16, 3014, "CONFIGURAR", "", 1});
    return bar;
}

void DesignerWindow::LEEORDENES() {
    OVISTA->PONORDENES(FORMATO->IMPRIMEORDENESTEST());
}

void DesignerWindow::MENUCOMMAND(int32_t nId) {
    if (!OVISTA) return;
    switch (nId) {
        case 3001:
            IMPRIMIR();
            return;
        case 3008:
            MENUAJUSTAR(3008);
            return;
        case 3009:
        case 3010:
            shell_.ZOOM(nId);
            return;
        case 3015:
            COPIAR();
            return;
        case 3016:
            CORTAR();
            return;
        case 3017:
            PEGAR();
            return;
        case 3018:
            TERMINAR(true);
            return;
        case 3011:
            shell_.ENDDIALOG();
            return;
        case 3019:
            TERMINAR(false);
            return;
        case 3020:
            NUEVO();
            return;
        default:
            break;
    }
    if (nId >= 4001 && nId <= 4005) {
        MENUAJUSTAR(nId);
    } else if (nId == 3012) {
        OVISTA->DESHACER();
    } else if (nId == 3014 || (nId >= 4500 && nId <= 4999)) {
        CONFIGURA(nId);
    } else if (nId > 4999) {
        BDEJECUTA(nId);
    }
}

void DesignerWindow::MENUAJUSTAR(int32_t nId) {
    if (nId == 3008) {
        shell_.MENU(rt::Value::array({texts::FORM("AL_ANCHO_A"), texts::FORM("A_PAGINA_P"),
                                      texts::FORM("VISTA_NORMAL_N"), sep(true, "AMPLIAR_+"),
                                      texts::FORM("REDUCIR")}),
                    4001);
        return;
    }
    shell_.ZOOM(nId == 4004 ? 3009 : nId == 4005 ? 3010 : nId);
}

void DesignerWindow::NUEVO() {
    BDACERO();
    std::vector<rt::Value> items;
    int32_t counter = 4999;
    auto add = [&](Accion a, std::string_view key) {
        items.push_back(sep(!items.empty(), key));
        accion(a) = ++counter;
    };
    if (!FORMATO->ACAPUNTES.empty()) add(Accion::NuevoApunte, "COLUMNA_APUNTES");
    add(Accion::NuevaForma, "FORMA");
    add(Accion::NuevoTexto, "TEXTO");
    add(Accion::NuevaVariable, "VARIABLE");
    add(Accion::NuevaImagen, "IMAGEN");
    add(Accion::Firma, "POSICION_FIRMA_DIGITAL_PDF");
    shell_.MENU(rt::Value::arrayOf(std::move(items)), 5000);
}

std::optional<double> DesignerWindow::pideNumero(std::string_view cCaption,
                                                 std::string_view cPrompt, double nInitial,
                                                 int32_t nDecimals) {
    gui::ValueRequest request;
    request.caption = texts::FORM(cCaption);
    request.prompt = texts::FORM(cPrompt);
    request.type = 'N';
    request.length = nDecimals == 0 ? 3 : 6;
    request.decimals = nDecimals;
    request.initial =
        nDecimals == 0 ? std::to_string(static_cast<int64_t>(nInitial)) : plainNumber(nInitial);
    const std::optional<std::string> typed = gui::dialogs().askValue(VENTANA(), request);
    if (!typed) return std::nullopt;
    std::string text = rt::allTrim(*typed);
    std::replace(text.begin(), text.end(), ',', '.');
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0') return std::nullopt;
    return value;
}

void DesignerWindow::CONFIGURA(int32_t nId) {
    formats::FORMATOHOJA& sheet = *FORMATO;
    auto reread = [&] {
        LEEORDENES();
        OVISTA->REFRESH();
    };
    switch (nId) {
        case 3014: {
            const auto tick = [](bool on, std::string text) { return (on ? "=" : "") + text; };
            std::vector<rt::Value> items{texts::FORM("NOMBRE_HOJA")};
            items.push_back(rt::Value::array(
                {sep(true, "APUNTES"), texts::FORM("APUNTES_POR_HOJA"), sep(true, "FILA_INICIAL"),
                 sep(true, "SALTO_ENTRE_APUNTES"), sep(true, "ORDEN_IMPRESION")}));
            items.push_back(rt::Value::array(
                {sep(true, "MARGENES"), texts::FORM("SUPERIOR"), sep(true, "IZQUIERDO")}));
            items.push_back(rt::Value::array(
                {sep(true, "MOSTRAR_REFERENCIAS"),
                 tick(OVISTA->SIREFFILCOL, texts::FORM("FILAS_Y_COLUMNAS_F")),
                 "%" + tick(OVISTA->SIREFRECTXT, texts::FORM("RECUADROS_TEXTOS_R"))}));
            items.push_back(sheet.CAMBIOFUENTES());
            shell_.MENU(rt::Value::arrayOf(std::move(items)), 4500);
            return;
        }
        case 4500: {
            gui::ValueRequest request;
            request.caption = texts::FORM("NOMBRE_HOJA_FORMATO");
            request.prompt = texts::FORM("NOMBRE");
            request.type = 'C';
            request.length = 40;
            request.initial = CNOMBRE;
            const std::optional<std::string> typed = gui::dialogs().askValue(VENTANA(), request);
            if (!typed) return;
            const std::string name = rt::allTrim(typed->substr(0, 40));
            if (name.empty()) return;
            CNOMBRE = name;
            shell_.CAPTION(CNOMBRE);
            SIMOVIMIENTOS = true;
            return;
        }
        case 4501:
            if (auto n = pideNumero("CONFIGURACION_APUNTES", "APUNTES_POR_HOJA", sheet.APNUMERO, 0);
                n && *n >= 0 && *n <= 999) {
                sheet.APNUMERO = static_cast<uint32_t>(*n);
                reread();
                SIMOVIMIENTOS = true;
            }
            return;
        case 4502:
        case 4503: {
            double& field = nId == 4502 ? sheet.APFILA : sheet.APSALTO;
            if (auto n = pideNumero("CONFIGURACION_APUNTES",
                                    nId == 4502 ? "FILA_INICIAL" : "SALTO_ENTRE_APUNTES", field, 2);
                n && *n >= -0.00001) {
                field = *n;
                reread();
                SIMOVIMIENTOS = true;
            }
            return;
        }
        case 4504:
            ORDENARAPUNTES();
            return;
        case 4505:
        case 4506: {
            double& field = nId == 4505 ? sheet.MARGENSUPERIOR : sheet.MARGENIZQUIERDO;
            if (auto n = pideNumero(
                    "MARGENES", nId == 4505 ? "MARGEN_SUPERIOR" : "MARGEN_IZQUIERDO", field, 2)) {
                field = *n;
                reread();
                SIMOVIMIENTOS = true;
            }
            return;
        }
        case 4507:
            OVISTA->SIREFFILCOL = !OVISTA->SIREFFILCOL;
            reread();
            return;
        case 4508:
            OVISTA->SIREFRECTXT = !OVISTA->SIREFRECTXT;
            reread();
            return;
        default:
            if (nId >= 4509) {
                sheet.CAMBIOFUENTES(VENTANA(), nId, 4509);
                SIMOVIMIENTOS = true;
                reread();
            }
            return;
    }
}

void DesignerWindow::IMPRIMIR() {
    if (const std::optional<std::string> error = shell_.IMPRIMIR(AORDENES()))
        MUESTRAERROR(VENTANA(), *error);
}

void DesignerWindow::PREFORMATO() {
    if (!shell_.PREFORMATO()) return;
    LEEORDENES();
    OVISTA->REFRESH();
    GR_LIMPIA();
}

bool DesignerWindow::CONTROLERRORES() {
    if (CNOMBRE.empty()) CONFIGURA(4500);
    if (CNOMBRE.empty()) {
        MUESTRAERROR(
            VENTANA(),
            texts::FORM("FALTA_DESCRIPCION_HOJA_PULSE_CONFIGURAR_DESCRIPCION_PARA_ASIGNARLO"));
        return false;
    }
    if (AORDENES().size() == 1)
        return PREGUNTA(VENTANA(),
                        texts::FORM("NO_SE_HA_A\xD1"
                                    "ADIDO_NINGUN_ELEMENTO__SEGURO_QUE_QUIERE_GRABARLA"));
    return true;
}

void DesignerWindow::TERMINAR(bool lGrabar) {
    if (SIEDITABLE) {
        if (lGrabar && !CONTROLERRORES()) return;
        if (!lGrabar && SIMOVIMIENTOS && !PREGUNTA(VENTANA(), texts::FORM("ANULAMOS_CAMBIOS")))
            return;
        SIGRABAR = lGrabar;
    } else {
        SIGRABAR = false;
    }
    SITERMINANDO = true;
    shell_.ENDDIALOG();
}

bool DesignerWindow::CLOSE() {
    if (!SIEDITABLE) {
        SIGRABAR = false;
        return true;
    }
    if (SITERMINANDO || !SIMOVIMIENTOS) return true;
    SIGRABAR = PREGUNTA(VENTANA(), texts::FORM("GRABAMOS_CAMBIOS"));
    if (!SIGRABAR) return true;
    // A sheet is never stored without a name: ask for it as accepting does.
    if (CNOMBRE.empty()) CONFIGURA(4500);
    if (CNOMBRE.empty()) {
        MUESTRAERROR(
            VENTANA(),
            texts::FORM("FALTA_DESCRIPCION_HOJA_PULSE_CONFIGURAR_DESCRIPCION_PARA_ASIGNARLO"));
        SIGRABAR = false;
        return false;
    }
    return true;
}

std::string DesignerWindow::AYUDA() const {
    return NTIPOPREFORMATO != 0 ? "FormatosHojaEdicionPre" : "FormatosHojaEdicion";
}

// ---- context menu -----------------------------------------------------------------------

void DesignerWindow::BDACERO() {
    ACCIONES.fill(0);
}

rt::Value DesignerWindow::MENUCONTEXTUAL() {
    const size_t n = OVISTA->DAMEMARCADOS().size();
    const bool details = !FORMATO->ACAPUNTES.empty();
    BDACERO();
    int32_t counter = 4999;
    std::vector<rt::Value> menu;
    // A leaf: its text, and the next number in its action's entry.
    auto leaf = [&](Accion a, bool separator, std::string_view key) -> rt::Value {
        accion(a) = ++counter;
        return sep(separator, key);
    };
    auto sub = [&](bool separator, std::string_view key, std::vector<rt::Value> items) {
        items.insert(items.begin(), sep(separator, key));
        return rt::Value::arrayOf(std::move(items));
    };
    if (n == 1) menu.push_back(leaf(Accion::Propiedades, false, "PROPIEDADES"));
    if (n > 1) {
        menu.push_back(sub(false, "ALINEAR",
                           {leaf(Accion::AlinearIzq, false, "A_IZQUIERDA"),
                            leaf(Accion::AlinearDer, true, "A_DERECHA"),
                            leaf(Accion::AlinearArriba, true, "ARRIBA"),
                            leaf(Accion::AlinearAbajo, true, "ABAJO")}));
        menu.push_back(leaf(Accion::MismoTam, true, "PONER_MISMO_TAMA\xD1O"));
    }
    if (n > 0)
        menu.push_back(sub(true, "CENTRAR",
                           {leaf(Accion::CentrarH, false, "HORIZONTALMENTE"),
                            leaf(Accion::CentrarV, true, "VERTICALMENTE")}));
    if (n > 1)
        menu.push_back(sub(true, "IGUALAR_SEPARACIONES",
                           {leaf(Accion::SeparacionesH, false, "HORIZONTALMENTE"),
                            leaf(Accion::SeparacionesV, true, "VERTICALMENTE")}));
    if (n > 0) {
        menu.push_back(leaf(Accion::Fuente, true, "TIPO_LETRA"));
        menu.push_back(sub(true, "NEGRITA",
                           {leaf(Accion::NegritaPoner, false, "PONER"),
                            leaf(Accion::NegritaQuitar, true, "QUITAR")}));
        menu.push_back(leaf(Accion::Alineacion, true, "ALINEACION"));
    }
    {
        std::vector<rt::Value> add;
        if (details) add.push_back(leaf(Accion::NuevoApunte, false, "COLUMNA_APUNTES"));
        add.push_back(leaf(Accion::NuevaForma, !add.empty(), "FORMA"));
        add.push_back(leaf(Accion::NuevoTexto, true, "TEXTO"));
        add.push_back(leaf(Accion::NuevaVariable, true, "VARIABLE"));
        add.push_back(leaf(Accion::NuevaImagen, true, "IMAGEN"));
        menu.push_back(sub(n > 0,
                           "A\xD1"
                           "ADIR",
                           std::move(add)));
    }
    if (details) {
        std::vector<rt::Value> frames{leaf(Accion::CuadroManual, false, "MANUAL")};
        frames.push_back(sub(true, "AUTOMATICO",
                             {leaf(Accion::CuadroSencillo, false, "SENCILLO"),
                              leaf(Accion::CuadroSencilloSS, true, "SENCILLO_SIN_SEPARACIONES"),
                              leaf(Accion::CuadroSencilloSC, true, "SENCILLO_CON_SOLO_CABECERAS"),
                              leaf(Accion::CuadroGris, true, "CABECERA_GRIS"),
                              leaf(Accion::CuadroPijama, true, "PAPEL_PIJAMA")}));
        menu.push_back(sub(true, "GENERAR_CUADRO", std::move(frames)));
    }
    menu.push_back(sub(
        true, "SELECCIONAR",
        {leaf(Accion::MarcarTodos, false, "TODOS"), leaf(Accion::MarcarElegir, true, "A_ELEGIR"),
         leaf(Accion::MarcarFondo, true, "UN_FONDO")}));
    if (n > 0) {
        std::vector<rt::Value> unmark{leaf(Accion::DesmarcarTodos, false, "TODOS"),
                                      leaf(Accion::DesmarcarElegir, true, "A_ELEGIR")};
        unmark.push_back(sub(true, "POR_TIPO",
                             {leaf(Accion::DesmarcarCampos, false, "CAMPOS"),
                              leaf(Accion::DesmarcarFormas, true, "FORMAS"),
                              leaf(Accion::DesmarcarTextos, true, "TEXTOS"),
                              leaf(Accion::DesmarcarVariables, true, "VARIABLES"),
                              leaf(Accion::DesmarcarGraficos, true, "GRAFICOS")}));
        menu.push_back(sub(true, "DESMARCAR", std::move(unmark)));
        menu.push_back(leaf(Accion::Borrar, true, "BORRAR_SUPR"));
        menu.push_back(leaf(Accion::Cortar, true, "CORTAR_CONTROL_X"));
        menu.push_back(leaf(Accion::Copiar, true, "COPIAR_CONTROL_C"));
    }
    if (GCOPIARPEGAR.len() > 0) menu.push_back(leaf(Accion::Pegar, true, "PEGAR_CONTROL_V"));
    if (SIPREFORMATO_) menu.push_back(leaf(Accion::Preformato, true, "PREFORMATO_CONTROL_B"));
    return rt::Value::arrayOf(std::move(menu));
}

void DesignerWindow::BOTONDERECHO() {
    shell_.MENU(MENUCONTEXTUAL(), 5000);
}

std::optional<Accion> DesignerWindow::accionDe(int32_t nCommand) const {
    for (size_t i = 0; i < ACCIONES.size(); ++i) {
        if (ACCIONES[i] != 0 && ACCIONES[i] == nCommand) return static_cast<Accion>(i);
    }
    return std::nullopt;
}

void DesignerWindow::BDEJECUTA(int32_t nCommand) {
    const std::optional<Accion> a = accionDe(nCommand);
    if (!a) return;
    if (ejecutaHerramienta(*a) || ejecutaNuevo(*a) || ejecutaCuadro(*a) || ejecutaMarcas(*a))
        return;
    ejecutaPortapapeles(*a);
}

bool DesignerWindow::ejecutaHerramienta(Accion a) {
    DesignerView& v = *OVISTA;
    switch (a) {
        case Accion::Propiedades:
            v.EDITAPRINCIPAL();
            return true;
        case Accion::AlinearIzq:
            v.EDALINEAR(1);
            return true;
        case Accion::AlinearDer:
            v.EDALINEAR(2);
            return true;
        case Accion::AlinearArriba:
            v.EDALINEAR(3);
            return true;
        case Accion::AlinearAbajo:
            v.EDALINEAR(4);
            return true;
        case Accion::MismoTam:
            v.EDMISMOTAM();
            return true;
        case Accion::CentrarH:
            v.EDCENTRAR(1);
            return true;
        case Accion::CentrarV:
            v.EDCENTRAR(2);
            return true;
        case Accion::SeparacionesH:
            v.EDSEPARACIONES(1);
            return true;
        case Accion::SeparacionesV:
            v.EDSEPARACIONES(2);
            return true;
        case Accion::Fuente:
            v.EDASIGNARFUENTE();
            return true;
        case Accion::NegritaPoner:
            v.EDASIGNARNEGRITA(true);
            return true;
        case Accion::NegritaQuitar:
            v.EDASIGNARNEGRITA(false);
            return true;
        case Accion::Alineacion:
            v.EDASIGNARALINEACION();
            return true;
        default:
            return false;
    }
}

bool DesignerWindow::ejecutaNuevo(Accion a) {
    DesignerView& v = *OVISTA;
    switch (a) {
        case Accion::NuevoApunte:
            v.EDITA(formats::kKindDetail, 0);
            return true;
        case Accion::NuevaForma:
            v.EDITA(formats::kKindLine, 0);
            return true;
        case Accion::NuevoTexto:
            v.EDITA(formats::kKindText, 0);
            return true;
        case Accion::NuevaVariable:
            v.EDITA(formats::kKindVariable, 0);
            return true;
        case Accion::NuevaImagen:
            v.EDITA(formats::kKindPicture, 0);
            return true;
        case Accion::Firma:
            v.PONFIRMA();
            return true;
        default:
            return false;
    }
}

bool DesignerWindow::ejecutaCuadro(Accion a) {
    DesignerView& v = *OVISTA;
    formats::FORMATOHOJA& sheet = *FORMATO;
    auto automatic = [&](auto generate) {
        generate();
        LEEORDENES();
        v.REFRESH();
    };
    switch (a) {
        case Accion::CuadroManual:
            v.BORRAAPLINTXT();
            if (sheet.GENERARCUADRO(VENTANA())) {
                LEEORDENES();
                v.REFRESH();
            } else {
                v.DESHACER();
            }
            return true;
        case Accion::CuadroSencillo:
            automatic([&] { sheet.GENERARCUADROSIMPLE(); });
            return true;
        case Accion::CuadroSencilloSS:
            automatic([&] { sheet.GENERARCUADROSIMPLESS(); });
            return true;
        case Accion::CuadroSencilloSC:
            automatic([&] { sheet.GENERARCUADROSIMPLESC(); });
            return true;
        case Accion::CuadroGris:
            automatic([&] { sheet.GENERARCUADROCGRIS(); });
            return true;
        case Accion::CuadroPijama:
            automatic([&] { sheet.GENERARCUADROPIJAMA(); });
            return true;
        default:
            return false;
    }
}

bool DesignerWindow::ejecutaMarcas(Accion a) {
    switch (a) {
        case Accion::MarcarTodos:
            SELECCIONARTODOS(true);
            return true;
        case Accion::MarcarElegir:
            SELECCIONAR(true);
            return true;
        case Accion::MarcarFondo:
            SELECCIONARUNFONDO();
            return true;
        case Accion::DesmarcarTodos:
            SELECCIONARTODOS(false);
            return true;
        case Accion::DesmarcarElegir:
            SELECCIONAR(false);
            return true;
        case Accion::DesmarcarCampos:
            DESELECCIONAR(1);
            return true;
        case Accion::DesmarcarFormas:
            DESELECCIONAR(3, 5);
            return true;
        case Accion::DesmarcarTextos:
            DESELECCIONAR(4, 6);
            return true;
        case Accion::DesmarcarVariables:
            DESELECCIONAR(7);
            return true;
        case Accion::DesmarcarGraficos:
            DESELECCIONAR(2);
            return true;
        default:
            return false;
    }
}

bool DesignerWindow::ejecutaPortapapeles(Accion a) {
    switch (a) {
        case Accion::Borrar:
            OVISTA->PULSADODELETE();
            return true;
        case Accion::Copiar:
            COPIAR();
            return true;
        case Accion::Cortar:
            CORTAR();
            return true;
        case Accion::Pegar:
            PEGAR();
            return true;
        case Accion::Preformato:
            PREFORMATO();
            return true;
        default:
            return false;
    }
}

// ---- pick lists -------------------------------------------------------------------------

std::vector<std::vector<std::string>> DesignerWindow::GENERALISTATODOS() {
    std::vector<int32_t> all;
    for (size_t i = 2; i <= AORDENES().size(); ++i)
        all.push_back(static_cast<int32_t>(i));
    return GENERALISTA(all);
}

std::vector<std::vector<std::string>> DesignerWindow::GENERALISTA(
    const std::vector<int32_t>& aIndices) {
    std::vector<std::vector<std::string>> rows;
    std::vector<int32_t> detailsSeen;
    const auto shapes = AFORMASGRAFICAS();
    const auto num = [](double v) { return rt::str(v, 8, 2); };
    const auto joined = [](std::string_view key) {
        return texts::FORM("CAMPO") + "-" + texts::FORM(key);
    };
    for (int32_t n : aIndices) {
        if (n < 2 || static_cast<size_t>(n) > AORDENES().size()) continue;
        const DesignerOrder& o = AORDENES()[static_cast<size_t>(n - 1)];
        const std::string index = std::to_string(n);
        if (const auto* t = dynamic_cast<const CLDEFTEXTO*>(o.oOrden.get())) {
            switch (o.nClase) {
                case formats::kKindDetail:
                    if (std::find(detailsSeen.begin(), detailsSeen.end(), o.nNumero) !=
                        detailsSeen.end())
                        break;
                    detailsSeen.push_back(o.nNumero);
                    rows.push_back({t->CTEXTO, "---", num(t->DCOLUMNA), num(t->DANCHO),
                                    texts::FORM("CAMPO"), index});
                    break;
                case formats::kKindText:
                case formats::kKindDetailText:
                case formats::kKindVariable:
                    rows.push_back({t->CTEXTO, num(t->DFILA), num(t->DCOLUMNA), num(t->DANCHO),
                                    o.nClase == formats::kKindText       ? texts::FORM("TEXTO")
                                    : o.nClase == formats::kKindVariable ? texts::FORM("VARIABLE")
                                                                         : joined("TEXTO"),
                                    index});
                    break;
                default:
                    break;
            }
        } else if (const auto* l = dynamic_cast<const CLDEFLINEA*>(o.oOrden.get())) {
            std::string name = shapes.front().first;
            for (const auto& [caption, code] : shapes)
                if (code == l->NFORMA) name = caption;
            rows.push_back({name, num(l->DDESDEFILA), num(l->DDESDECOLUMNA),
                            num(l->DHASTACOLUMNA - l->DDESDECOLUMNA),
                            o.nClase == formats::kKindLine ? texts::FORM("FORMA") : joined("FORMA"),
                            index});
        } else if (o.nClase == formats::kKindPicture) {
            const auto* g = static_cast<const CLDEFGRAFICO*>(o.oOrden.get());
            const auto* e =
                dynamic_cast<const formats::CLFMGRAFICO*>(FORMATO->ELEMENTO(2, o.nNumero));
            rows.push_back({e ? e->CFICHERO : std::string(), num(g->DFILA), num(g->DCOLUMNA),
                            num(g->DANCHO), texts::FORM("IMAGEN"), index});
        }
    }
    return rows;
}

void DesignerWindow::SELECCIONAR(bool lMarcar) {
    MENSESPERA(VENTANA(), texts::FORM("PREPARANDO_INFORMACION"), false, 0);
    std::vector<std::vector<std::string>> rows;
    if (lMarcar) {
        rows = GENERALISTATODOS();
    } else {
        std::vector<int32_t> marked;
        for (const Marked& m : OVISTA->DAMEMARCADOS())
            marked.push_back(m.nOrden);
        rows = GENERALISTA(marked);
    }
    if (rows.empty()) {
        FINMENSESPERA();
        return;
    }
    const std::vector<int32_t> indexes = sortPickRows(rows);
    gui::PickRequest request;
    request.caption = texts::FORM(lMarcar ? "ELIJA_CUALES_MARCAR" : "DESMARCA");
    request.rows = std::move(rows);
    std::vector<int64_t> ticked;
    for (size_t i = 0; i < indexes.size(); ++i)
        if (AORDENES()[static_cast<size_t>(indexes[i] - 1)].nMarca != 0)
            ticked.push_back(static_cast<int64_t>(i + 1));
    FINMENSESPERA();
    const std::vector<int64_t> chosen =
        dialogs::ALTLISTAMULTIPLE(VENTANA(), std::move(request), std::move(ticked));
    for (DesignerOrder& o : AORDENES())
        o.nMarca = 0;
    bool first = true;
    for (int64_t r : chosen) {
        if (r < 1 || static_cast<size_t>(r) > indexes.size()) continue;
        AORDENES()
        [static_cast<size_t>(indexes[static_cast<size_t>(r - 1)] - 1)].nMarca = first ? 2 : 1;
        first = false;
    }
    OVISTA->REFRESH();
}

void DesignerWindow::SELECCIONARTODOS(bool lMarcar) {
    int32_t top = 999999999;
    DesignerOrder* topmost = nullptr;
    for (size_t i = 1; i < AORDENES().size(); ++i) {
        DesignerOrder& o = AORDENES()[i];
        if (o.nClase == formats::kKindRepeatedDetail) continue;
        o.nMarca = lMarcar ? 1 : 0;
        if (o.nSup < top) {
            top = o.nSup;
            topmost = &o;
        }
    }
    if (lMarcar && topmost) topmost->nMarca = 2;
    OVISTA->REFRESH();
}

void DesignerWindow::DESELECCIONAR(int32_t nKind1, int32_t nKind2) {
    if (nKind2 < 0) nKind2 = nKind1;
    for (const Marked& m : OVISTA->DAMEMARCADOS()) {
        DesignerOrder& o = OVISTA->orden(m.nOrden);
        if (o.nClase == nKind1 || o.nClase == nKind2) o.nMarca = 0;
    }
    const std::vector<Marked> left = OVISTA->DAMEMARCADOS();
    if (!left.empty()) OVISTA->orden(left.front().nOrden).nMarca = 2;
    OVISTA->REFRESH();
}

void DesignerWindow::SELECCIONARUNFONDO() {
    std::vector<int32_t> candidates;
    for (size_t i = 1; i < AORDENES().size(); ++i)
        if (AORDENES()[i].nOrden < -5 && AORDENES()[i].nClase != formats::kKindRepeatedDetail)
            candidates.push_back(static_cast<int32_t>(i + 1));
    if (candidates.empty()) {
        MUESTRAERROR(VENTANA(), texts::FORM("NO_HAY_NINGUN_ELEMENTO_QUE_SEA_FONDO"));
        return;
    }
    std::vector<std::vector<std::string>> rows = GENERALISTA(candidates);
    const std::vector<int32_t> indexes = sortPickRows(rows);
    const std::vector<int64_t> chosen = gui::dialogs().pickRows(
        VENTANA(), {.caption = texts::FORM("ELIJA_UNO"), .rows = std::move(rows)});
    if (chosen.empty() || static_cast<size_t>(chosen.front()) > indexes.size()) return;
    for (DesignerOrder& o : AORDENES())
        o.nMarca = 0;
    OVISTA->orden(indexes[static_cast<size_t>(chosen.front() - 1)]).nMarca = 2;
    OVISTA->EDITAPRINCIPAL();
    OVISTA->REFRESH();
}

void DesignerWindow::ORDENARAPUNTES() {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const DesignerOrder& o : AORDENES())
        if (o.nClase == formats::kKindDetail)
            if (const auto* t = dynamic_cast<const CLDEFTEXTO*>(o.oOrden.get()))
                rows.emplace_back(std::to_string(rows.size() + 1), t->CTEXTO);
    const std::optional<std::vector<int32_t>> order = shell_.ORDENAR(rows);
    if (!order || order->size() != FORMATO->AAPUNTES.size()) return;
    std::vector<formats::CLFMAPUNTE> reordered;
    for (int32_t from : *order) {
        if (from < 1 || static_cast<size_t>(from) > FORMATO->AAPUNTES.size()) return;
        reordered.push_back(FORMATO->AAPUNTES[static_cast<size_t>(from - 1)]);
    }
    FORMATO->AAPUNTES = std::move(reordered);
    OVISTA->REORDENADOSAPUNTES(*order);
    GR_LIMPIA();
    OVISTA->LEEORDENESREFRESH(true, true);
}

// ---- clipboard --------------------------------------------------------------------------

bool DesignerWindow::COPIAR() {
    bool first = true;
    for (const Marked& m : OVISTA->DAMEMARCADOS()) {
        const DesignerOrder& o = OVISTA->orden(m.nOrden);
        // The signature box is placed by its own command; its kind has no one-digit form.
        if (o.nClase < formats::kKindDetail || o.nClase > formats::kKindVariable) continue;
        const formats::CLFM* e = OVISTA->elemento(m.nOrden);
        if (!e) continue;
        _COPIARPEGARPUSH(first, std::to_string(o.nClase) + std::to_string(m.nMarca) + e->ESCRIBE());
        first = false;
    }
    if (first) return false;
    GDESPLAZAPEGAR = 0.5;
    OVISTA->ACTUALIZARTOOLBAR();
    return true;
}

void DesignerWindow::CORTAR() {
    if (!COPIAR()) return;
    GDESPLAZAPEGAR = 0.0;
    OVISTA->PULSADODELETE();
    OVISTA->ACTUALIZARTOOLBAR();
}

void DesignerWindow::PEGAR() {
    const size_t count = GCOPIARPEGAR.len();
    if (count == 0) return;
    formats::FORMATOHOJA& sheet = *FORMATO;
    const bool details = !sheet.ACAPUNTES.empty();
    struct Pasted {
        int32_t kind, mark, number;
    };
    std::vector<Pasted> pasted;
    const double off = GDESPLAZAPEGAR;
    for (size_t i = 1; i <= count; ++i) {
        const rt::Value& item = GCOPIARPEGAR[i];
        if (!item.isString() || item.asString().size() < 2) continue;
        const std::string& line = item.asString();
        const int32_t kind = line[0] - '0';
        const int32_t mark = line[1] - '0';
        if (kind < 1 || kind > 7 || mark < 0 || mark > 2) continue;
        // Detail elements stay on the clipboard for a sheet that has detail fields.
        if (!details && (kind == 1 || kind == 5 || kind == 6)) continue;
        const std::vector<std::string> pieces = ADIVPALABRAS(line.substr(2), formats::kDot);
        int32_t number = -1;
        switch (kind) {
            case 1: {
                formats::CLFMAPUNTE e;
                e.LEEAPUNTE(pieces, sheet.ACAPUNTES);
                e.DCOLUMNA += off;
                number = sheet.PONUNFM(kind, 0, e);
                break;
            }
            case 4:
            case 6: {
                formats::CLFMTEXTO e;
                e.LEE(pieces);
                e.DFILA += off;
                e.DCOLUMNA += off;
                number = sheet.PONUNFM(kind, 0, e);
                break;
            }
            case 7: {
                formats::CLFMVARIABLE e;
                e.LEE(pieces);
                e.DFILA += off;
                e.DCOLUMNA += off;
                number = sheet.PONUNFM(kind, 0, e);
                break;
            }
            case 3:
            case 5: {
                formats::CLFMLINEA e;
                e.LEE(pieces);
                e.DDESDEFILA += off;
                e.DDESDECOLUMNA += off;
                e.DHASTAFILA += off;
                e.DHASTACOLUMNA += off;
                number = sheet.PONUNFM(kind, 0, e);
                break;
            }
            case 2: {
                formats::CLFMGRAFICO e;
                e.LEE(pieces);
                e.DFILA += off;
                e.DCOLUMNA += off;
                number = sheet.PONUNFM(kind, 0, e);
                break;
            }
            default:
                break;
        }
        if (number > 0) pasted.push_back({kind, mark, number});
    }
    if (pasted.empty()) return;
    LEEORDENES();
    for (const Pasted& p : pasted) {
        for (size_t i = 1; i < AORDENES().size(); ++i) {
            DesignerOrder& o = AORDENES()[i];
            if (o.nClase == p.kind && o.nNumero == p.number) {
                o.nMarca = p.mark;
                break;
            }
        }
    }
    SIMOVIMIENTOS = true;
    GDESPLAZAPEGAR += 0.5;
    OVISTA->REFRESH();
}

}  // namespace designer
