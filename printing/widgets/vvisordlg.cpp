/*
 * Runs the print preview as a modal window: it reads one page of orders from the page table into
 * AORDENES_, which the child view paints, and turns command numbers into paging, zoom or print
 * jobs. SETUP must run before the dialog is shown, because it creates the toolbar and view that
 * the layout uses. Toolbar buttons and pop-up items meet in MENUCOMMAND and COMANDO. The table's
 * current record is shared state: paging moves it and rereads the page, while printing moves it
 * without rereading and puts it back afterwards.
 */
#include "printing/widgets/vvisordlg.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScreen>
#include <QToolBar>

#include "common/lists.h"
#include "common/messages.h"
#include "common/texts.h"
#include "common/widgets/popup_menu.h"
#include "controls/widgets/images/pictures.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "printing/jprinter.h"
#include "startup/video.h"
#include "startup/widgets/window_position.h"

namespace texts = common::texts;

namespace {

// The 16 x 16 pictures of the preview's strip, drawn here until the suite's picture strip is
// available: 1 exit, 2 first, 3 previous, 4 next, 5 last, 6 screen, 7 printer, 8 printer with a
// question mark, 9 arrow up, 11 plus, 12 minus, 20 diskette.
QIcon stripImage(int n) {
    // Starts transparent, so a number with no case below yields an empty icon rather than an
    // error.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0, 0, 128);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(ink);
    // x is the left edge of a triangle 5 wide and 10 high. With left true and x 6, the tip is at
    // (6, 8) and the base stands at x 11. It uses the pen and brush set at the time of the call.
    auto triangle = [&](bool left, double x) {
        QPainterPath path;
        if (left) {
            path.moveTo(x + 5, 3), path.lineTo(x, 8), path.lineTo(x + 5, 13);
        } else {
            path.moveTo(x, 3), path.lineTo(x + 5, 8), path.lineTo(x, 13);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    // Changes the brush and leaves it grey, so anything filled after it needs its own brush.
    auto printer = [&] {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 2, 8, 5));
        p.setBrush(QColor(128, 128, 128));
        p.drawRect(QRectF(1.5, 7, 13, 6));
    };
    switch (n) {
        case 1:
            p.setPen(QPen(QColor(192, 0, 0), 2.5));
            p.drawLine(4, 4, 12, 12);
            p.drawLine(12, 4, 4, 12);
            break;
        case 2:
            p.drawRect(QRectF(3, 3, 1.5, 10));
            triangle(true, 6);
            break;
        case 3:
            triangle(true, 5);
            break;
        case 4:
            triangle(false, 6);
            break;
        case 5:
            triangle(false, 5);
            p.drawRect(QRectF(11.5, 3, 1.5, 10));
            break;
        case 6:
            p.setBrush(QColor(200, 230, 255));
            p.drawRect(QRectF(1.5, 2, 13, 9));
            p.drawLine(8, 11, 8, 14);
            p.drawLine(5, 14, 11, 14);
            break;
        case 7:
            printer();
            break;
        case 8:
            printer();
            // Text is drawn with the pen, so this colours the question mark; the printer beneath
            // is already drawn.
            p.setPen(QPen(QColor(192, 0, 0), 1.5));
            p.setFont(QFont(QStringLiteral("Arial"), 7, QFont::Bold));
            p.drawText(QRectF(6, 0, 10, 10), Qt::AlignCenter, QStringLiteral("?"));
            break;
        case 9: {
            QPainterPath path;
            path.moveTo(8, 2), path.lineTo(13, 8), path.lineTo(3, 8);
            path.closeSubpath();
            p.drawPath(path);
            p.drawRect(QRectF(6.5, 8, 3, 6));
            break;
        }
        case 11:
            p.setPen(QPen(ink, 2.5));
            p.drawLine(8, 3, 8, 13);
            p.drawLine(3, 8, 13, 8);
            break;
        case 12:
            p.setPen(QPen(ink, 2.5));
            p.drawLine(3, 8, 13, 8);
            break;
        case 20:
            p.setBrush(QColor(40, 40, 140));
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4, 2, 8, 5));
            break;
        default:
            break;
    }
    return QIcon(pixmap);
}

// One toolbar entry. The id is the number COMANDO switches on, image is the argument of
// stripImage, and caption is a text key that also gives the tooltip key by adding "_TIP". A true
// separator puts the divider after the button, not before it.
struct Button {
    int id;
    int image;
    const char* caption;
    bool separator;
    bool needsPages;
};

