// Diagnostics of one table and the maintenance the registry runs over all its tables.
#include <algorithm>

#include "common/arrays.h"
#include "common/dev_log.h"
#include "common/files.h"
#include "common/html_report.h"
#include "common/messages.h"
#include "common/texts.h"
#include "data/globals.h"
#include "data/servidores.h"
#include "platform/dbf/index.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"

namespace data {
namespace {

// One side of a structure line: name in 11, type, length in 2, decimals in 1.
std::string structureSide(const rt::Value& f) {
    if (f.isNil()) return std::string(18, ' ');
    return rt::padR(f[1].asString(), 11) + f[2].asString() + " " + rt::str(f[3], 2) + " " +
           rt::str(f[4], 1);
}

// Compares name, type, length and decimals with exact equality, because ordinary equality would
// let a text match one that merely begins with it, such as "NOMBRE" and "NOM".
bool sameColumn(const rt::Value& a, const rt::Value& b) {
    for (size_t c = 1; c <= 4; ++c)
        if (!rt::exactlyEquals(a[c], b[c])) return false;
    return true;
}

std::vector<os::DirEntry> controlFiles() {
    return os::listDirectory(companyPath() + "*.g");
}

}  // namespace

rt::Value JSERVER::COMPRUEBAFD(DOCHTM& oDoc, std::string_view cPath) {
    const rt::Value s = DBSTRUCT();
    const rt::Value f = LISTACAMPOS();
    // The longer list sets the count, so surplus columns on either side are reported against a
    // blank side.
    const size_t n = std::max(s.len(), f.len());
    bool reported = false;
    // The heading and list are opened by the first difference, so a table that matches leaves no
    // trace in the report and has no list to close.
    const auto report = [&](std::string_view item) {
        if (!reported) {
            oDoc.ENCABEZADO(4, common::texts::FICHEROS("ERROR_FD_BASE", NAME()));
            oDoc.LISTA(true);
            reported = true;
        }
        oDoc.LISTAELEM(item);
    };
    for (size_t i = 1; i <= n; ++i) {
        const rt::Value si = i <= s.len() ? s[i] : rt::Value();
        const rt::Value fi = i <= f.len() ? f[i] : rt::Value();
        if (!si.isNil() && !fi.isNil() && sameColumn(si, fi)) continue;
        report("\r\n" + rt::str(static_cast<double>(i), 2) + ". " + structureSide(si) +
               " - FD : " + structureSide(fi));
    }
    // A wrong character set is enough on its own to report the table, even when every column
    // matches.
    if (!ISANSI()) report(common::texts::FICHEROS("ERROR_FD_OEMANSI"));
    if (!reported) return rt::Value::array();
    oDoc.LISTA(false);
    return rt::Value::array({std::string(cPath) + NAME(), f});
}

// Numbers fields from 2, the same positions ADBF2ARRAY gives them, since element 1 there is the
// record number. With three fields the first line says 4, the array's length, and the fields get
// 2, 3 and 4.
std::vector<std::string> JSERVER::definitionLines(std::string_view cPrefix) const {
    std::vector<std::string> lines;
    const std::string head = "DEFINE BE_" + std::string(cPrefix);
    const std::vector<dbf::FieldDef> s = db_.dbStruct();
    lines.push_back(rt::padR(head, 36) + " := " + rt::str(static_cast<double>(s.size() + 1), 2));
    for (size_t i = 0; i < s.size(); ++i) {
        lines.push_back(rt::padR(head + "_" + s[i].name, 36) +
                        " := " + rt::str(static_cast<double>(i + 2), 2) + "   // " + s[i].type +
                        " " + rt::str(static_cast<double>(s[i].length), 3) + " " +
                        std::to_string(s[i].decimals));
    }
    lines.emplace_back();
    return lines;
}

JSERVER& JSERVER::LOGDEFINES(std::string_view cPrefix) {
    for (const std::string& line : definitionLines(cPrefix))
        ESCRIBELOG(line);
    return *this;
}

std::string JSERVER::stateText() const {
    const auto yesNo = [](bool b) { return std::string(b ? "SI" : "NO"); };
    return "Estado de " + ALIAS() + "\rRecno : " + std::to_string(RECNO()) +
           "\rDeleted : " + yesNo(DELETED()) + "\rEOF : " + yesNo(EOF_()) +
           "\rBOF : " + yesNo(BOF()) + "\rOrden : " + std::to_string(INDEXORD());
}

JSERVER& JSERVER::MUESTRAESTADO() {
    MENSAJE(nullptr, stateText());
    return *this;
}

// Any matching file counts here, even one whose name LISTAMALCERRADOS cannot tie to a table, so
// this can be true while that list is empty.
bool BASESERVIDORES::HAYMALCERRADOS() const {
    return !controlFiles().empty();
}

std::string BASESERVIDORES::LISTAMALCERRADOS() const {
    std::string out;
    for (const os::DirEntry& e : controlFiles()) {
        size_t digits = 0;
        while (digits < e.name.size() && rt::isDigit(e.name[digits]))
            ++digits;
        // Names without leading digits would make stoi throw, and the limit of four keeps the
        // number well within an int. "12.g" gives 12 and so registry_[11].
        if (digits == 0 || digits > 4) continue;
        const int n = std::stoi(e.name.substr(0, digits));
        if (n < 1 || n > NUMDBFS() || !registry_[n - 1]) continue;
        out += registry_[n - 1]->title + "\r\n";
    }
    return out;
}

// Deletes every control file found, including those LISTAMALCERRADOS leaves out.
void BASESERVIDORES::BORRAMALCERRADOS() const {
    for (const os::DirEntry& e : controlFiles())
        BORRAFICHERO(os::toWindows(e.path));
}

rt::Value BASESERVIDORES::COMPRUEBAFDTODOS(DOCHTM& oDoc) {
    const std::string company = rt::rTrim(companyName());
    MENSESPERATOTAL(NUMDBFS());
    MENSESPERAPRINCIPAL(company);
    PONGSITUACION("");
    rt::Value result = rt::Value::array();
    oDoc.ROTULO(common::texts::COMUN("ROTULO_EMPRESA", company));
    oDoc.IDENTAR(true);
    for (int i = 1; i <= NUMDBFS(); ++i) {
        JTABLE& t = N(i);
        MENSESPERAPOSICION(i);
        MENSESPERATEXTO(common::texts::COMUN("ROTULO_COMPROBANDO", TITFICHERO(i)));
        rt::Value r = t.COMPRUEBAFD(oDoc, companyPath());
        if (r.len() > 0) result.add(r);
        // Closed before the next one is taken, so the run does not pile up open tables.
        t.CLOSE();
    }
    if (result.len() == 0) oDoc.PARRAFO(common::texts::COMUN("NO_SE_HAN_PRODUCIDO_ERRORES"));
    oDoc.IDENTAR(false);
    return result;
}

// With lMensaje the method starts the wait message and ends it itself; without it, only the total
// is set and the message is left for the caller to end.
BASESERVIDORES& BASESERVIDORES::REORDENATODOS(bool lMensaje) {
    if (lMensaje)
        MENSESPERA(nullptr, "", false, NUMDBFS());
    else
        MENSESPERATOTAL(NUMDBFS());
    MENSESPERAPRINCIPAL(rt::rTrim(companyName()) + " - " +
                        common::texts::COMUN("REORDENANDO_DATOS"));
    PONGSITUACION("");
    for (int i = 1; i <= NUMDBFS(); ++i) {
        JTABLE& t = X(i);
        MENSESPERAPOSICION(i);
        MENSESPERATEXTO(common::texts::COMUN("ROTULO_COMPACTANDO", TITFICHERO(i)));
        // Packing comes before reindexing because it removes deleted records and renumbers the
        // rest, so the keys must be built over the final record numbers.
        t.PACK();
        MENSESPERATEXTO(common::texts::COMUN("ROTULO_ORDENANDO", TITFICHERO(i)));
        t.REINDEXA();
        t.CLOSE();
    }
    if (lMensaje) FINMENSESPERA();
    return *this;
}

BASESERVIDORES& SERVIDORES::REORDENATODOS(bool lMensaje) {
    // Tables must be closed first, since their index files are about to be deleted and replaced.
    CERRAR();
    // Only the index files of registered tables: other files of the folder are not ours. The
    // table's header still announces its structural index, so an empty one takes the old one's
    // place (the engine refuses a table whose announced index is missing); REINDEXA then adds
    // the tags in definition order.
    for (int n = 1; n <= NUMDBFS(); ++n) {
        if (!registered(n)) continue;
        const std::vector<os::DirEntry> old =
            os::listDirectory(companyPath() + NOMFICHERO(n) + ".cdx");
        // A table with no index file on disk is left as it is; only an index that was there gets
        // an empty replacement.
        if (old.empty()) continue;
        for (const os::DirEntry& e : old)
            BORRAFICHERO(os::toWindows(e.path));
        dbf::createStructuralIndex(tablePath(companyPath() + NOMFICHERO(n)));
    }
    // Runs once every old index has been replaced. The class name is needed: an unqualified call
    // would enter this same method again.
    BASESERVIDORES::REORDENATODOS(lMensaje);
    // Reached only if the whole run finished, so an exception leaves reindex.dat in place. Looping
    // over the listing makes a missing file harmless.
    for (const os::DirEntry& e : os::listDirectory(companyPath() + "reindex.dat"))
        BORRAFICHERO(os::toWindows(e.path));
    return *this;
}

}  // namespace data
