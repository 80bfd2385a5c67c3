/*
 * Puts the sheet designer on screen: a modal window with a toolbar and a drawing view, both driven
 * by the window-free logic it holds. SETUP must run before the window is shown, as it prepares the
 * logic and then builds toolbar and view from it. The view's key and mouse events first copy its
 * current geometry into the core, which then acts on them; the logic reaches back through the
 * window's methods to repaint, enable buttons, zoom, print or open dialogs. For painting, the view
 * walks the core's orders and draws them with the base viewer.
 */
#include "designer/widgets/designer_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QToolBar>

#include "common/dialog_result.h"
#include "common/shell.h"
#include "common/texts.h"
#include "designer/report_services.h"
#include "platform/gui/widgets/text.h"
#include "printing/jprinter.h"
#include "startup/video.h"
#include "startup/widgets/window_position.h"
#include "windows/data_dialog.h"
#include "windows/widgets/reorder.h"
#include "windows/widgets/toolbar.h"

namespace texts = common::texts;

namespace designer {

// ---- view -------------------------------------------------------------------------------

VMODELOV::VMODELOV(VMODELO* oOwner, DesignerView& oCore)
    : VVISOR(oOwner, &noPage_, 1000, 0, 0, 0, 0), owner_(oOwner), core_(oCore) {
    SITESTR = false;
    SITESTF = true;
    SIMOSTRARFIRMA = false;
    // The band is a child of the viewport, so the core's drag rectangle, in viewport pixels, can
    // be used for it directly.
    band_ = new QRubberBand(QRubberBand::Rectangle, viewport());
    band_->hide();
    // Without tracking, Qt reports moves only while a button is held, and the MOUSEMOVE branch of
    // mouseMoveEvent would not run.
    viewport()->setMouseTracking(true);
}

// Copies the viewer's resolution, zoom, offsets, scroll and page size into the core, which has no
// access to the viewer. It must run before the core interprets a mouse position, or the point
// would be converted with old values.
void VMODELOV::sync() {
    ViewGeometry& g = core_.geo;
    g.dpiX = NPIXPULGX;
    g.dpiY = NPIXPULGY;
    g.zoom = NZOOM;
    g.pageOffsetX = NDESPX;
    g.pageOffsetY = NDESPY;
    g.scrollX = NPOSX;
    g.scrollY = NPOSY;
    g.clientWidth = NVISTAANCHO;
    g.clientHeight = NVISTAALTO;
    g.marginH = NMARGHMIC;
    g.marginV = NMARGVMIC;
    g.pageWidthMic = NANCHOMIC;
    g.pageHeightMic = NALTOMIC;
    const auto cols = static_cast<double>(core_.FORMATO.COLUMNAS);
    const auto rows = static_cast<double>(core_.FORMATO.FILAS);
    // Column width in hundredths of the page unit, between the margins: a page 210000 wide with
    // margins of 5000 and 80 columns gives 200000 * 100 / 80 = 250000, that is 2500.00 per column.
    // Without columns or rows the size is 0, which avoids dividing by zero.
    g.colW100 = cols > 0 ? static_cast<int32_t>((NANCHOMIC - 2.0 * NMARGHMIC) * 100.0 / cols) : 0;
    g.rowH100 = rows > 0 ? static_cast<int32_t>((NALTOMIC - 2.0 * NMARGVMIC) * 100.0 / rows) : 0;
    SITESTF = core_.SIREFFILCOL;
}

void VMODELOV::ZOOM(int32_t nCmd) {
    // The core's zoom caches are dealt with before the viewer changes zoom, and the geometry is
    // copied afterwards so that the core sees the new one.
    core_.ZOOMCACHES();
    VVISOR::ZOOM(nCmd);
    sync();
}

// Refreshes only the resolution and zoom this conversion uses, so a call that comes between two
// full syncs still converts with current values. Y2PIX does the same for the vertical axis.
int32_t VMODELOV::X2PIX(int32_t n, int32_t nDir) {
    core_.geo.dpiX = NPIXPULGX;
    core_.geo.zoom = NZOOM;
    return core_.X2PIX(n, nDir);
}

int32_t VMODELOV::Y2PIX(int32_t n, int32_t nDir) {
    core_.geo.dpiY = NPIXPULGY;
    core_.geo.zoom = NZOOM;
    return core_.Y2PIX(n, nDir);
}

void VMODELOV::MUESTRA() {
    sync();
    core_.ANTORDEN = 0;
    const size_t count = core_.AORDENES.size();
    for (size_t i = 1; i <= count; ++i) {
        // The pre-format is drawn just before the second order, so the sheet's elements from there
        // on lie over its bands.
        if (owner_->logic.SIPREFORMATO() && i == 2) MUESTRAPREFORMATO();
        // The first order is shown as number 0, which keeps WRITETEXT from framing its texts;
        // later orders carry their position, so the third one is 3.
        core_.NORDENACTUAL = i == 1 ? 0 : static_cast<int32_t>(i);
        MUESTRADATO(core_.AORDENES[i - 1]);
    }
    core_.NORDENACTUAL = 0;
    // Marks are drawn last, to stay on top of the elements, and only while there is a painting
    // surface.
    const std::vector<Marked> marked = core_.DAMEMARCADOS();
    if (!marked.empty() && HDCPINTA) core_.MUESTRAMARCADOS(*HDCPINTA, marked);
}

// Chooses the drawing method by the type number and then checks the object's real class: an empty
// order, an unknown number or an object of another class draws nothing.
void VMODELOV::MUESTRADATO(const formats::DesignerOrder& o) {
    if (!o.oOrden) return;
    switch (o.nTipo) {
        case printing::kOrderSetup:
            if (auto* s = dynamic_cast<const CLDEFSETUP*>(o.oOrden.get())) MUESTRASETUP(*s);
            break;
        case printing::kOrderText:
            if (auto* t = dynamic_cast<const CLDEFTEXTO*>(o.oOrden.get())) MUESTRATEXTO(*t);
            break;
        case printing::kOrderPicture:
        case printing::kOrderSignature:
            // The signature box always shows in the designer.
            if (auto* g = dynamic_cast<const CLDEFGRAFICO*>(o.oOrden.get())) MUESTRAGRAFICO(*g);
            break;
        case printing::kOrderShape:
            if (auto* l = dynamic_cast<const CLDEFLINEA*>(o.oOrden.get())) MUESTRAFORMA(*l);
            break;
        default:
            break;
    }
}

// Draws a preview of the detail area as shaded bands: one heading, APNUMERO detail rows and one
// totals row, each with a caption in the fonts and colours of the pre-format.
void VMODELOV::MUESTRAPREFORMATO() {
    const formats::FORMATOHOJA& s = core_.FORMATO;
    if (!s.OPREFORMATO) return;
    const formats::CLFMPREFORMATO& p = *s.OPREFORMATO;
    // The bands leave 8 columns free, and the position shares them out. With 80 columns the width
    // is 72: position 3 spans 4 to 76, position 1 with a fixed margin of 2 spans 6 to 78, and
    // position 2 with the same margin spans 2 to 74.
    const double w = static_cast<double>(s.COLUMNAS) - 8;
    const double a = p.NPOSICION == 3   ? 4
                     : p.NPOSICION == 1 ? 8 - p.DMARGENFIJO
                     : p.NPOSICION == 2 ? p.DMARGENFIJO
                                        : 0;
    // Order number 0 keeps WRITETEXT from drawing frames around these captions.
    core_.NORDENACTUAL = 0;
    const FontPtr detail = s.OFUENTE(p.NFONTAPU, p.NNEGRITAAPU, p.NCURSIVAAPU);
    // Starts two steps above APFILA so that the first detail band ends exactly on it. With APFILA
    // 20, APSALTO 1 and APNUMERO 3 the heading takes 18 to 19, the details 19 to 22 and the totals
    // 22 to 23.
    double e = s.APFILA - 2 * s.APSALTO;
    CLDEFLINEA band;
    band.NFORMA = 3;
    band.NTIPOLINEA = 0;
    band.NGROSOR = 1;
    band.DDESDECOLUMNA = a;
    band.DHASTACOLUMNA = a + w;
    CLDEFTEXTO caption;
    caption.DCOLUMNA = a + 2;
    caption.DANCHO = w - 4;
    const uint32_t last = s.APNUMERO + 2;
    for (uint32_t i = 1; i <= last; ++i) {
        band.DDESDEFILA = e;
        e += s.APSALTO;
        band.DHASTAFILA = e;
        // The caption's row is the band's lower edge, already advanced by one step.
        caption.DFILA = e;
        if (i == 1) {
            band.NCOLOR = gui::rgb(136, 136, 136);
            caption.CTEXTO = texts::FORM("CABECERAM");
            caption.NALINEACION = 3;
            caption.OFONT = s.OFUENTE(p.NFONTCAB, p.NNEGRITACAB, p.NCURSIVACAB);
            caption.NCOLOR = static_cast<uint32_t>(p.NCOLORCAB);
        } else if (i == last) {
            band.NCOLOR = gui::rgb(136, 136, 136);
            caption.CTEXTO = texts::FORM("TOTALESM");
            caption.NALINEACION = 1;
            caption.OFONT = s.OFUENTE(p.NFONTTOT, p.NNEGRITATOT, p.NCURSIVATOT);
            caption.NCOLOR = static_cast<uint32_t>(p.NCOLORTOT);
        } else {
            // Detail rows count from 1, one less than the band: odd rows get the lighter grey,
            // even rows the darker. Numbers below 10 get an extra space before them.
            const uint32_t k = i - 1;
            band.NCOLOR = k % 2 == 1 ? gui::rgb(228, 228, 228) : gui::rgb(192, 192, 192);
            caption.CTEXTO = texts::FORM("APUNTE") + (k < 10 ? " " : "") + std::to_string(k);
            caption.NALINEACION = 2;
            caption.OFONT = detail;
            caption.NCOLOR = static_cast<uint32_t>(p.NCOLORAPU);
        }
        MUESTRAFORMA(band);
        MUESTRATEXTO(caption);
    }
}

void VMODELOV::MARCAORDEN(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom) {
    core_.MARCAORDEN(nLeft, nTop, nRight, nBottom);
}

void VMODELOV::WRITETEXT(int32_t x, int32_t y, int32_t w, int32_t h, std::string_view cText,
                         uint32_t nColor, unsigned nFlags) {
    // An empty text stays visible, and so can be picked.
    const std::string text = cText.empty() ? std::string("...") : std::string(cText);
    // Frames are drawn only for orders after the first, when the option is on and a painting
    // surface exists.
    const bool frame = core_.SIREFRECTXT && core_.NORDENACTUAL > 1 && HDCPINTA;
    if (frame) {
        const int32_t kind = core_.orden(core_.NORDENACTUAL).nClase;
        // A solid frame marks fixed and detail texts, a dotted one the other kinds.
        const bool solid = kind == formats::kKindText || kind == formats::kKindDetailText;
        HDCPINTA->setPen({0, 0, solid ? gui::PenStyle::Solid : gui::PenStyle::Dot});
        HDCPINTA->setBrush({0xFFFFFF, false});
        // Pure white turns light grey while frames are on, since white letters would not show on a
        // white page.
        if (nColor == gui::rgb(255, 255, 255)) nColor = gui::rgb(192, 192, 192);
    }
    // The base viewer draws the frame when SITESTR is set, so the flag is changed for this one
    // text and put back afterwards.
    const bool frames = SITESTR;
    SITESTR = frame;
    VVISOR::WRITETEXT(x, y, w, h, text, nColor, nFlags);
    SITESTR = frames;
}

void VMODELOV::readModifiers() {
    // Asks the system for the keys held now, instead of those recorded with the last event Qt
    // delivered.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    core_.lCtrl = held & Qt::ControlModifier;
    core_.lAlt = held & Qt::AltModifier;
}

void VMODELOV::TECLAPULSADA(int32_t nKey) {
    sync();
    readModifiers();
    // The core handles the key first; an answer other than 0 is a zoom command. The arrow and page
    // keys then also scroll, but only while the page offset on that axis is 0.
    if (const int32_t zoom = core_.TECLAPULSADA(nKey)) ZOOM(zoom);
    switch (nKey) {
        case VK_LEFT:
            if (NDESPX == 0) HBAREVENT(2, 0);
            break;
        case VK_RIGHT:
            if (NDESPX == 0) HBAREVENT(3, 0);
            break;
        case VK_UP:
            if (NDESPY == 0) VBAREVENT(0, 0);
            break;
        case VK_DOWN:
            if (NDESPY == 0) VBAREVENT(1, 0);
            break;
        case VK_PRIOR:
            if (NDESPY == 0) VBAREVENT(2, 0);
            break;
        case VK_NEXT:
            if (NDESPY == 0) VBAREVENT(3, 0);
            break;
        default:
            break;
    }
}

// Mirrors the core's drag rectangle and hides the band when there is none. A side of zero length
// still gets one pixel, so a drag that has only moved sideways remains visible.
void VMODELOV::showBand() {
    if (!core_.HDCDRAG) {
        band_->hide();
        return;
    }
    const gui::Rect& r = *core_.HDCDRAG;
    band_->setGeometry(r.left, r.top, std::max(r.width(), 1), std::max(r.height(), 1));
    band_->show();
}

void VMODELOV::mousePressEvent(QMouseEvent* event) {
    sync();
    // Modifiers are read at the press and not on moves, so letting go of Ctrl or Alt halfway
    // through a drag does not by itself change them.
    readModifiers();
    const QPoint p = event->position().toPoint();
    const bool left = event->button() == Qt::LeftButton;
    VVISOR::mousePressEvent(event);
    core_.MOUSEBUTTONDOWN(left, p.x(), p.y());
    showBand();
    event->accept();
}

void VMODELOV::mouseMoveEvent(QMouseEvent* event) {
    sync();
    const QPoint p = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton) {
        core_.MOUSEDRAG(p.x(), p.y());
        showBand();
    } else {
        core_.MOUSEMOVE(p.x(), p.y());
    }
    event->accept();
}

