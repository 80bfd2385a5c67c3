// pagetool PAGES.txt [--size W H] [--adjust WxH] --pdf OUT | --print QUEUE | --png OUT --zoom N |
//          --preview | --table OUT.DBF | --roundtrip
// Page files hold page texts separated by form feeds; relative picture paths are found beside
// the file. --pdf and --print draw as the printer renderer, --png and --preview as the preview;
// --table writes a page table, --roundtrip the pages read and written again. The page size is
// in tenths of a millimetre (A4 portrait by default); --adjust takes the printed page's width
// and height adjustments off it (none by default). A failure prints its message and ends with
// status 1.
#include <QApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/info_bag.h"
#include "common/services.h"
#include "data/jserver.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "printing/jprint.h"
#include "printing/page_files.h"
#include "printing/page_table.h"
#include "printing/widgets/qt_printing.h"
#include "printing/widgets/vvisordlg.h"
#include "tools/print_adjustments.h"
#include "tools/shipped_texts.h"

namespace fs = std::filesystem;

namespace {

int usage() {
    std::fputs(
        "usage: pagetool PAGES.txt [--size W H] [--adjust WxH] --pdf OUT | --print QUEUE"
        " | --png OUT --zoom N | --preview | --table OUT.DBF | --roundtrip\n",
        stderr);
    return 2;
}

// Messages of the printing road go to the standard error; the tool asks nobody anything.
class ConsoleDialogs : public gui::ScriptedDialogs {
  public:
    using gui::ScriptedDialogs::messageBox;
    gui::Button messageBox(QWidget* owner, gui::BoxKind kind, std::string_view title,
                           std::string_view text, gui::Buttons buttons) override {
        if (kind == gui::BoxKind::Error) failed = true;
        std::fprintf(stderr, "pagetool: %s\n", rt::cp::ansiToUtf8(text).c_str());
        return gui::ScriptedDialogs::messageBox(owner, kind, title, text, buttons);
    }
    bool failed = false;
};

// A temporary folder for the page table, removed at the end.
struct TempFolder {
    TempFolder() {
        std::string templ = (fs::temp_directory_path() / "pagetool-XXXXXX").string();
        path = ::mkdtemp(templ.data());
    }
    ~TempFolder() {
        data::JSERVER::closeAll();
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

std::unique_ptr<data::JSERVER> tableOf(const std::vector<std::string>& pages) {
    auto table = CREADBHOJA();
    for (const std::string& page : pages)
        MASHOJA(*table, page);
    return table;
}

// Each page as the preview draws it at the zoom; pages after the first as OUT_2.png ...
bool writePng(const std::vector<std::string>& pages, const fs::path& out, int zoom, int width,
              int height) {
    const std::vector<QImage> images = printing::previewImages(pages, zoom, width, height);
    for (size_t i = 0; i < images.size(); ++i) {
        fs::path file = out;
        if (i > 0)
            file.replace_filename(out.stem().string() + "_" + std::to_string(i + 1) +
                                  out.extension().string());
        if (!images[i].save(QString::fromStdString(file.string()), "PNG")) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2) return usage();
    const fs::path source = fs::absolute(args[0]);
    int width = 2100, height = 2970;
    size_t at = 1;
    if (args[at] == "--size") {
        if (args.size() < at + 4) return usage();
        width = std::atoi(args[at + 1].c_str());
        height = std::atoi(args[at + 2].c_str());
        if (width <= 0 || height <= 0) return usage();
        at += 3;
    }
    if (at + 1 < args.size() && args[at] == "--adjust") {
        if (!tools::setPrintAdjustments(args[at + 1])) return usage();
        at += 2;
    }
    const std::string mode = args[at];
    const std::string target = at + 1 < args.size() ? args[at + 1] : std::string();

    std::vector<std::string> pages = printing::readPageFile(source);
    if (pages.empty()) {
        std::fprintf(stderr, "pagetool: %s holds no pages\n", source.string().c_str());
        return 1;
    }
    if (mode == "--roundtrip") {
        for (size_t i = 0; i < pages.size(); ++i) {
            try {
                const std::string text = ORDENES2MEMO(MEMO2ORDENES(pages[i]));
                std::fwrite(text.data(), 1, text.size(), stdout);
                std::fputs(i + 1 < pages.size() ? "\r\n\f\r\n" : "\r\n", stdout);
            } catch (const printing::PageOrderError& e) {
                std::fprintf(stderr, "pagetool: %s\n", e.what());
                return 1;
            }
        }
        return 0;
    }

    // Pictures named without a folder are found beside the page file.
    const std::string folder = os::toWindows(source.parent_path()) + "\\";
    for (std::string& page : pages)
        page = printing::anchorPictures(page, folder);

    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() && mode != "--preview"
                                   ? QByteArray("offscreen")
                                   : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    printing::installQtPrinting();
    ConsoleDialogs console;
    ShippedTexts texts;
    TempFolder temp;
    GTMP = os::toWindows(temp.path) + "\\";

    if (mode == "--pdf" || mode == "--print") {
        if (target.empty()) return usage();
        std::unique_ptr<printing::PdfPrinters> pdf;
        if (mode == "--pdf") {
            pdf = std::make_unique<printing::PdfPrinters>(fs::absolute(target), width, height);
            printing::setPrinters(pdf.get());
        }
        JPRINT jprint(mode == "--pdf" ? std::string("PDF") : rt::cp::utf8ToAnsi(target));
        auto table = tableOf(pages);
        GINFO.MAS("DOCUMENTO", os::toWindows(source.stem()));
        IMPRIMEHOJAS(nullptr, jprint, *table);
        printing::setPrinters(nullptr);
        return console.failed ? 1 : 0;
    }
    if (mode == "--png") {
        if (target.empty() || args.size() < at + 4 || args[at + 2] != "--zoom") return usage();
        const int zoom = std::atoi(args[at + 3].c_str());
        if (zoom < 5 || zoom > 400) return usage();
        if (!writePng(pages, fs::absolute(target), zoom, width, height)) {
            std::fprintf(stderr, "pagetool: %s cannot be written\n", target.c_str());
            return 1;
        }
        return 0;
    }
    if (mode == "--table") {
        if (target.empty()) return usage();
        auto table = creaTablaHojas(os::toWindows(fs::absolute(target)));
        for (const std::string& page : pages)
            MASHOJA(*table, page);
        table->CLOSE();
        return 0;
    }
    if (mode == "--preview") {
        auto table = tableOf(pages);
        JPRINT jprint;
        VVISORDLG dialog(nullptr);
        dialog.SETUP(os::toWindows(source.stem()), table.get(), &jprint, false, false);
        dialog.exec();
        return 0;
    }
    return usage();
}
