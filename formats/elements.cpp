/*
 * Turns the stored line of a sheet element into its members and back. PONDATO keeps the split
 * pieces, the numbered readers fetch one piece or a default, and readFields calls them along the
 * table that fields() returns. Saving walks the same table, so its row order is the storage
 * format: moving or inserting a row changes the meaning of lines already stored. Detail columns,
 * texts and variables handle piece 1 themselves and use the table from piece 2 on; pictures, lines
 * and the pre-format use it from piece 1.
 */
#include "formats/elements.h"

#include <cmath>
#include <limits>

#include "common/numbers.h"
#include "platform/runtime/strings.h"

namespace formats {

namespace {

// The run time's reading of a number piece; a number too large for a double (a long run of
// digits) reads as 0 rather than as infinity, so no later arithmetic meets it.
double pieceNumber(const std::string& piece) {
    const double v = rt::val(piece);
    return std::isfinite(v) ? v : 0.0;
}

// Truncates toward zero and holds the result within T: 3.9 gives 3, and for uint32_t -5 gives 0.
// The limits are tested before the cast because converting an out-of-range double to an integer is
// undefined. NaN would pass both tests, so callers hand in the result of pieceNumber, which is
// finite.
template <class T>
T wholeWithin(double v) {
    v = std::trunc(v);
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
    if (v <= lo) return std::numeric_limits<T>::min();
    if (v >= hi) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

}  // namespace

namespace detail {
std::string writeNumber(double n) {
    return NTRIMINTERNO(n);
}
}  // namespace detail

void CLFM::LEE(const std::vector<std::string>&) {}

std::string CLFM::ESCRIBE() const {
    return {};
}

// The readers test NTROZOS before they index ATROZOS, so the two must change together.
uint32_t CLFM::PONDATO(std::vector<std::string> aPieces) {
    ATROZOS = std::move(aPieces);
    NTROZOS = static_cast<uint32_t>(ATROZOS.size());
    return NTROZOS;
}

double CLFM::NUMFLOAT(uint32_t n, double nDefault) const {
    // The test for 0 is needed because n - 1 would wrap around for an unsigned n. A piece that is
    // present but empty is read as a number, 0, and does not take the default.
    if (n == 0 || NTROZOS < n) return nDefault;
    return pieceNumber(ATROZOS[n - 1]);
}

int32_t CLFM::NUMINT(uint32_t n, int32_t nDefault) const {
    if (n == 0 || NTROZOS < n) return nDefault;
    return wholeWithin<int32_t>(pieceNumber(ATROZOS[n - 1]));
}

int32_t CLFM::NUMINT1(uint32_t n) const {
    // A piece such as 0.4 is truncated to 0 and so becomes 1 as well; negative values pass
    // unchanged.
    const int32_t v = NUMINT(n, 1);
    return v == 0 ? 1 : v;
}

uint32_t CLFM::NUMDWORD(uint32_t n, uint32_t nDefault) const {
    if (n == 0 || NTROZOS < n) return nDefault;
    return wholeWithin<uint32_t>(pieceNumber(ATROZOS[n - 1]));
}

bool CLFM::LOGICO(uint32_t n) const {
    return n > 0 && NTROZOS >= n && ATROZOS[n - 1] == "S";
}

std::string CLFM::CADENA(uint32_t n, std::string_view cDefault) const {
    if (n == 0 || NTROZOS < n) return std::string(cDefault);
    return ATROZOS[n - 1];
}

rt::Symbol CLFM::SIMBOLO(uint32_t n) const {
    if (n == 0 || NTROZOS < n) return {};
    return rt::Symbol{rt::upper(ATROZOS[n - 1])};
}

// ---------------------------------------------------------------------------------------------
// Detail column

std::span<const FieldSpec<CLFMAPUNTE>> CLFMAPUNTE::fields() {
    using E = CLFMAPUNTE;
    using R = FieldReader;
    // The table is static because the returned span only points at it. The member's type picks the
    // reader in readFields; the reader column matters only to tell NumInt1 from NumInt.
    static const FieldSpec<E> table[] = {
        {R::NumInt1, &E::NALINEACION, 1},   {R::NumFloat, &E::DCOLUMNA, 0},
        {R::NumFloat, &E::DANCHO, 0},       {R::NumInt, &E::NFONT, 0},
        {R::NumInt1, &E::NNEGRITA, 1},      {R::NumInt1, &E::NCURSIVA, 1},
        {R::NumFloat, &E::DMASFILAS, 0},    {R::Cadena, &E::CCAMBIOREGISTRO, 0, "N"},
        {R::NumInt, &E::NFILASOCUPADAS, 1}, {R::NumDword, &E::NCOLOR, 0},
        {R::NumInt, &E::NORDEN, 0},         {R::Cadena, &E::CMODIFICADOR, 0, "A"},
    };
    return table;
}

void CLFMAPUNTE::LEEAPUNTE(std::vector<std::string> aPieces,
                           const std::vector<CLAPUFORM>& aCampos) {
    PONDATO(std::move(aPieces));
    const std::string field = CADENA(1, "N");
    SCAMPO = LEECAMPO(field, aCampos);
    // Without offered fields SCAMPO stays empty and the raw text is kept for ESCRIBE. Otherwise
    // the kept text is cleared, so none from an earlier read can come back.
    keptFieldText_ = aCampos.empty() ? field : std::string();
    readFields<CLFMAPUNTE>(*this, fields(), 2);
}

rt::Symbol CLFMAPUNTE::LEECAMPO(std::string_view cText, const std::vector<CLAPUFORM>& aCampos) {
    if (aCampos.empty()) return {};
    const double n = pieceNumber(std::string(cText));
    // Text that reads as 0 is taken as a name, "0" itself included.
    if (n == 0) return rt::Symbol{rt::upper(cText)};
    // With five fields offered, "3" gives the third, "2.7" the second, and "9" or "-1" the first.
    // The range is checked on the double, before the cast.
    size_t pos = n >= 1 && n <= static_cast<double>(aCampos.size()) ? static_cast<size_t>(n) : 1;
    return aCampos[pos - 1].SCAMPO;
}

std::string CLFMAPUNTE::ESCRIBE() const {
    // A column that was stored by position is written back with the name it resolved to.
    std::string line = SCAMPO.name.empty() ? keptFieldText_ : rt::rTrim(SCAMPO.name);
    writeFields<CLFMAPUNTE>(*this, fields(), line, true);
    return line;
}

// ---------------------------------------------------------------------------------------------
// Texts and variables

std::span<const FieldSpec<TextElementFields>> TextElementFields::fields() {
    using E = TextElementFields;
    using R = FieldReader;
    static const FieldSpec<E> table[] = {
        {R::NumFloat, &E::DFILA, 0},
        {R::NumFloat, &E::DCOLUMNA, 0},
        {R::NumFloat, &E::DANCHO, 0},
        {R::NumInt1, &E::NALINEACION, 1},
        {R::NumInt, &E::NFONT, 0},
        {R::NumInt1, &E::NNEGRITA, 1},
        {R::NumInt1, &E::NCURSIVA, 1},
        {R::NumInt, &E::NFILASOCUPADAS, 0},
        {R::NumDword, &E::NCOLOR, 0},
        {R::NumInt, &E::NORDEN, 0},
        {R::Cadena, &E::CMODIFICADOR, 0, "A"},
    };
    return table;
}

void TextElementFields::readWith(std::string& first, const std::vector<std::string>& aPieces) {
    PONDATO(aPieces);
    first = CADENA(1, "N");
    readFields<TextElementFields>(*this, fields(), 2);
}

std::string TextElementFields::writeWith(const std::string& first) const {
    std::string line = rt::rTrim(first);
    writeFields<TextElementFields>(*this, fields(), line, true);
    return line;
}

// ---------------------------------------------------------------------------------------------
// Pictures, lines, pre-format

std::span<const FieldSpec<CLFMGRAFICO>> CLFMGRAFICO::fields() {
    using E = CLFMGRAFICO;
    using R = FieldReader;
    static const FieldSpec<E> table[] = {
        {R::Cadena, &E::CFICHERO, 0, "N"}, {R::NumFloat, &E::DFILA, 0},
        {R::NumFloat, &E::DCOLUMNA, 0},    {R::NumFloat, &E::DANCHO, 0},
        {R::NumFloat, &E::DALTO, 0},       {R::NumInt, &E::NORDEN, 0},
    };
    return table;
}

std::span<const FieldSpec<CLFMLINEA>> CLFMLINEA::fields() {
    using E = CLFMLINEA;
    using R = FieldReader;
    static const FieldSpec<E> table[] = {
        {R::NumInt, &E::NTIPOLINEA, 0},   {R::NumInt, &E::NGROSOR, 0},
        {R::NumFloat, &E::DDESDEFILA, 0}, {R::NumFloat, &E::DDESDECOLUMNA, 0},
        {R::NumFloat, &E::DHASTAFILA, 0}, {R::NumFloat, &E::DHASTACOLUMNA, 0},
        {R::NumInt1, &E::NFORMA, 1},      {R::NumDword, &E::NCOLOR, 0},
        {R::NumInt, &E::NORDEN, 0},
    };
    return table;
}

std::span<const FieldSpec<CLFMPREFORMATO>> CLFMPREFORMATO::fields() {
    using E = CLFMPREFORMATO;
    using R = FieldReader;
    // Pieces missing from a short line set their members to the values given here, not to the
    // initial values in the class: NPOSICION becomes 0 rather than 3.
    static const FieldSpec<E> table[] = {
        {R::NumInt, &E::NRECUADRO, 0},        {R::NumFloat, &E::DSEPCOLUMNAS, 0},
        {R::NumInt, &E::NPOSICION, 0},        {R::NumFloat, &E::DMARGENFIJO, 0},
        {R::NumInt, &E::NFONTCAB, 0},         {R::NumInt, &E::NNEGRITACAB, 0},
        {R::NumInt, &E::NCURSIVACAB, 0},      {R::NumInt, &E::NCOLORCAB, 0},
        {R::NumInt, &E::NFONTAPU, 0},         {R::NumInt, &E::NNEGRITAAPU, 0},
        {R::NumInt, &E::NCURSIVAAPU, 0},      {R::NumInt, &E::NCOLORAPU, 0},
        {R::NumInt, &E::NFONTSS, 0},          {R::NumInt, &E::NNEGRITASS, 0},
        {R::NumInt, &E::NCURSIVASS, 0},       {R::NumInt, &E::NCOLORSS, 0},
        {R::NumInt, &E::NFONTTOT, 0},         {R::NumInt, &E::NNEGRITATOT, 0},
        {R::NumInt, &E::NCURSIVATOT, 0},      {R::NumInt, &E::NCOLORTOT, 0},
        {R::NumInt, &E::NCOLORREC, 15066597},
    };
    return table;
}

}  // namespace formats