void VMODELOV::mouseReleaseEvent(QMouseEvent* event) {
    sync();
    core_.MOUSEBUTTONUP(event->button() == Qt::LeftButton);
    showBand();
    event->accept();
}

void VMODELOV::mouseDoubleClickEvent(QMouseEvent* event) {
    sync();
    core_.MOUSEBUTTONDOUBLECLICK(event->button() == Qt::LeftButton);
    showBand();
    event->accept();
}

// ---- window -----------------------------------------------------------------------------

VMODELO::VMODELO(QWidget* oParent) : QDialog(oParent), logic(*this) {
    setModal(true);
    setWindowTitle("Dialog Caption");
    resize(524, 256);
}

VMODELO::~VMODELO() = default;

void VMODELO::SETUP(const std::string& cNombre, formats::FORMATOHOJA& oFormato,
                    std::optional<JPRINT> oJPrint, bool lEditable, int32_t nTipoPreformato) {
    // Without a printer setup from the caller a default one is used, so OJPRINT holds a value for
    // the page size below and for IMPRIMIR.
    OJPRINT = oJPrint ? std::move(oJPrint) : std::optional<JPRINT>(JPRINT());
    // Must come first: the toolbar's buttons and the view's core below are both taken from the
    // logic.
    logic.SETUP(cNombre, oFormato, lEditable, nTipoPreformato);

    auto* bar = new windows::JITOOLBAR(this);
    toolbar_ = bar;
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->NUEVOSEPARADOR();
    for (const ToolButton& b : logic.TOOLBAR()) {
        // The button call takes the first separator as a flag and the loop adds the others:
        // nSeparators 3 means the flag and two more.
        bar->NUEVO(b.nPicture, b.nCommand, texts::FORM(b.cCaption),
                   b.cTooltip.empty() ? std::string() : texts::FORM(b.cTooltip), b.nSeparators > 0);
        for (int32_t i = 1; i < b.nSeparators; ++i)
            bar->NUEVOSEPARADOR();
    }

    OVISTA = new VMODELOV(this, *logic.OVISTA);
    OVISTA->SIMOSTRARFIRMA = true;
    ATAMDM = OJPRINT->ATAMDM();
    // The page size is passed on multiplied by 100, so 2100 becomes 210000; ATAMDM itself is kept
    // for printing.
    OVISTA->SETPAGESIZE(ATAMDM[0] * 100, ATAMDM[1] * 100, 0, 0);
    OVISTA->show();
    // The view takes no input until the first showEvent enables it.
    OVISTA->setEnabled(false);
    place();
    // Zooming waits until place has given the view its size, and the toolbar state is updated
    // last, when its buttons exist.
    OVISTA->ZOOM(4003);
    logic.OVISTA->ACTUALIZARTOOLBAR();
}

