/*
 * Exports pages of a print preview to a PDF, signs it if asked, opens it and, if chosen, mails it.
 * exporta drives the run: it consumes the dialog's result, copies the signature choices into
 * held.firma and has PDFCREAFICHERO write the pages' orders and run the generator job on them. The
 * temporary PDF then reaches its target through PDFFIRMADIGITAL, which talks to an outside utility
 * by files in exten\pdf\, or through copiaDestino. The held orders are shared state: a setup order
 * must have been read into them, as PDFPOSICIONFDYSETUP does, before a visible signature box can
 * be converted.
 */
#include "merge/pdf_export.h"

#include <cmath>
#include <fstream>
#include <system_error>
#include <thread>

#include "common/cipher.h"
#include "common/dialog_result.h"
#include "common/files.h"
#include "common/integrity.h"
#include "common/messages.h"
#include "common/shell.h"
#include "common/text_file.h"
#include "common/texts.h"
#include "data/globals.h"
#include "data/jserver.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/runtime/strings.h"
#include "startup/pargen.h"

namespace texts = common::texts;

namespace merge {

namespace fs = std::filesystem;

namespace {

// The limits in PDFFIRMADIGITAL count polls, not time: 100 polls of 100 ms are the ten seconds to
// begin. Changing this value moves those limits too, and the wait between tries for the folder's
// turn.
constexpr std::chrono::milliseconds kSigningPoll{100};

// The error code overload keeps a failed query from throwing; such a file counts as absent.
bool exists(std::string_view cFile) {
    std::error_code ec;
    return fs::exists(os::resolve(cFile), ec);
}

// A pipe planted under the name is not waited on: it reads as nothing.
std::string readAll(std::string_view cFile) {
    return os::readRegularFile(os::resolve(cFile)).value_or(std::string());
}

// The utility's folder may be open to every user: nothing planted there is written through.
bool writeAll(std::string_view cFile, std::string_view cText) {
    return os::writeAnew(os::resolve(cFile), cText);
}

// Ends in a backslash so that callers append a bare file name. GRAIZ is joined without a separator
// and so has to bring its own.
std::string pdfFolder() {
    return GRAIZ + "exten\\pdf\\";
}

// Cuts at each CR LF and keeps empty pieces, the one after a final CR LF included: "a\r\nb\r\n"
// gives "a", "b" and "". An empty text gives one empty line, so the result has at least one item.
std::vector<std::string> splitLines(std::string_view cText) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = cText.find("\r\n", start);
        lines.emplace_back(cText.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 2;
    }
    return lines;
}

}  // namespace

std::optional<PdfOptions> PdfOptions::fromResult(const rt::Value& a) {
    // The items are read from 1 to 20, so a length of 20 is just enough for a[20]. Anything
    // shorter is refused whole rather than filled with defaults.
    if (!a.isArray() || a.len() < 20) return std::nullopt;
    PdfOptions o;
    o.fichero = a[1].asString();
    o.soloElegidas = a[2].asLogical();
    o.autor = a[3].asString();
    o.titulo = a[4].asString();
    o.asunto = a[5].asString();
    o.palClave = a[6].asString();
    o.correo = a[7].asLogical();
    o.firma = a[8].asLogical();
    o.tipo = a[9].asString();
    o.valor = a[10].asString();
    o.motivo = a[11].asString();
    o.contacto = a[12].asString();
    o.ubicacion = a[13].asString();
    o.recuadro = a[14].asLogical();
    o.fila = a[15].asNumber();
    o.columna = a[16].asNumber();
    o.alto = a[17].asNumber();
    o.ancho = a[18].asNumber();
    o.pagina = static_cast<int32_t>(a[19].asNumber());
    o.textoRecuadro = a[20].asString();
    return o;
}

// The order here is the contract with fromResult, which reads by position: a new or moved item has
// to change in both, along with the length test there.
rt::Value PdfOptions::toResult() const {
    return rt::Value::array({fichero,
                             soloElegidas,
                             autor,
                             titulo,
                             asunto,
                             palClave,
                             correo,
                             firma,
                             tipo,
                             valor,
                             motivo,
                             contacto,
                             ubicacion,
                             recuadro,
                             fila,
                             columna,
                             alto,
                             ancho,
                             static_cast<double>(pagina),
                             textoRecuadro});
}

