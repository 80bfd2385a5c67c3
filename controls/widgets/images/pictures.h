#pragma once
// The suite's pictures as classes: each bitmap or icon class loads its own resource, so a window
// creates a BMPBUSCAR where it needs the search picture. Bitmaps load with the 3-D colour
// mapping: the greys 128, 192 and 223 of their colour table become the palette's shadow, button
// face and light colours as they are when the bitmap is created.
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <string>
#include <string_view>
#include <vector>

namespace controls {

// The resource of that name, found ignoring case ("BMPBUSCAR" finds "BMPBuscar"), as an image
// with the 3-D colours of `palette` mapped in. REQUIRES: the resource exists (throws
// std::runtime_error otherwise).
QImage loadBitmapResource(std::string_view name, const QPalette& palette);
// The icon resource of that name, found ignoring case. Throws like loadBitmapResource.
QIcon loadIconResource(std::string_view name);
// The names of every picture resource, as stored.
std::vector<std::string> pictureResourceNames();

// Each bitmap below is a QPixmap class of that name that loads its own resource.
#define CONTROLS_BITMAP_CLASS(NAME) \
    class NAME : public QPixmap {   \
      public:                       \
        NAME();                     \
    };
// Each icon below is a QIcon class of that name that loads its own resource.
#define CONTROLS_ICON_CLASS(NAME) \
    class NAME : public QIcon {   \
      public:                     \
        NAME();                   \
    };

CONTROLS_BITMAP_CLASS(BMPABAJO)
CONTROLS_BITMAP_CLASS(BMPABAJOFINAL)
CONTROLS_BITMAP_CLASS(BMPARRIBA)
CONTROLS_BITMAP_CLASS(BMPARRIBAINICIO)
CONTROLS_BITMAP_CLASS(BMPBUSCAR)
CONTROLS_BITMAP_CLASS(BMPCADENA)
CONTROLS_BITMAP_CLASS(BMPCALCULADORA)
CONTROLS_BITMAP_CLASS(BMPCAMBIAR)
CONTROLS_BITMAP_CLASS(BMPCANCELAR)
CONTROLS_BITMAP_CLASS(BMPCLIENTES)
CONTROLS_BITMAP_CLASS(BMPD)
CONTROLS_BITMAP_CLASS(BMPEMITIDAS)
CONTROLS_BITMAP_CLASS(BMPESCRIBE)
CONTROLS_BITMAP_CLASS(BMPEURO)
CONTROLS_BITMAP_CLASS(BMPEXTRAS)
CONTROLS_BITMAP_CLASS(BMPGIRO)
CONTROLS_BITMAP_CLASS(BMPIMPRESORA)
CONTROLS_BITMAP_CLASS(BMPINFO)
CONTROLS_BITMAP_CLASS(BMPINSERTAR)
CONTROLS_BITMAP_CLASS(BMPINTERROGANTE)
CONTROLS_BITMAP_CLASS(BMPMAS)
CONTROLS_BITMAP_CLASS(BMPMASPQ)
CONTROLS_BITMAP_CLASS(BMPMENOS)
CONTROLS_BITMAP_CLASS(BMPNUEVO)
CONTROLS_BITMAP_CLASS(BMPORIAPAISADO)
CONTROLS_BITMAP_CLASS(BMPORINORMAL)
CONTROLS_BITMAP_CLASS(BMPPANTALLA)
CONTROLS_BITMAP_CLASS(BMPPELIGRO)
CONTROLS_BITMAP_CLASS(BMPPROVEEDORES)
CONTROLS_BITMAP_CLASS(BMPRECIBIDAS)
CONTROLS_BITMAP_CLASS(BMPREGANTERIOR)
CONTROLS_BITMAP_CLASS(BMPREGPRIMERO)
CONTROLS_BITMAP_CLASS(BMPREGSIGUIENTE)
CONTROLS_BITMAP_CLASS(BMPREGULTIMO)
CONTROLS_BITMAP_CLASS(BMPTOOLIMPRIMIR)
CONTROLS_BITMAP_CLASS(BMPTOOLTERMINAR)
CONTROLS_BITMAP_CLASS(BMPUNOMAS)
CONTROLS_BITMAP_CLASS(BMPUNOMENOS)

CONTROLS_ICON_CLASS(ICOCALC)
CONTROLS_ICON_CLASS(ICOCALCPEQUE)
CONTROLS_ICON_CLASS(ICOIMPRE)
CONTROLS_ICON_CLASS(ICOLIBRETA)
CONTROLS_ICON_CLASS(QUBV)

#undef CONTROLS_BITMAP_CLASS
#undef CONTROLS_ICON_CLASS

}  // namespace controls
