/*
 * Turns pointer and keyboard input on a form page into selections, moves and edits of the format's
 * elements. Painting records the box of an order through MARCAORDEN and the grab zones through
 * MUESTRAMARCADOS; hit tests, drags and alignment tools then work on those boxes. REHAZSEGUNXY
 * turns a changed box back into rows and columns, and HISTORICOPUSH saves a copy beforehand so
 * that DESHACER can restore it. Order numbers count from 1, mark 2 is the principal element and
 * mark 1 another selected one. Boxes are in page pixels, so the scroll is added to pointer
 * positions and taken off for drawing.
 */
#include "designer/designer_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/dialog_result.h"
#include "formats/form_texts.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/muldiv.h"
#include "platform/runtime/strings.h"

namespace designer {

using formats::CLFM;
using formats::DesignerOrder;

namespace {

constexpr gui::ColorRef kGrey = gui::rgb(155, 155, 155);
constexpr gui::ColorRef kDarkRed = gui::rgb(128, 0, 0);

double round2(double v) {
    return std::round(v * 100.0) / 100.0;
}

// Both ends count. When lo is greater than hi nothing matches.
bool within(int32_t v, int32_t lo, int32_t hi) {
    return lo <= v && v <= hi;
}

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
    // A class not listed above yields null; HISTORICOPUSH then keeps an entry without a copy,
    // which DESHACER passes over. A new element class needs a branch here before its changes can
    // be undone.
    return nullptr;
}

bool isTextLike(int32_t kind) {
    return kind == formats::kKindDetail || kind == formats::kKindText ||
           kind == formats::kKindDetailText || kind == formats::kKindVariable;
}

}  // namespace

// Multiplies in 64 bits and returns -1 for a zero divisor or a quotient too large for int32. The
// caller cannot tell that from a real result of -1.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    if (std::llabs(product) / std::llabs(static_cast<int64_t>(c)) >
        std::numeric_limits<int32_t>::max())
        return -1;
    return rt::mulDiv(a, b, c);
}

// Each row needs at least six cells, the last holding the order number as text. Rows are sorted in
// place and cut to five cells, and the returned numbers follow the sorted rows, so a row picked by
// position leads back to its order.
std::vector<int32_t> sortPickRows(std::vector<std::vector<std::string>>& rows) {
    auto key = [](const std::vector<std::string>& r) {
        // The Z prefix puts rows whose cell 4 begins with C after all others; within each group
        // cells 4, 1 and 2 decide.
        return std::string(r[4].starts_with("C") ? "Z" : "A") + r[4] + r[1] + r[2];
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const auto& a, const auto& b) { return key(a) < key(b); });
    std::vector<int32_t> indexes;
    indexes.reserve(rows.size());
    for (auto& r : rows) {
        indexes.push_back(static_cast<int32_t>(std::atoi(r[5].c_str())));
        r.resize(5);
    }
    return indexes;
}

DesignerView::DesignerView(formats::FORMATOHOJA& oFormato, DesignerHost& oHost)
    : FORMATO(oFormato), OWNER(oHost) {}

void DesignerView::PONORDENES(formats::DesignerOrders aOrdenes) {
    AORDENES = std::move(aOrdenes);
    ANTORDEN = 0;
}

// A repeated detail row has no element of its own: it is looked up as class 1 under the same
// number and so shares the element of its column. The result can be null, which callers have to
// test.
CLFM* DesignerView::elemento(int32_t n) {
    const DesignerOrder& o = orden(n);
    const int32_t kind = o.nClase == formats::kKindRepeatedDetail ? 1 : o.nClase;
    return FORMATO.ELEMENTO(kind, o.nNumero);
}

// ---- coordinates ------------------------------------------------------------------------

