/*
 * Keeps two vectors in step, element n - 1 of each belonging to table n: its registration, and the
 * table object open under it, if there is one. N and X both lead to ABRIR, which restores absent
 * files from the models, builds a new object of the registered class and stores it; DBFCIERRA
 * empties a slot again. Modes asked for here are remembered in readOnly_ and locked_, because
 * tables open lazily and ABRIR has to apply them later. The LW flag of the open tables drives
 * UNLOCK, SISEHAGRABADO and L64.
 */
#include "data/servidores.h"

#include "common/files.h"
#include "common/lists.h"
#include "common/messages.h"
#include "common/services.h"
#include "common/texts.h"
#include "data/globals.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"

namespace data {

std::unique_ptr<SERVIDORES> GSERVIDORES;

namespace {

// The callback destroys the registry, whose destructor closes the tables still open.
const common::ResetRegistration kReset([] { GSERVIDORES.reset(); });

// The error_code overload answers false when the path's state cannot be read, so such a path
// counts as absent instead of throwing.
bool fileExists(const std::string& windowsPath) {
    std::error_code ec;
    return std::filesystem::exists(os::resolve(windowsPath), ec);
}

}  // namespace

BASESERVIDORES::~BASESERVIDORES() {
    try {
        CERRAR();
    } catch (...) {
        // Closing in a destructor cannot report.
    }
}

BASESERVIDORES& BASESERVIDORES::REGISTRAR(int n, std::string_view className, std::string_view title,
                                          std::string_view file) {
    if (n < 1) return *this;
    // Both vectors grow together, so a number checked against NUMDBFS() is a valid index in
    // servers_ too. Registering 5 first leaves 1 to 4 as empty optionals, which registration()
    // rejects.
    if (registry_.size() < static_cast<size_t>(n)) {
        registry_.resize(n);
        servers_.resize(n);
    }
    registry_[n - 1] = Registration{std::string(className), std::string(title), std::string(file)};
    return *this;
}

// The reference points into registry_: a later REGISTRAR may move it by growing the vector, so it
// is for immediate use.
const BASESERVIDORES::Registration& BASESERVIDORES::registration(int n) const {
    if (n < 1 || n > NUMDBFS() || !registry_[n - 1]) {
        detail::fail("table " + std::to_string(n) + " is not registered", "SERVIDORES");
    }
    return *registry_[n - 1];
}

JTABLE& BASESERVIDORES::N(int n, int nOrder) {
    registration(n);
    // A reference to the slot, not a copy of the pointer: after ABRIR fills the slot, s already
    // names the new object.
    std::shared_ptr<JTABLE>& s = servers_[n - 1];
    if (!s || !s->USED()) {
        s.reset();
        ABRIR(n);
    }
    if (nOrder != 0) s->PONORDEN(nOrder);
    return *s;
}

JTABLE& BASESERVIDORES::X(int n, int nOrder) {
    registration(n);
    const bool wasExclusive = rt::settings().exclusive;
    rt::settings().exclusive = true;
    // The setting is shared by the whole process, so it is on for this open alone. The destructor
    // puts the earlier value back even when ABRIR throws.
    struct Restore {
        bool was;
        ~Restore() { rt::settings().exclusive = was; }
    } restore{wasExclusive};
    DBFCIERRA(n);
    ABRIR(n);
    JTABLE& t = *servers_[n - 1];
    if (nOrder != 0) t.PONORDEN(nOrder);
    return t;
}

void BASESERVIDORES::ZAP(int n) {
    X(n).ZAP();
}

void BASESERVIDORES::DBFCIERRA(int n) {
    if (n < 1 || n > NUMDBFS() || !servers_[n - 1]) return;
    // The slot is emptied before CLOSE, so a close that throws leaves no half-closed object for
    // the next N(n) to find.
    std::shared_ptr<JTABLE> s = std::move(servers_[n - 1]);
    servers_[n - 1].reset();
    if (s->USED()) s->CLOSE();
}

BASESERVIDORES& BASESERVIDORES::CERRAR() {
    for (int n = 1; n <= NUMDBFS(); ++n)
        DBFCIERRA(n);
    return *this;
}

BASESERVIDORES& BASESERVIDORES::ABRIR(int n) {
    const Registration& reg = registration(n);
    const std::string& p = companyPath();
    if (!p.empty() && !fileExists(p + reg.file + ".dbf")) {
        MUESTRAERROR(nullptr, common::texts::COMUN("NO_EXISTE_FICHERO", reg.title) + "\r\n" +
                                  common::texts::COMUN("SE_PROCEDE_A_RECUPERAR", ""));
        // A missing .dbf replaces the memo and index files as well, since ones left over from the
        // lost table would not match the model's records.
        for (const char* ext : {".dbf", ".fpt", ".cdx"}) {
            const std::string model = GRAIZ + "Modelos\\" + reg.file + ext;
            if (!fileExists(model)) continue;  // a table without memo file, say
            // Onto the existing name whatever its case, never beside it. A link planted there
            // goes, and the copy is put in its place by a rename: the model never reaches a
            // file the link led to, nor one a link put at the copy's own name leads to.
            const std::filesystem::path target = os::resolve(p + reg.file + ext);
            std::error_code ec;
            if (std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec)))
                std::filesystem::remove(target, ec);
            os::replaceFileWithCopy(target, os::resolve(model), os::AtLink::Refuse);
        }
    }
    // The old object is released before the new one is made. The slot is filled again only after
    // the whole setup below, so a throw on the way leaves it empty and the next N(n) tries afresh.
    servers_[n - 1].reset();
    std::shared_ptr<JTABLE> t = createTableClass(reg.className);
    t->SUSPENDNOTIFICATION();
    if (readOnly_) t->SOLOLECTURA(true);
    // A table first opened between LOCK and UNLOCK joins the stable mode here, as LOCK reached
    // only those open at the time.
    t->CONCURRENCYCONTROL(locked_ ? 2 : 1);
    const std::string control = p + std::to_string(n) + ".g";
    t->FICHCONTROL(control);
    os::writeInPlace(os::resolve(control), reg.title);
    servers_[n - 1] = std::move(t);
    return *this;
}

