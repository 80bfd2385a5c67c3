#pragma once
// The elements a sheet is made of (detail columns, texts, variables, pictures, lines, the
// pre-format) and their stored line: the fields in a fixed order joined by the middle dot
// (byte 0xB7), no quoting, no line end. Each class describes its fields once in a table
// (reader, value when the piece is missing, member); reading and writing walk that table.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/runtime/value.h"

namespace formats {

// The middle dot that separates the fields of an element line (CP1252).
inline constexpr std::string_view kDot = "\xB7";

// A detail field the document offers to the sheet's detail columns.
struct CLAPUFORM {
    rt::Symbol SCAMPO;   // the field's name, as a detail column names it
    std::string CTEXTO;  // caption of the field in the designer's lists
};

// The base of every element: the pieces of the last line read, and the readers that take
// piece n (1-based) as a number, text, logical or symbol, with a default for a missing piece.
class CLFM {
  public:
    virtual ~CLFM() = default;

    // Reads the element from the pieces of its line. Here: nothing.
    virtual void LEE(const std::vector<std::string>& aPieces);
    // The element line. Here: "".
    virtual std::string ESCRIBE() const;

    // Keeps the pieces; answers their number.
    uint32_t PONDATO(std::vector<std::string> aPieces);

    // Each answers the default when the line has fewer than n pieces. Numbers are read as the
    // run time reads them (leading blanks, sign, digits, "." and decimals; anything else ends
    // the number; no number is 0); whole numbers are truncated and held within their type.
    double NUMFLOAT(uint32_t n, double nDefault) const;
    int32_t NUMINT(uint32_t n, int32_t nDefault) const;
    // 1 for a missing piece and for a piece that reads 0.
    int32_t NUMINT1(uint32_t n) const;
    uint32_t NUMDWORD(uint32_t n, uint32_t nDefault) const;
    // True only for a piece that is exactly "S".
    bool LOGICO(uint32_t n) const;
    std::string CADENA(uint32_t n, std::string_view cDefault) const;
    // The empty symbol for a missing piece.
    rt::Symbol SIMBOLO(uint32_t n) const;

    std::vector<std::string> ATROZOS;
    uint32_t NTROZOS = 0;

  protected:
    CLFM() = default;
    CLFM(const CLFM&) = default;
    CLFM& operator=(const CLFM&) = default;
};

// One row of an element's field table.
enum class FieldReader : uint8_t { NumFloat, NumInt, NumInt1, NumDword, Cadena };
template <class E>
struct FieldSpec {
    FieldReader reader;
    std::variant<double E::*, int32_t E::*, uint32_t E::*, std::string E::*> member;
    double missingNumber = 0;
    const char* missingText = "";
};

// Reads fields first, first + 1, ... of `element` from its pieces (PONDATO already done).
template <class E>
void readFields(E& element, std::span<const FieldSpec<E>> fields, uint32_t first = 1);
// Appends the texts of the fields to `line`; afterPiece: `line` already holds a piece, so the
// first field is preceded by a middle dot too.
template <class E>
void writeFields(const E& element, std::span<const FieldSpec<E>> fields, std::string& line,
                 bool afterPiece);

// Detail column: one field of the document's detail lines, printed once per line.
class CLFMAPUNTE : public CLFM {
  public:
    CLFMAPUNTE() = default;
    // Reads nothing, as the base: detail columns are read with LEEAPUNTE.
    void LEE(const std::vector<std::string>& aPieces) override { CLFM::LEE(aPieces); }
    std::string ESCRIBE() const override;
    // LEE with field 1 resolved against the fields the document offers.
    void LEEAPUNTE(std::vector<std::string> aPieces, const std::vector<CLAPUFORM>& aCampos);
    // A position in the list (beyond it: 1) or a name (kept even when not offered).
    rt::Symbol LEECAMPO(std::string_view cText, const std::vector<CLAPUFORM>& aCampos);

    rt::Symbol SCAMPO;
    int32_t NALINEACION = 0;
    double DCOLUMNA = 0.0;
    double DANCHO = 0.0;
    int32_t NFONT = 0;
    int32_t NNEGRITA = 0;
    int32_t NCURSIVA = 0;
    double DMASFILAS = 0.0;
    std::string CCAMBIOREGISTRO;
    int32_t NFILASOCUPADAS = 1;
    uint32_t NCOLOR = 0;
    int32_t NORDEN = 0;
    std::string CMODIFICADOR = "A";

    static std::span<const FieldSpec<CLFMAPUNTE>> fields();  // fields 2 to 13

  private:
    // The stored text of field 1 when the column was read without a list of offered fields:
    // written back as it was, so saving such a sheet loses no column's field.
    std::string keptFieldText_;
};

// Fixed text (CTEXTO, where ">|>" stands for a line break) and variable (CVARIABLE, a name):
// the same twelve fields but the first, which each class reads and writes itself.
class TextElementFields : public CLFM {
  public:
    double DFILA = 0.0;
    double DCOLUMNA = 0.0;
    double DANCHO = 0.0;
    int32_t NALINEACION = 0;
    int32_t NFONT = 0;
    int32_t NNEGRITA = 0;
    int32_t NCURSIVA = 0;
    int32_t NFILASOCUPADAS = 1;
    uint32_t NCOLOR = 0;
    int32_t NORDEN = 0;
    std::string CMODIFICADOR = "A";

