/*
 * Checks a typed folder name, creates that folder under a parent and computes centred window
 * positions. createSubfolder runs folderNameProblem before it touches the disk and reports failure
 * through the result's error text. Messages carry the Windows form of the path, while the disk
 * calls use the native one.
 */
#include "controls/folder/folder_creation.h"

#include <filesystem>
#include <system_error>

#include "platform/os/paths.h"
#include "platform/runtime/strings.h"

namespace controls {

std::string CHECKPATH(std::string_view cPath) {
    std::string path(cPath);
    if (path.empty() || path.back() != '\\') path += '\\';
    return path;
}

std::string folderNameProblem(std::string_view name) {
    if (rt::allTrim(name).empty()) return "El nombre de la carpeta est\xE1 vac\xEDo.";
    // ".." is refused anywhere, so "a..b" fails as well.
    if (name == "." || name.find("..") != std::string_view::npos)
        return "El nombre de la carpeta no puede contener \"..\".";
    // The bytes are unsigned so that accented letters, from 0x80 up, do not turn negative and
    // count as controls.
    for (unsigned char c : name)
        if (c < 32 ||
            std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos)
            return "El nombre de la carpeta no puede contener ninguno de estos caracteres: "
                   "< > : \" / \\ | ? *";
    if (name.back() == '.' || name.back() == ' ')
        return "El nombre de la carpeta no puede acabar en punto ni en blanco.";
    return {};
}

FolderCreation createSubfolder(std::string_view parent, std::string_view name) {
    FolderCreation result;
    result.error = folderNameProblem(name);
    if (!result.error.empty()) return result;
    const std::string path = CHECKPATH(parent) + std::string(name);
    const std::filesystem::path native = os::resolve(CHECKPATH(parent)) / os::toNative(name);
    std::error_code ec;
    if (std::filesystem::exists(native, ec)) {
        result.error = "Ya existe la carpeta " + path + ".";
        return result;
    }
    // create_directory makes no missing parents, and can return false without setting ec, so both
    // results are tested.
    if (!std::filesystem::create_directory(native, ec) || ec) {
        result.error = "No se pudo crear la carpeta " + path + ": " + ec.message();
        return result;
    }
    result.created = true;
    result.path = path;
    return result;
}

namespace {
// Half of n rounded half away from zero, as the window system's MulDiv(1, n, 2).
int half(int n) {
    // The sign is handled apart because integer division truncates: 5 gives 3 and -5 gives -3.
    return n >= 0 ? (n + 1) / 2 : -((-n + 1) / 2);
}
}  // namespace

ScreenRect centredOn(const ScreenRect& r, const ScreenRect& ref) {
    return {ref.left + half(ref.width - r.width), ref.top + half(ref.height - r.height), r.width,
            r.height};
}

}  // namespace controls
