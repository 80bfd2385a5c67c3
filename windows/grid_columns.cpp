/*
 * Keeps the caller's column definitions and the list of columns displayed from them, and answers
 * where each column lies and which one is under a point. A displayed column refers to its
 * definition by number, so the definitions must be set before addFromDefinition is called. layOut
 * stores edges that ignore scrolling; the on-screen position is found by subtracting DESPLAZAX.
 * Adding or clearing columns leaves the layout to the caller, while deleting and moving redo it
 * themselves.
 */
#include "windows/grid_columns.h"

#include <algorithm>

#include "common/arrays.h"
#include "platform/gui/dialog_units.h"
#include "platform/runtime/strings.h"

namespace windows {

rt::Value definitionSlot(const rt::Value& def, int slot) {
    // Slots count from 1. Ruling out slot < 1 first means the cast to size_t never sees a negative
    // number.
    if (!def.isArray() || slot < 1 || static_cast<size_t>(slot) > def.len()) return rt::Value();
    return def[slot];
}

std::string definitionField(const rt::Value& def) {
    const rt::Value s = definitionSlot(def, kSimbolo);
    // Normalised the same way as the name sought in MIRACOLCAMPO, so case and surrounding blanks
    // do not matter when the two are compared.
    return s.isString() || s.isSymbol() ? rt::upper(rt::allTrim(s.asString())) : std::string();
}

int definitionKind(const rt::Value& def) {
    const rt::Value k = definitionSlot(def, kTipo);
    return k.isNumeric() ? static_cast<int>(k.asInt()) : kValueAsIs;
}

int definitionEditKind(const rt::Value& def) {
    const rt::Value k = definitionSlot(def, kEdicion);
    return k.isNumeric() ? static_cast<int>(k.asInt()) : kNoEdit;
}

std::optional<Colour> colourSlot(const rt::Value& def, int slot) {
    const rt::Value c = definitionSlot(def, slot);
    if (!c.isNumeric()) return std::nullopt;
    return static_cast<Colour>(c.asInt());
}

rt::Value fieldSpecValue(std::shared_ptr<const gui::FIELDSPEC> fieldSpec) {
    return rt::Value(
        std::shared_ptr<rt::Object>(std::make_shared<FieldSpecObject>(std::move(fieldSpec))));
}

std::shared_ptr<const gui::FIELDSPEC> fieldSpecOf(const rt::Value& v) {
    // The cast yields null for an object of another class, so a foreign object is answered with
    // nullptr rather than misread.
    auto holder = std::dynamic_pointer_cast<FieldSpecObject>(v.asObject());
    return holder ? holder->fieldSpec : nullptr;
}

void CLDLVCOLUMNA::INIT(const rt::Value& aDef) {
    // Anything but an array leaves the members as they were.
    if (!aDef.isArray()) return;
    const size_t n = aDef.len();
    SIMBOLO = definitionSlot(aDef, kSimbolo);
    TIPO = static_cast<int32_t>(definitionSlot(aDef, kTipo).asInt());
    LONGITUD = static_cast<int32_t>(definitionSlot(aDef, kLongitud).asInt());
    CABECERA = definitionSlot(aDef, kCabecera).asString();
    ALINEACION = static_cast<int32_t>(definitionSlot(aDef, kAlineacion).asInt());
    // The length decides, not the content: with five slots or fewer this gives kEditShownOnly,
    // whereas definitionEditKind gives kNoEdit for the same definition.
    EDICION = n >= 6 ? static_cast<int32_t>(aDef[kEdicion].asInt()) : kEditShownOnly;
    EDICIONVARIOS = n >= 7 ? aDef[kEdicionVarios] : rt::Value();
    // The colours are written only when their flag is true. After a second INIT they may still
    // hold the earlier definition's colour, so read the flag first.
    CONCOLORTEXTO = n >= 8 && !aDef[kColorTexto].isNil();
    if (CONCOLORTEXTO) COLORTEXTO = static_cast<Colour>(aDef[kColorTexto].asInt());
    CONCOLORFONDO = n >= 9 && !aDef[kColorFondo].isNil();
    if (CONCOLORFONDO) COLORFONDO = static_cast<Colour>(aDef[kColorFondo].asInt());
    ROTULO = n >= 10 ? aDef[kRotulo].asString() : SIMBOLO.asString();
}

void GridColumns::ADLVRACIONALIZA(const rt::Value& aDLV) {
    // The array is shared with the caller, so the slots completed below appear in the caller's
    // definitions too.
    adlv_ = aDLV.isArray() ? aDLV : rt::Value::array();
    for (size_t i = 1; i <= adlv_.len(); ++i) {
        const rt::Value& def = adlv_[i];
        // Skipped entries keep their place, so definition numbers do not shift. Ten slots or more
        // count as complete, whatever the label holds.
        if (!def.isArray() || def.len() >= 10) continue;
        def.resize(10);
        const std::string header = def[kCabecera].asString();
        def[kRotulo] = !rt::empty(header) ? rt::Value(header)
                                          : rt::Value(PRIMERAMAYUSCULA(def[kSimbolo].asString()));
    }
}

int GridColumns::definitionCount() const {
    return static_cast<int>(adlv_.len());
}

rt::Value GridColumns::definition(int n) const {
    if (n < 1 || n > definitionCount() || !adlv_[n].isArray()) return rt::Value();
    return adlv_[n];
}

rt::Value GridColumns::columnDefinition(int c) const {
    return isColumn(c) ? definition(column(c).def) : rt::Value();
}

void GridColumns::ADDCOLUMN(std::string cHeader, int nDef, int nWidth, int nAlign,
                            std::optional<Colour> uTextColor, std::optional<Colour> uBackColor) {
    // The two zeros are the left and right edges, which layOut fills in.
    cols_.push_back({nDef, std::move(cHeader), nWidth, 0, 0, nAlign, uTextColor, uBackColor});
}

bool GridColumns::addFromDefinition(int nDef, int nWidth) {
    const rt::Value def = definition(nDef);
    if (def.isNil()) return false;
    ADDCOLUMN(definitionSlot(def, kCabecera).asString(), nDef, nWidth,
              static_cast<int>(definitionSlot(def, kAlineacion).asInt()),
              colourSlot(def, kColorTexto), colourSlot(def, kColorFondo));
    return true;
}

// Each column starts where the one before ends: widths 50 and 80 give edges 0 to 50 and 50 to 130,
// total 130.
void GridColumns::layOut() {
    int x = 0;
    for (DisplayedColumn& c : cols_) {
        c.left = x;
        x += c.width;
        c.right = x;
    }
    totalWidth_ = x;
}

int GridColumns::ANCHODESDE(int n) const {
    int w = 0;
    // A start below 1 counts from the first column, and one past the last gives 0. Summing widths
    // rather than edges makes this right even before layOut.
    for (int c = std::max(n, 1); c <= NCOLVISIBLES(); ++c)
        w += column(c).width;
    return w;
}

int GridColumns::ANCHOHASTA(int n) const {
    int w = 0;
    for (int c = 1; c <= std::min(n, NCOLVISIBLES()); ++c)
        w += column(c).width;
    return w;
}

void GridColumns::ESCONDECOLHASTA(int n, int availableWidth) {
    if (cols_.empty()) {
        // Nothing to scroll: a grid without columns stands at the start.
        COLOCULTAS = DESPLAZAX = DESPLAZAEXTRA = 0;
        return;
    }
    if (n < NCOLVISIBLES()) {
        // While extra scroll remains, a call takes 100 pixels off it and ignores n; COLOCULTAS
        // changes only once the extra is used up.
        if (DESPLAZAEXTRA > 0) {
            DESPLAZAEXTRA -= 100;
            DESPLAZAX -= 100;
        } else {
            COLOCULTAS = std::max(n, 0);
            DESPLAZAX = ANCHOHASTA(COLOCULTAS);
        }
    } else if (n == NCOLVISIBLES()) {
        // Asking to hide the last column shifts the view by 100 pixels instead, so a wide one can
        // be read to its end. With DESPLAZAX at 200 and 400 available, three calls reach 300, 400
        // and 500; the fourth finds 500 > 400 and returns to 200. COLOCULTAS stays as it is, and
        // an n beyond the last column does nothing.
        if (DESPLAZAX > availableWidth) {
            DESPLAZAX = ANCHOHASTA(COLOCULTAS);
            DESPLAZAEXTRA = 0;
        } else {
            DESPLAZAX += 100;
            DESPLAZAEXTRA += 100;
        }
    }
}

bool GridColumns::BORRACOLUMNA(int nDef, int availableWidth) {
    auto it = std::find_if(cols_.begin(), cols_.end(),
                           [nDef](const DisplayedColumn& c) { return c.def == nDef; });
    if (it == cols_.end()) return false;
    cols_.erase(it);
    // Can run before layOut because ESCONDECOLHASTA sums widths, not edges. When no column is
    // left, it puts the scroll position back to 0.
    if (COLOCULTAS >= NCOLVISIBLES()) ESCONDECOLHASTA(COLOCULTAS - 1, availableWidth);
    layOut();
    return true;
}

bool GridColumns::MUEVEACOLUMNA(int c, int nTarget) {
    if (!isColumn(c) || nTarget == c) return false;
    // nTarget names the column to land before, counted with the moved one still in place; taking
    // that one out shifts later places down. Moving column 1 of 4 to target 4 becomes place 3,
    // giving the order 2, 3, 1, 4.
    if (nTarget > c) --nTarget;
    // Copied out first, since erase would destroy the element that column(c) refers to.
    DisplayedColumn moved = column(c);
    cols_.erase(cols_.begin() + (c - 1));
    // One place past the remaining columns is allowed and means the end.
    nTarget = std::clamp(nTarget, 1, NCOLVISIBLES() + 1);
    cols_.insert(cols_.begin() + (nTarget - 1), std::move(moved));
    layOut();
    return true;
}

int GridColumns::columnAt(int x) const {
    for (int c = COLOCULTAS + 1; c <= NCOLVISIBLES(); ++c) {
        // An x exactly on a shared edge belongs to the column on its right: with right edges 50
        // and 130, x = 50 finds the second.
        if (screenRight(c) > x) return c;
    }
    return 0;
}

HeaderHit GridColumns::COLRESAREA(int nX, bool sizable, bool movable) const {
    for (int b = COLOCULTAS + 1; b <= NCOLVISIBLES(); ++b) {
        const int l = screenLeft(b), r = screenRight(b);
        // This zone reaches 4 pixels into the next column, and the earlier column wins there. With
        // edges at 0, 100 and 200, x = 103 resizes column 1 with grab offset 103, while x = 105
        // moves column 2 with offset 5.
        if (nX >= r - 4 && nX <= r + 4) {
            // With sizing off, a hit near an edge counts as nothing; it does not fall through to a
            // move.
            if (!sizable) return {};
            return {b, HeaderAction::Resize, nX - l, r - l};
        }
        if (nX >= l && nX <= r) {
            if (!movable) return {};
            return {b, HeaderAction::Move, nX - l, r - l};
        }
    }
    return {};
}

int GridColumns::RESCOLWDT(int c, int nX) const {
    return isColumn(c) ? nX - column(c).left : 0;
}

// These pairs hold the field symbol, whereas GridCore::PONERCOLUMNAS expects the definition number
// in that place, so the result cannot be passed to it unchanged.
rt::Value GridColumns::ACOLUMNAS() const {
    rt::Value out = rt::Value::array();
    for (const DisplayedColumn& c : cols_) {
        out.add(rt::Value::array({definitionSlot(definition(c.def), kSimbolo), c.width}));
    }
    return out;
}

rt::Value GridColumns::ACOLUMNASN() const {
    rt::Value out = rt::Value::array();
    for (const DisplayedColumn& c : cols_)
        out.add(c.def);
    return out;
}

int GridColumns::MIRACOLCAMPO(std::string_view field) const {
    const std::string wanted = rt::upper(rt::allTrim(field));
    // definitionField gives an empty text for a definition without a usable symbol, so an empty
    // name would otherwise match such a column.
    if (wanted.empty()) return 0;
    for (int c = 1; c <= NCOLVISIBLES(); ++c) {
        if (definitionField(columnDefinition(c)) == wanted) return c;
    }
    return 0;
}

// Renews the header text only; widths, alignment and colours stay as they were when the column was
// added.
void GridColumns::RELEECABECERAS() {
    for (DisplayedColumn& c : cols_) {
        c.header = definitionSlot(definition(c.def), kCabecera).asString();
    }
}

int GridColumns::definitionWidth(int n, int tam10x) const {
    const int chars = static_cast<int>(definitionSlot(definition(n), kLongitud).asInt());
    // LONGITUD is in characters and tam10x is the width of ten: 8 characters at 75 give 60, plus
    // 3, so 63 pixels.
    return gui::mulDiv(chars, tam10x, 10) + 3;
}

}  // namespace windows
