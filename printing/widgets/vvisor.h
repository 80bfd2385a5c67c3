#pragma once
// VVISOR: one page of drawing orders on screen at a zoom, in a view with its own scroll bars.
// The page is drawn by the same algorithm as the printer's (RenderCore); this class holds the
// screen's geometry, zoom, scrolling, paint cycle and keys. The sheet designer subclasses it:
// the conversions, the paint, the marks, the keys and the drawing twins are virtual.
#include <QAbstractScrollArea>
#include <cstdint>
#include <optional>

#include "printing/render_core.h"

namespace printing {

// What the preview needs of its owner (the preview dialog has it all).
class PreviewOwner {
  public:
    virtual ~PreviewOwner() = default;
    // The orders of the page to show, read at every paint.
    virtual const Page& AORDENES() const = 0;
    virtual void IMPRIMIRTODO() = 0;
    virtual void IMPRIMIRHOJAACTUAL() = 0;
    virtual void IMPRIMIRDETERMINADAS() = 0;
    virtual void IMPRIMIRSIGUIENTES() = 0;
    virtual void PONTEEN() = 0;
    virtual bool COMANDO(int32_t nCmd) = 0;
    virtual void ENDDIALOG() = 0;
    // The private message posted (queued) at the page's top (1) or bottom (2); unanswered by
    // default.
    virtual void WM_TAREA(int32_t nWParam) { (void)nWParam; }
};

// An owner that shows one page and answers no command (pictures of pages, benchmarks).
class SinglePageOwner : public PreviewOwner {
  public:
    Page page;
    const Page& AORDENES() const override { return page; }
    void IMPRIMIRTODO() override {}
    void IMPRIMIRHOJAACTUAL() override {}
    void IMPRIMIRDETERMINADAS() override {}
    void IMPRIMIRSIGUIENTES() override {}
    void PONTEEN() override {}
    bool COMANDO(int32_t) override { return true; }
    void ENDDIALOG() override {}
};

}  // namespace printing

// The zoom that fits nSize micrometres into nPixels at nDpi: one less than the quotient, at
// least 5.
int32_t RPVL2SCALE(int32_t nSize, int32_t nDpi, int32_t nPixels);

// The print preview's page view: one page of drawing orders at a zoom, with scroll bars.
class VVISOR : public QAbstractScrollArea, public printing::RenderCore {
  public:
    // INIT: a child of oParent with the owner's orders; placed by SETNEWSIZE.
    VVISOR(QWidget* oParent, printing::PreviewOwner* oOwner, int nId, int nX, int nY, int nWidth,
           int nHeight);
    ~VVISOR() override;

    bool SIMOSTRARFIRMA = false;

    int32_t NPIXPULGX = 96;
    int32_t NPIXPULGY = 96;
    int32_t NANCHOPIX = 0;
    int32_t NALTOPIX = 0;
    int32_t NALTOMIC = 0;
    int32_t NANCHOMIC = 0;
    int32_t NMARGVMIC = 0;
    int32_t NMARGHMIC = 0;
    int32_t NMARGVPIX = 0;
    int32_t NMARGHPIX = 0;
    int32_t NZOOM = 30;
    int32_t NPOSX = 0;
    int32_t NPOSY = 0;
    int32_t NVISTAALTO = 0;
    int32_t NVISTAANCHO = 0;
    int32_t NDESPX = 0;
    int32_t NDESPY = 0;
    int32_t NPAGINAX = 0;
    int32_t NLINEAX = 0;
    int32_t NPAGINAY = 0;
    int32_t NLINEAY = 0;
    bool SIMARCO = false;
    gui::Canvas* HDCPINTA = nullptr;  // the canvas of the paint in progress
    int32_t NRATONX = 0;
    int32_t NRATONY = 0;
    int32_t NPOSXRATON = 0;
    int32_t NPOSYRATON = 0;
    int32_t NCLIENTEALTO = 0;
    bool SIARRIBA = false;
    bool SIABAJO = false;

    QScrollBar* OVBARRA() const;
    QScrollBar* OHBARRA() const;

    virtual void SETPAGESIZE(int32_t nWidth, int32_t nHeight, int32_t = 0, int32_t = 0);
    virtual void SETNEWSIZE(int nX, int nY, int nWidth, int nHeight);
    virtual void ZOOM(int32_t nCmd);
    virtual int32_t X2PIX(int32_t n, int32_t nDir = 1);
    virtual int32_t Y2PIX(int32_t n, int32_t nDir = 1);
    virtual void RESETZOOMPAR();
    virtual void PAGERESET();
    virtual void VBAREVENT(int32_t nRequest, int32_t nPos);
    virtual void HBAREVENT(int32_t nRequest, int32_t nPos);
    virtual void VSCROLLWND(int32_t nDy);
    virtual void HSCROLLWND(int32_t nDx);
    virtual bool ISRECTVIS(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom);
    virtual void PAINTPAGE();
    virtual void PAINTCONTENT();
    virtual void TECLAPULSADA(int32_t nKey);
    virtual void MARCAORDEN(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom);

