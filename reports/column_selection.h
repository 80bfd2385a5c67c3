#pragma once
// What the report dialog does with the caller's columns, without its window: the printed and
// offered lists, their editable attributes, the total width against the page, the entry's
// toolbar rows and which popup item does what.
#include <cstdint>
#include <string>
#include <vector>

#include "reports/report_engine.h"

namespace reports {

// The dialog's column state: the engine's printed/offered lists plus the grid's table rows
// (ALINEACION per printed column) and its current row (1-based, 0 when empty).
struct ColumnSelection {
    ReportEngine& engine;
    std::vector<int32_t> OTABLAIMPRIMIR;  // ALINEACION of each printed row
    size_t row = 0;

    explicit ColumnSelection(ReportEngine& e) : engine(e) {}

    // The default choice: printed are the SIPORDEFECTO columns in caller order.
    void fromDefaults();
    // Adds the offered entries at the given 1-based positions.
    void MAS(std::vector<size_t> selected);
    void MASTODOS();
    void MENOS();
    void MENOSTODOS();
    void ARRIBA();
    void ABAJO();
    // Sorts the offered list as the list view shows it; the item texts.
    std::vector<std::string> ACTUALIZARLV();
    // Cell text of the current row's column for a grid field.
    std::string COLUMNA(const std::string& field, const std::vector<std::string>& aSiNo,
                        const std::vector<std::string>& aAlineaciones);
    // End of a cell edit at row nRow (1-based).
    void GRIDPONVALOR(size_t nRow, const std::string& field, const rt::Value& value);
    // Moves the current row (cut to the row count; 0 = first).
    void REFRESCA(size_t nRow = 0);
};

// Total printed width in millimetres for the page width W (PONANCHOTOTAL).
double totalWidth(const ReportEngine& e, double dPaperWidth);
// The width as shown: two decimals after the user's separator, leading blanks removed.
std::string widthText(double d);

// The entry's toolbar rows {command, picture, caption, tooltip, enabled}.
rt::Value formReportTools(const std::vector<CLCOLREPORT>& aColumns);

// What a popup item (id less 5000) of the dialog means, with L pre-format entries.
struct PopupAction {
    enum Kind { Automatic, Choose, SetDefault, EditSheets, Layouts, Export } kind;
    int32_t n = 0;  // pre-format entry, layout item or export item
    friend bool operator==(const PopupAction&, const PopupAction&) = default;
};
PopupAction classifyPopup(int32_t item, int32_t L);

}  // namespace reports
