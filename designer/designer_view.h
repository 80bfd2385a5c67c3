#pragma once
// The logic of the sheet designer's drawing view, without any window: the designer orders and
// their boxes on screen, the conversions between view pixels, micrometres and the sheet's
// rows and columns, the selection marks and grab zones, picking under the pointer, the keys,
// dragging, the edit tools and undo. The widget (VMODELOV) feeds it the preview's geometry and
// the mouse and key events, and paints through it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/sheet.h"
#include "platform/gui/canvas.h"
#include "platform/gui/virtual_keys.h"

class QWidget;

namespace designer {

// The window system's MulDiv: a * b / c rounded half away from zero; -1 when c is 0 or the
// result does not fit 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// What the preview knows of the page on screen.
struct ViewGeometry {
    int32_t dpiX = 96, dpiY = 96;
    int32_t zoom = 30;
    int32_t pageOffsetX = 0, pageOffsetY = 0;  // where the page starts when it is centred
    int32_t scrollX = 0, scrollY = 0;
    int32_t clientWidth = 0, clientHeight = 0;
    int32_t marginH = 900, marginV = 900;  // micrometres
    int32_t colW100 = 0, rowH100 = 0;      // hundredths of a micrometre
    int32_t pageWidthMic = 0, pageHeightMic = 0;
};

// A grab zone of the single marked element: {order, zone code 1-8, box in view pixels}.
struct GrabZone {
    int32_t nOrden = 0;
    int32_t nZona = 0;
    int32_t nIzq = 0, nSup = 0, nDer = 0, nInf = 0;
};

// {order index, mark}; the principal first.
struct Marked {
    int32_t nOrden = 0;
    int32_t nMarca = 0;
    friend bool operator==(const Marked&, const Marked&) = default;
};

// An order under the pointer with its score (lower: smaller and nearer the centre).
struct Pointed {
    int32_t nOrden = 0;
    int32_t nMarca = 0;
    int64_t nScore = 0;
};

// One undo record. Element entries (action 1 changed, 2 deleted) keep a copy of the element;
// start-row entries (action 3) the previous first detail row.
struct HistoryEntry {
    int32_t nPaso = 0;
    int32_t nAccion = 0;
    int32_t nClase = 0;
    int32_t nNumero = 0;
    std::shared_ptr<formats::CLFM> oCopia;
    double dApFila = 0.0;
    // Set while the entry's element is deleted: the id of the deletion entry that brings it
    // back, so the entry follows the element to the number it comes back with.
    int64_t nId = 0;
    int64_t nEspera = 0;
};

// What the view needs of the designer window around it.
class DesignerHost {
  public:
    virtual ~DesignerHost() = default;
    // The sheet was changed (SIMOVIMIENTOS).
    virtual void MARCACAMBIO() = 0;
    // The whole view is to be painted again and take the focus.
    virtual void REPINTA() {}
    // Only the client rectangle {left, top, right, bottom} (pixels) is to be painted again.
    virtual void REPINTAAREA(int32_t nIzq, int32_t nSup, int32_t nDer, int32_t nInf) {
        (void)nIzq, (void)nSup, (void)nDer, (void)nInf;
        REPINTA();
    }
    // A toolbar button enabled or disabled (ENABLEITEM / DISABLEITEM).
    virtual void BOTON(int32_t nCommand, bool lEnable) {
        (void)nCommand;
        (void)lEnable;
    }
    // The window shows a pre-format, and its dialog.
    virtual bool SIPREFORMATO() const { return false; }
    virtual void PREFORMATO() {}
    virtual bool COPIAR() { return false; }
    virtual void CORTAR() {}
    virtual void PEGAR() {}
    // The context menu over the current marks.
    virtual void BOTONDERECHO() {}
    // Rows of the orders for a pick list (GENERALISTA): name, row, column, width, kind
    // caption, order index.
    virtual std::vector<std::vector<std::string>> GENERALISTA(
        const std::vector<int32_t>& aIndices) {
        (void)aIndices;
        return {};
    }
    // The window that parents the pick lists and editors.
    virtual QWidget* VENTANA() const { return nullptr; }
    // The picture cache must be read again.
    virtual void CLOSEIMAGES() {}
    // The view's pointer cursor (cursor codes of PONCURSOR).
    virtual void CURSOR(int32_t nCode) { (void)nCode; }
};

// Sorts pick-list rows as the designer lists them (captions beginning with "C", the detail
// columns, last; then by caption, row and column), takes off the sixth column and answers
// the order indexes it held, in the new order.
std::vector<int32_t> sortPickRows(std::vector<std::vector<std::string>>& rows);

// A cache of micrometre-pixel conversions: the pairs in the order they were worked out, the
// first pair holding a value answering for it in both directions, found by hashing.
struct ConversionCache {
    std::vector<std::pair<int32_t, int32_t>> pairs;  // {micrometres, pixels}
    std::unordered_map<int32_t, int32_t> byMicrometres, byPixels;

