// A sheet filled with a document's data, one page at a time: the owner answers the detail
// lines and variables, each value passes through its modifier, and the elements become the
// page's drawing orders sorted by print order.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "common/arrays.h"
#include "data/globals.h"
#include "data/jserver.h"
#include "formats/modifiers.h"
#include "formats/sheet.h"
#include "platform/runtime/strings.h"
#include "printing/page_table.h"

namespace formats {

namespace {

// Builds one page of a sheet as drawing orders. buildPage fixes the line count and page numbers
// and makes the setup order; IMPRIMEORDENESV then asks WOWNER for the data and adds the elements'
// orders. IMPRIMEV puts the packed page into a page table, while IMPRIMEVDIF hands it back as
// text. NFILASAPUNTES, NHOJAACTUAL and NTOTALHOJAS carry the state between these steps and must be
// set before IMPRIMEORDENESV runs. The last methods add a rule among the detail lines, and save
// and restore the columns.
constexpr int32_t kSetupOrder = -99;

// Larger counts stop at the highest signed value instead of turning negative in the cast.
int32_t wholeWithin(uint32_t n) {
    return static_cast<int32_t>(std::min<uint32_t>(n, std::numeric_limits<int32_t>::max()));
}

std::string withLineBreaks(std::string_view text) {
    return rt::strTran(text, ">|>", "\r\n");
}

// Fonts of one page: equal requests share one description.
class PageFonts {
  public:
    explicit PageFonts(const FORMATOHOJA& sheet) : sheet_(sheet) {}
    FontPtr get(int32_t nFont, int32_t nNegrita, int32_t nCursiva) {
        // Bold and italic are reduced to yes or no in the key, so values such as 0 and 1 share an
        // entry. Looking up a new key creates an empty pointer, which the next line fills.
        FontPtr& font = fonts_[{nFont, nNegrita == 2, nCursiva == 2}];
        if (!font) font = sheet_.OFUENTE(nFont, nNegrita, nCursiva);
        return font;
    }

