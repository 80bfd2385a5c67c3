// The designer view's dragging: the band on screen, moving and resizing the marked orders and
// marking by a dragged box, and the element placed again by its new box.
#include "designer/designer_view.h"

#include <algorithm>

#include "designer/designer_view_internal.h"

namespace designer {

using formats::CLFM;
using formats::DesignerOrder;

// Drags work on a band, the NCAJA box, held in sheet pixels, which are window positions plus the
// scroll. The first MOUSEDRAG lets DRAGINICIO choose what is dragged, and each call then moves the
// band's edges and leaves its window rectangle in HDCDRAG. No order changes until DRAGFINAL, which
// writes the band to one order, shifts the marked block or marks what lies inside. Changed boxes
// go through REHAZSEGUNXY, which turns pixels back into rows and columns of the element.
void DesignerView::MOUSEDRAG(int32_t x, int32_t y) {
    const int32_t vx = x + geo.scrollX;
    const int32_t vy = y + geo.scrollY;
    if (!SIDRAG) DRAGINICIO(vx, vy);
    PONCURSOR(static_cast<int32_t>(NDRAGMODO));
    if (NDRAGORDEN != 0) {
        const int32_t dx = vx - NDRAGX;
        const int32_t dy = vy - NDRAGY;
        // Modes 1 to 4 move the right, left, top and bottom edge, 5 to 8 move two edges at a
        // corner, and 10 moves all four so the size stays. The codes are those MUESTRAMARCADOS
        // gives its grab zones.
        switch (NDRAGMODO) {
            case 1:
                NCAJADER += dx;
                break;
            case 2:
                NCAJAIZQ += dx;
                break;
            case 3:
                NCAJASUP += dy;
                break;
            case 4:
                NCAJAINF += dy;
                break;
            case 5:
                NCAJASUP += dy;
                NCAJAIZQ += dx;
                break;
            case 6:
                NCAJAINF += dy;
                NCAJAIZQ += dx;
                break;
            case 7:
                NCAJASUP += dy;
                NCAJADER += dx;
                break;
            case 8:
                NCAJAINF += dy;
                NCAJADER += dx;
                break;
            case 10:
                NCAJAIZQ += dx;
                NCAJADER += dx;
                NCAJASUP += dy;
                NCAJAINF += dy;
                break;
            default:
                break;
        }
        // The shift is counted from the last point, so the point must advance on each call or
        // earlier movement would be added again.
        NDRAGX = vx;
        NDRAGY = vy;
    } else {
        NCAJADER = vx;
        NCAJAINF = vy;
    }
    HDCDRAG = DRAGMUESTRA();
}

std::optional<gui::Rect> DesignerView::DRAGMUESTRA() {
    // The band may be dragged past its own start, so width and height can be negative: left 100
    // and right 60 give -40, and the min and max below return 60 to 100. A zero size becomes 2 so
    // that the band still shows.
    const int32_t w = NCAJADER - NCAJAIZQ == 0 ? 2 : NCAJADER - NCAJAIZQ;
    const int32_t h = NCAJAINF - NCAJASUP == 0 ? 2 : NCAJAINF - NCAJASUP;
    const int32_t l = NCAJAIZQ - geo.scrollX;
    const int32_t t = NCAJASUP - geo.scrollY;
    return gui::Rect{std::min(l, l + w), std::min(t, t + h), std::max(l, l + w),
                     std::max(t, t + h)};
}

// A grab zone comes first, then an order under the pointer, then a free box. NDRAGORDEN holds an
// order number counted from 1, and 0 means a free marking box.
void DesignerView::DRAGINICIO(int32_t x, int32_t y) {
    SIDRAG = true;
    NDRAGX = x;
    NDRAGY = y;
    if (const int32_t z = MIRAZONA(x, y)) {
        const GrabZone& zone = AZONAS[static_cast<size_t>(z - 1)];
        NDRAGORDEN = zone.nOrden;
        NDRAGMODO = static_cast<uint32_t>(zone.nZona);
        const DesignerOrder& o = orden(NDRAGORDEN);
        NCAJAIZQ = o.nIzq;
        NCAJASUP = o.nSup;
        NCAJADER = o.nDer;
        NCAJAINF = o.nInf;
        return;
    }
    // This looks at the point where the button went down (NRATONX, NRATONY), not at x and y, so
    // the order pressed is the one taken even if the pointer has since left it.
    const std::vector<Pointed> pointed = DAMEAPUNTADOS();
    if (!pointed.empty()) {
        NDRAGORDEN = pointed.front().nOrden;
        NDRAGMODO = 10;
        // NDRAGORDEN must be set before this call, which falls back on it when fewer than two
        // orders are marked. The corner saved next is what DRAGMOVERBLOQUE measures the shift
        // from.
        BLOQUEMARCADOS();
        NBLOQUEIZQ = NCAJAIZQ;
        NBLOQUESUP = NCAJASUP;
        return;
    }
    NCAJAIZQ = NCAJADER = x;
    NCAJASUP = NCAJAINF = y;
    NDRAGMODO = 9;
    NDRAGORDEN = 0;
}

void DesignerView::BLOQUEMARCADOS() {
    const std::vector<Marked> marked = DAMEMARCADOS();
    const DesignerOrder& first = orden(marked.size() < 2 ? NDRAGORDEN : marked.front().nOrden);
    NCAJAIZQ = first.nIzq;
    NCAJASUP = first.nSup;
    NCAJADER = first.nDer;
    NCAJAINF = first.nInf;
    if (marked.size() < 2) return;
    for (const Marked& m : marked) {
        const DesignerOrder& o = orden(m.nOrden);
        NCAJAIZQ = std::min(NCAJAIZQ, o.nIzq);
        NCAJASUP = std::min(NCAJASUP, o.nSup);
        NCAJADER = std::max(NCAJADER, o.nDer);
        NCAJAINF = std::max(NCAJAINF, o.nInf);
    }
}

void DesignerView::DRAGFINAL() {
    if (NDRAGORDEN > 0) {
        if (NDRAGMODO == 10) {
            DRAGMOVERBLOQUE();
        } else {
            // The history is pushed while the order still has its old box, so this must stay ahead
            // of setBox.
            HISTORICOPUSH(true, 1, NDRAGORDEN);
            setBox(NDRAGORDEN, NCAJAIZQ, NCAJASUP, NCAJADER, NCAJAINF);
            REHAZSEGUNXY(NDRAGORDEN, true);
        }
        REFRESH();
    } else {
        DRAGMARCATODOS();
        REFRESH();
    }
    SIDRAG = false;
    HDCDRAG.reset();
}

void DesignerView::DRAGMARCATODOS() {
    const int32_t x1 = NCAJAIZQ, x2 = NCAJADER, y1 = NCAJASUP, y2 = NCAJAINF;
    int32_t principal = 0;
    for (size_t i = 1; i < AORDENES.size(); ++i) {
        DesignerOrder& o = AORDENES[i];
        const bool inside = o.nClase > 0 && o.nOrden > -6 && within(o.nIzq, x1, x2) &&
                            within(o.nDer, x1, x2) && within(o.nSup, y1, y2) &&
                            within(o.nInf, y1, y2);
        o.nMarca = inside ? 1 : 0;
        // Of the orders wholly inside, the one reaching lowest becomes the principal, and a tie
        // keeps the earlier one: bottoms 200, 350 and 350 choose the second.
        if (inside && (principal == 0 || o.nInf > orden(principal).nInf))
            principal = static_cast<int32_t>(i + 1);
    }
    if (principal) orden(principal).nMarca = 2;
}

// The shift is how far the band's corner has moved since DRAGINICIO, and each marked order gets it
// without a change of size.
void DesignerView::DRAGMOVERBLOQUE() {
    const std::vector<Marked> marked = DAMEMARCADOS();
    const int32_t dx = NCAJAIZQ - NBLOQUEIZQ;
    const int32_t dy = NCAJASUP - NBLOQUESUP;
    size_t details = 0;
    int32_t lastDetail = 0;
    double lastRow = 0.0;
    for (size_t i = 0; i < marked.size(); ++i) {
        const int32_t n = marked[i].nOrden;
        NDRAGORDEN = n;
        HISTORICOPUSH(i == 0, 1, n);
        const DesignerOrder& o = orden(n);
        setBox(n, o.nIzq + dx, o.nSup + dy, o.nDer + dx, o.nInf + dy);
        const double row = REHAZSEGUNXY(n, false);
        if (orden(n).nClase == formats::kKindDetail) {
            ++details;
            lastDetail = n;
            lastRow = row;
        }
    }
    // REHAZSEGUNXY gives a detail column only its new column, since the row is common to them all
    // in APFILA. That row therefore moves only when every detail column is in the block, and the
    // old APFILA goes into the history first, under the current step.
    if (details > 0 && details == FORMATO.AAPUNTES.size()) {
        HistoryEntry entry;
        entry.nPaso = static_cast<int32_t>(NPASO);
        entry.nAccion = 3;
        entry.dApFila = FORMATO.APFILA;
        entry.nId = ++nextId_;
        AHISTORICO.push_back(entry);
        const auto* column = dynamic_cast<const formats::CLFMAPUNTE*>(elemento(lastDetail));
        // The returned row includes the top margin and the column's own extra rows, and both come
        // off: row 12 with margin 2 and DMASFILAS 0.5 gives 9.5.
        FORMATO.APFILA = lastRow - FORMATO.MARGENSUPERIOR - (column ? column->DMASFILAS : 0.0);
        LEEORDENESREFRESH(true, false);
    }
}

void DesignerView::setBox(int32_t n, int32_t l, int32_t t, int32_t r, int32_t b) {
    DesignerOrder& o = orden(n);
    o.nIzq = l;
    o.nSup = t;
    o.nDer = r;
    o.nInf = b;
}

// Writes the order's pixel box to its painted definition in oOrden, margins included, and to the
// sheet element, margins taken off: row 12 under a top margin of 2 is stored as 10. Sizes of
// texts, pictures and detail columns are written only with lTam. It returns the bottom row, or 0
// for a box that is a single point, which changes nothing.
double DesignerView::REHAZSEGUNXY(int32_t nOrden, bool lTam) {
    DesignerOrder& o = orden(nOrden);
    int32_t l = o.nIzq, r = o.nDer, t = o.nSup, b = o.nInf;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    if (l == r && t == b) return 0.0;
    const double ms = FORMATO.MARGENSUPERIOR;
    const double mi = FORMATO.MARGENIZQUIERDO;
    const auto cols = static_cast<double>(FORMATO.COLUMNAS);
    const auto rows = static_cast<double>(FORMATO.FILAS);
    auto clampCol = [&](double v) { return v < -0.00001 ? 0.0 : std::min(v, cols); };
    auto clampRow = [&](double v) { return v < -0.00001 ? 0.0 : std::min(v, rows); };
    const double D = clampCol(PIX2COLUMNA(l));
    const double E = clampCol(PIX2COLUMNA(r));
    const double F = clampRow(PIX2FILA(t));
    double C = clampRow(PIX2FILA(b));
    double W = E - D;
    if (W < 0.001) W = 10;
    CLFM* element = elemento(nOrden);
    switch (o.nClase) {
        case formats::kKindText:
        case formats::kKindDetailText:
        case formats::kKindVariable: {
            auto* text = dynamic_cast<CLDEFTEXTO*>(o.oOrden.get());
            auto* e = dynamic_cast<formats::TextElementFields*>(element);
            if (!text || !e) return C;
            // A text is placed by the bottom of its first line, so a box of several lines is cut
            // down to one: rows 10 to 16 with NMAXFILAS 3 give 12.
            if (text->NMAXFILAS > 1) C = F + (C - F) / text->NMAXFILAS;
            text->DFILA = C;
            text->DCOLUMNA = D;
            e->DFILA = C - ms;
            e->DCOLUMNA = D - mi;
            if (lTam) {
                text->DANCHO = W;
                e->DANCHO = W;
            }
            break;
        }
        case formats::kKindPicture:
        case formats::kKindSignature: {
            auto* picture = dynamic_cast<CLDEFGRAFICO*>(o.oOrden.get());
            auto* e = dynamic_cast<formats::CLFMGRAFICO*>(element);
            if (!picture || !e) return C;
            double H = C - F;
            if (H < 0.001) H = 10;
            picture->DFILA = C;
            picture->DCOLUMNA = D;
            e->DFILA = C - ms;
            e->DCOLUMNA = D - mi;
            if (lTam) {
                picture->DANCHO = e->DANCHO = W;
                picture->DALTO = e->DALTO = H;
            }
            break;
        }
        case formats::kKindLine:
        case formats::kKindDetailLine: {
            auto* line = dynamic_cast<CLDEFLINEA*>(o.oOrden.get());
            auto* e = dynamic_cast<formats::CLFMLINEA*>(element);
            if (!line || !e) return C;
            line->DDESDEFILA = F;
            line->DHASTAFILA = C;
            line->DDESDECOLUMNA = D;
            line->DHASTACOLUMNA = E;
            e->DDESDEFILA = F - ms;
            e->DHASTAFILA = C - ms;
            e->DDESDECOLUMNA = D - mi;
            e->DHASTACOLUMNA = E - mi;
            break;
        }
        case formats::kKindDetail: {
            auto* e = dynamic_cast<formats::CLFMAPUNTE*>(element);
            if (!e) return C;
            // The column is painted once per detail row, so each order with the same number takes
            // the new position, not just the one dragged.
            for (DesignerOrder& other : AORDENES) {
                if ((other.nClase != formats::kKindDetail &&
                     other.nClase != formats::kKindRepeatedDetail) ||
                    other.nNumero != o.nNumero)
                    continue;
                if (auto* text = dynamic_cast<CLDEFTEXTO*>(other.oOrden.get())) {
                    text->DCOLUMNA = D;
                    if (lTam) text->DANCHO = E - D;
                }
            }
            e->DCOLUMNA = D - mi;
            if (lTam) e->DANCHO = W;
            break;
        }
        default:
            break;
    }
    return C;
}

}  // namespace designer
