#include "merge/access_export.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "common/arrays.h"
#include "common/engine_failure.h"
#include "common/file_dialogs.h"
#include "common/file_names.h"
#include "common/files.h"
#include "common/integrity.h"
#include "common/messages.h"
#include "common/shell.h"
#include "common/texts.h"
#include "data/globals.h"
#include "data/servidores.h"
#include "platform/dbf/file_io.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/date.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"

namespace texts = common::texts;
namespace fs = std::filesystem;

namespace merge {

namespace {

constexpr std::string_view kQuotes = "\"\"\"";

// Paths go into the script as native paths in forward-slash form.
std::string scriptPath(std::string_view windowsPath) {
    return rt::strTran(os::resolve(windowsPath).string(), "\\", "/");
}

// A value as it stands between the double quotes of the script's string literals, and in its
// opening comment: a quote, a backslash or a line end in a folder's name would otherwise end
// the literal and turn the rest of the path into code.
std::string scriptLiteral(std::string_view value) {
    std::string literal;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            literal += '\\';
            literal += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            static const char kDigits[] = "0123456789abcdef";
            literal += "\\x";
            literal += kDigits[byte >> 4];
            literal += kDigits[byte & 0xF];
        } else {
            literal += c;
        }
    }
    return literal;
}

std::string readFile(std::string_view windowsPath) {
    std::ifstream in(os::resolve(windowsPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Files of the installation's tmp folder removed when the export is over, whatever its outcome.
class RemovedAtEnd {
  public:
    explicit RemovedAtEnd(std::vector<std::string> files) : files_(std::move(files)) {}
    ~RemovedAtEnd() {
        for (const std::string& f : files_)
            BORRAFICHERO(f);
    }
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;
    void add(std::string file) { files_.push_back(std::move(file)); }
    void keep() { files_.clear(); }

  private:
    std::vector<std::string> files_;
};

// The folders of the tmp folder that hold one export's temporary files each.
constexpr std::string_view kRunPrefix = "mdb-";

// The folder at `path`, opened without following a link and locked (exclusively, waiting for
// the lock when `wait`): -1 when it is not a folder of ours, is locked by another or is no
// longer the folder at that name.
int lockedFolder(const fs::path& path, bool wait) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat held {
    }, named{};
    if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0 || ::fstat(fd, &held) != 0 ||
        ::lstat(path.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev || held.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// A folder of the installation's tmp folder that only its owner can enter, holding every
// temporary file of one export: the dump holds the whole company in plain text. It stays
// locked while the export lives, so a later export that can take the lock of such a folder
// knows its export died, and removes it with what it holds.
class CLACCESS::RunFolder {
  public:
    RunFolder() {
        const fs::path tmp = os::resolve(GTMP);
        std::error_code ec;
        fs::create_directories(tmp, ec);
        removeDead(tmp);
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            std::string pattern = (tmp / (std::string(kRunPrefix) + "XXXXXX")).string();
            if (!::mkdtemp(pattern.data()))
                dbf::raise(dbf::kGenCreate, "cannot make a private folder", "CREATE", tmp,
                           dbf::osCodeOf(errno));
            path_ = pattern;
            // Another export may have taken it for a dead one's between the two calls.
            fd_ = lockedFolder(path_, true);
        }
        if (fd_ < 0) dbf::raise(dbf::kGenCreate, "cannot lock a private folder", "CREATE", tmp);
        windows_ = os::toWindows(path_) + "\\";
    }
    ~RunFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
        ::close(fd_);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // A free name in the folder, in the Windows form.
    std::string file(std::string_view ext) const { return FICHEROTEMPORALBASE(windows_, ext); }
    const std::string& windowsPath() const { return windows_; }

  private:
    static void removeDead(const fs::path& tmp) {
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(tmp, ec)) {
            if (!e.path().filename().string().starts_with(kRunPrefix)) continue;
            const int fd = lockedFolder(e.path(), false);
            if (fd < 0) continue;
            std::error_code removal;
            fs::remove_all(e.path(), removal);
            ::close(fd);
        }
    }

    fs::path path_;
    std::string windows_;
    int fd_ = -1;
};

std::string textValueLine(std::string_view text) {
    if (text.find('\r') == std::string_view::npos && !text.starts_with(kQuotes))
        return std::string(text);
    std::string out(kQuotes);
    size_t start = 0;
    for (bool first = true;; first = false) {
        const size_t end = text.find("\r\n", start);
        const std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!first) {
            out += "\r\n";
            if (line.starts_with('\\') || line == kQuotes) out += '\\';
        }
        out += line;
        if (end == std::string_view::npos) break;
        start = end + 2;
    }
    out += "\r\n";
    out += kQuotes;
    return out;
}

std::string dumpColumnType(const dbf::FieldDef& f, bool first) {
    switch (f.type) {
        case 'N':
            if (f.decimals > 0) return "FLOAT";
            return first && f.name == "NUMERO" ? "INTEGER PRIMARY KEY" : "INTEGER";
        case 'D':
        case 'L':
            return "INTEGER";
        case 'C':
            return "TEXT(" + std::to_string(f.length) + ")";
        case 'M':
            // SQLite reads a declared "MEMO" as numeric: "00123" would come back as 123.
            return "TEXT";
        default:
            return std::string(1, f.type);
    }
}

std::string dumpValueLine(const dbf::FieldDef& f, const rt::Value& v) {
    switch (f.type) {
        case 'N':
            if (f.decimals > 0)
                return "DF=" + rt::strTran(rt::allTrim(rt::str(v, f.length, f.decimals)), ",", ".");
            return "DN=" + rt::allTrim(rt::str(v, f.length, 0));
        case 'D': {
            const rt::Date d = v.isDate() ? v.asDate() : rt::Date();
            return "DN=" + (d.isEmpty() ? std::string("0") : rt::dtos(d));
        }
        case 'L':
            return v.isLogical() && v.asLogical() ? "DN=1" : "DN=0";
        case 'C':
        case 'M': {
            const std::string text = rt::rTrim(rt::asText(v));
            return text.empty() ? "DT=" : "DB=" + textValueLine(text);
        }
        default:
            return std::string("D") + f.type + "=" + rt::asText(v);
    }
}

CLACCESS::CLACCESS(JobWaiting waiting) : waiting_(std::move(waiting)) {}

CLACCESS::~CLACCESS() = default;
CLACCESS::CLACCESS(CLACCESS&&) noexcept = default;

std::string CLACCESS::privateFile(std::string_view ext) {
    if (!run_) run_ = std::make_unique<RunFolder>();
    return run_->file(ext);
}

std::optional<std::string> CLACCESS::refusal() {
    const uint32_t company = startup::GPARAMETROS ? startup::GPARAMETROS->NUMEMPRESA : 0;
    const std::string folder = data::companyPath();
    std::error_code ec;
    if (data::GSERVIDORES && company >= 1 && company <= 999 && !folder.empty() &&
        fs::is_directory(os::resolve(folder.substr(0, folder.size() - 1)), ec))
        return std::nullopt;
    return company >= 1 && company <= 999
               ? "La empresa " + std::to_string(company) +
                     " no existe: no se encuentra su carpeta. No se exporta nada."
               : std::string("No hay ninguna empresa abierta que exportar.");
}

std::string CLACCESS::defaultName() {
    const uint32_t company = startup::GPARAMETROS ? startup::GPARAMETROS->NUMEMPRESA : 0;
    return "QUB" + rt::strZero(company, 3) + ".mdb";
}

bool CLACCESS::TRABAJA(QWidget* oOwner) {
    const std::string mdb = FICHEROMDB(oOwner);
    if (mdb.empty()) return false;
    const std::string dat = privateFile("dat");
    if (!GENERADAT(oOwner, dat)) return false;
    if (CREAMDB(oOwner, mdb, dat)) common::openDocument(mdb);
    return true;
}

std::string CLACCESS::FICHEROMDB(QWidget* oOwner) {
    std::string folder;
    if (startup::GPARAMETROS) folder = startup::GPARAMETROS->VALORCOMANDO("DIREXPACCESS");
    const std::string path =
        MDGETFILE(true, oOwner, texts::COMUN("ACCESS_DESTINO", ""), folder, defaultName(),
                  {{texts::COMUN("ACCESS_FICHEROS", ""), "*.mdb"}});
    if (!path.empty() && startup::GPARAMETROS) {
        startup::GPARAMETROS->ESCRIBIRCOMANDO("DIREXPACCESS", FILEPATH(path));
        startup::GPARAMETROS->GRABAR(false);
    }
    return path;
}

bool CLACCESS::GENERADAT(QWidget* oOwner, std::string_view cDat) {
    if (const std::optional<std::string> why = refusal()) {
        MUESTRAERROR(oOwner, *why);
        return false;
    }
    // The dump is the whole company in plain text: nothing of it stays behind a failure. The
    // stream is closed before it is removed, and before its buffer goes.
    RemovedAtEnd dump({std::string(cDat)});
    // Readable by its owner alone before a byte of the company goes in.
    const fs::path file = os::resolve(cDat);
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 || ::fchmod(fd, 0600) != 0) {
            if (fd >= 0) ::close(fd);
            MUESTRAERROR(oOwner, texts::COMUN("NO_SE_HA_PODIDO_CREAR", os::displayPath(cDat)));
            return false;
        }
        ::close(fd);
    }
    std::vector<char> buffer(1 << 20);
    std::ofstream out;
    out.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    out.open(file, std::ios::binary | std::ios::trunc);
    data::SERVIDORES& registry = *data::GSERVIDORES;
    const int tables = registry.NUMDBFS();
    MENSESPERA(oOwner, texts::COMUN("ACCESS_PREPARANDO", ""), true, tables);
    PONGSITUACION("");
    for (int i = 1; i <= tables; ++i) {
        MENSESPERAPOSICION(i);
        MENSESPERATEXTO(registry.TITFICHERO(i));
        try {
            GENERAUNO(out, i);
        } catch (const rt::RuntimeError& e) {
            FINMENSESPERA();
            MUESTRAERROR(oOwner, common::loggedEngineFailure(e));
            return false;
        }
        if (MENSESPERACANCELADO()) {
            FINMENSESPERA();
            return false;
        }
    }
    FINMENSESPERA();
    out.close();
    if (!out) {
        MUESTRAERROR(oOwner, texts::COMUN("NO_SE_HA_PODIDO_CREAR", os::displayPath(cDat)));
        return false;
    }
    dump.keep();
    return true;
}