  private:
    // Held by reference: the sheet must outlive this object, and its fonts must not change
    // meanwhile, or descriptions already handed out would be out of date.
    const FORMATOHOJA& sheet_;
    std::map<std::tuple<int32_t, bool, bool>, FontPtr> fonts_;
};

}  // namespace

std::string sheetPictureFile(std::string_view cFichero) {
    // Either kind of slash marks a path that is used as it stands. A bare "logo.bmp" is looked for
    // under GRAIZ in fotos\form.
    const bool hasFolder = cFichero.find('\\') != std::string_view::npos ||
                           cFichero.find('/') != std::string_view::npos;
    return hasFolder ? std::string(cFichero) : GRAIZ + "fotos\\form\\" + std::string(cFichero);
}

FontPtr FORMATOHOJA::OFUENTE(int32_t nFont, int32_t nNegrita, int32_t nCursiva) const {
    // Two fallbacks follow each other: a number of 1 or less, or past the caption list, takes the
    // sheet's font, and if that cannot be used either, font 5 does. The result is therefore always
    // a usable description.
    if (nFont <= 1 || static_cast<size_t>(nFont) > ACADFUENTES.size())
        nFont = static_cast<int32_t>(std::min<uint32_t>(FUENTE, 1u << 30));
    // A sheet read without rebuilding its font list may name a font it does not have.
    if (nFont < 2 || (nFont > 17 && static_cast<size_t>(nFont - 18) >= AMASFUENTES.size()))
        nFont = 5;
    auto font = std::make_shared<CLDEFFUENTE>();
    if (nFont <= 17) {
        font->LESTANDAR = true;
        // Standard fonts 2 to 17 are numbered 0 to 15 in the description; font 5 is 3.
        font->NNUMERO = nFont - 2;
    } else {
        font->LESTANDAR = false;
        font->CNOMBRE = AMASFUENTES[nFont - 18].name;
        font->NALTURA = AMASFUENTES[nFont - 18].size;
    }
    font->LNEGRITA = nNegrita == 2;
    font->LCURSIVA = nCursiva == 2;
    font->LSUBRAYADO = false;
    return font;
}

printing::Page FORMATOHOJA::buildPage(int32_t nRecords, int32_t nBlanks, int32_t nPage,
                                      int32_t nPages) {
    // Negative counts are taken as 0, and the sum is made in 64 bits so that two large counts
    // cannot overflow.
    const int64_t records = int64_t{std::max(nRecords, 0)} + std::max(nBlanks, 0);
    const int64_t perLine = CAMBIOSREGISTRO();
    // Rounds up, since one line can hold several records: 5 records and 2 blanks at 3 per line
    // give (7 + 2) / 3 = 3 lines. CAMBIOSREGISTRO must answer at least 1 for the division.
    NFILASAPUNTES = static_cast<int32_t>((records + perLine - 1) / perLine);
    // The owner learns the number of blanks before it is asked for any detail line.
    if (WOWNER) WOWNER->FMENBLANCO(std::max(nBlanks, 0));
    NTOTALHOJAS = nPages;
    NHOJAACTUAL = nPage;

    auto setup = std::make_shared<CLDEFSETUP>();
    setup->NFILAS = wholeWithin(FILAS);
    setup->NCOLUMNAS = wholeWithin(COLUMNAS);
    setup->OFONT = OFUENTE(static_cast<int32_t>(std::min<uint32_t>(FUENTE, 1u << 30)),
                           static_cast<int32_t>(std::min<uint32_t>(NEGRITA, 3)),
                           static_cast<int32_t>(std::min<uint32_t>(CURSIVA, 3)));
    setup->AGRAFICOS.reserve(AGRAFICOS.size());
    // Files are listed in the sequence of AGRAFICOS, because IMPRIMEORDENESV numbers its picture
    // orders by that same position.
    for (const CLFMGRAFICO& g : AGRAFICOS)
        setup->AGRAFICOS.push_back(sheetPictureFile(g.CFICHERO));

    printing::Page orders;
    orders.push_back({printing::kOrderSetup, setup, kSetupOrder});
    IMPRIMEORDENESV(orders);
    return orders;
}

int32_t FORMATOHOJA::IMPRIMEV(data::JSERVER& oPageTable, int32_t nRecords, int32_t nBlanks,
                              int32_t nPage, int32_t nPages) {
    MASHOJA(oPageTable, ORDENES2MEMO(buildPage(nRecords, nBlanks, nPage, nPages)));
    // IMPRIMEORDENESV has already moved the count on, so printing page 3 answers 4.
    return NHOJAACTUAL;
}

std::string FORMATOHOJA::IMPRIMEVDIF(int32_t nRecords, int32_t nBlanks, int32_t nPage,
                                     int32_t nPages) {
    return ORDENES2MEMO(buildPage(nRecords, nBlanks, nPage, nPages));
}

FORMATOHOJA& FORMATOHOJA::IMPRIMEORDENESV(printing::Page& aOrders) {
    if (SIORDENARAPUNTES) {
        // By print order (0 to 9, then -1 to -9: the key compares the minus sign after the
        // blank) and, within one, from left to right.
        std::vector<std::pair<std::string, CLFMAPUNTE>> keyed;
        // Both parts of the key have a fixed width, so comparing text follows the numbers: order 0
        // at column 4.5 gives "  0  4.50". The columns are moved out and back, which leaves
        // AAPUNTES itself in the new sequence.
        keyed.reserve(AAPUNTES.size());
        for (CLFMAPUNTE& c : AAPUNTES)
            keyed.emplace_back(rt::str(c.NORDEN, 3) + rt::str(c.DCOLUMNA, 6, 2), std::move(c));
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size(); ++i)
            AAPUNTES[i] = std::move(keyed[i].second);
    }

    PageFonts fonts(*this);
    std::vector<FieldRequest> aFields;
    // Built after the sort on purpose: the owner's answers are matched to columns by position, so
    // requests and AAPUNTES must run in the same sequence.
    aFields.reserve(AAPUNTES.size());
    for (const CLFMAPUNTE& c : AAPUNTES)
        aFields.push_back({c.SCAMPO, c.CCAMBIOREGISTRO});

