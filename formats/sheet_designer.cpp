// What the sheet does only for its designer: the test page of designer orders, and removing,
// putting back and placing single elements.
#include <algorithm>

#include "common/arrays.h"
#include "common/texts.h"
#include "data/globals.h"
#include "formats/modifiers.h"
#include "formats/sheet.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"
#include "startup/pargen.h"

namespace formats {

namespace {

// Draws the sheet with captions and sample texts in place of data, and edits its elements one at a
// time. IMPRIMEORDENESTEST tags each drawing order with a kind and a number, and designerPage
// drops those tags to get a plain printable page. ELEMENTO, BORRAUNO and PONUNFM take the same
// sort of kind and 1-based number to find, remove or store an element. They reach the list through
// DIMEARRAY, except for the signature box, which is a single optional held apart and ignores the
// number.
constexpr int32_t kSetupOrder = -99;

// Capping before the cast keeps the result from turning negative: 3000000000 comes out as
// 1073741824.
int32_t clampedInt(uint32_t n) {
    return static_cast<int32_t>(std::min<uint32_t>(n, 1u << 30));
}

// The element of a list by 1-based number, nullptr outside it.
template <class E>
E* at(std::vector<E>& list, int32_t n) {
    // The n >= 1 test must come first, since 0 or a negative number would wrap to a huge index. In
    // a list of three, 3 gives index 2 and 4 gives nullptr. The pointer goes into the vector, so
    // adding to or erasing from the list can leave it dangling.
    return n >= 1 && static_cast<size_t>(n) <= list.size() ? &list[static_cast<size_t>(n - 1)]
                                                           : nullptr;
}

// The caption a variable shows on the test page.
std::string variableCaption(const FORMATOHOJA& sheet, const std::string& name) {
    // The prefixes are matched in the case given and settle the matter before the later tests.
    // While the global table is not loaded, the name itself stands in for its caption.
    if (name.starts_with("_E"))
        return startup::GPARAMETROS ? startup::GPARAMETROS->LEERCLAVEETIQUETA(name) : name;
    if (name.starts_with("_G"))
        return startup::GPARGEN ? startup::GPARGEN->LEERCLAVEETIQUETA(name) : name;
    if (name.starts_with("_X")) return FMTITULOVARIABLEX(name);
    if (FMSIESVARIABLEID(name)) return FMTITULOVARIABLEID(name);
    // Only the wanted name is upper-cased, so an offered variable is found only if its own name is
    // stored in capitals.
    const std::string upper = rt::upper(name);
    for (const OfferedVariable& v : sheet.ACVARIABLES)
        if (v.name == upper) return v.caption;
    return common::texts::FORM("ERROR");
}

}  // namespace

// Three rows of "Total" give "Total", "..." and "..." on separate lines, so the element shows the
// height it may take. With nRows at 1 or below the text comes back unchanged.
std::string MULTILINEA(std::string_view cText, int32_t nRows) {
    std::string text(cText);
    for (int32_t i = 1; i < nRows; ++i)
        text += "\r\n...";
    return text;
}

// Keeps the sequence of the orders it is given. A signature can pass as a picture because
// IMPRIMEORDENESTEST builds it as a CLDEFGRAFICO whose file is already in the setup's list.
printing::Page designerPage(const DesignerOrders& aOrdenes) {
    printing::Page page;
    page.reserve(aOrdenes.size());
    // The printer draws no signature box: the test page shows it as the picture it is.
    for (const DesignerOrder& o : aOrdenes)
        page.push_back({o.nTipo == printing::kOrderSignature ? printing::kOrderPicture : o.nTipo,
                        o.oOrden, o.nOrden});
    return page;
}

DesignerOrders FORMATOHOJA::IMPRIMEORDENESTEST() const {
    DesignerOrders orders;
    const double top = MARGENSUPERIOR;
    const double left = MARGENIZQUIERDO;

    auto setup = std::make_shared<CLDEFSETUP>();
    setup->NFILAS = clampedInt(FILAS);
    setup->NCOLUMNAS = clampedInt(COLUMNAS);
    setup->OFONT = OFUENTE(clampedInt(FUENTE), clampedInt(NEGRITA), clampedInt(CURSIVA));
    // The position in this list is what a picture order refers to: the picture at index i carries
    // NDIB i + 1, so both must follow the sequence of AGRAFICOS.
    for (const CLFMGRAFICO& g : AGRAFICOS)
        setup->AGRAFICOS.push_back(sheetPictureFile(g.CFICHERO));
    orders.push_back({printing::kOrderSetup, setup, kSetupOrder, kKindSetup, 0});

    std::vector<std::string> captions;
    captions.reserve(AAPUNTES.size());
    for (const CLFMAPUNTE& c : AAPUNTES) {
        // ASAPUNTES and ACAPUNTES run in parallel: the place where the field is found gives its
        // caption. The extra size test covers a caption list shorter than the field list.
        const auto found = std::find(ASAPUNTES.begin(), ASAPUNTES.end(), c.SCAMPO);
        const size_t n = static_cast<size_t>(found - ASAPUNTES.begin());
        captions.push_back(found != ASAPUNTES.end() && n < ACAPUNTES.size()
                               ? FMMODIFETIQUETA(ACAPUNTES[n].CTEXTO, c.CMODIFICADOR)
                               : common::texts::FORM("ERROR"));
    }
    // Captions are worked out once above, as they are the same on each row. With APFILA 20 and
    // APSALTO 1.5, three rows start at 20, 21.5 and 23, before each column's own DMASFILAS and the
    // top margin.
    double row = APFILA;
    for (uint32_t j = 1; j <= APNUMERO; ++j) {
        for (size_t i = 0; i < AAPUNTES.size(); ++i) {
            const CLFMAPUNTE& c = AAPUNTES[i];
            auto text = std::make_shared<CLDEFTEXTO>();
            text->OFONT = OFUENTE(c.NFONT, c.NNEGRITA, c.NCURSIVA);
            text->CTEXTO = MULTILINEA(captions[i], c.NFILASOCUPADAS);
            text->NALINEACION = c.NALINEACION;
            text->DANCHO = c.DANCHO;
            text->NCOLOR = c.NCOLOR;
            text->DCOLUMNA = c.DCOLUMNA + left;
            text->DFILA = row + c.DMASFILAS + top;
            text->NMAXFILAS = c.NFILASOCUPADAS;
            // Copies of a column on later rows get another kind but the same number, so they still
            // lead back to the one column in AAPUNTES.
            orders.push_back({printing::kOrderText, std::move(text), c.NORDEN,
                              j == 1 ? kKindDetail : kKindRepeatedDetail,
                              static_cast<int32_t>(i + 1)});
        }
        row += APSALTO;
    }

    auto pictureOrder = [&](const CLFMGRAFICO& g, int32_t nDib) {
        auto picture = std::make_shared<CLDEFGRAFICO>();
        picture->NDIB = nDib;
        picture->DFILA = g.DFILA + top;
        picture->DCOLUMNA = g.DCOLUMNA + left;
        picture->DANCHO = g.DANCHO;
        picture->DALTO = g.DALTO;
        return picture;
    };
    for (size_t i = 0; i < AGRAFICOS.size(); ++i) {
        const auto n = static_cast<int32_t>(i + 1);
        orders.push_back({printing::kOrderPicture, pictureOrder(AGRAFICOS[i], n),
                          AGRAFICOS[i].NORDEN, kKindPicture, n});
    }
    if (OFIRMA) {
        // The setup order is already in the list but shares this object, so the file added here
        // still reaches it. It must follow the ordinary pictures: with two of them it is third,
        // matching the NDIB of AGRAFICOS.size() + 1 below. The name goes in as stored, without
        // sheetPictureFile.
        setup->AGRAFICOS.push_back(OFIRMA->CFICHERO);
        orders.push_back({printing::kOrderSignature,
                          pictureOrder(*OFIRMA, static_cast<int32_t>(AGRAFICOS.size() + 1)),
                          OFIRMA->NORDEN, kKindSignature, 0});
    }

    for (const auto& [list, kind] :
         {std::pair{&ALINEAS, kKindLine}, {&AAPLINEAS, kKindDetailLine}}) {
        for (size_t i = 0; i < list->size(); ++i) {
            const CLFMLINEA& l = (*list)[i];
            auto line = std::make_shared<CLDEFLINEA>();
            // The element counts line types from 1 and the drawing order from 0.
            line->NTIPOLINEA = l.NTIPOLINEA - 1;
            line->NGROSOR = l.NGROSOR;
            line->NFORMA = l.NFORMA;
            line->NCOLOR = l.NCOLOR;
            line->DDESDEFILA = l.DDESDEFILA + top;
            line->DHASTAFILA = l.DHASTAFILA + top;
            line->DDESDECOLUMNA = l.DDESDECOLUMNA + left;
            line->DHASTACOLUMNA = l.DHASTACOLUMNA + left;
            orders.push_back({printing::kOrderShape, std::move(line), l.NORDEN, kind,
                              static_cast<int32_t>(i + 1)});
        }
    }

    const size_t fontCount = ACADFUENTES.size();
    auto textOrder = [&](const TextElementFields& e, const std::string& sample, int32_t kind,
                         size_t i) {
        // A number past the font list becomes 1, which OFUENTE resolves to the sheet's own font.
        const int32_t font = e.NFONT > 0 && static_cast<size_t>(e.NFONT) > fontCount ? 1 : e.NFONT;
        auto text = std::make_shared<CLDEFTEXTO>();
        text->OFONT = OFUENTE(font, e.NNEGRITA, e.NCURSIVA);
        // The modifier works on the sample alone; the filler rows are added afterwards so that it
        // cannot alter them.
        text->CTEXTO = MULTILINEA(FMMODIFETIQUETA(sample, e.CMODIFICADOR), e.NFILASOCUPADAS);
        text->NALINEACION = e.NALINEACION;
        text->DANCHO = e.DANCHO;
        text->NCOLOR = e.NCOLOR;
        text->DCOLUMNA = e.DCOLUMNA + left;
        text->DFILA = e.DFILA + top;
        text->NMAXFILAS = e.NFILASOCUPADAS;
        orders.push_back(
            {printing::kOrderText, std::move(text), e.NORDEN, kind, static_cast<int32_t>(i + 1)});
    };
    for (const auto& [list, kind] : {std::pair{&ATEXTOS, kKindText}, {&AAPTEXTOS, kKindDetailText}})
        for (size_t i = 0; i < list->size(); ++i)
            textOrder((*list)[i], rt::strTran((*list)[i].CTEXTO, ">|>", "\r\n"), kind, i);
    for (size_t i = 0; i < AVARIABLES.size(); ++i)
        textOrder(AVARIABLES[i], variableCaption(*this, AVARIABLES[i].CVARIABLE), kKindVariable, i);

    // Stability keeps elements of equal print order in the sequence they were added above:
    // details, pictures, signature, lines, texts, variables. The setup order stays first as long
    // as no element has a print order below -99.
    std::stable_sort(
        orders.begin(), orders.end(),
        [](const DesignerOrder& a, const DesignerOrder& b) { return a.nOrden < b.nOrden; });
    return orders;
}

// Answers nullptr for a kind without a list, a number outside it, or a signature that is not
// there. The pointer is good only until that list changes.
CLFM* FORMATOHOJA::ELEMENTO(int32_t nKind, int32_t nNumero) {
    if (nKind == kKindSignature) return OFIRMA ? &*OFIRMA : nullptr;
    return std::visit(
        [&](auto list) -> CLFM* {
            if constexpr (std::is_same_v<decltype(list), std::monostate>) {
                return nullptr;
            } else {
                return at(*list, nNumero);
            }
        },
        DIMEARRAY(nKind));
}

// Borrows the non-const lookup and hands the result back as const, so callers with a const sheet
// cannot change the element through it.
const CLFM* FORMATOHOJA::ELEMENTO(int32_t nKind, int32_t nNumero) const {
    return const_cast<FORMATOHOJA*>(this)->ELEMENTO(nKind, nNumero);
}

size_t FORMATOHOJA::CUANTOS(int32_t nKind) const {
    return std::visit(
        [](auto list) -> size_t {
            if constexpr (std::is_same_v<decltype(list), std::monostate>) {
                return 0;
            } else {
                return list->size();
            }
        },
        const_cast<FORMATOHOJA*>(this)->DIMEARRAY(nKind));
}

// Answers whether something was removed. Later elements move down one: after removing 2 of 4, the
// old 3 is the new 2, so several removals by number must go from the highest down.
bool FORMATOHOJA::BORRAUNO(int32_t nKind, int32_t nNumero) {
    if (nKind == kKindSignature) {
        const bool had = OFIRMA.has_value();
        OFIRMA.reset();
        return had;
    }
    return std::visit(
        [&](auto list) -> bool {
            if constexpr (std::is_same_v<decltype(list), std::monostate>) {
                return false;
            } else {
                // The range must be checked before erasing, as erasing outside the vector is
                // undefined.
                if (!at(*list, nNumero)) return false;
                list->erase(list->begin() + (nNumero - 1));
                return true;
            }
        },
        DIMEARRAY(nKind));
}

// Number 0 appends and answers the new position, an existing number overwrites and answers itself,
// and -1 means nothing was stored. For the signature, success answers 0.
int32_t FORMATOHOJA::PONUNFM(int32_t nKind, int32_t nNumero, const CLFM& oElement) {
    if (nKind == kKindSignature) {
        const auto* box = dynamic_cast<const CLFMGRAFICO*>(&oElement);
        if (!box) return -1;
        OFIRMA = *box;
        return 0;
    }
    return std::visit(
        [&](auto list) -> int32_t {
            if constexpr (std::is_same_v<decltype(list), std::monostate>) {
                return -1;
            } else {
                using E = typename std::remove_pointer_t<decltype(list)>::value_type;
                // The element must be of the type the chosen list holds; otherwise it is refused
                // before the list is touched. What is stored is a copy, so the caller keeps its
                // own object.
                const auto* element = dynamic_cast<const E*>(&oElement);
                if (!element) return -1;
                if (nNumero == 0) {
                    list->push_back(*element);
                    return static_cast<int32_t>(list->size());
                }
                E* slot = at(*list, nNumero);
                if (!slot) return -1;
                *slot = *element;
                return nNumero;
            }
        },
        DIMEARRAY(nKind));
}

// Adds the box only when there is none, so a signature already placed keeps its position and size.
FORMATOHOJA& FORMATOHOJA::PONFIRMA() {
    if (OFIRMA) return *this;
    CLFMGRAFICO box;
    box.CFICHERO = GRAIZ + "exten\\pdf\\FirmaDigital.bmp";
    box.DFILA = 54;
    box.DCOLUMNA = 4;
    box.DANCHO = 14;
    box.DALTO = 5;
    // Drawing follows ascending print order, so the box comes after elements with a lower one.
    box.NORDEN = 99;
    OFIRMA = box;
    return *this;
}

}  // namespace formats
