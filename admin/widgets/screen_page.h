#pragma once
// The screen page: the look of every list and grid, edited on a working copy with samples
// painted in the chosen colours and font, the two backgrounds, the standard band and the
// themes switch.
#include <string>

#include "admin/screen_page.h"
#include "admin/widgets/pargen_pages.h"

namespace admin {

// The screen page of the general parameters: colours, font and look of every list and grid.
class VPARGENVIDEO : public VPARGENPAGE {
  public:
    explicit VPARGENVIDEO(QWidget* owner);
    void LEER();
    void GRABAR();
    void MUESTRA();
    void MUESTRATIPOLETRA();
    void PONERBOTON();
    void PORDEFECTO();
    void CTIPOLETRA();
    // A colour button: the chooser preset to its working value, then the samples.
    void colourButton(const std::string& name);
    void CTEXTO() { colourButton("CTEXTO"); }
    void CFONDO() { colourButton("CFONDO"); }
    void CTEXTOELEGIDO() { colourButton("CTEXTOELEGIDO"); }
    void CFONDOELEGIDO() { colourButton("CFONDOELEGIDO"); }
    void CTEXTOCABECERA() { colourButton("CTEXTOCABECERA"); }
    void CFONDOCABECERA() { colourButton("CFONDOCABECERA"); }
    void CRECUADRO() { colourButton("CRECUADRO"); }
    void CTEXTONUMEROSNEGATIVOS() { colourButton("CTEXTONUMEROSNEGATIVOS"); }
    void CFONDOGENERAL() { colourButton("CFONDOGENERAL"); }
    void CFONDOPUNTEADOS() { colourButton("CFONDOPUNTEADOS"); }
    void BUTTONCLICK(const std::string& name) override;

    // Painting helpers over a control, colours as RGB values.
    void PONERCOLORTEXTO(const std::string& control, uint32_t rgb);
    void PONERCOLORBACKGROUND(const std::string& control, uint32_t rgb);
    void PONERCOLOR(const std::string& control, uint32_t back, uint32_t text);
    void PONERFONT(const std::string& control);

    const ScreenValues& working() const { return values_; }

  private:
    // The page's controls into the working values (boxes, radio buttons).
    void takeControls();

    ScreenValues values_;
};

}  // namespace admin
