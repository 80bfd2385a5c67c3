#pragma once
// JSERVER: the table every part of the suite reads and writes through. It wraps one work area
// and adds the open that survives transient failures, the table's index definitions, a
// one-level memory of the previous order and record, a read-only mode the class itself
// enforces, the control file that marks an open table, the change flag LW and blanking
// deletion with reuse of the blanked records.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/table_def.h"
#include "data/table_protocol.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/value.h"

class DOCHTM;

namespace data {

// One index definition; its position in AINDICES (from 1) is its order number.
struct IndexDefinition {
    std::string tag;  // upper case
    bool ascending = true;
    std::string key;
    std::string forCondition;  // "" for every record
};

// The new table a rewrite fills (JSERVER::REWRITE): records are appended and their fields
// written, by position (0 writes nothing) or by name.
class TableWriter {
  public:
    explicit TableWriter(dbf::WorkArea& table) : table_(table) {}
    // 1-based position of the field; 0 when the table has none of that name.
    int FIELDPOS(std::string_view name) const { return table_.fieldPos(name); }
    void APPEND() { table_.append(); }
    void FIELDPUT(int pos, const rt::Value& v) {
        if (pos > 0) table_.fieldPut(pos, v);
    }
    void FIELDPUT(std::string_view name, const rt::Value& v) { table_.fieldPut(name, v); }

  private:
    dbf::WorkArea& table_;
};

// The base of every table class: one open table file with its index definitions, read-only
// mode, control file and the reuse of blanked records.
class JSERVER : public TableProtocol {
  public:
    // Opens cFile: a bare name ("Clientes") opens in the company folder; ".dbf" is added when
    // the name has no extension; names are found whatever their case. lShare nullopt follows
    // the exclusive setting. A table another program holds asks whether to retry (No ends the
    // program); other failures are tried three times a second apart, then thrown
    // (rt::RuntimeError). xDriver is accepted for callers that name one ("DBFMDX"): the engine
    // tells the index kind from the file.
    explicit JSERVER(std::string_view cFile, std::optional<bool> lShare = std::nullopt,
                     bool lReadOnly = false, std::string_view xDriver = {});
    ~JSERVER() override;
    JSERVER(const JSERVER&) = delete;
    JSERVER& operator=(const JSERVER&) = delete;

    // Erases the control file, then closes. Harmless when closed already.
    bool CLOSE() override;
    bool isTable() const override { return true; }
    // Keeps order, scopes, filter and record (MARCAPOSICION).
    std::function<void()> keepPosition() override;
    bool USED() const { return db_.used(); }
    bool SHARED() const { return db_.shared(); }
    std::string ALIAS() const;
    // File name as stored, without folder or extension.
    std::string NAME() const;
    // Full path of the table file, Windows form.
    std::string FILESPEC() const;
    // Array of {name, type letter, length, decimals}.
    rt::Value DBSTRUCT() const;
    int FCOUNT() const override;
    int FIELDPOS(std::string_view name) const override;
    std::string FIELDNAME(int pos) const;
    // The symbol of field n's name.
    rt::Symbol FIELDSYM(int pos) const { return rt::Symbol{FIELDNAME(pos)}; }
    // The file is marked as holding ANSI text (information query 25).
    bool ISANSI() const;

    rt::Value FIELDGET(int pos) const override;
    int fieldDecimals(int pos) const override;
    rt::Value FIELDGET(std::string_view name) const;
    // Read-only mode: writes nothing and answers nil; otherwise answers the value. A value the
    // table class refuses (see checkFieldWrite) is not stored and throws rt::RuntimeError, as
    // the engine's own refusals (a value of the wrong type) do.
    rt::Value FIELDPUT(int pos, const rt::Value& v) override;
    rt::Value FIELDPUT(std::string_view name, const rt::Value& v);

