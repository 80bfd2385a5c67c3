#pragma once
// The PDF export of a print preview without its window: the orders file of the chosen pages,
// the generator job that turns it into a temporary PDF, the signature box in PDF points, the
// signing utility's parameter file and marker protocol, and the export's whole road once the
// options dialog has answered. The preview (VVISORDLGX) supplies the pages and the page list
// through the hooks of PdfExport.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "merge/xfusion.h"
#include "platform/runtime/value.h"
#include "printing/jprint.h"
#include "printing/page_orders.h"
#include "printing/page_table.h"

class QWidget;

namespace data {
class JSERVER;
}

namespace merge {

// The PDF options result as the options dialog stores it (20 items), typed.
struct PdfOptions {
    std::string fichero;  // 1 target file
    bool soloElegidas = false;
    std::string autor, titulo, asunto, palClave;
    bool correo = false;
    bool firma = false;
    std::string tipo, valor, motivo, contacto, ubicacion;
    bool recuadro = false;
    double fila = 0, columna = 0, alto = 0, ancho = 0;
    int32_t pagina = 0;
    std::string textoRecuadro;

    // The dialog result's array; nothing when it holds fewer than 20 items.
    static std::optional<PdfOptions> fromResult(const rt::Value& aResult);
    rt::Value toResult() const;
};

// The held orders of the first page: the last type-0 and the last type-6 line seen.
struct HeldOrders {
    std::shared_ptr<CLDEFSETUP> setup;
    std::shared_ptr<CLDEFFIRMADIGITAL> firma;
    void forget() { setup.reset(), firma.reset(); }
    // Reads the lines of a page text (CR LF separated), the type being the first character's
    // numeric value; a later line of a type replaces an earlier one.
    void scan(std::string_view cHoja);
};

// The orders file's first line: "S·w·h·rw·rh·fonts".
std::string pdfOrdersHeader(printing::PageSize aSize, int32_t nReduceW, int32_t nReduceH,
                            std::string_view cFonts);

// The orders file as the generator reads it back.
struct PdfOrdersFile {
    printing::PageSize size{2100, 2970};
    int32_t reduceW = 0;
    int32_t reduceH = 0;
    std::string fonts;
    std::vector<std::string> pages;  // each page's orders text, lines joined by CR LF
};
// Reads an orders file; nothing when it is missing or its header is damaged (not "S" and five
// more fields with a positive width and height).
std::optional<PdfOrdersFile> readPdfOrders(const std::filesystem::path& file);

// The box of a signature order in PDF points from its sheet rows and columns, on a page of
// aSize tenths of a millimetre divided into the setup order's grid. False (and nothing set)
// when there is no grid to convert with: no setup order, or 0 rows or columns.
bool convierteRecuadro(CLDEFFIRMADIGITAL& oFirma, const CLDEFSETUP* oSetup,
                       printing::PageSize aSize);

// The text of param.ini for a signature order (box already converted when visible).
std::string paramIni(const CLDEFFIRMADIGITAL& oFirma, std::string_view cOrigen,
                     std::string_view cDestino);

// What signing waits with: starting the utility and the pause between polls (100 ms), which
// tests replace so that no time passes.
struct SigningWaiting {
    // Starts the utility (native path) with its arguments; false when it could not start.
    std::function<bool(const std::filesystem::path&, const std::vector<std::string>&)> start;
    std::function<void(std::chrono::milliseconds)> pause;
    static SigningWaiting system();
};

// The signing utility of an installation: exten\pdf\ + ROTULOFD().
std::string signingUtilityPath();

// The export's road; the preview supplies its pages through the virtual hooks.
class PdfExport {
  public:
    PdfExport(QWidget* oWindow, data::JSERVER* oHojas, JPRINT* oJPrint,
              printing::PageBuilder* oBuilder);
    virtual ~PdfExport() = default;

    // Goes to page nPage, building it first when it is still pending.
    virtual void COLOCATEEN(int64_t nPage);
    // The pages a person names; none here (no preview to ask through).
    virtual std::vector<int64_t> LISTADETERMINADAS() { return {}; }

    void PDFPOSICIONFDYSETUP();
    std::vector<int64_t> LISTAELEGIDOS(bool lSoloElegidas);
    // Writes the orders file of the pages and returns its path (Windows form).
    std::string PDFCREAFICHEROORDENES(const std::vector<int64_t>& aPages, bool lReleer = false);
    // The temporary PDF made by the generator; "" when it did not succeed.
    std::string PDFCREAFICHERO(const std::vector<int64_t>& aPages, std::string_view cAutor,
                               std::string_view cTitulo, std::string_view cAsunto,
                               std::string_view cPalClave);
    void PDFFIRMADIGITALRECUADRO();
    bool PDFFIRMADIGITAL(std::string_view cOrigen, std::string_view cDestino);
    // Steps after the options dialog: the result read and cleared, pages, generator, signature,
    // the target written, opened and mailed. The file that was opened, "" when the road ended
    // before.
    std::string exporta();
    // Mailing of the finished file; the preview supplies it.
    virtual void PDFCORREO(std::string_view cFichero) { (void)cFichero; }

    HeldOrders held;
    JobWaiting jobWaiting = JobWaiting::system();
    SigningWaiting signingWaiting = SigningWaiting::system();

  protected:
    // The page size the orders file and the box conversion use: ATAMDM0 or A4.
    printing::PageSize tamano() const;
    // The current page's HOJA text.
    std::string hojaActual() const;
    // Copies the temporary PDF to the target through a name beside it; false (and an error box)
    // when the target could not be written.
    bool copiaDestino(const std::string& cTemporal, const std::string& cDestino);

    QWidget* window_;
    data::JSERVER* hojas_;
    JPRINT* jprint_;
    printing::PageBuilder* builder_;
};

}  // namespace merge
