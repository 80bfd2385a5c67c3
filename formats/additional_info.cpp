/*
 * Loads and saves the lettered texts and outside references of one record, along with the labels
 * shared by its kind. Loading fills the public arrays and, beside them, lists of which table
 * record holds which key. GRABA compares the caller's rows with those arrays, writes the
 * differences through the record lists and loads again. LEECAMPO and GRABADLV bypass the arrays
 * and seek straight in the data table, so after a GRABADLV the array ADATOS keeps the earlier text
 * until LEEDATOS runs.
 */
#include "formats/additional_info.h"

#include <algorithm>

#include "common/arrays.h"
#include "common/messages.h"
#include "common/texts.h"
#include "data/servidores.h"
#include "data/table_batch.h"
#include "platform/runtime/strings.h"

namespace formats {

namespace {

// Writing cuts the references at this width and reading pads them back to it, so both must use the
// same value.
constexpr size_t kPiece = 64;

// 1..26 for "A".."Z", else 0.
size_t letterIndex(std::string_view clave) {
    return clave.size() == 1 && clave[0] >= 'A' && clave[0] <= 'Z'
               ? static_cast<size_t>(clave[0] - 'A' + 1)
               : 0;
}

}  // namespace

// Existing records are used up before new ones are added. With 150 characters and existing records
// 5 and 9, the first 64 go to record 5, the next 64 to record 9 and the last 22 to an appended
// one. An empty text skips the first loop, so the existing records are deleted.
void storePieces(data::JTABLE& oTable, std::string_view cTipo, int64_t nNumero,
                 std::string_view cClave, std::string_view cJoined,
                 const std::vector<int64_t>& aExisting) {
    size_t k = 0;
    for (size_t at = 0; at < cJoined.size(); at += kPiece, ++k) {
        if (k < aExisting.size()) {
            oTable.GOTO(aExisting[k]);
        } else {
            oTable.APPEND();
            oTable.put("TIPO", std::string(cTipo));
            oTable.put("NUMERO", nNumero);
            oTable.put("CLAVE", std::string(cClave));
        }
        oTable.put("TEXTO", std::string(cJoined.substr(at, kPiece)));
    }
    for (; k < aExisting.size(); ++k)
        if (oTable.GOTO(aExisting[k])) oTable.BORRAREGISTRO();
    oTable.COMMIT();
}

std::string letterOf(size_t i) {
    return std::string(1, static_cast<char>('A' + i - 1));
}

// The kind is cut or padded to one character, the width that key and the comparisons count on. An
// empty kind becomes a blank.
CLINFOADICIONAL::CLINFOADICIONAL(std::string_view cTipo, int64_t nNumero)
    : tipo_(rt::padR(cTipo.substr(0, std::min<size_t>(cTipo.size(), 1)), 1)) {
    data::GSERVIDORES->N(kDataTable, 1);
    LEEETIQUETAS();
    LEEDATOS(nNumero);
}

// The number is right-aligned in 10 places: kind "C" and number 25 give "C", eight blanks and
// "25". LEECAMPO and GRABADLV add the letter to reach a single record.
std::string CLINFOADICIONAL::key(int64_t nNumero) const {
    return tipo_ + rt::padL(std::to_string(nNumero), 10);
}

void CLINFOADICIONAL::LEEETIQUETAS() {
    data::JTABLE& table = data::GSERVIDORES->N(kLabelTable);
    AETIQUETAS.fill({});
    labels_.clear();
    // The kind compared field by field: no expression is built from the data.
    for (table.GOTOP(); !table.EOF_(); table.SKIP(1)) {
        if (rt::padR(table.get("TIPO").asString(), 1) != tipo_) continue;
        const std::string clave = table.get("CLAVE").asString();
        // Records whose key is no letter are listed too but fill no label. When a letter occurs
        // twice, the later record's label wins.
        labels_.push_back({table.RECNO(), clave});
        if (const size_t i = letterIndex(clave))
            AETIQUETAS[i - 1] = rt::allTrim(table.get("CODIGO").asString());
    }
    data::GSERVIDORES->DBFCIERRA(kLabelTable);
}

void CLINFOADICIONAL::LEEDATOS(int64_t nNumero) {
    ADATOS.fill({});
    AEXTERNOS.clear();
    data_.clear();
    if (nNumero == 0) return;
    data::JTABLE& table = data::GSERVIDORES->N(kDataTable, 1);
    std::string references;
    // The scan relies on the index keeping the records of one kind and number together: it stops
    // at the first that differs. If this number has no records, that is the one the seek lands on,
    // or the end of the table, and nothing is read.
    for (table.SEEK(rt::Value(key(nNumero)), true); !table.EOF_(); table.SKIP(1)) {
        if (rt::padR(table.get("TIPO").asString(), 1) != tipo_ ||
            table.get("NUMERO").asInt() != nNumero)
            break;
        const std::string clave = table.get("CLAVE").asString();
        data_.push_back({table.RECNO(), clave});
        if (const size_t i = letterIndex(clave)) {
            ADATOS[i - 1] = rt::allTrim(table.get("TEXTO").asString());
        } else if (clave == "*") {
            // Padding restores blanks that fell at the end of a piece, so a name with a space as
            // character 64 joins up again unchanged.
            references += rt::padR(table.get("TEXTO").asString(), kPiece);
        }
    }
    AEXTERNOS = ADIVPALABRAS(references, ";");
    // The padding of the last piece ends up here: "a.pdf;b.pdf" has 11 characters, so the last
    // name arrives with 53 blanks behind it.
    if (!AEXTERNOS.empty()) AEXTERNOS.back() = rt::allTrim(AEXTERNOS.back());
}

CLINFOADICIONAL& CLINFOADICIONAL::GRABA(
    int64_t nNumero, const std::vector<std::pair<std::string, std::string>>& aRows,
    const std::optional<std::vector<std::string>>& aExternos) {
    data::JTABLE& labels = data::GSERVIDORES->N(kLabelTable);
    data::JTABLE& values = data::GSERVIDORES->N(kDataTable, 1);
    // Searches from the end because loading lets the later of two records with the same letter
    // win, so the record updated is the one whose text was loaded. 0 means there is none.
    auto findStored = [](const std::vector<Stored>& list, const std::string& clave) {
        auto it = std::find_if(list.rbegin(), list.rend(),
                               [&](const Stored& s) { return s.clave == clave; });
        return it == list.rend() ? int64_t{0} : it->recno;
    };
    // Record recno of the table (0: none yet) holds field = text: blank-deleted for an empty
    // text, else written, appended with its key fields when missing.
    auto store = [](data::JTABLE& table, int64_t recno, std::string_view field,
                    const std::string& text,
                    const std::vector<std::pair<const char*, rt::Value>>& keys) {
        if (rt::allTrim(text).empty()) {
            if (recno && table.GOTO(recno)) table.BORRAREGISTRO();
            return;
        }
        if (recno) {
            table.GOTO(recno);
        } else {
            table.APPEND();
            for (const auto& [name, value] : keys)
                table.put(name, value);
        }
        table.put(field, text);
    };
    data::changeWhole({&labels, &values}, [&] {
        for (size_t i = 1; i <= kLetters && i <= aRows.size(); ++i) {
            const std::string letter = letterOf(i);
            const std::string label = rt::allTrim(aRows[i - 1].first);
            if (label != AETIQUETAS[i - 1])
                store(labels, findStored(labels_, letter), "CODIGO", label,
                      {{"TIPO", rt::Value(tipo_)},
                       {"CLAVE", rt::Value(letter)},
                       {"FORMA", rt::Value("C")}});
            const std::string& value = aRows[i - 1].second;
            // Both sides are compared trimmed, so a change in outer blanks alone is not written. A
            // real change stores the value with its blanks.
            if (rt::allTrim(value) != ADATOS[i - 1])
                store(values, findStored(data_, letter), "TEXTO", value,
                      {{"TIPO", rt::Value(tipo_)},
                       {"NUMERO", rt::Value(nNumero)},
                       {"CLAVE", rt::Value(letter)}});
        }
        // No list leaves the stored references alone, while an empty list gives an empty text and
        // so deletes their pieces.
        if (aExternos) {
            std::string joined;
            for (size_t i = 0; i < aExternos->size(); ++i)
                joined += (i ? ";" : "") + (*aExternos)[i];
            std::vector<int64_t> pieces;
            for (const Stored& s : data_)
                if (s.clave == "*") pieces.push_back(s.recno);
            storePieces(values, tipo_, nNumero, "*", joined, pieces);
        }
    });
    data::GSERVIDORES->DBFCIERRA(kLabelTable);
    LEEETIQUETAS();
    LEEDATOS(nNumero);
    return *this;
}

void CLINFOADICIONAL::PONETIQUETASDLV(std::vector<LabelColumn>& aColumns) const {
    for (size_t i = 1; i <= kLetters; ++i)
        if (!AETIQUETAS[i - 1].empty())
            aColumns.push_back({rt::Symbol{"IA" + letterOf(i)}, AETIQUETAS[i - 1]});
}

std::string CLINFOADICIONAL::LEEDLV(int64_t nNumero, const rt::Symbol& symColumn) const {
    return LEECAMPO(nNumero, symColumn.name);
}

std::string CLINFOADICIONAL::LEECAMPO(int64_t nNumero, std::string_view cColumn) const {
    data::JTABLE& table = data::GSERVIDORES->N(kDataTable, 1);
    const std::string letter(cColumn.size() > 2 ? cColumn.substr(2) : std::string_view());
    return table.SEEK(rt::Value(key(nNumero) + letter)) ? rt::allTrim(table.get("TEXTO").asString())
                                                        : std::string();
}

void CLINFOADICIONAL::GRABADLV(int64_t nNumero, const rt::Symbol& symColumn,
                               std::string_view xValue) const {
    data::JTABLE& table = data::GSERVIDORES->N(kDataTable, 1);
    const std::string letter = symColumn.name.size() > 2 ? symColumn.name.substr(2) : "";
    // The seek leaves the table on the record found, and the writing below relies on that
    // position.
    const bool found = table.SEEK(rt::Value(key(nNumero) + letter));
    data::changeWhole(table, [&] {
        if (rt::allTrim(xValue).empty()) {
            if (found) table.BORRAREGISTRO();
        } else {
            if (!found) {
                table.APPEND();
                table.put("TIPO", tipo_);
                table.put("NUMERO", nNumero);
                table.put("CLAVE", letter);
            }
            table.put("TEXTO", std::string(xValue));
        }
    });
}

// Expects the letter in front, without a prefix: "C" gives ADATOS[2], while "IA_C" would be read
// as the letter "I".
std::string CLINFOADICIONAL::FMVARIABLE(std::string_view cName) const {
    const size_t i = cName.empty() ? 0 : letterIndex(cName.substr(0, 1));
    return i ? ADATOS[i - 1] : std::string();
}

void CLINFOADICIONAL::FMLISTAVARIABLES(std::vector<OfferedVariable>& aList) const {
    for (size_t i = 1; i <= kLetters; ++i)
        if (!AETIQUETAS[i - 1].empty()) aList.push_back({AETIQUETAS[i - 1], "IA_" + letterOf(i)});
}

std::vector<std::pair<std::string, std::string>> CLINFOADICIONAL::ETIQUETASFILTRO() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t i = 1; i <= kLetters; ++i)
        if (!AETIQUETAS[i - 1].empty()) out.emplace_back(AETIQUETAS[i - 1], letterOf(i));
    return out;
}

bool CLINFOADICIONAL::referenceAllowed(QWidget* oOwner, std::string_view cPath) {
    // The references are stored joined by ";": a name holding one would read back as two.
    if (cPath.find(';') == std::string_view::npos) return true;
    const std::string text = common::texts::COMUN("REFERENCIA_CON_PUNTO_Y_COMA", cPath);
    // When the catalogue gives no text, the message built here is shown instead.
    MUESTRAERROR(oOwner,
                 text.empty() ? "El nombre no puede contener \";\": " + std::string(cPath) : text);
    return false;
}

}  // namespace formats
