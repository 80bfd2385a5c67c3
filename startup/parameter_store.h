#pragma once
// The parameter store: named settings ("commands") kept as key/value texts in a table of
// fixed-width records {ETIQUETA, TEXTO, MAS}. A value longer than one record is cut into
// 64-character pieces on consecutive records, MAS marking that another piece follows. The store
// works on an in-memory list that is loaded whole and saved whole; the table itself is reached
// through a ParameterRecordSource so the same logic serves every table binding.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/tables/table_groups.h"
#include "platform/runtime/value.h"

namespace startup {

// One record of a parameter table.
struct ParameterRecord {
    std::string ETIQUETA;  // the key, upper case, at most kKeyWidth characters
    std::string TEXTO;     // one piece of the value, at most kPieceWidth characters
    bool MAS = false;      // the next record carries the next piece of the same value
    friend bool operator==(const ParameterRecord&, const ParameterRecord&) = default;
};

namespace parameter_records {

// The widths of the table's ETIQUETA and TEXTO fields.
inline constexpr size_t kKeyWidth =
    static_cast<size_t>(data::tables::kParameterTableFields[0].length);
inline constexpr size_t kPieceWidth =
    static_cast<size_t>(data::tables::kParameterTableFields[1].length);

using Entry = std::pair<std::string, std::string>;  // {key, value}

// The records of one entry: the key upper-cased and cut to the field, the value without its
// trailing blanks cut into 64-character pieces. An empty value has no record.
std::vector<ParameterRecord> encode(std::string_view key, std::string_view value);
// The records of every entry, in order.
std::vector<ParameterRecord> encodeAll(const std::vector<Entry>& entries);
// The entries of a table's records in physical order. A value's pieces are joined whatever key
// the continuation records carry; a key met again replaces the earlier value in its place.
// Keys and values lose their trailing blanks (the table pads them).
std::vector<Entry> decode(const std::vector<ParameterRecord>& records);

}  // namespace parameter_records

// Where a store's records live: the general table or a company table. Implementations open,
// read and close the table as the store asks.
class ParameterRecordSource {
  public:
    virtual ~ParameterRecordSource() = default;
    // Every record in physical order; nullopt when the table has a layout the store cannot
    // read (the implementation leaves whatever marker its table calls for).
    virtual std::optional<std::vector<ParameterRecord>> readRecords() = 0;
    // Replaces the whole content of the table with the records, in order. REQUIRES of
    // implementations: the table is obtained for exclusive, writable use even when the company
    // is open read-only, and an interrupted save leaves the old content, never an emptied table.
    virtual void writeRecords(const std::vector<ParameterRecord>& records) = 0;
    // True for a table the programs of the installation share whatever company they have
    // open: a store then saves only its own changes over what the table holds by then.
    virtual bool sharedByPrograms() const { return false; }
    // Replaces the records stored now with what `change` makes of them, with no other save of
    // the table (another program's included) between the read and the write. False, nothing
    // written, when the table has a layout the store cannot read.
    virtual bool updateRecords(
        const std::function<std::vector<ParameterRecord>(std::vector<ParameterRecord>)>& change);
};

// A {label, key} pair of the labels list.
struct ParameterLabel {
    std::string label;
    std::string key;
    friend bool operator==(const ParameterLabel&, const ParameterLabel&) = default;
};

// The base of the general and company parameter stores.
class BASEPARAMETROS {
  public:
    // nFichero: 0 the general table, above 0 a table of the company registry; cPrefijo: "_G"
    // or "_E", the prefix of the label keys. Reads nothing.
    BASEPARAMETROS(int nFichero, std::string cPrefijo,
                   std::shared_ptr<ParameterRecordSource> source);
    virtual ~BASEPARAMETROS() = default;

    // Loads the table into the list, which is emptied first. False, with an empty list, when
    // the table has a layout the store cannot read.
    bool LEERCOMANDOS();
    // Rewrites the table from the list; entries with empty values write nothing. A table the
    // programs share gets only the list's changes since the last load or save, written over
    // what it holds now, so what another program saved meanwhile stays. Refused (false) while
    // the last load, or the shared table now, has a layout the store cannot read, so that
    // table keeps its settings.
    bool GRABARCOMANDOS();
    // How many times this store has been written to its table.
    int savesCount() const { return saves_; }

    // The value stored under the upper-cased key, or "".
    std::string VALORCOMANDO(std::string_view key) const;
    // True only when the value is exactly "S".
    bool VALORCOMANDOS(std::string_view key) const;
    // False only when the value is exactly "N"; an absent key gives true.
    bool VALORCOMANDON(std::string_view key) const;
    // Stores the value unchanged (trailing blanks kept until the next save) under the
    // upper-cased key, appending the key when new. Nothing is written to disk.
    void ESCRIBIRCOMANDO(std::string_view key, std::string_view value);
    // ESCRIBIRCOMANDO with "S" or "N".
    void ESCRIBIRCOMANDOL(std::string_view key, bool value);

    // {label, key} of every non-empty label entry, keys 01 to 99 in order; an entry without a
    // middle dot is labelled "Etiqueta " and its number. Also kept in AULTIMASETIQUETAS.
    std::vector<ParameterLabel> ETIQUETAS();
    // The raw values of the 99 label entries ("" for an empty one). Also kept in
    // AULTIMASETIQUETAS.
    std::vector<std::string> TODASETIQUETAS();
    // The value part of a label entry: after the first middle dot, or all of it.
    std::string LEERETIQUETA(std::string_view key) const;
    // The label part of a label entry: before the first middle dot, else "Etiqueta " and the
    // key from its third character on.
    std::string LEERCLAVEETIQUETA(std::string_view key) const;
    // The value part of the first label entry whose label, upper-cased, is cLabel (passed in
    // upper case); nullopt when none is.
    std::optional<std::string> findLabelValue(std::string_view cLabel) const;
    // findLabelValue for dialogs: on success GR_DATOS becomes {the value part} and the answer
    // is true; otherwise GR_DATOS is left alone.
    bool BUSCARCLAVEETIQUETA(std::string_view cLabel) const;

    // The key of label entry n (1..99): the prefix and n in two digits.
    std::string labelKey(int n) const;

    const std::vector<parameter_records::Entry>& ACOMANDOS() const { return ACOMANDOS_; }
    const rt::Value& AULTIMASETIQUETAS() const { return AULTIMASETIQUETAS_; }
    const std::string& CPREFIJO() const { return CPREFIJO_; }
    int NFICHERO() const { return NFICHERO_; }

  private:
    // The records with this store's changes since its last load or save written over them.
    std::vector<ParameterRecord> ownChangesOver(std::vector<ParameterRecord> records) const;
    const parameter_records::Entry* find(std::string_view upperKey) const;
    parameter_records::Entry* find(std::string_view upperKey);

    std::vector<parameter_records::Entry> ACOMANDOS_;
    // The list as this store last read or saved it: what differs from it is its own change.
    std::vector<parameter_records::Entry> known_;
    rt::Value AULTIMASETIQUETAS_ = rt::Value::array();
    std::string CPREFIJO_;
    int NFICHERO_ = 0;
    std::shared_ptr<ParameterRecordSource> source_;
    bool unreadableLayout_ = false;
    int saves_ = 0;
};

}  // namespace startup
