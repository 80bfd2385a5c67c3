#pragma once
// The grid's column model: the caller's column definitions (ADLV, completed in place) and the
// columns displayed from them, with their edges, the horizontal scroll position and the hit
// tests of the header. No drawing and no data: the grid core and the painter read it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/field_spec.h"
#include "platform/runtime/value.h"

namespace windows {

using Colour = uint32_t;  // 0x00BBGGRR

// Slots of a column definition, as callers build them.
enum DefinitionSlot {
    kSimbolo = 1,
    kTipo,
    kLongitud,
    kCabecera,
    kAlineacion,
    kEdicion,
    kEdicionVarios,
    kColorTexto,
    kColorFondo,
    kRotulo,
};

// Value kinds (TIPO) and alignments (ALINEACION) the grid treats specially.
enum ValueKind {
    kValueAsIs = 1,
    kTrimRight = 2,
    kNumberText = 3,
    kAmountBlankZero = 4,
    kAmount = 5,
    kIntegerBlankZero = 6,
    kDateText = 7,
    kOwnerValue = 8,
    kNumberBlankZero = 9,
    kDateBlankEmpty = 10,
    kNothing = 12
};
enum Alignment { kCentre = 1, kRight = 3, kCheckBox = 4, kCircledPlus = 5, kRightNegative = 6 };
// Edit kinds (EDICION); 0 stands for nil, empty or any kind that is not edited.
enum EditKind {
    kNoEdit = 0,
    kEditText = 1,
    kEditList = 2,
    kEditToggle = 3,
    kEditOwnerMethod = 4,
    kEditShownOnly = 5,
    kEditLookUp = 6
};

// Reading one definition; a short definition or a slot of the wrong type reads as its default.
rt::Value definitionSlot(const rt::Value& def, int slot);
std::string definitionField(const rt::Value& def);  // SIMBOLO's name, upper case
int definitionKind(const rt::Value& def);           // TIPO; 1 when not numeric
int definitionEditKind(const rt::Value& def);       // EDICION; 0 when absent or not numeric
std::optional<Colour> colourSlot(const rt::Value& def, int slot);

// A field field description carried in a definition's edit parameter (edit kind 1).
class FieldSpecObject : public rt::Object {
  public:
    explicit FieldSpecObject(std::shared_ptr<const gui::FIELDSPEC> s) : fieldSpec(std::move(s)) {}
    std::string className() const override { return "FIELDSPEC"; }
    std::shared_ptr<const gui::FIELDSPEC> fieldSpec;
};
rt::Value fieldSpecValue(std::shared_ptr<const gui::FIELDSPEC> fieldSpec);
// The field description a value carries; nullptr for any other value.
std::shared_ptr<const gui::FIELDSPEC> fieldSpecOf(const rt::Value& v);

// The object form of a column definition offered to windows.
class CLDLVCOLUMNA {
  public:
    CLDLVCOLUMNA() = default;
    explicit CLDLVCOLUMNA(const rt::Value& aDef) { INIT(aDef); }
    void INIT(const rt::Value& aDef);

    rt::Value SIMBOLO;
    int32_t TIPO = 0;
    int32_t LONGITUD = 0;
    std::string CABECERA;
    int32_t ALINEACION = 0;
    int32_t EDICION = 0;
    rt::Value EDICIONVARIOS;
    Colour COLORTEXTO = 0;
    Colour COLORFONDO = 0;
    std::string ROTULO;
    bool CONCOLORTEXTO = false;
    bool CONCOLORFONDO = false;
};

// One displayed column (an entry of COLVISIBLES). Edges are absolute: measured as if no column
// were scrolled off.
struct DisplayedColumn {
    int def = 0;  // number of its definition in ADLV
    std::string header;
    int width = 0;
    int left = 0;
    int right = 0;
    int align = 0;
    std::optional<Colour> textColour;
    std::optional<Colour> backColour;
};

// What the header hit test found.
enum class HeaderAction { None = 0, Resize = 1, Move = 2 };
struct HeaderHit {
    int column = 0;  // displayed column, 0 = none
    HeaderAction action = HeaderAction::None;
    int grabOffset = 0;
    int grabbedWidth = 0;
};

class GridColumns {
  public:
    // ADLVRACIONALIZA: keeps aDLV itself (not a copy) and completes its short definitions.
    void ADLVRACIONALIZA(const rt::Value& aDLV);
    const rt::Value& ADLV() const { return adlv_; }
    int definitionCount() const;
    // Definition n of ADLV; nil when there is none.
    rt::Value definition(int n) const;

    // Appends a displayed column with both edges 0.
    void ADDCOLUMN(std::string cHeader, int nDef, int nWidth, int nAlign,
                   std::optional<Colour> uTextColor, std::optional<Colour> uBackColor);
    // Appends a column made from definition nDef at nWidth; false (nothing added) when the
    // definition does not exist.
    bool addFromDefinition(int nDef, int nWidth);
    void clear() { cols_.clear(); }
    // The edges and the total width laid out again (RESETCOLUMNAS without the cache).
    void layOut();

    int NCOLVISIBLES() const { return static_cast<int>(cols_.size()); }
    // Displayed column c, 1-based. REQUIRES: 1 <= c <= NCOLVISIBLES().
    const DisplayedColumn& column(int c) const { return cols_[c - 1]; }
    DisplayedColumn& column(int c) { return cols_[c - 1]; }
    bool isColumn(int c) const { return c >= 1 && c <= NCOLVISIBLES(); }
    // The definition of displayed column c; nil when c is not displayed.
    rt::Value columnDefinition(int c) const;
    int totalWidth() const { return totalWidth_; }

    // On-screen edges of displayed column c.
    int screenLeft(int c) const { return column(c).left - DESPLAZAX; }
    int screenRight(int c) const { return column(c).right - DESPLAZAX; }

    int ANCHODESDE(int n) const;
    int ANCHOHASTA(int n) const;
    // Scrolls the columns horizontally; availableWidth is the control width less VSCROLLX
    // and 10, used only past the start of the last column.
    void ESCONDECOLHASTA(int n, int availableWidth);
    // Removes the first displayed column showing nDef; false when none does. Scrolls back
    // one column when the scrolled-off columns would cover every column.
    bool BORRACOLUMNA(int nDef, int availableWidth);
    // Moves displayed column c to position nTarget; false when that is its own place.
    bool MUEVEACOLUMNA(int c, int nTarget);
    // The displayed column under x in the rows area: the first shown one whose on-screen
    // right edge is beyond x; 0 when x lies beyond the last.
    int columnAt(int x) const;
    // The header hit test: edge zones of +-4 pixels first, tried left to right.
    HeaderHit COLRESAREA(int nX, bool sizable, bool movable) const;
    // nX (absolute) minus the absolute left edge of column c; 0 when c is no column.
    int RESCOLWDT(int c, int nX) const;
    // {field symbol, width} per displayed column / the definition numbers.
    rt::Value ACOLUMNAS() const;
    rt::Value ACOLUMNASN() const;
    // The first displayed column showing the field; 0 when none.
    int MIRACOLCAMPO(std::string_view field) const;
    void RELEECABECERAS();
    // The pixel width of a column made from definition n: MulDiv(LONGITUD, tam10x, 10) + 3.
    int definitionWidth(int n, int tam10x) const;

    int COLOCULTAS = 0;
    int DESPLAZAX = 0;
    int DESPLAZAEXTRA = 0;

  private:
    rt::Value adlv_ = rt::Value::array();
    std::vector<DisplayedColumn> cols_;
    int totalWidth_ = 0;
};

}  // namespace windows
