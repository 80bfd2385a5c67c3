#include "printing/page_table.h"

#include "common/messages.h"
#include "data/jserver.h"
#include "platform/dbf/work_area.h"
#include "platform/os/paths.h"
#include "printing/jprint.h"
#include "printing/jprinter.h"

std::unique_ptr<data::JSERVER> creaTablaHojas(std::string_view cFile) {
    dbf::WorkArea::create(data::tablePath(cFile), {{"PENDIENTE", 'L', 1, 0}, {"HOJA", 'M', 10, 0}});
    return std::make_unique<data::JSERVER>(cFile);
}

std::unique_ptr<data::JSERVER> CREADBHOJA() {
    return creaTablaHojas(data::DBFTEMPORALBASE());
}

void MASHOJA(data::JSERVER& oHojas, const std::optional<std::string>& cHoja) {
    oHojas.APPEND();
    oHojas.FIELDPUT("PENDIENTE", rt::Value(!cHoja.has_value()));
    if (cHoja) oHojas.FIELDPUT("HOJA", rt::Value(*cHoja));
}

namespace printing {

bool COLOCAHOJA(data::JSERVER& oHojas, int64_t nPage, PageBuilder* oOwner, QWidget* oWindow,
                bool lSilent) {
    if (nPage < 1 || nPage > oHojas.LASTREC() || !oHojas.GOTO(nPage)) return false;
    if (oHojas.FIELDGET("PENDIENTE").asLogical() && oOwner) {
        if (std::optional<std::string> text = oOwner->IMP_HOJADIFERIDA(oWindow, nPage, lSilent)) {
            oHojas.FIELDPUT("HOJA", rt::Value(*text));
            oHojas.FIELDPUT("PENDIENTE", rt::Value(false));
        }
    }
    return true;
}

Page LEEHOJA(data::JSERVER& oHojas) {
    const rt::Value hoja = oHojas.FIELDGET("HOJA");
    return hoja.isString() ? MEMO2ORDENES(hoja.asString()) : Page();
}

bool imprimeHojaActual(JPRINTER& oPrinter, data::JSERVER& oHojas) {
    if (oPrinter.OPENPAGE()) {
        oPrinter.IMPRIME(LEEHOJA(oHojas));
        oPrinter.CLOSEPAGE();
    }
    return !oPrinter.LERROR;
}

}  // namespace printing

void IMPRIMEHOJAS(QWidget* oOwner, const JPRINT& oJPrint, data::JSERVER& oHojas,
                  printing::PageBuilder* oBuilder) {
    JPRINTER printer(oOwner, oJPrint, oJPrint.ATAMDM());
    if (printer.LERROR) {
        MUESTRAERROR(oOwner, printer.MENSERROR);
        return;
    }
    const int64_t current = oHojas.RECNO();
    const int64_t count = oHojas.LASTREC();
    printer.OPEN();
    bool ok = true;
    for (int64_t n = 1; n <= count && ok; ++n) {
        printing::COLOCAHOJA(oHojas, n, oBuilder, oOwner, true);
        ok = printing::imprimeHojaActual(printer, oHojas);
    }
    printer.CLOSE();
    const std::string failure = printer.MENSERROR;
    printer.DESTROY();
    oHojas.GOTO(current);
    if (!ok) MUESTRAERROR(oOwner, failure);
}