    double y = APFILA;
    for (int32_t nLine = 1; nLine <= NFILASAPUNTES; ++nLine) {
        // One call fetches the values of a whole line. Without an owner there is no answer, and
        // the line is still laid out with empty values.
        const rt::Value values = WOWNER ? WOWNER->FMAPUNTE(aFields, nLine) : rt::Value();
        const size_t answered = values.isArray() ? values.len() : 0;
        for (size_t i = 0; i < AAPUNTES.size(); ++i) {
            const CLFMAPUNTE& c = AAPUNTES[i];
            std::string value;
            // The answer counts from 1 while i counts from 0. A missing or non-text value stays
            // empty but still goes through the modifier, which may have something to say about it.
            if (i < answered && values[i + 1].isString()) value = values[i + 1].asString();
            auto text = std::make_shared<CLDEFTEXTO>();
            text->CTEXTO = FMMODIFICADOR(value, c.CMODIFICADOR);
            text->DFILA = y + c.DMASFILAS + MARGENSUPERIOR;
            text->DCOLUMNA = c.DCOLUMNA + MARGENIZQUIERDO;
            text->DANCHO = c.DANCHO;
            text->NALINEACION = c.NALINEACION;
            text->OFONT = fonts.get(c.NFONT, c.NNEGRITA, c.NCURSIVA);
            text->NMAXFILAS = c.NFILASOCUPADAS;
            text->NCOLOR = c.NCOLOR;
            aOrders.push_back({printing::kOrderText, std::move(text), c.NORDEN});
        }
        y += APSALTO;
    }

    for (size_t i = 0; i < AGRAFICOS.size(); ++i) {
        const CLFMGRAFICO& g = AGRAFICOS[i];
        auto picture = std::make_shared<CLDEFGRAFICO>();
        picture->NDIB = static_cast<int32_t>(i + 1);
        picture->DFILA = g.DFILA + MARGENSUPERIOR;
        picture->DCOLUMNA = g.DCOLUMNA + MARGENIZQUIERDO;
        picture->DANCHO = g.DANCHO;
        picture->DALTO = g.DALTO;
        aOrders.push_back({printing::kOrderPicture, std::move(picture), g.NORDEN});
    }

    if (OFIRMA) {
        auto box = std::make_shared<CLDEFFIRMADIGITAL>();
        // No picture number applies: buildPage lists no file for the signature, unlike the
        // designer's test page.
        box->NDIB = 0;
        box->DFILA = OFIRMA->DFILA + MARGENSUPERIOR;
        box->DCOLUMNA = OFIRMA->DCOLUMNA + MARGENIZQUIERDO;
        box->DANCHO = OFIRMA->DANCHO;
        box->DALTO = OFIRMA->DALTO;
        aOrders.push_back({printing::kOrderSignature, std::move(box), OFIRMA->NORDEN});
    }

    for (const auto* list : {&ALINEAS, &AAPLINEAS}) {
        for (const CLFMLINEA& l : *list) {
            auto line = std::make_shared<CLDEFLINEA>();
            // Stored line types start at 1 and those in the order at 0.
            line->NTIPOLINEA = l.NTIPOLINEA - 1;
            line->NGROSOR = l.NGROSOR;
            line->DDESDEFILA = l.DDESDEFILA + MARGENSUPERIOR;
            line->DHASTAFILA = l.DHASTAFILA + MARGENSUPERIOR;
            line->DDESDECOLUMNA = l.DDESDECOLUMNA + MARGENIZQUIERDO;
            line->DHASTACOLUMNA = l.DHASTACOLUMNA + MARGENIZQUIERDO;
            line->NCOLOR = l.NCOLOR;
            line->NFORMA = l.NFORMA;
            aOrders.push_back({printing::kOrderShape, std::move(line), l.NORDEN});
        }
    }

