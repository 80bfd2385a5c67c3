#pragma once
// A sheet layout: the page of a printed document as a grid of rows and columns holding
// elements, with its detail area, font and margins; read from and written to its stored text
// (lines "KEY=value" joined by CR LF, the DATOS memo of the sheet table, registry 24).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/designer_orders.h"
#include "formats/elements.h"
#include "platform/runtime/value.h"
#include "printing/page_orders.h"

class QWidget;

namespace data {
class JSERVER;
class JTABLE;
}  // namespace data

namespace formats {

// The company registry's number of the stored sheets (Formhoja).
inline constexpr int kSheetTable = 24;

class FORMATOHOJA;
class CLGENCUADRO;

// A variable the document offers: {caption, name}.
struct OfferedVariable {
    std::string caption;
    std::string name;
};

// One entry of the field request sent with FMAPUNTE: a detail column's field, and "S" when
// the column begins with the next record.
struct FieldRequest {
    rt::Symbol SCAMPO;
    std::string CCAMBIOREGISTRO;
};

// The sheet's owner: the window that prints it and answers for the document's data. The sheet
// keeps no record pointer; the owner serves the records.
class SheetOwner {
  public:
    virtual ~SheetOwner() = default;
    // The values of detail line nLine: an array with one text per entry of aFields, in its
    // order. The owner takes the fields from its current record, moves to the next record
    // before every field flagged "S", and afterwards stands at the first record not yet used.
    // Missing entries and values that are not texts print as "".
    virtual rt::Value FMAPUNTE(const std::vector<FieldRequest>& aFields, int32_t nLine) = 0;
    // The value of a document variable (a text; anything else prints as "").
    virtual rt::Value FMVARIABLE(const std::string& cName) = 0;
    // Told once per page how many blank records open it. False: the owner does not take this
    // message (the default).
    virtual bool FMENBLANCO(int32_t nBlanks) {
        (void)nBlanks;
        return false;
    }
    // The window that parents the dialogs opened for the sheet; nullptr for none.
    virtual QWidget* ownerWindow() const { return nullptr; }
};

// An added font of the sheet.
struct AddedFont {
    std::string name;  // face name as the font dialog gave it
    int32_t size = 0;  // points
    friend bool operator==(const AddedFont&, const AddedFont&) = default;
};

// The list of one element kind, the list itself (changes made through it change the sheet).
using ElementList =
    std::variant<std::monostate, std::vector<CLFMAPUNTE>*, std::vector<CLFMGRAFICO>*,
                 std::vector<CLFMLINEA>*, std::vector<CLFMTEXTO>*, std::vector<CLFMVARIABLE>*>;

// The file a picture element names: a bare name in the sheet-picture folder, or a path that
// holds a folder (a picture that could not be imported) as it stands.
std::string sheetPictureFile(std::string_view cFichero);

// The lowest number 1 to 999 (sheets and formats number within a type) that `used` lacks;
// nothing when all are used.
std::optional<int32_t> lowestFreeNumber(const std::vector<int64_t>& used);
// The number of a new sheet of type cTipo in the sheet table: one above the type's highest,
// or the lowest free one once 999 is taken; nothing when every number is. Leaves the table
// in order 1 scoped to the type.
std::optional<int32_t> newSheetNumber(data::JTABLE& table, std::string_view cTipo);

// A sheet layout: a printed page as rows and columns of elements, read from and written to
// its stored text.
class FORMATOHOJA {
  public:
    // INIT.
    explicit FORMATOHOJA(SheetOwner* oOwner = nullptr, std::string_view cData = {},
                         std::optional<std::vector<CLAPUFORM>> aApunteFields = std::nullopt,
                         std::vector<OfferedVariable> aVariables = {});
    // The offered lists (when aApunteFields is given), the stored text read, the choice lists
    // translated, the owner kept, the font names built (FUENTE beyond them back to 5).
    FORMATOHOJA& INIT(SheetOwner* oOwner, std::string_view cData,
                      std::optional<std::vector<CLAPUFORM>> aApunteFields = std::nullopt,
                      std::vector<OfferedVariable> aVariables = {});

    // Element editor openers: the position of the edited element when accepted, 0 when
    // cancelled or when no editors are installed (the designer installs them).
    int32_t EDITALINEAS(int32_t nKind, int32_t nIndex, double dFila, double dColumna, double dAncho,
                        double dAlto);
    int32_t EDITATEXTOS(int32_t nKind, int32_t nIndex, double dFila, double dColumna,
                        double dAncho);
    int32_t EDITAAPUNTES(int32_t nIndex, double dColumna, double dAncho);
    int32_t EDITAVARIABLES(int32_t nIndex, double dFila, double dColumna, double dAncho);
    int32_t EDITAGRAFICOS(int32_t nIndex, double dFila, double dColumna, double dAncho,
                          double dAlto, double dProporcion);
    void PONACAPUNTESVARIABLES(std::vector<CLAPUFORM> aCampos,
                               std::vector<OfferedVariable> aVariables);

