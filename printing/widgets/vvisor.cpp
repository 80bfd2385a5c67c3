/*
 * Shows a page of print orders in a view that zooms and scrolls, drawing it through RenderCore
 * with its own mapping from micrometres to pixels. RESETZOOMPAR derives page pixels, centring
 * offsets, scroll positions and steps, and must run after a change of page size, zoom or view
 * size. On each axis the page is either centred, with NDESPX or NDESPY above 0, or placed by the
 * scroll position in NPOSX or NPOSY. Bars, keys, wheel and dragging reach VBAREVENT and HBAREVENT,
 * which clamp the position and hand it to moveAxis. Painting goes from paintOn through PAINTPAGE
 * to the owner's orders.
 */
#include "printing/widgets/vvisor.h"

#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyle>
#include <QWheelEvent>
#include <cmath>
#include <utility>

#include "platform/gui/virtual_keys.h"
#include "platform/gui/widgets/painter_canvas.h"
#include "platform/gui/widgets/text.h"
#include "printing/units.h"

using rt::mulDiv;

// Gives the zoom in percent at which nSize micrometres fit in nPixels, less one so that the page
// stays inside the view, and never under 5. A width of 210000 at 96 dpi in 700 pixels gives 88 - 1
// = 87, which draws the page about 690 pixels wide.
int32_t RPVL2SCALE(int32_t nSize, int32_t nDpi, int32_t nPixels) {
    const int32_t zoom = mulDiv(nPixels, 2540000, nSize * nDpi) - 1;
    return zoom <= 5 ? 5 : zoom;
}

VVISOR::VVISOR(QWidget* oParent, printing::PreviewOwner* oOwner, int nId, int nX, int nY,
               int nWidth, int nHeight)
    : QAbstractScrollArea(oParent), owner_(oOwner) {
    setObjectName(QStringLiteral("VVISOR"));
    setProperty("controlId", nId);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setCornerWidget(new QSizeGrip(this));
    setFocusPolicy(Qt::StrongFocus);
    // The paint covers the whole view: nothing needs erasing first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    SITESTF = true;
    SITESTR = false;
    NZOOM = 30;
    // The resolution and the zoom must be in place before SETNEWSIZE below, whose RESETZOOMPAR
    // converts with them.
    NPIXPULGX = logicalDpiX();
    NPIXPULGY = logicalDpiY();
    // actionTriggered reports what the user asks of the bar before the bar takes its new value, so
    // barAction can still correct it.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { barAction(Qt::Vertical, action); });
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { barAction(Qt::Horizontal, action); });
    SETNEWSIZE(nX, nY, nWidth, nHeight);
}

VVISOR::~VVISOR() {
    forgetFonts();
    CLOSEIMAGES();
}

QScrollBar* VVISOR::OVBARRA() const {
    return verticalScrollBar();
}
QScrollBar* VVISOR::OHBARRA() const {
    return horizontalScrollBar();
}

void VVISOR::SETPAGESIZE(int32_t nWidth, int32_t nHeight, int32_t, int32_t) {
    NANCHOMIC = nWidth;
    NALTOMIC = nHeight;
    // Both margins are 900 micrometres whatever the two unnamed arguments hold. They move the
    // preview's grid in from the page's edge.
    NMARGVMIC = NMARGHMIC = 900;
    RESETZOOMPAR();
}

// Both bars are always shown, so their extent always comes off the view; only NCLIENTEALTO keeps
// the full height.
void VVISOR::measureView(int nWidth, int nHeight) {
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    NVISTAALTO = nHeight - bar;
    NVISTAANCHO = nWidth - bar;
    NCLIENTEALTO = nHeight;
}

void VVISOR::SETNEWSIZE(int nX, int nY, int nWidth, int nHeight) {
    setGeometry(nX, nY, nWidth, nHeight);
    // Measured here as well as in resizeEvent, because Qt holds back the resize event of a widget
    // that is not yet shown and callers read the new sizes at once.
    measureView(nWidth, nHeight);
    RESETZOOMPAR();
    viewport()->update();
    setFocus(Qt::OtherFocusReason);
}

