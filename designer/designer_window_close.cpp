// The designer window's checks on accepting and closing.
#include "designer/designer_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/arrays.h"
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

namespace {

// A sheet's stored lines in a fixed order: an undone deletion puts the element back after its
// kind's others, which changes no line of it.
std::vector<std::string> sortedLines(const std::string& text) {
    std::vector<std::string> lines = splitKeepingEmpty(text, "\n");
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace

bool DesignerWindow::changed() const {
    return SIMOVIMIENTOS &&
           (CNOMBRE != openedName_ ||
            (FORMATO && sortedLines(FORMATO->storedText()) != sortedLines(openedText_)));
}

void DesignerWindow::TERMINAR(bool lGrabar) {
    if (SIEDITABLE) {
        if (lGrabar && !CONTROLERRORES()) return;
        if (!lGrabar && changed() && !PREGUNTA(VENTANA(), texts::FORM("ANULAMOS_CAMBIOS"))) return;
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
    if (SITERMINANDO || !changed()) return true;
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
