// The element editor openers: which element the editor gets (one of the list, or a new one
// with its defaults), and a new element kept only when the editor was accepted.
#include <functional>

#include "common/dialog_result.h"
#include "common/numbers.h"
#include "formats/sheet.h"
#include "formats/sheet_editors.h"

namespace formats {

namespace {

// Runs the editor over element nIndex of the list, or over `fresh` when nIndex is 0; the
// element's position when accepted, 0 otherwise.
template <class E>
int32_t openOver(std::vector<E>& list, int32_t nIndex, E fresh,
                 const std::function<void(E&)>& editor) {
    if (nIndex < 0 || static_cast<size_t>(nIndex) > list.size()) return 0;
    GR_LIMPIA();
    if (nIndex == 0) {
        editor(fresh);
        if (!GR_CONDATOS()) return 0;
        list.push_back(std::move(fresh));
        nIndex = static_cast<int32_t>(list.size());
    } else {
        editor(list[static_cast<size_t>(nIndex - 1)]);
        if (!GR_CONDATOS()) return 0;
    }
    GR_LIMPIA();
    return nIndex;
}

// The fields texts and variables share in a new element.
template <class E>
E newTextElement(double dFila, double dColumna, double dAncho) {
    E e;
    e.DFILA = dFila;
    e.DCOLUMNA = dColumna;
    e.DANCHO = dAncho;
    e.NALINEACION = 2;
    e.NFONT = e.NNEGRITA = e.NCURSIVA = e.NFILASOCUPADAS = 1;
    e.NCOLOR = 0;
    e.NORDEN = 0;
    return e;
}

}  // namespace

int32_t SheetEditors::EDITALINEAS(FORMATOHOJA& sheet, int32_t nKind, int32_t nIndex, double dFila,
                                  double dColumna, double dAncho, double dAlto) {
    CLFMLINEA e;
    e.NTIPOLINEA = 1;
    e.NGROSOR = 1;
    e.DDESDEFILA = dFila - dAlto;
    e.DDESDECOLUMNA = dColumna;
    e.DHASTAFILA = dFila;
    e.DHASTACOLUMNA = dColumna + dAncho;
    e.NFORMA = 1;
    return openOver<CLFMLINEA>(nKind == 5 ? sheet.AAPLINEAS : sheet.ALINEAS, nIndex, e,
                               [&](CLFMLINEA& x) { VFLINEAS(sheet, x); });
}

int32_t SheetEditors::EDITATEXTOS(FORMATOHOJA& sheet, int32_t nKind, int32_t nIndex, double dFila,
                                  double dColumna, double dAncho) {
    CLFMTEXTO e = newTextElement<CLFMTEXTO>(dFila, dColumna, dAncho);
    e.CMODIFICADOR = "A";
    return openOver<CLFMTEXTO>(nKind == 6 ? sheet.AAPTEXTOS : sheet.ATEXTOS, nIndex, e,
                               [&](CLFMTEXTO& x) { VFTEXTOS(sheet, x); });
}

int32_t SheetEditors::EDITAAPUNTES(FORMATOHOJA& sheet, int32_t nIndex, double dColumna,
                                   double dAncho) {
    // A document that offers no detail fields cannot get detail columns.
    if (sheet.ACAPUNTES.empty()) return 0;
    CLFMAPUNTE e;
    e.SCAMPO = sheet.ACAPUNTES.front().SCAMPO;
    e.NALINEACION = 2;
    if (!ESCERO3(dColumna))
        e.DCOLUMNA = dColumna;
    else if (!sheet.AAPUNTES.empty())
        e.DCOLUMNA = sheet.AAPUNTES.back().DCOLUMNA + sheet.AAPUNTES.back().DANCHO;
    else
        e.DCOLUMNA = 3.0;
    e.DANCHO = dAncho;
    e.NFONT = e.NNEGRITA = e.NCURSIVA = 1;
    e.DMASFILAS = 0.0;
    e.CCAMBIOREGISTRO = "N";
    e.NFILASOCUPADAS = 1;
    return openOver<CLFMAPUNTE>(sheet.AAPUNTES, nIndex, e,
                                [&](CLFMAPUNTE& x) { VFAPUNTES(sheet, x); });
}

int32_t SheetEditors::EDITAVARIABLES(FORMATOHOJA& sheet, int32_t nIndex, double dFila,
                                     double dColumna, double dAncho) {
    CLFMVARIABLE e = newTextElement<CLFMVARIABLE>(dFila, dColumna, dAncho);
    if (!sheet.ACVARIABLES.empty()) e.CVARIABLE = sheet.ACVARIABLES.front().name;
    return openOver<CLFMVARIABLE>(sheet.AVARIABLES, nIndex, e,
                                  [&](CLFMVARIABLE& x) { VFVARIABLES(sheet, x); });
}

int32_t SheetEditors::EDITAGRAFICOS(FORMATOHOJA& sheet, int32_t nIndex, double dFila,
                                    double dColumna, double dAncho, double dAlto,
                                    double dProporcion) {
    CLFMGRAFICO e;
    e.DFILA = dFila;
    e.DCOLUMNA = dColumna;
    e.DANCHO = dAncho;
    e.DALTO = dAlto == 0 ? dAncho : dAlto;
    return openOver<CLFMGRAFICO>(sheet.AGRAFICOS, nIndex, e,
                                 [&](CLFMGRAFICO& x) { VFGRAFICOS(sheet, x, dProporcion); });
}

}  // namespace formats