void VVISOR::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    measureView(width(), height());
    RESETZOOMPAR();
}

// An inch is 25400 micrometres and the zoom is in percent, hence 2540000. At 96 dpi and 30
// percent, 210000 becomes 210000 * 2880 / 2540000, or 238 pixels.
int32_t VVISOR::X2PIX(int32_t n, int32_t) {
    return mulDiv(n, NPIXPULGX * NZOOM, 2540000);
}
int32_t VVISOR::Y2PIX(int32_t n, int32_t) {
    return mulDiv(n, NPIXPULGY * NZOOM, 2540000);
}

void VVISOR::ZOOM(int32_t nCmd) {
    int32_t z = NZOOM;
    switch (nCmd) {
        // Steps of 10 stop at 400 and at 10: from 390 the zoom still goes to 400, and from 20 to
        // 10.
        case 3009:
            if (z <= 390) z += 10;
            break;
        case 3010:
            if (z >= 20) z -= 10;
            break;
        case 4000:
            // Fits the page's width but does not enlarge past 100 percent. Unlike the next three
            // commands it leaves the scroll position to be carried over.
            z = RPVL2SCALE(NANCHOMIC, NPIXPULGX, NVISTAANCHO);
            if (z >= 100) z = 100;
            break;
        case 4001:
            NPOSX = NPOSY = 0;
            z = RPVL2SCALE(NANCHOMIC, NPIXPULGX, NVISTAANCHO);
            break;
        case 4002:
            NPOSX = NPOSY = 0;
            // The whole page fits only at the smaller of the zooms that fit its height and its
            // width.
            z = std::min(RPVL2SCALE(NALTOMIC, NPIXPULGY, NVISTAALTO),
                         RPVL2SCALE(NANCHOMIC, NPIXPULGX, NVISTAANCHO));
            break;
        case 4003:
            NPOSX = NPOSY = 0;
            z = 100;
            break;
        default:
            break;
    }
    // Commands above 99 recompute and repaint even when the zoom stays the same, since some of
    // them have just reset the position.
    if (z != NZOOM || nCmd > 99) {
        NZOOM = z;
        RESETZOOMPAR();
        viewport()->update();
    }
}

void VVISOR::RESETZOOMPAR() {
    // The scroll position is kept as a fraction of the old range.
    auto fraction = [](int32_t desp, int32_t view, int32_t page, int32_t& pos) {
        // A centred axis has no scroll position to carry over. The strict comparison below also
        // keeps the divisor above 0 when page and view are equal.
        if (desp != 0) return 0.0;
        if (view < page) return static_cast<double>(pos) / (page - view);
        pos = 0;
        return 0.0;
    };
    // Both fractions are taken before the page's pixels and offsets change. At position 100, a
    // page of 1000 in a view of 800 gives 0.5; if zooming makes the page 1200, the range is 400
    // and the position becomes 200.
    const double fx = fraction(NDESPX, NVISTAANCHO, NANCHOPIX, NPOSX);
    const double fy = fraction(NDESPY, NVISTAALTO, NALTOPIX, NPOSY);
    NANCHOPIX = X2PIX(NANCHOMIC, 1);
    NALTOPIX = Y2PIX(NALTOMIC, 1);
    NPOSX = NPOSY = 0;
    // Half of the spare room goes before the page. One spare pixel halves to 0, so an axis can
    // count as scrolled although the page is a pixel smaller than the view.
    NDESPX = NANCHOPIX < NVISTAANCHO ? (NVISTAANCHO - NANCHOPIX) >> 1 : 0;
    NDESPY = NALTOPIX < NVISTAALTO ? (NVISTAALTO - NALTOPIX) >> 1 : 0;

    auto axis = [](QScrollBar* bar, int32_t desp, int32_t page, int32_t view, double f,
                   int32_t& pos, int32_t& pageStep, int32_t& lineStep) {
        // Without the blocker the new range and value would come back as signals and make the
        // scroll area move its contents.
        const QSignalBlocker quiet(bar);
        if (desp != 0) {
            bar->setRange(0, 0);
            bar->setEnabled(false);
            pageStep = lineStep = 0;
            return;
        }
        const int32_t r = page - view;
        pos = static_cast<int32_t>(std::lround(f * r));
        // A page step keeps 4 pixels of the former view in sight, and a line step is a 40th of the
        // range. A page of 1400 in a view of 600 gives 596 and 20.
        pageStep = std::max(view - 4, 10);
        lineStep = std::max(r / 40, 2);
        // The range r is -1 when the page is one pixel short of the view, so it is held at 0 here.
        bar->setRange(0, std::max(r, 0));
        bar->setPageStep(std::max(view, 1));
        bar->setSingleStep(lineStep);
        bar->setValue(pos);
        bar->setEnabled(true);
    };
    axis(OHBARRA(), NDESPX, NANCHOPIX, NVISTAANCHO, fx, NPOSX, NPAGINAX, NLINEAX);
    axis(OVBARRA(), NDESPY, NALTOPIX, NVISTAALTO, fy, NPOSY, NPAGINAY, NLINEAY);
    SIMARCO = NDESPY > 0 || NDESPX > 0;
    CLOSEFONTS();
    NMARGVPIX = Y2PIX(NMARGVMIC, 1);
    NMARGHPIX = X2PIX(NMARGHMIC, 1);
}