    int64_t RECNO() const override;
    bool GOTO(int64_t n) override;
    bool SKIP(int64_t n = 1) override;
    bool GOTOP() override;
    bool GOBOTTOM() override;
    bool EOF_() const override;
    bool BOF() const override;
    bool DELETED() const override;
    bool FOUND() const;
    int64_t LASTREC() override;
    int64_t ORDERKEYNO() override;
    int64_t ORDERKEYCOUNT() override;
    bool ORDERKEYGOTO(int64_t n) override;
    uint64_t COUNT();

    // Read-only mode: false, nothing appended.
    bool APPEND();
    bool DELETE();
    bool RECALL();
    bool COMMIT();
    // Both need exclusive use.
    bool ZAP();
    bool PACK();
    // Searches the controlling order; text keys may be partial.
    bool SEEK(const rt::Value& key, bool softSeek = false);

    bool RLOCK(uint32_t recNo = 0);
    bool UNLOCK();
    // 1 optimistic, 2 stable (the current record stays locked).
    void CONCURRENCYCONTROL(int mode);
    int CONCURRENCYCONTROL() const;

    int INDEXORD() const override { return db_.indexOrd(); }
    // The orders of the structural index, 1..ORDCOUNT(), and the key expression of one as
    // stored; "" for record order or a number out of range.
    int ORDCOUNT() const { return db_.orderCount(); }
    std::string ORDKEY(int order) const;
    // By number (0: record order). Remembers the order and record it leaves.
    int SETORDER(int order) override;
    // By tag name (any case) among the index definitions; an unknown name shows
    // "ERROR_NO_ORDEN" and sets the record order.
    int SETORDER(std::string_view tag);
    int PONORDEN(int order);
    JSERVER& POPORDER();
    JSERVER& POPORDERRECNO();
    void MARCARI();
    // REQUIRES: a previous MARCARI.
    void RECUPERARI();

    // Scopes of the controlling order: 0 top, 1 bottom; nil clears. Returns the previous one.
    rt::Value ORDERSCOPE(int nScope, const rt::Value& v);
    // Order information 39 and 40: the top and bottom scope, nil when none.
    rt::Value SCOPETOP() const { return db_.scopeTop(); }
    rt::Value SCOPEBOTTOM() const { return db_.scopeBottom(); }
    bool SETFILTER(std::string_view expression);
    bool CLEARFILTER();
    std::string FILTER() const { return db_.filter(); }

    // Copies the visible records to a new table (Windows-form name) / appends another table's
    // records.
    bool COPYDB(std::string_view file);
    uint64_t APPENDDB(std::string_view file);
    // Windows attached to tables are not notified here; kept for the callers that send it.
    void SUSPENDNOTIFICATION() {}

    bool SOLOLECTURA() const override { return readOnly_; }
    void SOLOLECTURA(bool on) { readOnly_ = on; }
    // Marks the table open: remembers the path and writes "XXX" into it.
    void FICHCONTROL(std::string_view path);
    const std::string& CFICHCONTROL() const { return controlFile_; }

    // Deletes the current record after blanking every field, so every tag holds its blank key.
    JSERVER& BORRAREGISTRO();
    // Blanks fields nFrom..FCOUNT through FIELDPUT.
    JSERVER& REGISTROACERO(int nFrom);
    // Finds the record of a key in the controlling order, deleted ones included, and recalls
    // it, or appends one. False in read-only mode.
    bool REGNUEVO(const rt::Value& key);

