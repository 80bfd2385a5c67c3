#include "common/files.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "common/file_names.h"
#include "common/services.h"
#include "common/texts.h"
#include "platform/dbf/file_io.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"

namespace fs = std::filesystem;

std::string GTMP;
int32_t GNUMTEMPORALBASE = 0;
int32_t GNUMTEMPORAL = 0;
int32_t gTempUserNumber = 0;

namespace {

const common::ResetRegistration resetFiles([] {
    GTMP.clear();
    GNUMTEMPORALBASE = 0;
    GNUMTEMPORAL = 0;
    gTempUserNumber = 0;
});

bool entryExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

std::string withBackslash(std::string_view dir) {
    std::string d(dir);
    if (d.empty() || d.back() != '\\') d += '\\';
    return d;
}

// First free name prefix + counter + "." + ext, the counter going up from its last value.
std::string freeName(const std::string& prefix, int32_t& counter, std::string_view ext) {
    for (;;) {
        std::string name = prefix + std::to_string(++counter) + "." + std::string(ext);
        fs::path native = os::resolve(name);
        int error = os::createExclusive(native);
        if (error == 0) return name;
        if (error != EEXIST && !entryExists(native)) return name;
    }
}

// The copy is the person's to work on: never the source's bits (a read-only standard table
// would give a copy that cannot be written), and one a copy replaces gets write for its owner.
bool copyFile(std::string_view from, std::string_view to) {
    return os::replaceFileWithCopy(os::resolve(to), os::resolve(from), os::AtLink::Follow,
                                   os::CopyBits::OwnerWrites);
}

bool deleteNative(const fs::path& p) {
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(p, ec))) return false;
    return fs::remove(p, ec) && !ec;
}

enum class TreeAction { Delete, Recycle, Unprotect };

// Walks cDir's files and folders (hidden ones too) as the tree routines do: folders whose
// names begin with "." are left alone; links are treated as files, never followed, so nothing
// outside the tree is touched. Returns whether every file was handled.
bool walkTree(std::string_view dir, TreeAction action) {
    bool allDone = true;
    const std::string folder = std::string(dir) + "\\";
    for (const os::DirEntry& e :
         os::listDirectory(folder + "*.*", {.folders = true, .hidden = true})) {
        const std::string path = folder + e.name;
        std::error_code ec;
        bool isLink = fs::is_symlink(fs::symlink_status(e.path, ec));
        if (e.isFolder && !isLink) {
            if (e.name[0] == '.') {
                allDone = false;
                continue;
            }
            bool done = walkTree(path, action);
            if (action == TreeAction::Delete) done = fs::remove(e.path, ec) && done;
            if (action == TreeAction::Recycle) done = FERASEWIN(path) && done;
            allDone = done && allDone;
            continue;
        }
        switch (action) {
            case TreeAction::Delete:
                allDone = BORRAFICHERO(path) && allDone;
                break;
            case TreeAction::Recycle:
                allDone = BORRAFICHEROWIN(path) && allDone;
                break;
            case TreeAction::Unprotect:
                if (!isLink) allDone = QUITAATRIBUTOS(path) && allDone;
                break;
        }
    }
    return allDone;
}

std::string withoutTrailingBackslash(std::string_view dir) {
    std::string d(dir);
    if (!d.empty() && d.back() == '\\') d.pop_back();
    return d;
}

uint32_t readLe32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

std::string FICHEROTEMPORALBASE(std::string_view cDir, std::string_view cExt) {
    // No folder would make the name "\T_1..." at the file system's root, where no file of ours
    // belongs: refused.
    if (cDir.empty()) return {};
    return freeName(withBackslash(cDir) + "T_", GNUMTEMPORALBASE, cExt);
}

std::string FICHTEMPORAL(std::string_view cExt) {
    return freeName(GTMP + "T" + std::to_string(gTempUserNumber) + "_", GNUMTEMPORAL, cExt);
}

std::string DBFTEMPORAL() {
    return FICHTEMPORAL("dbf");
}

std::string common::foreignFolderText(const std::string& cFolder) {
    const std::string named = withoutTrailingBackslash(cFolder);
    const fs::path folder = os::resolve(named);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    const bool own = !fs::exists(status) || (fs::is_directory(status) && !os::holdsLink(folder));
    return own ? std::string() : texts::EMPRESAS("CARPETA_AJENA", os::displayPath(named));
}

bool BORRAFICHERO(std::string_view cFile) {
    fs::path p = os::resolve(cFile);
    if (deleteNative(p)) return true;
    return os::makeWritable(p) && deleteNative(p);
}

