#pragma once
// The band editor's working list without its window: the band's buttons in order, their
// captions and pictures, removal and moves, options added from the menu, the checks before
// saving and the preview's buttons.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "windows/bands.h"
#include "windows/commands.h"

namespace windows {

// The preview's buttons are numbered from 1001, one per row.
constexpr int kFirstPreviewCommand = 1001;

class BandEditorCore {
  public:
    // A copy of the band's rows; the catalogue is the caller's, not copied.
    void setUp(std::vector<OptionRow> aRows, const std::vector<OptionRow>& aCatalogue);
    const std::vector<OptionRow>& rows() const { return rows_; }
    int count() const { return static_cast<int>(rows_.size()); }
    bool isRow(int n) const { return n >= 1 && n <= count(); }

    // What row n shows in the column of that field: the option's description under TIPTEXT,
    // its caption under any other; "" for a row outside the list.
    std::string columnText(int n, std::string_view field) const;
    // The caption without trailing blanks becomes row n's; true when it changed (exactly).
    bool setCaption(int n, std::string_view caption);
    void setPicture(int n, int picture);
    // Each true when the list changed.
    bool remove(int n);
    bool moveUp(int n);
    bool moveDown(int n);
    // A copy of the first option that sends the command, appended; false when the command is
    // no option of the catalogue.
    bool addOption(int command);
    // The key (section "BANDAS") of the error that keeps the band from being saved.
    std::optional<std::string> refusal(std::string_view name) const;
    // One button per row: its picture, 1000 + its row, caption, tip, a separator after it.
    std::vector<ToolRow> previewButtons() const;

  private:
    std::vector<OptionRow> rows_;
    const std::vector<OptionRow>* catalogue_ = nullptr;
};

}  // namespace windows