    const auto fontCount = static_cast<int64_t>(ACADFUENTES.size());
    auto addText = [&](const TextElementFields& e, std::string value) {
        auto text = std::make_shared<CLDEFTEXTO>();
        text->CTEXTO = FMMODIFICADOR(value, e.CMODIFICADOR);
        text->DFILA = e.DFILA + MARGENSUPERIOR;
        text->DCOLUMNA = e.DCOLUMNA + MARGENIZQUIERDO;
        text->DANCHO = e.DANCHO;
        text->NALINEACION = e.NALINEACION;
        // Any number past the font list becomes 1, so all such requests share one cached
        // description.
        text->OFONT = fonts.get(e.NFONT > fontCount ? 1 : e.NFONT, e.NNEGRITA, e.NCURSIVA);
        text->NMAXFILAS = e.NFILASOCUPADAS;
        text->NCOLOR = e.NCOLOR;
        aOrders.push_back({printing::kOrderText, std::move(text), e.NORDEN});
    };
    for (const auto* list : {&ATEXTOS, &AAPTEXTOS})
        for (const CLFMTEXTO& t : *list)
            addText(t, withLineBreaks(t.CTEXTO));
    // Variables are resolved before the page count moves on, so a page number shows the current
    // page.
    for (const CLFMVARIABLE& v : AVARIABLES)
        addText(v, variableValue(v.CVARIABLE, NHOJAACTUAL, NTOTALHOJAS, WOWNER));

    // Orders with equal print order keep the sequence in which they were added, so an element
    // added later is drawn over an earlier one.
    std::stable_sort(aOrders.begin(), aOrders.end(),
                     [](const printing::PageEntry& a, const printing::PageEntry& b) {
                         return a.nOrden < b.nOrden;
                     });
    ++NHOJAACTUAL;
    return *this;
}

FORMATOHOJA& FORMATOHOJA::IMPRIMEMASLINEA(int32_t nLine, int32_t nStyle, std::string_view cWhere) {
    double y = APFILA + (nLine - 1) * APSALTO;
    int32_t order = 0;
    if (cWhere == "A") {
        y -= APSALTO - 0.1;
        // An order of 1 draws this rule after the elements of order 0.
        order = 1;
    } else if (cWhere == "D") {
        y += 0.1;
    } else if (cWhere == "M") {
        y -= APSALTO / 2;
    }
    // The rule joins the sheet's own list, so it appears on each page built until it is taken out.
    // Margins are left out here because IMPRIMEORDENESV adds them.
    CLFMLINEA& rule = AAPLINEAS.emplace_back();
    // Raised by one to match the stored form, which loses one again when the order is made.
    rule.NTIPOLINEA = nStyle + 1;
    rule.NGROSOR = 1;
    rule.DDESDEFILA = y;
    rule.DHASTAFILA = y;
    rule.DDESDECOLUMNA = DCUADRODESDECOLUMNA;
    rule.DHASTACOLUMNA = DCUADROHASTACOLUMNA;
    rule.NFORMA = 1;
    rule.NCOLOR = 0;
    rule.NORDEN = order;
    return *this;
}

FORMATOHOJA& FORMATOHOJA::IMPRIMEGUARDAAPUNTES() {
    std::vector<std::string> kept;
    kept.reserve(AAPUNTES.size());
    for (const CLFMAPUNTE& c : AAPUNTES)
        kept.push_back(c.ESCRIBE());
    // A second save replaces the first; only one set is kept.
    AAPUNTESGUARDADOS = std::move(kept);
    return *this;
}

FORMATOHOJA& FORMATOHOJA::IMPRIMERECUPERAAPUNTES() {
    if (!AAPUNTESGUARDADOS || AAPUNTESGUARDADOS->empty()) return *this;
    const std::vector<std::string>& kept = *AAPUNTESGUARDADOS;
    // Texts return by position alone, up to the shorter of the two lists, so columns beyond the
    // saved count stay as they are.
    for (size_t i = 0; i < kept.size() && i < AAPUNTES.size(); ++i)
        AAPUNTES[i].LEEAPUNTE(ADIVPALABRAS(kept[i], kDot), ACAPUNTES);
    // Must come after the loop, as kept refers to the stored list. With it gone, a second call
    // changes nothing.
    AAPUNTESGUARDADOS.reset();
    return *this;
}

}  // namespace formats