// The preview's twelve buttons, in order.
constexpr Button kButtons[] = {
    {3011, 1, "TERMINAR", true, false},   {3001, 7, "IMPRIMIR", false, false},
    {3002, 8, "IMP_PARCIAL", true, true}, {3021, 20, "PDF", true, false},
    {3003, 2, "PRIMERA", false, true},    {3004, 3, "ANTERIOR", false, true},
    {3005, 4, "SIGUIENTE", false, true},  {3006, 5, "ULTIMA", true, true},
    {3007, 9, "VETE_A", true, true},      {3009, 11, "AMPLIAR", false, false},
    {3010, 12, "REDUCIR", true, false},   {3008, 6, "AJUSTES", true, false},
};

// The least of the number-list question: asked again until the answer parses; nothing when
// cancelled.
std::optional<NumberList> cadenaNumerosLee(QWidget* owner, const std::string& title) {
    // The first question shows just the title; after an answer that does not parse, the prompt
    // becomes the help text and the question is repeated. Only a valid answer or a cancel leaves
    // the loop.
    std::string prompt = title;
    for (;;) {
        const std::optional<std::string> typed = gui::dialogs().inputText(owner, title, prompt, "");
        if (!typed) return std::nullopt;
        const NumberListAnswer answer = numberListAnswer(*typed);
        if (answer.valid) return answer.list;
        prompt = numberListHelp(title);
    }
}

}  // namespace

// Leaves the dialog without toolbar, view or pages; SETUP supplies them. The size set here is
// provisional, since the first showing replaces it.
VVISORDLG::VVISORDLG(QWidget* oOwner) : QDialog(oOwner) {
    setObjectName(QStringLiteral("VVISORDLG"));
    setModal(true);
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowIcon(controls::ICOIMPRE());
    resize(760, 420);
}

VVISORDLG::~VVISORDLG() = default;

// A printer setup given by the caller wins and stays the caller's. Otherwise one is created on
// first need and kept, so later print jobs from this dialog reuse the same object.
JPRINT& VVISORDLG::jprint() {
    if (OJPRINT) return *OJPRINT;
    if (!ownJPrint_) ownJPrint_ = std::make_unique<JPRINT>();
    return *ownJPrint_;
}

// Page numbers are record numbers of the page table, counted from 1; without a table both the
// current page and the count are 0.
int64_t VVISORDLG::paginaActual() const {
    return OHOJAS ? OHOJAS->RECNO() : 0;
}
int64_t VVISORDLG::paginas() const {
    return OHOJAS ? OHOJAS->LASTREC() : 0;
}
QToolBar* VVISORDLG::barra() const {
    return toolbar_;
}

// Finds the action by the number buildToolbar stored in its data. Separators are actions too and
// their missing data reads as 0, so 0 cannot serve as a command number. Gives null before the
// toolbar is built.
QAction* VVISORDLG::boton(int nId) const {
    if (!toolbar_) return nullptr;
    for (QAction* action : toolbar_->actions())
        if (action->data().toInt() == nId) return action;
    return nullptr;
}

void VVISORDLG::buildToolbar() {
    toolbar_ = new QToolBar(this);
    toolbar_->setIconSize(QSize(16, 16));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->addSeparator();
    for (const Button& b : kButtons) {
        QAction* action =
            toolbar_->addAction(stripImage(b.image), gui::toQt(texts::IMPRESION(b.caption)));
        action->setData(b.id);
        action->setToolTip(gui::toQt(texts::IMPRESION(std::string(b.caption) + "_TIP")));
        // The id is copied into the lambda, so each button keeps its own number when it fires
        // later.
        connect(action, &QAction::triggered, this, [this, id = b.id] { MENUCOMMAND(id); });
        if (b.separator) toolbar_->addSeparator();
    }
}

