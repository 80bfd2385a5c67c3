/*
 * Turns a user record into one line of dot-closed fields and back, and owns the process-wide GRED.
 * TEXTO writes the fields through the encoders, and LEE checks all the pieces before it assigns
 * the first field, so a record is either filled whole or kept as raw text. The field order is
 * shared by TEXTO, LEE and kRecordKinds, and the three must change together. GRED is null until
 * INIRED runs.
 */
#include "startup/network.h"

#include <iterator>

#include "common/arrays.h"
#include "common/password_hash.h"
#include "common/services.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"

namespace startup {

std::unique_ptr<CLRED> GRED;

namespace {

const std::string kDot = "\xB7";

// After this reset runs GRED is null again, and INIRED must be called before the next use.
const common::ResetRegistration resetNetwork([] { GRED.reset(); });

}  // namespace

std::string CLUSUARIO::TEXTOL(bool lValue) {
    return (lValue ? "S" : "N") + kDot;
}

std::string CLUSUARIO::TEXTOC(std::string_view cValue) {
    // The second trim is needed because taking out a dot can uncover blanks: "\xB7 Ana" becomes "
    // Ana" and then "Ana". A dot left inside the text would split it into two fields when LEE
    // reads the record.
    std::string text = rt::allTrim(rt::strTran(rt::allTrim(cValue), kDot, ""));
    return rt::strTran(text, "|", "") + kDot;
}

std::string CLUSUARIO::TEXTON(int64_t nValue) {
    return std::to_string(nValue) + kDot;
}

std::string CLUSUARIO::TEXTOA(const std::vector<int64_t>& aValues) {
    std::string text;
    // The comma goes before each number but the first: {3, 7} gives "3,7" and the closing dot, and
    // an empty list gives the dot alone.
    for (size_t i = 0; i < aValues.size(); ++i)
        text += (i ? "," : "") + std::to_string(aValues[i]);
    return text + kDot;
}

std::vector<int64_t> CLUSUARIO::LEEA(std::string_view cText) {
    std::vector<int64_t> numbers;
    for (const std::string& piece : ADIVPALABRAS(cText, ","))
        numbers.push_back(static_cast<int64_t>(rt::val(piece)));
    return numbers;
}

namespace {

// The logical and text fields in record order; the one number (NEMPRESA) stands before CCLAVE.
enum class FieldKind { Logical, Text, Number };
// The index here is the index of the piece in LEE: 5 is CBANDAS, 12 is NEMPRESA, 13 is CCLAVE.
constexpr FieldKind kRecordKinds[] = {
    FieldKind::Text,    FieldKind::Logical, FieldKind::Logical, FieldKind::Logical,
    FieldKind::Logical, FieldKind::Text,    FieldKind::Logical, FieldKind::Logical,
    FieldKind::Logical, FieldKind::Logical, FieldKind::Logical, FieldKind::Logical,
    FieldKind::Number,  FieldKind::Text,    FieldKind::Logical,
};
constexpr size_t kRecordFields = std::size(kRecordKinds);

bool wellFormed(FieldKind kind, const std::string& piece) {
    switch (kind) {
        case FieldKind::Logical:
            return piece == "S" || piece == "N";
        case FieldKind::Number: {
            const size_t digits = piece.starts_with('-') ? 1 : 0;
            // Between one and nine digits may follow the optional minus, so a lone "-" fails. The
            // largest value, 999999999, fits in int32_t.
            return piece.size() > digits && piece.size() <= digits + 9 &&
                   piece.find_first_not_of("0123456789", digits) == std::string::npos;
        }
        case FieldKind::Text:
            return true;
    }
    return false;
}

}  // namespace

std::string CLUSUARIO::TEXTO() const {
    // Fields assigned after a failed LEE do not reach the text, since the raw text wins as long as
    // readable_ is false.
    if (!readable_) return texto_;
    return TEXTOC(CNOMBRE) + TEXTOL(LEXCLUSIVO) + TEXTOL(LADMINISTRADOR) + TEXTOL(LMENUCOMPLETO) +
           TEXTOL(LBANDAPRINCIPAL) + TEXTOC(CBANDAS) + TEXTOL(LSOLOLECTURA) + TEXTOL(LNUEVO) +
           TEXTOL(LEDITAR) + TEXTOL(LBORRAR) + TEXTOL(LIMPRIMIR) + TEXTOL(LOTROS) +
           TEXTON(NEMPRESA) + TEXTOC(CCLAVE) + TEXTOL(LALT3);
}

void CLUSUARIO::LEE(std::string_view cText) {
    *this = CLUSUARIO();
    // Fifteen fields, each closed by the middle dot: the split leaves an empty last piece.
    std::vector<std::string> pieces;
    size_t from = 0;
    // After the loop, from stands just behind the last dot. It equals the size of the text only
    // when a dot closes the last field, so trailing characters such as a final "S" without its dot
    // make the record unreadable.
    for (size_t at; (at = cText.find(kDot, from)) != std::string_view::npos; from = at + 1)
        pieces.emplace_back(cText.substr(from, at - from));
    bool ok = pieces.size() == kRecordFields && from == cText.size();
    for (size_t i = 0; ok && i < kRecordFields; ++i)
        ok = wellFormed(kRecordKinds[i], pieces[i]);
    if (!ok) {
        texto_ = std::string(cText);
        readable_ = false;
        return;
    }
    auto logical = [&](size_t i) { return pieces[i] == "S"; };
    CNOMBRE = pieces[0];
    LEXCLUSIVO = logical(1);
    LADMINISTRADOR = logical(2);
    LMENUCOMPLETO = logical(3);
    LBANDAPRINCIPAL = logical(4);
    CBANDAS = pieces[5];
    LSOLOLECTURA = logical(6);
    LNUEVO = logical(7);
    LEDITAR = logical(8);
    LBORRAR = logical(9);
    LIMPRIMIR = logical(10);
    LOTROS = logical(11);
    // wellFormed has already limited this piece to nine digits, so stol neither throws nor exceeds
    // int32_t.
    NEMPRESA = static_cast<int32_t>(std::stol(pieces[12]));
    CCLAVE = pieces[13];
    LALT3 = logical(14);
}

void CLUSUARIO::PONCLAVE(std::string_view cPassword) {
    CCLAVE = common::hashPassword(rt::allTrim(cPassword));
}

bool CLUSUARIO::CLAVEVALIDA(std::string_view cTyped) const {
    return common::verifyPassword(CCLAVE, cTyped);
}

bool CLRED::ABRIR(const rt::Value&) {
    // The setting is not tied to this object, and CERRAR does not turn it back off.
    rt::settings().exclusive = true;
    return true;
}

void INIRED() {
    // A second call replaces the layer, so a raw pointer taken from GRED earlier must not be kept
    // across it.
    GRED = std::make_unique<CLRED>();
}

}  // namespace startup
