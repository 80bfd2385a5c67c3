// The designer view's edit tools over the marked orders: aligning, sizing, centring, spacing,
// font, bold and alignment, and the element editors.
#include "designer/designer_view.h"

#include <algorithm>
#include <functional>

#include "common/texts.h"
#include "designer/designer_view_internal.h"
#include "platform/gui/dialog_service.h"

namespace designer {

using formats::CLFM;
using formats::DesignerOrder;

// These tools change all marked orders at once, with the principal, first in DAMEMARCADOS, as the
// usual reference. The geometric ones push each order to the history, change its pixel box, have
// REHAZSEGUNXY carry that to the element and repaint once at the end. The font, alignment and bold
// tools change element fields through assignToMarked and read the orders again. EDITA hands one
// element to its editor and selects the result.
void DesignerView::EDALINEAR(int32_t nModo) {
    const std::vector<Marked> marked = DAMEMARCADOS();
    if (marked.size() < 2) return;
    const DesignerOrder ref = orden(marked.front().nOrden);
    for (size_t i = 1; i < marked.size(); ++i) {
        const int32_t n = marked[i].nOrden;
        HISTORICOPUSH(i == 1, 1, n);
        const DesignerOrder& o = orden(n);
        int32_t l = o.nIzq, t = o.nSup, r = o.nDer, b = o.nInf;
        // Both edges shift equally, so the size stays. The far edge goes first because it needs
        // the old near one: a box 50 to 90 aligned to a left of 20 gets right 90 + (20 - 50) = 60,
        // then left 20.
        switch (nModo) {
            case 1:
                r += ref.nIzq - l;
                l = ref.nIzq;
                break;
            case 2:
                l += ref.nDer - r;
                r = ref.nDer;
                break;
            case 3:
                b += ref.nSup - t;
                t = ref.nSup;
                break;
            case 4:
                t += ref.nInf - b;
                b = ref.nInf;
                break;
            default:
                break;
        }
        setBox(n, l, t, r, b);
        REHAZSEGUNXY(n, false);
    }
    REFRESH();
}

// Only the width is copied from the principal: each left edge stays and the right one follows.
// REHAZSEGUNXY gets true here, as otherwise the new width would not reach the element.
void DesignerView::EDMISMOTAM() {
    const std::vector<Marked> marked = DAMEMARCADOS();
    if (marked.size() < 2) return;
    const DesignerOrder& ref = orden(marked.front().nOrden);
    const int32_t w = ref.nDer - ref.nIzq;
    if (w < 0) return;
    for (size_t i = 1; i < marked.size(); ++i) {
        const int32_t n = marked[i].nOrden;
        HISTORICOPUSH(i == 1, 1, n);
        orden(n).nDer = orden(n).nIzq + w;
        REHAZSEGUNXY(n, true);
    }
    REFRESH();
}

void DesignerView::EDCENTRAR(int32_t nModo) {
    const std::vector<Marked> marked = DAMEMARCADOS();
    if (marked.empty()) return;
    int32_t l, t, r, b;
    size_t first = 0;
    // A single order is centred on the whole sheet; several are centred on the principal, which
    // does not move itself.
    if (marked.size() == 1) {
        l = COLUMNA2PIX(0);
        r = COLUMNA2PIX(FORMATO.COLUMNAS);
        t = FILA2PIX(0);
        b = FILA2PIX(FORMATO.FILAS);
    } else {
        const DesignerOrder& ref = orden(marked.front().nOrden);
        l = ref.nIzq, t = ref.nSup, r = ref.nDer, b = ref.nInf;
        first = 1;
    }
    auto centre = [](int32_t a, int32_t z) {
        int32_t c = a + z;
        // A positive odd sum rounds up: 10 and 21 add to 31, become 32 and give 16.
        if (c % 2 == 1) ++c;
        return c >> 1;
    };
    const int32_t c = nModo == 1 ? centre(l, r) : centre(t, b);
    for (size_t i = first; i < marked.size(); ++i) {
        const int32_t n = marked[i].nOrden;
        HISTORICOPUSH(i == first, 1, n);
        DesignerOrder& o = orden(n);
        if (nModo == 1) {
            // The distance between the two centres comes off both edges: a box 40 to 60 and centre
            // 16 give 34, so it moves to 6 to 26.
            const int32_t d = ((o.nIzq + o.nDer) >> 1) - c;
            o.nIzq -= d;
            o.nDer -= d;
        } else {
            const int32_t d = ((o.nSup + o.nInf) >> 1) - c;
            o.nSup -= d;
            o.nInf -= d;
        }
        REHAZSEGUNXY(n, false);
    }
    REFRESH();
}

// Evens out the gaps between at least three orders, sorted by their starting edge. The first and
// last stay and only those between move.
void DesignerView::EDSEPARACIONES(int32_t nModo) {
    const std::vector<Marked> marked = DAMEMARCADOS();
    if (marked.size() < 3) return;
    struct Row {
        int32_t n, start, end;
    };
    std::vector<Row> rows;
    for (const Marked& m : marked) {
        const DesignerOrder& o = orden(m.nOrden);
        rows.push_back(nModo == 1 ? Row{m.nOrden, o.nIzq, o.nDer} : Row{m.nOrden, o.nSup, o.nInf});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.start < b.start; });
    int64_t sum = 0;
    for (size_t i = 1; i < rows.size(); ++i)
        sum += rows[i].start - rows[i - 1].end;
    // The mean gap is cut to whole pixels, and the last gap takes the remainder: 0-10, 15-25 and
    // 45-55 have gaps 5 and 20, so the gap is 12, the middle goes to 22-32 and 13 is left after
    // it. Overlapping orders can make it negative.
    const auto gap = static_cast<int32_t>(sum / static_cast<int64_t>(rows.size() - 1));
    for (size_t i = 1; i + 1 < rows.size(); ++i) {
        HISTORICOPUSH(i == 1, 1, rows[i].n);
        const int32_t length = rows[i].end - rows[i].start;
        // The order before has already been placed, so its new end is the one to count from.
        rows[i].start = rows[i - 1].end + gap;
        rows[i].end = rows[i].start + length;
        DesignerOrder& o = orden(rows[i].n);
        if (nModo == 1) {
            o.nIzq = rows[i].start;
            o.nDer = rows[i].end;
        } else {
            o.nSup = rows[i].start;
            o.nInf = rows[i].end;
        }
        REHAZSEGUNXY(rows[i].n, false);
    }
    REFRESH();
}

