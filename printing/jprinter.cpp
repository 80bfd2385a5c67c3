/*
 * Runs a print job on one device and supplies the measures that the inherited drawing code works
 * with. The constructor creates the device and reads its resolution; OPEN starts the job, and each
 * page goes through OPENPAGE, IMPRIME and CLOSEPAGE until STOP ends it. LDEVICE, LPAGE and
 * jobOpen_ carry the state between these calls: a page that fails to open or close clears LDEVICE,
 * which makes STOP abort the job. Positions are in micrometres and become pixels in small
 * overrides such as posX.
 */
#include "printing/jprinter.h"

#include <cmath>
#include <ctime>

#include "common/info_bag.h"
#include "common/texts.h"
#include "platform/runtime/strings.h"
#include "printing/units.h"

namespace {

int32_t whole(double v) {
    // Converting an infinite or NaN double to int32_t is undefined, so those become 0; 12.9 gives
    // 12 and -12.9 gives -12.
    return std::isfinite(v) ? static_cast<int32_t>(std::trunc(v)) : 0;
}

}  // namespace

JPRINTER::JPRINTER(QWidget* /*oOwner*/, const JPRINT& oJPrint, printing::PageSize aSize) {
    CDEVNAME = oJPrint.CDEVICE();
    if (!CDEVNAME.empty())
        device_ = printing::printers().createDevice(CDEVNAME, oJPrint.GETDEVMODE());
    if (device_) {
        // Set before the call, because READDEVPAR returns at once while LDEVICE is false.
        LDEVICE = true;
        READDEVPAR();
    } else {
        LERROR = true;
        MENSERROR = common::texts::IMPRESION("ERROR_INICIO", CDEVNAME);
    }
    NPW = aSize[0] * 100;
    NPH = aSize[1] * 100;
}

JPRINTER::~JPRINTER() {
    DESTROY();
}

void JPRINTER::READDEVPAR() {
    if (!LDEVICE || !device_) return;
    const printing::DeviceMetrics m = device_->metrics();
    NDPIX = m.dpiX;
    NDPIY = m.dpiY;
    NDHS = printing::pixelsToMicrometres(m.physicalWidth, NDPIX);
    NDVS = printing::pixelsToMicrometres(m.physicalHeight, NDPIY);
    NOFFX = printing::pixelsToMicrometres(m.offsetX, NDPIX);
    NOFFY = printing::pixelsToMicrometres(m.offsetY, NDPIY);
    // The margins start again at zero, so SETMARG has to follow this call, not precede it.
    NLMARG = NTMARG = NBMARG = NRMARG = 0;
}

std::string JPRINTER::jobNameAt(std::string_view cDocument, int64_t nNow) {
    if (!rt::allTrim(cDocument).empty()) return std::string(cDocument);
    const auto now = static_cast<std::time_t>(nNow);
    std::tm local{};
    localtime_r(&now, &local);
    char name[32];
    std::strftime(name, sizeof name, "QUB_%Y%m%d_%H%M%S", &local);
    return name;
}

bool JPRINTER::OPEN() {
    return START(jobNameAt(GINFO.POP("DOCUMENTO"), static_cast<int64_t>(std::time(nullptr))));
}

bool JPRINTER::START(std::string_view cJob) {
    if (!LDEVICE || !device_) return false;
    jobOpen_ = device_->startDoc(rt::allTrim(cJob));
    return jobOpen_;
}

bool JPRINTER::OPENPAGE() {
    if (!device_ || device_->startPage() <= 0) {
        LERROR = true;
        MENSERROR = "Error abriendo la p\xE1gina actual";
        LDEVICE = LPAGE = false;
        return false;
    }
    LPAGE = true;
    return true;
}

bool JPRINTER::CLOSEPAGE() {
    bool ok = true;
    if (!device_ || device_->endPage() <= 0) {
        MENSERROR = "Error cerrando la p\xE1gina actual";
        LERROR = true;
        LDEVICE = false;
        ok = false;
    }
    // Cleared after a failure too, so STOP does not close the same page twice.
    LPAGE = false;
    return ok;
}

bool JPRINTER::STOP() {
    if (!device_ || !jobOpen_) return false;
    // Cleared first, so that a second STOP, or the destructor after an explicit one, does not end
    // the job again.
    jobOpen_ = false;
    if (LDEVICE) {
        if (LPAGE) CLOSEPAGE();
        // Asked again because CLOSEPAGE may just have cleared it; the job is then aborted below.
        if (LDEVICE) return device_->endDoc();
    }
    // The device failed inside the job: the spooler must not keep a half job.
    device_->abortDoc();
    return false;
}

