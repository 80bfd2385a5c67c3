// The designer window's menus: zoom, new element, configuration and the detail columns' order.
#include "designer/designer_window.h"

#include <algorithm>
#include <cstdlib>

#include "common/dialog_result.h"
#include "common/texts.h"
#include "designer/designer_window_internal.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/strings.h"

namespace texts = common::texts;

namespace designer {

using formats::DesignerOrder;

namespace {

// A number as the one-value dialogs show it: no blanks, no trailing zeros.
std::string plainNumber(double n) {
    // Zeros are taken off the end until another digit or the point is met. 2.50 becomes "2.5";
    // 3.00 becomes "3". Once the point is gone the loop stops, so 100.00 gives "100" and keeps the
    // zeros of its whole part.
    std::string text = rt::allTrim(rt::str(n, 20, 2));
    while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.')) {
        const bool dot = text.back() == '.';
        text.pop_back();
        if (dot) break;
    }
    return text;
}

}  // namespace

// Command 3008 opens the zoom menu, whose items are numbered from 4001; other commands go on to
// the shell's zoom.
void DesignerWindow::MENUAJUSTAR(int32_t nId) {
    if (nId == 3008) {
        shell_.MENU(rt::Value::array({texts::FORM("AL_ANCHO_A"), texts::FORM("A_PAGINA_P"),
                                      texts::FORM("VISTA_NORMAL_N"), menuItem(true, "AMPLIAR_+"),
                                      texts::FORM("REDUCIR")}),
                    4001);
        return;
    }
    // The fourth and fifth menu items, 4004 and 4005, are turned into commands 3009 and 3010. The
    // first three pass through under their own numbers.
    shell_.ZOOM(nId == 4004 ? 3009 : nId == 4005 ? 3010 : nId);
}

// Builds the menu of new elements and records in accion() the command number each added item will
// have, since that number depends on which items are present.
void DesignerWindow::NUEVO() {
    BDACERO();
    std::vector<rt::Value> items;
    // The counter is raised before it is stored, so the first item gets 5000, the base handed to
    // MENU below. The two numbers must change together.
    int32_t counter = 4999;
    auto add = [&](Accion a, std::string_view key) {
        // The list is still empty when the first text is made, so the first item has no separator
        // and later ones do.
        items.push_back(menuItem(!items.empty(), key));
        accion(a) = ++counter;
    };
    // Without this item the rest move up one: FORMA is 5000 instead of 5001.
    if (!FORMATO->ACAPUNTES.empty()) add(Accion::NuevoApunte, "COLUMNA_APUNTES");
    add(Accion::NuevaForma, "FORMA");
    add(Accion::NuevoTexto, "TEXTO");
    add(Accion::NuevaVariable, "VARIABLE");
    add(Accion::NuevaImagen, "IMAGEN");
    add(Accion::Firma, "POSICION_FIRMA_DIGITAL_PDF");
    shell_.MENU(rt::Value::arrayOf(std::move(items)), 5000);
}

// Asks for one number and gives nothing back when the dialog is cancelled, the text is blank or it
// isn't wholly a number. Range checks are left to the caller.
std::optional<double> DesignerWindow::pideNumero(std::string_view cCaption,
                                                 std::string_view cPrompt, double nInitial,
                                                 int32_t nDecimals) {
    gui::ValueRequest request;
    request.caption = texts::FORM(cCaption);
    request.prompt = texts::FORM(cPrompt);
    request.type = 'N';
    // Three characters are enough for 999, the most CONFIGURA accepts for its whole number.
    request.length = nDecimals == 0 ? 3 : 6;
    request.decimals = nDecimals;
    request.initial =
        nDecimals == 0 ? std::to_string(static_cast<int64_t>(nInitial)) : plainNumber(nInitial);
    const std::optional<std::string> typed = gui::dialogs().askValue(VENTANA(), request);
    if (!typed) return std::nullopt;
    std::string text = rt::allTrim(*typed);
    // A decimal comma is taken as a point: "12,5" becomes 12.5. "1.234,5" would hold two points
    // and is refused by the test on the end of the text.
    std::replace(text.begin(), text.end(), ',', '.');
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The first test catches text with no number at all, the second anything left over after one,
    // as in "12a".
    if (end == text.c_str() || *end != '\0') return std::nullopt;
    return value;
}

