// Runs a list report over a table without the report dialog. Column types follow the fields (N
// numbers, D dates, L logicals, the rest texts).
#include <QApplication>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/engine_failure.h"
#include "common/files.h"
#include "common/numbers.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/jserver.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/widgets/program_options.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "printing/preview_launcher.h"
#include "printing/widgets/qt_printing.h"
#include "reports/report_engine.h"
#include "startup/clll.h"
#include "tools/png_output.h"
#include "tools/print_adjustments.h"
#include "tools/scratch_root.h"

namespace {

// The few texts a report prints, for a run without an installation's translation files; any
// other text (a failure's) from the translation file of the source tree.
class ReportTexts : public common::Translator {
  public:
    std::string text(std::string_view section, std::string_view key) override {
        static const std::map<std::string, std::string, std::less<>> texts = {
            {"PAR_HOJA_NUM_TOTAL", "Hoja %1 de %2"},
            {"SI", "S\xED"},
            {"NO", "No"},
            {"TOTALES", "Totales"},
            {"TOTALES_DE", "Totales de %1"},
            {"DATOS", "Datos"},
            {"IMP_C_CONCEPTO", "Concepto"},
            {"IMP_C_TOTAL", "Total"}};
        const auto it = texts.find(key);
        if (it != texts.end()) return it->second;
        return shipped_ ? shipped_->text(section, key) : std::string(key);
    }

  private:
    std::unique_ptr<startup::CLLL> shipped_ =
        std::filesystem::is_directory(SUITE_RESOURCES)
            ? std::make_unique<startup::CLLL>(os::toWindows(SUITE_RESOURCES) + "\\")
            : nullptr;
};

const os::ProgramInfo kProgram{
    "reportrun",
    "reportrun TABLA.dbf CAMPO[:MM][:S],... [--png CARPETA] [--print COLA]\n"
    "          [--export-dbf SALIDA.dbf] [--totals-dbf SALIDA.dbf] [--title TEXTO]\n"
    "          [--adjust ANCHOxALTO]",
    "Hace un listado de las columnas de una tabla dBASE sin la ventana de listados: los\n"
    "campos impresos separados por comas, cada uno con su ancho en milímetros (un número\n"
    "entero del 1 al 1000) y S si se suma. Sin ninguna otra salida, las páginas se dibujan\n"
    "en la carpeta actual.",
    {{"png", "CARPETA", "cada página como CARPETA/page-N.png"},
     {"print", "COLA", "las páginas impresas en una cola de impresión"},
     {"export-dbf", "SALIDA.dbf", "los datos del listado exportados a una tabla dBASE"},
     {"totals-dbf", "SALIDA.dbf", "los totales del listado exportados a una tabla dBASE"},
     {"title", "TEXTO", "el título del listado"},
     {"adjust", "ANCHOxALTO", tools::kAdjustHelp}}};

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t pos = s.find(sep, start);
        out.push_back(s.substr(start, pos == std::string::npos ? pos : pos - start));
        if (pos == std::string::npos) return out;
        start = pos + 1;
    }
}

// The widths the fieldSpec list gives, whole millimetres, checked before anything starts; false
// after the refusal of one that is not.
bool widthsAreWhole(const std::string& fieldSpec) {
    for (const std::string& item : split(fieldSpec, ',')) {
        const std::vector<std::string> parts = split(item, ':');
        for (size_t i = 1; i < parts.size(); ++i)
            if (parts[i] != "S" && !parts[i].empty() &&
                !os::wholeNumberArgument(kProgram, "ancho de " + parts[0], parts[i], 1, 1000))
                return false;
    }
    return true;
}

// The report columns of the fieldSpec list over the table's structure; empty on an unknown field.
std::vector<reports::CLCOLREPORT> columnsOf(const std::string& fieldSpec, data::JSERVER& table) {
    std::vector<reports::CLCOLREPORT> columns;
    const rt::Value structure = table.DBSTRUCT();
    for (const std::string& item : split(fieldSpec, ',')) {
        const std::vector<std::string> parts = split(item, ':');
        const int pos = table.FIELDPOS(parts[0]);
        if (pos == 0) {
            os::failure(kProgram, "la tabla no tiene el campo " + parts[0]);
            return {};
        }
        const rt::Value& f = structure[static_cast<size_t>(pos)];
        const char type = f[2].asString().front();
        const std::string name = rt::upper(parts[0]);
        const bool number = type == 'N' || type == 'F';
        const int width = static_cast<int>(f[3].asInt()), decimals = static_cast<int>(f[4].asInt());
        // By default a column holds the field's widest value, an amount with its thousands marks.
        const double mm = number
                              ? reports::amountTextWidth(width, decimals) * reports::kMmPerCharacter
                              : width * 2.0;
        reports::CLCOLREPORT c = reports::CLCOLREPORT::of(true, name,
                                                          number        ? "N"
                                                          : type == 'D' ? "F"
                                                          : type == 'L' ? "L"
                                                                        : "C",
                                                          name, std::max(15.0, mm));
        c.NDECIMALES = decimals;
        c.SIPUNTOS = c.CTIPO == "N";
        c.NANCHODBF = static_cast<uint32_t>(f[3].asInt());
        for (size_t i = 1; i < parts.size(); ++i) {
            if (parts[i] == "S")
                c.SISUMAR = true;
            else if (!parts[i].empty())
                c.DANCHO = rt::val(parts[i]);
        }
        columns.push_back(std::move(c));
    }
    return columns;
}

}  // namespace

