/*
 * Cuts and cleans Windows-form paths as plain text, with the backslash as folder separator; only
 * LSOBREESCRIBIR looks at the disk, through the resolved native path. FILEPATH and CNOMFICHERO
 * split at the same last backslash.
 */
#include "common/file_names.h"

#include <filesystem>
#include <system_error>

#include "common/messages.h"
#include "common/texts.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"

std::string FILEPATH(std::string_view cPath) {
    size_t slash = cPath.rfind('\\');
    return slash == std::string_view::npos ? std::string()
                                           : std::string(cPath.substr(0, slash + 1));
}

std::string CNOMFICHERO(std::string_view cPath, bool lExt) {
    std::string_view name = cPath;
    if (size_t slash = name.rfind('\\'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // A drive may stand without a backslash: "c:datos.dbf" gives "datos.dbf" here, while FILEPATH
    // gives "".
    if (size_t colon = name.rfind(':'); colon != std::string_view::npos)
        name.remove_prefix(colon + 1);
    if (!lExt) {
        if (size_t dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    }
    return std::string(name);
}

std::string BIENNOMFICHERO(std::string_view cName) {
    // The characters file systems reject, and those the suite's other programs read as
    // separators ("·", "¿" and "ÿ" as CP1252 bytes).
    static constexpr std::string_view kReplaced = "/\\-()@#|?\xBF[]{};.,:*+&$\xB7'\"\xFF";
    std::string text = rt::allTrim(cName);
    size_t dot = text.rfind('.');
    std::string name = dot == std::string::npos ? text : text.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : text.substr(dot);
    // "a.b-1.dbf" becomes "a_b_1.dbf". Without the cast, accented CP1252 letters would be negative
    // where char is signed, and so be replaced as control characters.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 32 || kReplaced.find(c) != std::string_view::npos)
            c = '_';
    return name + extension;
}

bool LSOBREESCRIBIR(std::string_view cFile) {
    std::error_code ec;
    // A folder of that name, or a failed check, also returns true without a question.
    if (!std::filesystem::is_regular_file(os::resolve(cFile), ec)) return true;
    std::string question = common::texts::FICHEROS("SOBREESCRIBIR", CNOMFICHERO(cFile, false));
    return PREGUNTA(nullptr, question);
}
