/*
 * Opens table files and passes most operations on to the work area db_, adding retries, a memory
 * of order and record, a read-only switch and a control file. Names become paths through
 * tablePath, and a server whose file opened enters a process-wide list that commitAll and closeAll
 * walk; closing takes it out again. Order numbers are positions in indices_ counted from 1, so
 * tags have to be built in the order of that list. REWRITE needs no open server: it fills a new
 * file that takes the old one's place, or fills in place when a running batch holds the table.
 */
#include "data/jserver.h"

#include "data/table_info.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include "common/files.h"
#include "common/messages.h"
#include "common/texts.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/record_arrays.h"
#include "data/table_batch.h"
#include "data/table_info.h"
#include "platform/dbf/table_builder.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"

namespace data {
namespace {

constexpr int kQuitExitCode = 1;

// The pointers do not own their servers: each server adds itself once its file is open and is
// taken out by CLOSE or the destructor.
std::vector<JSERVER*>& openServers() {
    static std::vector<JSERVER*> servers;
    return servers;
}

// A pointer that is not in the list changes nothing, so CLOSE and then the destructor may both
// call it.
void forget(JSERVER* s) {
    auto& v = openServers();
    v.erase(std::remove(v.begin(), v.end(), s), v.end());
}

// Only a dot after the last separator counts: "C:\a.b\Clientes" has no extension,
// "C:\a.b\Clientes.dbf" has one.
bool hasExtension(std::string_view file) {
    const size_t slash = file.find_last_of("\\/:");
    const size_t dot = file.rfind('.');
    return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

// Keeps the deleted setting as it was whatever leaves the block.
class DeletedSetting {
  public:
    explicit DeletedSetting(bool on) : saved_(rt::settings().deleted) {
        rt::settings().deleted = on;
    }
    ~DeletedSetting() { rt::settings().deleted = saved_; }

  private:
    bool saved_;
};

}  // namespace

// With company folder "C:\Emp\", "Clientes" becomes "C:\Emp\Clientes.dbf" before it is resolved. A
// name holding a separator or a colon keeps its own folder.
std::filesystem::path tablePath(std::string_view cFile) {
    std::string f(cFile);
    if (f.find_first_of("\\/:") == std::string::npos) f = companyPath() + f;
    if (!hasExtension(f)) f += ".dbf";
    return os::resolve(f);
}

JSERVER::JSERVER(std::string_view cFile, std::optional<bool> lShare, bool lReadOnly,
                 std::string_view) {
    open(cFile, lShare, lReadOnly);
}

JSERVER::~JSERVER() {
    try {
        // Inside a destructor the call reaches this class's CLOSE, not an override in a table
        // class, whose part of the object is already gone.
        CLOSE();
    } catch (...) {
        // A destructor cannot report; CLOSE wrote what it could.
    }
    // Needed when CLOSE threw before its own forget: the list would otherwise keep a pointer to a
    // destroyed server.
    forget(this);
}

// Loops until the file opens or an error is final. A sharing violation is put to the user and can
// be retried without limit; other errors are counted in attempts.
void JSERVER::open(std::string_view cFile, std::optional<bool> lShare, bool lReadOnly) {
    const std::filesystem::path path = tablePath(cFile);
    int attempts = 0;
    for (;;) {
        // The error is copied out of the handler so that the question, the commits and the pause
        // run after the catch has ended. Exceptions of other types are turned into a RuntimeError,
        // so callers get one type from a failed open.
        std::optional<rt::RuntimeError> error;
        try {
            db_.open(path, lShare, lReadOnly);
            break;
        } catch (const rt::RuntimeError& e) {
            error = e;
        } catch (const std::exception& e) {
            error = rt::RuntimeError(errorInfoOf(e));
        }
        if (error->info().osCode == rt::kOsSharingViolation) {
            // The file as this system names it, wherever the caller's name pointed.
            if (PREGUNTA(nullptr, common::texts::FICHEROS("ERROR_ABRIENDO_DBF",
                                                          rt::cp::utf8ToAnsi(path.string())))) {
                // A yes starts the count afresh, so a different failure after it again gets three
                // tries.
                attempts = 0;
                commitAll();
                continue;
            }
            // Nothing already written may be lost on the way out.
            closeAll();
            gui::dialogs().endProgram(kQuitExitCode);
            // Reached when endProgram returns: the error still has to leave, or the loop would go
            // on and ask again.
            throw *error;
        }
        // The first and second failures make attempts 1 and 2 and lead to a one-second pause; the
        // third makes it 3 and throws.
        if (++attempts > 2) throw *error;
        commitAll();
        gui::dialogs().processEvents();
        gui::dialogs().pause(std::chrono::milliseconds(1000));
    }
    // Entered only after db_.open succeeded. When the loop throws, the constructor fails and no
    // destructor runs, so nothing would take the pointer out again.
    openServers().push_back(this);
    // Gives the memory a starting value: POPORDERRECNO before any SETORDER goes back to the record
    // the table opened on.
    previousOrder_ = db_.indexOrd();
    previousRecord_ = db_.recNo();
    readOnly_ = lReadOnly;
    controlFile_.clear();
    if (db_.shared()) db_.unlock();
    db_.setConcurrency(dbf::Concurrency::Optimistic);
    LW = false;
}

// The test asks the work area, not readOnly_: a server switched to read-only later through
// SOLOLECTURA still has its earlier writes committed.
void JSERVER::commitAll() {
    for (JSERVER* s : openServers())
        if (s->USED() && !s->db_.readOnly()) s->db_.commit();
}

void JSERVER::closeAll() {
    // Walks a copy, because CLOSE erases the server from the list and would invalidate the
    // iterators of a loop over the list itself.
    const std::vector<JSERVER*> servers = openServers();
    for (JSERVER* s : servers) {
        try {
            s->CLOSE();
        } catch (...) {
            // Close the others all the same.
        }
    }
}

// Answers whether the table was open until now, so a second call gives false. The control file's
// name is cleared only after BORRAFICHERO returns; if that throws, the name is still there for
// another call.
bool JSERVER::CLOSE() {
    if (!controlFile_.empty()) {
        BORRAFICHERO(controlFile_);
        controlFile_.clear();
    }
    const bool wasOpen = db_.used();
    forget(this);
    db_.close();
    return wasOpen;
}

std::function<void()> JSERVER::keepPosition() {
    // std::function needs a callable that can be copied, hence the shared_ptr: copies of the
    // callback share one set of marks.
    auto marks = std::make_shared<MARCAPOSICION>(this);
    return [marks] { marks->RECUPERA(); };
}

std::string JSERVER::ALIAS() const {
    return db_.used() ? db_.alias() : std::string();
}

std::string JSERVER::NAME() const {
    return db_.used() ? os::toWindows(db_.fileSpec().stem()) : std::string();
}

std::string JSERVER::FILESPEC() const {
    return db_.used() ? os::toWindows(db_.fileSpec()) : std::string();
}

rt::Value JSERVER::DBSTRUCT() const {
    rt::Value out = rt::Value::array();
    for (const dbf::FieldDef& f : db_.dbStruct())
        out.add(rt::Value::array({f.name, std::string(1, f.type), f.length, f.decimals}));
    return out;
}

int JSERVER::FCOUNT() const {
    return db_.used() ? db_.fCount() : 0;
}
int JSERVER::FIELDPOS(std::string_view name) const {
    return db_.fieldPos(name);
}
int JSERVER::fieldDecimals(int pos) const {
    if (!db_.used()) return 0;
    // Positions count from 1 here and from 0 in fieldType.
    const rt::expr::TypeInfo t = db_.fieldType(pos - 1);
    return t.type == 'N' ? t.decimals : 0;
}
std::string JSERVER::FIELDNAME(int pos) const {
    return db_.fieldName(pos);
}
bool JSERVER::ISANSI() const {
    return db_.isAnsi();
}

// Reads the header from disk through a stream of its own, leaving the work area's record alone. A
// file that cannot be opened ends in the same error as a short one, since the read fails in both
// cases.
DeclaredText declaredText(const JSERVER& table) {
    std::ifstream in(table.area().fileSpec(), std::ios::binary);
    char header[dbf::kHeaderSize];
    if (!in.read(header, sizeof header))
        dbf::raise(dbf::kGenCorruption, "shorter than its header", "INFO", table.area().fileSpec());
    return dbf::declaredText(static_cast<uint8_t>(header[29]));
}

rt::Value JSERVER::FIELDGET(int pos) const {
    return db_.fieldGet(pos);
}
rt::Value JSERVER::FIELDGET(std::string_view name) const {
    return db_.fieldGet(name);
}

// The order matters: read-only mode answers nil before the value is even checked, and
// checkFieldWrite may throw before anything is stored, so a refused value leaves the field as it
// was.
rt::Value JSERVER::FIELDPUT(int pos, const rt::Value& v) {
    if (readOnly_) return rt::Value();
    checkFieldWrite(pos, v);
    db_.fieldPut(pos, v);
    return v;
}

rt::Value JSERVER::FIELDPUT(std::string_view name, const rt::Value& v) {
    if (readOnly_) return rt::Value();
    checkFieldWrite(db_.fieldPos(name), v);
    db_.fieldPut(name, v);
    return v;
}

int64_t JSERVER::RECNO() const {
    return db_.used() ? db_.recNo() : 0;
}
bool JSERVER::GOTO(int64_t n) {
    // Negative numbers become 0 before the narrowing; -1 would otherwise turn into record
    // 4294967295.
    return db_.goTo(static_cast<uint32_t>(std::max<int64_t>(n, 0)));
}
// False means the move ran off the end it was heading for: the end of file going forward, the
// beginning going back. SKIP(0) counts as forward and so tells whether the table is short of its
// end.
bool JSERVER::SKIP(int64_t n) {
    db_.skip(n);
    return !(n >= 0 ? db_.eof() : db_.bof());
}
bool JSERVER::GOTOP() {
    db_.goTop();
    return true;
}
bool JSERVER::GOBOTTOM() {
    db_.goBottom();
    return true;
}
bool JSERVER::EOF_() const {
    return db_.eof();
}
bool JSERVER::BOF() const {
    return db_.bof();
}
bool JSERVER::DELETED() const {
    return db_.used() && db_.deleted();
}
bool JSERVER::FOUND() const {
    return db_.found();
}
int64_t JSERVER::LASTREC() {
    return db_.used() ? db_.lastRec() : 0;
}
std::string JSERVER::ORDKEY(int order) const {
    return order >= 1 && order <= db_.orderCount() ? db_.orderKey(order) : std::string();
}
int64_t JSERVER::ORDERKEYNO() {
    return static_cast<int64_t>(db_.keyNo());
}
int64_t JSERVER::ORDERKEYCOUNT() {
    return static_cast<int64_t>(db_.keyCount());
}
bool JSERVER::ORDERKEYGOTO(int64_t n) {
    return db_.gotoKeyNo(static_cast<uint64_t>(n));
}
uint64_t JSERVER::COUNT() {
    return db_.count();
}

bool JSERVER::APPEND() {
    if (readOnly_) return false;
    db_.append();
    return true;
}
bool JSERVER::DELETE() {
    db_.deleteRecord();
    return true;
}
bool JSERVER::RECALL() {
    db_.recall();
    return true;
}
bool JSERVER::COMMIT() {
    db_.commit();
    return true;
}
bool JSERVER::ZAP() {
    db_.zap();
    return true;
}
bool JSERVER::PACK() {
    db_.pack();
    return true;
}
bool JSERVER::SEEK(const rt::Value& key, bool softSeek) {
    return db_.seek(key, softSeek);
}

bool JSERVER::RLOCK(uint32_t recNo) {
    return db_.rlock(recNo);
}
bool JSERVER::UNLOCK() {
    db_.unlock();
    return true;
}
void JSERVER::CONCURRENCYCONTROL(int mode) {
    // Any mode other than 2 selects optimistic control.
    db_.setConcurrency(mode == 2 ? dbf::Concurrency::Stable : dbf::Concurrency::Optimistic);
}
int JSERVER::CONCURRENCYCONTROL() const {
    return static_cast<int>(db_.concurrency());
}

// Keeps one level only. With order 1 active, SETORDER(2) remembers 1, and a following SETORDER(3)
// remembers 2, so POPORDER returns to 2. Asking for the order already active clears orderSet_, and
// POPORDER then does nothing; the record is remembered either way.
int JSERVER::setOrderRemembering(int order) {
    previousOrder_ = db_.indexOrd();
    previousRecord_ = db_.recNo();
    orderSet_ = order != previousOrder_;
    if (orderSet_) db_.setOrder(order);
    return db_.indexOrd();
}

int JSERVER::SETORDER(int order) {
    return setOrderRemembering(order);
}
int JSERVER::PONORDEN(int order) {
    return setOrderRemembering(order);
}

// The tag's place in indices_ is its order number: the third definition gives 3. Definitions hold
// upper-case tags, so the name is raised first. A tag not found leaves 0, which shows the message
// and then sets record order.
int JSERVER::SETORDER(std::string_view tag) {
    const std::string name = rt::upper(tag);
    int order = 0;
    const auto it = std::find_if(indices_.begin(), indices_.end(),
                                 [&](const IndexDefinition& d) { return d.tag == name; });
    if (it != indices_.end())
        order = static_cast<int>(it - indices_.begin()) + 1;
    else if (indices_.empty())
        order = db_.orderPos(name);  // a loose file: its own tags are all there is
    if (order == 0) MENSAJE(nullptr, common::texts::FICHEROS("ERROR_NO_ORDEN", name, ALIAS()));
    return setOrderRemembering(order);
}

JSERVER& JSERVER::POPORDER() {
    if (orderSet_) {
        db_.setOrder(previousOrder_);
        // A second POPORDER in a row therefore changes nothing.
        orderSet_ = false;
    }
    return *this;
}

// Goes back to the remembered record even when the order had not changed. The record comes after
// the order, so the table ends on it whatever the order change does to the position.
JSERVER& JSERVER::POPORDERRECNO() {
    POPORDER();
    if (previousRecord_ > 0) GOTO(previousRecord_);
    return *this;
}

// This mark is separate from the memory SETORDER keeps, so order changes in between do not disturb
// it. RECUPERARI does not clear it and can return to it repeatedly.
void JSERVER::MARCARI() {
    mark_ = std::make_pair(db_.recNo(), db_.indexOrd());
}

void JSERVER::RECUPERARI() {
    if (!mark_) return;
    db_.setOrder(mark_->second);
    GOTO(mark_->first);
}

rt::Value JSERVER::ORDERSCOPE(int nScope, const rt::Value& v) {
    // Read before the new scope replaces it, so a caller can hand the answer back later to restore
    // it. Any nScope other than 0 means the bottom.
    rt::Value previous = nScope == 0 ? db_.scopeTop() : db_.scopeBottom();
    if (nScope == 0)
        db_.setScopeTop(v);
    else
        db_.setScopeBottom(v);
    return previous;
}

bool JSERVER::SETFILTER(std::string_view expression) {
    db_.setFilter(expression);
    return true;
}

bool JSERVER::CLEARFILTER() {
    db_.clearFilter();
    return true;
}

bool JSERVER::COPYDB(std::string_view file) {
    db_.copyTo(tablePath(file));
    return true;
}

uint64_t JSERVER::APPENDDB(std::string_view file) {
    return db_.appendFrom(tablePath(file));
}

void JSERVER::FICHCONTROL(std::string_view path) {
    // Remembered before the write, so that CLOSE also erases a file whose writing failed part way.
    controlFile_ = std::string(path);
    os::writeInPlace(os::resolve(controlFile_), "XXX");
}

// A start below 1 counts as 1, and one beyond the last field blanks nothing. Going through
// FIELDPUT keeps read-only mode and checkFieldWrite in force; fields of types not listed keep
// their value.
JSERVER& JSERVER::REGISTROACERO(int nFrom) {
    const std::vector<dbf::FieldDef> s = db_.dbStruct();
    for (int i = std::max(nFrom, 1); i <= static_cast<int>(s.size()); ++i) {
        const char t = s[i - 1].type;
        if (t == 'N' || t == 'D' || t == 'L' || t == 'M' || t == 'C') FIELDPUT(i, rt::blankOf(t));
    }
    return *this;
}

JSERVER& JSERVER::BORRAREGISTRO() {
    if (readOnly_ || db_.recNo() == 0) return *this;
    // A shared table needs the record locked before its fields are written.
    if (db_.shared()) db_.rlock(static_cast<uint32_t>(db_.recNo()));
    // Blanking comes before the delete mark so that the record leaves its old key; REGNUEVO can
    // then find it under the blank key and recall it.
    REGISTROACERO(1);
    db_.deleteRecord();
    return *this;
}

bool JSERVER::REGNUEVO(const rt::Value& key) {
    if (readOnly_) return false;
    // With the setting off, the search also sees deleted records, which is what makes reuse
    // possible. The guard puts the setting back on return or on an exception.
    DeletedSetting visible(false);
    if (db_.seek(key))
        db_.recall();
    else
        db_.append();
    return true;
}

// Takes no FOR condition and leaves one pending from SETORDERCONDITION for the next CREATEORDER.
bool JSERVER::CREAINDICECDX(std::string_view tag, std::string_view key) {
    db_.createOrder(std::string(tag), std::string(key));
    return true;
}

bool JSERVER::CREATEORDER(std::string_view tag, std::string_view key, std::string_view cBag) {
    // The engine keeps every tag in the structural index; another bag cannot be honoured.
    if (!cBag.empty()) {
        std::filesystem::path own = db_.fileSpec();
        own.replace_extension(".cdx");
        if (!os::sameName(os::resolve(cBag).string(), own.string()))
            detail::fail("Only the structural index takes new orders", "CREATEORDER",
                         std::string(cBag));
    }
    // Taken out before the tag is built, so the condition is forgotten even if createOrder throws.
    // A refused cBag leaves earlier and keeps it pending.
    const std::string forExpr = std::exchange(pendingFor_, std::string());
    db_.createOrder(std::string(tag), std::string(key), forExpr);
    return true;
}

// Building in list order keeps order numbers equal to the positions SETORDER looks up by tag. The
// last tag built stays active, and REGENERA relies on that for the order of its rows.
JSERVER& JSERVER::REINDEXA() {
    for (const IndexDefinition& d : indices_)
        db_.createOrder(d.tag, d.key, d.forCondition, !d.ascending);
    return *this;
}

// The caller's filter and scopes are dropped for good, and the table ends at its top, not on the
// record it came from.
JSERVER& JSERVER::REGENERA() {
    if (readOnly_) return *this;
    // Every live row must come back: no filter and no scope may hide one from the copy.
    db_.clearFilter();
    db_.clearScope();
    REINDEXA();
    // The rows are written in the order REINDEXA leaves, into a new table put in place of this
    // one only once complete: an interruption leaves the old table whole.
    db_.pack(true);
    db_.goTop();
    return *this;
}

std::string DBFTEMPORALBASE() {
    return FICHEROTEMPORALBASE(GTMP, "DBF");
}

// The false asks for exclusive use. A file that keeps failing for reasons other than sharing still
// goes through the three tries and two pauses of open before nullptr comes back.
std::unique_ptr<JSERVER> ABREDBFDUDOSO(std::string_view cFile) {
    return ERRORHANDLER([&] { return std::make_unique<JSERVER>(cFile, false); },
                        [](const rt::ErrorInfo&) { return std::unique_ptr<JSERVER>(); });
}

void JSERVER::REWRITE(std::string_view cFile, std::span<const FieldDef> structureIfMissing,
                      const std::function<void(TableWriter&)>& fill,
                      const std::function<void()>& beforeReplace) {
    if (JSERVER* held = TableBatch::holding(cFile)) {
        // A running batch holds the table: emptied and filled in place, its journal keeps the
        // old content until the batch counts.
        held->area().zap();
        TableWriter writer(held->area());
        fill(writer);
        if (beforeReplace) beforeReplace();
        return;
    }
    const std::filesystem::path file = tablePath(cFile);
    // With an error code, exists does not throw; a path that cannot be examined counts as missing.
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        // Opened only to pass through the sharing question and the retries before anything is
        // written, then closed so that the file can be replaced.
        JSERVER old(cFile, false, true);
        old.CLOSE();
    }
    dbf::rewriteTable(
        file, engineStructure(structureIfMissing),
        [&fill](dbf::WorkArea& table) {
            // The writer refers to the new table and lives only for this call, so fill must not
            // keep it.
            TableWriter writer(table);
            fill(writer);
        },
        beforeReplace);
}

}  // namespace data