namespace {
// nDir 1 turns micrometres into pixels, any other value pixels into micrometres. The divisor
// 2540000 is 25400 micrometres an inch times 100 for the zoom percentage: at 96 dpi and zoom 100,
// 25400 gives 25400 x 9600 / 2540000 = 96.
int32_t convert(ConversionCache& cache, int32_t n, int32_t nDir, int32_t dpi, int32_t zoom) {
    const auto& index = nDir == 1 ? cache.byMicrometres : cache.byPixels;
    if (const auto found = index.find(n); found != index.end()) return found->second;
    // The product dpi x zoom stays small: zoom is held within 10..400.
    if (nDir == 1) {
        const int32_t pix = MulDiv(n, dpi * zoom, 2540000);
        cache.add(n, pix);
        return pix;
    }
    const int32_t mic = MulDiv(n, 2540000, dpi * zoom);
    cache.add(mic, n);
    return mic;
}
}  // namespace

int32_t DesignerView::X2PIX(int32_t n, int32_t nDir) {
    return convert(ACACHEX, n, nDir, geo.dpiX, geo.zoom);
}

int32_t DesignerView::Y2PIX(int32_t n, int32_t nDir) {
    return convert(ACACHEY, n, nDir, geo.dpiY, geo.zoom);
}

// The cached pairs hold for one zoom and one resolution, so this has to run after either changes;
// otherwise X2PIX and Y2PIX go on returning old positions.
void DesignerView::ZOOMCACHES() {
    ACACHEX.clear();
    ACACHEY.clear();
}

// colW100 is the width of 100 columns in micrometres. With colW100 200000 and marginH 10000, a
// point at 30000 micrometres is (30000 - 10000) x 100 / 200000 = column 10. A zero width gives
// column 0 instead of a division by zero.
double DesignerView::PIX2COLUMNA(int32_t x) {
    if (geo.colW100 == 0) return 0.0;
    return round2(static_cast<double>(X2PIX(x - geo.pageOffsetX, 2) - geo.marginH) * 100.0 /
                  geo.colW100);
}

double DesignerView::PIX2FILA(int32_t y) {
    if (geo.rowH100 == 0) return 0.0;
    return round2(static_cast<double>(Y2PIX(y, 2) - Y2PIX(geo.pageOffsetY, 2) - geo.marginV) *
                  100.0 / geo.rowH100);
}

// The way back from PIX2COLUMNA: with the same figures, column 10 is 20000 + 10000 = 30000
// micrometres before the conversion to pixels.
int32_t DesignerView::COLUMNA2PIX(double c) {
    const auto mic = static_cast<int32_t>(std::trunc(geo.colW100 * c / 100.0)) + geo.marginH;
    return X2PIX(mic, 1) + std::max(geo.pageOffsetX, 0);
}

int32_t DesignerView::FILA2PIX(double r) {
    const auto mic = static_cast<int32_t>(std::trunc(geo.rowH100 * r / 100.0)) + geo.marginV;
    return Y2PIX(mic, 1) + std::max(geo.pageOffsetY, 0);
}

// ---- painting ---------------------------------------------------------------------------

