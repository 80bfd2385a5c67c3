/*
 * Converts Windows-form CP1252 paths to native UTF-8 ones and back, and finds the user's folders
 * from the environment. toNative works on the text alone; resolve takes its result and walks it
 * against the disk, correcting the case of names, and resolveProgram may run resolve twice to try
 * a second name. The drive root is worked out afresh on each conversion that needs it, from one
 * shared override or else the environment, so changing it affects later calls but not paths
 * already returned.
 */
#include "platform/os/paths.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <system_error>

#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"

namespace fs = std::filesystem;

namespace os {

namespace {

// Kept as an optional so that "not set" differs from a root set to an empty path, which still
// overrides the environment.
std::optional<fs::path>& driveRootOverride() {
    static std::optional<fs::path> root;
    return root;
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool hasDriveLetter(std::string_view s) {
    return s.size() >= 2 && s[1] == ':' &&
           ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

fs::path homeFolder() {
    return environment("HOME");
}

// A relative value in the variable is ignored, as the XDG base directory rules ask. Without a home
// folder the result is empty, not a relative `underHome`.
fs::path xdgBase(const char* variable, const char* underHome) {
    std::string v = environment(variable);
    if (!v.empty() && fs::path(v).is_absolute()) return v;
    fs::path home = homeFolder();
    return home.empty() ? fs::path() : home / underHome;
}

// A folder named in ~/.config/user-dirs.dirs ("XDG_DESKTOP_DIR="$HOME/Desktop""), or the
// home folder plus the usual name when the file does not set it.
fs::path userDir(const std::string& key, const char* fallback) {
    fs::path home = homeFolder();
    if (home.empty()) return {};
    // When the file can't be opened the loop below never runs and the fallback name is used.
    std::ifstream in(xdgBase("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        // A match at position 0 only, so commented-out or indented lines don't count.
        if (line.rfind(key + "=", 0) != 0) continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // The text is joined as strings: "$HOME/Desktop" leaves "/Desktop", and the path operator
        // "/" would take that as absolute and drop the home folder.
        if (value.rfind("$HOME", 0) == 0) return home.string() + value.substr(5);
        // A relative value is passed over and the search goes on to later lines.
        if (fs::path(value).is_absolute()) return value;
    }
    return home / fallback;
}

// The entry of `folder` whose name equals `name` ignoring case; the smallest such name when
// there are several, so the choice does not depend on the listing order.
std::optional<std::string> findIgnoringCase(const fs::path& folder, const std::string& name) {
    std::optional<std::string> found;
    std::error_code ec;
    // An empty folder is what resolve passes for the first component of a relative path, hence the
    // current folder.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    if (ec) return found;
    // Both sides are compared in CP1252, where an accented letter is one byte that rt::upper can
    // handle.
    const std::string wanted = rt::upper(rt::cp::utf8ToAnsi(name));
    for (const auto& entry : it) {
        std::string candidate = entry.path().filename().string();
        if (rt::upper(rt::cp::utf8ToAnsi(candidate)) != wanted) continue;
        if (!found || candidate < *found) found = candidate;
    }
    return found;
}

}  // namespace

fs::path driveRoot() {
    if (driveRootOverride()) return *driveRootOverride();
    std::string env = environment("SUITE_DRIVE_ROOT");
    if (!env.empty()) return env;
    return xdgBase("XDG_DATA_HOME", ".local/share") / "suite" / "drives";
}

void setDriveRoot(fs::path root) {
    driveRootOverride() = std::move(root);
}

void resetPaths() {
    driveRootOverride().reset();
}

fs::path toNative(std::string_view windowsPath) {
    std::string_view rest = windowsPath;
    fs::path result;
    // "c:\Datos.log" and "c:Datos.log" give the same result: the separator left after the drive
    // only yields an empty component, which the loop skips.
    if (hasDriveLetter(rest)) {
        result = driveRoot() / std::string(1, rt::lowerChar(rest[0]));
        rest.remove_prefix(2);
    } else if (!rest.empty() && isSeparator(rest[0])) {
        result = "/";
    }
    size_t start = 0;
    // Repeated separators collapse, so "a\\b" becomes "a/b". After the last component `start` is
    // size + 1, which ends the loop.
    while (start <= rest.size()) {
        size_t end = start;
        while (end < rest.size() && !isSeparator(rest[end]))
            ++end;
        if (end > start) result /= rt::cp::ansiToUtf8(rest.substr(start, end - start));
        start = end + 1;
    }
    // A folder written with its trailing backslash keeps it: callers add names to it.
    if (!rest.empty() && isSeparator(rest.back()) && result.has_filename()) result /= "";
    return result;
}

std::string displayPath(std::string_view windowsPath) {
    return rt::cp::utf8ToAnsi(toNative(windowsPath).string());
}

std::string fromDisplayPath(std::string_view shownPath) {
    return shownPath.empty() ? std::string() : toWindows(rt::cp::ansiToUtf8(shownPath));
}

std::string toWindows(const fs::path& nativePath) {
    std::string prefix;
    fs::path rest = nativePath;
    if (nativePath.is_absolute()) {
        prefix = "\\";
        rest = nativePath.relative_path();
        // Purely textual. With the root at /r, "/r/c/Datos.log" gives "c/Datos.log" and ends as
        // "C:\Datos.log"; a path outside the root starts with "..", fails the one-letter test and
        // keeps its "\" prefix.
        fs::path underRoot = nativePath.lexically_relative(driveRoot());
        if (!underRoot.empty() && underRoot.begin() != underRoot.end()) {
            std::string drive = underRoot.begin()->string();
            if (drive.size() == 1 &&
                ((drive[0] >= 'a' && drive[0] <= 'z') || (drive[0] >= 'A' && drive[0] <= 'Z'))) {
                prefix = std::string(1, rt::upperChar(drive[0])) + ":\\";
                rest = underRoot.lexically_relative(drive);
                // The drive's own folder comes out as ".", cleared here so that the result is
                // "C:\" and not "C:\.".
                if (rest == ".") rest.clear();
            }
        }
    }
    std::string out = prefix;
    bool first = true;
    // A trailing separator shows up as an empty last part, so "a/" becomes "a\".
    for (const auto& part : rest) {
        std::string name = part.string();
        if (!first) out += '\\';
        first = false;
        out += rt::cp::utf8ToAnsi(name);
    }
    return out;
}

fs::path resolve(std::string_view windowsPath) {
    fs::path native = toNative(windowsPath);
    std::error_code ec;
    // Done before the walk so that the drive's folder is there to be matched exactly. A failure is
    // ignored, and the path is still returned.
    if (hasDriveLetter(windowsPath))
        fs::create_directories(driveRoot() / std::string(1, rt::lowerChar(windowsPath[0])), ec);
    fs::path current = native.root_path();
    bool lookingUp = true;
    for (const auto& part : native.relative_path()) {
        std::string name = part.string();
        // The empty name is the trailing separator toNative kept; appending it keeps it here too.
        if (!lookingUp || name.empty() || name == "." || name == "..") {
            current /= part;
            continue;
        }
        fs::path exact = current / part;
        // The link itself is examined, so a dangling link still counts as an exact match.
        if (fs::exists(fs::symlink_status(exact, ec))) {
            current = exact;
            continue;
        }
        if (auto found = findIgnoringCase(current, name)) {
            current /= *found;
        } else {
            // Nothing can exist below a missing component, so the rest is appended without listing
            // folders.
            lookingUp = false;
            current /= part;
        }
    }
    return current;
}

bool sameName(std::string_view a, std::string_view b) {
    return rt::upper(a) == rt::upper(b);
}

fs::path specialFolder(SpecialFolder folder) {
    switch (folder) {
        case SpecialFolder::Desktop:
            return userDir("XDG_DESKTOP_DIR", "Desktop");
        case SpecialFolder::Documents:
            return userDir("XDG_DOCUMENTS_DIR", "Documents");
        case SpecialFolder::Pictures:
            return userDir("XDG_PICTURES_DIR", "Pictures");
        case SpecialFolder::Music:
            return userDir("XDG_MUSIC_DIR", "Music");
        case SpecialFolder::Videos:
            return userDir("XDG_VIDEOS_DIR", "Videos");
        case SpecialFolder::Templates:
            return userDir("XDG_TEMPLATES_DIR", "Templates");
        case SpecialFolder::Home:
            return homeFolder();
        case SpecialFolder::AppData:
            return xdgBase("XDG_CONFIG_HOME", ".config");
        case SpecialFolder::LocalAppData:
            return xdgBase("XDG_DATA_HOME", ".local/share");
        case SpecialFolder::Fonts: {
            fs::path data = xdgBase("XDG_DATA_HOME", ".local/share");
            // Appending to an empty path would give a relative "fonts" in the current folder.
            return data.empty() ? data : data / "fonts";
        }
    }
    return {};
}

std::filesystem::path resolveProgram(std::string_view windowsPath) {
    std::filesystem::path found = resolve(windowsPath);
    std::error_code ec;
    // The length test also protects the subtraction below, which would wrap round for shorter
    // names and make substr throw.
    if (std::filesystem::exists(found, ec) || windowsPath.size() < 4) return found;
    const std::string_view ext = windowsPath.substr(windowsPath.size() - 4);
    if (!sameName(ext, ".exe")) return found;
    std::filesystem::path bare = resolve(windowsPath.substr(0, windowsPath.size() - 4));
    // When neither name exists the ".exe" path is returned, so the caller sees the name it asked
    // for.
    return std::filesystem::exists(bare, ec) ? bare : found;
}

}  // namespace os