// Finds a button by the command number stored in its action, passing over separators. The answer
// is null before the toolbar exists or when no button has that command.
QAction* VMODELO::boton(int32_t nCommand) const {
    if (!toolbar_) return nullptr;
    for (QAction* a : toolbar_->actions())
        if (a->data().toInt() == nCommand && !a->isSeparator()) return a;
    return nullptr;
}

void VMODELO::place() {
    if (!toolbar_ || !OVISTA) return;
    // A window too narrow for the captions keeps every button, showing its picture only.
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (toolbar_->sizeHint().width() > width())
        toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const int th = toolbar_->sizeHint().height();
    toolbar_->setGeometry(0, 0, width(), th);
    OVISTA->SETNEWSIZE(0, th, width(), height() - th);
    OVISTA->sync();
}

void VMODELO::CAPTION(const std::string& cText) {
    setWindowTitle(gui::toQt(cText));
}

void VMODELO::MENU(const rt::Value& aItems, int32_t nFirst) {
    lastMenu_ = aItems;
    LANZAMENU(this, aItems, nFirst);
}

void VMODELO::ENDDIALOG() {
    // The dialog's result tells the caller of exec whether the sheet is to be saved.
    done(logic.SIGRABAR ? QDialog::Accepted : QDialog::Rejected);
}

