#pragma once
// Additional information of a record: free texts under the letters A to Z, named once per
// record kind (labels, table "EtiCod"), and references to outside documents, stored per record
// in "EtiDat" (a record per letter, the references joined by ";" in 64-character pieces under
// the key "*").
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/sheet.h"
#include "platform/runtime/value.h"

class QWidget;

namespace data {
class JTABLE;
}

namespace formats {

// The company registry's numbers of the additional-information labels and of their data.
inline constexpr int kLabelTable = 41;
inline constexpr int kDataTable = 42;

// A list-grid column per defined label: field IAA..IAZ, header the label.
struct LabelColumn {
    rt::Symbol field;
    std::string header;
};

// The additional information of one record: texts under the letters A to Z and references
// to outside documents.
class CLINFOADICIONAL {
  public:
    static constexpr size_t kLetters = 26;

    // Reads the labels of the kind and record nNumero (0: no record yet).
    CLINFOADICIONAL(std::string_view cTipo, int64_t nNumero);

    void LEEETIQUETAS();
    void LEEDATOS(int64_t nNumero);
    // Writes labels and values of the 26 rows {label, value} and, when given, the references;
    // then reads the record back, so a second save updates rather than appends.
    CLINFOADICIONAL& GRABA(int64_t nNumero,
                           const std::vector<std::pair<std::string, std::string>>& aRows,
                           const std::optional<std::vector<std::string>>& aExternos);
    void PONETIQUETASDLV(std::vector<LabelColumn>& aColumns) const;
    std::string LEEDLV(int64_t nNumero, const rt::Symbol& symColumn) const;
    void GRABADLV(int64_t nNumero, const rt::Symbol& symColumn, std::string_view xValue) const;
    std::string LEECAMPO(int64_t nNumero, std::string_view cColumn) const;
    // The value of the letter cName begins with; "" for any other first character.
    std::string FMVARIABLE(std::string_view cName) const;
    void FMLISTAVARIABLES(std::vector<OfferedVariable>& aList) const;
    // {label, letter} per defined label, in letter order.
    std::vector<std::pair<std::string, std::string>> ETIQUETASFILTRO() const;

    // A reference the references text can hold: refused (error box) when it holds ";".
    static bool referenceAllowed(QWidget* oOwner, std::string_view cPath);

    const std::string& tipo() const { return tipo_; }
    std::array<std::string, kLetters> AETIQUETAS;
    std::array<std::string, kLetters> ADATOS;
    std::vector<std::string> AEXTERNOS;

  private:
    struct Stored {
        int64_t recno = 0;
        std::string clave;
    };
    std::string key(int64_t nNumero) const;

    std::string tipo_;
    std::vector<Stored> labels_;
    std::vector<Stored> data_;
};

// The letter of a position 1..26.
std::string letterOf(size_t i);

// Writes cJoined in 64-character pieces into the records aExisting of the data table (in
// order), appending records {cTipo, nNumero, cClave} when they run out and blank-deleting
// those left over.
void storePieces(data::JTABLE& oTable, std::string_view cTipo, int64_t nNumero,
                 std::string_view cClave, std::string_view cJoined,
                 const std::vector<int64_t>& aExisting);

}  // namespace formats
