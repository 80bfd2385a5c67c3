#pragma once
// The three vocabularies the user names on the labels-and-marks page: format labels (general
// "_G" and company "_E", 1 to 99), the captions of the customers' and suppliers' 25 extra
// fields, and the marks "A" to "X" of the twelve tables that carry them. Rows go to the
// labels editor and come back; these functions turn store entries into rows and back.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "startup/pargen.h"

namespace admin {

// Whether the registry table's records carry marks.
bool SITIENEMARCA(int nTable);

// One row of the labels editor: the key text, the label and, as the editor is asked, the
// concept of a format label or the colour of a mark.
struct LabelRow {
    std::string clave;
    std::string etiqueta;
    std::string concepto;
    uint32_t color = 0;
    friend bool operator==(const LabelRow&, const LabelRow&) = default;
};

// The 99 format labels of a store: label before the first middle dot, concept after it; a
// value without one is all concept, labelled "ETIQUETA" (labels section) with its number.
std::vector<LabelRow> formatLabelRows(startup::BASEPARAMETROS& store);
// Writes the edited rows back: label and trimmed concept joined by a middle dot, nothing for
// an empty label.
void storeFormatLabels(const std::vector<LabelRow>& rows, startup::BASEPARAMETROS& store);

// The captions of the extra fields 0 to 24 under the prefix ("EXTRA_CLI_", "EXTRA_PROV_").
std::vector<LabelRow> extraFieldRows(const startup::RPARGEN& store, std::string_view prefix);
void storeExtraFields(const std::vector<LabelRow>& rows, startup::RPARGEN& store,
                      std::string_view prefix);

// The 24 mark rows "A" to "X" of a table code.
std::vector<LabelRow> markRows(const startup::RPARGEN& store, std::string_view code);
// The marks of the code become the rows with text, in letter order; an emptied mark is also
// cleared from the stored entries so that it is not read back.
void storeMarks(const std::vector<LabelRow>& rows, startup::RPARGEN& store, std::string_view code);

// The mark buttons of the page: control id, name, caption and registry table.
struct MarkButton {
    int id;
    std::string_view name;
    std::string_view caption;  // CP1252
    int table;
};
const std::vector<MarkButton>& markButtons();

// What the general-parameter dialog must give back when it is cancelled: the users, labels
// and marks that the pages change in the store as they are edited.
class PargenSnapshot {
  public:
    explicit PargenSnapshot(const startup::RPARGEN& store);
    // Puts them back; when the store was written meanwhile, writes it again.
    void restore(startup::RPARGEN& store) const;

  private:
    std::vector<startup::CLUSUARIO> users_;
    std::vector<startup::Marca> marks_;
    std::vector<std::pair<std::string, std::string>> entries_;
    int saves_ = 0;
};

}  // namespace admin