    // Replaces every element and setting by those of a stored text; unusable lines are
    // skipped. Does not rebuild ACADFUENTES.
    void LEE(std::string_view cData);
    // The stored text, in the fixed order of its groups, every line ending in CR LF.
    std::string storedText() const;
    // Writes the stored text to the sheet table (registry 24). lNuevo: a new record of type
    // cTipo numbered one above the type's highest (the lowest free number once 999 is taken);
    // answers that number. Otherwise the record the table stands on is written; answers 0.
    // Throws rt::RuntimeError when a new sheet finds every number of its type taken.
    int32_t GRABA(bool lNuevo, std::string_view cTipo, std::string_view cTexto);
    // cKey "=" the number as stored CR LF.
    static std::string GRABANUMERO(std::string_view cKey, double nValue);
    // The list of element kind 1 to 7; nothing for other numbers.
    ElementList DIMEARRAY(int32_t nKind);
    // True when a variable element is named exactly cName.
    bool ESVARIABLE(std::string_view cName) const;

    // Fonts and choice lists.
    FORMATOHOJA& RELEECADFUENTES();
    // Name of font n; 0 or beyond the list: font 1's.
    std::string CADFUENTE(int32_t n) const;
    std::string CADFUENTENC(int32_t n) const;
    std::string CADALINEACION(int32_t n) const;
    std::string CADLINEA(int32_t n) const;
    // The font for printing; a number of 1 or less or beyond the list is the sheet's font.
    FontPtr OFUENTE(int32_t nFont, int32_t nNegrita, int32_t nCursiva) const;
    // {index or name, nil or size, bold, italic, false}; nil for font numbers 1 and below.
    rt::Value AFUENTE(int32_t nFont, int32_t nNegrita, int32_t nCursiva) const;
    // The font menu as a LANZAMENU description.
    rt::Value CAMBIOFUENTES() const;
    // Carries out menu item nId (numbered from nBase, the number of the first font item):
    // choose the sheet's font, add a font (answers its number, 0 when none was chosen) or
    // remove an added font. Answers 0 but for the add item.
    int32_t CAMBIOFUENTES(QWidget* oOwner, int32_t nId, int32_t nBase = 3000);
    std::string MUESTRACOLOR(uint32_t nColor) const;
    std::string MUESTRAORDEN(int32_t nOrden) const;
    // Copies the picture of piece 1 into the sheet-picture folder and leaves its bare name in
    // piece 1; false when the copy failed.
    bool GRAFICOMUEVE(std::vector<std::string>& aTrozos) const;

    // Pages. IMPRIMEV builds page nPage of nPages holding nRecords records after nBlanks blank
    // ones, appends it to the page table (field HOJA) and answers nPage + 1.
    int32_t IMPRIMEV(data::JSERVER& oPageTable, int32_t nRecords, int32_t nBlanks, int32_t nPage,
                     int32_t nPages);
    // The same page's text instead.
    std::string IMPRIMEVDIF(int32_t nRecords, int32_t nBlanks, int32_t nPage, int32_t nPages);
    // Appends the element orders of one page to aOrders (which holds the setup entry), sorts
    // them by print order and counts the page. Reads NFILASAPUNTES, NHOJAACTUAL, NTOTALHOJAS.
    FORMATOHOJA& IMPRIMEORDENESV(printing::Page& aOrders);
    // Records one detail line shows: 1 + the columns flagged "S".
    int32_t CAMBIOSREGISTRO() const;
    // Records one page holds.
    int32_t NUMREGISTROS() const;
    // A horizontal rule across the last frame at detail line nLine: "A" above it, "D" below,
    // "M" through its middle.
    FORMATOHOJA& IMPRIMEMASLINEA(int32_t nLine, int32_t nStyle, std::string_view cWhere);
    FORMATOHOJA& IMPRIMEGUARDAAPUNTES();
    // Without a save before it, nothing.
    FORMATOHOJA& IMPRIMERECUPERAAPUNTES();