void DesignerView::MARCAORDEN(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom) {
    // Painting reports the rectangles it draws while NORDENACTUAL tells the order they belong to;
    // 0 or a number past the list records nothing and resets the run.
    if (NORDENACTUAL == 0 || static_cast<size_t>(NORDENACTUAL) > AORDENES.size()) {
        ANTORDEN = 0;
        return;
    }
    DesignerOrder& o = orden(NORDENACTUAL);
    // Only the first rectangle of an order sets left and top; later ones replace right and bottom.
    // Rectangles (10,20,50,30) and (10,30,60,40) leave the box (10,20,60,40). The test relies on
    // orders being painted in rising number, and on REFRESH setting ANTORDEN back to 0.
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
    // Zones are stored in page pixels but drawn with the scroll taken off, so MIRAZONA must be
    // given a position with the scroll added. NZONAS has to stay equal to the size of AZONAS.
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
        if (o.nIzq != o.nDer && o.nSup != o.nInf) {
            square(o.nDer, o.nSup);
            square(o.nIzq, o.nInf);
        }
    };
    c.setPen({kGrey, 3, gui::PenStyle::Solid});
    c.setBrush({0, true});
    for (const Marked& m : aMarcados)
        if (m.nMarca == 1) corners(orden(m.nOrden));
    // The zones are rebuilt at each painting, before the early returns, so none is left over from
    // an earlier selection.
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
    // With several elements marked no grab zone is made: the group can be moved but not resized.
    if (aMarcados.size() > 1) {
        corners(o);
        return;
    }
    const int32_t l = o.nIzq, t = o.nSup, r = o.nDer, b = o.nInf;
    const int32_t m = t + ((b - t) >> 1);
    const int32_t cx = l + ((r - l) >> 1);
    const int32_t n = principal.nOrden;
    // The codes are those MOUSEDRAG switches on: 1 right, 2 left, 3 top, 4 bottom, 5 top left, 6
    // bottom left, 7 top right, 8 bottom right.
    auto zone = [&](int32_t code, int32_t x, int32_t y) {
        PONZONA(c, n, code, x - 2, y - 2, x + 2, y + 2);
    };
    const CLFM* e = elemento(n);
    const auto* line = dynamic_cast<const formats::CLFMLINEA*>(e);
    // Texts can be stretched only in width, so they get just the middle of the left and right
    // sides.
    if (isTextLike(o.nClase)) {
        zone(2, l, m);
        zone(1, r, m);
    } else if ((o.nClase == formats::kKindLine || o.nClase == formats::kKindDetailLine) && line &&
               line->NFORMA == 1) {
        // This form of line is pulled by its ends: a vertical one (l == r) up and down, any other
        // left and right.
        zone(l == r ? 3 : 2, l, t);
        zone(l == r ? 4 : 1, r, b);
    } else {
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
    // Three pixels more on each side cover the corner squares, which reach 2 pixels outside the
    // box and are drawn with a 3 pixel pen.
    OWNER.REPINTAAREA(o.nIzq - 3 - geo.scrollX, o.nSup - 3 - geo.scrollY, o.nDer + 3 - geo.scrollX,
                      o.nInf + 3 - geo.scrollY);
}

