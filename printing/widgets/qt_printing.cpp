/*
 * Carries print jobs to a QPrinter or QPdfWriter, lists printers and papers, decodes pictures and
 * renders preview pages to images. A backend's createDevice configures a Qt device and wraps it in
 * a PagedDevice, whose startDoc opens a painter and makes the canvas that draws through it. Then
 * come startPage, drawing on canvas() and endPage for each page, and last endDoc or abortDoc.
 * installQtPrinting hands static instances of the backend, the faces and the image library to the
 * rest of the program.
 */
#include "printing/widgets/qt_printing.h"

#include <QImage>
#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstring>

#include "common/widgets/fonts.h"
#include "platform/gui/widgets/painter_canvas.h"
#include "platform/gui/widgets/text.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"
#include "printing/widgets/vvisor.h"

namespace printing {

namespace {

// A job on a paged device: the job is the painter's life, the pages its newPage calls.
class PagedDevice : public PrinterDevice {
  public:
    bool startDoc(std::string_view name) override {
        // The name goes in before begin, because QPrinter refuses a new document name once it is
        // active. If begin fails there is no new canvas and no job.
        named(name);
        if (!painter_.begin(&device())) return false;
        canvas_ = std::make_unique<gui::PainterCanvas>(painter_);
        firstPage_ = true;
        return true;
    }
    // The painter's begin has already opened the first page, so the first call must not add
    // another: three startPage calls make two newPage calls. Returns 1 on success, 0 when no job
    // is open or the device refuses the page.
    int startPage() override {
        if (!painter_.isActive()) return 0;
        if (!firstPage_ && !device().newPage()) return 0;
        firstPage_ = false;
        return 1;
    }
    int endPage() override { return painter_.isActive() ? 1 : 0; }
    // The canvas draws through the painter, so it is dropped first. With no job open this returns
    // false and ends nothing, which lets the subclass destructors call it after a job has already
    // finished.
    bool endDoc() override {
        canvas_.reset();
        return painter_.isActive() && painter_.end();
    }
    void abortDoc() override {
        // The device hears of the abort before the painter ends, since ending the painter is what
        // normally completes a job. The PDF writer keeps the empty hook, so there an aborted job
        // simply ends.
        aborted();
        canvas_.reset();
        if (painter_.isActive()) painter_.end();
    }
    gui::Canvas* canvas() override { return canvas_.get(); }

  protected:
    // Subclasses end an open job in their destructors, while their device still lives.
    ~PagedDevice() override = default;
    virtual QPagedPaintDevice& device() = 0;
    virtual void named(std::string_view) {}
    virtual void aborted() {}

