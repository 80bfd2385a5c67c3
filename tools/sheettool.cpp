// Looks at stored sheets without the designer:
//   sheettool roundtrip FILE                  the stored text read and written back
//   sheettool store DIR TYPE NAME FILE         a new sheet in DIR's Formhoja; prints its number
//   sheettool page FILE --records N [--blanks B] [--pdf OUT]
//                                             the pages of N records (B blank ones first) as
//                                             page orders, one empty line between pages; with
//                                             --pdf also drawn into OUT as the printer draws
//                                             them
//   sheettool candidates ROOT TYPE [--same]
//                                             what a copy from elsewhere offers in company 1 of
//                                             the installation ROOT: label, type, number and
//                                             name joined by the middle dot, one per line
//   sheettool limpia FILE --type T            the sheet text as a copy into type T keeps it
//   sheettool testpage FILE [--fields F:caption,...]
//                                             the designer's test page: one line per order,
//                                             kind, number and text (as page orders write it)
//   sheettool formats ROOT TYPE [--default POS]
//                                             the document formats of TYPE in company 1 of the
//                                             installation ROOT, one line per format in menu
//                                             order: source letter, number and name joined by
//                                             middle dots, "*" after the default one; with
//                                             --default format POS becomes the default first
//   sheettool print ROOT TYPE POS --records N (--pdf OUT | --printer NAME)
//                                             document of N records printed through format POS
//                                             of TYPE into OUT or on the printer NAME, whatever
//                                             preview, printer or blank records the format asks
// FILE holds a stored sheet text (CP1252, CR LF). Pages are filled by a placeholder document:
// field F of record r prints "F r", a variable V prints "V".
#include <QApplication>
#include <QPrinterInfo>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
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
#include "tools/headless_dialogs.h"
#include "tools/sample_sheet_owner.h"
#include "tools/shipped_texts.h"

namespace {

int usage() {
    std::cerr << "usage: sheettool roundtrip FILE\n"
                 "       sheettool store DIR TYPE NAME FILE\n"
                 "       sheettool page FILE --records N [--blanks B] [--pdf OUT]\n"
                 "       sheettool testpage FILE [--fields F:caption,...]\n"
                 "       sheettool formats ROOT TYPE [--default POS]\n"
                 "       sheettool print ROOT TYPE POS --records N (--pdf OUT | --printer NAME)\n"
                 "       sheettool candidates ROOT TYPE [--same]\n"
                 "       sheettool limpia FILE --type T\n";
    return 2;
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "sheettool: cannot read " << path << "\n";
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// Pictures named by a path are imported into the installation's picture folder when a sheet
// is read; the tool gives them a scratch installation so it never writes beside the user's
// files.
class ScratchRoot {
  public:
    ScratchRoot() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "sheettoolXXXXXX").string();
        if (mkdtemp(tmpl.data())) {
            path_ = tmpl;
            GRAIZ = tmpl + "/";
        }
    }
    ~ScratchRoot() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }

  private:
    std::filesystem::path path_;
};

int roundtrip(const std::string& file) {
    std::string text;
    if (!readFile(file, text)) return 1;
    ScratchRoot root;
    formats::FORMATOHOJA sheet(nullptr, text);
    std::cout << sheet.storedText();
    return 0;
}

int store(const std::string& dir, const std::string& type, const std::string& name,
          const std::string& file) {
    std::string text;
    if (!readFile(file, text)) return 1;
    const std::string folder = std::filesystem::absolute(dir).string() + "/";
    std::filesystem::create_directories(folder);
    data::setCompanyPath(folder);
    const data::TableDef* def = data::findTableByNumber(24);
    bool exists = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        exists = exists || rt::upper(entry.path().filename().string()) == "FORMHOJA.DBF";
    if (!exists) data::createTableFile(*def, folder + std::string(def->file));
    data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
    formats::FORMATOHOJA sheet(nullptr, text);
    const int32_t number = sheet.GRABA(true, type, name);
    data::GSERVIDORES->CERRAR();
    std::cout << number << "\n";
    return 0;
}

int page(const std::string& file, long records, long blanks, const std::string& pdf) {
    std::string text;
    if (!readFile(file, text)) return 1;
    ScratchRoot root;
    ShippedTexts translations;
    formats::SampleSheetOwner owner;
    formats::FORMATOHOJA sheet(&owner, text, formats::sampleFields(text));
    const long perPage = std::max<int32_t>(sheet.NUMREGISTROS(), 1);
    const long total = records + blanks;
    const long pages = std::max<long>((total + perPage - 1) / perPage, 1);
    long blanksLeft = blanks, recordsLeft = records;
    std::vector<std::string> texts;
    for (long p = 1; p <= pages; ++p) {
        const long pageBlanks = std::min(blanksLeft, perPage);
        const long pageRecords = std::min(recordsLeft, perPage - pageBlanks);
        blanksLeft -= pageBlanks;
        recordsLeft -= pageRecords;
        texts.push_back(sheet.IMPRIMEVDIF(static_cast<int32_t>(pageRecords),
                                          static_cast<int32_t>(pageBlanks), static_cast<int32_t>(p),
                                          static_cast<int32_t>(pages)));
        if (p > 1) std::cout << "\r\n\r\n";
        std::cout << texts.back();
    }
    std::cout << "\r\n";
    if (pdf.empty()) return 0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "sheettool";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    printing::installQtPrinting();
    std::error_code ec;
    std::filesystem::remove(pdf, ec);
    printing::PdfPrinters printers(std::filesystem::absolute(pdf), 2100, 2970);
    printing::setPrinters(&printers);
    GTMP = GRAIZ;
    auto table = CREADBHOJA();
    for (const std::string& t : texts)
        MASHOJA(*table, t);
    IMPRIMEHOJAS(nullptr, JPRINT("PDF"), *table);
    table->CLOSE();
    printing::setPrinters(nullptr);
    if (!std::filesystem::exists(pdf)) {
        std::cerr << "sheettool: " << pdf << " was not written\n";
        return 1;
    }
    return 0;
}

