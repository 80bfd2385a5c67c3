/*
 * Keeps the choice of a printer and derives the page size from it. choose() fills the names and
 * the default paper from the installed backend, and SETUP changes them through a dialog. The sizes
 * are worked out anew at each call: ATAMDM takes the reductions off ATAMDM0, which tries the
 * driver's paper list, then a measured device, then A4. With no backend installed NoPrinters
 * answers, so callers of printers() need no null check.
 */
#include "printing/jprint.h"

#include "common/arrays.h"
#include "common/services.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/muldiv.h"
#include "platform/runtime/strings.h"
#include "startup/pargen.h"

namespace printing {

namespace {

// No printers at all: every size falls back to A4 and no job can start.
class NoPrinters : public PrinterBackend {
  public:
    std::string defaultPrinter() override { return {}; }
    std::string driverName(std::string_view) override { return {}; }
    std::string portName(std::string_view) override { return {}; }
    int16_t defaultPaper(std::string_view) override { return 9; }
    std::optional<std::vector<Paper>> papers(std::string_view) override { return std::nullopt; }
    std::unique_ptr<PrinterDevice> createDevice(std::string_view, const DevMode&) override {
        return nullptr;
    }
};

PrinterBackend* installed = nullptr;
const common::ResetRegistration resetPrinters([] { installed = nullptr; });

}  // namespace

PrinterBackend& printers() {
    static NoPrinters none;
    return installed ? *installed : none;
}

// The backend is borrowed and must live as long as it is installed, since printers() hands out a
// reference to it.
void setPrinters(PrinterBackend* backend) {
    installed = backend;
}

int32_t pixelsToMicrometres(int32_t pixels, int32_t dpi) {
    // 25400 micrometres make an inch: 150 pixels at 300 dpi give 12700.
    return rt::mulDiv(pixels, 25400, dpi);
}

}  // namespace printing

using printing::PageSize;

JPRINT::JPRINT() {
    choose(printing::printers().defaultPrinter());
}

JPRINT::JPRINT(std::string_view cNombre) {
    // Only the first part is kept; choose() looks the driver and port up again.
    const std::vector<std::string> parts = ADIVPALABRAS(cNombre, ",");
    choose(parts.empty() ? std::string() : parts.front());
}

void JPRINT::choose(std::string_view device) {
    printing::PrinterBackend& backend = printing::printers();
    device_ = std::string(device);
    driver_ = device_.empty() ? std::string() : backend.driverName(device_);
    port_ = device_.empty() ? std::string() : backend.portName(device_);
    // Choosing a printer replaces the paper but leaves copies and orientation as they were.
    devMode_.paperSize = device_.empty() ? 9 : backend.defaultPaper(device_);
}

void JPRINT::ORIENTATION(int32_t nOrientation) {
    devMode_.orientation = static_cast<int16_t>(nOrientation);
    // ATAMDM2 and ATAMDM1 turn the page by this copy, so an orientation written through GETDEVMODE
    // does not reach them.
    orientationCopy_ = nOrientation;
}

std::string JPRINT::CNOMBREPAPEL() const {
    if (device_.empty()) return {};
    const auto papers = printing::printers().papers(device_);
    if (!papers) return {};
    for (const printing::Paper& paper : *papers)
        if (paper.id == devMode_.paperSize) return paper.name;
    return {};
}

std::optional<PageSize> JPRINT::ATAMDM2() const {
    if (device_.empty()) return std::nullopt;
    const auto papers = printing::printers().papers(device_);
    if (!papers) return std::nullopt;
    for (const printing::Paper& paper : *papers) {
        if (paper.id != devMode_.paperSize) continue;
        // Any orientation but 1 swaps the sides: 2100 by 2970 becomes 2970 by 2100.
        if (orientationCopy_ == 1) return PageSize{paper.width, paper.height};
        return PageSize{paper.height, paper.width};
    }
    return std::nullopt;
}

PageSize JPRINT::ATAMDM1() const {
    if (auto size = ATAMDM2()) return *size;
    return orientationCopy_ == 1 ? PageSize{2100, 2970} : PageSize{2970, 2100};
}

PageSize JPRINT::ATAMDM0() const {
    if (auto size = ATAMDM2()) return *size;
    if (!device_.empty()) {
        // The device receives paper and orientation in devMode_, so the measured sides are not
        // swapped here. It lives only for this block.
        if (auto device = printing::printers().createDevice(device_, devMode_)) {
            const printing::DeviceMetrics m = device->metrics();
            using printing::pixelsToMicrometres;
            // Each offset is subtracted once; the result is rounded to 100 micrometres.
            const int32_t width = pixelsToMicrometres(m.physicalWidth, m.dpiX) -
                                  pixelsToMicrometres(m.offsetX, m.dpiX);
            const int32_t height = pixelsToMicrometres(m.physicalHeight, m.dpiY) -
                                   pixelsToMicrometres(m.offsetY, m.dpiY);
            const PageSize size{rt::mulDiv(width, 1, 100), rt::mulDiv(height, 1, 100)};
            // A side of zero counts as no measurement and falls through to A4.
            if (size[0] != 0 && size[1] != 0) return size;
        }
    }
    return ATAMDM1();
}

PageSize JPRINT::ATAMDM() const {
    PageSize size = ATAMDM0();
    const int32_t width = startup::GAJIMPANCHO;
    const int32_t height = startup::GAJIMPALTO;
    // A reduction as large as the side is ignored, so none brings a side down to zero: 50 off 2100
    // gives 2050, while 2100 off 2100 changes nothing.
    if (width != 0 && width < size[0]) size[0] -= width;
    if (height != 0 && height < size[1]) size[1] -= height;
    return size;
}

bool JPRINT::SETUP(QWidget* owner) {
    gui::PrinterSetup setup;
    setup.device = device_;
    setup.copies = devMode_.copies;
    setup.orientation = devMode_.orientation;
    setup.paperSize = devMode_.paperSize;
    if (!gui::dialogs().printerSetup(owner, setup)) return false;
    // choose() has to come before the paper is stored, because it overwrites paperSize with the
    // new printer's default.
    if (setup.device != device_) choose(setup.device);
    devMode_.copies = static_cast<int16_t>(setup.copies);
    ORIENTATION(setup.orientation);
    devMode_.paperSize = static_cast<int16_t>(setup.paperSize);
    return true;
}

PageSize tamanoPagina(const JPRINT* oJPrint) {
    if (oJPrint) return oJPrint->ATAMDM();
    return JPRINT().ATAMDM();
}
