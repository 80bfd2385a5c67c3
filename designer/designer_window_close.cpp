// The designer window's checks on accepting and closing.
#include "designer/designer_window.h"

#include "common/messages.h"
#include "common/texts.h"

namespace texts = common::texts;

namespace designer {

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

}  // namespace designer