bool QUITAATRIBUTOS(std::string_view cFile) {
    return os::makeWritable(os::resolve(cFile));
}

int64_t TAMFICHERO(std::string_view cFile) {
    std::vector<os::DirEntry> entries = os::listDirectory(cFile);
    return entries.size() == 1 ? static_cast<int64_t>(entries[0].size) : -1;
}

bool COPIAFICHERO(std::string_view cFrom, std::string_view cTo) {
    // Inside the installation no link planted at the copy's name leads it, or the permissions
    // given back to a protected copy, to a file elsewhere.
    if (!os::mayWriteAt(os::resolve(cTo))) return false;
    return ERRORHANDLER(
        [&] {
            int64_t size = TAMFICHERO(cFrom);
            bool copied = size != 0 && copyFile(cFrom, cTo);
            if (!copied) {
                QUITAATRIBUTOS(cTo);
                copied = copyFile(cFrom, cTo);
            }
            return copied && TAMFICHERO(cTo) == size;
        },
        [](const rt::ErrorInfo&) { return false; });
}

bool SHCOPY(std::string_view cFrom, std::string_view cTo) {
    std::error_code ec;
    fs::path target = os::resolve(cTo);
    if (CNOMFICHERO(cFrom).find_first_of("*?") != std::string::npos) {
        std::vector<os::DirEntry> files = os::listDirectory(cFrom, {.hidden = true});
        if (files.empty()) return false;
        fs::create_directories(target, ec);
        bool all = true;
        for (const os::DirEntry& f : files) {
            fs::copy_file(f.path, target / f.path.filename(), fs::copy_options::overwrite_existing,
                          ec);
            all = all && !ec;
        }
        return all;
    }
    fs::path source = os::resolve(cFrom);
    if (!entryExists(source)) return false;
    if (fs::is_directory(target, ec)) target /= source.filename();
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (fs::is_directory(source, ec)) {
        fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 ec);
    } else {
        fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    }
    return !ec;
}

bool SHRENAME(std::string_view cFrom, std::string_view cTo) {
    std::error_code ec;
    fs::path source = os::resolve(cFrom);
    if (!entryExists(source)) return false;
    // The new name exactly as written (a rename may only change the case of the name)...
    fs::path target = os::resolve(FILEPATH(cTo)) / os::toNative(CNOMFICHERO(cTo));
    // ...but another file that answers to that name is never replaced.
    fs::path existing = os::resolve(cTo);
    if (entryExists(existing) && !fs::equivalent(existing, source, ec)) return false;
    fs::rename(source, target, ec);
    return !ec;
}

bool FERASEWIN(std::string_view cPath) {
    // Qt follows the desktop's trash rules: a file on another file system goes to that file
    // system's own trash folder, by a rename, instead of being copied into the home trash.
    const fs::path path = os::resolve(cPath);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return false;
    // Qt makes the home trash only inside an existing data folder, which a new account lacks.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return QFile::moveToTrash(QString::fromStdString(path.string()));
}

bool BORRAFICHEROWIN(std::string_view cFile) {
    if (FERASEWIN(cFile)) return true;
    return QUITAATRIBUTOS(cFile) && FERASEWIN(cFile);
}

bool BORRADIREXT(std::string_view cDir, std::string_view cExt) {
    const std::string folder = withBackslash(cDir);
    bool all = true;
    for (const os::DirEntry& e :
         os::listDirectory(folder + "*." + std::string(cExt), {.hidden = true}))
        all = BORRAFICHERO(folder + e.name) && all;
    return all;
}

bool BORRADIRECTORIO(std::string_view cDir) {
    walkTree(cDir, TreeAction::Delete);
    std::error_code ec;
    fs::path folder = os::resolve(cDir);
    fs::remove(folder, ec);
    return !entryExists(folder);
}

bool BORRADIRECTORIOWIN(std::string_view cDir) {
    walkTree(cDir, TreeAction::Recycle);
    return FERASEWIN(cDir);
}

bool QUITAPROTECCIONDIR(std::string_view cDir) {
    return walkTree(cDir, TreeAction::Unprotect);
}

bool EXISTEDIRECTORIO(std::string_view cDir) {
    std::string dir = withoutTrailingBackslash(cDir);
    if (dir.empty()) return false;
    std::error_code ec;
    return fs::is_directory(os::resolve(dir), ec);
}

bool HAZDIRECTORIO(std::string_view cDir) {
    std::error_code ec;
    return fs::create_directory(os::resolve(withoutTrailingBackslash(cDir)), ec);
}

bool ESSOLOLECTURA(std::string_view cFile) {
    return os::isReadOnly(os::resolve(cFile));
}

