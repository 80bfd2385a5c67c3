// Looks at stored sheets without the designer: read and written back, stored, printed as page
// orders, the document formats of an installation listed and printed through, copy candidates
// and cleaning. Pages are filled by a placeholder document: field F of record r prints "F r", a
// variable V prints "V".
#include <QApplication>
#include <QPrinterInfo>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/arrays.h"
#include "common/files.h"
#include "common/services.h"
#include "data/globals.h"
#include "data/jserver.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "designer/sheet_list.h"
#include "formats/document_formats.h"
#include "formats/sheet.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/headless_dialogs.h"
#include "platform/gui/widgets/program_options.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "printing/jprint.h"
#include "printing/page_table.h"
#include "printing/widgets/qt_printing.h"
#include "startup/clll.h"
#include "startup/parametros.h"
#include "startup/widgets/start.h"
#include "tools/pdf_output.h"
#include "tools/sample_sheet_owner.h"
#include "tools/scratch_root.h"
#include "tools/shipped_texts.h"
#include "tools/told_failures.h"

namespace {

// The usage text and option list only describe the commands. What is accepted is decided by kForms
// in run, so a command or option added in one place has to be added in the other.
const os::ProgramInfo kProgram{
    "sheettool",
    "sheettool roundtrip FICHERO\n"
    "sheettool store CARPETA TIPO NOMBRE FICHERO\n"
    "sheettool page FICHERO --records N [--blanks B] [--pdf SALIDA.pdf]\n"
    "sheettool testpage FICHERO [--fields CAMPO:título,...]\n"
    "sheettool formats RAÍZ TIPO [--default POSICIÓN]\n"
    "sheettool print RAÍZ TIPO POSICIÓN --records N (--pdf SALIDA.pdf | --printer COLA)\n"
    "sheettool candidates RAÍZ TIPO [--same]\n"
    "sheettool limpia FICHERO --type TIPO",
    "Las hojas guardadas sin el diseñador. FICHERO tiene el texto guardado de una hoja\n"
    "(Windows-1252, líneas CR LF); TIPO es el código de dos caracteres del tipo de\n"
    "documento (00, 01...); RAÍZ es una instalación, de la que se usa la empresa 1.\n"
    "  roundtrip   el texto de la hoja leído y vuelto a escribir, tal como se guarda\n"
    "  store       la hoja guardada como hoja nueva en el Formhoja de CARPETA; escribe\n"
    "              su número\n"
    "  page        las páginas de N registros (antes B en blanco) como órdenes de página,\n"
    "              una línea vacía entre páginas\n"
    "  testpage    la página de prueba del diseñador: una línea por orden\n"
    "  formats     los formatos de documento del TIPO, en el orden del menú: origen,\n"
    "              número y nombre, y \"*\" tras el formato por defecto\n"
    "  print       un documento de N registros impreso con el formato POSICIÓN del TIPO\n"
    "  candidates  lo que ofrece una copia desde otras empresas\n"
    "  limpia      el texto de la hoja tal como lo deja una copia a TIPO, tal como se guarda\n"
    "Los textos salen en UTF-8, salvo los de roundtrip y limpia, que son los de la hoja.",
    {{"records", "N", "page, print: los registros del documento"},
     {"blanks", "B", "page: los registros en blanco antes de ellos"},
     {"pdf", "SALIDA.pdf",
      "page, print: las páginas dibujadas en un PDF como las imprime la\n"
      "impresora"},
     {"printer", "COLA", "print: el documento impreso en la cola de impresión"},
     {"fields", "LISTA", "testpage: los campos de detalle ofrecidos, CAMPO:título,..."},
     {"default", "POSICIÓN", "formats: el formato POSICIÓN pasa antes a ser el de por defecto"},
     {"same", "", "candidates: solo las hojas del mismo tipo"},
     {"type", "TIPO", "limpia: el tipo al que se copia la hoja"}}};

// What goes to the terminal: the suite's text is the ANSI code page.
void print(const std::string& ansi) {
    std::cout << rt::cp::ansiToUtf8(ansi);
}

// The file is read in binary, so CR LF pairs and Windows-1252 bytes reach the sheet unchanged. An
// unreadable file is told here and gives false with text left as it was, so callers just return 1.
// An empty file is not a failure: it gives an empty text.
bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        os::failure(kProgram, "no se puede leer " + path);
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

int roundtrip(const std::string& file) {
    std::string text;
    if (!readFile(file, text)) return 1;
    // Declared before the sheet, so it is destroyed after it.
    ScratchRoot root;
    formats::FORMATOHOJA sheet(nullptr, text);
    // Goes out directly and not through print, which would turn the bytes into UTF-8. The output
    // can then be compared byte for byte with the stored text.
    std::cout << sheet.storedText();
    return 0;
}

// Makes the folder and the sheet table when they are missing, then lets the sheet store itself as
// a new one. GRABA is given no folder, so the company path and the table server have to be in
// place before it is called.
int store(const std::string& dir, const std::string& type, const std::string& name,
          const std::string& file) {
    std::string text;
    if (!readFile(file, text)) return 1;
    const std::filesystem::path native = std::filesystem::absolute(dir);
    std::filesystem::create_directories(native);
    // Ends in a backslash because file names are appended to it directly, as in the
    // createTableFile call below.
    const std::string folder = os::toWindows(native) + "\\";
    data::setCompanyPath(folder);
    const data::TableDef* def = data::findTableByNumber(24);
    bool exists = false;
    // Names are compared in upper case because the folder may be on a case-sensitive file system:
    // Formhoja.dbf and FORMHOJA.DBF both count as the table. An exact comparison could miss the
    // existing table and go on to create one.
    for (const auto& entry : std::filesystem::directory_iterator(native))
        exists = exists || rt::upper(entry.path().filename().string()) == "FORMHOJA.DBF";
    if (!exists) data::createTableFile(*def, folder + std::string(def->file));
    data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
    formats::FORMATOHOJA sheet(nullptr, text);
    const int32_t number = sheet.GRABA(true, type, name);
    // The tables are closed before the number is written, so a caller that reads the number finds
    // the store finished.
    data::GSERVIDORES->CERRAR();
    std::cout << number << "\n";
    return 0;
}

// Spreads the blanks and then the records over as many pages as they need and writes each page's
// orders. The texts are also kept, so that the PDF is drawn from the very orders that were written
// out.
int page(const std::string& file, long records, long blanks, const std::string& pdf) {
    std::string text;
    if (!readFile(file, text)) return 1;
    ScratchRoot root;
    ShippedTexts translations;
    formats::SampleSheetOwner owner;
    // The sheet is offered the fields its own text names, since no real document is there to
    // supply a list.
    formats::FORMATOHOJA sheet(&owner, text, formats::sampleFields(text));
    // At least 1, since a sheet that reports no records per page would otherwise make the page
    // count below divide by zero.
    const long perPage = std::max<int32_t>(sheet.NUMREGISTROS(), 1);
    const long total = records + blanks;
    // Rounded up, and never below one page, so that 0 records still print the sheet once. With 25
    // records, 3 blanks and 10 per page, total is 28 and (28 + 9) / 10 gives 3 pages.
    const long pages = std::max<long>((total + perPage - 1) / perPage, 1);
    long blanksLeft = blanks, recordsLeft = records;
    std::vector<std::string> texts;
    for (long p = 1; p <= pages; ++p) {
        // Blanks take their room first and records get what is left of the page. In the same
        // example page 1 has 3 blanks and 7 records, page 2 has 10 records and page 3 the last 8.
        // Blanks that exceed a page run on to the next one.
        const long pageBlanks = std::min(blanksLeft, perPage);
        const long pageRecords = std::min(recordsLeft, perPage - pageBlanks);
        blanksLeft -= pageBlanks;
        recordsLeft -= pageRecords;
        texts.push_back(sheet.IMPRIMEVDIF(static_cast<int32_t>(pageRecords),
                                          static_cast<int32_t>(pageBlanks), static_cast<int32_t>(p),
                                          static_cast<int32_t>(pages)));
        // The first CR LF ends the previous page's last line and the second makes the empty line
        // between pages. The last page gets its line end after the loop.
        if (p > 1) std::cout << "\r\n\r\n";
        print(texts.back());
    }
    std::cout << "\r\n";
    if (pdf.empty()) return 0;
    // Set only when the caller has chosen no platform, so the command also runs without a display.
    // It has to come before the QApplication, which loads the platform plugin as it is
    // constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so both are locals declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "sheettool";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    printing::installQtPrinting();
    GTMP = GRAIZ;
    // The drawing is done inside the callback, on the device named PDF: one MASHOJA for each page
    // text in page order, then the whole table printed at once. printDocument passes the same two
    // measures, so a change of paper belongs in both places.
    const bool written = tools::printPdf(std::filesystem::absolute(pdf), 2100, 2970, [&] {
        auto table = CREADBHOJA();
        for (const std::string& t : texts)
            MASHOJA(*table, t);
        IMPRIMEHOJAS(nullptr, JPRINT("PDF"), *table);
        table->CLOSE();
        return true;
    });
    if (!written) return os::failure(kProgram, "no se ha escrito " + pdf);
    return 0;
}

// Builds the list of offered fields from the option and prints the orders of the designer's test
// page. The fields arrive already in the ANSI code page, which print expects when it converts the
// lines to UTF-8.
int testpage(const std::string& file, const std::string& fields) {
    std::string text;
    if (!readFile(file, text)) return 1;
    ScratchRoot root;
    std::vector<formats::CLAPUFORM> offered;
    for (const std::string& f : ADIVPALABRAS(fields, ",")) {
        const size_t colon = f.find(':');
        // An empty piece offers no field, so a stray comma in the list does no harm.
        if (f.empty()) continue;
        // "importe:Total" offers IMPORTE with the title Total. Without a colon substr takes the
        // whole piece, so "importe" offers IMPORTE with the title importe.
        offered.push_back({rt::Symbol{rt::upper(f.substr(0, colon))},
                           colon == std::string::npos ? f : f.substr(colon + 1)});
    }
    formats::FORMATOHOJA sheet(nullptr, text, offered);
    for (const formats::DesignerOrder& o : sheet.IMPRIMEORDENESTEST()) {
        // Orders that are not texts give a null pointer here. Their line keeps both dots and ends
        // with an empty third part, so each line has the same three columns.
        const auto* t = dynamic_cast<const CLDEFTEXTO*>(o.oOrden.get());
        print(std::to_string(o.nClase) + std::string(formats::kDot) + std::to_string(o.nNumero) +
              std::string(formats::kDot) + (t ? t->CODTEXTO() : std::string()) + "\r\n");
    }
    return 0;
}

// Company 1 of the installation at the native path root, as the program opens it.
bool openCompany(const std::string& root) {
    // Set before the installation is opened, so a question or message raised while opening it does
    // not wait for a window.
    gui::setDialogs(&gui::headlessDialogs());
    const std::filesystem::path folder = std::filesystem::absolute(root).lexically_normal();
    std::string windows = os::toWindows(folder);
    // lexically_normal keeps a final separator that was typed and adds none, so both forms of the
    // path can get here. The backslash is added only when it is missing.
    if (!windows.ends_with("\\")) windows += "\\";
    return startup::openInstallation(windows, 1, &gui::headlessDialogs());
}

// The middle-dot line of a format entry: source letter, number, name.
std::string formatLine(const formats::FormatEntry& e) {
    return formats::CLFORMATOS::sourceLetter(e.source) + std::string(formats::kDot) +
           std::to_string(e.record[3].asInt()) + std::string(formats::kDot) +
           rt::allTrim(e.record[4].asString());
}

// Lists the formats by position, counted from 1. A makeDefault of -1 means that no new default was
// asked for; otherwise it is a position, stored before the list is printed.
int listFormats(const std::string& root, const std::string& type, long makeDefault) {
    if (!openCompany(root)) return 1;
    formats::CLFORMATOS set(type, nullptr, nullptr);
    const int32_t count = set.LEEDOCS();
    // Checked before anything is written, so a position beyond the list leaves the stored default
    // alone. The -1 of a plain listing passes.
    if (makeDefault > count) {
        return os::failure(kProgram, "no hay formato " + std::to_string(makeDefault) +
                                         " del tipo " + type + " (hay " + std::to_string(count) +
                                         ")");
    }
    if (makeDefault > 0) set.PORDEFECTOGRABA(static_cast<int32_t>(makeDefault));
    // Read after the possible change above, so the asterisk marks the new default.
    const int32_t chosen = set.PORDEFECTOPOSICION();
    for (int32_t p = 1; p <= count; ++p)
        print(formatLine(set.ADOCS()[static_cast<size_t>(p - 1)]) + (p == chosen ? "*" : "") +
              "\r\n");
    data::GSERVIDORES->CERRAR();
    return 0;
}

// The detail fields every sheet of the type in source s names, for the placeholder document.
std::vector<formats::CLAPUFORM> sheetFields(formats::CLFORMATOS& set, int32_t s) {
    // The table is closed before the source changes and asked for again afterwards, so the sheets
    // read are not those of a table left open under another source. It is closed again after the
    // loop for the same reason.
    data::GSERVIDORES->DBFCIERRA(24);
    set.PONGSITUACION(s);
    data::JTABLE& sheets = data::GSERVIDORES->N(24);
    std::string texts;
    // Walks the whole table and joins the texts of the sheets of this type. The CR LF after each
    // one keeps its last line from running into the first line of the next. With no such sheet the
    // text stays empty.
    for (sheets.GOTOP(); !sheets.EOF_(); sheets.SKIP(1))
        if (sheets.get("TIPO").asString() == set.CTIPO())
            texts += sheets.get("DATOS").asString() + "\r\n";
    data::GSERVIDORES->DBFCIERRA(24);
    return formats::sampleFields(texts);
}

// Finished documents printed on the chosen device, the preview the format may ask included.
class StraightToPrinter : public formats::DocumentOutput {
  public:
    // Sends the pages straight to the device and ignores the title and the flag, so a format that
    // asks for a preview does not stop the command. The print called here takes three arguments
    // and is not the terminal function above.
    void preview(QWidget* oOwner, const std::string&, data::JSERVER& oPages, JPRINT& oDevice,
                 bool) override {
        print(oOwner, oDevice, oPages);
    }
};

// Works in two passes: a first format set finds the source of the chosen position and the fields
// its sheets name, then a second one prints a placeholder document made of those fields. Exactly
// one of pdf and printer is given; run checks that.
int printDocument(const std::string& root, const std::string& type, long position, long records,
                  const std::string& pdf, const std::string& printer) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "sheettool";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    if (!openCompany(root)) return 1;
    printing::installQtPrinting();
    // An unknown queue is refused before any format is read. The PDF way needs no printer, so it
    // skips the test.
    if (pdf.empty() && QPrinterInfo::printerInfo(QString::fromLocal8Bit(printer)).isNull()) {
        return os::failure(kProgram, "no hay ninguna impresora " + printer);
    }
    int32_t count = 0, source = 0;
    std::vector<formats::CLAPUFORM> fields;
    {
        // The probe lives only in this block and is gone before the printing set is built. Only
        // the count, the source and the fields leave it.
        formats::CLFORMATOS probe(type, nullptr, nullptr);
        count = probe.LEEDOCS();
        source = probe.POSICIONTIPO(static_cast<int32_t>(position));
        if (source > 0) fields = sheetFields(probe, source);
    }
    // A source of 0 stands for a position with no format. The count from LEEDOCS goes into the
    // message, so the user sees how many there are.
    if (source == 0) {
        return os::failure(kProgram, "no hay formato " + std::to_string(position) + " del tipo " +
                                         type + " (hay " + std::to_string(count) + ")");
    }
    formats::SampleFormatProvider document(fields, static_cast<int32_t>(records));
    StraightToPrinter output;
    // Prints the document on a device of the given name. The output object is a local of this
    // function, so it is installed just around IMPRIMEV and taken out again afterwards.
    auto printTo = [&](const std::string& printerName) {
        JPRINT device(printerName);
        formats::installDocumentOutput(&output);
        formats::CLFORMATOS set(type, nullptr, &document);
        set.IMPRIMEV(static_cast<int32_t>(position), false, &device, true, true, type);
        formats::installDocumentOutput(nullptr);
        return true;
    };
    // For a PDF the document is printed inside the callback of printPdf, on the device named PDF.
    // A real queue is printed to directly, its name converted to the ANSI code page. printTo
    // returns true, so the failure message below can only concern the PDF.
    const bool printed = pdf.empty() ? printTo(rt::cp::utf8ToAnsi(printer))
                                     : tools::printPdf(std::filesystem::absolute(pdf), 2100, 2970,
                                                       [&] { return printTo("PDF"); });
    data::GSERVIDORES->CERRAR();
    if (!printed) return os::failure(kProgram, "no se ha escrito " + pdf);
    return 0;
}

}  // namespace

