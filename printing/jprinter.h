#pragma once
// JPRINTER: draws pages of page orders on a printer of a JPRINT. Callers: INIT (the
// constructor), test LERROR, OPEN; per page OPENPAGE, IMPRIME, CLOSEPAGE; CLOSE; DESTROY (the
// destructor, or explicitly).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "printing/jprint.h"
#include "printing/render_core.h"

class QWidget;

// Draws pages of drawing orders on a printer.
class JPRINTER : public printing::RenderCore {
  public:
    // INIT: a device context for the setup object's printer and the page size in tenths of a
    // millimetre. A printer that cannot be started leaves LERROR and MENSERROR set.
    JPRINTER(QWidget* oOwner, const JPRINT& oJPrint, printing::PageSize aSize);
    ~JPRINTER() override;
    JPRINTER(const JPRINTER&) = delete;
    JPRINTER& operator=(const JPRINTER&) = delete;

    int32_t NDHS = 0;  // physical page, micrometres
    int32_t NDVS = 0;
    int32_t NLMARG = 0;  // margins, micrometres
    int32_t NTMARG = 0;
    int32_t NRMARG = 0;
    int32_t NBMARG = 0;
    int32_t NPW = 0;  // page, micrometres
    int32_t NPH = 0;
    int32_t NDPIX = 0;
    int32_t NDPIY = 0;
    int32_t NOFFX = 0;  // unprintable offsets, micrometres
    int32_t NOFFY = 0;
    bool LDEVICE = false;
    bool LPAGE = false;
    std::string CDEVNAME;
    bool LERROR = false;
    std::string MENSERROR;

    // The job under the information bag's "DOCUMENTO" (taken out of it), else QUB_date_time.
    bool OPEN();
    bool START(std::string_view cJob);
    bool OPENPAGE();
    JPRINTER& IMPRIME(const printing::Page& aOrdenes);
    bool CLOSEPAGE();
    bool CLOSE() { return STOP(); }
    // Ends the job (closing an open page first); a job whose device failed is aborted, so the
    // spooler never keeps it.
    bool STOP();
    // Ends any job still open, releases the device, the fonts and the pictures.
    void DESTROY();
    void READDEVPAR();
    void SETMARG(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom);
    int32_t LEN2PIX(int32_t n, bool lHoriz) const;

    int32_t IMPRIMEX(double nColumn) { return gridX(nColumn); }
    int32_t IMPRIMEY(double nRow) { return gridY(nRow); }
    void IMPRIMESETUP(const CLDEFSETUP& o) { drawSetup(o); }
    void IMPRIMETEXTO(const CLDEFTEXTO& o) { drawText(o); }
    void IMPRIMETEXTOBLOQUE(const CLDEFTEXTO& o) { drawTextBlock(o); }
    int32_t IMPRIMETEXTOFRASE(std::string_view cText, int32_t y, int32_t x, int32_t w,
                              int32_t nAlign, int32_t nMaxRows, uint32_t nColor) {
        return drawParagraph(cText, y, x, w, nAlign, nMaxRows, nColor);
    }
    void IMPRIMETEXTOUNO(std::string_view cText, int32_t y, int32_t x, int32_t w, int32_t nAlign,
                         uint32_t nColor) {
        drawLineOfText(cText, y, x, w, nAlign, nColor);
    }
    void IMPRIMETEXTOJUSTIFICADO(std::string_view cText, int32_t y, int32_t x, int32_t w, int32_t t,
                                 uint32_t nColor) {
        drawJustified(cText, y, x, w, t, nColor);
    }
    void IMPRIMEFORMA(const CLDEFLINEA& o) { drawShape(o); }
    void IMPRIMEGRAFICO(const CLDEFGRAFICO& o) { drawPicture(o); }
    void IMPRIMECUADRO() { drawTestGrid(); }

    // The job name OPEN would use now (without taking "DOCUMENTO" out of the bag).
    static std::string jobNameAt(std::string_view cDocument, int64_t nNow);

  protected:
    void drawTestGrid() override;
    int32_t gridX(double nColumn) override;
    int32_t gridY(double nRow) override;
    int32_t gridWidth() override { return NPW - 2 * NLMARG; }
    int32_t gridHeight() override { return NPH - 2 * NTMARG; }
    gui::Canvas* canvas() override;
    bool shapesAllowed() override { return LDEVICE && LPAGE; }
    int32_t posX(int32_t x) override;
    int32_t posY(int32_t y) override;
    int32_t lenX(int32_t w) override;
    int32_t lenY(int32_t h) override;
    int32_t micX(int32_t px) override;
    int32_t micY(int32_t px) override;
    int32_t fontPixels(int32_t nPoints) override;
    int32_t filledWidth(int32_t nWidth) override;

  private:
    std::unique_ptr<printing::PrinterDevice> device_;
    bool jobOpen_ = false;
};