    // The drawing twins of the printer's IMPRIME... operations.
    virtual void MUESTRA();
    virtual void MUESTRASETUP(const CLDEFSETUP& o) { RenderCore::drawSetup(o); }
    virtual void MUESTRATEXTO(const CLDEFTEXTO& o) { RenderCore::drawText(o); }
    virtual void MUESTRATEXTOBLOQUE(const CLDEFTEXTO& o) { RenderCore::drawTextBlock(o); }
    virtual int32_t MUESTRATEXTOFRASE(std::string_view t, int32_t y, int32_t x, int32_t w,
                                      int32_t a, int32_t m, uint32_t c) {
        return RenderCore::drawParagraph(t, y, x, w, a, m, c);
    }
    virtual void MUESTRATEXTOUNO(std::string_view t, int32_t y, int32_t x, int32_t w, int32_t a,
                                 uint32_t c) {
        RenderCore::drawLineOfText(t, y, x, w, a, c);
    }
    virtual void MUESTRATEXTOJUSTIFICADO(std::string_view t, int32_t y, int32_t x, int32_t w,
                                         int32_t tw, uint32_t c) {
        RenderCore::drawJustified(t, y, x, w, tw, c);
    }
    virtual void MUESTRAFORMA(const CLDEFLINEA& o) { RenderCore::drawShape(o); }
    virtual void MUESTRAGRAFICO(const CLDEFGRAFICO& o) { RenderCore::drawPicture(o); }
    virtual void MUESTRACUADRO();
    virtual int32_t MUESTRAX(double nColumn);
    virtual int32_t MUESTRAY(double nRow);
    // Height of the text in the current font, micrometres.
    virtual int32_t ALTO(std::string_view cText);
    // Width of the text as the printed page measures it (see vvisor.cpp), micrometres.
    int32_t TAM(std::string_view cText) override;
    // The preview's filled shapes have a solid outline and no style.
    void FILLEDRECT(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t nWidth,
                    uint32_t nOutline, uint32_t nFill, bool lRounded, bool lEllipse) {
        RenderCore::FILLEDRECT(x1, y1, x2, y2, nWidth, nOutline, nFill, 0, lRounded, lEllipse);
    }
    using RenderCore::FILLEDRECT;

    // The region the last paint covered (what the paint cycle was asked to redraw).
    const QRegion& lastPaintRegion() const { return lastPaint_; }
    // Paints the whole view onto a canvas (screenshots of the page).
    void paintOn(gui::Canvas& canvas);

  protected:
    // The twins reach the core's algorithm through these, so a subclass's MUESTRA... is used.
    void drawSetup(const CLDEFSETUP& o) override { MUESTRASETUP(o); }
    void drawText(const CLDEFTEXTO& o) override { MUESTRATEXTO(o); }
    void drawTextBlock(const CLDEFTEXTO& o) override { MUESTRATEXTOBLOQUE(o); }
    int32_t drawParagraph(std::string_view t, int32_t y, int32_t x, int32_t w, int32_t a, int32_t m,
                          uint32_t c) override {
        return MUESTRATEXTOFRASE(t, y, x, w, a, m, c);
    }
    void drawLineOfText(std::string_view t, int32_t y, int32_t x, int32_t w, int32_t a,
                        uint32_t c) override {
        MUESTRATEXTOUNO(t, y, x, w, a, c);
    }
    void drawJustified(std::string_view t, int32_t y, int32_t x, int32_t w, int32_t tw,
                       uint32_t c) override {
        MUESTRATEXTOJUSTIFICADO(t, y, x, w, tw, c);
    }
    void drawShape(const CLDEFLINEA& o) override { MUESTRAFORMA(o); }
    void drawPicture(const CLDEFGRAFICO& o) override { MUESTRAGRAFICO(o); }
    void drawSignature(const CLDEFFIRMADIGITAL& o) override {
        if (SIMOSTRARFIRMA) MUESTRAGRAFICO(o);
    }
    void drawTestGrid() override { MUESTRACUADRO(); }
    int32_t gridX(double c) override { return MUESTRAX(c); }
    int32_t gridY(double r) override { return MUESTRAY(r); }
    int32_t gridWidth() override { return NANCHOMIC - 2 * NMARGHMIC; }
    int32_t gridHeight() override { return NALTOMIC - 2 * NMARGVMIC; }

    gui::Canvas* canvas() override { return HDCPINTA; }
    int32_t posX(int32_t x) override { return X2PIX(x, 1); }
    int32_t posY(int32_t y) override { return Y2PIX(y, 1); }
    int32_t lenX(int32_t w) override { return X2PIX(w, 1); }
    int32_t lenY(int32_t h) override { return Y2PIX(h, 1); }
    int32_t micX(int32_t px) override;
    int32_t micY(int32_t px) override;
    int32_t fontPixels(int32_t nPoints) override;
    bool visible(const gui::Rect& r) override {
        return ISRECTVIS(r.left, r.top, r.right, r.bottom);
    }
    gui::Rect placed(const gui::Rect& r) override;
    void drawn(const gui::Rect& r) override;
    int32_t lineWidth(int32_t nWidth) override;
    int32_t filledWidth(int32_t nWidth) override;
    int32_t emptyCorner(int32_t nBoxWidth) override;
    int32_t filledStyle(int32_t) override { return 0; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int, int) override {}
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    printing::PreviewOwner* owner() const { return owner_; }

  private:
    void measureView(int nWidth, int nHeight);
    void barAction(Qt::Orientation orientation, int action);
    // Moves the view along one axis to p (within the page); the bar follows.
    void moveAxis(Qt::Orientation orientation, int32_t p);
    void postTarea(int32_t nWParam);

    printing::PreviewOwner* owner_;
    QRegion lastPaint_;
};

// The virtual-key code of a key event, as the key table of the preview reads it; 0 for none.
int32_t virtualKey(const QKeyEvent& event);