  private:
    QPainter painter_;
    // Holds a reference to painter_ for the length of a job; outside one it is null, and so is
    // what canvas() returns.
    std::unique_ptr<gui::PainterCanvas> canvas_;
    bool firstPage_ = true;
};

class QPrinterDevice final : public PagedDevice {
  public:
    explicit QPrinterDevice(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {}
    ~QPrinterDevice() override { endDoc(); }

    DeviceMetrics metrics() const override {
        const QRect paper = printer_->paperRect(QPrinter::DevicePixel).toRect();
        const QRect page = printer_->pageRect(QPrinter::DevicePixel).toRect();
        // The last two values are the distance from the paper's corner to the corner of the
        // printable area, in device pixels; a page that fills the paper gives 0 and 0.
        return {printer_->resolution(), printer_->resolution(),     paper.width(),
                paper.height(),         page.left() - paper.left(), page.top() - paper.top()};
    }

  protected:
    QPagedPaintDevice& device() override { return *printer_; }
    void named(std::string_view name) override { printer_->setDocName(gui::toQt(name)); }
    void aborted() override { printer_->abort(); }

  private:
    std::unique_ptr<QPrinter> printer_;
};

class PdfWriterDevice final : public PagedDevice {
  public:
    PdfWriterDevice(std::unique_ptr<QPdfWriter> writer, PageSize size)
        : writer_(std::move(writer)), size_(size) {
        // Sizes arrive in tenths of a millimetre, so 2100 becomes 210.0. ExactMatch keeps the
        // given size instead of taking a nearby standard one.
        writer_->setPageSize(QPageSize(QSizeF(size[0] / 10.0, size[1] / 10.0),
                                       QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        writer_->setPageMargins(QMarginsF(0, 0, 0, 0));
    }
    ~PdfWriterDevice() override { endDoc(); }

    DeviceMetrics metrics() const override {
        const int dpi = writer_->resolution();
        // An inch is 254 tenths of a millimetre: 2100 at 1200 dpi is 9921.26, and adding 0.5
        // before the cast rounds to the nearest pixel, 9921.
        const int w = static_cast<int>(size_[0] / 254.0 * dpi + 0.5);
        const int h = static_cast<int>(size_[1] / 254.0 * dpi + 0.5);
        return {dpi, dpi, w, h, 0, 0};
    }

  protected:
    QPagedPaintDevice& device() override { return *writer_; }

  private:
    std::unique_ptr<QPdfWriter> writer_;
    PageSize size_;
};

// An unknown name yields a null QPrinterInfo, which each caller tests before reading anything from
// it.
QPrinterInfo findPrinter(std::string_view device) {
    return QPrinterInfo::printerInfo(gui::toQt(device));
}

// Orientation 1 is portrait and every other value landscape. A paper number that Qt cannot map
// comes back as Custom, and the printer then keeps the size it had.
void applyMode(QPrinter& printer, const DevMode& mode) {
    printer.setCopyCount(mode.copies);
    printer.setPageOrientation(mode.orientation == 1 ? QPageLayout::Portrait
                                                     : QPageLayout::Landscape);
    const QPageSize::PageSizeId id = QPageSize::id(mode.paperSize);
    if (id != QPageSize::Custom) printer.setPageSize(QPageSize(id));
}

}  // namespace

std::unique_ptr<PrinterDevice> makeQPrinterDevice(std::unique_ptr<QPrinter> printer) {
    return std::make_unique<QPrinterDevice>(std::move(printer));
}

std::unique_ptr<PrinterDevice> makePdfWriterDevice(std::unique_ptr<QPdfWriter> writer,
                                                   PageSize size) {
    return std::make_unique<PdfWriterDevice>(std::move(writer), size);
}

std::string QtPrinters::defaultPrinter() {
    return gui::fromQt(QPrinterInfo::defaultPrinterName());
}

std::string QtPrinters::driverName(std::string_view device) {
    const QPrinterInfo info = findPrinter(device);
    return info.isNull() ? std::string() : gui::fromQt(info.makeAndModel());
}

std::string QtPrinters::portName(std::string_view device) {
    const QPrinterInfo info = findPrinter(device);
    return info.isNull() ? std::string() : gui::fromQt(info.location());
}

// Falls back to 9, the Windows number of A4, both for an unknown printer and for a default paper
// that has no Windows number.
int16_t QtPrinters::defaultPaper(std::string_view device) {
    const QPrinterInfo info = findPrinter(device);
    if (info.isNull()) return 9;
    const int id = QPageSize::windowsId(info.defaultPageSize().id());
    return id > 0 ? static_cast<int16_t>(id) : 9;
}

// No value means that the printer is unknown, while a known one may still give an empty list.
// Sizes are rounded to tenths of a millimetre: 215.9 mm becomes 2159.
std::optional<std::vector<Paper>> QtPrinters::papers(std::string_view device) {
    const QPrinterInfo info = findPrinter(device);
    if (info.isNull()) return std::nullopt;
    std::vector<Paper> list;
    for (const QPageSize& size : info.supportedPageSizes()) {
        const int id = QPageSize::windowsId(size.id());
        if (id <= 0) continue;  // a paper Windows has no number for cannot be chosen by one
        const QSizeF mm = size.size(QPageSize::Millimeter);
        list.push_back({static_cast<int16_t>(id), gui::fromQt(size.name()),
                        static_cast<int32_t>(std::lround(mm.width() * 10)),
                        static_cast<int32_t>(std::lround(mm.height() * 10))});
    }
    return list;
}

std::unique_ptr<PrinterDevice> QtPrinters::createDevice(std::string_view device,
                                                        const DevMode& mode) {
    const QPrinterInfo info = findPrinter(device);
    if (info.isNull()) return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!printer->isValid()) return nullptr;
    // The mode is applied before the layout is read, because the minimum margins must be those of
    // the paper and orientation chosen here.
    applyMode(*printer, mode);
    // Positions count from the corner of the printable area that the printer's own description
    // gives, with no margin of ours: QPrinter's default margins would shift every page and cut
    // its right and bottom edges.
    const QPageLayout layout = printer->pageLayout();
    printer->setPageMargins(layout.minimumMargins(), layout.units());
    return makeQPrinterDevice(std::move(printer));
}

PdfPrinters::PdfPrinters(std::filesystem::path file, int32_t width, int32_t height)
    : file_(std::move(file)), width_(width), height_(height) {}

std::optional<std::vector<Paper>> PdfPrinters::papers(std::string_view) {
    // The number 256 is the one defaultPaper returns, so the only paper listed is also the
    // default.
    return std::vector<Paper>{{256, "PDF", width_, height_}};
}

std::unique_ptr<PrinterDevice> PdfPrinters::createDevice(std::string_view, const DevMode& mode) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(file_.string()));
    // The page size comes from the constructor, so only the orientation and the copies of the mode
    // count here. A width of 2100 becomes 210 mm, and FuzzyMatch lets a size close to a standard
    // one be taken as that one.
    const QSizeF size(width_ / 10.0, height_ / 10.0);
    printer->setPageSize(QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
    printer->setPageOrientation(mode.orientation == 1 ? QPageLayout::Portrait
                                                      : QPageLayout::Landscape);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));
    printer->setCopyCount(mode.copies);
    return makeQPrinterDevice(std::move(printer));
}

