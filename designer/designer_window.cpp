// The designer window's set-up, toolbar and command router.
#include "designer/designer_window.h"

#include "common/dialog_result.h"
#include "common/messages.h"

namespace designer {

// Prepares the state of a sheet editing session, describes its toolbar and sends each command
// number to the method that carries it out. SETUP must run before commands have an effect, since
// it creates the view that MENUCOMMAND checks for. The sheet holds the elements and the view holds
// a list of orders made from it, which LEEORDENES renews after the sheet changes. What needs a
// real window, such as printing or ending the dialog, goes through the shell.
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
    // Only the address is kept, so the sheet must outlive its use by this window and the view.
    FORMATO = &oFormato;
    OVISTA = std::make_unique<DesignerView>(oFormato, *this);
    OVISTA->leeOrdenes = [this] { LEEORDENES(); };
    OVISTA->SIREFFILCOL = true;
    OVISTA->SIREFRECTXT = true;
    // Needs both FORMATO and OVISTA, which is why it comes after they are set.
    LEEORDENES();
    SISETUPHECHO = true;
    if (SIPREFORMATO_ && !oFormato.OPREFORMATO) oFormato.OPREFORMATO = formats::CLFMPREFORMATO();
    // The text that changed() compares against is taken after the default pre-format is put in, so
    // that addition does not count as a change.
    openedText_ = oFormato.storedText();
    openedName_ = CNOMBRE;
}

std::vector<ToolButton> DesignerWindow::TOOLBAR() const {
    std::vector<ToolButton> bar;
    if (SIEDITABLE) {
        bar.push_back({17, 3018, "ACEPTAR", "GRABA_FORMATO_Y_TERMINA", 1});
        bar.push_back({18, 3019, "CANCELAR", "CANCELA_CAMBIOS_PRODUCIDOS_Y_TERMINA", 2});
    } else {
        // Command 3011 ends the dialog directly, without the questions TERMINAR asks for an
        // editable sheet.
        bar.push_back({1, 3011, "TERMINAR", "", 1});
    }
    // The literal is split after \xD1 because a hex escape takes in all the hex digits that
    // follow, and the A and D of the next letters would be read as part of it.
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
    // Numbers outside the fixed commands are sorted by range: 4001 to 4005 adjust the view, 4500
    // to 4999 configure, and 5000 upwards are menu actions looked up in ACCIONES. Others, such as
    // 4200, are ignored.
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

std::string DesignerWindow::AYUDA() const {
    return NTIPOPREFORMATO != 0 ? "FormatosHojaEdicionPre" : "FormatosHojaEdicion";
}

}  // namespace designer
