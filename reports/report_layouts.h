#pragma once
// Saved report layouts: the printed columns with their attributes, optionally the titles, the
// printer with paper and orientation, and the pre-format, kept per job number in RepForm.dbf
// of the common folder. This is the part without windows: the layout text, the table, the
// menu and what its items mean.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/jtable.h"
#include "reports/report_engine.h"

namespace reports {

struct SavedLayout {
    int64_t record = 0;
    uint32_t job = 0;
    std::string name;
    bool isDefault = false;
    std::string text;
};

// The layout table, created empty when missing.
std::unique_ptr<data::JTABLE> ABREREPFORM();
// The layouts of a job, sorted by name.
std::vector<SavedLayout> LEEFORMATOS(uint32_t nJob);

// The layout text of the dialog's state; titles only when given, printer lines only with a
// printer set-up, "PREFORMATO=" last without line end.
struct LayoutTitles {
    std::string general;
    std::string job;
};
std::string layoutText(const ReportEngine& e, const std::optional<LayoutTitles>& titles,
                       const JPRINT* oPrinter);

// What applying a layout text asks of the dialog beyond the columns.
struct LayoutSettings {
    std::optional<std::string> general;
    std::optional<std::string> job;
    std::optional<std::string> printer;
    std::optional<int32_t> paperSize;
    std::optional<int32_t> orientation;
    int32_t preformat = 0;
};
// Sets the printed and offered columns from the text (columns the caller no longer offers are
// skipped) and marks the data stale; answers the rest.
LayoutSettings applyLayoutText(ReportEngine& e, const std::string& text);

// Writes a layout at a record (0: a new one, not default); answers its record number.
int64_t FORMATOSGRABAR(int64_t nRecord, uint32_t nJob, const std::string& cName,
                       const std::string& cText);
// Marks layout n (1-based in the list) default, or clears it when it already was.
void FORMATOSPORDEFECTO(const std::vector<SavedLayout>& aLayouts, size_t n);
void renameLayout(int64_t nRecord, const std::string& cName);
// Blanks and deletes the record, then packs the table (written beside, then replaced).
void deleteLayout(int64_t nRecord);
// The first layout of the list whose whole trimmed name matches ignoring case; 0 for none.
size_t sameName(const std::vector<SavedLayout>& aLayouts, const std::string& cName);

// The layout menu for LANZAMENU from 6001.
rt::Value layoutMenu(const std::vector<SavedLayout>& aLayouts);
struct LayoutChoice {
    enum Kind { None, Apply, Create, Overwrite, ToggleDefault, Rename, Delete } kind;
    size_t n = 0;
    friend bool operator==(const LayoutChoice&, const LayoutChoice&) = default;
};
// Menu item n (id less 6000) with d layouts.
LayoutChoice classifyLayoutChoice(int32_t n, int32_t d);

}  // namespace reports
