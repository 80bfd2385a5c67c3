/*
 * Holds the single shared list look, created with its defaults by the first listLook() call and
 * dropped by a registered reset.
 */
#include "startup/list_look.h"

#include "common/services.h"

namespace startup {

std::unique_ptr<DLVCONFDEFECTO> GDLVCONF;

namespace {
// After this reset the next listLook() builds a new object with the defaults, so a reference kept
// from before would dangle.
const common::ResetRegistration resetListLook([] { GDLVCONF.reset(); });
}  // namespace

// Overwrites every field, so overrides must be applied afterwards. Colours are packed red first:
// RGB(0, 75, 150) is 75 * 256 + 150 * 65536 = 9849600.
void DLVCONFDEFECTO::PORDEFECTO() {
    COLORTEXTO = RGB(64, 0, 0);
    COLORFONDO = RGB(255, 255, 255);
    COLORFONDOPUNTEADOS = RGB(241, 245, 241);
    COLORTEXTOCA = RGB(255, 255, 255);
    COLORFONDOCA = RGB(0, 75, 150);
    COLORTEXTOH = RGB(0, 0, 0);
    COLORFONDOH = RGB(203, 205, 217);
    COLORRECUADROH = RGB(255, 255, 255);
    COLORNUMEROSNEGATIVOS = RGB(255, 0, 0);
    PONTIPOLETRA("MS Sans Serif", 8, false, false);
    SIBUSCAARRIBA = false;
    SIGRABARAUTOMATICO = true;
    ALTURALINEA = 18;
    SIICOCONFIGURACION = true;
    SIIMPRIMIR = SINUEVO = SIEDITAR = SIBORRAR = SIOTROS = true;
}

void DLVCONFDEFECTO::PONTIPOLETRA(std::string cFace, int32_t nPoints, bool lBold, bool lItalic) {
    TIPOLETRA = std::move(cFace);
    TAMLETRA = nPoints;
    SINEGRITA = lBold;
    SICURSIVA = lItalic;
}

DLVCONFDEFECTO& listLook() {
    if (!GDLVCONF) {
        GDLVCONF = std::make_unique<DLVCONFDEFECTO>();
        GDLVCONF->PORDEFECTO();
    }
    return *GDLVCONF;
}

}  // namespace startup
