// The designer view's mouse events and keys, turned into selection, dragging and commands.
#include "designer/designer_view.h"

namespace designer {

// Mouse events and keys become selection, drags and commands here. A press stores its window
// position in NRATONX and NRATONY, which hit-testing and the editors read later, so it must be
// stored before the button handlers run. A drag still open is ended by the next press, the left
// release or a left double click.
void DesignerView::MOUSEBUTTONDOWN(bool lIzquierdo, int32_t x, int32_t y) {
    NRATONX = x;
    NRATONY = y;
    if (SIDRAG) DRAGFINAL();
    if (lIzquierdo) {
        if (const int32_t z = MIRAZONA(x + geo.scrollX, y + geo.scrollY))
            PONCURSOR(AZONAS[static_cast<size_t>(z - 1)].nZona);
        BOTONIZQUIERDO();
    } else {
        BOTONDERECHO();
    }
}

void DesignerView::MOUSEBUTTONUP(bool lIzquierdo) {
    if (lIzquierdo && SIDRAG) DRAGFINAL();
}

// During a drag the cursor keeps the drag's mode, even away from the zone. Otherwise it is the
// code of the zone under the pointer, or -1 for none.
int32_t DesignerView::MOUSEMOVE(int32_t x, int32_t y) {
    int32_t code = -1;
    if (SIDRAG) {
        code = static_cast<int32_t>(NDRAGMODO);
    } else if (NZONAS > 0) {
        if (const int32_t z = MIRAZONA(x + geo.scrollX, y + geo.scrollY))
            code = AZONAS[static_cast<size_t>(z - 1)].nZona;
    }
    PONCURSOR(code);
    return code;
}

void DesignerView::MOUSEBUTTONDOUBLECLICK(bool lIzquierdo) {
    if (!lIzquierdo) return;
    if (SIDRAG) DRAGFINAL();
    EDITAPRINCIPAL();
}

// A result other than 0 is a command number left to the caller, while keys handled here return 0.
// The two switches of SIREFFILCOL and SIREFRECTXT read the orders again but keep the marks.
int32_t DesignerView::TECLAPULSADA(int32_t nKey) {
    switch (nKey) {
        case 109:
        case 189:
            return 3010;
        case 107:
        case 187:
            return 3009;
        case 80:
            return 4002;
        case 65:
            return 4001;
        case 78:
            return 4003;
        case 90:
            if (lCtrl) DESHACER();
            break;
        case 67:
            if (lCtrl) OWNER.COPIAR();
            break;
        case 86:
            if (lCtrl) OWNER.PEGAR();
            break;
        case 88:
            if (lCtrl) OWNER.CORTAR();
            break;
        case 70:
            SIREFFILCOL = !SIREFFILCOL;
            LEEORDENESREFRESH(true, true);
            break;
        case 82:
            SIREFRECTXT = !SIREFRECTXT;
            LEEORDENESREFRESH(true, true);
            break;
        case VK_DELETE:
            PULSADODELETE();
            break;
        case 66:
            if (lCtrl && OWNER.SIPREFORMATO()) OWNER.PREFORMATO();
            break;
        default:
            break;
    }
    return 0;
}

}  // namespace designer
