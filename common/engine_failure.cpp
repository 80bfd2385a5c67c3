#include "common/engine_failure.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "common/files.h"
#include "common/services.h"
#include "common/texts.h"
#include "platform/dbf/failure.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/format.h"
#include "platform/gui/error_handler.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/expr.h"
#include "platform/runtime/strings.h"

namespace common {

namespace {

std::string ficheros(std::string_view key, std::string_view file = {}) {
    const std::string text = texts::FICHEROS(key);
    return file.empty() ? text : namingFile(text, file);
}

bool isIndexFile(const std::filesystem::path& file) {
    const std::string extension = rt::lower(file.extension().string());
    return extension == ".cdx" || extension == ".mdx";
}

// The engine names files natively (UTF-8); the suite's routines in Windows form (CP1252).
std::string shownFile(const std::string& name) {
    const bool windowsForm =
        name.find('\\') != std::string::npos || (name.size() > 1 && name[1] == ':');
    return windowsForm ? os::displayPath(name) : rt::cp::utf8ToAnsi(name);
}

// What was being done to the file, by the run time's generic code.
std::string_view whatFailed(const rt::ErrorInfo& info) {
    if (info.osCode == rt::kOsSharingViolation || info.osCode == dbf::kOsLockViolation)
        return "MOTOR_EN_USO";
    switch (info.genCode) {
        case dbf::kGenCreate:
            return "MOTOR_CREAR";
        case dbf::kGenOpen:
            return "MOTOR_ABRIR";
        case dbf::kGenRead:
            return "MOTOR_LEER";
        case dbf::kGenWrite:
            return "MOTOR_ESCRIBIR";
        case dbf::kGenCorruption:
            return "MOTOR_DANADO";
        case dbf::kGenDataType:
        case dbf::kGenDataWidth:
            return "MOTOR_DATO";
        case dbf::kGenNoOrder:
            return "MOTOR_SIN_ORDEN";
        case dbf::kGenShared:
        case dbf::kGenLock:
            return "MOTOR_EN_USO";
        case dbf::kGenReadOnly:
            return "MOTOR_SOLO_LECTURA";
        case dbf::kGenUnfinished:
            return "MOTOR_A_MEDIO";
        default:
            return "MOTOR_ERROR";
    }
}

// Why, when the system said so.
std::string_view cause(int osCode) {
    switch (osCode) {
        case ENOSPC:
            return "MOTOR_DISCO_LLENO";
        case rt::kOsAccessDenied:
            return "MOTOR_SIN_PERMISO";
        case rt::kOsFileNotFound:
            return "MOTOR_NO_EXISTE";
        default:
            return {};
    }
}

// The engine calls a table damaged whether its header or its structural index is at fault; the
// person must know which. nullopt: the header (or no index to blame); an empty path: the index
// the header promises is not there; else the index file that is damaged.
std::optional<std::filesystem::path> faultyIndex(const std::string& table) {
    std::ifstream in(std::filesystem::path(table), std::ios::binary);
    std::string bytes(65536 + dbf::kHeaderSize, '\0');
    bytes.resize(
        static_cast<size_t>(in.read(bytes.data(), std::streamsize(bytes.size())).gcount()));
    try {
        if (!(dbf::parseHeader(bytes).flags & dbf::kFlagStructuralIndex)) return std::nullopt;
    } catch (const dbf::FormatError&) {
        return std::nullopt;
    }
    std::error_code ec;
    for (const char* extension : {".cdx", ".CDX", ".mdx", ".MDX"}) {
        const std::filesystem::path index =
            std::filesystem::path(table).replace_extension(extension);
        if (std::filesystem::exists(index, ec)) return index;
    }
    return std::filesystem::path();
}

// A failure the engine met in its own files, named by the file: an index is called damaged
// whatever went wrong in it, a table by its missing index; a table header's bytes name none.
std::string failureText(const dbf::Failure& failure) {
    const std::string file = rt::cp::utf8ToAnsi(failure.path().string());
    if (file.empty()) return ficheros("MOTOR_ERROR_SIN_FICHERO");
    if (failure.kind() == dbf::FailureKind::Missing) return ficheros("MOTOR_INDICE", file);
    if (isIndexFile(failure.path())) return ficheros("MOTOR_INDICE_DANADO", file);
    return ficheros("MOTOR_ERROR", file);
}

// A write cut short that this open could not undo: what keeps it, and the program to run then
// (this one, by its own name).
std::string unfinishedText(const rt::ErrorInfo& info, const std::string& file) {
    const std::string_view key = info.osCode == dbf::kOsLockViolation ? "MOTOR_A_MEDIO_EN_USO"
                                 : info.osCode == rt::kOsAccessDenied ? "MOTOR_A_MEDIO_SIN_PERMISO"
                                                                      : "MOTOR_A_MEDIO";
    return fillPlaceholders(texts::FICHEROS(key), {file, program_invocation_short_name});
}

// Tests start each case with the engine's own wording.
const ResetRegistration resetWording([] { gui::setErrorWording(nullptr); });

}  // namespace

std::string namingFile(const std::string& text, std::string_view file) {
    // The file is never lost from the message, even from a text that has no place for it.
    return text.find("%1") == std::string::npos ? text + " " + std::string(file)
                                                : fillPlaceholders(text, {file});
}

std::string engineFailureText(const rt::ErrorInfo& info) {
    const std::string file = shownFile(info.fileName);
    if (file.empty()) return ficheros("MOTOR_ERROR_SIN_FICHERO");
    if (info.genCode == dbf::kGenUnfinished) return unfinishedText(info, file);
    if (info.genCode == dbf::kGenCorruption && isIndexFile(info.fileName))
        return ficheros("MOTOR_INDICE_DANADO", file);
    if (info.genCode == dbf::kGenCorruption) {
        if (const auto index = faultyIndex(info.fileName))
            return index->empty()
                       ? ficheros("MOTOR_INDICE", file)
                       : ficheros("MOTOR_INDICE_DANADO", rt::cp::utf8ToAnsi(index->string()));
    }
    std::string text = ficheros(whatFailed(info), file);
    if (const std::string_view why = cause(info.osCode); !why.empty()) text += " " + ficheros(why);
    return text;
}

std::string engineFailureText(const std::exception& e) {
    if (const auto* runtime = dynamic_cast<const rt::RuntimeError*>(&e))
        return engineFailureText(runtime->info());
    if (const auto* failure = dynamic_cast<const dbf::Failure*>(&e)) return failureText(*failure);
    if (dynamic_cast<const rt::expr::ExprError*>(&e)) return ficheros("MOTOR_EXPRESION");
    return engineFailureText(errorInfoOf(e));
}

std::string loggedEngineFailure(const std::exception& e) {
    gui::logError(errorInfoOf(e));
    return engineFailureText(e);
}

}  // namespace common