void DesignerView::assignToMarked(int32_t nAccion, const std::function<void(CLFM&)>& change) {
    bool first = true;
    for (const Marked& m : DAMEMARCADOS()) {
        const DesignerOrder& o = orden(m.nOrden);
        if (!isTextLike(o.nClase) || o.nNumero <= 0) continue;
        CLFM* e = elemento(m.nOrden);
        if (!e) continue;
        HISTORICOPUSH(first, nAccion, m.nOrden);
        // Cleared only after a real push, so marked orders skipped above do not use up the flag
        // that goes with the first change.
        first = false;
        change(*e);
    }
    LEEORDENESREFRESH(true, true);
}

namespace {
// The font, alignment and bold fields of a detail column, text or variable.
template <class F>
void onTextFields(CLFM& e, F f) {
    // The fields are passed by reference in a fixed sequence, font, alignment and bold, and each
    // caller names just the one it sets.
    if (auto* c = dynamic_cast<formats::CLFMAPUNTE*>(&e)) f(c->NFONT, c->NALINEACION, c->NNEGRITA);
    if (auto* t = dynamic_cast<formats::TextElementFields*>(&e))
        f(t->NFONT, t->NALINEACION, t->NNEGRITA);
}
}  // namespace

void DesignerView::EDASIGNARFUENTE() {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& f : FORMATO.ACADFUENTES)
        rows.push_back({f});
    const std::vector<int64_t> chosen = gui::dialogs().pickRows(
        OWNER.VENTANA(), {.caption = common::texts::FORM("ELIJA_FUENTE"), .rows = std::move(rows)});
    if (chosen.empty()) return;
    // The chosen row number, counted from 1, is stored as the font itself, so the rows must stay
    // in the sequence of ACADFUENTES.
    const auto font = static_cast<int32_t>(chosen.front());
    assignToMarked(1, [&](CLFM& e) {
        onTextFields(e, [&](int32_t& nFont, int32_t&, int32_t&) { nFont = font; });
    });
}

