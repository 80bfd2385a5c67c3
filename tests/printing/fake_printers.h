/*
 * Lets printing code run without a printer. A FakePrinters object registers itself with
 * setPrinters for as long as it lives; the test fills its printers map, and createDevice returns
 * devices that record into its single log. The log can be read after a device is gone, but the
 * backend must outlive its devices, which hold a reference to it.
 */
#pragma once
// A printer backend of printers that exist only in the test: paper lists, measured pages and
// devices that draw on a recording canvas and write down the job's calls.
#include <map>
#include <string>
#include <vector>

#include "platform/gui/recording_canvas.h"
#include "printing/printer_backend.h"

namespace printing::testing {

struct FakePrinter {
    std::string driver = "winspool";
    std::string port = "LPT1:";
    int16_t defaultPaper = 9;
    // Without a value there is no paper list at all, the same answer as for an unknown printer.
    std::optional<std::vector<Paper>> papers;
    // At 600 dpi, 4960 by 7016 pixels is an A4 page: 4960 / 600 * 25.4 is about 210 mm.
    DeviceMetrics metrics{600, 600, 4960, 7016, 100, 100};
    bool canCreate = true;
    // Counting starts at 1, so the default 0 never fails.
    int failStartPageAt = 0;  // the n-th startPage answers 0
    int failEndPageAt = 0;
};

// What happened on the devices, in order: "start NAME", "page", "endpage", "end", "abort".
struct JobLog {
    std::vector<std::string> calls;
    gui::RecordingCanvas canvas{600};
};

class FakeDevice : public PrinterDevice {
  public:
    // The printer is copied, so later edits to the map do not affect an open device.
    FakeDevice(const FakePrinter& p, JobLog& log) : printer_(p), log_(log) {}
    DeviceMetrics metrics() const override { return printer_.metrics; }
    bool startDoc(std::string_view name) override {
        log_.calls.push_back("start " + std::string(name));
        return true;
    }
    int startPage() override {
        log_.calls.push_back("page");
        // The failing call is logged as well, and only that one fails: with 2, the third succeeds
        // again.
        return ++pages_ == printer_.failStartPageAt ? 0 : 1;
    }
    int endPage() override {
        log_.calls.push_back("endpage");
        return ++ends_ == printer_.failEndPageAt ? 0 : 1;
    }
    bool endDoc() override {
        log_.calls.push_back("end");
        return true;
    }
    void abortDoc() override { log_.calls.push_back("abort"); }
    gui::Canvas* canvas() override { return &log_.canvas; }

  private:
    FakePrinter printer_;
    JobLog& log_;
    int pages_ = 0;
    int ends_ = 0;
};

class FakePrinters : public PrinterBackend {
  public:
    FakePrinters() { setPrinters(this); }
    ~FakePrinters() override { setPrinters(nullptr); }

    std::map<std::string, FakePrinter> printers;
    std::string defaultName;
    JobLog log;

    std::string defaultPrinter() override { return defaultName; }
    std::string driverName(std::string_view d) override { return find(d) ? find(d)->driver : ""; }
    std::string portName(std::string_view d) override { return find(d) ? find(d)->port : ""; }
    int16_t defaultPaper(std::string_view d) override {
        return find(d) ? find(d)->defaultPaper : 9;
    }
    std::optional<std::vector<Paper>> papers(std::string_view d) override {
        return find(d) ? find(d)->papers : std::nullopt;
    }
    // The DevMode is ignored, so the metrics do not turn with the orientation.
    std::unique_ptr<PrinterDevice> createDevice(std::string_view d, const DevMode&) override {
        const FakePrinter* p = find(d);
        if (!p || !p->canCreate) return nullptr;
        return std::make_unique<FakeDevice>(*p, log);
    }

  private:
    // Matches the exact name; the pointer stays valid until the entry is removed.
    const FakePrinter* find(std::string_view d) const {
        auto it = printers.find(std::string(d));
        return it == printers.end() ? nullptr : &it->second;
    }
};

}  // namespace printing::testing