// Company 1 of the installation at root opened for its sheets: the common folder, the company
// list, the translation texts and the sheet table of the company folder.
int candidates(const std::string& root, const std::string& type, bool same) {
    const std::filesystem::path base = std::filesystem::absolute(root);
    // Tested before any global path is changed, so a wrong folder is told as such and nothing is
    // opened.
    if (!std::filesystem::is_directory(base / "QUB001")) {
        return os::failure(kProgram, root + " no tiene la empresa 1");
    }
    // Unlike the other commands on an installation, this one sets the paths, parameters and table
    // server by hand and does not call openCompany. Each path ends in a backslash because the next
    // names are appended to it.
    GRAIZ = os::toWindows(base) + "\\";
    GCOMUN = GRAIZ + "Comun\\";
    data::setCompanyPath(GRAIZ + "QUB001\\");
    startup::CLLL texts(GRAIZ + "bin\\");
    common::installTranslator(&texts);
    startup::GPARAMETROS = std::make_unique<startup::RPARAMETROS>();
    startup::GPARAMETROS->NUMEMPRESA = 1;
    data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
    PONGSITUACION("");
    data::JTABLE& table = data::GSERVIDORES->N(24, 2);
    const std::string listed = rt::padR(type, 2);
    // The same value as lower and upper bound leaves only the sheets of this type in view. GOTOP
    // comes after both bounds, so that it lands on the first record inside them.
    table.ORDERSCOPE(0, rt::Value(listed));
    table.ORDERSCOPE(1, rt::Value(listed));
    table.GOTOP();
    const std::string dot(formats::kDot);
    // Each line is the candidate's label, type, number and name. The padding of the fixed-width
    // fields is cut, so it does not end up before the dots.
    for (const designer::SheetCandidate& c : designer::copyCandidates(&table, listed, same))
        print(c.label + dot + rt::rTrim(c.record[2].asString()) + dot +
              std::to_string(c.record[3].asInt()) + dot + rt::rTrim(c.record[4].asString()) + "\n");
    data::GSERVIDORES->CERRAR();
    // The translator is a local of this function, so it must not stay installed after the return.
    common::installTranslator(nullptr);
    return 0;
}