void DesignerView::LEEORDENESREFRESH(bool lMarcas, bool lPintar) {
    // Marks are saved by order number and put back under the same number after rereading. Pass
    // lMarcas only when the list keeps its order; after additions or deletions a number may stand
    // for another element.
    const std::vector<Marked> kept = lMarcas ? DAMEMARCADOS() : std::vector<Marked>{};
    if (leeOrdenes) leeOrdenes();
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

// ---- pointer and selection --------------------------------------------------------------

int32_t DesignerView::MIRAZONA(int32_t x, int32_t y) const {
    // Returns the position of the zone plus one, or 0 for none. A zone reaches 2 pixels around its
    // point and 2 more are allowed here, so 4 pixels away still hits; where zones overlap the
    // first stored wins.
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
    // A grab zone outranks whatever lies under it, so the principal element can be resized even
    // where another covers it.
    if (const int32_t z = MIRAZONA(x, y))
        return {{AZONAS[static_cast<size_t>(z - 1)].nOrden, 2, 0}};
    std::vector<Pointed> found;
    for (size_t i = 1; i < AORDENES.size(); ++i) {
        const DesignerOrder& o = AORDENES[i];
        if (o.nClase == formats::kKindRepeatedDetail || o.nOrden <= -6) continue;
        if (!within(x, o.nIzq - 2, o.nDer + 2) || !within(y, o.nSup - 2, o.nInf + 2)) continue;
        // Sum of the squared distances to the four sides, which is small for small boxes. At the
        // centre of a box 100 wide and high it is 4 x 2500 = 10000, of one 20 wide and high 4 x
        // 100 = 400, so the inner element is preferred over the one around it.
        auto sq = [](int64_t d) { return d * d; };
        found.push_back({static_cast<int32_t>(i + 1), o.nMarca,
                         sq(x - o.nIzq) + sq(x - o.nDer) + sq(y - o.nSup) + sq(y - o.nInf)});
    }
    // Marks count before the score: the principal comes first, then other marked elements, then
    // the rest.
    std::stable_sort(found.begin(), found.end(), [](const Pointed& a, const Pointed& b) {
        return a.nMarca != b.nMarca ? a.nMarca > b.nMarca : a.nScore < b.nScore;
    });
    return found;
}

// Returns an order number, 0 when nothing is under the pointer and -1 when the list was closed
// without a choice. Callers must tell the last two apart, since 0 may clear the selection.
int32_t DesignerView::ELIGEAPUNTADO(bool lPreguntar) {
    const std::vector<Pointed> pointed = DAMEAPUNTADOS();
    if (pointed.empty()) return 0;
    if (pointed.size() == 1 || !lPreguntar) return pointed.front().nOrden;
    std::vector<int32_t> indexes;
    for (const Pointed& p : pointed)
        indexes.push_back(p.nOrden);
    std::vector<std::vector<std::string>> rows = OWNER.GENERALISTA(indexes);
    const std::vector<int32_t> kept = sortPickRows(rows);
    const std::vector<int64_t> chosen = gui::dialogs().pickRows(
        OWNER.VENTANA(),
        {.caption = formats::formText("ELIJA_ELEMENTO_APUNTADO"), .rows = std::move(rows)});
    // The dialog counts rows from 1 in the sorted order, which is also the order of kept.
    if (chosen.empty() || static_cast<size_t>(chosen.front()) > kept.size()) return -1;
    return kept[static_cast<size_t>(chosen.front() - 1)];
}

// The principal element stands first and the others follow in list order. The alignment tools
// depend on this and take front() as their reference.
std::vector<Marked> DesignerView::DAMEMARCADOS() const {
    std::vector<Marked> marked;
    for (size_t i = 1; i < AORDENES.size(); ++i)
        if (AORDENES[i].nMarca != 0)
            marked.push_back({static_cast<int32_t>(i + 1), AORDENES[i].nMarca});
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
        // A plain click on a marked element changes nothing, so a whole group can then be dragged.
        // With Ctrl it becomes the principal one and the former principal drops to mark 1.
        if (!ctrl || marked.front().nOrden == n) return;
        orden(marked.front().nOrden).nMarca = 1;
        orden(n).nMarca = 2;
        REFRESH();
        return;
    }
    // Ctrl adds the new element to the selection as its principal; without Ctrl it replaces the
    // selection.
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
    // With nothing marked, the element under the pointer is selected first, so the host's action
    // finds a selection where there can be one.
    if (DAMEMARCADOS().empty()) BOTONIZQUIERDO();
    OWNER.BOTONDERECHO();
}