void CLACCESS::GENERAUNO(std::ostream& out, int nTabla) {
    data::SERVIDORES& registry = *data::GSERVIDORES;
    data::JTABLE& table = registry.X(nTabla);
    dbf::WorkArea& area = table.area();
    const std::vector<dbf::FieldDef> fields = area.dbStruct();
    const std::string name = registry.NOMFICHERO(nTabla);
    out << "TB=" << name << "\r\n";
    out << "CT=" << kQuotes << "CREATE TABLE " << name << " ( \r\n";
    std::string names;
    for (size_t k = 0; k < fields.size(); ++k) {
        out << "        " << fields[k].name << ' ' << dumpColumnType(fields[k], k == 0)
            << (k + 1 < fields.size() ? "," : "") << "\r\n";
        names += (k ? "," : "") + fields[k].name;
    }
    out << ")\r\n" << kQuotes << "\r\n";
    out << "NC=" << fields.size() << ':' << names << "\r\n";
    out << "NR=" << table.ORDERKEYCOUNT() << "\r\n";
    for (table.GOTOP(); !table.EOF_(); table.SKIP()) {
        for (size_t k = 0; k < fields.size(); ++k)
            out << dumpValueLine(fields[k], area.fieldGet(static_cast<int>(k + 1))) << "\r\n";
        out << "CR=\r\n";
    }
    registry.DBFCIERRA(nTabla);
}