std::string GETSPECIALFOLDER(int nFolder) {
    using os::SpecialFolder;
    static constexpr std::pair<int, SpecialFolder> kPlaces[] = {
        {CSIDL_DESKTOP, SpecialFolder::Desktop},
        {CSIDL_DESKTOPDIRECTORY, SpecialFolder::Desktop},
        {CSIDL_PERSONAL, SpecialFolder::Documents},
        {CSIDL_MYMUSIC, SpecialFolder::Music},
        {CSIDL_MYVIDEO, SpecialFolder::Videos},
        {CSIDL_FONTS, SpecialFolder::Fonts},
        {CSIDL_TEMPLATES, SpecialFolder::Templates},
        {CSIDL_APPDATA, SpecialFolder::AppData},
        {CSIDL_LOCAL_APPDATA, SpecialFolder::LocalAppData},
        {CSIDL_MYPICTURES, SpecialFolder::Pictures},
        {CSIDL_PROFILE, SpecialFolder::Home},
    };
    for (const auto& [csidl, folder] : kPlaces) {
        if (csidl != nFolder) continue;
        fs::path native = os::specialFolder(folder);
        return native.empty() ? std::string() : rt::left(os::toWindows(native), 260);
    }
    return {};
}

DATOSFICHERO::DATOSFICHERO(std::string_view cFile) {
    LEE(cFile);
}

void DATOSFICHERO::LEE(std::string_view cFile) {
    FECHA = rt::Date();
    SIZE = 0;
    EXISTE = false;
    HORA.clear();
    EXTENSION.clear();
    NOMBRE.clear();
    NOMBRESIN.clear();
    DIRECTORIO.clear();
    if (cFile.empty()) return;
    std::vector<os::DirEntry> entries = os::listDirectory(cFile);
    if (entries.size() != 1) return;
    const os::DirEntry& e = entries[0];
    EXISTE = true;
    std::tm local{};
    localtime_r(&e.modified, &local);
    FECHA = rt::Date::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    HORA = time;
    SIZE = static_cast<uint32_t>(e.size);
    NOMBRE = e.name;
    size_t dot = NOMBRE.rfind('.');
    EXTENSION = dot == std::string::npos ? std::string() : rt::upper(NOMBRE.substr(dot + 1));
    NOMBRESIN = NOMBRE.substr(0, dot);
    DIRECTORIO = FILEPATH(cFile);
}

double PROPORCIONBMP(std::string_view cFile) {
    // A pipe planted under a picture's name in the shared pictures folder is not waited on.
    const std::optional<std::string> bytes = os::readRegularFile(os::resolve(rt::allTrim(cFile)));
    constexpr size_t kHeader = 14;
    if (!bytes || bytes->size() < kHeader || (*bytes)[0] != 'B' || (*bytes)[1] != 'M') return 0;
    const auto* header = reinterpret_cast<const unsigned char*>(bytes->data());
    // Only the first 12 bytes of the information header matter; a pixel offset that leaves
    // fewer, or a file that ends before them, is not a picture that can be measured.
    uint32_t pixelOffset = readLe32(header + 10);
    if (pixelOffset < kHeader + 12 || bytes->size() < kHeader + 12) return 0;
    const unsigned char* info = header + kHeader;
    // The old 12-byte core header holds 16-bit sizes; every later header 32-bit ones.
    const bool core = readLe32(info) == 12;
    const auto le16 = [&info](int at) {
        return static_cast<int16_t>(info[at] | info[at + 1] << 8);
    };
    const int32_t width = core ? le16(4) : static_cast<int32_t>(readLe32(info + 4));
    const int32_t height = core ? le16(6) : static_cast<int32_t>(readLe32(info + 8));
    return height > 0 ? static_cast<double>(width) / height : 0.0;
}

rt::ErrorInfo errorInfoOf(const std::exception& e) {
    if (const auto* runtime = dynamic_cast<const rt::RuntimeError*>(&e)) return runtime->info();
    rt::ErrorInfo info;
    info.description = e.what();
    if (const auto* fsError = dynamic_cast<const fs::filesystem_error*>(&e)) {
        // The callers test the codes of the suite's home system.
        const int error = fsError->code().value();
        info.osCode = error == ENOENT                     ? rt::kOsFileNotFound
                      : error == EACCES || error == EPERM ? rt::kOsAccessDenied
                                                          : error;
        info.fileName = fsError->path1().string();
    } else if (const auto* failure = dynamic_cast<const dbf::Failure*>(&e)) {
        info.genCode = dbf::genCodeOf(failure->kind(), 0);
        info.fileName = failure->path().string();
    }
    return info;
}