void DesignerView::MOUSEBUTTONDOWN(bool lIzquierdo, int32_t x, int32_t y) {
    NRATONX = x;
    NRATONY = y;
    // A drag still open at this point is completed before the new click is handled.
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

// Returns a command number for the caller to carry out, or 0 when the key was dealt with here or
// has no meaning.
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
        case kVkDelete:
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
    // Starts after the former principal and goes round, so repeated calls at one point step
    // through overlapping elements. With 5 orders and old 4 the numbers tried are 5, 2, 3 and 4:
    // order 1 is left out and the old one comes last.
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

// ---- dragging ---------------------------------------------------------------------------

void DesignerView::MOUSEDRAG(int32_t x, int32_t y) {
    const int32_t vx = x + geo.scrollX;
    const int32_t vy = y + geo.scrollY;
    // The first move opens the drag. DRAGINICIO sets NDRAGX and NDRAGY to this very point, so the
    // first dx and dy are 0.
    if (!SIDRAG) DRAGINICIO(vx, vy);
    PONCURSOR(static_cast<int32_t>(NDRAGMODO));
    if (NDRAGORDEN != 0) {
        const int32_t dx = vx - NDRAGX;
        const int32_t dy = vy - NDRAGY;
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
        // The shifts run from one move to the next, so the last point is updated every time. Only
        // the NCAJA box follows the pointer; the orders keep their boxes until DRAGFINAL.
        NDRAGX = vx;
        NDRAGY = vy;
    } else {
        NCAJADER = vx;
        NCAJAINF = vy;
    }
    HDCDRAG = DRAGMUESTRA();
}

std::optional<gui::Rect> DesignerView::DRAGMUESTRA() {
    // A box without width or height is shown 2 pixels thick. One pulled past its opposite edge has
    // a negative size: left 50 and right 30 give w = -20, and min and max return 30 to 50.
    const int32_t w = NCAJADER - NCAJAIZQ == 0 ? 2 : NCAJADER - NCAJAIZQ;
    const int32_t h = NCAJAINF - NCAJASUP == 0 ? 2 : NCAJAINF - NCAJASUP;
    const int32_t l = NCAJAIZQ - geo.scrollX;
    const int32_t t = NCAJASUP - geo.scrollY;
    return gui::Rect{std::min(l, l + w), std::min(t, t + h), std::max(l, l + w),
                     std::max(t, t + h)};
}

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
    // DAMEAPUNTADOS works from NRATONX and NRATONY, which MOUSEBUTTONDOWN sets, not from x and y.
    // Mode 10 moves the whole selection, and the NBLOQUE start position lets DRAGMOVERBLOQUE work
    // out the total shift.
    const std::vector<Pointed> pointed = DAMEAPUNTADOS();
    if (!pointed.empty()) {
        NDRAGORDEN = pointed.front().nOrden;
        NDRAGMODO = 10;
        BLOQUEMARCADOS();
        NBLOQUEIZQ = NCAJAIZQ;
        NBLOQUESUP = NCAJASUP;
        return;
    }
    // Nothing is under the pointer, so mode 9 draws a selection box; NDRAGORDEN 0 is what tells
    // MOUSEDRAG and DRAGFINAL so.
    NCAJAIZQ = NCAJADER = x;
    NCAJASUP = NCAJAINF = y;
    NDRAGMODO = 9;
    NDRAGORDEN = 0;
}

