#pragma once
// The look shared by every grid and list window: colours, font, row height and a few switches
// of the list windows. Built-in defaults, overridden from the general parameters at start-up.
#include <cstdint>
#include <memory>
#include <string>

namespace startup {

// A colour in the window system's layout: red in the lowest byte, then green, then blue.
constexpr uint32_t RGB(uint32_t r, uint32_t g, uint32_t b) {
    return r + 256 * g + 65536 * b;
}

// The look every grid and list window shares: colours, font, row height and switches.
class DLVCONFDEFECTO {
  public:
    // Every field at its default.
    void PORDEFECTO();
    void PONTIPOLETRA(std::string cFace, int32_t nPoints, bool lBold, bool lItalic);

    uint32_t COLORTEXTO = 0;
    uint32_t COLORFONDO = 0;
    uint32_t COLORFONDOPUNTEADOS = 0;
    uint32_t COLORTEXTOCA = 0;
    uint32_t COLORFONDOCA = 0;
    uint32_t COLORTEXTOH = 0;
    uint32_t COLORFONDOH = 0;
    uint32_t COLORRECUADROH = 0;
    uint32_t COLORNUMEROSNEGATIVOS = 0;
    std::string TIPOLETRA;
    int32_t TAMLETRA = 0;
    bool SINEGRITA = false;
    bool SICURSIVA = false;
    bool SIBUSCAARRIBA = false;
    bool SIGRABARAUTOMATICO = false;
    int32_t ALTURALINEA = 0;
    bool SIICOCONFIGURACION = true;
    bool SIIMPRIMIR = false;
    bool SINUEVO = false;
    bool SIEDITAR = false;
    bool SIBORRAR = false;
    bool SIOTROS = false;
};

// The shared look; empty until its first use.
extern std::unique_ptr<DLVCONFDEFECTO> GDLVCONF;
// GDLVCONF, made and set to its defaults on first use.
DLVCONFDEFECTO& listLook();

}  // namespace startup
