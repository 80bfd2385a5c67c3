#pragma once
// Page orders: the drawing orders that describe one printed page, and their one-line text form.
// A page is an array of {type, order}; its page text is the order lines joined by CR LF, fields
// separated by the middle dot (byte 0xB7). The page text is also what the external PDF generator
// reads, so the form is byte-exact.
//
// Headless: no Qt. Fonts are created through a FontDevice that the drawing side supplies.
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Heights in points of the 16 standard fonts, indexed by standard font number.
extern const std::array<int32_t, 16> GALTURASESTANDAR;

namespace printing {

// Order types as written in the first field of an order line.
enum : int32_t {
    kOrderSetup = 0,
    kOrderText = 1,
    kOrderPicture = 2,
    kOrderShape = 3,
    kOrderSignature = 6,
};

// Separator of the fields of an order line (CP1252 middle dot) and of the pages of a page text.
inline constexpr char kFieldSeparator = '\xB7';
inline constexpr std::string_view kLineSeparator = "\r\n";

// A font or picture path that would break the line it is written in (it holds the field
// separator, "|", CR or LF). The message names the offending text.
class PageOrderError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A font created on a device; the device's own subclass holds what it needs to draw with it.
// Releasing the last reference deletes it.
struct LoadedFont {
    virtual ~LoadedFont() = default;
};
using FontHandle = std::shared_ptr<LoadedFont>;

// What a font description needs of the device it is loaded on. nHeight follows the Windows
// convention: negative is the character height in device pixels.
class FontDevice {
  public:
    virtual ~FontDevice() = default;
    // The face (or the face standing in for it) is installed for this device.
    virtual bool SIEXISTEFUENTE(std::string_view cFace) = 0;
    // A face that surely exists on this device.
    virtual std::string DAMEUNAFUENTECUALQUIERA() = 0;
    virtual FontHandle LOADWINFONT(std::string_view cFace, int32_t nHeight, bool lBold,
                                   bool lItalic, bool lUnderline) = 0;
    virtual FontHandle LOADWINFONTSTD(int32_t nStd, int32_t nHeight, bool lBold, bool lItalic,
                                      bool lUnderline) = 0;
};

}  // namespace printing

// A font description: one of the 16 standard fonts or a named face, with its style.
class CLDEFFUENTE {
  public:
    bool LESTANDAR = false;
    int32_t NNUMERO = 0;  // standard font 0-15, used when LESTANDAR
    std::string CNOMBRE;  // face, used when not LESTANDAR
    int32_t NALTURA = 0;  // points of a named font; a standard font's comes from its number
    bool LNEGRITA = false;
    bool LCURSIVA = false;
    bool LSUBRAYADO = false;
    printing::FontHandle HANDLE;  // the font made by the last LOAD

    // Font form "N|5|0|S|N|N" / "C|Arial|11|N|S|N". Throws PageOrderError for a face holding
    // a separator.
    std::string TEXTO() const;
    // Reads a font form; missing fields keep their values, a standard number outside 0-15
    // reads as 0.
    void setTEXTO(std::string_view cText);
    int32_t ALTURA() const;
    // Element n + 1 of GALTURASESTANDAR; 0 outside 0-15.
    static int32_t ALTURAESTANDAR(int32_t n);
    // Same kind, number or face, height and style. A standard font's stored NALTURA does not
    // take part.
    bool IGUALQUE(const CLDEFFUENTE& oOther) const;
    // Creates the font on the device with the given Windows height and keeps it in HANDLE. A
    // face missing on the device is replaced for good by one that exists.
    printing::FontHandle LOAD(int32_t nHeight, printing::FontDevice& oDevice);
};
using FontPtr = std::shared_ptr<CLDEFFUENTE>;

namespace printing {

// Every order class: its type digit and its text form.
class PageOrder {
  public:
    virtual ~PageOrder() = default;
    virtual int32_t tipo() const = 0;
    // The order line (no CR LF). Throws PageOrderError when a face or path cannot be written.
    virtual std::string TEXTO() const = 0;
    // Sets every field the line carries; field 1 (the type) is not read again.
    virtual void setTEXTO(std::string_view cLine) = 0;
};

}  // namespace printing

// Type 0: the page's grid, default font and picture files.
class CLDEFSETUP : public printing::PageOrder {
  public:
    int32_t NFILAS = 0;
    int32_t NCOLUMNAS = 0;
    FontPtr OFONT;
    std::vector<std::string> AGRAFICOS;  // picture orders count from 1