bool VMODELO::PREFORMATO() {
    ReportServices* services = reportServices();
    return services && logic.FORMATO && services->VPREFORMATO(this, *logic.FORMATO);
}

void VMODELO::REPINTAAREA(int32_t nIzq, int32_t nSup, int32_t nDer, int32_t nInf) {
    // QRect built from two corners includes both: 10 to 20 covers 11 pixels.
    if (OVISTA) OVISTA->viewport()->update(QRect(QPoint(nIzq, nSup), QPoint(nDer, nInf)));
}

void VMODELO::REPINTA() {
    if (!OVISTA) return;
    OVISTA->viewport()->update();
    OVISTA->setFocus();
}

void VMODELO::BOTON(int32_t nCommand, bool lEnable) {
    if (QAction* a = boton(nCommand)) a->setEnabled(lEnable);
}

void VMODELO::ZOOM(int32_t nCommand) {
    if (OVISTA) OVISTA->ZOOM(nCommand);
}

// Prints the orders as one page and answers the printer's error text, or nothing when printing
// could start. The view is disabled meanwhile, so the sheet cannot be edited through it.
std::optional<std::string> VMODELO::IMPRIMIR(const formats::DesignerOrders& aOrdenes) {
    OVISTA->setEnabled(false);
    std::optional<std::string> error;
    {
        // The inner block ends the printer object before the view is enabled again.
        JPRINTER printer(this, *OJPRINT, ATAMDM);
        if (printer.LERROR) {
            error = printer.MENSERROR;
        } else {
            // Grid and text frames follow the designer's current options, so the paper shows what
            // the screen shows.
            printer.SITESTF = logic.OVISTA->SIREFFILCOL;
            printer.SITESTR = logic.OVISTA->SIREFRECTXT;
            printer.OPEN();
            printer.OPENPAGE();
            printer.IMPRIME(formats::designerPage(aOrdenes));
            printer.CLOSEPAGE();
            printer.CLOSE();
        }
    }
    OVISTA->setEnabled(true);
    OVISTA->setFocus();
    return error;
}