bool CLACCESS::CREAMDB(QWidget* oOwner, std::string_view cMdb, std::string_view cDat) {
    const std::string templ = GRAIZ + "bin\\mdb.pyt";
    const std::string result = privateFile("err");
    const std::string scriptFile = privateFile("py");
    RemovedAtEnd temporaries({std::string(cDat), result, scriptFile});
    struct Done {
        std::unique_ptr<RunFolder>& run;
        ~Done() { run.reset(); }
    } done{run_};
    auto refuse = [&](const std::string& why) {
        MUESTRAERROR(oOwner, texts::COMUN("ERROR_GENERANDO_EL_FICHERO", os::displayPath(cMdb)) +
                                 "\r\n" + why);
        return false;
    };
    auto fail = [&] { return refuse(readFile(result)); };
    // The company's own files are what the export reads: a database put in the place of one of
    // them would destroy it.
    const fs::path target = os::resolve(cMdb);
    const std::string folder = data::companyPath();
    std::error_code ec;
    if (fs::exists(target, ec) && !folder.empty() &&
        fs::equivalent(target.parent_path(), os::resolve(folder.substr(0, folder.size() - 1)), ec))
        return refuse("Ese fichero es de la empresa que se exporta: no se sustituye.");
    // Told here in Spanish: the script would say it in Python's English.
    if (!fs::is_directory(target.parent_path(), ec))
        return refuse("No existe la carpeta " +
                      os::displayPath(os::toWindows(target.parent_path())) + ".");
    if (!CONTROLFICHERO(templ)) return fail();
    const std::string values[][2] = {
        {"{NUMDBFS}", std::to_string(data::GSERVIDORES->NUMDBFS())},
        {"{FICHMDB}", scriptPath(cMdb)},
        // The script is Python source, read as UTF-8: a name with "ñ" or "€" in the suite's
        // code page would stop it before it starts.
        {"{CAPTION}", rt::cp::ansiToUtf8(CNOMFICHERO(cMdb))},
        {"{FICHDAT}", scriptPath(cDat)},
        {"{CANCELAR}", rt::cp::ansiToUtf8(common::texts::GENERAL("CANCELAR_MM"))},
        {"{ERROR}", scriptPath(result)},
    };
    std::string script = readFile(templ);
    for (const auto& [placeholder, value] : values)
        script = rt::strTran(script, placeholder, scriptLiteral(value));
    std::ofstream(os::resolve(scriptFile), std::ios::binary | std::ios::trunc) << script;

    XFUSION job(oOwner, waiting_);
    {
        // The job key file goes with the run's other files.
        struct Shared {
            std::string tmp;
            ~Shared() { GTMP = std::move(tmp); }
        } shared{std::exchange(GTMP, run_->windowsPath())};
        job.CREAFICHERO();
    }
    temporaries.add(job.fichero()->CNOMBRE);
    // The script lies beside the key file, named without its folder: the key file's field
    // would cut the path of an installation whose folders have long names.
    job.GRABA("C", "ORIGEN", "C", rt::Value(CNOMFICHERO(scriptFile)));
    job.CIERRA();
    if (job.LANZAW(texts::COMUN("ACCESS_GENERANDO", os::displayPath(cMdb))) &&
        readFile(result).starts_with('N'))
        return true;
    return fail();
}

}  // namespace merge