// Needs no installation, only the text. LIMPIA is told just whether the target is 00, so the types
// 01 and 02 give the same result. The result goes out as stored bytes, without conversion.
int limpia(const std::string& file, const std::string& type) {
    std::string text;
    if (!readFile(file, text)) return 1;
    std::cout << designer::LIMPIA(text, rt::padR(type, 2) == "00");
    return 0;
}

// A document type as the suite's programs give it: two digits or capital letters ("01" the
// invoices, "00" the list reports' pre-formats); anything else would be stored padded or cut.
bool documentType(const std::string& text) {
    // Plain character ranges, so the answer does not depend on the locale: lower case and accented
    // letters are refused. "1" and "001" fail on their length.
    auto fits = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); };
    if (text.size() == 2 && fits(text[0]) && fits(text[1])) return true;
    os::failure(kProgram, "«" + text +
                              "» no vale como tipo de documento: son dos caracteres, cifras o "
                              "letras mayúsculas, como 01 (las facturas) o 00 (los preformatos "
                              "de los listados).");
    return false;
}

// The command's arguments checked: its form, the options it takes, the values they carry.
int run(const os::ProgramArguments& args) {
    const std::vector<std::string>& a = args.positional;
    struct Form {
        size_t arguments;
        std::vector<std::string> options;
        std::vector<std::string> required;
    };
    // For each command: the number of positional arguments with the command itself counted, the
    // options it takes and those it must have. store with its four arguments is therefore 5. The
    // count is checked before any a[n] is read, which is what makes the indexes further down
    // valid.
    static const std::map<std::string, Form, std::less<>> kForms = {
        {"roundtrip", {2, {}, {}}},
        {"store", {5, {}, {}}},
        {"page", {2, {"records", "blanks", "pdf"}, {"records"}}},
        {"testpage", {2, {"fields"}, {}}},
        {"formats", {3, {"default"}, {}}},
        {"print", {4, {"records", "pdf", "printer"}, {"records"}}},
        {"candidates", {3, {"same"}, {}}},
        {"limpia", {2, {"type"}, {"type"}}}};
    if (a.empty()) return os::usageError(kProgram);
    const auto form = kForms.find(a[0]);
    if (form == kForms.end()) return os::usageError(kProgram, "orden desconocida: " + a[0]);
    if (a.size() != form->second.arguments) return os::usageError(kProgram);
    // An option that belongs to another command is refused rather than ignored: page with
    // --printer ends in a usage error.
    for (const auto& [option, value] : args.options)
        if (std::find(form->second.options.begin(), form->second.options.end(), option) ==
            form->second.options.end())
            return os::usageError(kProgram, "la opción --" + option + " no es de la orden " + a[0]);
    for (const std::string& option : form->second.required)
        if (!args.has(option)) return os::usageError(kProgram, "falta --" + option);
    // Counts and positions: whole numbers, refused when anything else.
    long values[3] = {0, 0, 0};
    // The order here fixes the indexes used below: values[0] records, values[1] blanks, values[2]
    // default. An option that was not given stays 0.
    const char* numbered[3] = {"records", "blanks", "default"};
    for (int i = 0; i < 3; ++i) {
        if (!args.has(numbered[i])) continue;
        // Records and blanks may be 0, but a position starts at 1. The upper limit keeps the later
        // casts to int32_t exact, even for records and blanks added together.
        const auto n = os::wholeNumberArgument(kProgram, "valor de --" + std::string(numbered[i]),
                                               args.value(numbered[i]), i == 2 ? 1 : 0, 1'000'000);
        if (!n) return os::kExitFailure;
        values[i] = static_cast<long>(*n);
    }
    const std::string& command = a[0];
    // Every command but these names a document type.
    const bool typed = command != "roundtrip" && command != "page" && command != "testpage";
    // limpia is tested first because it has only two positional arguments: a[2] would lie past the
    // end. The other typed commands have at least three.
    const std::string type = command == "limpia" ? args.value("type") : typed ? a[2] : "";
    if (typed && !documentType(type)) return os::kExitFailure;
    if (command == "roundtrip") return roundtrip(a[1]);
    if (command == "store") {
        // The longest name allowed is read from the table definition, so it follows the TEXTO
        // field if that changes. The checked text is what gets stored, not a[3] as typed.
        const data::TableDef& sheets = *data::findTableByNumber(24);
        const auto name = os::fieldTextArgument(kProgram, "nombre de la hoja", a[3],
                                                static_cast<size_t>(sheets.field("TEXTO")->length));
        if (!name) return os::kExitFailure;
        return store(a[1], type, *name, a[4]);
    }
    if (command == "page") return page(a[1], values[0], values[1], args.value("pdf"));
    // The option arrives as UTF-8 while sheet texts are in the ANSI code page, so it is converted
    // once here.
    if (command == "testpage") return testpage(a[1], rt::cp::utf8ToAnsi(args.value("fields")));
    if (command == "formats") return listFormats(a[1], type, args.has("default") ? values[2] : -1);
    if (command == "candidates") return candidates(a[1], type, args.has("same"));
    if (command == "limpia") return limpia(a[1], type);
    // Only print is left at this point. Its position is a positional argument, so the loop above
    // has not checked it.
    const auto position = os::wholeNumberArgument(kProgram, "posición", a[3], 1, 1'000'000);
    if (!position) return os::kExitFailure;
    // Equal answers mean both or neither were given; exactly one destination is needed.
    if (args.has("pdf") == args.has("printer"))
        return os::usageError(kProgram, "print lleva --pdf o --printer");
    return printDocument(a[1], type, static_cast<long>(*position), values[0], args.value("pdf"),
                         args.value("printer"));
}

int main(int argc, char** argv) {
    const os::CommandLine line = gui::readCommandLine(kProgram, argc, argv);
    // A value here means the command line has already settled the outcome, so its exit code is
    // returned and no command runs.
    if (line.endWith) return *line.endWith;
    // A failure before an installation's own texts are read reads in the source tree's.
    ShippedTexts texts;
    return tools::tellingFailures(kProgram, [&] { return run(line.arguments); });
}
