/*
 * Keeps an ordered list of option rows that callers number from 1 while the vector counts from 0,
 * so each edit checks the row number before subtracting one. Edits change the list in place, and
 * those that return a bool tell whether anything changed. setUp has to come first, since addOption
 * refuses every command until it has a catalogue.
 */
#include "windows/band_editor.h"

#include <algorithm>
#include <utility>

#include "platform/runtime/strings.h"

namespace windows {

// Only the catalogue's address is kept, so the caller's vector must outlive the use of addOption.
void BandEditorCore::setUp(std::vector<OptionRow> aRows, const std::vector<OptionRow>& aCatalogue) {
    rows_ = std::move(aRows);
    catalogue_ = &aCatalogue;
}

std::string BandEditorCore::columnText(int n, std::string_view field) const {
    if (!isRow(n)) return {};
    const OptionRow& row = rows_[static_cast<size_t>(n) - 1];
    return field == "TIPTEXT" ? row.tip : row.captionInUse;
}

bool BandEditorCore::setCaption(int n, std::string_view caption) {
    if (!isRow(n)) return false;
    // Trimmed before comparing, so a caption that differs only by added trailing blanks does not
    // count as a change.
    std::string trimmed = rt::rTrim(caption);
    std::string& current = rows_[static_cast<size_t>(n) - 1].captionInUse;
    if (trimmed == current) return false;
    current = std::move(trimmed);
    return true;
}

void BandEditorCore::setPicture(int n, int picture) {
    if (isRow(n)) rows_[static_cast<size_t>(n) - 1].pictureInUse = picture;
}

bool BandEditorCore::remove(int n) {
    if (!isRow(n)) return false;
    rows_.erase(rows_.begin() + (n - 1));
    return true;
}

bool BandEditorCore::moveUp(int n) {
    if (n < 2 || n > count()) return false;
    std::swap(rows_[static_cast<size_t>(n) - 1], rows_[static_cast<size_t>(n) - 2]);
    return true;
}

bool BandEditorCore::moveDown(int n) {
    // Row n + 1 must exist: with three rows, 2 swaps indexes 1 and 2, and 3 is refused.
    if (n < 1 || n > count() - 1) return false;
    std::swap(rows_[static_cast<size_t>(n) - 1], rows_[static_cast<size_t>(n)]);
    return true;
}

bool BandEditorCore::addOption(int command) {
    if (!catalogue_ || command <= 0) return false;
    const auto it = std::find_if(catalogue_->begin(), catalogue_->end(),
                                 [command](const OptionRow& r) { return r.command == command; });
    if (it == catalogue_->end()) return false;
    rows_.push_back(*it);
    return true;
}

// The name is checked first, so a nameless band with one row reports the missing name.
std::optional<std::string> BandEditorCore::refusal(std::string_view name) const {
    if (rt::rTrim(name).empty()) return "ERR_FALTA_NOMBRE";
    if (count() < 2) return "ERR_MINIMO_DOS";
    return std::nullopt;
}

std::vector<ToolRow> BandEditorCore::previewButtons() const {
    std::vector<ToolRow> buttons;
    for (int i = 1; i <= count(); ++i) {
        const OptionRow& row = rows_[static_cast<size_t>(i) - 1];
        buttons.push_back(
            {row.pictureInUse, kFirstPreviewCommand + i - 1, row.captionInUse, row.tip, true});
    }
    return buttons;
}

}  // namespace windows
