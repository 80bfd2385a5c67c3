#pragma once
// The dialogs of the sheet designer that the sheet opens: the five element editors and the
// table-frame dialog. The openers (which element, a new one's defaults, keeping it only when
// accepted) live here; the designer's layer installs the dialogs. Without them the openers
// answer 0 and GENERARCUADRO false.
#include <cstdint>
#include <optional>

#include "formats/table_frames.h"

class QWidget;

namespace formats {

class FORMATOHOJA;
class CLFMAPUNTE;
class CLFMGRAFICO;
class CLFMLINEA;
class CLFMTEXTO;
class CLFMVARIABLE;

class SheetEditors {
  public:
    virtual ~SheetEditors() = default;
    // Each opens its kind's editor over element nIndex of the kind's list, or over a new one
    // when nIndex is 0; answers the element's position when accepted, 0 when cancelled (or
    // when nIndex names no element). A new element joins its list only when accepted.
    virtual int32_t EDITALINEAS(FORMATOHOJA& sheet, int32_t nKind, int32_t nIndex, double dFila,
                                double dColumna, double dAncho, double dAlto);
    virtual int32_t EDITATEXTOS(FORMATOHOJA& sheet, int32_t nKind, int32_t nIndex, double dFila,
                                double dColumna, double dAncho);
    virtual int32_t EDITAAPUNTES(FORMATOHOJA& sheet, int32_t nIndex, double dColumna,
                                 double dAncho);
    virtual int32_t EDITAVARIABLES(FORMATOHOJA& sheet, int32_t nIndex, double dFila,
                                   double dColumna, double dAncho);
    virtual int32_t EDITAGRAFICOS(FORMATOHOJA& sheet, int32_t nIndex, double dFila, double dColumna,
                                  double dAncho, double dAlto, double dProporcion);

    // The editor dialogs, modal over the sheet's owner window. Each writes the element only
    // when the user accepts, and then leaves {true} in GR_DATOS. Here: nothing is shown.
    virtual void VFLINEAS(FORMATOHOJA& sheet, CLFMLINEA& element) { (void)sheet, (void)element; }
    virtual void VFTEXTOS(FORMATOHOJA& sheet, CLFMTEXTO& element) { (void)sheet, (void)element; }
    virtual void VFAPUNTES(FORMATOHOJA& sheet, CLFMAPUNTE& element) { (void)sheet, (void)element; }
    virtual void VFVARIABLES(FORMATOHOJA& sheet, CLFMVARIABLE& element) {
        (void)sheet, (void)element;
    }
    // k: one grid column's width over one grid row's height, as the designer measures them.
    virtual void VFGRAFICOS(FORMATOHOJA& sheet, CLFMGRAFICO& element, double k) {
        (void)sheet, (void)element, (void)k;
    }
    // The table-frame dialog over the sheet: the generator the user set up, nothing when
    // cancelled.
    virtual std::optional<CLGENCUADRO> VGENCUADRO(QWidget* oOwner, FORMATOHOJA& sheet) {
        (void)oOwner, (void)sheet;
        return std::nullopt;
    }
};

// The installed editors; nullptr while none are.
SheetEditors* sheetEditors();
// Installs editors (not owned); nullptr removes them. Reset with the common globals.
void installSheetEditors(SheetEditors* editors);

}  // namespace formats