    bool empty() const { return pairs.empty(); }
    size_t size() const { return pairs.size(); }
    void clear() {
        pairs.clear();
        byMicrometres.clear();
        byPixels.clear();
    }
    void add(int32_t micrometres, int32_t pixels) {
        pairs.emplace_back(micrometres, pixels);
        byMicrometres.try_emplace(micrometres, pixels);
        byPixels.try_emplace(pixels, micrometres);
    }
};

class DesignerView {
  public:
    DesignerView(formats::FORMATOHOJA& oFormato, DesignerHost& oHost);

    formats::FORMATOHOJA& FORMATO;
    DesignerHost& OWNER;
    formats::DesignerOrders AORDENES;
    uint32_t ANTORDEN = 0;
    bool SIDRAG = false;
    bool SIREFRECTXT = false;
    bool SIREFFILCOL = false;
    int32_t NORDENACTUAL = 0;
    ConversionCache ACACHEX, ACACHEY;
    std::vector<GrabZone> AZONAS;
    uint32_t NZONAS = 0;
    int32_t NDRAGX = 0, NDRAGY = 0;
    int32_t NCAJAIZQ = 0, NCAJASUP = 0, NCAJADER = 0, NCAJAINF = 0;
    int32_t NBLOQUEIZQ = 0, NBLOQUESUP = 0;
    uint32_t NDRAGMODO = 0;
    int32_t NDRAGORDEN = 0;
    // The band on screen (HDCDRAG): the rectangle last inverted, while feedback is shown.
    std::optional<gui::Rect> HDCDRAG;
    std::vector<HistoryEntry> AHISTORICO;
    uint32_t NPASO = 0;
    ViewGeometry geo;
    // The last press, client pixels (top-down).
    int32_t NRATONX = 0, NRATONY = 0;
    // Modifier keys as the handling reads them.
    bool lCtrl = false, lAlt = false;

    // Orders (the window's LEEORDENES hands them over).
    void PONORDENES(formats::DesignerOrders aOrdenes);
    // The order at 1-based index n (1 is the setup).
    formats::DesignerOrder& orden(int32_t n) { return AORDENES[static_cast<size_t>(n - 1)]; }
    formats::CLFM* elemento(int32_t n);

    // Coordinates.
    int32_t X2PIX(int32_t n, int32_t nDir);
    int32_t Y2PIX(int32_t n, int32_t nDir);
    void ZOOMCACHES();  // the caches emptied: every zoom change
    double PIX2COLUMNA(int32_t x);
    double PIX2FILA(int32_t y);
    // View pixels of a sheet column and row, as the preview places them.
    int32_t COLUMNA2PIX(double c);
    int32_t FILA2PIX(double r);
    int32_t MOUSE2X(int32_t x) const { return x + geo.scrollX; }
    // y counted upward from the bottom of the client area, as the window system gives it.
    int32_t MOUSE2Y(int32_t y) const { return geo.clientHeight - y + geo.scrollY; }

