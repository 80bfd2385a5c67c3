#pragma once
// Paths as the suite writes them (Windows form, CP1252 bytes: "Comun\Video", "c:\Datos.log")
// and the native paths of this system.
//
// Mapping rule:
// - Backslashes and slashes both separate components; the native separator is "/".
// - A path that starts with a drive letter ("c:\Datos.log", or drive-relative "c:Datos.log")
//   lives under the drive root: <drive root>/<letter in lower case>/Datos.log. The drive root
//   is a setting: setDriveRoot(), else the environment variable SUITE_DRIVE_ROOT, else
//   $XDG_DATA_HOME/suite/drives (~/.local/share/suite/drives).
// - A path rooted without a drive ("\opt\suite\") is a native absolute path ("/opt/suite/").
// - Any other path is relative to the current folder.
// - Names are converted from CP1252 to the UTF-8 the native file system holds, and back.
#include <filesystem>
#include <string>
#include <string_view>

namespace os {

// The folder under which drive letters are mapped (see above).
std::filesystem::path driveRoot();
void setDriveRoot(std::filesystem::path root);
// Forgets setDriveRoot(); the one reset point tests use.
void resetPaths();

// The native form of a Windows-form path, without touching the file system.
std::filesystem::path toNative(std::string_view windowsPath);
// The native form of a Windows-form path as CP1252 text, for naming a file to the user.
std::string displayPath(std::string_view windowsPath);
// The Windows form of a path as a person was shown it or typed it: native, in CP1252 text.
std::string fromDisplayPath(std::string_view shownPath);
// The Windows form of a native path: under the drive root it gets its drive letter back;
// otherwise absolute paths start with "\" and relative ones stay relative.
std::string toWindows(const std::filesystem::path& nativePath);

// The native path of an existing file or folder whatever the case of its names: each component
// that does not exist as written is looked up in its folder ignoring case (CP1252 letters,
// accented ones included; an exact match wins). Components from the first one that is not
// found on are kept as written, so the result also names a file that is yet to be created.
// A drive letter's folder is created when missing: a drive always exists.
std::filesystem::path resolve(std::string_view windowsPath);

// resolve() for a program named the Windows way: a name ending in ".exe" that does not exist
// as written is looked for without that extension, as programs are named here.
std::filesystem::path resolveProgram(std::string_view windowsPath);

// True when two names are equal ignoring case, as the suite's file system compares them.
bool sameName(std::string_view a, std::string_view b);

// Folders of the user that the suite asks the shell for.
enum class SpecialFolder {
    Desktop,
    Documents,
    Pictures,
    Music,
    Videos,
    Templates,
    Home,
    AppData,
    LocalAppData,
    Fonts
};
// The native folder, after the XDG user-dirs settings (~/.config/user-dirs.dirs) and the XDG
// base directories; empty when the user has no home folder.
std::filesystem::path specialFolder(SpecialFolder folder);

}  // namespace os