// The order matters: the first page is loaded before the view exists, the toolbar before its
// buttons are disabled, and both widgets before the layout is allowed to run.
void VVISORDLG::SETUP(std::string cTitle, data::JSERVER* oPageTable, JPRINT* oJPrint, bool lTestF,
                      bool lTestR) {
    CTITULO = std::move(cTitle);
    OHOJAS = oPageTable;
    OJPRINT = oJPrint;
    COLOCATEEN(1);
    // No repaint is asked for because OVISOR is still null; the view will find the orders ready at
    // its first paint.
    LEEHOJAACTUAL(false);
    const int64_t n = paginas();
    buildToolbar();
    // With one page or none there is nowhere to go and no part to choose, so paging, go-to and
    // partial printing are disabled. These numbers are all in kButtons, which is why boton's
    // result is used without a null check.
    if (n < 2) {
        for (int id : {3002, 3007, 3003, 3004, 3005, 3006})
            boton(id)->setEnabled(false);
    }
    // The dialog is both the Qt parent, which deletes the view, and the owner from which the view
    // gets its orders. The zero size is replaced by colocaHerramientas.
    OVISOR = new VVISOR(this, this, 1000, 0, 0, 0, 0);
    OVISOR->SITESTF = lTestF;
    OVISOR->SITESTR = lTestR;
    ATAMPAGINA = OJPRINT ? OJPRINT->ATAMDM() : tamanoPagina(nullptr);
    // The view receives the size multiplied by 100: 2100 by 2970 is passed as 210000 by 297000.
    // ATAMPAGINA keeps the unscaled values, which IMPRIMIR hands to the printer.
    OVISOR->SETPAGESIZE(ATAMPAGINA[0] * 100, ATAMPAGINA[1] * 100);
    // Opens the gate in colocaHerramientas, which uses toolbar_ and OVISOR unchecked, so it must
    // come after both are created.
    SIPREPARADO = true;
    OVISOR->show();
    colocaHerramientas();
}

// Lays out by hand, as there is no Qt layout: the toolbar takes its preferred height across the
// top and the view the rest. In a dialog 420 high with a toolbar of 40, the view starts at 40 and
// is 380 high. A resize before SETUP or while minimized is ignored.
void VVISORDLG::colocaHerramientas() {
    if (!SIPREPARADO || isMinimized()) return;
    const int w = width();
    const int h = height();
    const int t = toolbar_->sizeHint().height();
    toolbar_->setGeometry(0, 0, w, t);
    OVISOR->SETNEWSIZE(0, t, w, h - t);
    OVISOR->viewport()->update();
}

void VVISORDLG::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later showings, such as after a hide, keep the size and zoom the user has chosen.
    if (!SIPRIMERAVEZ) return;
    SIPRIMERAVEZ = false;
    // The first showing fills the work area and fits the page's width, at most at 100 %.
    QRect area(0, 0, width(), height());
    // The measured video area is preferred when both sides are positive, then the primary screen's
    // available area; failing both, the dialog keeps its present size.
    if (startup::GVIDEO && startup::GVIDEO->MAXCLX > 0 && startup::GVIDEO->MAXCLY > 0) {
        area = QRect(0, 0, startup::GVIDEO->MAXCLX, startup::GVIDEO->MAXCLY);
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    // The work area holds the window with its frame, scroll bars and all.
    setGeometry(area.marginsRemoved(frameMarginsOf(this)));
    colocaHerramientas();
    // Fitting depends on the size of the view, so the zoom comes after the view has been placed.
    if (OVISOR) OVISOR->ZOOM(4000);
}

void VVISORDLG::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    colocaHerramientas();
}

// Moves the table to a page, with a builder at hand for pages still pending. It leaves AORDENES_
// alone, so the screen changes only once LEEHOJAACTUAL is called. When OBUILDER is null, the cast
// gives the parent window if it can build pages, or null.
void VVISORDLG::COLOCATEEN(int64_t nPage, bool lSilent) {
    if (!OHOJAS) return;
    printing::PageBuilder* builder =
        OBUILDER ? OBUILDER : dynamic_cast<printing::PageBuilder*>(parentWidget());
    printing::COLOCAHOJA(*OHOJAS, nPage, builder, this, lSilent);
}

void VVISORDLG::LEEHOJAACTUAL(bool lRepaint) {
    // A record past the last one, as in an empty table, gives an empty page instead of a read.
    AORDENES_ = OHOJAS && OHOJAS->RECNO() <= OHOJAS->LASTREC() ? printing::LEEHOJA(*OHOJAS)
                                                               : printing::Page();
    const std::string title =
        texts::IMPRESION("TITULO", std::to_string(paginaActual()), std::to_string(paginas()));
    setWindowTitle(gui::toQt(title));
    if (lRepaint && OVISOR) OVISOR->PAGERESET();
}