bool QtFaces::exists(std::string_view cFace) {
    return SIEXISTEFUENTE(cFace);
}
std::string QtFaces::anyFace() {
    return DAMEUNAFUENTECUALQUIERA();
}

gui::ImagePtr QtImageLibrary::decode(std::string_view bytes) {
    // A page may name a PNG with a ".BMP" name: the bytes decide, not the extension.
    const QImage read = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                                         static_cast<int>(bytes.size()));
    if (read.isNull()) return nullptr;
    // One known format, 32-bit ARGB with alpha not premultiplied, lets whole rows be copied. The
    // result is packed, top row first, with exactly width pixels to a row.
    const QImage argb = read.convertToFormat(QImage::Format_ARGB32);
    auto image = std::make_shared<gui::Image>();
    image->width = argb.width();
    image->height = argb.height();
    image->argb.resize(static_cast<size_t>(argb.width()) * argb.height());
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(&image->argb[static_cast<size_t>(y) * argb.width()], argb.constScanLine(y),
                    sizeof(uint32_t) * argb.width());
    return image;
}

std::vector<QImage> previewImages(const std::vector<std::string>& aPages, int nZoom, int32_t nWidth,
                                  int32_t nHeight) {
    SinglePageOwner owner;
    VVISOR view(nullptr, &owner, 1000, 0, 0, 100, 100);
    view.SITESTF = false;
    // The zoom is set before SETPAGESIZE, which works out the page's pixels from it. Tenths of a
    // millimetre times 100 are micrometres, the unit the control expects.
    view.NZOOM = nZoom;
    view.SETPAGESIZE(nWidth * 100, nHeight * 100);
    // measureView took the scroll bar's extent off the width, so the difference gives it back.
    // Adding it and 16 makes the view 16 pixels larger than the page each way, which centres the
    // page with 8 pixels of surround on every side.
    const int bar = view.width() - view.NVISTAANCHO;
    view.SETNEWSIZE(0, 0, view.NANCHOPIX + bar + 16, view.NALTOPIX + bar + 16);
    std::vector<QImage> images;
    for (const std::string& text : aPages) {
        // Each paintOn asks the owner for its orders afresh, so replacing the owner's page is
        // enough to draw the next one with the same view.
        owner.page = MEMO2ORDENES(text);
        QImage image(view.NVISTAANCHO, view.NVISTAALTO, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        gui::PainterCanvas canvas(painter);
        view.paintOn(canvas);
        // The painter has to let go of the image before the image is moved into the list.
        painter.end();
        images.push_back(std::move(image));
    }
    return images;
}

void installQtPrinting() {
    // The setters receive plain pointers, so the objects are static and outlive every job; a
    // second call passes the same ones.
    static QtPrinters printers;
    static QtFaces faces;
    static QtImageLibrary images;
    setPrinters(&printers);
    setFaces(&faces);
    setImageLibrary(&images);
}

}  // namespace printing