    // Designer. The test page: the orders of the sheet without data (captions for detail
    // columns and variables, every sample detail row), sorted by print order, setup first.
    DesignerOrders IMPRIMEORDENESTEST() const;
    // Removes element nNumero of kind nKind (1-7; 10 the signature box); later ones move up.
    // Answers false when there was no such element.
    bool BORRAUNO(int32_t nKind, int32_t nNumero);
    // Puts a copy of oElement in: number 0 appends to the kind's list, another number replaces
    // that element; kind 10 becomes the signature box. Answers the element's number (0 for the
    // signature box), -1 when nothing was put in (wrong kind, class or number).
    int32_t PONUNFM(int32_t nKind, int32_t nNumero, const CLFM& oElement);
    // The default signature box when the sheet has none.
    FORMATOHOJA& PONFIRMA();
    // Element nNumero of kind nKind (the signature box for 10), nullptr when there is none.
    CLFM* ELEMENTO(int32_t nKind, int32_t nNumero);
    const CLFM* ELEMENTO(int32_t nKind, int32_t nNumero) const;
    // The number of elements of kind nKind (1-7).
    size_t CUANTOS(int32_t nKind) const;

    // Table frames.
    FORMATOHOJA& GENERARCUADROX(const CLGENCUADRO& oGen, std::optional<int32_t> nFrom = {},
                                std::optional<int32_t> nTo = {});
    CLGENCUADRO GENERARCUADROSIMPLEBASE(std::optional<int32_t> nFrom = {},
                                        std::optional<int32_t> nTo = {});
    void GENERARCUADROSIMPLE(std::optional<int32_t> nFrom = {}, std::optional<int32_t> nTo = {});
    void GENERARCUADROSIMPLESS(std::optional<int32_t> nFrom = {}, std::optional<int32_t> nTo = {});
    void GENERARCUADROSIMPLESC(std::optional<int32_t> nFrom = {}, std::optional<int32_t> nTo = {});
    bool GENERARCUADRO(QWidget* oOwner = nullptr);
    FORMATOHOJA& GENERARCUADROCGRIS(std::optional<int32_t> nFrom = {},
                                    std::optional<int32_t> nTo = {});
    FORMATOHOJA& GENERARCUADROPIJAMA(std::optional<int32_t> nFrom = {},
                                     std::optional<int32_t> nTo = {},
                                     std::optional<uint32_t> nColor = {});

    std::vector<CLFMAPUNTE> AAPUNTES;
    std::vector<CLFMGRAFICO> AGRAFICOS;
    std::vector<CLFMLINEA> ALINEAS;
    std::vector<CLFMLINEA> AAPLINEAS;
    std::vector<CLFMTEXTO> ATEXTOS;
    std::vector<CLFMTEXTO> AAPTEXTOS;
    std::vector<CLFMVARIABLE> AVARIABLES;
    std::optional<CLFMGRAFICO> OFIRMA;
    uint32_t FILAS = 64;
    uint32_t COLUMNAS = 64;
    double APFILA = 16.0;
    double APSALTO = 1.0;
    uint32_t APNUMERO = 32;
    uint32_t FUENTE = 5;
    uint32_t NEGRITA = 3;
    uint32_t CURSIVA = 3;
    double MARGENSUPERIOR = 0.0;
    double MARGENIZQUIERDO = 0.0;
    std::vector<std::string> ACADFUENTES;
    std::vector<AddedFont> AMASFUENTES;
    std::optional<CLFMPREFORMATO> OPREFORMATO;
    std::vector<CLAPUFORM> ACAPUNTES;
    std::vector<rt::Symbol> ASAPUNTES;
    std::vector<OfferedVariable> ACVARIABLES;
    std::vector<std::string> ANC;
    std::vector<std::string> AALINEACION;
    SheetOwner* WOWNER = nullptr;
    bool SIORDENARAPUNTES = true;

    // Print state, never stored.
    int32_t NFILASAPUNTES = 0;
    int32_t NHOJAACTUAL = 0;
    int32_t NTOTALHOJAS = 0;
    std::optional<std::vector<std::string>> AAPUNTESGUARDADOS;
    // Left and right column of the last table frame generated.
    double DCUADRODESDECOLUMNA = 0.0;
    double DCUADROHASTACOLUMNA = 0.0;

  private:
    // The page's orders: setup first, then the elements sorted by print order.
    printing::Page buildPage(int32_t nRecords, int32_t nBlanks, int32_t nPage, int32_t nPages);
    // The window that parents dialogs: the given one, else the owner's.
    QWidget* dialogParent(QWidget* given) const;
    // Every font reference of the sheet after added font `removed` (a font number) is gone.
    void renumberFontsAfterRemoving(int32_t removed);
    // A generated frame replaces the detail-area texts and lines and the frame's edges.
    FORMATOHOJA& installFrame(std::vector<CLFMTEXTO> texts, std::vector<CLFMLINEA> lines,
                              double left, double right);
    // The columns nFrom..nTo (defaults 1 and the count) as indices into AAPUNTES; empty for an
    // empty or reversed range or one beyond the list.
    std::vector<size_t> frameRange(std::optional<int32_t> nFrom, std::optional<int32_t> nTo) const;
};

}  // namespace formats