void VVISOR::postTarea(int32_t nWParam) {
    // Queued, so the owner acts only after the current key or bar event has returned. Having this
    // as context makes Qt drop the call if the control is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, nWParam] {
            if (owner_) owner_->WM_TAREA(nWParam);
        },
        Qt::QueuedConnection);
}

namespace {

// The position a scroll request asks for: a thumb position, a page or a line step either way.
int32_t requested(int32_t nRequest, int32_t nPos, int32_t pos, int32_t page, int32_t line) {
    // Requests 0 to 3 are relative to the current position; 4 and 5 carry an absolute one. The
    // result may lie outside the page, and the callers clamp it.
    switch (nRequest) {
        case 4:
        case 5:
            return nPos;
        case 2:
            return pos - page;
        case 3:
            return pos + page;
        case 0:
            return pos - line;
        case 1:
            return pos + line;
        default:
            return pos;
    }
}

}  // namespace

void VVISOR::moveAxis(Qt::Orientation orientation, int32_t p) {
    const bool vertical = orientation == Qt::Vertical;
    int32_t& pos = vertical ? NPOSY : NPOSX;
    if (p == pos) return;
    // Positive when moving towards the start, which is also the direction in which the pixels on
    // screen have to shift. The position is stored before any scrolling, because the paint of the
    // uncovered strip reads it.
    const int32_t d = pos - p;
    pos = p;
    QScrollBar* bar = vertical ? OVBARRA() : OHBARRA();
    {
        const QSignalBlocker quiet(bar);
        bar->setValue(p);
    }
    // A move shorter than the view moves what is on screen; a longer one repaints it all.
    if (std::abs(d) >= (vertical ? NVISTAALTO : NVISTAANCHO)) {
        viewport()->update();
    } else if (vertical) {
        VSCROLLWND(d);
    } else {
        HSCROLLWND(d);
    }
}

void VVISOR::VBAREVENT(int32_t nRequest, int32_t nPos) {
    // The flags come from the previous event, so a page step that reaches an edge only scrolls,
    // and the next one asks the owner for its task. With a page of 1400 and a view of 600,
    // page-downs go from 0 to 596, then to 800, and the third posts task 2. Line steps and
    // dragging stop at the edge.
    if (nRequest == 2 && SIARRIBA) {
        postTarea(1);
        return;
    }
    if (nRequest == 3 && SIABAJO) {
        postTarea(2);
        return;
    }
    int32_t p = requested(nRequest, nPos, NPOSY, NPAGINAY, NLINEAY);
    // The lower limit is applied last: for a page smaller than the view the upper limit is
    // negative, and the position must end at 0.
    p = std::min(p, NALTOPIX - NVISTAALTO);
    p = std::max(p, 0);
    SIARRIBA = p == 0;
    SIABAJO = p + NVISTAALTO == NALTOPIX || NALTOPIX < NVISTAALTO;
    moveAxis(Qt::Vertical, p);
}

