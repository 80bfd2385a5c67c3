#pragma once
// The page table of a print job: one record per page, PENDIENTE (L 1) true while the page is
// only counted, HOJA (M 10) its page text. Producers append; the preview, batch printing and
// the PDF export read it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data/jserver.h"
#include "printing/page_orders.h"

class JPRINT;
class JPRINTER;
class QWidget;

namespace printing {

// The owner of a job whose pages may be built only when someone needs them.
class PageBuilder {
  public:
    virtual ~PageBuilder() = default;
    // IMP_HOJADIFERIDA: the page text of page nPage for the window that needs it; lSilent
    // asks for no wait text of the owner's own. Nothing when this owner builds no pages.
    virtual std::optional<std::string> IMP_HOJADIFERIDA(QWidget* oWindow, int64_t nPage,
                                                        bool lSilent) {
        (void)oWindow, (void)nPage, (void)lSilent;
        return std::nullopt;
    }
};

// Goes to record nPage and, when it is pending and the owner builds it, stores the built text
// and clears PENDIENTE. False when there is no such record.
bool COLOCAHOJA(data::JSERVER& oHojas, int64_t nPage, PageBuilder* oOwner, QWidget* oWindow,
                bool lSilent);
// The orders of the current record's HOJA.
Page LEEHOJA(data::JSERVER& oHojas);
// Draws the current record as one page of the open job; false when the renderer failed.
bool imprimeHojaActual(JPRINTER& oPrinter, data::JSERVER& oHojas);

}  // namespace printing

// A new empty page table "T_n.DBF" in the temporary folder, opened; its files are removed with
// it.
std::unique_ptr<data::JSERVER> CREADBHOJA();
// A new empty page table under that name (Windows form), replacing one there, opened.
std::unique_ptr<data::JSERVER> creaTablaHojas(std::string_view cFile);
// Appends a page: its text, or (cHoja nothing) a pending page.
void MASHOJA(data::JSERVER& oHojas, const std::optional<std::string>& cHoja);
// Prints every page of the table on the setup object's printer, in record order, and leaves
// the table on the record it was on. Pending pages are built first when the owner can build
// them. A failure stops the job, ends it and is shown over the owner window.
void IMPRIMEHOJAS(QWidget* oOwner, const JPRINT& oJPrint, data::JSERVER& oHojas,
                  printing::PageBuilder* oBuilder = nullptr);