    int32_t tipo() const override { return printing::kOrderSetup; }
    std::string TEXTO() const override;
    void setTEXTO(std::string_view cLine) override;
    // AGRAFICOS := cPrefix + each file name, in order (the picture elements' CFICHERO).
    void MASGRAFICOS(std::string_view cPrefix, const std::vector<std::string>& aFicheros);
    // The paths joined by "|"; "" for none. Throws PageOrderError for a path holding a
    // separator.
    std::string CODGRAFICOS() const;
    void DECODGRAFICOS(std::string_view cText);
};

// Type 1: a text in a box of the grid.
class CLDEFTEXTO : public printing::PageOrder {
  public:
    std::string CTEXTO;
    double DFILA = 0.0;  // bottom edge of the (first) line
    double DCOLUMNA = 0.0;
    double DANCHO = 0.0;
    int32_t NALINEACION = 0;  // 1 right, 2 left, 3 centred, 4 justified, other left
    FontPtr OFONT;            // null: the page's default font
    int32_t NMAXFILAS = 1;
    uint32_t NCOLOR = 0;  // 0x00BBGGRR

    int32_t tipo() const override { return printing::kOrderText; }
    std::string TEXTO() const override;
    void setTEXTO(std::string_view cLine) override;
    // CTEXTO with control characters, the middle dot and "#" written as "#" + (code + 32).
    std::string CODTEXTO() const;
    static std::string DECODTEXTO(std::string_view cText);
};

// Type 2: picture NDIB of the setup order, its bottom edge at DFILA.
class CLDEFGRAFICO : public printing::PageOrder {
  public:
    int32_t NDIB = 0;
    double DFILA = 0.0;
    double DCOLUMNA = 0.0;
    double DANCHO = 0.0;
    double DALTO = 0.0;

    int32_t tipo() const override { return printing::kOrderPicture; }
    std::string TEXTO() const override;
    void setTEXTO(std::string_view cLine) override;
};

// Type 3: a line (NFORMA 1) or a box or ellipse (2-7) between two corners.
class CLDEFLINEA : public printing::PageOrder {
  public:
    int32_t NTIPOLINEA = 0;
    int32_t NGROSOR = 0;
    double DDESDEFILA = 0.0;
    double DDESDECOLUMNA = 0.0;
    double DHASTAFILA = 0.0;
    double DHASTACOLUMNA = 0.0;
    uint32_t NCOLOR = 0;
    int32_t NFORMA = 1;

    int32_t tipo() const override { return printing::kOrderShape; }
    std::string TEXTO() const override;
    void setTEXTO(std::string_view cLine) override;
};

// Type 6: the box of a digital signature. The signing fields belong to the PDF export and are
// never written in the text form.
class CLDEFFIRMADIGITAL : public CLDEFGRAFICO {
  public:
    std::string CTIPO;  // "FICHERO", "ALMACEN" or "TARJETA"
    std::string CVALOR;
    std::string CMOTIVO;
    std::string CCONTACTO;
    std::string CUBICACION;
    bool SIRECUADRO = false;
    std::string CRECTEXTO;
    int32_t PTSFILA = 0;
    int32_t PTSCOLUMNA = 0;
    int32_t PTSANCHO = 0;
    int32_t PTSALTO = 0;
    int32_t PAGINA = 0;

    int32_t tipo() const override { return printing::kOrderSignature; }
    std::string TEXTO() const override;
};

namespace printing {

// One entry of a page. nOrden is the sheet engine's print-order number (the setup carries
// -99); the text form ignores it and pages read back carry 0.
struct PageEntry {
    int32_t nTipo = 0;
    std::shared_ptr<PageOrder> oOrden;  // null for a type outside the order table
    int32_t nOrden = 0;
};
using Page = std::vector<PageEntry>;

// The order of an entry as its class, or null when the entry holds another class.
template <class T>
T* orderAs(const PageEntry& entry) {
    return dynamic_cast<T*>(entry.oOrden.get());
}

// A new order of the type's class, null for a type outside the order table.
std::shared_ptr<PageOrder> newOrder(int32_t nTipo);

}  // namespace printing

// Page text to page array: one entry per CR LF line, in order; a line of an unknown type keeps
// its place as {type, null}. An empty or blank text gives an empty page.
printing::Page MEMO2ORDENES(std::string_view cMemo);
// Page array to page text: the order lines joined by CR LF, none after the last. Throws
// PageOrderError when an order cannot be written (see TEXTO) or an entry holds no order.
std::string ORDENES2MEMO(const printing::Page& aOrdenes);
