#pragma once
// The machine's side of printing: CUPS printers through QPrinter (high resolution, origin at
// the printable area's corner), PDF files through the same renderer, the installed fonts, and
// pictures decoded by Qt's image readers.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "printing/bitmap_helpers.h"
#include "printing/jprint.h"
#include "printing/printer_backend.h"
#include "printing/render_core.h"

class QPdfWriter;
class QPrinter;

namespace printing {

// A device over a QPrinter: the job is the painter's life, the pages its newPage calls.
std::unique_ptr<PrinterDevice> makeQPrinterDevice(std::unique_ptr<QPrinter> printer);
// The same over a PDF file: pages of the given size (tenths of a millimetre), no margins, at
// the writer's resolution.
std::unique_ptr<PrinterDevice> makePdfWriterDevice(std::unique_ptr<QPdfWriter> writer,
                                                   PageSize size);

// The printers CUPS knows.
class QtPrinters : public PrinterBackend {
  public:
    std::string defaultPrinter() override;
    std::string driverName(std::string_view device) override;
    std::string portName(std::string_view device) override;
    int16_t defaultPaper(std::string_view device) override;
    std::optional<std::vector<Paper>> papers(std::string_view device) override;
    std::unique_ptr<PrinterDevice> createDevice(std::string_view device,
                                                const DevMode& mode) override;
};

// One printer, "PDF", that writes every job to a PDF file (a native path) of the given page size
// (tenths of a millimetre, portrait as given).
class PdfPrinters : public PrinterBackend {
  public:
    PdfPrinters(std::filesystem::path file, int32_t width, int32_t height);
    std::string defaultPrinter() override { return "PDF"; }
    std::string driverName(std::string_view) override { return "pdf"; }
    std::string portName(std::string_view) override { return file_.string(); }
    int16_t defaultPaper(std::string_view) override { return 256; }
    std::optional<std::vector<Paper>> papers(std::string_view) override;
    std::unique_ptr<PrinterDevice> createDevice(std::string_view device,
                                                const DevMode& mode) override;

  private:
    std::filesystem::path file_;
    int32_t width_;
    int32_t height_;
};

// The faces the machine has (a Windows face counts when its stand-in is installed).
class QtFaces : public FaceList {
  public:
    bool exists(std::string_view cFace) override;
    std::string anyFace() override;
};

// Every picture through Qt's image readers: BMP in all its forms (core header, RLE), PNG, JPG,
// TIF, TGA and the others they know.
class QtImageLibrary : public ImageLibrary {
  public:
    gui::ImagePtr decode(std::string_view bytes) override;
};

// Each page as the preview control draws it at the zoom, the whole page in view with the
// surround around it; the page size in tenths of a millimetre.
std::vector<QImage> previewImages(const std::vector<std::string>& aPages, int nZoom, int32_t nWidth,
                                  int32_t nHeight);

// Installs the CUPS printers, the machine's faces and Qt's image readers for the process.
void installQtPrinting();

}  // namespace printing
