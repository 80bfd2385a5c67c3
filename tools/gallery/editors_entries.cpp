// The sheet designer's dialogs over a sample invoice sheet: the five element editors, the table
// frame, the sheet list of type "01" with three sheets, the document-format editor over a format
// that prints them on a fixed printer, and the list of the type's formats.
#include <QImage>
#include <filesystem>
#include <memory>

#include "common/arrays.h"
#include "data/globals.h"
#include "data/jtabla.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "designer/format_rules.h"
#include "designer/widgets/element_editors.h"
#include "designer/widgets/format_windows.h"
#include "designer/widgets/vgencuadro.h"
#include "formats/document_formats.h"
#include "formats/sheet.h"
#include "platform/os/paths.h"
#include "printing/printer_backend.h"
#include "tools/gallery/gallery.h"

namespace {

// The samples are saved under this type and the windows are opened for it; if the two differed,
// the lists would not show the samples.
constexpr const char* kType = "01";

// Builds one line of a sheet's stored text: the key, an equals sign, the fields joined by
// formats::kDot, and CR LF. Writing | for the separator keeps the samples readable.
std::string line(std::string_view key, std::string_view fields) {
    std::string out = std::string(key) + "=";
    for (size_t i = 0; i < fields.size(); ++i) {
        // ">|>" is a line break inside a text, not a field separator.
        const bool lineBreak =
            i > 0 && i + 1 < fields.size() && fields[i - 1] == '>' && fields[i + 1] == '>';
        out +=
            fields[i] == '|' && !lineBreak ? std::string(formats::kDot) : std::string(1, fields[i]);
    }
    return out + "\r\n";
}

// These names must match the ones in the APUNTE lines of sheet(). The sheet list is offered the
// same columns.
std::vector<formats::CLAPUFORM> fields() {
    return {{{"REF"}, "Referencia"}, {{"CONCEPTO"}, "Concepto"}, {{"IMPORTE"}, "Importe"}};
}

// The sample sheet, alive as long as the gallery.
formats::FORMATOHOJA& sheet() {
    static std::unique_ptr<formats::FORMATOHOJA> s;
    // The sheet is built on the first call and then shared by all the editors here, so anything
    // written into it is seen by the next one opened.
    if (!s) {
        // The order of the lines matters, because the editors pick elements by position: the
        // second TEXTO is ATEXTOS[1] and the second APUNTE, CONCEPTO, is AAPUNTES[1]. The text
        // with "días" is split after \xED because the a that follows is a hexadecimal digit.
        s = std::make_unique<formats::FORMATOHOJA>(
            nullptr,
            line("TEXTO", "FACTURA|4|3|30|2|16|2|1|1|0|0|A") +
                line("TEXTO",
                     "Observaciones>|>Pago a 30 d\xED"
                     "as|50|3|40|2|6|1|1|3|0|0|A") +
                line("VARIABLE", "CLIENTE|9|3|30|2|6|1|1|1|0|0|A") +
                line("APUNTE", "REF|2|3|12|6|1|1|0|N|1|0|0|B") +
                line("APUNTE", "CONCEPTO|2|15|30|6|1|1|0|N|1|0|0|A") +
                line("APUNTE", "IMPORTE|1|45|10|6|1|1|0|N|1|0|0|A") +
                line("LINEA", "1|2|14|3|14|60|1|255|0") + line("GRAFICO", "logo.bmp|2|45|12|6|-3") +
                "APNUMERO=6\r\nAPFILA=16\r\n",
            fields(), std::vector<formats::OfferedVariable>{{"Cliente", "CLIENTE"}});
    }
    return *s;
}

// One printer with an A4 paper, so the format's fixed printer is one this machine has.
class GalleryPrinters : public printing::PrinterBackend {
  public:
    // The name, driver and port returned here are repeated in the printer text that
    // sampleFormats() stores, so they have to be changed together.
    std::string defaultPrinter() override { return "Oficina"; }
    std::string driverName(std::string_view) override { return "winspool"; }
    std::string portName(std::string_view) override { return "USB001"; }
    // This is the number of the A4 entry in papers(), whose sizes are in tenths of a millimetre:
    // 2100 by 2970 is 210 by 297 mm.
    int16_t defaultPaper(std::string_view) override { return 9; }
    std::optional<std::vector<printing::Paper>> papers(std::string_view d) override {
        // An unknown printer gives no value at all, which a caller can tell apart from a printer
        // with an empty paper list.
        if (d != "Oficina") return std::nullopt;
        return std::vector<printing::Paper>{{9, "A4", 2100, 2970}, {1, "Carta", 2159, 2794}};
    }
    std::unique_ptr<printing::PrinterDevice> createDevice(std::string_view,
                                                          const printing::DevMode&) override {
        // The windows can ask about the printer, but no device is ever created for it, so nothing
        // can be printed through this class.
        return nullptr;
    }
};

// The company's sheet and format tables with three sheets of type "01" and one format of them.
void sampleFormats() {
    // setPrinters receives a pointer, so the object must still exist after this function returns.
    // Later calls pass the same one.
    static GalleryPrinters printers;
    printing::setPrinters(&printers);
    PONGSITUACION("");
    // Formats are read from the standard models, the common folder and the company.
    for (const std::string& folder : {GRAIZ + "modelos\\estandar\\", GCOMUN, data::companyPath()}) {
        std::filesystem::create_directories(os::resolve(folder));
        for (int n : {23, 24}) {
            const data::TableDef* def = data::findTableByNumber(n);
            const std::string file = folder + std::string(def->file);
            // Only a table that is missing is created, so one that already holds sheets or formats
            // keeps its contents.
            if (!std::filesystem::exists(os::resolve(file + ".dbf")))
                data::createTableFile(*def, file);
        }
    }
    // This has to come after the loop, which makes sure that the table's file exists.
    data::JTABLE& sheets = data::GSERVIDORES->N(24, 1);
    // Any sheet of the type is enough to skip this step, so opening the windows repeatedly does
    // not add the samples again.
    if (!sheets.SEEK(rt::Value(std::string(kType)))) {
        sheet().GRABA(true, kType, "Factura con logotipo");
        formats::FORMATOHOJA(nullptr, line("TEXTO", "Continuaci\xF3n|2|3|30|2|1|1|1|1|0|0|A"))
            .GRABA(true, kType, "Hoja de continuaci\xF3n");
        formats::FORMATOHOJA(nullptr, line("TEXTO", "Condiciones|2|3|30|2|1|1|1|1|0|0|A"))
            .GRABA(true, kType, "Condiciones generales");
        sheets.COMMIT();
    }
    // The set is read after the sheets are in place. The sample format is stored only when the set
    // holds none.
    formats::CLFORMATOS set(kType, nullptr, nullptr);
    if (set.ADOCS().empty()) {
        // The list has three entries, as many as the sheets saved above. The printer text joins
        // the name, driver and port that GalleryPrinters returns, and "9" is its A4 paper.
        const std::string memo = designer::DAMEMEMOLISTA(
            {{1, 1, 1}, {2, 2, 2}, {3, 1, 1}}, true, false, {"Oficina,winspool,USB001", "9", "1"});
        set.GRABA(0, formats::kCompanySource,
                  designer::formatResult(kType, 1, "Factura", true, 2, memo));
    }
    // The reference to the sheet table taken above must not be used after this.
    data::GSERVIDORES->DBFCIERRA(24);
}

// Does the part that the element editors share: it installs the editors, creates the dialog
// without a parent and runs its general SETUP. The caller still has to load the data, through
// SETUP2 or _DBF2VARIABLES. The dialog type cannot be deduced from the arguments, so it is always
// named in the call.
template <class Dialog>
Dialog* editor(int screen, const char* help) {
    designer::installEditors();
    auto* d = new Dialog(nullptr);
    d->SETUP(screen, rt::Value(), rt::Value(), help);
    return d;
}

QWidget* makeApuntes(const gallery::Context&) {
    auto* d = editor<designer::VFAPUNTES>(109, "FormatosHojaEApuntes");
    formats::FORMATOHOJA& s = sheet();
    d->SETUP2(s.AAPUNTES[1], s.AALINEACION, s.ACADFUENTES, s.ANC, s);
    return d;
}

QWidget* makeTextos(const gallery::Context&) {
    auto* d = editor<designer::VFTEXTOS>(114, "FormatosHojaETextos");
    formats::FORMATOHOJA& s = sheet();
    // This is the text with a line break, "Observaciones" followed by "Pago a 30 días"; index 0
    // would be the one-line title.
    d->SETUP2(s.ATEXTOS[1], s.AALINEACION, s.ACADFUENTES, s.ANC, s);
    return d;
}

QWidget* makeVariables(const gallery::Context&) {
    auto* d = editor<designer::VFVARIABLES>(111, "FormatosHojaEVariables");
    d->SETUP2(sheet().AVARIABLES[0], sheet());
    return d;
}

QWidget* makeLineas(const gallery::Context&) {
    auto* d = editor<designer::VFLINEAS>(110, "FormatosHojaELineas");
    d->SETUP2(sheet().ALINEAS[0]);
    return d;
}

QWidget* makeGraficos(const gallery::Context&) {
    // The sheet's logo and another picture in the sheet-picture folder.
    const std::filesystem::path folder = os::resolve(GRAIZ + "fotos\\form\\");
    // Saving an image does not create missing folders, it only fails, so the folder is made first.
    std::filesystem::create_directories(folder);
    // One image serves for both files: it is saved in blue under the name that the sheet's GRAFICO
    // line uses, then filled with red and saved again. Both files are written afresh at each
    // opening.
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    logo.save(QString::fromStdString((folder / "logo.bmp").string()), "BMP");
    logo.fill(Qt::darkRed);
    logo.save(QString::fromStdString((folder / "sello.bmp").string()), "BMP");
    auto* d = editor<designer::VFGRAFICOS>(113, "FormatosHojaEGraficos");
    d->SETUP2(sheet().AGRAFICOS[0], 0.5);
    return d;
}

QWidget* makeGenCuadro(const gallery::Context&) {
    auto* d = editor<designer::VGENCUADRO>(115, "FormatosHojasGenCuadro");
    // This dialog receives the whole sheet and not one of its elements, since it works from all
    // the detail columns.
    d->SETUP2(sheet());
    return d;
}

QWidget* makeFormatEditor(const gallery::Context&) {
    sampleFormats();
    // The editor is given the set by reference, so it is kept beyond this function. It is rebuilt
    // at each opening, after sampleFormats(), so that it includes the stored format; that call
    // also ensures there is a first format to load.
    static std::unique_ptr<formats::CLFORMATOS> set;
    set = std::make_unique<formats::CLFORMATOS>(kType, nullptr, nullptr);
    auto* d = editor<designer::VEFORMATODOC>(103, "FormatosDocEdicion");
    d->_DBF2VARIABLES(1, *set);
    return d;
}

QWidget* makeSheetList(const gallery::Context&) {
    sampleFormats();
    // This window is not created through editor(), so the element editors must be installed here.
    designer::installEditors();
    return designer::makeSheetList(nullptr, kType, true, false, fields(), {}, true, nullptr, 0)
        .release();
}

QWidget* makeFormatList(const gallery::Context&) {
    sampleFormats();
    designer::installEditors();
    // The window works on both objects by reference, so they outlive this function. Another
    // opening replaces them, and by then the earlier window must be finished with them.
    static std::unique_ptr<formats::CLFORMATOS> set;
    static std::unique_ptr<data::JTABLA> table;
    set = std::make_unique<formats::CLFORMATOS>(kType, nullptr, nullptr);
    table = designer::makeFormatListTable();
    return designer::makeFormatList(nullptr, *table, *set).release();
}

gallery::Registration apuntes{
    {"editor-apuntes", "El editor de columnas de detalle sobre el concepto de la hoja de ejemplo",
     makeApuntes}};
gallery::Registration textos{
    {"editor-textos", "El editor de textos sobre un texto de dos líneas (mostrado resumido)",
     makeTextos}};
gallery::Registration variables{
    {"editor-variables", "El editor de variables sobre la variable del cliente", makeVariables}};
gallery::Registration lineas{{"editor-lineas",
                              "El editor de líneas y figuras sobre la raya de la hoja de ejemplo",
                              makeLineas}};
gallery::Registration graficos{{"editor-graficos",
                                "El editor de dibujos sobre el logotipo de la hoja de ejemplo",
                                makeGraficos}};
gallery::Registration gencuadro{
    {"vgencuadro", "El diálogo de cuadros de tabla sobre las tres columnas de la hoja de ejemplo",
     makeGenCuadro}};
gallery::Registration formatEditor{
    {"veformatodoc", "El editor de formatos de documento: tres hojas y una impresora fija",
     makeFormatEditor}};
// The tables are prepared when the window is opened and not at registration, which happens during
// static initialisation, before any installation can be open.
gallery::Registration sheetList{{"vformatoshoja",
                                 "Las hojas del tipo 01: búsqueda, nueva, copias, diseño, borrado",
                                 makeSheetList}};
gallery::Registration formatList{
    {"vform", "Los formatos de documento del tipo 01: nuevo, copia, edición y borrado",
     makeFormatList}};

}  // namespace