void HeldOrders::scan(std::string_view cHoja) {
    for (const std::string& line : splitLines(cHoja)) {
        if (line.empty()) continue;
        // A first character that is no digit becomes -1, so that a line starting with a letter
        // matches neither order type.
        const int tipo = line[0] >= '0' && line[0] <= '9' ? line[0] - '0' : -1;
        if (tipo == printing::kOrderSetup) {
            // A fresh object is made for each match instead of refilling the held one, so nothing
            // of an earlier line's order remains in it.
            setup = std::make_shared<CLDEFSETUP>();
            setup->setTEXTO(line);
        } else if (tipo == printing::kOrderSignature) {
            firma = std::make_shared<CLDEFFIRMADIGITAL>();
            firma->setTEXTO(line);
        }
    }
}

std::string pdfOrdersHeader(printing::PageSize aSize, int32_t nReduceW, int32_t nReduceH,
                            std::string_view cFonts) {
    // The separator is made a string first, since "S" plus a single char would be pointer
    // arithmetic and not a join.
    const std::string dot(1, printing::kFieldSeparator);
    return "S" + dot + std::to_string(aSize[0]) + dot + std::to_string(aSize[1]) + dot +
           std::to_string(nReduceW) + dot + std::to_string(nReduceH) + dot + std::string(cFonts);
}

