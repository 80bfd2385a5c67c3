/*
 * Prints pages through the program's own renderer into a file instead of onto paper. Constructing
 * the printer installs it, the static print drives the renderer, and the drawing lands on a device
 * made here, whose calls run startDoc, then startPage and endPage around each page, then endDoc. A
 * PDF keeps one painter open for the whole document, while a PNG paints each page on a fresh
 * image.
 */
#pragma once
// A printer that prints into a file: every page into one PDF (QPdfWriter), or the first page
// into a PNG picture. It is installed as the machine's only printer ("FILE", A4, 300 dpi, the
// whole sheet printable), so pages go through the printer renderer exactly as on paper.
// Needs a QGuiApplication (fonts).
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/painter_canvas.h"
#include "printing/jprinter.h"
#include "printing/printer_backend.h"

namespace formats {

class FilePrinter : public printing::PrinterBackend {
  public:
    enum class Kind { Pdf, Png };
    static constexpr int kDpi = 300;
    // 210 mm / 25.4 * 300 = 2480.3 and 297 mm / 25.4 * 300 = 3507.9, rounded; a change of kDpi
    // needs both worked out again.
    static constexpr int kWidth = 2480;  // A4 at 300 dpi
    static constexpr int kHeight = 3508;

    // The backend is registered by raw pointer, so the object must stay alive while anything
    // prints; the destructor clears the registration.
    FilePrinter(std::string path, Kind kind) : path_(std::move(path)), kind_(kind) {
        printing::setPrinters(this);
    }
    ~FilePrinter() override { printing::setPrinters(nullptr); }

    std::string defaultPrinter() override { return "FILE"; }
    std::string driverName(std::string_view) override { return "file"; }
    std::string portName(std::string_view) override { return "FILE:"; }
    int16_t defaultPaper(std::string_view) override { return 9; }
    std::optional<std::vector<printing::Paper>> papers(std::string_view) override {
        // The id has to agree with defaultPaper; the size is in tenths of a millimetre.
        return std::vector<printing::Paper>{{9, "A4", 2100, 2970}};
    }
    std::unique_ptr<printing::PrinterDevice> createDevice(std::string_view,
                                                          const printing::DevMode&) override {
        return std::make_unique<Device>(path_, kind_);
    }

    // Draws the pages (page texts) on this printer; "" or the renderer's message.
    static std::string print(const std::vector<std::string>& pages) {
        // Being static, print reaches the device only through the installed backend, so a
        // FilePrinter must exist by now.
        JPRINT printer("FILE");
        JPRINTER renderer(nullptr, printer, printer.ATAMDM());
        if (renderer.LERROR || !renderer.START("sheet")) return renderer.MENSERROR;
        for (const std::string& page : pages) {
            // A page that fails ends the loop, but CLOSE still runs and the renderer's error state
            // decides the result.
            if (!renderer.OPENPAGE()) break;
            renderer.IMPRIME(MEMO2ORDENES(page));
            if (!renderer.CLOSEPAGE()) break;
        }
        renderer.CLOSE();
        return renderer.LERROR ? renderer.MENSERROR : std::string();
    }

  private:
    class Device : public printing::PrinterDevice {
      public:
        Device(std::string path, Kind kind) : path_(std::move(path)), kind_(kind) {}
        printing::DeviceMetrics metrics() const override {
            return {kDpi, kDpi, kWidth, kHeight, 0, 0};
        }
        bool startDoc(std::string_view name) override {
            if (kind_ == Kind::Pdf) {
                pdf_ = std::make_unique<QPdfWriter>(QString::fromStdString(path_));
                pdf_->setTitle(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
                // Resolution, size and margins come before begin, which opens the first page with
                // them.
                pdf_->setResolution(kDpi);
                pdf_->setPageSize(QPageSize(QPageSize::A4));
                pdf_->setPageMargins(QMarginsF(0, 0, 0, 0));
                if (!painter_.begin(pdf_.get())) return false;
            }
            return true;
        }
        int startPage() override {
            if (kind_ == Kind::Pdf) {
                // begin has already opened page one, so three pages call newPage twice.
                if (pages_ > 0 && !pdf_->newPage()) return 0;
            } else {
                image_ = QImage(kWidth, kHeight, QImage::Format_RGB32);
                // A new QImage has uninitialised pixels.
                image_.fill(Qt::white);
                if (!painter_.begin(&image_)) return 0;
            }
            canvas_ = std::make_unique<gui::PainterCanvas>(painter_);
            ++pages_;
            return 1;
        }
        int endPage() override {
            // The canvas was made over painter_, so it goes before the painter ends.
            canvas_.reset();
            if (kind_ == Kind::Png) {
                painter_.end();
                // pages_ already counts this page, so 1 means the first; later ones are painted
                // but not saved.
                if (pages_ == 1 && !image_.save(QString::fromStdString(path_), "PNG")) return 0;
            }
            return 1;
        }
        bool endDoc() override {
            if (kind_ == Kind::Pdf) return painter_.end();
            return true;
        }
        void abortDoc() override {
            canvas_.reset();
            // A PNG's painter is active only within a page, so an abort between pages finds
            // nothing to end.
            if (painter_.isActive()) painter_.end();
        }
        gui::Canvas* canvas() override { return canvas_.get(); }

      private:
        std::string path_;
        Kind kind_;
        // Members are destroyed in reverse order: the canvas, then the painter, then the image and
        // PDF writer it may still be painting on.
        std::unique_ptr<QPdfWriter> pdf_;
        QImage image_;
        QPainter painter_;
        std::unique_ptr<gui::PainterCanvas> canvas_;
        int pages_ = 0;
    };

    std::string path_;
    Kind kind_;
};

}  // namespace formats