    bool CREAINDICECDX(std::string_view tag, std::string_view key);
    // The FOR condition of the next CREATEORDER ("" for every record).
    void SETORDERCONDITION(std::string_view forExpr) { pendingFor_ = forExpr; }
    // Creates the tag in the table's compound index from every record that meets the pending
    // condition, which is then forgotten, and makes it the active order. cBag names that index
    // (the table's name with ".cdx"); "" means the same. Throws rt::RuntimeError for another
    // file, a bad expression or a read-only table.
    bool CREATEORDER(std::string_view tag, std::string_view key, std::string_view cBag = "");
    // Rebuilds every tag from the index definitions, in order.
    JSERVER& REINDEXA();
    // Rebuilds the table without its deleted records, in the order of its last index
    // definition, and reindexes it. The new table is written whole beside the old one and
    // replaces it only then, so an interruption leaves the old table as it was.
    JSERVER& REGENERA();
    // Replaces the content of the table cFile (named as the constructor takes it) without ever
    // emptying it in place: `fill` writes the new records into a table of the same structure
    // and index tags beside it (of structureIfMissing, without tags, when there is no table
    // yet), which then takes the old one's place. The table is opened exclusively first, so one
    // another program holds asks whether to retry. Whatever fails leaves the old table as it
    // was and is thrown.
    static void REWRITE(std::string_view cFile, std::span<const FieldDef> structureIfMissing,
                        const std::function<void(TableWriter&)>& fill,
                        const std::function<void()>& beforeReplace = {});

    const std::vector<IndexDefinition>& AINDICES() const { return indices_; }
    int NINDICES() const { return static_cast<int>(indices_.size()); }

    // The field list of a table class ({name, type, length, decimals} each); nil for a plain
    // server, which has none.
    virtual rt::Value LISTACAMPOS() const { return rt::Value(); }
    // Compares the stored structure with LISTACAMPOS into the report; {cPath + NAME, field
    // list} when anything was reported, else an empty array.
    rt::Value COMPRUEBAFD(DOCHTM& oDoc, std::string_view cPath);
    // Definition lines of the record-array positions, written to the developer log.
    JSERVER& LOGDEFINES(std::string_view cPrefix);
    std::vector<std::string> definitionLines(std::string_view cPrefix) const;
    // Shows the state in a message box.
    JSERVER& MUESTRAESTADO();
    std::string stateText() const;

    // Change flag: some field was written through a table-class property since it was cleared.
    bool LW = false;

    // What makes the file disagree with its header, or the tag of an order with the file; ""
    // when they agree (dbf::WorkArea::damage). Leaves the table at its top.
    std::string damage(int order) { return db_.damage(order); }

    // The work area, for the engine's tools and this layer; the layers above use the methods
    // of this class.
    dbf::WorkArea& area() { return db_; }
    const dbf::WorkArea& area() const { return db_; }
    // Lives as long as this server; snapshots hold a weak reference to tell it went.
    std::weak_ptr<const int> lifeToken() const { return life_; }

    // Commits every open server (the engine's commit of all work areas).
    static void commitAll();
    // Commits and closes every open server.
    static void closeAll();

  protected:
    void setIndexDefinitions(std::vector<IndexDefinition> defs) { indices_ = std::move(defs); }
    // Called before every field write with the field's position (0 when no field has the
    // name); throws rt::RuntimeError to refuse the value. A plain server takes every value.
    virtual void checkFieldWrite(int /*pos*/, const rt::Value& /*v*/) const {}

  private:
    void open(std::string_view cFile, std::optional<bool> lShare, bool lReadOnly);
    int setOrderRemembering(int order);

    dbf::WorkArea db_;
    std::vector<IndexDefinition> indices_;
    bool orderSet_ = false;                        // LORDENPUESTO
    int previousOrder_ = 0;                        // NORDENANTERIOR
    int64_t previousRecord_ = 0;                   // NREGANTERIOR
    std::optional<std::pair<int64_t, int>> mark_;  // AMARCARI: record, order
    std::string controlFile_;                      // CFICHCONTROL
    std::string pendingFor_;                       // SETORDERCONDITION
    bool readOnly_ = false;
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

// A free name "T_" + counter + ".DBF" in the temporary folder GTMP.
std::string DBFTEMPORALBASE();
// Opens cFile exclusively; nullptr when the open ends in any error (nothing is shown but the
// sharing question).
std::unique_ptr<JSERVER> ABREDBFDUDOSO(std::string_view cFile);
// Native path of a table name as JSERVER opens it.
std::filesystem::path tablePath(std::string_view cFile);

}  // namespace data