// Opens the configuration menu for 3014 and carries out its commands from 4500 on. Changes to the
// sheet or its name set SIMOVIMIENTOS; the two reference switches, 4507 and 4508, alter the view
// and leave it alone.
void DesignerWindow::CONFIGURA(int32_t nId) {
    formats::FORMATOHOJA& sheet = *FORMATO;
    // The orders are read again before the view is redrawn, so that the drawing reflects the
    // changed setting.
    auto reread = [&] {
        LEEORDENES();
        OVISTA->REFRESH();
    };
    switch (nId) {
        case 3014: {
            const auto tick = [](bool on, std::string text) { return (on ? "=" : "") + text; };
            std::vector<rt::Value> items{texts::FORM("NOMBRE_HOJA")};
            // The first text of a submenu is its title and takes no number. Counting from 4500 for
            // the name, this submenu holds 4501 to 4504, the margins 4505 and 4506, the references
            // 4507 and 4508, and the fonts start at 4509. Adding or moving an item shifts the case
            // labels below.
            items.push_back(rt::Value::array(
                {menuItem(true, "APUNTES"), texts::FORM("APUNTES_POR_HOJA"),
                 menuItem(true, "FILA_INICIAL"), menuItem(true, "SALTO_ENTRE_APUNTES"),
                 menuItem(true, "ORDEN_IMPRESION")}));
            items.push_back(rt::Value::array({menuItem(true, "MARGENES"), texts::FORM("SUPERIOR"),
                                              menuItem(true, "IZQUIERDO")}));
            items.push_back(rt::Value::array(
                {menuItem(true, "MOSTRAR_REFERENCIAS"),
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
            // The text is cut to 40 before trimming, so the stored name may be shorter. A name of
            // blanks is ignored and the old one stays.
            const std::string name = rt::allTrim(typed->substr(0, 40));
            if (name.empty()) return;
            CNOMBRE = name;
            shell_.CAPTION(CNOMBRE);
            SIMOVIMIENTOS = true;
            return;
        }
        case 4501:
            // The range is tested before the conversion to unsigned, which would not hold a
            // negative number. Zero is accepted.
            if (auto n = pideNumero("CONFIGURACION_APUNTES", "APUNTES_POR_HOJA", sheet.APNUMERO, 0);
                n && *n >= 0 && *n <= 999) {
                sheet.APNUMERO = static_cast<uint32_t>(*n);
                reread();
                SIMOVIMIENTOS = true;
            }
            return;
        case 4502:
        case 4503: {
            // The reference binds to the field the command stands for, so one body asks for,
            // checks and stores either value. The small tolerance lets a zero with rounding noise
            // through.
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
                // Margins have no range test, so a negative one is stored as typed.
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
                // The base 4509 goes along so that the font code can work out which of its items
                // was chosen. It must match the first number after the fixed items.
                sheet.CAMBIOFUENTES(VENTANA(), nId, 4509);
                SIMOVIMIENTOS = true;
                reread();
            }
            return;
    }
}

// Lets the user reorder the detail columns. The answer lists old positions from 1 in their new
// sequence: with columns A, B, C, the answer 3, 1, 2 gives C, A, B.
void DesignerWindow::ORDENARAPUNTES() {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const DesignerOrder& o : AORDENES())
        if (o.nClase == formats::kKindDetail)
            if (const auto* t = dynamic_cast<const CLDEFTEXTO*>(o.oOrden.get()))
                rows.emplace_back(std::to_string(rows.size() + 1), t->CTEXTO);
    const std::optional<std::vector<int32_t>> order = shell_.ORDENAR(rows);
    // A cancelled dialog, or an answer whose length differs from the format's columns, changes
    // nothing.
    if (!order || order->size() != FORMATO->AAPUNTES.size()) return;
    std::vector<formats::CLFMAPUNTE> reordered;
    for (int32_t from : *order) {
        // The new list is built apart, so a position out of range leaves AAPUNTES as it was.
        if (from < 1 || static_cast<size_t>(from) > FORMATO->AAPUNTES.size()) return;
        reordered.push_back(FORMATO->AAPUNTES[static_cast<size_t>(from - 1)]);
    }
    FORMATO->AAPUNTES = std::move(reordered);
    // The view gets the same permutation as the format, and the orders are read again last, once
    // both have the new sequence.
    OVISTA->REORDENADOSAPUNTES(*order);
    GR_LIMPIA();
    OVISTA->LEEORDENESREFRESH(true, true);
}

}  // namespace designer