void JPRINTER::DESTROY() {
    // The job is ended through device_, so this must precede the reset.
    if (jobOpen_) STOP();
    device_.reset();
    LDEVICE = LPAGE = false;
    CLOSEFONTS();
    CLOSEIMAGES();
}

JPRINTER& JPRINTER::IMPRIME(const printing::Page& aOrdenes) {
    drawPage(aOrdenes);
    return *this;
}

void JPRINTER::SETMARG(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom) {
    // The unprintable offset comes off: 10000 with NOFFX at 4233 leaves 5767. Right and bottom are
    // stored as given.
    NLMARG = nLeft - NOFFX;
    NTMARG = nTop - NOFFY;
    NRMARG = nRight;
    NBMARG = nBottom;
}

int32_t JPRINTER::LEN2PIX(int32_t n, bool lHoriz) const {
    return lHoriz ? PRTL2PIX(n + NLMARG, NDPIX) : PRTL2PIX(n + NTMARG, NDPIY);
}

int32_t JPRINTER::gridX(double nColumn) {
    // NCOLW counts hundredths of a micrometre: 350000 at column 2 gives 7000. The margin taken off
    // here is added back by posX.
    return whole(NCOLW * nColumn / 100.0) - NLMARG;
}
int32_t JPRINTER::gridY(double nRow) {
    return whole(NROWH * nRow / 100.0) + NTMARG;
}

gui::Canvas* JPRINTER::canvas() {
    return device_ ? device_->canvas() : nullptr;
}
int32_t JPRINTER::posX(int32_t x) {
    return PRTL2PIX(x + NLMARG, NDPIX);
}
int32_t JPRINTER::posY(int32_t y) {
    return PRTL2PIX(y + NTMARG, NDPIY);
}
int32_t JPRINTER::lenX(int32_t w) {
    return PRTL2PIX(w, NDPIX);
}
int32_t JPRINTER::lenY(int32_t h) {
    return PRTL2PIX(h, NDPIY);
}
int32_t JPRINTER::micX(int32_t px) {
    return rt::mulDiv(px, 25400, NDPIX);
}
int32_t JPRINTER::micY(int32_t px) {
    return rt::mulDiv(px, 25400, NDPIY);
}
int32_t JPRINTER::fontPixels(int32_t nPoints) {
    return PRTW2PIX(nPoints * 10, NDPIY);
}
int32_t JPRINTER::filledWidth(int32_t nWidth) {
    return PRTW2PIX(nWidth, NDPIX);
}

void JPRINTER::drawTestGrid() {
    const bool frames = SITESTR;
    const int32_t margin = NLMARG;
    // SITESTR and NLMARG are members that other drawing uses too; both are put back at the end, so
    // no return may come in between.
    SITESTR = false;
    NLMARG = -NLMARG;
    drawGridLines();
    // The numbers need a column width to measure against; a zero grid has none.
    if (NCOLW > 0) {
        const double d = TAM("1") * 100.0 / NCOLW;
        CLDEFTEXTO text;
        text.DANCHO = d;
        text.NCOLOR = gui::rgb(128, 0, 0);
        text.NMAXFILAS = 1;
        text.NALINEACION = 0;
        for (int32_t k = 3; k <= NROWS - 1; ++k) {
            text.CTEXTO = std::to_string(k % 10);
            text.DFILA = k + 0.5;
            text.DCOLUMNA = 2;
            drawText(text);
            if (k % 10 == 0) {
                text.CTEXTO = std::to_string(k / 10);
                text.DCOLUMNA = 1.2;
                drawText(text);
            }
        }
        for (int32_t l = 3; l <= NCOLS - 1; ++l) {
            text.CTEXTO = std::to_string(l % 10);
            // Set on each turn, since the tens digit below moves it to 1.2.
            text.DFILA = 2;
            // Centres the digit on its column line: for column 10 and a d of 0.5 it starts at
            // 9.75.
            text.DCOLUMNA = l - d / 2;
            drawText(text);
            if (l % 10 == 0) {
                text.CTEXTO = std::to_string(l / 10);
                text.DFILA = 1.2;
                drawText(text);
            }
        }
    }
    NLMARG = margin;
    SITESTR = frames;
}