void DesignerView::BLOQUEMARCADOS() {
    const std::vector<Marked> marked = DAMEMARCADOS();
    // NDRAGORDEN must be set already: with fewer than two marked elements its box is used alone,
    // otherwise the result encloses all marked boxes.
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
            // The copy for undo has to be taken before REHAZSEGUNXY writes the new position and
            // size into the element.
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
        // The element with the greatest nInf, nearest the foot of the page, becomes the principal;
        // on a tie the earlier one stays.
        if (inside && (principal == 0 || o.nInf > orden(principal).nInf))
            principal = static_cast<int32_t>(i + 1);
    }
    if (principal) orden(principal).nMarca = 2;
}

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
        // The first entry opens an undo step and the rest join it, so one undo brings back the
        // whole block.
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
    // Detail columns share one row, APFILA, so a vertical move is stored only when every column
    // was moved. The old row joins the same undo step as action 3, which concerns no single
    // element.
    if (details > 0 && details == FORMATO.AAPUNTES.size()) {
        HistoryEntry entry;
        entry.nPaso = static_cast<int32_t>(NPASO);
        entry.nAccion = 3;
        entry.dApFila = FORMATO.APFILA;
        entry.nId = ++nextId_;
        AHISTORICO.push_back(entry);
        const auto* column = dynamic_cast<const formats::CLFMAPUNTE*>(elemento(lastDetail));
        // lastRow is a page row: with 14, a top margin of 2 and DMASFILAS 1, APFILA becomes 11.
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

double DesignerView::REHAZSEGUNXY(int32_t nOrden, bool lTam) {
    // Turns the box of an order into rows and columns and writes them twice: into the drawn order
    // with the margins included, and into the format element with the margins taken off, so page
    // column 12 with a left margin of 2 is stored as 10. lTam says whether the size is written
    // too. The result is the bottom row, or the first row of a text of several rows.
    DesignerOrder& o = orden(nOrden);
    int32_t l = o.nIzq, r = o.nDer, t = o.nSup, b = o.nInf;
    // A side dragged past the opposite one leaves the edges reversed, so they are put in order
    // first.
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
    // An element of almost no width could hardly be seen or grabbed, so 10 columns are used
    // instead.
    if (W < 0.001) W = 10;
    CLFM* element = elemento(nOrden);
    switch (o.nClase) {
        case formats::kKindText:
        case formats::kKindDetailText:
        case formats::kKindVariable: {
            auto* text = dynamic_cast<CLDEFTEXTO*>(o.oOrden.get());
            auto* e = dynamic_cast<formats::TextElementFields*>(element);
            if (!text || !e) return C;
            // The box of a text of several rows spans them all, while DFILA is its first: F 10, C
            // 16 and 3 rows give 10 + 6 / 3 = 12.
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
            // Both ends are written whatever lTam says, and from the ordered edges, so the start
            // is never below or to the right of the end.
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
            // All rows drawn from this column, the repeated ones included, move at once, so they
            // agree with the one element behind them. Only the column position is stored here; the
            // row belongs to APFILA.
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

// ---- tools ------------------------------------------------------------------------------

void DesignerView::EDALINEAR(int32_t nModo) {
    const std::vector<Marked> marked = DAMEMARCADOS();
    if (marked.size() < 2) return;
    const DesignerOrder ref = orden(marked.front().nOrden);
    for (size_t i = 1; i < marked.size(); ++i) {
        const int32_t n = marked[i].nOrden;
        HISTORICOPUSH(i == 1, 1, n);
        const DesignerOrder& o = orden(n);
        int32_t l = o.nIzq, t = o.nSup, r = o.nDer, b = o.nInf;
        switch (nModo) {
            case 1:
                // The far side moves first, while l still holds the old value: with ref.nIzq 100,
                // a box from 130 to 180 becomes 100 to 150 and keeps its width.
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

void DesignerView::EDMISMOTAM() {
    const std::vector<Marked> marked = DAMEMARCADOS();
    if (marked.size() < 2) return;
    const DesignerOrder& ref = orden(marked.front().nOrden);
    const int32_t w = ref.nDer - ref.nIzq;
    if (w < 0) return;
    for (size_t i = 1; i < marked.size(); ++i) {
        const int32_t n = marked[i].nOrden;
        HISTORICOPUSH(i == 1, 1, n);
        // Only widths are made equal: the left side stays, the right one moves, and lTam true
        // makes REHAZSEGUNXY store the new width.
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
    // A lone element is centred on the page; several are centred on the principal, which is index
    // 0 and stays put.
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
        if (c % 2 == 1) ++c;
        return c >> 1;
    };
    const int32_t c = nModo == 1 ? centre(l, r) : centre(t, b);
    for (size_t i = first; i < marked.size(); ++i) {
        const int32_t n = marked[i].nOrden;
        HISTORICOPUSH(i == first, 1, n);
        DesignerOrder& o = orden(n);
        if (nModo == 1) {
            // Shift that brings the element's centre to c: a box from 20 to 31 has its centre at
            // 25, so with c 13 it moves by 12 to 8 and 19.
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
    // Average of the gaps, negative ones of overlapping boxes included. Boxes 0 to 10, 15 to 25
    // and 40 to 50 have gaps 5 and 15, so the gap is 10 and the middle box goes to 20 to 30. The
    // outer two stay; fractions are cut off and end up in the last gap.
    const auto gap = static_cast<int32_t>(sum / static_cast<int64_t>(rows.size() - 1));
    for (size_t i = 1; i + 1 < rows.size(); ++i) {
        HISTORICOPUSH(i == 1, 1, rows[i].n);
        const int32_t length = rows[i].end - rows[i].start;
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
        // Marked elements of other kinds are skipped. first is cleared only once an element takes
        // part, so the undo step is opened even when the principal is skipped.
        if (!isTextLike(o.nClase) || o.nNumero <= 0) continue;
        CLFM* e = elemento(m.nOrden);
        if (!e) continue;
        HISTORICOPUSH(first, nAccion, m.nOrden);
        first = false;
        change(*e);
    }
    LEEORDENESREFRESH(true, true);
}

namespace {
// The font, alignment and bold fields of a detail column, text or variable.
template <class F>
void onTextFields(CLFM& e, F f) {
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
        OWNER.VENTANA(), {.caption = formats::formText("ELIJA_FUENTE"), .rows = std::move(rows)});
    if (chosen.empty()) return;
    // The dialog's row number, counted from 1, is stored as the font number as it is, so the rows
    // must keep the order of ACADFUENTES.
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
        {.caption = formats::formText("ELIJA_ALINEACION"), .rows = std::move(rows)});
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

void DesignerView::EDITA(int32_t nClase, int32_t nOrden) {
    int32_t number = 0;
    if (nOrden != 0) {
        number = orden(nOrden).nNumero;
        // Saved before the dialog, which may change the element directly; an edit without result
        // takes the entry off again below. A new element, nOrden 0, has no earlier state to save.
        HISTORICOPUSH(true, 1, nOrden);
    }
    // The inner max keeps the upper limit from falling below 1, which std::clamp requires. Columns
    // stop 10 short of the edge, the width passed to the dialogs: with 80 columns the last start
    // is 70.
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
    // result is the number of the element edited or created. The list is read again without marks,
    // and the order with that class and number becomes the principal.
    if (result) {
        OWNER.MARCACAMBIO();
        LEEORDENESREFRESH(false, false);
        for (size_t i = 1; i < AORDENES.size(); ++i) {
            if (AORDENES[i].nClase == nClase && AORDENES[i].nNumero == result) {
                AORDENES[i].nMarca = 2;
                break;
            }
        }
        REFRESH();
    } else if (nOrden != 0) {
        HISTORICOPOP();
        ACTUALIZARTOOLBAR();
    }
}

void DesignerView::borraOrden(int32_t n, bool lNuevo) {
    // Deletes the element but not its order: AORDENES keeps its length, so a caller can delete
    // several by order number and must read the list again afterwards.
    const DesignerOrder o = orden(n);
    HISTORICOPUSH(lNuevo, 2, n);
    const int64_t deletion = AHISTORICO.back().nId;
    const int32_t kind = o.nClase;
    // Older entries follow their element: those after it move up one place, and its own wait
    // for the number the undone deletion gives it back.
    for (size_t i = 0; i + 1 < AHISTORICO.size(); ++i) {
        // Deleting text 3 makes older entries for text 4 point to 3, while those for text 3 wait.
        // Entries already waiting are skipped, because their number means nothing until their own
        // deletion is undone.
        HistoryEntry& h = AHISTORICO[i];
        if (h.nAccion == 3 || h.nClase != kind || h.nEspera != 0) continue;
        if (h.nNumero == o.nNumero) {
            h.nEspera = deletion;
        } else if (h.nNumero > o.nNumero) {
            --h.nNumero;
        }
    }
    FORMATO.BORRAUNO(kind, o.nNumero);
    for (DesignerOrder& other : AORDENES) {
        const bool sameList =
            other.nClase == kind ||
            (kind == formats::kKindDetail && other.nClase == formats::kKindRepeatedDetail);
        // The listed orders follow the same renumbering, so the next deletion of the same run hits
        // the right element.
        if (sameList && other.nNumero > o.nNumero) --other.nNumero;
    }
}

void DesignerView::PULSADODELETE() {
    const std::vector<Marked> marked = DAMEMARCADOS();
    for (size_t i = 0; i < marked.size(); ++i)
        borraOrden(marked[i].nOrden, i == 0);
    // The zones carry numbers of orders that are about to be replaced, so they are dropped at
    // once.
    AZONAS.clear();
    NZONAS = 0;
    OWNER.MARCACAMBIO();
    LEEORDENESREFRESH(false, true);
}

void DesignerView::BORRAAPLINTXT() {
    bool first = true;
    for (size_t i = 1; i < AORDENES.size(); ++i) {
        const int32_t kind = AORDENES[i].nClase;
        if (kind != formats::kKindDetailText && kind != formats::kKindDetailLine) continue;
        borraOrden(static_cast<int32_t>(i + 1), first);
        first = false;
    }
    LEEORDENESREFRESH(false, false);
}

void DesignerView::HISTORICOPUSH(bool lNuevo, int32_t nAccion, int32_t nOrden) {
    // Must run before the element changes, since it stores a copy of the present state. lNuevo
    // opens a step; entries with the same nPaso are undone together.
    if (lNuevo) ++NPASO;
    const DesignerOrder& o = orden(nOrden);
    HistoryEntry entry;
    entry.nPaso = static_cast<int32_t>(NPASO);
    entry.nAccion = nAccion;
    entry.nClase = o.nClase == formats::kKindRepeatedDetail ? formats::kKindDetail : o.nClase;
    entry.nNumero = o.nNumero;
    if (const CLFM* e = elemento(nOrden)) entry.oCopia = cloneElement(*e);
    entry.nId = ++nextId_;
    AHISTORICO.push_back(std::move(entry));
    OWNER.MARCACAMBIO();
    ACTUALIZARTOOLBAR();
}

std::vector<HistoryEntry> DesignerView::HISTORICOPOP() {
    std::vector<HistoryEntry> step;
    if (AHISTORICO.empty()) return step;
    // Entries of the current step lie together at the back, so they come off newest first. NPASO
    // then goes down to the step before.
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
    // HISTORICOPOP hands the entries over newest first; walking backwards restores them in the
    // order in which they were pushed.
    for (auto it = step.rbegin(); it != step.rend(); ++it) {
        if (it->nAccion == 3) {
            FORMATO.APFILA = it->dApFila;
            continue;
        }
        if (!it->oCopia) continue;
        // A deleted element is put back with 0 as its number and PONUNFM returns the one it gets;
        // a changed element is written over its own number.
        const int32_t number =
            FORMATO.PONUNFM(it->nClase, it->nAccion == 2 ? 0 : it->nNumero, *it->oCopia);
        if (it->nAccion != 2) continue;
        // Entries that waited for this deletion take over the new number and can be undone again.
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

void DesignerView::DESHACERNUEVOS(const std::vector<const CLFM*>& aElementos) {
    // Comparison is by address, so the pointers must be those the format holds. The deletion opens
    // an undo step and the HISTORICOPOP below discards it, so at least one element has to match.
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

void DesignerView::REORDENADOSAPUNTES(const std::vector<int32_t>& aDesde) {
    // aDesde holds, for each new place, the column's former number: with {3, 1, 2} an entry for
    // column 3 now points to 1 and one for column 1 to 2. Waiting entries have no valid number yet
    // and are left alone.
    for (HistoryEntry& h : AHISTORICO) {
        if (h.nClase != formats::kKindDetail || h.nAccion == 3 || h.nEspera != 0) continue;
        const auto at = std::find(aDesde.begin(), aDesde.end(), h.nNumero);
        if (at != aDesde.end()) h.nNumero = static_cast<int32_t>(at - aDesde.begin() + 1);
    }
}

}  // namespace designer