    // Painting: the box of the order being painted, the marks over everything.
    void MARCAORDEN(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom);
    void MUESTRAMARCADOS(gui::Canvas& c, const std::vector<Marked>& aMarcados);
    void PONZONA(gui::Canvas& c, int32_t nOrden, int32_t nZona, int32_t nLeft, int32_t nTop,
                 int32_t nRight, int32_t nBottom);
    void REFRESH();
    // Paints again only the box of order n, enlarged by 3 pixels on every side.
    void REMUESTRA(int32_t n);
    void LEEORDENESREFRESH(bool lMarcas, bool lPintar);
    void ACTUALIZARTOOLBAR();
    void PONFIRMA();
    // The window's reading of the orders (LEEORDENES), set by the window.
    std::function<void()> leeOrdenes;

    // Pointer and selection.
    int32_t MIRAZONA(int32_t x, int32_t y) const;
    void PONCURSOR(int32_t nCode) { OWNER.CURSOR(nCode); }
    std::vector<Pointed> DAMEAPUNTADOS() const;
    int32_t ELIGEAPUNTADO(bool lPreguntar);
    std::vector<Marked> DAMEMARCADOS() const;
    void BOTONIZQUIERDO();
    void BOTONDERECHO();
    // Mouse events: x and y in client pixels, y counted from the top.
    void MOUSEBUTTONDOWN(bool lIzquierdo, int32_t x, int32_t y);
    void MOUSEBUTTONUP(bool lIzquierdo);
    // The cursor code to show for a pointer at client (x, y).
    int32_t MOUSEMOVE(int32_t x, int32_t y);
    void MOUSEBUTTONDOUBLECLICK(bool lIzquierdo);
    // The key commands; the preview's scrolling keys are answered by the widget. Answers the
    // zoom command to apply (0 for none).
    int32_t TECLAPULSADA(int32_t nKey);
    void MARCAR();
    void ACTIVA(int32_t x, int32_t y, bool lMantener);

    // Dragging (x, y in client pixels).
    void MOUSEDRAG(int32_t x, int32_t y);
    void DRAGINICIO(int32_t x, int32_t y);
    // The rectangle inverted on screen now (nothing before the first step).
    std::optional<gui::Rect> DRAGMUESTRA();
    void DRAGFINAL();
    void BLOQUEMARCADOS();
    void DRAGMARCATODOS();
    void DRAGMOVERBLOQUE();
    double REHAZSEGUNXY(int32_t nOrden, bool lTam);

    // Tools and undo.
    void EDALINEAR(int32_t nModo);
    void EDMISMOTAM();
    void EDCENTRAR(int32_t nModo);
    void EDSEPARACIONES(int32_t nModo);
    void EDASIGNARFUENTE();
    void EDASIGNARNEGRITA(bool lPoner);
    void EDASIGNARALINEACION();
    void EDITAPRINCIPAL();
    void EDITA(int32_t nClase, int32_t nOrden);
    void PULSADODELETE();
    void BORRAAPLINTXT();
    void HISTORICOPUSH(bool lNuevo, int32_t nAccion, int32_t nOrden);
    std::vector<HistoryEntry> HISTORICOPOP();
    void DESHACER();
    void DESHACERNUEVOS(const std::vector<const formats::CLFM*>& aElementos);
    // Detail columns reordered: element i of the list came from position aDesde[i].
    void REORDENADOSAPUNTES(const std::vector<int32_t>& aDesde);

  private:
    // Removes the element of order n (kind and number) and keeps orders and history in step.
    void borraOrden(int32_t n, bool lNuevo);
    void assignToMarked(int32_t nAccion, const std::function<void(formats::CLFM&)>& change);
    void setBox(int32_t n, int32_t l, int32_t t, int32_t r, int32_t b);
    int64_t nextId_ = 0;
};

// The view's keys are written with their virtual-key codes.
using enum gui::VirtualKey;

}  // namespace designer
