// The designer window's marking: all orders, by kind, or chosen in a pick list.
#include "designer/designer_window.h"

#include <algorithm>

#include "common/messages.h"
#include "common/texts.h"
#include "dialogs/pick_list.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/strings.h"

namespace texts = common::texts;

namespace designer {

using formats::DesignerOrder;

// The codes don't follow list order (CIRCULO is 5, CIRCULO_SOLIDO is 4), so a caption has to be
// looked up by its code and not by its position.
std::vector<std::pair<std::string, int32_t>> AFORMASGRAFICAS() {
    return {{texts::FORM("LINEA"), 1},
            {texts::FORM("CAJA"), 2},
            {texts::FORM("CAJA_SOLIDA"), 3},
            {texts::FORM("CIRCULO"), 5},
            {texts::FORM("CIRCULO_SOLIDO"), 4},
            {texts::FORM("CAJA_REDONDEADA"), 6},
            {texts::FORM("CAJA_SOLIDA_REDONDEADA"), 7}};
}

// Order numbers count from 1, so number n sits at AORDENES()[n - 1]. Starting at 2 leaves the
// first entry out of the list, as the other loops here do by starting at position 1.
std::vector<std::vector<std::string>> DesignerWindow::GENERALISTATODOS() {
    std::vector<int32_t> all;
    for (size_t i = 2; i <= AORDENES().size(); ++i)
        all.push_back(static_cast<int32_t>(i));
    return GENERALISTA(all);
}

// Builds one row per listed order: name, row, column, width, kind and, last, the order number as
// text. That last cell ties a row to its order once the rows are sorted, so sortPickRows can give
// back the numbers in the new sequence. Orders of a kind without a branch here give no row, so the
// result can be shorter than aIndices.
std::vector<std::vector<std::string>> DesignerWindow::GENERALISTA(
    const std::vector<int32_t>& aIndices) {
    std::vector<std::vector<std::string>> rows;
    std::vector<int32_t> detailsSeen;
    const auto shapes = AFORMASGRAFICAS();
    const auto num = [](double v) { return rt::str(v, 8, 2); };
    const auto joined = [](std::string_view key) {
        return texts::FORM("CAMPO") + "-" + texts::FORM(key);
    };
    for (int32_t n : aIndices) {
        // Number 1 and numbers past the end are dropped before they are used as an index. The test
        // for n < 2 comes first, so a negative number can't turn into a huge size_t.
        if (n < 2 || static_cast<size_t>(n) > AORDENES().size()) continue;
        const DesignerOrder& o = AORDENES()[static_cast<size_t>(n - 1)];
        const std::string index = std::to_string(n);
        if (const auto* t = dynamic_cast<const CLDEFTEXTO*>(o.oOrden.get())) {
            switch (o.nClase) {
                case formats::kKindDetail:
                    // Detail orders with the same nNumero are listed once, by the first one met.
                    // The row cell shows "---" in place of that order's own row.
                    if (std::find(detailsSeen.begin(), detailsSeen.end(), o.nNumero) !=
                        detailsSeen.end())
                        break;
                    detailsSeen.push_back(o.nNumero);
                    rows.push_back({t->CTEXTO, "---", num(t->DCOLUMNA), num(t->DANCHO),
                                    texts::FORM("CAMPO"), index});
                    break;
                case formats::kKindText:
                case formats::kKindDetailText:
                case formats::kKindVariable:
                    rows.push_back({t->CTEXTO, num(t->DFILA), num(t->DCOLUMNA), num(t->DANCHO),
                                    o.nClase == formats::kKindText       ? texts::FORM("TEXTO")
                                    : o.nClase == formats::kKindVariable ? texts::FORM("VARIABLE")
                                                                         : joined("TEXTO"),
                                    index});
                    break;
                default:
                    break;
            }
        } else if (const auto* l = dynamic_cast<const CLDEFLINEA*>(o.oOrden.get())) {
            // A shape code absent from the list falls back to the first caption, LINEA.
            std::string name = shapes.front().first;
            for (const auto& [caption, code] : shapes)
                if (code == l->NFORMA) name = caption;
            // A line order keeps its two ends, so the width is worked out: from column 5 to column
            // 20 gives 15.
            rows.push_back({name, num(l->DDESDEFILA), num(l->DDESDECOLUMNA),
                            num(l->DHASTACOLUMNA - l->DDESDECOLUMNA),
                            o.nClase == formats::kKindLine ? texts::FORM("FORMA") : joined("FORMA"),
                            index});
        } else if (o.nClase == formats::kKindPicture) {
            // The cast is unchecked and relies on nClase: an order of kKindPicture must hold a
            // CLDEFGRAFICO. The file name is not in the order but in the format's element of the
            // same number, and stays blank if that isn't found.
            const auto* g = static_cast<const CLDEFGRAFICO*>(o.oOrden.get());
            const auto* e =
                dynamic_cast<const formats::CLFMGRAFICO*>(FORMATO->ELEMENTO(2, o.nNumero));
            rows.push_back({e ? e->CFICHERO : std::string(), num(g->DFILA), num(g->DCOLUMNA),
                            num(g->DANCHO), texts::FORM("IMAGEN"), index});
        }
    }
    return rows;
}

// With lMarcar the pick list offers every order GENERALISTA can list; without it, just those now
// marked, so unticking a row removes its mark. Both ways the marks are rebuilt from what the
// dialog returns.
void DesignerWindow::SELECCIONAR(bool lMarcar) {
    MENSESPERA(VENTANA(), texts::FORM("PREPARANDO_INFORMACION"), false, 0);
    std::vector<std::vector<std::string>> rows;
    if (lMarcar) {
        rows = GENERALISTATODOS();
    } else {
        std::vector<int32_t> marked;
        for (const Marked& m : OVISTA->DAMEMARCADOS())
            marked.push_back(m.nOrden);
        rows = GENERALISTA(marked);
    }
    // The wait message is already up, so this early way out has to close it too.
    if (rows.empty()) {
        FINMENSESPERA();
        return;
    }
    // After sorting, indexes[i] is the order number shown in row i. Both the ticks and the answer
    // are translated through it, so it must be taken before the rows are moved into the request.
    const std::vector<int32_t> indexes = sortPickRows(rows);
    gui::PickRequest request;
    request.caption = texts::FORM(lMarcar ? "ELIJA_CUALES_MARCAR" : "DESMARCA");
    request.rows = std::move(rows);
    std::vector<int64_t> ticked;
    // Ticks are row positions from 1: if the third row shows order 8 and that is marked, 3 is
    // added, not 8.
    for (size_t i = 0; i < indexes.size(); ++i)
        if (AORDENES()[static_cast<size_t>(indexes[i] - 1)].nMarca != 0)
            ticked.push_back(static_cast<int64_t>(i + 1));
    FINMENSESPERA();
    const std::vector<int64_t> chosen =
        dialogs::ALTLISTAMULTIPLE(VENTANA(), std::move(request), std::move(ticked));
    // Old marks are cleared first, on orders missing from the list as well, so the final marks are
    // exactly the rows chosen.
    for (DesignerOrder& o : AORDENES())
        o.nMarca = 0;
    bool first = true;
    for (int64_t r : chosen) {
        if (r < 1 || static_cast<size_t>(r) > indexes.size()) continue;
        // Mark 2 is the principal order and 1 any other marked one. The first valid row chosen
        // becomes the principal: rows 4 and 6 get 2 and 1.
        AORDENES()
        [static_cast<size_t>(indexes[static_cast<size_t>(r - 1)] - 1)].nMarca = first ? 2 : 1;
        first = false;
    }
    OVISTA->REFRESH();
}

// Marks or unmarks the orders from the second on, passing over repeated details, whose marks stay
// as they were. When marking, the one with the smallest nSup becomes the principal; on a tie the
// earlier wins, since the comparison is strict.
void DesignerWindow::SELECCIONARTODOS(bool lMarcar) {
    int32_t top = 999999999;
    DesignerOrder* topmost = nullptr;
    for (size_t i = 1; i < AORDENES().size(); ++i) {
        DesignerOrder& o = AORDENES()[i];
        if (o.nClase == formats::kKindRepeatedDetail) continue;
        o.nMarca = lMarcar ? 1 : 0;
        if (o.nSup < top) {
            top = o.nSup;
            topmost = &o;
        }
    }
    if (lMarcar && topmost) topmost->nMarca = 2;
    OVISTA->REFRESH();
}

// A negative nKind2 means one kind only, and copying nKind1 into it lets a single test serve both
// uses.
void DesignerWindow::DESELECCIONAR(int32_t nKind1, int32_t nKind2) {
    if (nKind2 < 0) nKind2 = nKind1;
    for (const Marked& m : OVISTA->DAMEMARCADOS()) {
        DesignerOrder& o = OVISTA->orden(m.nOrden);
        if (o.nClase == nKind1 || o.nClase == nKind2) o.nMarca = 0;
    }
    // The marked orders are asked for again because the principal may be among those just
    // unmarked. The first one left takes mark 2.
    const std::vector<Marked> left = OVISTA->DAMEMARCADOS();
    if (!left.empty()) OVISTA->orden(left.front().nOrden).nMarca = 2;
    OVISTA->REFRESH();
}

void DesignerWindow::SELECCIONARUNFONDO() {
    std::vector<int32_t> candidates;
    // Values below -5 are the four that AHOJAORDEN labels FONDO, -9 to -6; -5 is already the first
    // ANTES. Position i is stored as order number i + 1, as GENERALISTA expects.
    for (size_t i = 1; i < AORDENES().size(); ++i)
        if (AORDENES()[i].nOrden < -5 && AORDENES()[i].nClase != formats::kKindRepeatedDetail)
            candidates.push_back(static_cast<int32_t>(i + 1));
    if (candidates.empty()) {
        MUESTRAERROR(VENTANA(), texts::FORM("NO_HAY_NINGUN_ELEMENTO_QUE_SEA_FONDO"));
        return;
    }
    std::vector<std::vector<std::string>> rows = GENERALISTA(candidates);
    const std::vector<int32_t> indexes = sortPickRows(rows);
    const std::vector<int64_t> chosen = gui::dialogs().pickRows(
        VENTANA(), {.caption = texts::FORM("ELIJA_UNO"), .rows = std::move(rows)});
    // Leaving here keeps the present marks, as they are cleared further down.
    if (chosen.empty() || static_cast<size_t>(chosen.front()) > indexes.size()) return;
    for (DesignerOrder& o : AORDENES())
        o.nMarca = 0;
    // The mark has to be set before EDITAPRINCIPAL, which is given no order number.
    OVISTA->orden(indexes[static_cast<size_t>(chosen.front() - 1)]).nMarca = 2;
    OVISTA->EDITAPRINCIPAL();
    OVISTA->REFRESH();
}

}  // namespace designer