bool BASESERVIDORES::SIABIERTO(int n) const {
    if (n < 1 || n > NUMDBFS() || !servers_[n - 1]) return false;
    // A slot may hold an object its user has closed directly, so having a pointer is not enough.
    return servers_[n - 1]->USED();
}

std::string BASESERVIDORES::TITFICHERO(int n) const {
    return registration(n).title;
}
std::string BASESERVIDORES::NOMFICHERO(int n) const {
    return registration(n).file;
}
std::string BASESERVIDORES::QUEFICHERO(int n) const {
    return rt::upper(rt::subStr(registration(n).className, 2));
}

BASESERVIDORES& BASESERVIDORES::LOCK() {
    for (int n = 1; n <= NUMDBFS(); ++n) {
        if (!SIABIERTO(n)) continue;
        servers_[n - 1]->CONCURRENCYCONTROL(2);
        // The move by zero keeps the current record and comes after the change of mode, so it
        // already runs under mode 2.
        servers_[n - 1]->SKIP(0);
    }
    locked_ = true;
    return *this;
}

BASESERVIDORES& BASESERVIDORES::UNLOCK() {
    for (int n = 1; n <= NUMDBFS(); ++n) {
        if (!SIABIERTO(n)) continue;
        JTABLE& t = *servers_[n - 1];
        // Changes are committed while the locks are still held; releasing first would let others
        // in before the data is written. Clearing LW means SISEHAGRABADO and L64 must be asked
        // before UNLOCK, not after.
        if (t.LW) {
            t.COMMIT();
            t.LW = false;
        }
        t.CONCURRENCYCONTROL(1);
        t.UNLOCK();
    }
    locked_ = false;
    return *this;
}

bool BASESERVIDORES::SISEHAGRABADO() const {
    for (int n = 1; n <= NUMDBFS(); ++n)
        if (SIABIERTO(n) && servers_[n - 1]->LW) return true;
    return false;
}

std::string BASESERVIDORES::L64() const {
    CADBIN64 flags;
    for (int n = 1; n <= NUMDBFS(); ++n)
        if (SIABIERTO(n) && servers_[n - 1]->LW) flags.ACTIVA(n);
    return flags.TEXTO();
}

std::string BASESERVIDORES::L64EXT(std::string_view cFlags) const {
    std::string out;
    for (int n : CADBIN64(cFlags).ALISTA()) {
        // Flags of unregistered numbers are passed over, where TITFICHERO would throw.
        if (n < 1 || n > NUMDBFS() || !registry_[n - 1]) continue;
        if (!out.empty()) out += ',';
        out += registry_[n - 1]->title;
    }
    return out;
}

BASESERVIDORES& BASESERVIDORES::MARCAPOSICIONES() {
    // Each call starts a new set and drops the earlier marks; tables not open now get none.
    marks_ = std::make_unique<MARCAPOSICION>();
    for (int n = 1; n <= NUMDBFS(); ++n)
        if (SIABIERTO(n)) marks_->MARCA(servers_[n - 1].get());
    return *this;
}

BASESERVIDORES& BASESERVIDORES::RECUPERAPOSICIONES() {
    if (marks_) marks_->RECUPERA();
    return *this;
}

BASESERVIDORES& BASESERVIDORES::SUSPENDNOTIFICATION() {
    for (int n = 1; n <= NUMDBFS(); ++n)
        if (SIABIERTO(n)) servers_[n - 1]->SUSPENDNOTIFICATION();
    return *this;
}

SERVIDORES::SERVIDORES() {
    REGISTRARDBFS();
    const ReadOnlySources& ro = readOnlySources();
    // An unset source counts as false, and either one being true is enough. No table is open yet,
    // so the mode reaches all that open afterwards.
    bool mode = ro.companyParameters.value_or(false);
    if (ro.networkUser.value_or(false)) mode = true;
    SOLOLECTURA(mode);
}

SERVIDORES& SERVIDORES::REGISTRARDBFS() {
    for (int n : registrationOrder()) {
        const TableDef* def = findTableByNumber(n);
        // A number without a definition stays unregistered, and N throws for it.
        if (!def) continue;
        REGISTRAR(n, def->className, common::texts::COMUN(def->titleKey), def->file);
    }
    return *this;
}

}  // namespace data
