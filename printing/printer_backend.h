#pragma once
// What the printing road needs of the machine's printers, as one interface: the printers and
// their paper lists, a measurement of a printer's page, and a device to print a job on. The
// program installs the CUPS backend (QPrinter); tests install a fake one; until either is
// installed there are no printers.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace printing {}  // namespace printing
namespace gui {
class Canvas;
}  // namespace gui
namespace printing {

// The settings a job is printed with, as the Windows device-mode record holds them.
struct DevMode {
    int16_t copies = 1;
    int16_t orientation = 1;  // 1 portrait, 2 landscape
    int16_t paperSize = 9;    // Windows paper number (9 = A4)
};

// One paper of a driver's list: Windows paper number, name and portrait size in tenths of a
// millimetre.
struct Paper {
    int16_t id = 0;
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
};

// A printer's page in device pixels: resolution, physical size and the offsets of the
// printable area.
struct DeviceMetrics {
    int32_t dpiX = 0;
    int32_t dpiY = 0;
    int32_t physicalWidth = 0;
    int32_t physicalHeight = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

// A device context for one printer: the job, its pages and the canvas to draw them on. Page
// calls answer the platform's results (above 0 is success).
class PrinterDevice {
  public:
    virtual ~PrinterDevice() = default;
    virtual DeviceMetrics metrics() const = 0;
    // Starts a job under the name; false when it cannot start.
    virtual bool startDoc(std::string_view name) = 0;
    virtual int startPage() = 0;
    virtual int endPage() = 0;
    virtual bool endDoc() = 0;
    // Drops the job the spooler holds.
    virtual void abortDoc() = 0;
    // Where the page is drawn; valid between startPage and endPage. Its origin is the corner of
    // the printable area, one unit a device pixel.
    virtual gui::Canvas* canvas() = 0;
};

class PrinterBackend {
  public:
    virtual ~PrinterBackend() = default;
    // The default printer's device name; "" when there is none.
    virtual std::string defaultPrinter() = 0;
    // Driver and port of a printer, for its description "device,driver,port".
    virtual std::string driverName(std::string_view device) = 0;
    virtual std::string portName(std::string_view device) = 0;
    // The printer's default paper number; 9 (A4) when it gives none.
    virtual int16_t defaultPaper(std::string_view device) = 0;
    // The driver's paper list; nothing when the driver gives none (or there is no such
    // printer).
    virtual std::optional<std::vector<Paper>> papers(std::string_view device) = 0;
    // A device context for the printer with those settings; null when none can be made.
    virtual std::unique_ptr<PrinterDevice> createDevice(std::string_view device,
                                                        const DevMode& mode) = 0;
};

// The installed backend; one without printers until something is installed.
PrinterBackend& printers();
// Installs a backend (not owned); nullptr puts the empty one back.
void setPrinters(PrinterBackend* backend);

// Sizes measured on a device: MulDiv(value, 25400, dpi).
int32_t pixelsToMicrometres(int32_t pixels, int32_t dpi);

}  // namespace printing