void VVISORDLG::irA(int64_t nPage) {
    COLOCATEEN(nPage);
    LEEHOJAACTUAL(true);
}

// After a command the keyboard goes back to the view, so its keys work again after a click on the
// toolbar. Closing is the exception, because COMANDO then returns false.
void VVISORDLG::MENUCOMMAND(int nId) {
    if (COMANDO(nId) && OVISOR) OVISOR->setFocus(Qt::OtherFocusReason);
}

// Returns false only for 3011, which closes the dialog; unknown numbers do nothing and return
// true. Previous and next stop at the ends: on page 1, 3004 leaves the page as it is.
bool VVISORDLG::COMANDO(int32_t nCmd) {
    switch (nCmd) {
        case 3001:
            IMPRIMIRTODO();
            break;
        case 3002:
            MENUPARCIAL(3002);
            break;
        case 3003:
            irA(1);
            break;
        case 3004:
            if (paginaActual() > 1) irA(paginaActual() - 1);
            break;
        case 3005:
            if (paginaActual() < paginas()) irA(paginaActual() + 1);
            break;
        case 3006:
            irA(paginas());
            break;
        case 3007:
            PONTEEN();
            break;
        case 3008:
            MENUAJUSTAR(3008);
            break;
        case 3021:
            PDFCREAR();
            break;
        case 3009:
        case 3010:
            if (OVISOR) OVISOR->ZOOM(nCmd);
            break;
        case 3011:
            ENDDIALOG();
            return false;
        case 4001:
        case 4002:
        case 4003:
            MENUAJUSTAR(nCmd);
            break;
        case 5000:
        case 5001:
        case 5002:
            MENUPARCIAL(nCmd);
            break;
        default:
            break;
    }
    return true;
}

namespace {

// A pop-up of three items of section "IMPRESION", a separator before the second and the third.
rt::Value threeItems(const char* first, const char* second, const char* third) {
    return rt::Value::array(
        {texts::IMPRESION(first), "%" + texts::IMPRESION(second), "%" + texts::IMPRESION(third)});
}

}  // namespace

// Serves two steps: 3008 opens the pop-up, and the chosen item comes back through COMANDO as 4001
// to 4003 and goes on to the view's zoom. The items' order is therefore tied to those numbers.
void VVISORDLG::MENUAJUSTAR(int32_t nCmd) {
    if (nCmd == 3008) {
        LANZAMENU(this, threeItems("MN_AJUSTAR_ANCHO", "MN_AJUSTAR_PAGINA", "MN_AJUSTAR_NORMAL"),
                  4001);
        return;
    }
    if (OVISOR) OVISOR->ZOOM(nCmd);
}

// Works as MENUAJUSTAR does: 3002 opens the pop-up, whose items return as 5000, 5001 and 5002 in
// the order listed.
void VVISORDLG::MENUPARCIAL(int32_t nCmd) {
    switch (nCmd) {
        case 3002:
            LANZAMENU(this,
                      threeItems("MN_IMPRIMIR_ACTUAL", "MN_IMPRIMIR_SIGUIENTES",
                                 "MN_IMPRIMIR_DETERMINADAS"),
                      5000);
            break;
        case 5000:
            IMPRIMIRHOJAACTUAL();
            break;
        case 5001:
            IMPRIMIRSIGUIENTES();
            break;
        case 5002:
            IMPRIMIRDETERMINADAS();
            break;
        default:
            break;
    }
}

void VVISORDLG::IMPRIMIRTODO() {
    IMPRIMIR(1, paginas());
}
void VVISORDLG::IMPRIMIRHOJAACTUAL() {
    IMPRIMIR(paginaActual(), paginaActual());
}
void VVISORDLG::IMPRIMIRSIGUIENTES() {
    IMPRIMIR(paginaActual(), paginas());
}

void VVISORDLG::IMPRIMIRDETERMINADAS() {
    const std::vector<int64_t> pages = LISTADETERMINADAS();
    // An empty list means cancelled or no match. It must not reach IMPRIMIR, which would take the
    // empty list as a plain range from 0 to 0.
    if (!pages.empty()) IMPRIMIR(0, 0, pages);
    if (OVISOR) OVISOR->setFocus(Qt::OtherFocusReason);
}