void VMODELO::CLOSEIMAGES() {
    if (OVISTA) OVISTA->CLOSEIMAGES();
}

std::optional<std::vector<int32_t>> VMODELO::ORDENAR(
    const std::vector<std::pair<std::string, std::string>>& aRows) {
    windows::VORDENAR dialog(this);
    dialog.setWindowTitle(gui::toQt(texts::FORM("POSICION_CAMPOS")));
    dialog.SETUP(102, rt::Value(), rt::Value(), "Ordenar");
    dialog.CABECERAS(
        {{texts::FORM("POSICION_INICIAL"), 15, 1}, {texts::FORM("CAMPO"), 40, std::nullopt}});
    for (const auto& [k, text] : aRows)
        dialog.NUEVOREGISTRO({k, text});
    dialog.exec();
    // No data after the dialog means no new order, answered as nothing and not as an empty list.
    // GR_DATOS is read from 1.
    if (!GR_CONDATOS()) return std::nullopt;
    std::vector<int32_t> order;
    for (size_t i = 1; i <= GR_DATOS.len(); ++i)
        order.push_back(static_cast<int32_t>(GR_DATOS[i].asInt()));
    return order;
}

void VMODELO::CURSOR(int32_t nCode) {
    if (!OVISTA) return;
    // The cursor belongs to the viewport, the widget that is actually under the mouse. Codes that
    // share an axis share a shape, and any other code restores the default.
    QWidget* v = OVISTA->viewport();
    switch (nCode) {
        case 1:
        case 2:
            v->setCursor(Qt::SizeHorCursor);
            break;
        case 3:
        case 4:
            v->setCursor(Qt::SizeVerCursor);
            break;
        case 5:
        case 8:
            v->setCursor(Qt::SizeFDiagCursor);
            break;
        case 6:
        case 7:
            v->setCursor(Qt::SizeBDiagCursor);
            break;
        case 9:
        case 10:
            v->setCursor(Qt::CrossCursor);
            break;
        default:
            v->unsetCursor();
            break;
    }
}

