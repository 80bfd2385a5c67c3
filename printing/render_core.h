#pragma once
// The one algorithm that draws page orders, for the printer (JPRINTER) and for the preview
// (VVISOR): the sheet grid of the setup order, the font and picture caches, text lines,
// paragraphs and blocks, lines, shapes, pictures and the test grid. All lengths are integer
// micrometres until the primitives turn them into device units; the device's own class says
// how (its policy: the virtual conversions below), and nothing else differs between devices.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/canvas.h"
#include "printing/page_orders.h"

namespace printing {

// One picture of the cache: file name, its pixels (null when missing or unreadable) and its
// number in the latest setup order that named it.
struct CachedImage {
    std::string file;
    gui::ImagePtr bitmap;
    int32_t number = 0;
};

// The font a canvas draws with, as a loaded font handle.
struct CanvasFontHandle : LoadedFont {
    explicit CanvasFontHandle(gui::CanvasFont f) : font(std::move(f)) {}
    gui::CanvasFont font;
};

// Faces of the 16 standard fonts on a canvas: pitch and family become the usual Windows faces.
gui::CanvasFont standardCanvasFont(int32_t nStd, int32_t nHeight, bool lBold, bool lItalic,
                                   bool lUnderline);

// Whether a face exists for the drawing devices, and a face that surely does; the program
// installs the font list of the machine, tests keep the default (every face exists).
class FaceList {
  public:
    virtual ~FaceList() = default;
    virtual bool exists(std::string_view cFace) = 0;
    virtual std::string anyFace() = 0;
};
FaceList& faces();
void setFaces(FaceList* list);  // nullptr: every face exists

class RenderCore : public FontDevice {
  public:
    ~RenderCore() override;

    // Drawing state shared by both devices. The operations are virtual: the sheet designer
    // replaces some of the preview's.
    int32_t NROWS = 0;
    int32_t NCOLS = 0;
    int32_t NCOLW = 0;  // hundredths of a micrometre
    int32_t NROWH = 0;
    int32_t NLASTH = 0;  // micrometres
    int32_t NFONTS = 0;
    std::vector<FontPtr> AFONTS;
    std::vector<CachedImage> AIMAGES;
    std::optional<gui::CanvasFont> HOLDFONT;
    bool SITESTF = false;
    bool SITESTR = false;

    // Selects the font (null: the cache's first), creating it once per page; returns the font
    // it replaced, if any.
    virtual std::optional<gui::CanvasFont> FUENTEPON(const FontPtr& oFont);
    virtual void FUENTEQUITA();
    virtual void CLOSEFONTS();
    virtual void CLOSEIMAGES();
    // CLOSEFONTS, and the cache emptied.
    void forgetFonts();
    // Words split at single blanks; the leading blanks of the text stay on the first word.
    virtual std::vector<std::string> DIVPALABRAS(std::string_view cText) const;
    // Width of the text in the current font, micrometres.
    virtual int32_t TAM(std::string_view cText);

    // Primitives: positions and sizes in micrometres.
    virtual void WRITETEXT(int32_t x, int32_t y, int32_t w, int32_t h, std::string_view cText,
                           uint32_t nColor, unsigned nFlags);
    virtual void LINE(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t nWidth,
                      uint32_t nColor, int32_t nStyle);
    virtual void EMPTYRECT(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t nWidth,
                           uint32_t nColor, int32_t nStyle, bool lRounded, bool lEllipse);
    virtual void FILLEDRECT(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t nWidth,
                            uint32_t nOutline, uint32_t nFill, int32_t nStyle, bool lRounded,
                            bool lEllipse);
    virtual void PAINTBMP(int32_t x, int32_t y, int32_t w, int32_t h, int32_t nPicture);

    // FontDevice: fonts made for this renderer's canvas.
    bool SIEXISTEFUENTE(std::string_view cFace) override;
    std::string DAMEUNAFUENTECUALQUIERA() override;
    FontHandle LOADWINFONT(std::string_view cFace, int32_t nHeight, bool lBold, bool lItalic,
                           bool lUnderline) override;
    FontHandle LOADWINFONTSTD(int32_t nStd, int32_t nHeight, bool lBold, bool lItalic,
                              bool lUnderline) override;