void DesignerView::EDASIGNARALINEACION() {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& a : FORMATO.AALINEACION)
        rows.push_back({a});
    const std::vector<int64_t> chosen = gui::dialogs().pickRows(
        OWNER.VENTANA(),
        {.caption = common::texts::FORM("ELIJA_ALINEACION"), .rows = std::move(rows)});
    if (chosen.empty()) return;
    const auto align = static_cast<int32_t>(chosen.front());
    assignToMarked(1, [&](CLFM& e) {
        onTextFields(e, [&](int32_t&, int32_t& nAlign, int32_t&) { nAlign = align; });
    });
}

void DesignerView::EDASIGNARNEGRITA(bool lPoner) {
    assignToMarked(1, [&](CLFM& e) {
        onTextFields(e, [&](int32_t&, int32_t&, int32_t& nBold) { nBold = lPoner ? 2 : 3; });
    });
}

void DesignerView::EDITAPRINCIPAL() {
    for (size_t i = 0; i < AORDENES.size(); ++i) {
        if (AORDENES[i].nMarca == 2) {
            EDITA(AORDENES[i].nClase, static_cast<int32_t>(i + 1));
            return;
        }
    }
    if (OWNER.SIPREFORMATO()) OWNER.PREFORMATO();
}

// An nOrden of 0 means no existing order: the editor gets number 0 and no history is pushed. The
// editor's result is the element's number, or 0 when nothing was changed.
void DesignerView::EDITA(int32_t nClase, int32_t nOrden) {
    int32_t number = 0;
    if (nOrden != 0) {
        number = orden(nOrden).nNumero;
        HISTORICOPUSH(true, 1, nOrden);
    }
    // The pointer's place is kept on the sheet. The inner max holds the upper limit at 1 or more,
    // as std::clamp needs limits in order: 8 columns less 10 would give -2.
    const double row =
        std::clamp(PIX2FILA(NRATONY + geo.scrollY), 1.0, std::max(1.0, double(FORMATO.FILAS)));
    const double column = std::clamp(PIX2COLUMNA(NRATONX + geo.scrollX), 1.0,
                                     std::max(1.0, double(FORMATO.COLUMNAS) - 10));
    int32_t result = 0;
    switch (nClase) {
        case formats::kKindText:
        case formats::kKindDetailText:
            result = FORMATO.EDITATEXTOS(nClase, number, row, column, 10);
            break;
        case formats::kKindDetail:
            result = FORMATO.EDITAAPUNTES(number, column, 10);
            break;
        case formats::kKindVariable:
            result = FORMATO.EDITAVARIABLES(number, row, column, 10);
            break;
        case formats::kKindLine:
        case formats::kKindDetailLine:
            result = FORMATO.EDITALINEAS(nClase, number, row, column, 10, 0);
            break;
        case formats::kKindPicture:
            result = FORMATO.EDITAGRAFICOS(
                number, row, column, 10, 0,
                geo.rowH100 != 0 ? static_cast<double>(geo.colW100) / geo.rowH100 : 1.0);
            if (result) OWNER.CLOSEIMAGES();
            break;
        default:
            break;
    }
    if (result) {
        OWNER.MARCACAMBIO();
        LEEORDENESREFRESH(false, false);
        // The old marks are dropped with the reread, so the edited element is found again by its
        // kind and number.
        for (size_t i = 1; i < AORDENES.size(); ++i) {
            if (AORDENES[i].nClase == nClase && AORDENES[i].nNumero == result) {
                AORDENES[i].nMarca = 2;
                break;
            }
        }
        REFRESH();
    } else if (nOrden != 0) {
        // The history was pushed before the editor opened, so an edit without result must take
        // that entry off again.
        HISTORICOPOP();
        ACTUALIZARTOOLBAR();
    }
}

}  // namespace designer
