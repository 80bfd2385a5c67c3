#include "printing/page_table.h"

#include <cerrno>

#include "common/messages.h"
#include "data/jserver.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/work_area.h"
#include "platform/os/paths.h"
#include "printing/jprint.h"
#include "printing/jprinter.h"

namespace {

void createPageFiles(std::string_view cFile) {
    dbf::WorkArea::create(data::tablePath(cFile), {{"PENDIENTE", 'L', 1, 0}, {"HOJA", 'M', 10, 0}});
}

// A job's page table, whose files go with it: the job that made it is over.
class TemporaryPageTable : public data::JSERVER {
  public:
    explicit TemporaryPageTable(const std::string& file)
        : data::JSERVER(file), path_(data::tablePath(file)) {}
    // Leaves errno as it found it: it tells why the job's own writing failed (a PDF Qt could
    // not write whole on a full disk), which removing these files must not hide.
    ~TemporaryPageTable() override {
        const int error = errno;
        try {
            CLOSE();
            dbf::removeTableFiles(path_);
        } catch (const std::exception&) {
            // A file that cannot be removed stays in the temporary folder.
        }
        errno = error;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace

std::unique_ptr<data::JSERVER> creaTablaHojas(std::string_view cFile) {
    createPageFiles(cFile);
    return std::make_unique<data::JSERVER>(cFile);
}

std::unique_ptr<data::JSERVER> CREADBHOJA() {
    const std::string file = data::DBFTEMPORALBASE();
    createPageFiles(file);
    return std::make_unique<TemporaryPageTable>(file);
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
