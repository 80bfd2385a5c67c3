/*
 * Carries the screen settings from the stored parameters and the list look into a working copy,
 * and back again on saving. Editing touches only the ScreenValues copy, so dropping it leaves the
 * look and the store unchanged. The themes switch has no stored field: it is the presence of the
 * manifest file, read and changed on disk.
 */
#include "admin/screen_page.h"

#include <filesystem>
#include <system_error>

#include "admin/pargen_pages.h"
#include "common/files.h"
#include "data/globals.h"
#include "platform/os/paths.h"

namespace admin {

using startup::RGB;

std::string themesManifest() {
    return GRAIZ + "bin\\qub0.exe.manifest";
}

bool themesOn() {
    // With an error code, a path that cannot be examined counts as themes off instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(os::resolve(themesManifest()), ec);
}

ScreenValues readScreen(const startup::RPARGEN& store, const startup::DLVCONFDEFECTO& look) {
    ScreenValues v;
    v.look = look;
    v.general = RGB(store.FONDORED, store.FONDOGREEN, store.FONDOBLUE);
    v.dotted = store.FONDOPUNTEADOS;
    // Reads the header colours of v.look, so the look must be copied in before this.
    v.headerButton = v.headersAsButton();
    v.standardBand = store.SIBANDAPRINCIPAL;
    v.themes = themesOn();
    return v;
}

void PONERBOTON(startup::DLVCONFDEFECTO& look) {
    // Text and background differ here, so a header given these colours does not read back as drawn
    // as a button.
    look.COLORTEXTOH = RGB(0, 0, 0);
    look.COLORFONDOH = RGB(191, 191, 191);
    look.COLORRECUADROH = RGB(255, 255, 255);
}

void defaultScreen(ScreenValues& values) {
    values.look.PORDEFECTO();
    values.general = RGB(41, 80, 99);
    values.headerButton = false;
    values.standardBand = true;
}

std::string fontDescription(const startup::DLVCONFDEFECTO& look) {
    // Bold italic Arial of size 10 gives "Arial, 10, nc"; with neither style the text ends after
    // the second comma and its space.
    return look.TIPOLETRA + ", " + std::to_string(look.TAMLETRA) + ", " +
           (look.SINEGRITA ? "n" : "") + (look.SICURSIVA ? "c" : "");
}

int32_t rowHeight(std::string_view typed) {
    const int32_t height = wholeNumber(typed);
    // 16 and 24 are kept, while 15 and 25 both give 18.
    return height < 16 || height > 24 ? 18 : height;
}

bool writeScreen(const ScreenValues& values, std::string_view heightTyped,
                 startup::DLVCONFDEFECTO& processLook, startup::RPARGEN& store) {
    const startup::DLVCONFDEFECTO& w = values.look;
    startup::DLVCONFDEFECTO& p = processLook;
    p.COLORTEXTO = w.COLORTEXTO;
    p.COLORFONDO = w.COLORFONDO;
    p.COLORTEXTOCA = w.COLORTEXTOCA;
    p.COLORFONDOCA = w.COLORFONDOCA;
    // Both header colours 0 is how the look marks headers drawn as buttons.
    p.COLORTEXTOH = values.headerButton ? 0 : w.COLORTEXTOH;
    p.COLORFONDOH = values.headerButton ? 0 : w.COLORFONDOH;
    p.COLORRECUADROH = w.COLORRECUADROH;
    p.COLORNUMEROSNEGATIVOS = w.COLORNUMEROSNEGATIVOS;
    p.PONTIPOLETRA(w.TIPOLETRA, w.TAMLETRA, w.SINEGRITA, w.SICURSIVA);
    p.SIBUSCAARRIBA = w.SIBUSCAARRIBA;
    p.SIGRABARAUTOMATICO = w.SIGRABARAUTOMATICO;
    p.ALTURALINEA = rowHeight(heightTyped);
    p.SIICOCONFIGURACION = w.SIICOCONFIGURACION;
    // Red lies in the low byte, then green, then blue: 0x635029 is stored as 41, 80 and 99.
    store.FONDORED = static_cast<uint16_t>(values.general & 0xFF);
    store.FONDOGREEN = static_cast<uint16_t>((values.general >> 8) & 0xFF);
    store.FONDOBLUE = static_cast<uint16_t>((values.general >> 16) & 0xFF);
    store.FONDOPUNTEADOS = values.dotted;
    store.SIBANDAPRINCIPAL = values.standardBand;

    // The disk is touched only when the wanted state differs from the present one, so false also
    // means there was nothing to switch.
    const bool present = themesOn();
    if (values.themes && !present) return COPIAFICHERO(GRAIZ + "bin\\manifest", themesManifest());
    if (!values.themes && present) return BORRAFICHERO(themesManifest());
    return false;
}

}  // namespace admin
