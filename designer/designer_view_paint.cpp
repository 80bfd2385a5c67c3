// The designer view's painting: the box of each order as the preview paints it, the marks and
// grab zones over the marked orders, and what is painted again after a change.
#include "designer/designer_view.h"

#include "common/dialog_result.h"
#include "designer/designer_view_internal.h"

namespace designer {

using formats::CLFM;
using formats::DesignerOrder;

namespace {

// Painting supplies the geometry the rest of the view works with: MARCAORDEN records each order's
// box, and MUESTRAMARCADOS draws the marks and rebuilds AZONAS, which MIRAZONA searches. Boxes and
// zones are kept in sheet pixels, and the scroll is taken off only for drawing. REFRESH clears
// ANTORDEN before asking for a repaint, so that boxes are started afresh.
constexpr gui::ColorRef kGrey = gui::rgb(155, 155, 155);
constexpr gui::ColorRef kDarkRed = gui::rgb(128, 0, 0);

}  // namespace

void DesignerView::MARCAORDEN(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom) {
    if (NORDENACTUAL == 0 || static_cast<size_t>(NORDENACTUAL) > AORDENES.size()) {
        ANTORDEN = 0;
        return;
    }
    DesignerOrder& o = orden(NORDENACTUAL);
    // An order may be painted in several pieces. The first sets the left and top, and later ones
    // replace only the right and bottom: 10,20,50,30 followed by 10,30,40,42 leaves 10,20,40,42.
    // This relies on order numbers rising during a paint.
    if (ANTORDEN < static_cast<uint32_t>(NORDENACTUAL)) {
        o.nIzq = nLeft;
        o.nSup = nTop;
        ANTORDEN = static_cast<uint32_t>(NORDENACTUAL);
    }
    o.nDer = nRight;
    o.nInf = nBottom;
}

void DesignerView::PONZONA(gui::Canvas& c, int32_t nOrden, int32_t nZona, int32_t nLeft,
                           int32_t nTop, int32_t nRight, int32_t nBottom) {
    AZONAS.push_back({nOrden, nZona, nLeft, nTop, nRight, nBottom});
    ++NZONAS;
    c.rectangle(
        {nLeft - geo.scrollX, nTop - geo.scrollY, nRight - geo.scrollX, nBottom - geo.scrollY});
}

void DesignerView::MUESTRAMARCADOS(gui::Canvas& c, const std::vector<Marked>& aMarcados) {
    auto square = [&](int32_t x, int32_t y) {
        c.rectangle(
            {x - 2 - geo.scrollX, y - 2 - geo.scrollY, x + 2 - geo.scrollX, y + 2 - geo.scrollY});
    };
    auto corners = [&](const DesignerOrder& o) {
        square(o.nIzq, o.nSup);
        square(o.nDer, o.nInf);
        // A box with no width or no height has only two distinct corners, already drawn.
        if (o.nIzq != o.nDer && o.nSup != o.nInf) {
            square(o.nDer, o.nSup);
            square(o.nIzq, o.nInf);
        }
    };
    c.setPen({kGrey, 3, gui::PenStyle::Solid});
    c.setBrush({0, true});
    for (const Marked& m : aMarcados)
        if (m.nMarca == 1) corners(orden(m.nOrden));
    // Zones are emptied before the early return, so that nothing can be grabbed once no order is
    // marked.
    AZONAS.clear();
    NZONAS = 0;
    c.setPen({kDarkRed, 3, gui::PenStyle::Solid});
    if (aMarcados.empty()) return;
    const Marked principal = [&] {
        for (const Marked& m : aMarcados)
            if (m.nMarca == 2) return m;
        return aMarcados.front();
    }();
    const DesignerOrder& o = orden(principal.nOrden);
    // Several marked orders get no zones, so they can be moved together but not resized by
    // dragging.
    if (aMarcados.size() > 1) {
        corners(o);
        return;
    }
    const int32_t l = o.nIzq, t = o.nSup, r = o.nDer, b = o.nInf;
    const int32_t m = t + ((b - t) >> 1);
    const int32_t cx = l + ((r - l) >> 1);
    const int32_t n = principal.nOrden;
    auto zone = [&](int32_t code, int32_t x, int32_t y) {
        PONZONA(c, n, code, x - 2, y - 2, x + 2, y + 2);
    };
    const CLFM* e = elemento(n);
    const auto* line = dynamic_cast<const formats::CLFMLINEA*>(e);
    // Texts and detail columns get side zones only, as REHAZSEGUNXY stores no height for them.
    if (isTextLike(o.nClase)) {
        zone(2, l, m);
        zone(1, r, m);
    } else if ((o.nClase == formats::kKindLine || o.nClase == formats::kKindDetailLine) && line &&
               line->NFORMA == 1) {
        zone(l == r ? 3 : 2, l, t);
        zone(l == r ? 4 : 1, r, b);
    } else {
        // MIRAZONA takes the first zone that fits, so in a box small enough for zones to overlap
        // the corners added first win.
        zone(5, l, t);
        zone(8, r, b);
        zone(3, cx, t);
        zone(4, cx, b);
        zone(6, l, b);
        zone(7, r, t);
        zone(2, l, m);
        zone(1, r, m);
    }
}

void DesignerView::ACTUALIZARTOOLBAR() {
    const bool marked = !DAMEMARCADOS().empty();
    OWNER.BOTON(3012, !AHISTORICO.empty());
    OWNER.BOTON(3015, marked);
    OWNER.BOTON(3016, marked);
    OWNER.BOTON(3017, GCOPIARPEGAR.len() > 0);
}

void DesignerView::REFRESH() {
    ACTUALIZARTOOLBAR();
    ANTORDEN = 0;
    OWNER.REPINTA();
}

void DesignerView::REMUESTRA(int32_t n) {
    const DesignerOrder& o = orden(n);
    // The 3 extra pixels take in the mark squares, which reach beyond the box.
    OWNER.REPINTAAREA(o.nIzq - 3 - geo.scrollX, o.nSup - 3 - geo.scrollY, o.nDer + 3 - geo.scrollX,
                      o.nInf + 3 - geo.scrollY);
}

void DesignerView::LEEORDENESREFRESH(bool lMarcas, bool lPintar) {
    const std::vector<Marked> kept = lMarcas ? DAMEMARCADOS() : std::vector<Marked>{};
    if (leeOrdenes) leeOrdenes();
    // Marks return by order number, not by element, so callers pass lMarcas false when the
    // elements may have changed. The size test covers a new list that is shorter.
    for (const Marked& m : kept)
        if (m.nOrden >= 2 && static_cast<size_t>(m.nOrden) <= AORDENES.size())
            orden(m.nOrden).nMarca = m.nMarca;
    if (lPintar) REFRESH();
}

void DesignerView::PONFIRMA() {
    FORMATO.PONFIRMA();
    OWNER.CLOSEIMAGES();
    OWNER.MARCACAMBIO();
    LEEORDENESREFRESH(false, false);
    REFRESH();
}

}  // namespace designer
