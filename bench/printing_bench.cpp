// The printing road's speed: page texts read and written back, a list report's pages drawn on a
// recording canvas and into a PDF file, and the preview's paint of a full page.
//
// Targets: a 200-order round trip at 2,000 pages/s or more; 500 list pages of 150 text orders
// at 1,000 pages/s or more on the recording canvas and within 15 s into a PDF with the memory
// flat (max_rss_mb); a 500-order preview paint at zoom 100 within 20 ms.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/recording_canvas.h"
#include "platform/gui/widgets/painter_canvas.h"
#include "printing/jprinter.h"
#include "printing/widgets/qt_printing.h"
#include "printing/widgets/vvisor.h"

namespace {

const std::string kDot = "\xB7";

// A list report's page: a heading, a frame and `rows` lines of columns.
std::string listPage(int orders, int page) {
    std::string text = "0" + kDot + "70" + kDot + "100" + kDot + "N|9|0|N|N|N" + kDot;
    // The escape \xE1 ends at the "g", which is no hex digit, so it yields a single byte.
    text += "\r\n1" + kDot + "Listado de clientes, p\xE1gina " + std::to_string(page) + kDot + "2" +
            kDot + "0" + kDot + "100" + kDot + "3" + kDot + "C|Arial|12|S|N|N" + kDot + "1" + kDot +
            "0";
    // The heading counts as the first order, so the loop starts at 1: 150 orders are the heading
    // and 149 texts.
    for (int i = 1; i < orders; ++i) {
        // Three texts share a row, filled from left to right: i = 5 gives row 4 + 4 / 3 = 5 and
        // column 1, written as "5.5" and 33.
        const int row = 4 + (i - 1) / 3;
        const int column = (i - 1) % 3;
        text += "\r\n1" + kDot + "Cliente " + std::to_string(page * 1000 + i) + " S.L." + kDot +
                std::to_string(row) + ".5" + kDot + std::to_string(column * 33) + kDot + "32" +
                kDot + (column == 2 ? "1" : "2") + kDot + kDot + "1" + kDot + "0";
    }
    return text;
}

// A page that mixes the order types, for the round trip.
std::string mixedPage(int orders) {
    std::string text = listPage(orders / 2, 1);
    // The second half takes what the integer division leaves, so an odd count still gives `orders`
    // in total. Positions repeat after 60 lines: i = 60 lands on 0.25 again, over the line of i =
    // 0.
    for (int i = 0; i < orders - orders / 2; ++i)
        text += "\r\n3" + kDot + std::to_string(i % 60) + ".25" + kDot + "1" + kDot +
                std::to_string(i % 60) + ".25" + kDot + "99" + kDot + "4294967040" + kDot + "0" +
                kDot + "1" + kDot + "1";
    return text;
}

void BM_PageTextRoundTrip(benchmark::State& state) {
    const std::string page = mixedPage(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ORDENES2MEMO(MEMO2ORDENES(page)));
    // One iteration handles one page, so the reported items per second are pages per second.
    state.SetItemsProcessed(state.iterations());  // pages
}
BENCHMARK(BM_PageTextRoundTrip)->Arg(200);

// A printer whose pages go to a recording canvas emptied at each page.
class RecordingPrinters : public printing::PrinterBackend {
    class Device : public printing::PrinterDevice {
      public:
        printing::DeviceMetrics metrics() const override {
            // At 600 dots per inch, 4960 by 7016 is about 210 by 297 mm, the sheet papers()
            // offers. canvas_ is built with the same 600, so the two must change together.
            return {600, 600, 4960, 7016, 100, 100};
        }
        bool startDoc(std::string_view) override { return true; }
        int startPage() override {
            // Without this the recording would grow through all 500 pages of a job, and memory
            // would weigh on the timing.
            canvas_.clear();
            return 1;
        }
        int endPage() override { return 1; }
        bool endDoc() override { return true; }
        void abortDoc() override {}
        // The device keeps ownership, so the pointer is good only while the device lives.
        gui::Canvas* canvas() override { return &canvas_; }

      private:
        gui::RecordingCanvas canvas_{600};
    };