std::optional<PdfOrdersFile> readPdfOrders(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // Even an empty file yields one empty line here; it is then refused by the header test, having
    // one field instead of six.
    std::vector<std::string> lines = splitLines(text);
    if (lines.empty()) return std::nullopt;
    std::vector<std::string> head;
    size_t start = 0;
    const std::string& first = lines.front();
    // Splits the header at the separator: "S·2100·2970·0·0·F" gives six pieces, with the width in
    // head[1], the height in head[2] and the fonts folder in head[5].
    for (;;) {
        const size_t dot = first.find(printing::kFieldSeparator, start);
        head.push_back(first.substr(start, dot == std::string::npos ? dot : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (head.size() < 6 || head[0] != "S") return std::nullopt;
    PdfOrdersFile orders;
    orders.size = {static_cast<int32_t>(rt::val(head[1])), static_cast<int32_t>(rt::val(head[2]))};
    orders.reduceW = static_cast<int32_t>(rt::val(head[3]));
    orders.reduceH = static_cast<int32_t>(rt::val(head[4]));
    orders.fonts = head[5];
    if (orders.size[0] <= 0 || orders.size[1] <= 0) return std::nullopt;
    std::string page;
    bool open = false;
    for (size_t k = 1; k < lines.size(); ++k) {
        // A line that is exactly "H" closes the page, so an orders line can't consist of that
        // letter alone. The lines "A", "B", "H" give one page, "A\r\nB".
        if (lines[k] == "H") {
            orders.pages.push_back(page);
            page.clear();
            open = false;
            continue;
        }
        if (k + 1 == lines.size() && lines[k].empty()) break;  // the file's last CR LF
        // The flag decides on the separator, not whether page is empty: a page that begins with an
        // empty line has an empty text after it, yet needs its CR LF before the next line.
        if (open) page += "\r\n";
        page += lines[k];
        open = true;
    }
    if (open) return std::nullopt;  // a page without its closing "H": the file was cut
    return orders;
}

// PTSFILA comes out as the box's top edge measured up from the foot of the page, while DFILA
// counts rows down from the head. On A4 with 60 rows, DFILA 50 and DALTO 6 give a PTSALTO of 84
// (6/60 of 841.89 points); the 4 rows left below are 56 points, so PTSFILA is 56 + 84 = 140.
bool convierteRecuadro(CLDEFFIRMADIGITAL& f, const CLDEFSETUP* oSetup, printing::PageSize aSize) {
    if (!oSetup || oSetup->NFILAS <= 0 || oSetup->NCOLUMNAS <= 0) return false;
    const double r = oSetup->NFILAS;
    const double c = oSetup->NCOLUMNAS;
    // Points per tenth of a millimetre: 72 points to the inch, 2.54 cm to the inch, 100 tenths to
    // the centimetre. A width of 2100 becomes 595.28 points.
    const double k = 72.0 / 2.54 / 100.0;
    const double w = k * aSize[0];
    const double h = k * aSize[1];
    f.PTSALTO = static_cast<int32_t>(std::lround(f.DALTO / r * h));
    // The rounded height is added to the rounded lower edge, so that PTSFILA minus PTSALTO gives
    // back a whole lower edge with no second rounding error.
    f.PTSFILA = static_cast<int32_t>(std::lround((r - f.DFILA - f.DALTO) / r * h)) + f.PTSALTO;
    f.PTSCOLUMNA = static_cast<int32_t>(std::lround(f.DCOLUMNA / c * w));
    f.PTSANCHO = static_cast<int32_t>(std::lround(f.DANCHO / c * w));
    return true;
}

// Reason, contact and place are left out when empty, but TIPO and VALOR are written even then. The
// box keys follow only for a visible box, and they take the PTS fields, so convierteRecuadro has
// to run before this.
std::string paramIni(const CLDEFFIRMADIGITAL& f, std::string_view cOrigen,
                     std::string_view cDestino) {
    std::string text;
    auto line = [&](std::string_view key, std::string_view value) {
        text += std::string(key) + std::string(value) + "\r\n";
    };
    line("ORIGENPDF=", cOrigen);
    line("DESTINOPDF=", cDestino);
    line("TIPO=", f.CTIPO);
    line("VALOR=", f.CVALOR);
    if (!f.CMOTIVO.empty()) line("MOTIVO=", f.CMOTIVO);
    if (!f.CCONTACTO.empty()) line("CONTACTO=", f.CCONTACTO);
    if (!f.CUBICACION.empty()) line("UBICACION=", f.CUBICACION);
    if (f.SIRECUADRO) {
        line("SIRECUADRO=SI", "");
        line("TEXTORECUADRO=", f.CRECTEXTO);
        line("FILARECUADRO=", std::to_string(f.PTSFILA));
        line("COLUMNARECUADRO=", std::to_string(f.PTSCOLUMNA));
        line("ALTORECUADRO=", std::to_string(f.PTSALTO));
        line("ANCHORECUADRO=", std::to_string(f.PTSANCHO));
        line("PAGINA=", std::to_string(f.PAGINA));
    } else {
        line("SIRECUADRO=NO", "");
    }
    return text;
}

SigningWaiting SigningWaiting::system() {
    return {[](const fs::path& program, const std::vector<std::string>& args) {
                return os::startDetached(program, args);
            },
            [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }};
}

std::string signingUtilityPath() {
    return pdfFolder() + ROTULOFD();
}

PdfExport::PdfExport(QWidget* oWindow, data::JSERVER* oHojas, JPRINT* oJPrint,
                     printing::PageBuilder* oBuilder)
    : window_(oWindow), hojas_(oHojas), jprint_(oJPrint), builder_(oBuilder) {}

void PdfExport::COLOCATEEN(int64_t nPage) {
    if (hojas_) printing::COLOCAHOJA(*hojas_, nPage, builder_, window_, true);
}

// The fallback is A4 in tenths of a millimetre, the unit convierteRecuadro expects.
printing::PageSize PdfExport::tamano() const {
    return jprint_ ? jprint_->ATAMDM0() : printing::PageSize{2100, 2970};
}

// Needs hojas_ set and already placed on the wanted page, so callers run COLOCATEEN first. A field
// that holds no string reads as an empty page.
std::string PdfExport::hojaActual() const {
    const rt::Value hoja = hojas_->FIELDGET("HOJA");
    return hoja.isString() ? hoja.asString() : std::string();
}

void PdfExport::PDFPOSICIONFDYSETUP() {
    // Forgetting comes before the test for pages, so a preview without pages doesn't keep the
    // orders of an earlier one. Afterwards the table stays on page 1.
    held.forget();
    if (!hojas_ || hojas_->LASTREC() == 0) return;
    COLOCATEEN(1);
    held.scan(hojaActual());
}

// Page numbers are 1-based record positions: three records give 1, 2, 3. Without a page table the
// full list is empty, which ends exporta early.
std::vector<int64_t> PdfExport::LISTAELEGIDOS(bool lSoloElegidas) {
    if (lSoloElegidas) return LISTADETERMINADAS();
    std::vector<int64_t> pages;
    const int64_t n = hojas_ ? hojas_->LASTREC() : 0;
    for (int64_t k = 1; k <= n; ++k)
        pages.push_back(k);
    return pages;
}

std::string PdfExport::PDFCREAFICHEROORDENES(const std::vector<int64_t>& aPages, bool lReleer) {
    // Rereading replaces the held orders by the ones found in the written pages. exporta relies on
    // the default, no rereading, because it has already put the dialog's signature choices into
    // held.firma and a reread would lose them.
    if (lReleer) held.forget();
    const std::string file = FICHEROTEMPORALBASE(GTMP, "txt");
    MDTEXTFILE out(file, true);
    out.WRITELN(pdfOrdersHeader(tamano(), startup::GAJIMPANCHO, startup::GAJIMPALTO,
                                GETSPECIALFOLDER(CSIDL_FONTS)));
    MENSESPERA(window_, texts::COMUN("TOMANDO_DATOS", ""), false,
               static_cast<int32_t>(aPages.size()));
    for (size_t i = 0; i < aPages.size(); ++i) {
        MENSESPERAPOSICION(static_cast<int64_t>(i + 1));
        COLOCATEEN(aPages[i]);
        const std::string hoja = hojaActual();
        out.WRITELN(hoja);
        // Closes the page for readPdfOrders, which refuses a file whose last page lacks this line.
        out.WRITELN("H");
        if (lReleer) held.scan(hoja);
    }
    // Closed before the path is handed on, so that the generator job opens a finished file.
    out.CLOSE();
    FINMENSESPERA();
    return file;
}

// Writes the orders file first, then describes the job by key and value, closes that description
// and launches it. Only the path of the PDF comes back; an empty string stands for a failed job,
// and exporta stops on it.
std::string PdfExport::PDFCREAFICHERO(const std::vector<int64_t>& aPages, std::string_view cAutor,
                                      std::string_view cTitulo, std::string_view cAsunto,
                                      std::string_view cPalClave) {
    const std::string orders = PDFCREAFICHEROORDENES(aPages);
    const std::string pdf = FICHEROTEMPORALBASE(GTMP, "pdf");
    XFUSION job(window_, jobWaiting);
    job.CREAFICHERO();
    job.GRABA("C", "ORIGEN", "C", rt::Value(GRAIZ + "exten\\pdf\\ExportPDF.py"));
    job.GRABA("C", "FDATOS", "C", rt::Value(orders));
    job.GRABA("C", "DESTINO", "C", rt::Value(pdf));
    job.GRABA("C", "AUTOR", "C", rt::Value(std::string(cAutor)));
    job.GRABA("C", "TITULO", "C", rt::Value(std::string(cTitulo)));
    job.GRABA("C", "ASUNTO", "C", rt::Value(std::string(cAsunto)));
    job.GRABA("C", "PALCLAVE", "C", rt::Value(std::string(cPalClave)));
    job.CIERRA();
    return job.LANZAW() ? pdf : std::string();
}

void PdfExport::PDFFIRMADIGITALRECUADRO() {
    if (!held.firma) return;
    // Without a grid there is nothing to place the box by: it is left out rather than divided
    // by zero.
    if (!convierteRecuadro(*held.firma, held.setup.get(), tamano())) held.firma->SIRECUADRO = false;
}

// Returns true once hola.txt is gone and no errorFD.err was left. It does not check that the
// target was written; exporta does that itself.
bool PdfExport::PDFFIRMADIGITAL(std::string_view cOrigen, std::string_view cDestino) {
    if (!held.firma) return false;
    if (held.firma->SIRECUADRO) PDFFIRMADIGITALRECUADRO();
    const std::string ini = paramIni(*held.firma, cOrigen, cDestino);
    const std::string folder = pdfFolder();
    // A document signed onto itself is the source too: it stays for the utility, which
    // replaces it only once signed.
    std::error_code ec;
    // When the target does not exist yet the comparison yields false, with any error kept in ec,
    // so the usual new target takes the path of two different files.
    const bool inPlace = fs::equivalent(os::resolve(cOrigen), os::resolve(cDestino), ec);
    if (!inPlace) BORRAFICHERO(cDestino);
    // Deletion can fail, for example while a viewer holds the old file open. Each yes tries again
    // and a no gives up, before the folder's turn is taken, so other programs don't wait on this
    // question.
    while (!inPlace && exists(cDestino)) {
        if (!PREGUNTA(window_, texts::COMUN("INTENTAMOS_LEER_DE_NUEVO", os::displayPath(cDestino))))
            return false;
        BORRAFICHERO(cDestino);
    }
    // The utility's files have the one name in the installation: the programs take turns from
    // the parameters to the error file, or one's parameters, start marker or error would be
    // the other's (a document signed with another's card into another's target).
    const os::FolderLock turn(os::resolve(folder), [this] { signingWaiting.pause(kSigningPoll); });
    // Old markers go before the start: a leftover errorFD.err would report this signing as failed,
    // and a leftover control.fd would pass for a utility that had begun.
    BORRAFICHERO(folder + "errorFD.err");
    BORRAFICHERO(folder + "control.fd");
    if (!writeAll(folder + "param.ini", ini)) {
        MUESTRAERROR(window_, texts::COMUN("ERROR_GENERANDO_EL_FICHERO",
                                           os::displayPath(folder + "param.ini")));
        return false;
    }
    const std::string utility = signingUtilityPath();
    if (!CONTROLFICHERO(utility)) {
        MUESTRAERROR(window_, texts::COMUN("ERROR_FICHERO_GESTION_FIRMA", ""));
        return false;
    }
    // This file marks the signing as running: it has to exist before the utility starts, since the
    // loop below takes its disappearance as the end.
    const std::string hola = folder + "hola.txt";
    if (!writeAll(hola, "")) {
        MUESTRAERROR(window_, texts::COMUN("ERROR_GENERANDO_EL_FICHERO", os::displayPath(hola)));
        return false;
    }
    // A utility that cannot start at all is told at once, not after the ten seconds it would
    // have had to begin.
    if (!signingWaiting.start(os::resolve(utility), {})) {
        BORRAFICHERO(hola);
        MUESTRAERROR(window_, texts::COMUN("NO_POSIBLE_EJECUTAR_UTILIDAD_FIRMADO", ""));
        return false;
    }
    int polls = 0;
    // For the first 100 polls only hola.txt is watched. From poll 101 on control.fd must exist, or
    // the utility is taken as not started. At poll 201, after some 20 seconds, the person is asked
    // whether to give up; a no sets the count back to 100, so the question returns after another
    // 101 polls, about ten seconds.
    while (exists(hola)) {
        signingWaiting.pause(kSigningPoll);
        ++polls;
        if (polls <= 100) continue;
        if (!exists(folder + "control.fd")) {
            MUESTRAERROR(window_, texts::COMUN("NO_POSIBLE_EJECUTAR_UTILIDAD_FIRMADO", ""));
            return false;
        }
        if (polls > 200) {
            if (PREGUNTA(window_, texts::COMUN("DEMASIADO_TIEMPO", ""))) return false;
            polls = 100;
        }
    }
    // Looked at only after hola.txt has gone, and still under the folder's turn, so the text read
    // belongs to this signing.
    if (exists(folder + "errorFD.err")) {
        MUESTRAERROR(window_,
                     texts::COMUN("ERROR_AL_FIRMAR", "") + readAll(folder + "errorFD.err"));
        return false;
    }
    return true;
}

bool PdfExport::copiaDestino(const std::string& cTemporal, const std::string& cDestino) {
    // The copy goes to a new file beside the target and replaces it only when complete, so a
    // failed copy never leaves an older file of that name to be opened and mailed as new. The
    // target's folder may be one others write: the copy goes only into the file it made, never
    // through a link put at that file's name or at the target's.
    const bool ok =
        os::replaceFileWithCopy(os::resolve(cDestino), os::resolve(cTemporal), os::AtLink::Refuse);
    if (!ok)
        MUESTRAERROR(window_,
                     texts::COMUN("ERROR_GENERANDO_EL_FICHERO", os::displayPath(cDestino)));
    return ok;
}

std::string PdfExport::exporta() {
    if (!GR_CONDATOS()) return {};
    const std::optional<PdfOptions> o = PdfOptions::fromResult(GR_DATOS);
    // Cleared before the options are tested, so a result that can't be used is consumed as well
    // and isn't met again by a later run.
    GR_LIMPIA();
    if (!o) return {};
    if (o->firma) {
        // A signature order read from the pages is reused and overwritten by the dialog's choices.
        // Without one an empty order is made, since PDFFIRMADIGITAL refuses to run with none held.
        if (!held.firma) held.firma = std::make_shared<CLDEFFIRMADIGITAL>();
        CLDEFFIRMADIGITAL& f = *held.firma;
        f.CTIPO = o->tipo;
        f.CVALOR = o->valor;
        f.CMOTIVO = o->motivo;
        f.CCONTACTO = o->contacto;
        f.CUBICACION = o->ubicacion;
        f.SIRECUADRO = o->recuadro;
        f.DFILA = o->fila;
        f.DCOLUMNA = o->columna;
        f.DALTO = o->alto;
        f.DANCHO = o->ancho;
        f.PAGINA = o->pagina;
        f.CRECTEXTO = o->textoRecuadro;
    }
    const std::vector<int64_t> pages = LISTAELEGIDOS(o->soloElegidas);
    if (pages.empty()) return {};
    const std::string temporal = PDFCREAFICHERO(pages, o->autor, o->titulo, o->asunto, o->palClave);
    if (temporal.empty()) return {};
    // A signed export isn't copied: the utility itself writes the target from the temporary PDF.
    if (o->firma) {
        if (!PDFFIRMADIGITAL(temporal, o->fichero)) return {};
    } else if (!copiaDestino(temporal, o->fichero)) {
        return {};
    }
    // Covers a signing that reported no error but left no target, so that nothing missing is
    // opened or mailed.
    if (!exists(o->fichero)) return {};
    EJECUTA(o->fichero, "", "open");
    if (o->correo) PDFCORREO(o->fichero);
    return o->fichero;
}

}  // namespace merge
