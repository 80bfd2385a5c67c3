#include "designer/designer_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/runtime/muldiv.h"
#include "platform/runtime/strings.h"

namespace designer {

using formats::CLFM;
using formats::DesignerOrder;

namespace {

double round2(double v) {
    return std::round(v * 100.0) / 100.0;
}

}  // namespace

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    if (std::llabs(product) / std::llabs(static_cast<int64_t>(c)) >
        std::numeric_limits<int32_t>::max())
        return -1;
    return rt::mulDiv(a, b, c);
}

std::vector<int32_t> sortPickRows(std::vector<std::vector<std::string>>& rows) {
    auto key = [](const std::vector<std::string>& r) {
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

CLFM* DesignerView::elemento(int32_t n) {
    const DesignerOrder& o = orden(n);
    const int32_t kind = o.nClase == formats::kKindRepeatedDetail ? 1 : o.nClase;
    return FORMATO.ELEMENTO(kind, o.nNumero);
}

// ---- coordinates ------------------------------------------------------------------------

namespace {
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

void DesignerView::ZOOMCACHES() {
    ACACHEX.clear();
    ACACHEY.clear();
}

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

int32_t DesignerView::COLUMNA2PIX(double c) {
    const auto mic = static_cast<int32_t>(std::trunc(geo.colW100 * c / 100.0)) + geo.marginH;
    return X2PIX(mic, 1) + std::max(geo.pageOffsetX, 0);
}

int32_t DesignerView::FILA2PIX(double r) {
    const auto mic = static_cast<int32_t>(std::trunc(geo.rowH100 * r / 100.0)) + geo.marginV;
    return Y2PIX(mic, 1) + std::max(geo.pageOffsetY, 0);
}

}  // namespace designer