  public:
    std::string defaultPrinter() override { return "Memoria"; }
    std::string driverName(std::string_view) override { return "mem"; }
    std::string portName(std::string_view) override { return "mem"; }
    // Must be the number of a paper that papers() lists.
    int16_t defaultPaper(std::string_view) override { return 9; }
    std::optional<std::vector<printing::Paper>> papers(std::string_view) override {
        return std::vector<printing::Paper>{{9, "A4", 2100, 2970}};
    }
    std::unique_ptr<printing::PrinterDevice> createDevice(std::string_view,
                                                          const printing::DevMode&) override {
        // Each call makes a new device with an empty canvas of its own, whatever printer or mode
        // is asked for.
        return std::make_unique<Device>();
    }
};

std::vector<std::string> listReport(int pages, int orders) {
    std::vector<std::string> out;
    for (int p = 1; p <= pages; ++p)
        out.push_back(listPage(orders, p));
    return out;
}

void printJob(const std::vector<std::string>& pages) {
    JPRINT jprint;
    // jprint is declared first, so it outlives the printer that is built on it.
    JPRINTER printer(nullptr, jprint, jprint.ATAMDM());
    printer.OPEN();
    for (const std::string& page : pages) {
        printer.OPENPAGE();
        // The text is parsed here, inside the timed loop, so the page rates include reading the
        // orders as well as drawing them.
        printer.IMPRIME(MEMO2ORDENES(page));
        printer.CLOSEPAGE();
    }
    printer.CLOSE();
}

void BM_ListReportToRecordingCanvas(benchmark::State& state) {
    RecordingPrinters printers;
    printing::setPrinters(&printers);
    const std::vector<std::string> pages = listReport(500, 150);
    for (auto _ : state)
        printJob(pages);
    state.SetItemsProcessed(state.iterations() * 500);  // pages
    // The backend is set globally by pointer to a local, so it must be unset before `printers` is
    // destroyed.
    printing::setPrinters(nullptr);
}
BENCHMARK(BM_ListReportToRecordingCanvas)->Unit(benchmark::kMillisecond);

QApplication& application() {
    static int argc = 1;
    static char name[] = "printing_bench";
    static char* argv[] = {name, nullptr};
    // Unlike a fixed setting, this lets the caller's own QT_QPA_PLATFORM win. It must come before
    // the QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

void BM_ListReportToPdf(benchmark::State& state) {
    application();
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "bench_list.pdf";
    printing::PdfPrinters printers(file, 2100, 2970);
    printing::setPrinters(&printers);
    const std::vector<std::string> pages = listReport(500, 150);
    for (auto _ : state)
        printJob(pages);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the peak of the whole process, in kilobytes on Linux. Benchmarks run earlier in
    // the same process count towards it, so filter to this one for a figure of its own.
    state.counters["max_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // The 500 repeats the page count given to listReport and must follow it if that changes.
    state.SetItemsProcessed(state.iterations() * 500);
    printing::setPrinters(nullptr);
    std::filesystem::remove(file);
}
// A single iteration prints one 500-page job, so the time shown is that of one whole PDF.
BENCHMARK(BM_ListReportToPdf)->Unit(benchmark::kSecond)->Iterations(1);

void BM_PreviewPaint(benchmark::State& state) {
    application();
    printing::SinglePageOwner owner;
    // Parsed once before the loop, so only painting is timed. The owner is declared before the
    // view, which holds a pointer to it, and so is destroyed after it.
    owner.page = MEMO2ORDENES(listPage(static_cast<int>(state.range(0)), 1));
    VVISOR view(nullptr, &owner, 1000, 0, 0, 1200, 900);
    view.SITESTF = false;
    view.NZOOM = 100;
    view.SETPAGESIZE(210000, 297000);
    // The image takes the view's own size, read once the zoom and page size are set, and is reused
    // by every iteration.
    QImage image(view.NVISTAANCHO, view.NVISTAALTO, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        // Declared after the painter it draws through, so it is destroyed first; setting up both
        // is part of the measured time.
        gui::PainterCanvas canvas(painter);
        view.paintOn(canvas);
    }
}
BENCHMARK(BM_PreviewPaint)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