int testpage(const std::string& file, const std::string& fields) {
    std::string text;
    if (!readFile(file, text)) return 1;
    ScratchRoot root;
    std::vector<formats::CLAPUFORM> offered;
    for (const std::string& f : ADIVPALABRAS(fields, ",")) {
        const size_t colon = f.find(':');
        if (f.empty()) continue;
        offered.push_back({rt::Symbol{rt::upper(f.substr(0, colon))},
                           colon == std::string::npos ? f : f.substr(colon + 1)});
    }
    formats::FORMATOHOJA sheet(nullptr, text, offered);
    for (const formats::DesignerOrder& o : sheet.IMPRIMEORDENESTEST()) {
        const auto* t = dynamic_cast<const CLDEFTEXTO*>(o.oOrden.get());
        std::cout << o.nClase << formats::kDot << o.nNumero << formats::kDot
                  << (t ? t->CODTEXTO() : std::string()) << "\r\n";
    }
    return 0;
}

tools::HeadlessDialogs gHeadless;

// Company 1 of the installation at the native path root, as the program opens it.
bool openCompany(const std::string& root) {
    gui::setDialogs(&gHeadless);
    const std::filesystem::path folder = std::filesystem::absolute(root).lexically_normal();
    std::string windows = os::toWindows(folder);
    if (!windows.ends_with("\\")) windows += "\\";
    return startup::openInstallation(windows, 1, &gHeadless);
}

// The middle-dot line of a format entry: source letter, number, name.
std::string formatLine(const formats::FormatEntry& e) {
    return formats::CLFORMATOS::sourceLetter(e.source) + std::string(formats::kDot) +
           std::to_string(e.record[3].asInt()) + std::string(formats::kDot) +
           rt::allTrim(e.record[4].asString());
}

int listFormats(const std::string& root, const std::string& type, long makeDefault) {
    if (!openCompany(root)) return 1;
    formats::CLFORMATOS set(type, nullptr, nullptr);
    const int32_t count = set.LEEDOCS();
    if (makeDefault > count) {
        std::cerr << "sheettool: there is no format " << makeDefault << " of type " << type << " ("
                  << count << " formats)\n";
        return 1;
    }
    if (makeDefault > 0) set.PORDEFECTOGRABA(static_cast<int32_t>(makeDefault));
    const int32_t chosen = set.PORDEFECTOPOSICION();
    for (int32_t p = 1; p <= count; ++p)
        std::cout << formatLine(set.ADOCS()[static_cast<size_t>(p - 1)]) << (p == chosen ? "*" : "")
                  << "\r\n";
    data::GSERVIDORES->CERRAR();
    return 0;
}

// The detail fields every sheet of the type in source s names, for the placeholder document.
std::vector<formats::CLAPUFORM> sheetFields(formats::CLFORMATOS& set, int32_t s) {
    data::GSERVIDORES->DBFCIERRA(24);
    set.PONGSITUACION(s);
    data::JTABLE& sheets = data::GSERVIDORES->N(24);
    std::string texts;
    for (sheets.GOTOP(); !sheets.EOF_(); sheets.SKIP(1))
        if (sheets.get("TIPO").asString() == set.CTIPO())
            texts += sheets.get("DATOS").asString() + "\r\n";
    data::GSERVIDORES->DBFCIERRA(24);
    return formats::sampleFields(texts);
}

// Finished documents printed on the chosen device, the preview the format may ask included.
class StraightToPrinter : public formats::DocumentOutput {
  public:
    void preview(QWidget* oOwner, const std::string&, data::JSERVER& oPages, JPRINT& oDevice,
                 bool) override {
        print(oOwner, oDevice, oPages);
    }
};

