#include "merge/access_export.h"

#include <fstream>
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
#include "platform/os/paths.h"
#include "platform/runtime/date.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"

namespace texts = common::texts;

namespace merge {

namespace {

constexpr std::string_view kQuotes = "\"\"\"";

// Paths go into the script as native paths in forward-slash form.
std::string scriptPath(std::string_view windowsPath) {
    return rt::strTran(os::resolve(windowsPath).string(), "\\", "/");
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

}  // namespace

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

std::string CLACCESS::defaultName() {
    const uint32_t company = startup::GPARAMETROS ? startup::GPARAMETROS->NUMEMPRESA : 0;
    return "QUB" + rt::strZero(company, 3) + ".mdb";
}

bool CLACCESS::TRABAJA(QWidget* oOwner) {
    const std::string mdb = FICHEROMDB(oOwner);
    if (mdb.empty()) return false;
    const std::string dat = FICHTEMPORAL("dat");
    if (!GENERADAT(oOwner, dat)) return false;
    if (CREAMDB(oOwner, mdb, dat)) EJECUTA(mdb, "", "open");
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
    // The dump is the whole company in plain text: nothing of it stays behind a failure. The
    // stream is closed before it is removed, and before its buffer goes.
    RemovedAtEnd dump({std::string(cDat)});
    std::vector<char> buffer(1 << 20);
    std::ofstream out;
    out.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    out.open(os::resolve(cDat), std::ios::binary | std::ios::trunc);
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
    const std::string result = FICHTEMPORAL("err");
    const std::string scriptFile = FICHTEMPORAL("py");
    RemovedAtEnd temporaries({std::string(cDat), result, scriptFile});
    auto fail = [&] {
        MUESTRAERROR(oOwner, texts::COMUN("ERROR_GENERANDO_EL_FICHERO", os::displayPath(cMdb)) +
                                 "\r\n" + readFile(result));
        return false;
    };
    if (!CONTROLFICHERO(templ)) return fail();
    const std::string values[][2] = {
        {"{NUMDBFS}", std::to_string(data::GSERVIDORES->NUMDBFS())},
        {"{FICHMDB}", scriptPath(cMdb)},
        {"{CAPTION}", CNOMFICHERO(cMdb)},
        {"{FICHDAT}", scriptPath(cDat)},
        {"{CANCELAR}", common::texts::GENERAL("CANCELAR_MM")},
        {"{ERROR}", scriptPath(result)},
    };
    std::string script = readFile(templ);
    for (const auto& [placeholder, value] : values) {
        // The values stand inside the script's string literals: a quote or a line end would
        // end them and turn the rest of a path into code.
        if (value.find_first_of("\"\r\n") != std::string::npos) return fail();
        script = rt::strTran(script, placeholder, value);
    }
    std::ofstream(os::resolve(scriptFile), std::ios::binary | std::ios::trunc) << script;

    XFUSION job(oOwner, waiting_);
    job.CREAFICHERO();
    temporaries.add(job.fichero()->CNOMBRE);
    job.GRABA("C", "ORIGEN", "C", rt::Value(scriptFile));
    job.CIERRA();
    if (job.LANZAW(texts::COMUN("ACCESS_GENERANDO", os::displayPath(cMdb))) &&
        readFile(result).starts_with('N'))
        return true;
    return fail();
}

}  // namespace merge
