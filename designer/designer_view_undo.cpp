// The designer view's deletion and undo: the history of changed and deleted elements, kept in
// step with the element numbers as elements go and come back.
#include "designer/designer_view.h"

#include <algorithm>
#include <memory>

namespace designer {

using formats::CLFM;
using formats::DesignerOrder;

namespace {

// A copy of an element of any class.
std::shared_ptr<CLFM> cloneElement(const CLFM& e) {
    if (auto* p = dynamic_cast<const formats::CLFMAPUNTE*>(&e))
        return std::make_shared<formats::CLFMAPUNTE>(*p);
    if (auto* p = dynamic_cast<const formats::CLFMTEXTO*>(&e))
        return std::make_shared<formats::CLFMTEXTO>(*p);
    if (auto* p = dynamic_cast<const formats::CLFMVARIABLE*>(&e))
        return std::make_shared<formats::CLFMVARIABLE>(*p);
    if (auto* p = dynamic_cast<const formats::CLFMGRAFICO*>(&e))
        return std::make_shared<formats::CLFMGRAFICO>(*p);
    if (auto* p = dynamic_cast<const formats::CLFMLINEA*>(&e))
        return std::make_shared<formats::CLFMLINEA>(*p);
    return nullptr;
}

}  // namespace

// Records the deletion before carrying it out, because HISTORICOPUSH copies the element and
// BORRAUNO then takes it out of the sheet.
void DesignerView::borraOrden(int32_t n, bool lNuevo) {
    const DesignerOrder o = orden(n);
    HISTORICOPUSH(lNuevo, 2, n);
    const int64_t deletion = AHISTORICO.back().nId;
    const int32_t kind = o.nClase;
    // Older entries follow their element: those after it move up one place, and its own wait
    // for the number the undone deletion gives it back.
    for (size_t i = 0; i + 1 < AHISTORICO.size(); ++i) {
        HistoryEntry& h = AHISTORICO[i];
        // Action 3 entries restore dApFila and follow no element. A waiting entry holds an
        // outdated number, so it must not be matched or shifted again.
        if (h.nAccion == 3 || h.nClase != kind || h.nEspera != 0) continue;
        // When number 2 of a kind goes, an older entry for 2 waits under this deletion's nId, and
        // one for 3 becomes 2.
        if (h.nNumero == o.nNumero) {
            h.nEspera = deletion;
        } else if (h.nNumero > o.nNumero) {
            --h.nNumero;
        }
    }
    FORMATO.BORRAUNO(kind, o.nNumero);
    // AORDENES is not reread between the deletions of one run, so orders still to be deleted are
    // corrected here: with texts 2 and 3 marked, deleting 2 makes the other order's number 2.
    // Repeated detail orders follow the detail list.
    for (DesignerOrder& other : AORDENES) {
        const bool sameList =
            other.nClase == kind ||
            (kind == formats::kKindDetail && other.nClase == formats::kKindRepeatedDetail);
        if (sameList && other.nNumero > o.nNumero) --other.nNumero;
    }
}

void DesignerView::PULSADODELETE() {
    const std::vector<Marked> marked = DAMEMARCADOS();
    // The first deletion opens a step and the others join it, so one DESHACER takes them together.
    for (size_t i = 0; i < marked.size(); ++i)
        borraOrden(marked[i].nOrden, i == 0);
    AZONAS.clear();
    NZONAS = 0;
    OWNER.MARCACAMBIO();
    LEEORDENESREFRESH(false, true);
}

void DesignerView::BORRAAPLINTXT() {
    bool first = true;
    // Order numbers count from 1, so index i is order i + 1; the order at index 0 is passed over.
    for (size_t i = 1; i < AORDENES.size(); ++i) {
        const int32_t kind = AORDENES[i].nClase;
        if (kind != formats::kKindDetailText && kind != formats::kKindDetailLine) continue;
        borraOrden(static_cast<int32_t>(i + 1), first);
        first = false;
    }
    LEEORDENESREFRESH(false, false);
}

void DesignerView::HISTORICOPUSH(bool lNuevo, int32_t nAccion, int32_t nOrden) {
    if (lNuevo) ++NPASO;
    const DesignerOrder& o = orden(nOrden);
    HistoryEntry entry;
    entry.nPaso = static_cast<int32_t>(NPASO);
    entry.nAccion = nAccion;
    entry.nClase = o.nClase == formats::kKindRepeatedDetail ? formats::kKindDetail : o.nClase;
    entry.nNumero = o.nNumero;
    // Without an element, or with a class cloneElement does not handle, the copy stays null and
    // DESHACER passes the entry over.
    if (const CLFM* e = elemento(nOrden)) entry.oCopia = cloneElement(*e);
    entry.nId = ++nextId_;
    AHISTORICO.push_back(std::move(entry));
    OWNER.MARCACAMBIO();
    ACTUALIZARTOOLBAR();
}

// Takes the entries of step NPASO off the end of the history, newest first, and moves NPASO back
// by one.
std::vector<HistoryEntry> DesignerView::HISTORICOPOP() {
    std::vector<HistoryEntry> step;
    if (AHISTORICO.empty()) return step;
    while (!AHISTORICO.empty() && AHISTORICO.back().nPaso == static_cast<int32_t>(NPASO)) {
        step.push_back(std::move(AHISTORICO.back()));
        AHISTORICO.pop_back();
    }
    if (NPASO > 0) --NPASO;
    return step;
}

void DesignerView::DESHACER() {
    const std::vector<HistoryEntry> step = HISTORICOPOP();
    if (step.empty()) return;
    // The popped entries run newest first; walking them backwards puts elements back in the order
    // they were deleted.
    for (auto it = step.rbegin(); it != step.rend(); ++it) {
        if (it->nAccion == 3) {
            FORMATO.APFILA = it->dApFila;
            continue;
        }
        if (!it->oCopia) continue;
        // Number 0 adds a deleted element after its kind's others. With five texts, undoing the
        // deletion of number 2 gives it number 5, and older entries waiting for that deletion take
        // 5.
        const int32_t number =
            FORMATO.PONUNFM(it->nClase, it->nAccion == 2 ? 0 : it->nNumero, *it->oCopia);
        if (it->nAccion != 2) continue;
        for (HistoryEntry& h : AHISTORICO) {
            if (h.nEspera == it->nId) {
                h.nEspera = 0;
                h.nNumero = number;
            }
        }
    }
    ACTUALIZARTOOLBAR();
    LEEORDENESREFRESH(false, true);
}

// Elements are matched by address, so the pointers must be those of elements now in the sheet. The
// other marks are cleared because PULSADODELETE works on whatever is marked.
void DesignerView::DESHACERNUEVOS(const std::vector<const CLFM*>& aElementos) {
    for (size_t i = 1; i < AORDENES.size(); ++i) {
        AORDENES[i].nMarca = 0;
        const CLFM* e = elemento(static_cast<int32_t>(i + 1));
        if (e && std::find(aElementos.begin(), aElementos.end(), e) != aElementos.end())
            AORDENES[i].nMarca = 2;
    }
    PULSADODELETE();
    HISTORICOPOP();
    ACTUALIZARTOOLBAR();
}

// Position i of aDesde holds the former number of the column now at i + 1: with {3, 1, 2}, an
// entry for 3 becomes 1 and one for 1 becomes 2.
void DesignerView::REORDENADOSAPUNTES(const std::vector<int32_t>& aDesde) {
    for (HistoryEntry& h : AHISTORICO) {
        if (h.nClase != formats::kKindDetail || h.nAccion == 3 || h.nEspera != 0) continue;
        const auto at = std::find(aDesde.begin(), aDesde.end(), h.nNumero);
        if (at != aDesde.end()) h.nNumero = static_cast<int32_t>(at - aDesde.begin() + 1);
    }
}

}  // namespace designer
