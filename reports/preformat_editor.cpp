/*
 * Carries a sheet's pre-format through an edit: preformatEdits turns the sheet and the working
 * copy into texts, preformatFault checks them, and GRABADATOS turns them back into numbers and
 * stores them. GRABADATOS checks nothing for the caller, so preformatFault has to come first. The
 * frame choices, rowStyle and ESCRIBELVREG serve the lists the dialog shows.
 */
#include "reports/preformat_editor.h"

#include <cmath>

#include "common/numbers.h"
#include "common/texts.h"
#include "platform/runtime/strings.h"

namespace reports {

namespace {

constexpr FrameChoice kFrameStyles[] = {{1, "SENCILLO"},
                                        {2, "SENCILLO_SIN_SEPARACIONES"},
                                        {3, "SENCILLO_CON_SOLO_CABECERAS"},
                                        {4, "CABECERA_GRIS"},
                                        {5, "SIN_RECUADRO"},
                                        {kPyjamaFrame, "PAPEL_PIJAMA"}};
constexpr FrameChoice kFramePositions[] = {{1, "DERECHA"}, {2, "IZQUIERDA"}, {3, "CENTRO"}};

int32_t shownStyle(int32_t n) {
    return n == 0 || n > 3 ? 1 : n;
}

}  // namespace

std::span<const FrameChoice> frameStyles() {
    return kFrameStyles;
}

std::span<const FrameChoice> framePositions() {
    return kFramePositions;
}

// The result holds references into p, so writing to a member changes the element itself, and p
// must outlive the result. A kind outside 1 to 3 gets the totals style.
RowStyle rowStyle(formats::CLFMPREFORMATO& p, int32_t nKind) {
    switch (nKind) {
        case 1:
            return {p.NFONTCAB, p.NNEGRITACAB, p.NCURSIVACAB, p.NCOLORCAB};
        case 2:
            return {p.NFONTAPU, p.NNEGRITAAPU, p.NCURSIVAAPU, p.NCOLORAPU};
        case 3:
            return {p.NFONTSS, p.NNEGRITASS, p.NCURSIVASS, p.NCOLORSS};
        default:
            return {p.NFONTTOT, p.NNEGRITATOT, p.NCURSIVATOT, p.NCOLORTOT};
    }
}

std::vector<std::string> ESCRIBELVREG(const formats::FORMATOHOJA& oSheet,
                                      const std::string& cCaption, int32_t nFont, int32_t nBold,
                                      int32_t nItalic, int32_t nColour) {
    return {cCaption, oSheet.CADFUENTE(nFont), oSheet.CADFUENTENC(shownStyle(nBold)),
            oSheet.CADFUENTENC(shownStyle(nItalic)),
            nColour != 0 ? common::texts::FORM("SI") : std::string()};
}

PreformatEdits preformatEdits(const formats::FORMATOHOJA& oSheet,
                              const formats::CLFMPREFORMATO& oCopy) {
    PreformatEdits e;
    e.frameStyle = oCopy.NRECUADRO;
    e.position = oCopy.NPOSICION;
    e.frameColour = static_cast<uint32_t>(oCopy.NCOLORREC);
    e.margin = NTRIMINTERNO(oCopy.DMARGENFIJO);
    e.gap = NTRIMINTERNO(oCopy.DSEPCOLUMNAS);
    e.firstRow = NTRIMINTERNO(oSheet.APFILA);
    e.step = NTRIMINTERNO(oSheet.APSALTO);
    e.lines = std::to_string(oSheet.APNUMERO);
    return e;
}

std::optional<PreformatFault> preformatFault(const PreformatEdits& edits) {
    // Only the first fault is reported, the line count before the step. A text without a number
    // reads as 0 and so fails here too.
    if (rt::val(rt::allTrim(edits.lines)) <= 0)
        return PreformatFault{"APNUMERO", "EL_NUMERO_PUNTES_HA_SER_MAYOR_QUE_CERO"};
    if (VALCOMA(edits.step) <= 0)
        return PreformatFault{"APSALTO", "EL_SALTO_ENTRE_LINEAS_HA_SER_MAYOR_QUE_CERO"};
    return std::nullopt;
}

// The copy is taken by value, so the caller's own working copy stays as it was.
void GRABADATOS(const PreformatEdits& edits, formats::CLFMPREFORMATO oCopy,
                formats::FORMATOHOJA& oSheet) {
    oCopy.NRECUADRO = edits.frameStyle;
    oCopy.NPOSICION = edits.position;
    oCopy.DMARGENFIJO = VALCOMA(edits.margin);
    oCopy.DSEPCOLUMNAS = VALCOMA(edits.gap);
    oCopy.NCOLORREC = static_cast<int32_t>(edits.frameColour);
    oSheet.APFILA = VALCOMA(edits.firstRow);
    oSheet.APSALTO = VALCOMA(edits.step);
    // Truncated and cut at zero before the cast, because the field is unsigned and casting a
    // negative double to it is undefined: "52.9" gives 52 and "-3" gives 0.
    oSheet.APNUMERO =
        static_cast<uint32_t>(std::max(0.0, std::trunc(rt::val(rt::allTrim(edits.lines)))));
    oSheet.OPREFORMATO = std::move(oCopy);
}

}  // namespace reports