void VVISOR::HBAREVENT(int32_t nRequest, int32_t nPos) {
    int32_t p = requested(nRequest, nPos, NPOSX, NPAGINAX, NLINEAX);
    p = std::min(p, NANCHOPIX - NVISTAANCHO);
    p = std::max(p, 0);
    moveAxis(Qt::Horizontal, p);
}

// Translates a slider action into the request numbers of VBAREVENT and HBAREVENT. Jumps to either
// end become absolute positions, and a dragged thumb passes the place it has reached.
void VVISOR::barAction(Qt::Orientation orientation, int action) {
    QScrollBar* bar = orientation == Qt::Vertical ? OVBARRA() : OHBARRA();
    int32_t request = -1;
    int32_t pos = 0;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            request = 0;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            request = 1;
            break;
        case QAbstractSlider::SliderPageStepSub:
            request = 2;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            request = 3;
            break;
        case QAbstractSlider::SliderToMinimum:
            request = 4, pos = bar->minimum();
            break;
        case QAbstractSlider::SliderToMaximum:
            request = 4, pos = bar->maximum();
            break;
        case QAbstractSlider::SliderMove:
            request = 5, pos = bar->sliderPosition();
            break;
        default:
            return;
    }
    if (orientation == Qt::Vertical) {
        VBAREVENT(request, pos);
        // Qt takes the slider position as the bar's value once this handler returns. Writing back
        // the clamped position keeps the bar in step with the view, also when the request became
        // an owner task and nothing moved.
        bar->setSliderPosition(NPOSY);
    } else {
        HBAREVENT(request, pos);
        bar->setSliderPosition(NPOSX);
    }
}

// With the page centred across the view, only its own columns move; the surround and the shadow
// beside it look the same at every height and stay put.
void VVISOR::VSCROLLWND(int32_t nDy) {
    const QRect strip = NDESPX != 0 ? QRect(NDESPX, 0, NANCHOPIX, NVISTAALTO)
                                    : QRect(0, 0, NVISTAANCHO, NVISTAALTO);
    viewport()->scroll(0, nDy, strip);
}

void VVISOR::HSCROLLWND(int32_t nDx) {
    const QRect strip = NDESPY != 0 ? QRect(0, NDESPY, NVISTAANCHO, NALTOPIX)
                                    : QRect(0, 0, NVISTAANCHO, NVISTAALTO);
    viewport()->scroll(nDx, 0, strip);
}

// The box is in page pixels, before centring and scrolling. Boxes that only touch the edge count
// as outside: at position 100 with a view of 800, one ending at 100 or starting at 900 is not
// visible.
bool VVISOR::ISRECTVIS(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom) {
    if (NDESPX > 0 && NDESPY > 0) return true;
    if (NDESPX == 0 && (nRight <= NPOSX || nLeft >= NPOSX + NVISTAANCHO)) return false;
    if (NDESPY == 0 && (nBottom <= NPOSY || nTop >= NPOSY + NVISTAALTO)) return false;
    return true;
}

// A page that fits in height is at its top and bottom at once. Otherwise the view returns to the
// top, so that the next page-up goes to the owner and a page-down scrolls.
void VVISOR::PAGERESET() {
    if (NDESPY != 0) {
        SIARRIBA = SIABAJO = true;
    } else {
        VBAREVENT(4, 0);
        SIARRIBA = true;
        SIABAJO = false;
    }
    // moveAxis does nothing when the position is already 0, so the repaint is requested here in
    // any case.
    viewport()->update();
}

void VVISOR::MARCAORDEN(int32_t, int32_t, int32_t, int32_t) {}

void VVISOR::MUESTRA() {
    if (owner_) drawPage(owner_->AORDENES());
}