int main(int argc, char** argv) {
    const os::CommandLine line = gui::readCommandLine(kProgram, argc, argv);
    if (line.endWith) return *line.endWith;
    const os::ProgramArguments& args = line.arguments;
    if (args.positional.size() != 2) return os::usageError(kProgram);
    std::string pngDir = args.value("png"), exportDbf = args.value("export-dbf"),
                totalsDbf = args.value("totals-dbf");
    const std::string queue = rt::cp::utf8ToAnsi(args.value("print"));
    const std::string title = rt::cp::utf8ToAnsi(args.value("title"));
    if (args.has("adjust") && !tools::setPrintAdjustments(kProgram, args.value("adjust")))
        return os::kExitFailure;
    if (!widthsAreWhole(args.positional[1])) return os::kExitFailure;
    if (pngDir.empty() && queue.empty() && exportDbf.empty() && totalsDbf.empty()) pngDir = ".";
    const std::filesystem::path tablePath = std::filesystem::absolute(args.positional[0]);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(tablePath, ec))
        return os::failure(kProgram, "no se puede abrir la tabla " + args.positional[0]);

    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    printing::installQtPrinting();
    const ScratchRoot scratch;
    if (!scratch.ok()) return os::failure(kProgram, "no se puede crear una carpeta temporal");
    GTMP = GRAIZ;
    // The suite names files in their Windows form: a folder whose name holds "ñ" or "€" is
    // found only through it.
    data::setCompanyPath(os::toWindows(tablePath.parent_path()) + "\\");
    ReportTexts texts;
    common::installTranslator(&texts);
    // The separators the suite starts with, for texts and number pictures alike.
    PONSEPARADORES(GSIGNODECIMAL);
    int rc = 0;
    try {
        // The report only reads the table: a person who may not write it reports it all the same.
        data::JSERVER table(os::toWindows(tablePath.stem()), std::nullopt, true);
        reports::ReportEngine engine;
        engine.ACOLUMNAS = columnsOf(args.positional[1], table);
        if (engine.ACOLUMNAS.empty()) return os::kExitFailure;
        for (size_t i = 1; i <= engine.ACOLUMNAS.size(); ++i)
            engine.ASELIMPRIMIR.push_back(static_cast<int32_t>(i));
        engine.OSERVER = &table;
        engine.LSERVER = true;
        engine.CTITULOTRABAJO = title;
        engine.SNUEVOREGISTRO = reports::everyRecord(table);
        // Questions the engine would ask a person get the answers the command line gave.
        gui::ScriptedDialogs answers;
        auto exportTo = [&](const std::string& out, int item) {
            answers.answerFile(os::toWindows(std::filesystem::absolute(out)));
            answers.answerBox(gui::Button::Yes);
            engine.EXPORTAREXEC(item);
        };
        if (!exportDbf.empty()) exportTo(exportDbf, 1);
        if (!totalsDbf.empty()) exportTo(totalsDbf, 2);
        if (!queue.empty()) {
            JPRINT printer(queue);
            engine.OJPRINT = &printer;
            engine.IMPRIMIRDIFERIDO(100);
            engine.OJPRINT = nullptr;
        }
        if (!pngDir.empty()) {
            std::vector<std::string> pages;
            printing::setPreviewLauncher([&pages](const printing::PreviewRequest& r) {
                for (int64_t p = 1; p <= r.pages->LASTREC(); ++p) {
                    printing::COLOCAHOJA(*r.pages, p, r.builder, nullptr, true);
                    pages.push_back(r.pages->FIELDGET("HOJA").asString());
                }
            });
            engine.IMPRIMIRDIFERIDO(105);
            const printing::PageSize size = tamanoPagina(nullptr);
            const std::vector<QImage> images =
                printing::previewImages(pages, 100, size[0], size[1]);
            // A folder that cannot be made shows in the first page's failure, with its cause.
            std::filesystem::create_directories(pngDir, ec);
            // The pages' names are the tool's own: a link in the place of one is not followed.
            for (size_t i = 0; i < images.size() && rc == 0; ++i) {
                const std::filesystem::path file =
                    std::filesystem::path(pngDir) / ("page-" + std::to_string(i + 1) + ".png");
                if (tools::savePng(images[i], file, os::AtLink::Refuse))
                    std::cout << file.string() << "\n";
                else
                    rc = os::writeFailure(kProgram, file.string(), errno);
            }
            if (rc == 0)
                rc = tools::removePagesPast(kProgram, pngDir, "page-", ".png", images.size());
        }
        // The dialog shows such widths in red; here the person reads it, and the work was not
        // done as asked.
        if (const std::vector<size_t> past = engine.columnsPastThePage(); !past.empty()) {
            std::string names;
            for (size_t k : past)
                names += (names.empty() ? "" : ", ") + engine.printed(k).SCLAVE.name;
            os::ansiFailure(kProgram, past.size() == 1
                                          ? "la columna " + names +
                                                " no cabe en el ancho de la p\xE1gina: el "
                                                "listado la deja fuera o cortada"
                                          : "las columnas " + names +
                                                " no caben en el ancho de la p\xE1gina: el "
                                                "listado las deja fuera o cortadas");
            rc = 1;
        }
        for (const auto& call : answers.calls("box")) {
            if (call.box == gui::BoxKind::Error) {
                os::ansiFailure(kProgram, call.text);
                rc = 1;
            }
        }
        table.CLOSE();
    } catch (const std::exception& e) {
        os::ansiFailure(kProgram, common::engineFailureText(e));
        rc = 1;
    }
    common::installTranslator(nullptr);
    return rc;
}
