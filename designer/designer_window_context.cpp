// The designer window's context menu over the marked orders and the actions its items run.
#include "designer/designer_window.h"

#include "common/dialog_result.h"
#include "designer/designer_window_internal.h"

namespace designer {

// Builds the context menu to suit the marked elements, the sheet and the clipboard, and runs the
// item chosen. ACCIONES links the two halves: building the menu writes each item's command number
// into its action's entry, and BDEJECUTA searches the entries for the number that comes back
// through MENUCOMMAND. The table must therefore be cleared before each build, or an old number
// could select the wrong action. The action found is offered to one group method after another
// until one answers true.
void DesignerWindow::BDACERO() {
    ACCIONES.fill(0);
}

rt::Value DesignerWindow::MENUCONTEXTUAL() {
    const size_t n = OVISTA->DAMEMARCADOS().size();
    const bool details = !FORMATO->ACAPUNTES.empty();
    BDACERO();
    // The counter is raised before use, so the first item gets 5000, the number BOTONDERECHO
    // passes to the shell and the lowest that MENUCOMMAND sends to BDEJECUTA. The three places
    // must change together.
    int32_t counter = 4999;
    std::vector<rt::Value> menu;
    // A leaf: its text, and the next number in its action's entry.
    auto leaf = [&](Accion a, bool separator, std::string_view key) -> rt::Value {
        // The number is stored in the table but not in the menu item, and the shell is told only
        // where numbering starts. Leaves must therefore be created in the order they are shown.
        accion(a) = ++counter;
        return menuItem(separator, key);
    };
    // A submenu is an array whose first element is its heading. The heading takes no number; the
    // items, already numbered left to right in the braced list, follow it.
    auto sub = [&](bool separator, std::string_view key, std::vector<rt::Value> items) {
        items.insert(items.begin(), menuItem(separator, key));
        return rt::Value::arrayOf(std::move(items));
    };
    // With exactly one mark, the properties get 5000, the two centring items 5001 and 5002, and
    // the font 5003.
    if (n == 1) menu.push_back(leaf(Accion::Propiedades, false, "PROPIEDADES"));
    // Aligning and equalising need something to compare with, so they appear from two marks up.
    // The align items then take 5000 to 5003 and the same-size item 5004.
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
        // The flag is set only when the detail column item stands above, so the submenu does not
        // open with a separator.
        add.push_back(leaf(Accion::NuevaForma, !add.empty(), "FORMA"));
        add.push_back(leaf(Accion::NuevoTexto, true, "TEXTO"));
        add.push_back(leaf(Accion::NuevaVariable, true, "VARIABLE"));
        add.push_back(leaf(Accion::NuevaImagen, true, "IMAGEN"));
        // With no marks this is the menu's first entry and takes no separator; otherwise other
        // entries precede it.
        menu.push_back(sub(n > 0,
                           "A\xD1"
                           "ADIR",
                           std::move(add)));
    }
    // Frames are offered only for a sheet that has detail fields, the same test that decides on
    // the new detail column above.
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
    // Unmarking, deleting, cutting and copying work on marks, so without marks their entries in
    // ACCIONES stay 0 and cannot be run.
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
    // Depends on the clipboard alone, not on the marks, so it can be offered in a sheet where
    // nothing is marked.
    if (GCOPIARPEGAR.len() > 0) menu.push_back(leaf(Accion::Pegar, true, "PEGAR_CONTROL_V"));
    if (SIPREFORMATO_) menu.push_back(leaf(Accion::Preformato, true, "PREFORMATO_CONTROL_B"));
    return rt::Value::arrayOf(std::move(menu));
}

void DesignerWindow::BOTONDERECHO() {
    shell_.MENU(MENUCONTEXTUAL(), 5000);
}

std::optional<Accion> DesignerWindow::accionDe(int32_t nCommand) const {
    for (size_t i = 0; i < ACCIONES.size(); ++i) {
        // An entry of 0 means the action is not in the current menu. The first test keeps a
        // command number of 0 from matching such an entry.
        if (ACCIONES[i] != 0 && ACCIONES[i] == nCommand) return static_cast<Accion>(i);
    }
    return std::nullopt;
}

void DesignerWindow::BDEJECUTA(int32_t nCommand) {
    const std::optional<Accion> a = accionDe(nCommand);
    if (!a) return;
    // The || stops at the first group that knows the action, so it runs once. Each group must
    // answer false for actions that are not its own, or the later groups would never see them.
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
            // The sides are coded 1 left, 2 right, 3 top and 4 bottom, as the menu items name
            // them.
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
            // For centring and for the separations, 1 is horizontal and 2 is vertical.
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
            // Number 0 stands for an element that does not exist yet, here and in the cases below.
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
        // MENUCONTEXTUAL gives this action no number, so after a right click its entry is 0; it
        // runs only if the table was filled in some other way.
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
    // The generators work on the sheet, so the view's orders are reread before it is refreshed;
    // the other way round it would refresh with the old list.
    auto automatic = [&](auto generate) {
        generate();
        LEEORDENES();
        v.REFRESH();
    };
    switch (a) {
        case Accion::CuadroManual:
            // Detail texts and lines are deleted through the view, which records them in the
            // history, before the manual generator is started.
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
            // Shapes and texts each have two kinds, one of them for the detail area: 3 and 5 for
            // shapes, 4 and 6 for texts. Both must be passed to unmark the whole type.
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
            // Records the elements in the undo history but leaves the clipboard alone, unlike
            // CORTAR, which does both.
            OVISTA->PULSADODELETE();
            return true;
        case Accion::Copiar:
            // The result matters to CORTAR, not here: true is returned even when nothing was
            // copied, because it means the action belongs to this group.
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

}  // namespace designer