  protected:
    // The twin operations (IMPRIME... on the printer, MUESTRA... on the preview).
    void drawPage(const Page& aOrdenes);
    virtual void drawSetup(const CLDEFSETUP& oSetup);
    virtual void drawText(const CLDEFTEXTO& oText);
    virtual void drawTextBlock(const CLDEFTEXTO& oText);
    virtual int32_t drawParagraph(std::string_view cText, int32_t y, int32_t x, int32_t nWidth,
                                  int32_t nAlign, int32_t nMaxRows, uint32_t nColor);
    virtual void drawLineOfText(std::string_view cText, int32_t y, int32_t x, int32_t nWidth,
                                int32_t nAlign, uint32_t nColor);
    virtual void drawJustified(std::string_view cText, int32_t y, int32_t x, int32_t nWidth,
                               int32_t nTextWidth, uint32_t nColor);
    virtual void drawShape(const CLDEFLINEA& oShape);
    virtual void drawPicture(const CLDEFGRAFICO& oPicture);
    // Type 6: nothing on the printer.
    virtual void drawSignature(const CLDEFFIRMADIGITAL&) {}
    virtual void drawTestGrid() = 0;
    // Column and row to micrometres on the page.
    virtual int32_t gridX(double nColumn) = 0;
    virtual int32_t gridY(double nRow) = 0;
    // The page's width and height to share among columns and rows, micrometres.
    virtual int32_t gridWidth() = 0;
    virtual int32_t gridHeight() = 0;

    // Device policy.
    virtual gui::Canvas* canvas() = 0;
    // Lines, boxes and pictures may draw (the printer needs an open page).
    virtual bool shapesAllowed() { return true; }
    // Micrometre positions and lengths to device units.
    virtual int32_t posX(int32_t x) = 0;
    virtual int32_t posY(int32_t y) = 0;
    virtual int32_t lenX(int32_t w) = 0;
    virtual int32_t lenY(int32_t h) = 0;
    // Device units of a text's extent back to micrometres.
    virtual int32_t micX(int32_t px) = 0;
    virtual int32_t micY(int32_t px) = 0;
    // Character height in device units of a font of so many points.
    virtual int32_t fontPixels(int32_t nPoints) = 0;
    // A box in device units (before any shift) may be drawn at all; then where it lands.
    virtual bool visible(const gui::Rect&) { return true; }
    virtual gui::Rect placed(const gui::Rect& r) { return r; }
    // Called with what was just drawn (text box, line, shape, picture).
    virtual void drawn(const gui::Rect&) {}
    // Pen widths of the three primitives, from the order's thickness.
    virtual int32_t lineWidth(int32_t nWidth) { return nWidth; }
    virtual int32_t filledWidth(int32_t nWidth) = 0;
    // Corner of an outlined rounded box.
    virtual int32_t emptyCorner(int32_t nBoxWidth) { return std::abs(nBoxWidth * 10 / 100); }
    // The filled shapes' outline style (the preview's is always solid).
    virtual int32_t filledStyle(int32_t nStyle) { return nStyle; }

    // The points of the page font FUENTEPON put on the canvas while the canvas still draws with
    // it; 0 otherwise. A device measures texts at another resolution with it.
    int32_t fontPoints();

    // The grid's numbers, drawn without text frames.
    void drawGridLines();
    // Pictures of a setup order, loaded once per renderer.
    void loadPictures(const CLDEFSETUP& oSetup);

  private:
    // The canvas font FUENTEPON last put and its points, and what FUENTEQUITA puts back.
    gui::CanvasFont pointsFont_;
    int32_t points_ = 0;
    int32_t heldPoints_ = 0;
};

// The platform's pen style of a line-style number (5 invisible, 6 solid inside the frame).
gui::PenStyle penStyle(int32_t nStyle);

}  // namespace printing