void VMODELO::showEvent(QShowEvent* event) {
    if (logic.SIPRIMERAVEZ) {
        // Cleared before the window is placed, so a further show event neither moves the window
        // again nor takes the focus.
        logic.SIPRIMERAVEZ = false;
        if (startup::GVIDEO && startup::GVIDEO->MAXCLX > 0 && startup::GVIDEO->MAXCLY > 0) {
            // The work area holds the window with its frame.
            startup::WindowPosition area{0, 0, startup::GVIDEO->MAXCLX, startup::GVIDEO->MAXCLY};
            PONPOSWINDOW(this, area);
        } else {
            move(0, 0);
        }
        if (OVISTA) {
            OVISTA->setEnabled(true);
            OVISTA->setFocus();
        }
    }
    QDialog::showEvent(event);
}

void VMODELO::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Resizes that arrive before setup is done, or while minimised, must not lay out the toolbar
    // and the view.
    if (!isMinimized() && logic.SISETUPHECHO) place();
}

void VMODELO::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        // A press that a data dialog or list already answered opens no second help; the flag
        // is cleared either way, so the next press opens help again.
        if (!windows::GAYUDALANZADA) LANZAAYUDA(logic.AYUDA(), this);
        windows::GAYUDALANZADA = false;
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void VMODELO::closeEvent(QCloseEvent* event) {
    // The logic may refuse to close. QDialog's own closeEvent is not called, because it goes
    // through reject and would ask again.
    if (logic.CLOSE()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void VMODELO::reject() {
    // Escape arrives here and not at closeEvent, so the logic has to be asked here as well.
    if (logic.CLOSE()) QDialog::reject();
}

void VMODELO::mousePressEvent(QMouseEvent* event) {
    // A press that reaches the window itself ends a drag still in progress in the view; the
    // release below does so for the left button only.
    if (logic.OVISTA && logic.OVISTA->SIDRAG) logic.OVISTA->DRAGFINAL();
    QDialog::mousePressEvent(event);
}

void VMODELO::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && logic.OVISTA && logic.OVISTA->SIDRAG)
        logic.OVISTA->DRAGFINAL();
    QDialog::mouseReleaseEvent(event);
}

}  // namespace designer
