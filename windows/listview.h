#pragma once
// The decisions of the framework's list view that need no window: column names, the column
// listing, where a selection scrolls to, and the number in a tree item's name.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace windows {

// One column as the dialogs describe it: caption, width in characters and, when given, the
// alignment (0 left, 1 right, 2 centre).
struct ListColumn {
    std::string caption;
    int width = 0;
    std::optional<int> align;
};

// The extended-style bits the list view understands.
enum : int { LVS_GRID = 1, LVS_CHECKBOXES = 4, LVS_FULLROW = 32 };

// "C" and n: the name of the n-th column (from 1) and of a row's n-th value.
std::string listColumnName(int n);

// One line per column, "n caption width" and CR LF (CP1252 text).
std::string listColumnListing(const std::vector<ListColumn>& columns);

// Where SELECCIONA goes: the item to select and the last one to bring into view, so the item
// becomes the first visible row when enough follow it. Nothing for 0 or below, or no items.
struct ListSelectTarget {
    int item = 0;
    int bottom = 0;
};
std::optional<ListSelectTarget> listSelectTarget(int nItem, int count, int perPage);

// The number written in a tree item's name after its first character ("A7" 7); 0 when no
// digits follow.
int treeItemNumber(std::string_view name);

}  // namespace windows