// NCOLW is in hundredths of a micrometre: with 500000, column 3 lies at 15000, plus the margin of
// 900 makes 15900. The fraction is cut, not rounded.
int32_t VVISOR::MUESTRAX(double nColumn) {
    return static_cast<int32_t>(std::trunc(NCOLW * nColumn / 100.0)) + NMARGHMIC;
}

int32_t VVISOR::MUESTRAY(double nRow) {
    return static_cast<int32_t>(std::trunc(NROWH * nRow / 100.0)) + NMARGVMIC;
}

// The height comes from the canvas's current font and not from the text, and it is 0 outside a
// paint, when there is no canvas.
int32_t VVISOR::ALTO(std::string_view) {
    return HDCPINTA ? micY(HDCPINTA->metrics().height) : 0;
}

// Whether a text fits its box is decided as on paper: the text measured with the page font at
// the printers' resolution (Qt's printers and PDF writers here all draw at 1200 dpi), against the
// page's grid, which on paper spans the whole page and here the page less the preview's margins.
// The screen's fonts at a zoom are a few hundredths wider or narrower than the paper's, so the
// preview would otherwise cut, wrap or mark as overflowing an amount the printed page shows
// whole, or the other way round.
int32_t VVISOR::TAM(std::string_view cText) {
    constexpr int32_t kPaperDpi = 1200;
    const int32_t points = fontPoints();
    // The page width is the divisor at the end, so without one, or without a font size, the base
    // class measures instead.
    if (points <= 0 || NANCHOMIC <= 0) return RenderCore::TAM(cText);
    // This one-pixel image is never drawn on; it only gives QFontMetrics a device with the paper's
    // resolution. Qt wants dots per metre: 1200 / 0.0254 rounds to 47244.
    static const QImage paper = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(std::lround(kPaperDpi / 0.0254));
        image.setDotsPerMeterY(std::lround(kPaperDpi / 0.0254));
        return image;
    }();
    gui::CanvasFont font = canvas()->font();
    // Points become tenths, so 12 points are 120 * 1200 / 720 = 200 pixels.
    font.pixelSize = PRTW2PIX(points * 10, kPaperDpi);
    const int px = QFontMetrics(gui::toQFont(font), &paper).horizontalAdvance(gui::toQt(cText));
    // Pixels first become micrometres, 2400 of them 50800, and then shrink by the ratio of the
    // grid's width to the page's, so that text and box are compared on the same scale.
    return mulDiv(mulDiv(px, 25400, kPaperDpi), gridWidth(), NANCHOMIC);
}

// The inverse of X2PIX, but only as fine as a pixel: 210000 micrometres drawn as 238 pixels come
// back as about 209900.
int32_t VVISOR::micX(int32_t px) {
    return mulDiv(px, 2540000, NPIXPULGX * NZOOM);
}
int32_t VVISOR::micY(int32_t px) {
    return mulDiv(px, 2540000, NPIXPULGY * NZOOM);
}
// Vertical resolution sets the font's size: 12 points at 96 dpi and 100 percent are about 16
// pixels. filledWidth takes tenths of a point already and uses the horizontal resolution.
int32_t VVISOR::fontPixels(int32_t nPoints) {
    return RPVW2PIX(nPoints * 10, NPIXPULGY, NZOOM);
}
int32_t VVISOR::lineWidth(int32_t nWidth) {
    return mulDiv(nWidth, NZOOM, 100);
}
int32_t VVISOR::filledWidth(int32_t nWidth) {
    return RPVW2PIX(nWidth, NPIXPULGX, NZOOM);
}
int32_t VVISOR::emptyCorner(int32_t nBoxWidth) {
    return mulDiv(10, nBoxWidth, 100);
}