    static std::span<const FieldSpec<TextElementFields>> fields();  // fields 2 to 12

  protected:
    // Field 1 from the pieces, then the shared fields.
    void readWith(std::string& first, const std::vector<std::string>& aPieces);
    std::string writeWith(const std::string& first) const;
};

// A fixed text element of a sheet.
class CLFMTEXTO : public TextElementFields {
  public:
    void LEE(const std::vector<std::string>& aPieces) override { readWith(CTEXTO, aPieces); }
    std::string ESCRIBE() const override { return writeWith(CTEXTO); }
    std::string CTEXTO;
};

// A variable element of a sheet: a value filled in when the document prints.
class CLFMVARIABLE : public TextElementFields {
  public:
    void LEE(const std::vector<std::string>& aPieces) override { readWith(CVARIABLE, aPieces); }
    std::string ESCRIBE() const override { return writeWith(CVARIABLE); }
    std::string CVARIABLE;
};

// An element whose every field stands in its class's table (E::fields()).
template <class E>
class TabledElement : public CLFM {
  public:
    void LEE(const std::vector<std::string>& aPieces) override {
        PONDATO(aPieces);
        readFields<E>(static_cast<E&>(*this), E::fields());
    }
    std::string ESCRIBE() const override {
        std::string line;
        writeFields<E>(static_cast<const E&>(*this), E::fields(), line, false);
        return line;
    }
};

// Picture (a bare name in the sheet-picture folder, or a full path); also the signature box.
class CLFMGRAFICO : public TabledElement<CLFMGRAFICO> {
  public:
    std::string CFICHERO;
    double DFILA = 0.0;
    double DCOLUMNA = 0.0;
    double DANCHO = 0.0;
    double DALTO = 0.0;
    int32_t NORDEN = 0;
    static std::span<const FieldSpec<CLFMGRAFICO>> fields();
};

// Line or shape.
class CLFMLINEA : public TabledElement<CLFMLINEA> {
  public:
    int32_t NTIPOLINEA = 0;
    int32_t NGROSOR = 0;
    double DDESDEFILA = 0.0;
    double DDESDECOLUMNA = 0.0;
    double DHASTAFILA = 0.0;
    double DHASTACOLUMNA = 0.0;
    int32_t NFORMA = 0;
    uint32_t NCOLOR = 0;
    int32_t NORDEN = 0;
    static std::span<const FieldSpec<CLFMLINEA>> fields();
};

// The automatic table of a list report: frame, column gap, and the font, bold, italic and
// colour of its header (CAB), detail (APU), subtotal (SS) and total (TOT) rows.
class CLFMPREFORMATO : public TabledElement<CLFMPREFORMATO> {
  public:
    int32_t NRECUADRO = 1;
    double DSEPCOLUMNAS = 1.0;
    int32_t NPOSICION = 3;
    double DMARGENFIJO = 0.0;
    int32_t NFONTCAB = 1, NNEGRITACAB = 1, NCURSIVACAB = 1, NCOLORCAB = 0;
    int32_t NFONTAPU = 1, NNEGRITAAPU = 1, NCURSIVAAPU = 1, NCOLORAPU = 0;
    int32_t NFONTSS = 1, NNEGRITASS = 1, NCURSIVASS = 1, NCOLORSS = 0;
    int32_t NFONTTOT = 1, NNEGRITATOT = 1, NCURSIVATOT = 1, NCOLORTOT = 0;
    int32_t NCOLORREC = 0;
    static std::span<const FieldSpec<CLFMPREFORMATO>> fields();
};

// ---------------------------------------------------------------------------------------------

namespace detail {
std::string writeNumber(double n);
}  // namespace detail

template <class E>
void readFields(E& element, std::span<const FieldSpec<E>> fields, uint32_t first) {
    uint32_t n = first;
    for (const FieldSpec<E>& f : fields) {
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(element.*member)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    element.*member = element.CADENA(n, f.missingText);
                } else if constexpr (std::is_same_v<T, double>) {
                    element.*member = element.NUMFLOAT(n, f.missingNumber);
                } else if constexpr (std::is_same_v<T, uint32_t>) {
                    element.*member = element.NUMDWORD(n, static_cast<uint32_t>(f.missingNumber));
                } else if (f.reader == FieldReader::NumInt1) {
                    element.*member = element.NUMINT1(n);
                } else {
                    element.*member = element.NUMINT(n, static_cast<int32_t>(f.missingNumber));
                }
            },
            f.member);
        ++n;
    }
}

template <class E>
void writeFields(const E& element, std::span<const FieldSpec<E>> fields, std::string& line,
                 bool afterPiece) {
    for (const FieldSpec<E>& f : fields) {
        if (afterPiece) line += kDot;
        afterPiece = true;
        std::visit(
            [&](auto member) {
                const auto& v = element.*member;
                using T = std::remove_cvref_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    line += v;
                } else if constexpr (std::is_same_v<T, double>) {
                    line += detail::writeNumber(v);
                } else {
                    line += std::to_string(v);
                }
            },
            f.member);
    }
}

}  // namespace formats
