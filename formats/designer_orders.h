#pragma once
// The designer's test page: one drawing order per element of a sheet, with sample texts in
// place of data, each carrying which element produced it, its box on screen and its mark.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "printing/page_orders.h"

namespace formats {

// Element kinds of the designer orders.
enum ElementKind : int32_t {
    kKindRepeatedDetail = 0,
    kKindDetail = 1,
    kKindPicture = 2,
    kKindLine = 3,
    kKindText = 4,
    kKindDetailLine = 5,
    kKindDetailText = 6,
    kKindVariable = 7,
    kKindSetup = 8,
    kKindSignature = 10,
};

// One entry of the designer's order list. The element itself is reached through the sheet by
// kind and number (FORMATOHOJA::ELEMENTO): numbers are positions, kept right by whoever removes.
struct DesignerOrder {
    int32_t nTipo = 0;                               // order type (printing::kOrder...)
    std::shared_ptr<printing::PageOrder> oOrden;     // the drawing order
    int32_t nOrden = 0;                              // the element's print order; -99 for the setup
    int32_t nClase = 0;                              // element kind
    int32_t nNumero = 0;                             // element number within its kind
    int32_t nIzq = 0, nSup = 0, nDer = 0, nInf = 0;  // box in view pixels, 0 until painted
    int32_t nMarca = 0;                              // 0 none, 1 marked, 2 principal
};
using DesignerOrders = std::vector<DesignerOrder>;

// The orders as a page for the renderers (same order, same drawing objects).
printing::Page designerPage(const DesignerOrders& aOrdenes);

// cText followed by nRows - 1 lines of "..." (CR LF before each); cText itself for 1 row or less.
std::string MULTILINEA(std::string_view cText, int32_t nRows);

}  // namespace formats
