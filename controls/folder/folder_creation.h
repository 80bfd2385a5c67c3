#pragma once
// The folder chooser's rules, free of any window: paths ending in a backslash, which names a new
// folder may take, creating exactly one folder under the selected one, and centring a window.
#include <optional>
#include <string>
#include <string_view>

namespace controls {

// The path with a trailing "\" ("" gives "\").
std::string CHECKPATH(std::string_view cPath);

// Why a typed name cannot name a new folder ("" when it can): empty, a path ("\", "/", ":",
// ".."), characters Windows refuses (<>:"/\|?* and controls) or a trailing dot or blank.
std::string folderNameProblem(std::string_view name);

struct FolderCreation {
    bool created = false;
    std::string path;   // Windows form, when created
    std::string error;  // the reason, when not
};
// Creates the folder `name` directly under `parent` (both in the suite's Windows form).
FolderCreation createSubfolder(std::string_view parent, std::string_view name);

struct ScreenRect {
    int left = 0, top = 0, width = 0, height = 0;
};
// Where a window of `r`'s size goes to be centred on `ref`; halves rounded half away from zero.
ScreenRect centredOn(const ScreenRect& r, const ScreenRect& ref);

}  // namespace controls
