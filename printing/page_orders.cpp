/*
 * Converts a page between its array of orders and its text, in both directions. Constant tables
 * pair a writer and a reader for each field; TEXTO walks a table to build the line and setTEXTO
 * walks it to fill the members, so a place in the table is a place in the line. MEMO2ORDENES cuts
 * the text into lines, picks a class from the first field and lets the new order read its line;
 * ORDENES2MEMO joins the lines again. Free text is escaped, while faces and paths are checked and
 * refused, so none of them can add a field or a line.
 */
#include "printing/page_orders.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "common/arrays.h"
#include "common/numbers.h"
#include "platform/runtime/strings.h"

const std::array<int32_t, 16> GALTURASESTANDAR = {8,  10, 12, 8,  10, 12, 14, 18,
                                                  24, 8,  10, 12, 14, 18, 24, 8};

namespace {

using printing::kFieldSeparator;
using printing::PageOrderError;

// The same byte as kFieldSeparator, in string form for ADIVPALABRAS. The two must change together,
// or lines written here would no longer split into their fields.
constexpr std::string_view kDot = "\xB7";

// The fields of an order line, 1-based; a field the line does not carry leaves its target as it
// is, so a damaged line reads as the order's initial values.
class Fields {
  public:
    explicit Fields(std::string_view line) : fields_(ADIVPALABRAS(line, kDot)) {}
    bool has(size_t n) const { return n >= 1 && n <= fields_.size(); }
    // Needs has(n) to be true: the index is not checked here, and n = 0 would wrap round. The
    // reference lives no longer than this object.
    const std::string& text(size_t n) const { return fields_[n - 1]; }

    void read(size_t n, int32_t& target) const {
        if (has(n)) target = toInt32(rt::val(text(n)));
    }
    // Going through toInt32 would cap 4294967295 at 2147483647. The 64-bit step keeps it, and the
    // last cast takes the low 32 bits, so -1 becomes 4294967295.
    void read(size_t n, uint32_t& target) const {
        // Colours are unsigned: values of 2^31 and above come back as written.
        if (has(n)) target = static_cast<uint32_t>(toInt64(rt::val(text(n))));
    }
    void read(size_t n, double& target) const {
        if (has(n)) target = rt::val(text(n));
    }