gui::Rect VVISOR::placed(const gui::Rect& r) {
    // Turns page pixels into view pixels. A centred axis has position 0 and a scrolled one has
    // offset 0, so only one of the two terms acts at a time.
    const int32_t dx = (NDESPX > 0 ? NDESPX : 0) - NPOSX;
    const int32_t dy = (NDESPY > 0 ? NDESPY : 0) - NPOSY;
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

void VVISOR::drawn(const gui::Rect& r) {
    // The marks get the box as the page was drawn, before the scroll position moved it.
    MARCAORDEN(r.left + NPOSX, r.top + NPOSY, r.right + NPOSX, r.bottom + NPOSY);
}

void VVISOR::MUESTRACUADRO() {
    // Turned off while the grid's own labels are drawn and put back at the end, so an early return
    // added in between would lose the user's setting.
    const bool frames = SITESTR;
    SITESTR = false;
    auto font = std::make_shared<CLDEFFUENTE>();
    font->LESTANDAR = true;
    font->NNUMERO = 1;
    // The font is set before TAM and ALTO are called, since both measure with the current one.
    // FUENTEQUITA below is its counterpart.
    FUENTEPON(font);
    drawGridLines();
    if (NCOLW > 0 && NROWH > 0) {
        // The width and height of a digit, expressed in columns and rows. A digit 2000 micrometres
        // wide with NCOLW at 500000 gives 0.4, and 0.2 of air makes 0.6.
        const double a = TAM("1") * 100.0 / NCOLW + 0.2;
        const double b = ALTO("1") * 100.0 / NROWH;
        CLDEFTEXTO text;
        text.OFONT = font;
        text.NCOLOR = gui::rgb(128, 0, 0);
        text.NMAXFILAS = 1;
        text.DANCHO = a;
        text.NALINEACION = 2;
        // Column numbers stand upright, the units on row 2 and the tens one text height above:
        // column 12 shows a 2 with a 1 over it. Half the width is taken off to centre the digit
        // near its column.
        for (int32_t i = 3; i <= NCOLS - 1; ++i) {
            text.CTEXTO = std::to_string(i % 10);
            text.DFILA = 2;
            text.DCOLUMNA = i + 0.2 - a / 2;
            MUESTRATEXTO(text);
            if (i > 9) {
                text.CTEXTO = std::to_string(i / 10);
                text.DFILA = 2 - b;
                MUESTRATEXTO(text);
            }
        }
        // Row numbers are written whole, so their box is two digits wide.
        text.DANCHO = 2 * a;
        text.NALINEACION = 1;
        for (int32_t i = 1; i <= NROWS - 1; ++i) {
            text.CTEXTO = std::to_string(i);
            text.DCOLUMNA = 0.2;
            text.DFILA = i + b / 2;
            MUESTRATEXTO(text);
        }
    }
    FUENTEQUITA();
    SITESTR = frames;
}

void VVISOR::PAINTCONTENT() {
    MUESTRA();
}

void VVISOR::PAINTPAGE() {
    gui::Canvas* c = HDCPINTA;
    if (!c) return;
    // On an axis that is not centred the page spans the whole view. This fill and the surround
    // together reach every pixel, as WA_OpaquePaintEvent requires.
    const gui::Rect page{NDESPX != 0 ? NDESPX : 0, NDESPY != 0 ? NDESPY : 0,
                         NDESPX != 0 ? NDESPX + NANCHOPIX : NVISTAANCHO,
                         NDESPY != 0 ? NDESPY + NALTOPIX : NVISTAALTO};
    c->fillRect(page, gui::rgb(255, 255, 255));
    c->setClip({0, 0, NVISTAANCHO, NVISTAALTO});
    PAINTCONTENT();
    c->clearClip();
    // The surround is painted after the content, so whatever the orders drew beyond a centred
    // page's edge is covered.
    if (SIMARCO) {
        const gui::ColorRef surround = gui::rgb(0, 128, 192);
        if (NDESPX > 0) {
            c->fillRect({0, 0, NDESPX, NVISTAALTO}, surround);
            c->fillRect({NDESPX + NANCHOPIX, 0, NVISTAANCHO, NVISTAALTO}, surround);
        }
        if (NDESPY > 0) {
            c->fillRect({page.left, 0, page.right, NDESPY}, surround);
            c->fillRect({page.left, NDESPY + NALTOPIX, page.right, NVISTAALTO}, surround);
        }
        // The shadow is 4 pixels wide and starts 4 pixels along the edge, cut off at the view's
        // limit when less room is left: with 2 spare pixels it is 1 wide.
        const gui::ColorRef shadow = gui::rgb(89, 89, 0);
        if (NDESPX > 0) {
            const int32_t x = NDESPX + NANCHOPIX;
            c->fillRect({x, NDESPY != 0 ? NDESPY + 4 : 0, std::min(x + 4, NVISTAANCHO),
                         NDESPY != 0 ? NDESPY + NALTOPIX + 4 : NVISTAALTO},
                        shadow);
        }
        if (NDESPY > 0) {
            const int32_t y = NDESPY + NALTOPIX;
            c->fillRect(
                {NDESPX != 0 ? NDESPX + 4 : 0, y, NDESPX != 0 ? NDESPX + NANCHOPIX : NVISTAANCHO,
                 std::min(y + 4, NVISTAALTO)},
                shadow);
        }
    }
    c->setPen({0, 1, gui::PenStyle::Solid});
    // A centred page shows both side edges. A scrolled one shows an edge only when the position is
    // at that end, and the right line then moves in a pixel because page.right is the first column
    // outside the view. The horizontal edges follow the same rule.
    if (NDESPX != 0) {
        c->line({page.left, page.top}, {page.left, page.bottom});
        c->line({page.right, page.top}, {page.right, page.bottom});
    } else if (NPOSX == 0) {
        c->line({page.left, page.top}, {page.left, page.bottom});
    } else if (NPOSX + NVISTAANCHO == NANCHOPIX) {
        c->line({page.right - 1, page.top}, {page.right - 1, page.bottom});
    }
    if (NDESPY != 0) {
        c->line({page.left, page.top}, {page.right, page.top});
        c->line({page.left, page.bottom}, {page.right, page.bottom});
    } else if (NPOSY == 0) {
        c->line({page.left, page.top}, {page.right, page.top});
    } else if (NPOSY + NVISTAALTO == NALTOPIX) {
        c->line({page.left, page.bottom - 1}, {page.right, page.bottom - 1});
    }
}

// The canvas is set only for the length of the call, so code that draws or measures with HDCPINTA
// finds null at other times. Painting needs no paint event, which is how previewImages uses it.
void VVISOR::paintOn(gui::Canvas& canvas) {
    HDCPINTA = &canvas;
    PAINTPAGE();
    HDCPINTA = nullptr;
}

void VVISOR::paintEvent(QPaintEvent* event) {
    lastPaint_ = event->region();
    // The whole page is drawn each time; Qt limits the result to the region that needs painting.
    QPainter painter(viewport());
    gui::PainterCanvas canvas(painter);
    paintOn(canvas);
}

// Takes Windows virtual key codes, in which letters are their capital's ASCII code: 80 is P and 65
// is A. Codes without a case fall through to the arrow and page keys at the end.
void VVISOR::TECLAPULSADA(int32_t nKey) {
    switch (nKey) {
        case 109:
        case 189:
            ZOOM(3010);
            break;
        case 107:
        case 187:
            ZOOM(3009);
            break;
        case 80:
            ZOOM(4002);
            break;
        case 65:
            ZOOM(4001);
            break;
        case 78:
            ZOOM(4003);
            break;
        case 84:
            if (owner_) owner_->IMPRIMIRTODO();
            break;
        case 72:
            if (owner_) owner_->IMPRIMIRHOJAACTUAL();
            break;
        case 68:
            if (owner_) owner_->IMPRIMIRDETERMINADAS();
            break;
        case 83:
            if (owner_) owner_->IMPRIMIRSIGUIENTES();
            break;
        case 86:
            if (owner_) owner_->PONTEEN();
            break;
        case 82:
            SITESTR = !SITESTR;
            // Besides repainting with the new setting, this takes a scrolled page back to its top.
            PAGERESET();
            break;
        case 70:
            SITESTF = !SITESTF;
            PAGERESET();
            break;
        case 27:
            if (owner_) owner_->ENDDIALOG();
            break;
        default:
            break;
    }
    // The side arrows scroll by a whole page step, not by a line, and become owner commands when
    // the page's width fits.
    if (nKey == 37 || nKey == 39) {
        if (NDESPX != 0) {
            if (owner_) owner_->COMANDO(nKey == 37 ? 3004 : 3005);
        } else {
            HBAREVENT(nKey == 37 ? 2 : 3, 0);
        }
    }
    // When the height fits, Page Up and Page Down go straight to the owner's tasks and the arrows
    // do nothing. Otherwise VBAREVENT decides, and posts the same tasks once an edge has been
    // reached.
    if (nKey == 38 || nKey == 40 || nKey == 33 || nKey == 34) {
        if (NDESPY != 0) {
            if (nKey == 33) postTarea(1);
            if (nKey == 34) postTarea(2);
        } else {
            VBAREVENT(nKey == 38 ? 0 : nKey == 40 ? 1 : nKey == 33 ? 2 : 3, 0);
        }
    }
}

// Returns 0 for a key without a translation. Qt reports letters as capitals with or without Shift,
// so both give the same code.
int32_t virtualKey(const QKeyEvent& event) {
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 65 + (key - Qt::Key_A);
    if (key == Qt::Key_Minus) return keypad ? 109 : 189;
    if (key == Qt::Key_Plus) return keypad ? 107 : 187;
    // The equals key shares 187 with plus, so zooming in works on layouts where plus needs Shift.
    static constexpr std::pair<int, int32_t> kKeys[] = {
        {Qt::Key_Equal, 187},
        {Qt::Key_Escape, gui::VK_ESCAPE},
        {Qt::Key_Left, gui::VK_LEFT},
        {Qt::Key_Up, gui::VK_UP},
        {Qt::Key_Right, gui::VK_RIGHT},
        {Qt::Key_Down, gui::VK_DOWN},
        {Qt::Key_PageUp, gui::VK_PRIOR},
        {Qt::Key_PageDown, gui::VK_NEXT},
        {Qt::Key_Insert, gui::VK_INSERT},
        {Qt::Key_Delete, gui::VK_DELETE},
        {Qt::Key_Help, gui::VK_HELP},
    };
    for (const auto& [qt, vk] : kKeys)
        if (key == qt) return vk;
    return 0;
}

void VVISOR::keyPressEvent(QKeyEvent* event) {
    const int32_t key = virtualKey(*event);
    if (key == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // A translated key is accepted even if TECLAPULSADA has no case for it, so it does not travel
    // on to the parent; only untranslated keys reach the base class.
    TECLAPULSADA(key);
    event->accept();
}

void VVISOR::wheelEvent(QWheelEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (event->angleDelta().y() > 0) {
        if (control) {
            ZOOM(1);
        } else {
            // One wheel event is one line step, however large its delta.
            VBAREVENT(0, 0);
        }
    } else {
        if (control) {
            ZOOM(2);
        } else {
            VBAREVENT(1, 0);
        }
    }
    event->accept();
}

void VVISOR::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The scroll position and the pointer at the press are the fixed origin of the drag for
        // mouseMoveEvent.
        NPOSXRATON = NPOSX;
        NPOSYRATON = NPOSY;
        NRATONX = event->position().toPoint().x();
        NRATONY = event->position().toPoint().y();
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void VVISOR::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    const int32_t x = event->position().toPoint().x();
    const int32_t y = event->position().toPoint().y();
    // Each move is worked out from the press, not from the last move, so clamping at an edge adds
    // up no error. From position 200, a pointer going from 300 to 250 asks for 250, and the page
    // follows the hand. A centred axis stays still.
    if (NDESPX == 0) HBAREVENT(4, NPOSXRATON + NRATONX - x);
    if (NDESPY == 0) VBAREVENT(4, NPOSYRATON + NRATONY - y);
    event->accept();
}