int printDocument(const std::string& root, const std::string& type, long position, long records,
                  const std::string& pdf, const std::string& printer) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "sheettool";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    if (!openCompany(root)) return 1;
    printing::installQtPrinting();
    std::optional<printing::PdfPrinters> file;
    if (!pdf.empty()) {
        std::error_code ec;
        std::filesystem::remove(pdf, ec);
        file.emplace(std::filesystem::absolute(pdf), 2100, 2970);
        printing::setPrinters(&*file);
    }
    if (pdf.empty() && QPrinterInfo::printerInfo(QString::fromLocal8Bit(printer)).isNull()) {
        std::cerr << "sheettool: there is no printer " << printer << "\n";
        return 1;
    }
    JPRINT device(pdf.empty() ? rt::cp::utf8ToAnsi(printer) : "PDF");
    int32_t count = 0, source = 0;
    std::vector<formats::CLAPUFORM> fields;
    {
        formats::CLFORMATOS probe(type, nullptr, nullptr);
        count = probe.LEEDOCS();
        source = probe.POSICIONTIPO(static_cast<int32_t>(position));
        if (source > 0) fields = sheetFields(probe, source);
    }
    if (source == 0) {
        std::cerr << "sheettool: there is no format " << position << " of type " << type << " ("
                  << count << " formats)\n";
        return 1;
    }
    formats::SampleFormatProvider document(fields, static_cast<int32_t>(records));
    StraightToPrinter output;
    formats::installDocumentOutput(&output);
    formats::CLFORMATOS set(type, nullptr, &document);
    set.IMPRIMEV(static_cast<int32_t>(position), false, &device, true, true, type);
    formats::installDocumentOutput(nullptr);
    printing::setPrinters(nullptr);
    data::GSERVIDORES->CERRAR();
    if (!pdf.empty() && !std::filesystem::exists(pdf)) {
        std::cerr << "sheettool: " << pdf << " was not written\n";
        return 1;
    }
    return 0;
}

bool number(const char* text, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end && *end == '\0' && value >= 0 && value <= 1'000'000;
}

}  // namespace

// Company 1 of the installation at root opened for its sheets: the common folder, the company
// list, the translation texts and the sheet table of the company folder.
int candidates(const std::string& root, const std::string& type, bool same) {
    const std::filesystem::path base = std::filesystem::absolute(root);
    if (!std::filesystem::is_directory(base / "QUB001")) {
        std::cerr << "sheettool: " << root << " has no company 1\n";
        return 1;
    }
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
    table.ORDERSCOPE(0, rt::Value(listed));
    table.ORDERSCOPE(1, rt::Value(listed));
    table.GOTOP();
    const std::string dot(formats::kDot);
    for (const designer::SheetCandidate& c : designer::copyCandidates(&table, listed, same))
        std::cout << c.label << dot << rt::rTrim(c.record[2].asString()) << dot
                  << c.record[3].asInt() << dot << rt::rTrim(c.record[4].asString()) << "\n";
    data::GSERVIDORES->CERRAR();
    common::installTranslator(nullptr);
    return 0;
}

int limpia(const std::string& file, const std::string& type) {
    std::string text;
    if (!readFile(file, text)) return 1;
    std::cout << designer::LIMPIA(text, rt::padR(type, 2) == "00");
    return 0;
}

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && args[0] == "roundtrip") return roundtrip(args[1]);
        if (args.size() == 5 && args[0] == "store")
            return store(args[1], args[2], args[3], args[4]);
        if (args.size() == 2 && args[0] == "testpage") return testpage(args[1], "");
        if ((args.size() == 3 || (args.size() == 4 && args[3] == "--same")) &&
            args[0] == "candidates")
            return candidates(args[1], args[2], args.size() == 4);
        if (args.size() == 4 && args[0] == "limpia" && args[2] == "--type")
            return limpia(args[1], args[3]);
        if (args.size() == 4 && args[0] == "testpage" && args[2] == "--fields")
            return testpage(args[1], args[3]);
        if ((args.size() == 3 || args.size() == 5) && args[0] == "formats" && args[2].size() <= 2) {
            long position = -1;
            if (args.size() == 5 &&
                (args[3] != "--default" || !number(args[4].c_str(), position) || position == 0))
                return usage();
            return listFormats(args[1], args[2], position);
        }
        if (args.size() == 8 && args[0] == "print" && args[2].size() <= 2) {
            long position = 0, records = 0;
            if (!number(args[3].c_str(), position) || position == 0 || args[4] != "--records" ||
                !number(args[5].c_str(), records) || (args[6] != "--pdf" && args[6] != "--printer"))
                return usage();
            return printDocument(args[1], args[2], position, records,
                                 args[6] == "--pdf" ? args[7] : "",
                                 args[6] == "--printer" ? args[7] : "");
        }
        if (args.size() >= 4 && args[0] == "page") {
            long records = -1, blanks = 0;
            std::string pdf;
            for (size_t i = 2; i + 1 < args.size(); i += 2) {
                if (args[i] == "--pdf") {
                    pdf = args[i + 1];
                    continue;
                }
                long* target = args[i] == "--records"  ? &records
                               : args[i] == "--blanks" ? &blanks
                                                       : nullptr;
                if (!target || !number(args[i + 1].c_str(), *target)) return usage();
            }
            if (records < 0 || args.size() % 2 != 0) return usage();
            return page(args[1], records, blanks, pdf);
        }
    } catch (const std::exception& e) {
        std::cerr << "sheettool: " << e.what() << "\n";
        return 1;
    }
    return usage();
}
