#pragma once
// The dialogs of the sheet designer that the sheet opens: the five element editors (opened
// through the sheet's EDITA... openers) and the table-frame dialog. The designer's layer
// installs them; until then the openers answer 0 and GENERARCUADRO false.
#include <cstdint>
#include <optional>

#include "formats/table_frames.h"

class QWidget;

namespace formats {

class FORMATOHOJA;

class SheetEditors {
  public:
    virtual ~SheetEditors() = default;
    // Each opens its kind's editor over element nIndex of the kind's list, or over a new one
    // when nIndex is 0; answers the element's position when accepted, 0 when cancelled.
    virtual int32_t EDITALINEAS(FORMATOHOJA& sheet, int32_t nKind, int32_t nIndex, double dFila,
                                double dColumna, double dAncho, double dAlto) = 0;
    virtual int32_t EDITATEXTOS(FORMATOHOJA& sheet, int32_t nKind, int32_t nIndex, double dFila,
                                double dColumna, double dAncho) = 0;
    virtual int32_t EDITAAPUNTES(FORMATOHOJA& sheet, int32_t nIndex, double dColumna,
                                 double dAncho) = 0;
    virtual int32_t EDITAVARIABLES(FORMATOHOJA& sheet, int32_t nIndex, double dFila,
                                   double dColumna, double dAncho) = 0;
    virtual int32_t EDITAGRAFICOS(FORMATOHOJA& sheet, int32_t nIndex, double dFila, double dColumna,
                                  double dAncho, double dAlto, double dProporcion) = 0;
    // The table-frame dialog over the sheet: the generator the user set up, nothing when
    // cancelled.
    virtual std::optional<CLGENCUADRO> VGENCUADRO(QWidget* oOwner, FORMATOHOJA& sheet) = 0;
};

// The installed editors; nullptr while none are.
SheetEditors* sheetEditors();
// Installs editors (not owned); nullptr removes them. Reset with the common globals.
void installSheetEditors(SheetEditors* editors);

}  // namespace formats
