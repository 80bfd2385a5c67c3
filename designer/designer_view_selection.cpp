// The designer view's hit-testing and selection: the grab zone or the orders under the pointer,
// the marked orders, and marking by click, by box and by walking through the orders.
#include "designer/designer_view.h"

#include <algorithm>

#include "common/texts.h"
#include "designer/designer_view_internal.h"
#include "platform/gui/dialog_service.h"

namespace designer {

using formats::DesignerOrder;

// Finds what lies under the pointer and keeps the marks, where nMarca is 0 for unmarked, 1 for
// marked and 2 for the principal order that the tools take as reference. MIRAZONA and
// DAMEAPUNTADOS do the hit-testing, ELIGEAPUNTADO settles on one order, and the button handlers
// change the marks and repaint. Zone and order numbers count from 1, so 0 can mean none.
int32_t DesignerView::MIRAZONA(int32_t x, int32_t y) const {
    for (size_t i = 0; i < AZONAS.size(); ++i) {
        const GrabZone& z = AZONAS[i];
        if (within(x, z.nIzq - 2, z.nDer + 2) && within(y, z.nSup - 2, z.nInf + 2))
            return static_cast<int32_t>(i + 1);
    }
    return 0;
}

std::vector<Pointed> DesignerView::DAMEAPUNTADOS() const {
    const int32_t x = NRATONX + geo.scrollX;
    const int32_t y = NRATONY + geo.scrollY;
    // A grab zone beats any order lying over it, so pressing on one always points at the zone's
    // own order.
    if (const int32_t z = MIRAZONA(x, y))
        return {{AZONAS[static_cast<size_t>(z - 1)].nOrden, 2, 0}};
    std::vector<Pointed> found;
    for (size_t i = 1; i < AORDENES.size(); ++i) {
        const DesignerOrder& o = AORDENES[i];
        if (o.nClase == formats::kKindRepeatedDetail || o.nOrden <= -6) continue;
        if (!within(x, o.nIzq - 2, o.nDer + 2) || !within(y, o.nSup - 2, o.nInf + 2)) continue;
        // The score sums the squared distances to the four edges, so the tighter box wins: from
        // point 10,10 a box 0,0,20,20 scores 400 and a box 0,0,100,100 scores 16400. Squares are
        // 64-bit because a distance of 50000 would already overflow 32 bits.
        auto sq = [](int64_t d) { return d * d; };
        found.push_back({static_cast<int32_t>(i + 1), o.nMarca,
                         sq(x - o.nIzq) + sq(x - o.nDer) + sq(y - o.nSup) + sq(y - o.nInf)});
    }
    std::stable_sort(found.begin(), found.end(), [](const Pointed& a, const Pointed& b) {
        return a.nMarca != b.nMarca ? a.nMarca > b.nMarca : a.nScore < b.nScore;
    });
    return found;
}

// Returns 0 when nothing is pointed at and -1 when the user leaves the list without choosing;
// callers must tell the two apart.
int32_t DesignerView::ELIGEAPUNTADO(bool lPreguntar) {
    const std::vector<Pointed> pointed = DAMEAPUNTADOS();
    if (pointed.empty()) return 0;
    if (pointed.size() == 1 || !lPreguntar) return pointed.front().nOrden;
    std::vector<int32_t> indexes;
    for (const Pointed& p : pointed)
        indexes.push_back(p.nOrden);
    std::vector<std::vector<std::string>> rows = OWNER.GENERALISTA(indexes);
    // Sorting changes the order of the rows, so the row chosen, counted from 1, is turned back
    // into an order number through this list.
    const std::vector<int32_t> kept = sortPickRows(rows);
    const std::vector<int64_t> chosen = gui::dialogs().pickRows(
        OWNER.VENTANA(),
        {.caption = common::texts::FORM("ELIJA_ELEMENTO_APUNTADO"), .rows = std::move(rows)});
    if (chosen.empty() || static_cast<size_t>(chosen.front()) > kept.size()) return -1;
    return kept[static_cast<size_t>(chosen.front() - 1)];
}

std::vector<Marked> DesignerView::DAMEMARCADOS() const {
    std::vector<Marked> marked;
    for (size_t i = 1; i < AORDENES.size(); ++i)
        if (AORDENES[i].nMarca != 0)
            marked.push_back({static_cast<int32_t>(i + 1), AORDENES[i].nMarca});
    // The principal comes first and the rest stay in order sequence. The tools rely on this when
    // they use front() as reference.
    std::stable_sort(marked.begin(), marked.end(),
                     [](const Marked& a, const Marked& b) { return a.nMarca > b.nMarca; });
    return marked;
}

void DesignerView::BOTONIZQUIERDO() {
    const bool ctrl = lCtrl;
    const bool alt = lAlt;
    const int32_t n = ELIGEAPUNTADO(alt);
    if (n == -1) return;
    const std::vector<Marked> marked = DAMEMARCADOS();
    if (n == 0) {
        // With Ctrl or Alt a click on empty space keeps the marks.
        if (ctrl || alt || marked.empty()) return;
        for (const Marked& m : marked)
            orden(m.nOrden).nMarca = 0;
        AZONAS.clear();
        NZONAS = 0;
        REFRESH();
        return;
    }
    const bool isMarked = orden(n).nMarca != 0;
    if (isMarked) {
        // A plain click on a marked order changes nothing, which keeps the whole block marked for
        // a drag. With Ctrl that order becomes the principal and the old one stays marked.
        if (!ctrl || marked.front().nOrden == n) return;
        orden(marked.front().nOrden).nMarca = 1;
        orden(n).nMarca = 2;
        REFRESH();
        return;
    }
    if (ctrl) {
        if (!marked.empty()) orden(marked.front().nOrden).nMarca = 1;
    } else {
        for (const Marked& m : marked)
            orden(m.nOrden).nMarca = 0;
    }
    orden(n).nMarca = 2;
    REFRESH();
}

void DesignerView::BOTONDERECHO() {
    if (DAMEMARCADOS().empty()) BOTONIZQUIERDO();
    OWNER.BOTONDERECHO();
}

void DesignerView::MARCAR() {
    int32_t last = 0;
    for (size_t i = 0; i < AORDENES.size(); ++i) {
        DesignerOrder& o = AORDENES[i];
        const bool inside =
            within(o.nIzq, NCAJAIZQ, NCAJADER) && within(o.nDer, NCAJAIZQ, NCAJADER) &&
            within(o.nSup, NCAJASUP, NCAJAINF) && within(o.nInf, NCAJASUP, NCAJAINF);
        if (inside) {
            o.nMarca = 1;
            last = static_cast<int32_t>(i + 1);
        } else {
            o.nMarca = 0;
        }
    }
    // The last order inside becomes the principal, whereas DRAGMARCATODOS takes the one reaching
    // lowest.
    if (last) orden(last).nMarca = 2;
    REFRESH();
}

void DesignerView::ACTIVA(int32_t x, int32_t y, bool lMantener) {
    x += geo.scrollX;
    y += geo.scrollY;
    int32_t old = 0;
    for (size_t i = 1; i < AORDENES.size(); ++i) {
        if (AORDENES[i].nMarca == 2) {
            old = static_cast<int32_t>(i + 1);
            AORDENES[i].nMarca = lMantener ? 1 : 0;
        } else if (AORDENES[i].nMarca == 1 && !lMantener) {
            AORDENES[i].nMarca = 0;
        }
    }
    const int32_t slack = X2PIX(25, 1);
    const auto count = static_cast<int32_t>(AORDENES.size());
    // The search starts after the old principal and wraps past order 1, so repeated calls at one
    // point step through overlapping orders. With 5 orders and the old one at 4, it tries 5, 2, 3
    // and 4.
    for (int32_t step = 1; step < count; ++step) {
        int32_t n = old + step;
        while (n > count)
            n -= count - 1;
        if (n < 2) n = 2;
        const DesignerOrder& o = orden(n);
        if (within(x, o.nIzq - slack, o.nDer + slack) &&
            within(y, o.nSup - slack, o.nInf + slack)) {
            orden(n).nMarca = 2;
            break;
        }
    }
    OWNER.REPINTA();
}

}  // namespace designer
