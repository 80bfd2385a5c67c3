#include "app/generator/pdf_mode.h"

#include <QGuiApplication>
#include <QPdfWriter>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <podofo/podofo.h>

#include "merge/pdf_export.h"
#include "platform/gui/widgets/text.h"
#include "platform/os/files.h"
#include "platform/runtime/codepage.h"
#include "printing/jprinter.h"
#include "printing/widgets/qt_printing.h"

namespace generator {

namespace {

constexpr int kResolution = 1200;

QString escaped(const std::string& text) {
    return gui::toQt(text).toHtmlEscaped();
}

// Qt 6.4 writes no author, subject or keywords into the document information; the XMP packet
// carries them (with the title, which Qt's own packet would have held), and so does the
// document information once Qt is done (writeDocumentInfo).
QByteArray xmp(const PdfJob& job) {
    const QString packet =
        QStringLiteral(
            "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
            "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
            "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
            "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
            "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt>"
            "</dc:title>\n"
            "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
            "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">%3</rdf:li></rdf:Alt>"
            "</dc:description>\n"
            "<pdf:Keywords>%4</pdf:Keywords>\n"
            "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>")
            .arg(escaped(job.title), escaped(job.author), escaped(job.subject),
                 escaped(job.keywords));
    return packet.toUtf8();
}

// One PDF file as the only printer there is: pages of the header's full size, no margins.
class PdfWriterPrinters : public printing::PrinterBackend {
  public:
    PdfWriterPrinters(const PdfJob& job, printing::PageSize size, std::filesystem::path file)
        : job_(job), size_(size), file_(std::move(file)) {}
    std::string defaultPrinter() override { return "PDF"; }
    std::string driverName(std::string_view) override { return "pdf"; }
    std::string portName(std::string_view) override { return file_.string(); }
    int16_t defaultPaper(std::string_view) override { return 256; }
    std::optional<std::vector<printing::Paper>> papers(std::string_view) override {
        return std::vector<printing::Paper>{{256, "PDF", size_[0], size_[1]}};
    }
    std::unique_ptr<printing::PrinterDevice> createDevice(std::string_view,
                                                          const printing::DevMode&) override {
        auto writer = std::make_unique<QPdfWriter>(QString::fromStdString(file_.string()));
        writer->setResolution(kResolution);
        writer->setTitle(gui::toQt(job_.title));
        writer->setCreator(QStringLiteral("ZadadiRudivu"));
        writer->setDocumentXmpMetadata(xmp(job_));
        return printing::makePdfWriterDevice(std::move(writer), size_);
    }

  private:
    const PdfJob& job_;
    printing::PageSize size_;
    std::filesystem::path file_;
};

// Readers that know nothing of XMP (pdfinfo, most file managers) look in the document
// information: author, subject and keywords go there too. The file is read whole and written
// again: PoDoFo's incremental update of a file Qt wrote gives a trailer whose /Size leaves
// Qt's objects out, and readers then rebuild the file without its information.
bool writeDocumentInfo(const PdfJob& job, const std::filesystem::path& file) {
    if (job.author.empty() && job.subject.empty() && job.keywords.empty()) return true;
    auto unicode = [](const std::string& ansi) {
        const std::string utf8 = rt::cp::ansiToUtf8(ansi);
        return PoDoFo::PdfString(reinterpret_cast<const PoDoFo::pdf_utf8*>(utf8.c_str()));
    };
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (!in) return false;
    try {
        PoDoFo::PdfError::EnableDebug(false);
        PoDoFo::PdfError::EnableLogging(false);
        PoDoFo::PdfMemDocument doc;
        doc.LoadFromBuffer(bytes.data(), static_cast<long>(bytes.size()));
        PoDoFo::PdfInfo* info = doc.GetInfo();
        if (!job.author.empty()) info->SetAuthor(unicode(job.author));
        if (!job.subject.empty()) info->SetSubject(unicode(job.subject));
        if (!job.keywords.empty()) info->SetKeywords(unicode(job.keywords));
        doc.Write(file.string().c_str());
        return true;
    } catch (const PoDoFo::PdfError&) {
        return false;
    }
}

// A reduction is taken off only when it is not 0 and smaller than the dimension, as the
// printer's page is reduced.
int32_t reduced(int32_t size, int32_t reduction) {
    return reduction != 0 && reduction < size ? size - reduction : size;
}

}  // namespace

int exportPdf(const PdfJob& job) {
    const std::optional<merge::PdfOrdersFile> orders = merge::readPdfOrders(job.orders);
    if (!orders) {
        std::fprintf(stderr, "ZadadiRudivu: %s: not a PDF orders file\n",
                     job.orders.string().c_str());
        return kPdfDamagedOrders;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "ZadadiRudivu";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    printing::installQtPrinting();
    // The pages are drawn into a file of a folder of the user's own (Qt and the document's
    // information open it by its name, again and again), then copied into a file beside the
    // target through its descriptor alone, which takes the target's place only when complete: a
    // failure or a kill leaves whatever the target held before, and a link swapped in beside a
    // target in a folder others may write leads nothing out.
    const auto draw = [&](const std::filesystem::path& file) {
        PdfWriterPrinters printers(job, orders->size, file);
        printing::setPrinters(&printers);
        JPRINT setup;
        const printing::PageSize page{reduced(orders->size[0], orders->reduceW),
                                      reduced(orders->size[1], orders->reduceH)};
        bool drawn = true;
        {
            JPRINTER printer(nullptr, setup, page);
            drawn = !printer.LERROR && printer.START(job.title.empty() ? "PDF" : job.title);
            for (size_t k = 0; drawn && k < orders->pages.size(); ++k) {
                drawn = printer.OPENPAGE();
                if (drawn) printer.IMPRIME(MEMO2ORDENES(orders->pages[k]));
                drawn = drawn && printer.CLOSEPAGE() && !printer.LERROR;
            }
            drawn = printer.STOP() && drawn;
            printer.DESTROY();
        }
        printing::setPrinters(nullptr);
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        return drawn && !ec && size > 0 && writeDocumentInfo(job, file);
    };
    bool ok = false;
    try {
        ok = os::replaceFileBuiltApart(job.target, "documento.pdf", draw);
    } catch (const std::exception&) {
        printing::setPrinters(nullptr);
    }
    if (!ok) {
        std::fprintf(stderr, "ZadadiRudivu: %s could not be written\n",
                     job.target.string().c_str());
        return kPdfNotWritten;
    }
    return kPdfDone;
}

}  // namespace generator