std::vector<int64_t> VVISORDLG::LISTADETERMINADAS() {
    const std::optional<NumberList> list =
        cadenaNumerosLee(this, texts::IMPRESION("TITULO_LISTA_HOJAS"));
    std::vector<int64_t> pages;
    if (!list || list->empty()) return pages;
    // Walks the existing pages and tests each against the list, so the result is ascending,
    // without repeats and within the table. With 3 pages and a list naming 5 and 2, only 2 is
    // returned.
    for (int64_t n = 1; n <= paginas(); ++n)
        if (CADENANUMEROSSIESTA(*list, n)) pages.push_back(n);
    return pages;
}

void VVISORDLG::PONTEEN() {
    // The least of the one-value question: up to 8 characters, read as a number.
    const std::optional<std::string> typed = gui::dialogs().inputText(
        this, texts::IMPRESION("ED_SALTAR_TITULO"), texts::IMPRESION("ED_SALTAR_ROTULO"), "");
    // A cancelled question becomes 0, which the range test below rejects just like a page number
    // beyond the last.
    const int64_t n = typed ? static_cast<int64_t>(rt::val(typed->substr(0, 8))) : 0;
    if (n >= 1 && n <= paginas()) irA(n);
    if (OVISOR) OVISOR->setFocus(Qt::OtherFocusReason);
}

void VVISORDLG::ENDDIALOG() {
    reject();
}

// Prints the range nFrom to nTo, or the pages in aPages when it is not empty, in which case the
// range is ignored. It borrows the table's current record for the job and restores it at the end.
void VVISORDLG::IMPRIMIR(int64_t nFrom, int64_t nTo, const std::vector<int64_t>& aPages) {
    // The view takes no input while the job runs, as paging would move the record being printed.
    // Both exits enable it again.
    if (OVISOR) OVISOR->setEnabled(false);
    JPRINTER printer(this, jprint(), ATAMPAGINA);
    if (printer.LERROR) {
        MUESTRAERROR(this, printer.MENSERROR);
        printer.DESTROY();
        if (OVISOR) OVISOR->setEnabled(true);
        return;
    }
    if (OVISOR) {
        printer.SITESTF = OVISOR->SITESTF;
        printer.SITESTR = OVISOR->SITESTR;
    }
    const int64_t current = paginaActual();
    // With a list, the range becomes positions in it, counted from 1. For pages 2 and 5 it runs
    // from 1 to 2, and i = 2 picks aPages[1], page 5.
    if (!aPages.empty()) {
        nFrom = 1;
        nTo = static_cast<int64_t>(aPages.size());
    }
    printer.OPEN();
    // The progress total is the number of pages, held at 0 for an empty range such as 1 to 0.
    // Printing 4 to 6 gives a total of 3, and page 5 is reported as position 2.
    MENSESPERA(this, "", true, static_cast<int32_t>(std::max<int64_t>(nTo - nFrom + 1, 0)));
    bool ok = true;
    for (int64_t i = nFrom; i <= nTo && ok; ++i) {
        const int64_t page = aPages.empty() ? i : aPages[static_cast<size_t>(i - 1)];
        // Cancelling leaves ok true, so the job ends early without an error message; pages already
        // sent are not withdrawn here.
        if (MENSESPERACANCELADO()) break;
        MENSESPERATEXTO(texts::IMPRESION("ENVIANDO", std::to_string(page)));
        MENSESPERAPOSICION(i - nFrom + 1);
        COLOCATEEN(page, true);
        ok = printing::imprimeHojaActual(printer, *OHOJAS);
    }
    FINMENSESPERA();
    printer.CLOSE();
    // The message is copied before DESTROY, and shown only after the waiting window is gone and
    // the current page is restored.
    const std::string failure = printer.MENSERROR;
    printer.DESTROY();
    COLOCATEEN(current);
    if (!ok) MUESTRAERROR(this, failure);
    if (OVISOR) {
        OVISOR->setEnabled(true);
        OVISOR->setFocus(Qt::OtherFocusReason);
    }
}

// The builder is set before SETUP because SETUP already moves to page 1, which may need building.
// The dialog lives on the stack and exec blocks, so the caller's table and printer setup must last
// until the preview closes.
void installPreviewDialog() {
    printing::setPreviewLauncher([](const printing::PreviewRequest& r) {
        VVISORDLG dialog(r.owner);
        dialog.OBUILDER = r.builder;
        dialog.SETUP(r.title, r.pages, r.jprint, false, false);
        dialog.exec();
    });
}