    // Casting a double outside the int64 range is undefined behaviour, so NaN and infinities
    // become 0 and other values are clamped first. The bound 9.2e18 lies just below 2^63, about
    // 9.223e18.
    static int64_t toInt64(double v) {
        if (!std::isfinite(v)) return 0;
        v = std::clamp(v, -9.2e18, 9.2e18);
        return static_cast<int64_t>(v);
    }
    // Saturates instead of wrapping: 3000000000 gives 2147483647. Fractions are cut toward zero,
    // so 3.9 gives 3.
    static int32_t toInt32(double v) {
        return static_cast<int32_t>(std::clamp<int64_t>(
            toInt64(v), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }

  private:
    std::vector<std::string> fields_;
};

// Field writers: integers plain, colours unsigned, floats in the internal number form.
void put(std::string& line, int32_t n) {
    line += kFieldSeparator;
    line += std::to_string(n);
}
void put(std::string& line, uint32_t n) {
    line += kFieldSeparator;
    line += std::to_string(n);
}
void put(std::string& line, double n) {
    line += kFieldSeparator;
    line += NTRIMINTERNO(n);
}
void put(std::string& line, std::string_view text) {
    line += kFieldSeparator;
    line += text;
}

// A face or path is written unescaped; one holding a separator would be read back as other
// fields or other lines, so it is refused.
void checkWritable(std::string_view what, std::string_view text, bool barSeparates) {
    // barSeparates is for texts kept in a "|" list, where a bar splits as well: a path "a|b" would
    // come back as two pictures.
    for (char c : text) {
        if (c == kFieldSeparator || c == '\r' || c == '\n' || (barSeparates && c == '|'))
            throw PageOrderError(std::string(what) + " \"" + std::string(text) +
                                 "\" holds a character that cannot be written in a page order");
    }
}

// Null for a blank field. Otherwise a new object is made on every read, so other orders sharing
// the previous FontPtr keep their font unchanged.
FontPtr readFont(std::string_view text) {
    if (rt::allTrim(text).empty()) return nullptr;
    auto font = std::make_shared<CLDEFFUENTE>();
    font->setTEXTO(text);
    return font;
}

// One field of an order line, how it is written and how it is read back. Each order lists its
// fields once, in line order from field 2 (field 1 is the type), and both directions walk that
// list, so the two cannot fall out of step.
template <class O>
struct OrderField {
    void (*write)(const O&, std::string& line);
    void (*read)(O&, const Fields&, size_t n);
};

// A number held in member M.
template <class O, auto M>
constexpr OrderField<O> number() {
    // M is a template argument, so the lambdas capture nothing and convert to plain function
    // pointers. The member's declared type picks the put and read overloads: making a uint32_t
    // colour an int32_t would change how it is written and read.
    return {[](const O& o, std::string& line) { put(line, o.*M); },
            [](O& o, const Fields& f, size_t n) { f.read(n, o.*M); }};
}

// The order's font in its own form; an empty field stands for the page's default font.
template <class O>
constexpr OrderField<O> font() {
    return {[](const O& o, std::string& line) {
                put(line, o.OFONT ? o.OFONT->TEXTO() : std::string());
            },
            [](O& o, const Fields& f, size_t n) {
                // A field that is present but empty resets the font to null; one missing from the
                // line leaves the font as it was.
                if (f.has(n)) o.OFONT = readFont(f.text(n));
            }};
}

template <class O>
std::string writeOrder(char type, const O& order, std::span<const OrderField<O>> fields) {
    // The type stands first without a separator, and each put adds its own in front. A setup of 66
    // rows and 80 columns with no font or pictures gives "0·66·80··": empty fields keep their
    // separators, so later ones hold their place.
    std::string line(1, type);
    for (const OrderField<O>& field : fields)
        field.write(order, line);
    return line;
}

template <class O>
void readOrder(std::string_view line, O& order, std::span<const OrderField<O>> fields) {
    const Fields f(line);
    // Must advance once per table entry, whether or not the line carries the field; the count is
    // what ties an entry to its field.
    size_t n = 2;
    for (const OrderField<O>& field : fields)
        field.read(order, f, n++);
}

}  // namespace

// --------------------------------------------------------------------------------------------
// CLDEFFUENTE

std::string CLDEFFUENTE::TEXTO() const {
    std::string text;
    if (LESTANDAR) {
        text = "N|" + std::to_string(NNUMERO);
    } else {
        checkWritable("The font face", CNOMBRE, true);
        text = "C|" + CNOMBRE;
    }
    // The stored height is written for a standard font too, although ALTURA ignores it there, so
    // both kinds have six parts in the same places. The style flags follow as bold, italic,
    // underline.
    text += "|" + std::to_string(NALTURA);
    text += LNEGRITA ? "|S" : "|N";
    text += LCURSIVA ? "|S" : "|N";
    text += LSUBRAYADO ? "|S" : "|N";
    return text;
}

void CLDEFFUENTE::setTEXTO(std::string_view cText) {
    const std::vector<std::string> fields = ADIVPALABRAS(cText, "|");
    auto has = [&](size_t n) { return n <= fields.size(); };
    // Unlike the other members, the kind is set even when its part is missing: whatever is not
    // exactly "N" makes a named font. It must be known before part 2 is read, which is a number or
    // a face depending on it.
    LESTANDAR = has(1) && fields[0] == "N";
    if (has(2)) {
        if (LESTANDAR) {
            const int32_t n = Fields::toInt32(rt::val(fields[1]));
            NNUMERO = (n >= 0 && n <= 15) ? n : 0;
        } else {
            CNOMBRE = fields[1];
        }
    }
    if (has(3)) NALTURA = Fields::toInt32(rt::val(fields[2]));
    if (has(4)) LNEGRITA = fields[3] == "S";
    if (has(5)) LCURSIVA = fields[4] == "S";
    if (has(6)) LSUBRAYADO = fields[5] == "S";
}

int32_t CLDEFFUENTE::ALTURAESTANDAR(int32_t n) {
    if (n < 0 || n > 15) return 0;
    return GALTURASESTANDAR[static_cast<size_t>(n)];
}

int32_t CLDEFFUENTE::ALTURA() const {
    // For "N|5|0|S|N|N" this gives 12, the table's height for number 5, not the stored 0.
    return LESTANDAR ? ALTURAESTANDAR(NNUMERO) : NALTURA;
}

bool CLDEFFUENTE::IGUALQUE(const CLDEFFUENTE& oOther) const {
    if (LESTANDAR != oOther.LESTANDAR) return false;
    // Only the identifier of the shared kind counts; a leftover face in a standard font, or a
    // leftover number in a named one, makes no difference. HANDLE is not compared either.
    if (LESTANDAR ? NNUMERO != oOther.NNUMERO : CNOMBRE != oOther.CNOMBRE) return false;
    return ALTURA() == oOther.ALTURA() && LCURSIVA == oOther.LCURSIVA &&
           LNEGRITA == oOther.LNEGRITA && LSUBRAYADO == oOther.LSUBRAYADO;
}

printing::FontHandle CLDEFFUENTE::LOAD(int32_t nHeight, printing::FontDevice& oDevice) {
    if (LESTANDAR) {
        HANDLE = oDevice.LOADWINFONTSTD(NNUMERO, nHeight, LNEGRITA, LCURSIVA, LSUBRAYADO);
    } else {
        // Overwriting CNOMBRE means that a later TEXTO writes the substitute face and IGUALQUE
        // compares with it. Loading can therefore change the description, not just HANDLE.
        if (!oDevice.SIEXISTEFUENTE(CNOMBRE)) CNOMBRE = oDevice.DAMEUNAFUENTECUALQUIERA();
        HANDLE = oDevice.LOADWINFONT(CNOMBRE, nHeight, LNEGRITA, LCURSIVA, LSUBRAYADO);
    }
    return HANDLE;
}

// --------------------------------------------------------------------------------------------
// CLDEFSETUP

namespace {
// The order of entries is the line format: rows are field 2, columns 3, font 4 and pictures 5.
// Moving or inserting an entry changes how existing page texts are read.
constexpr OrderField<CLDEFSETUP> kSetupFields[] = {
    number<CLDEFSETUP, &CLDEFSETUP::NFILAS>(),
    number<CLDEFSETUP, &CLDEFSETUP::NCOLUMNAS>(),
    font<CLDEFSETUP>(),
    {[](const CLDEFSETUP& o, std::string& line) { put(line, o.CODGRAFICOS()); },
     [](CLDEFSETUP& o, const Fields& f, size_t n) {
         if (f.has(n)) o.DECODGRAFICOS(f.text(n));
     }},
};
}  // namespace

std::string CLDEFSETUP::TEXTO() const {
    return writeOrder<CLDEFSETUP>('0', *this, kSetupFields);
}

void CLDEFSETUP::setTEXTO(std::string_view cLine) {
    readOrder<CLDEFSETUP>(cLine, *this, kSetupFields);
}

void CLDEFSETUP::MASGRAFICOS(std::string_view cPrefix, const std::vector<std::string>& aFicheros) {
    // Replaces the list rather than adding to it. aFicheros must not be AGRAFICOS itself, since
    // clearing would empty the input before the loop.
    AGRAFICOS.clear();
    AGRAFICOS.reserve(aFicheros.size());
    for (const std::string& file : aFicheros)
        AGRAFICOS.push_back(std::string(cPrefix) + file);
}

std::string CLDEFSETUP::CODGRAFICOS() const {
    std::string text;
    for (size_t i = 0; i < AGRAFICOS.size(); ++i) {
        // Paths have no escape form, so a separator in one throws here and no line is produced.
        checkWritable("The picture path", AGRAFICOS[i], true);
        if (i > 0) text += '|';
        text += AGRAFICOS[i];
    }
    return text;
}

void CLDEFSETUP::DECODGRAFICOS(std::string_view cText) {
    AGRAFICOS = ADIVPALABRAS(cText, "|");
}

// --------------------------------------------------------------------------------------------
// CLDEFTEXTO

std::string CLDEFTEXTO::CODTEXTO() const {
    std::string out;
    out.reserve(CTEXTO.size() + 8);
    for (char c : CTEXTO) {
        const auto code = static_cast<unsigned char>(c);
        // Adding 32 moves each escaped code out of the control range: a line feed (10) becomes
        // "#*", "#" (35) becomes "#C" and the middle dot (183) becomes byte 215. The "#" itself
        // must be escaped, or literal text would be decoded as an escape.
        if (code < 32 || c == kFieldSeparator || c == '#') {
            out += '#';
            out += static_cast<char>(code + 32);
        } else {
            out += c;
        }
    }
    return out;
}

std::string CLDEFTEXTO::DECODTEXTO(std::string_view cText) {
    std::string out;
    out.reserve(cText.size());
    for (size_t i = 0; i < cText.size(); ++i) {
        if (cText[i] != '#') {
            out += cText[i];
            continue;
        }
        // A "#" at the very end escapes nothing and is dropped; one followed by a control
        // character (never written) keeps that character.
        if (i + 1 >= cText.size()) break;
        // Takes the escaped character together with its "#", so it is never examined as the start
        // of another escape. That matters for code 3, written as "##" because 3 + 32 is 35.
        const auto next = static_cast<unsigned char>(cText[++i]);
        out += static_cast<char>(next >= 32 ? next - 32 : next);
    }
    return out;
}

namespace {
// The text is field 2 and the colour field 9. CODTEXTO escapes the text on writing, so it needs no
// checkWritable and may hold separators and line breaks.
constexpr OrderField<CLDEFTEXTO> kTextFields[] = {
    {[](const CLDEFTEXTO& o, std::string& line) { put(line, o.CODTEXTO()); },
     [](CLDEFTEXTO& o, const Fields& f, size_t n) {
         if (f.has(n)) o.CTEXTO = CLDEFTEXTO::DECODTEXTO(f.text(n));
     }},
    number<CLDEFTEXTO, &CLDEFTEXTO::DFILA>(),
    number<CLDEFTEXTO, &CLDEFTEXTO::DCOLUMNA>(),
    number<CLDEFTEXTO, &CLDEFTEXTO::DANCHO>(),
    number<CLDEFTEXTO, &CLDEFTEXTO::NALINEACION>(),
    font<CLDEFTEXTO>(),
    number<CLDEFTEXTO, &CLDEFTEXTO::NMAXFILAS>(),
    number<CLDEFTEXTO, &CLDEFTEXTO::NCOLOR>(),
};
}  // namespace

std::string CLDEFTEXTO::TEXTO() const {
    return writeOrder<CLDEFTEXTO>('1', *this, kTextFields);
}

void CLDEFTEXTO::setTEXTO(std::string_view cLine) {
    readOrder<CLDEFTEXTO>(cLine, *this, kTextFields);
}

// --------------------------------------------------------------------------------------------
// CLDEFGRAFICO and CLDEFFIRMADIGITAL

namespace {
// Shared with signature boxes, so a change here alters lines of type 2 and type 6 alike.
constexpr OrderField<CLDEFGRAFICO> kPictureFields[] = {
    number<CLDEFGRAFICO, &CLDEFGRAFICO::NDIB>(),     number<CLDEFGRAFICO, &CLDEFGRAFICO::DFILA>(),
    number<CLDEFGRAFICO, &CLDEFGRAFICO::DCOLUMNA>(), number<CLDEFGRAFICO, &CLDEFGRAFICO::DANCHO>(),
    number<CLDEFGRAFICO, &CLDEFGRAFICO::DALTO>(),
};
}  // namespace

std::string CLDEFGRAFICO::TEXTO() const {
    return writeOrder<CLDEFGRAFICO>('2', *this, kPictureFields);
}

void CLDEFGRAFICO::setTEXTO(std::string_view cLine) {
    readOrder<CLDEFGRAFICO>(cLine, *this, kPictureFields);
}

// A signature box is laid out as a picture; only its type differs.
std::string CLDEFFIRMADIGITAL::TEXTO() const {
    // Uses the base class's table, and setTEXTO is inherited, so only the picture members go
    // through the text; the signing fields keep their values on reading.
    return writeOrder<CLDEFGRAFICO>('6', *this, kPictureFields);
}

// --------------------------------------------------------------------------------------------
// CLDEFLINEA

namespace {
// Follows the line, not the declaration order in the class: both corners come first, then colour,
// line type, thickness and shape.
constexpr OrderField<CLDEFLINEA> kShapeFields[] = {
    number<CLDEFLINEA, &CLDEFLINEA::DDESDEFILA>(), number<CLDEFLINEA, &CLDEFLINEA::DDESDECOLUMNA>(),
    number<CLDEFLINEA, &CLDEFLINEA::DHASTAFILA>(), number<CLDEFLINEA, &CLDEFLINEA::DHASTACOLUMNA>(),
    number<CLDEFLINEA, &CLDEFLINEA::NCOLOR>(),     number<CLDEFLINEA, &CLDEFLINEA::NTIPOLINEA>(),
    number<CLDEFLINEA, &CLDEFLINEA::NGROSOR>(),    number<CLDEFLINEA, &CLDEFLINEA::NFORMA>(),
};
}  // namespace

std::string CLDEFLINEA::TEXTO() const {
    return writeOrder<CLDEFLINEA>('3', *this, kShapeFields);
}

void CLDEFLINEA::setTEXTO(std::string_view cLine) {
    readOrder<CLDEFLINEA>(cLine, *this, kShapeFields);
}

// --------------------------------------------------------------------------------------------
// Pages

std::shared_ptr<printing::PageOrder> printing::newOrder(int32_t nTipo) {
    // A new order class needs a case here as well as its field table; without one its lines read
    // back as entries with a null order.
    switch (nTipo) {
        case kOrderSetup:
            return std::make_shared<CLDEFSETUP>();
        case kOrderText:
            return std::make_shared<CLDEFTEXTO>();
        case kOrderPicture:
            return std::make_shared<CLDEFGRAFICO>();
        case kOrderShape:
            return std::make_shared<CLDEFLINEA>();
        case kOrderSignature:
            return std::make_shared<CLDEFFIRMADIGITAL>();
        default:
            return nullptr;
    }
}

printing::Page MEMO2ORDENES(std::string_view cMemo) {
    printing::Page page;
    const std::vector<std::string> lines = ADIVPALABRAS(cMemo, printing::kLineSeparator);
    page.reserve(lines.size());
    for (const std::string& line : lines) {
        const size_t dot = line.find(kFieldSeparator);
        // A line without a separator gives npos, and substr then takes the whole line as the type.
        const int32_t type = Fields::toInt32(rt::val(std::string_view(line).substr(0, dot)));
        printing::PageEntry entry;
        entry.nTipo = type;
        entry.oOrden = printing::newOrder(type);
        // The whole line is passed, type included, because the tables count their fields from 2.
        if (entry.oOrden) entry.oOrden->setTEXTO(line);
        page.push_back(std::move(entry));
    }
    return page;
}

std::string ORDENES2MEMO(const printing::Page& aOrdenes) {
    std::string memo;
    for (size_t i = 0; i < aOrdenes.size(); ++i) {
        // Pages from MEMO2ORDENES can hold such entries, for instance for a line of type 4, so a
        // page that was read is not always writable. The message counts entries from 1.
        if (!aOrdenes[i].oOrden)
            throw PageOrderError("Entry " + std::to_string(i + 1) + " of the page (type " +
                                 std::to_string(aOrdenes[i].nTipo) + ") holds no order");
        if (i > 0) memo += printing::kLineSeparator;
        // The type written comes from the order's own TEXTO; nTipo serves only the message above.
        memo += aOrdenes[i].oOrden->TEXTO();
    }
    return memo;
}
