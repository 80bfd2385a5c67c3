// pagetool PAGES.txt MODE: page texts separated by form feeds printed, previewed, stored in a
// page table or read and written back. --pdf and --print draw as the printer renderer, --png
// and --preview as the preview.
#include <sys/stat.h>
#include <QApplication>
#include <QImage>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/files.h"
#include "common/info_bag.h"
#include "common/services.h"
#include "data/jserver.h"
#include "platform/dbf/file_io.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/widgets/program_options.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"
#include "printing/jprint.h"
#include "printing/page_files.h"
#include "printing/page_table.h"
#include "printing/widgets/qt_printing.h"
#include "printing/widgets/vvisordlg.h"
#include "tools/pdf_output.h"
#include "tools/png_output.h"
#include "tools/print_adjustments.h"
#include "tools/scratch_root.h"
#include "tools/shipped_texts.h"
#include "tools/told_failures.h"

namespace fs = std::filesystem;

namespace {

// The option names here are the keys that run looks up with has and value. The six modes are
// listed again in run, and the limits quoted in the help (1 to 100000, 5 to 400) are repeated
// there as numbers, so a change in one place needs the other.
const os::ProgramInfo kProgram{
    "pagetool",
    "pagetool PÁGINAS.txt [--size ANCHOxALTO] [--adjust ANCHOxALTO] (--pdf SALIDA.pdf | --print "
    "COLA\n"
    "         | --png SALIDA.png --zoom N | --preview | --table SALIDA.DBF | --roundtrip)",
    "Lee un fichero de páginas (los textos de las páginas separados por saltos de página;\n"
    "las imágenes sin carpeta se buscan junto al fichero) y hace con ellas una sola cosa:\n"
    "imprimirlas en PDF o en una cola de impresión, dibujarlas como la vista previa en PNG\n"
    "o en la ventana de vista previa, guardarlas en una tabla de páginas, o leerlas y\n"
    "volver a escribirlas por la salida. Estado 1 si falla.",
    {{"adjust", "ANCHOxALTO", tools::kAdjustHelp},
     {"size", "ANCHOxALTO",
      "tamaño de la página en décimas de milímetro, cada lado de 1 a\n"
      "100000 (2100x2970, A4 vertical, si no se dice)"},
     {"pdf", "SALIDA.pdf", "las páginas impresas en un PDF"},
     {"print", "COLA", "las páginas impresas en una cola de impresión"},
     {"png", "SALIDA.png",
      "las páginas como las dibuja la vista previa; la segunda y\n"
      "siguientes en SALIDA_2.png..."},
     {"zoom", "N", "con --png: el zoom de la vista previa, de 5 a 400"},
     {"preview", "", "las páginas en la ventana de vista previa"},
     {"table", "SALIDA.DBF", "las páginas guardadas en una tabla de páginas"},
     {"roundtrip", "", "las páginas leídas y escritas de nuevo por la salida"}}};

// Messages of the printing road go to the standard error; the tool asks nobody anything.
class ConsoleDialogs : public gui::ScriptedDialogs {
  public:
    using gui::ScriptedDialogs::messageBox;
    // The text comes in the ANSI code page and is converted to UTF-8 for the terminal. Only boxes
    // of kind Error mark the run as failed; the button returned is the one the base class answers
    // with.
    gui::Button messageBox(QWidget* owner, gui::BoxKind kind, std::string_view title,
                           std::string_view text, gui::Buttons buttons) override {
        if (kind == gui::BoxKind::Error) failed = true;
        std::fprintf(stderr, "pagetool: %s\n", rt::cp::ansiToUtf8(text).c_str());
        return gui::ScriptedDialogs::messageBox(owner, kind, title, text, buttons);
    }
    // Never reset: one error box during printing is enough to make printTo return false.
    bool failed = false;
};

// Rows are added in page order. The caller owns the table and must keep it alive while a printer
// or dialog uses it.
std::unique_ptr<data::JSERVER> tableOf(const std::vector<std::string>& pages) {
    auto table = CREADBHOJA();
    for (const std::string& page : pages)
        MASHOJA(*table, page);
    return table;
}

// What tells whether a run changed a file: its identity, size and time of change (nothing when
// it is not there).
struct FileMarks {
    explicit FileMarks(const fs::path& file) {
        // stat follows links, so the marks describe the file a link leads to. Failure of any kind
        // leaves marks empty, and two empty marks compare equal, which reads as nothing changed.
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0)
            marks = {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    }
    bool operator==(const FileMarks&) const = default;
    // The nanoseconds let a rewrite of equal size within the same second still show as a change,
    // as far as the file system records them.
    std::optional<std::tuple<dev_t, ino_t, off_t, time_t, long>> marks;
};

// Each page as the preview draws it at the zoom; pages after the first as OUT_2.png ... The
// person named OUT, which may be a link of theirs; the names made beside it are the tool's own.
// kExitOk, or the failure told.
int writePng(const std::vector<std::string>& pages, const fs::path& out, int zoom, int width,
             int height) {
    const std::vector<QImage> images = printing::previewImages(pages, zoom, width, height);
    for (size_t i = 0; i < images.size(); ++i) {
        // The name is built afresh from out each time, so suffixes don't pile up: for hoja.png,
        // index 1 gives hoja_2.png and index 2 gives hoja_3.png.
        fs::path file = out;
        if (i > 0)
            file.replace_filename(out.stem().string() + "_" + std::to_string(i + 1) +
                                  out.extension().string());
        if (!tools::savePng(images[i], file, i == 0 ? os::AtLink::Follow : os::AtLink::Refuse))
            return os::writeFailure(kProgram, file.string(), errno);
    }
    // Reached only when all the images are saved; a failed write returns earlier and leaves the
    // pages already written in place.
    return tools::removePagesPast(kProgram, out.parent_path(), out.stem().string() + "_",
                                  out.extension().string(), images.size());
}

// Arguments are checked before the page file is read, and the file before Qt starts. argc is taken
// by reference because QApplication keeps a reference to it. Exceptions not caught here reach
// tellingFailures in main.
int run(const os::ProgramArguments& args, int& argc, char** argv) {
    if (args.positional.size() != 1) return os::usageError(kProgram);
    std::string mode;
    // The loop doesn't stop at the first mode found, so that a second one is noticed: with --pdf
    // and --png, mode is already --pdf when png comes up.
    for (const char* m : {"pdf", "print", "png", "preview", "table", "roundtrip"}) {
        if (!args.has(m)) continue;
        if (!mode.empty()) return os::usageError(kProgram, "se hace una sola cosa cada vez");
        mode = std::string("--") + m;
    }
    if (mode.empty()) return os::usageError(kProgram, "falta qué hacer con las páginas");
    // Both sides must agree, which rejects --png without --zoom as well as --zoom with another
    // mode.
    if (args.has("zoom") != (mode == "--png"))
        return os::usageError(kProgram, "--zoom va con --png, y --png con --zoom");
    const fs::path source = fs::absolute(args.positional[0]);
    // Dropping the two dashes turns the mode back into its option name, so --pdf reads the value
    // of pdf.
    const std::string target = args.value(mode.substr(2));
    int width = 2100, height = 2970;
    if (args.has("size")) {
        const auto size =
            os::sizeArgument(kProgram, "valor de --size", args.value("size"), 1, 100000);
        if (!size) return os::kExitFailure;
        width = static_cast<int>(size->first);
        height = static_cast<int>(size->second);
    }
    if (args.has("adjust") && !tools::setPrintAdjustments(kProgram, args.value("adjust")))
        return os::kExitFailure;
    // Filled only for --png, the one mode that dereferences it later.
    std::optional<int64_t> zoom;
    if (mode == "--png" &&
        !(zoom = os::wholeNumberArgument(kProgram, "valor de --zoom", args.value("zoom"), 5, 400)))
        return os::kExitFailure;

    if (!os::readableFile(kProgram, args.positional[0])) return os::kExitFailure;
    std::vector<std::string> pages = printing::readPageFile(source);
    if (pages.empty()) {
        return os::failure(kProgram, source.string() + " no tiene páginas");
    }
    // Done before the pictures get their folder, so the texts come out without it, and before
    // QApplication, so no display is needed.
    if (mode == "--roundtrip") {
        for (size_t i = 0; i < pages.size(); ++i) {
            try {
                const std::string text = ORDENES2MEMO(MEMO2ORDENES(pages[i]));
                std::fwrite(text.data(), 1, text.size(), stdout);
                // The form feed goes only between pages: A and B come out as A, CRLF, form feed,
                // CRLF, B, CRLF. If a later page fails to parse, the earlier ones have already
                // been written.
                std::fputs(i + 1 < pages.size() ? "\r\n\f\r\n" : "\r\n", stdout);
            } catch (const printing::PageOrderError& e) {
                return os::failure(kProgram, e.what());
            }
        }
        return 0;
    }

    // Pictures named without a folder are found beside the page file.
    const std::string folder = os::toWindows(source.parent_path()) + "\\";
    for (std::string& page : pages)
        page = printing::anchorPictures(page, folder);

    // Qt reads this variable when QApplication is constructed, so it must be set first. A value
    // already in the environment is kept; otherwise every mode but the preview window draws
    // without a display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() && mode != "--preview"
                                   ? QByteArray("offscreen")
                                   : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    printing::installQtPrinting();
    ConsoleDialogs console;
    // The page table lies in a private folder, removed at the end.
    const ScratchRoot scratch;
    if (!scratch.ok()) return os::failure(kProgram, "no se puede crear una carpeta temporal");
    GTMP = GRAIZ;

    if (mode == "--pdf" || mode == "--print") {
        // Shared by --print and --pdf, which differ only in the printer name. Success is judged by
        // whether an error box was raised, not by a result of IMPRIMEHOJAS.
        auto printTo = [&](const std::string& printer) {
            JPRINT jprint(printer);
            auto table = tableOf(pages);
            GINFO.MAS("DOCUMENTO", os::toWindows(source.stem()));
            IMPRIMEHOJAS(nullptr, jprint, *table);
            return !console.failed;
        };
        if (mode == "--print") return printTo(rt::cp::utf8ToAnsi(target)) ? 0 : 1;
        // Cleared so that a nonzero value afterwards belongs to this attempt and not to an earlier
        // call.
        errno = 0;
        // A false result has two sources. If an error box was raised, the message is already out
        // and only the status is returned; otherwise the failure is told here, with the system
        // cause when errno holds one.
        if (!tools::printPdf(fs::absolute(target), width, height, [&] { return printTo("PDF"); }))
            return console.failed ? 1
                                  : os::failure(kProgram, "no se puede escribir " + target +
                                                              (errno ? ": " + os::systemCause(errno)
                                                                     : std::string()));
        return 0;
    }
    if (mode == "--png") {
        return writePng(pages, fs::absolute(target), static_cast<int>(*zoom), width, height);
    }
    if (mode == "--table") {
        const fs::path table = data::tablePath(os::toWindows(fs::absolute(target)));
        // Must be taken before creaTablaHojas can touch the file, or the comparison in the handler
        // would prove nothing.
        const FileMarks before(table);
        try {
            auto pageTable = creaTablaHojas(os::toWindows(fs::absolute(target)));
            for (const std::string& page : pages)
                MASHOJA(*pageTable, page);
            // Closed inside the try so that a failure while closing also counts as a table cut
            // short. On an exception pageTable is destroyed before the handler runs, so the files
            // are removed after it has gone.
            pageTable->CLOSE();
        } catch (const std::exception&) {
            // A table cut short is no page table: what this run wrote goes, while a table it
            // could not even open stays as it was.
            if (before != FileMarks(table)) dbf::removeTableFiles(table);
            // Rethrown so that tellingFailures reports the cause; the handler itself prints
            // nothing.
            throw;
        }
        return 0;
    }
    auto table = tableOf(pages);  // the preview
    JPRINT jprint;
    // The dialog gets bare pointers to the table and jprint, so both are declared before it and
    // outlive it.
    VVISORDLG dialog(nullptr);
    dialog.SETUP(os::toWindows(source.stem()), table.get(), &jprint, false, false);
    dialog.exec();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const os::CommandLine line = gui::readCommandLine(kProgram, argc, argv);
    // When set, this is the exit status and run is never called.
    if (line.endWith) return *line.endWith;
    // The failure told after the work has ended reads in these texts too.
    ShippedTexts texts;
    return tools::tellingFailures(kProgram, [&] { return run(line.arguments, argc, argv); });
}
