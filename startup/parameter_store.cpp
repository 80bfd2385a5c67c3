/*
 * Converts a list of key/value texts to fixed-width records and back, and holds that list between
 * a load and a save. LEERCOMANDOS fills ACOMANDOS_ and copies it to known_; the setters change
 * ACOMANDOS_ alone, so the difference between the two is what has not been saved yet.
 * GRABARCOMANDOS writes the whole list, or for a shared table lays that difference over a fresh
 * read. The label methods are views of the same list: they look up numbered keys and split each
 * value at its first middle dot.
 */
#include "startup/parameter_store.h"

#include <algorithm>
#include <utility>

#include "common/dialog_result.h"
#include "platform/runtime/strings.h"
#include "startup/own_changes.h"

namespace startup {

namespace parameter_records {

std::vector<ParameterRecord> encode(std::string_view key, std::string_view value) {
    std::vector<ParameterRecord> records;
    // Keys that agree in their first kKeyWidth characters get the same ETIQUETA, and decode then
    // joins them into one entry holding the later value.
    const std::string etiqueta = rt::left(rt::upper(key), kKeyWidth);
    const std::string text = rt::rTrim(value);
    for (size_t start = 0; start < text.size(); start += kPieceWidth) {
        // With pieces of 64, a trimmed text of 130 characters gives pieces of 64, 64 and 2 with
        // MAS true, true, false. One of exactly 128 stops at the second piece, because 64 + 64 <
        // 128 is false, so no empty record follows.
        const bool more = start + kPieceWidth < text.size();
        records.push_back({etiqueta, text.substr(start, kPieceWidth), more});
    }
    return records;
}

std::vector<ParameterRecord> encodeAll(const std::vector<Entry>& entries) {
    std::vector<ParameterRecord> records;
    for (const auto& [key, value] : entries) {
        std::vector<ParameterRecord> piece = encode(key, value);
        records.insert(records.end(), piece.begin(), piece.end());
    }
    return records;
}

std::vector<Entry> decode(const std::vector<ParameterRecord>& records) {
    std::vector<Entry> entries;
    for (size_t i = 0; i < records.size(); ++i) {
        std::string key = rt::rTrim(rt::upper(records[i].ETIQUETA));
        std::string value = records[i].TEXTO;
        // A piece is stored padded to the field, so only a whole value loses its blanks.
        value.resize(std::max(value.size(), kPieceWidth), ' ');
        bool more = records[i].MAS;
        // The bound on i matters when the last record still has MAS set: the value then ends with
        // the pieces found.
        while (more && i + 1 < records.size()) {
            ++i;
            std::string piece = records[i].TEXTO;
            piece.resize(std::max(piece.size(), kPieceWidth), ' ');
            value += piece;
            more = records[i].MAS;
        }
        value = rt::rTrim(value);
        // The search keeps keys unique and in the order of their first appearance: A=1, B=2, A=3
        // gives A=3, B=2.
        auto same = std::find_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) { return e.first == key; });
        if (same != entries.end())
            same->second = std::move(value);
        else
            entries.emplace_back(std::move(key), std::move(value));
    }
    return entries;
}

}  // namespace parameter_records

// This version takes no lock of its own. A source whose table other programs write has to hold one
// around the call, as ParameterTableFile does. When the read gives nothing, change is not called.
bool ParameterRecordSource::updateRecords(
    const std::function<std::vector<ParameterRecord>(std::vector<ParameterRecord>)>& change) {
    std::optional<std::vector<ParameterRecord>> stored = readRecords();
    if (!stored) return false;
    writeRecords(change(std::move(*stored)));
    return true;
}

namespace {

// One byte, so labels and values are cut at byte positions and dot + 1 is the start of the value.
constexpr char kMiddleDot = '\xB7';
constexpr int kLabelCount = 99;

// Blank values are empty entries: they are dropped at the next save anyway.
bool isEmptyEntry(const std::string& value) {
    return rt::empty(rt::Value(value));
}

}  // namespace

BASEPARAMETROS::BASEPARAMETROS(int nFichero, std::string cPrefijo,
                               std::shared_ptr<ParameterRecordSource> source)
    : CPREFIJO_(std::move(cPrefijo)), NFICHERO_(nFichero), source_(std::move(source)) {}

bool BASEPARAMETROS::LEERCOMANDOS() {
    ACOMANDOS_.clear();
    std::optional<std::vector<ParameterRecord>> records = source_->readRecords();
    // Set again by each load, so a later load that succeeds lets saves through again.
    unreadableLayout_ = !records;
    if (!records) return false;
    ACOMANDOS_ = parameter_records::decode(*records);
    // The copy is taken before a setter can run; taken later, it would hide those changes from a
    // shared save.
    known_ = ACOMANDOS_;
    return true;
}

bool BASEPARAMETROS::GRABARCOMANDOS() {
    // A table this store could not read is left for the suite's update program: rewriting it
    // from the empty list would destroy every setting it holds.
    if (unreadableLayout_) return false;
    if (!source_->sharedByPrograms())
        source_->writeRecords(parameter_records::encodeAll(ACOMANDOS_));
    else if (!source_->updateRecords([this](std::vector<ParameterRecord> records) {
                 return ownChangesOver(std::move(records));
             }))
        return false;
    // Reached only when the write went through. After a refusal or an exception known_ keeps its
    // old content, so the changes still count as unsaved at the next attempt.
    known_ = ACOMANDOS_;
    ++saves_;
    return true;
}

// Works from the records just read, not from known_: with A=1 known, A=2 in the list and A=1, B=5
// stored, the result is A=2, B=5.
std::vector<ParameterRecord> BASEPARAMETROS::ownChangesOver(
    std::vector<ParameterRecord> records) const {
    std::vector<parameter_records::Entry> stored = parameter_records::decode(records);
    writeOwnChanges(
        stored, known_, ACOMANDOS_, [](const parameter_records::Entry& e) { return e.first; },
        [](const parameter_records::Entry* was, const parameter_records::Entry& now) {
            // A null was compares as an empty text, so a new key with a blank value is no change.
            // Trailing blanks are ignored because encode drops them: "S" against "S  " is equal.
            return rt::rTrim(was ? was->second : std::string()) != rt::rTrim(now.second);
        });
    return parameter_records::encodeAll(stored);
}

// Compares exactly, so callers upper-case the key first. The pointer is good only until an entry
// is appended or the list is reloaded.
const parameter_records::Entry* BASEPARAMETROS::find(std::string_view upperKey) const {
    for (const auto& entry : ACOMANDOS_)
        if (entry.first == upperKey) return &entry;
    return nullptr;
}

parameter_records::Entry* BASEPARAMETROS::find(std::string_view upperKey) {
    // Dropping const is allowed because this overload runs on a non-const store, whose list may be
    // changed.
    return const_cast<parameter_records::Entry*>(std::as_const(*this).find(upperKey));
}

std::string BASEPARAMETROS::VALORCOMANDO(std::string_view key) const {
    const parameter_records::Entry* entry = find(rt::upper(key));
    return entry ? entry->second : std::string();
}

bool BASEPARAMETROS::VALORCOMANDOS(std::string_view key) const {
    return VALORCOMANDO(key) == "S";
}

bool BASEPARAMETROS::VALORCOMANDON(std::string_view key) const {
    // Not the opposite of VALORCOMANDOS: for "s" or an absent key that one gives false and this
    // one true.
    return VALORCOMANDO(key) != "N";
}

void BASEPARAMETROS::ESCRIBIRCOMANDO(std::string_view key, std::string_view value) {
    const std::string upperKey = rt::upper(key);
    if (parameter_records::Entry* entry = find(upperKey)) {
        entry->second = std::string(value);
        return;
    }
    // The key is kept at full length here; encode cuts it at the save.
    ACOMANDOS_.emplace_back(upperKey, std::string(value));
}

void BASEPARAMETROS::ESCRIBIRCOMANDOL(std::string_view key, bool value) {
    ESCRIBIRCOMANDO(key, value ? "S" : "N");
}

std::string BASEPARAMETROS::labelKey(int n) const {
    return CPREFIJO_ + rt::strZero(n, 2);
}

// For key _G03 holding "Caja", a middle dot and "570", the pair is {"Caja", "_G03"}. Blank entries
// are skipped, so a position in the result says nothing about the number; the key does.
std::vector<ParameterLabel> BASEPARAMETROS::ETIQUETAS() {
    std::vector<ParameterLabel> labels;
    rt::Value last = rt::Value::array();
    for (int n = 1; n <= kLabelCount; ++n) {
        const std::string key = labelKey(n);
        const std::string value = VALORCOMANDO(key);
        if (isEmptyEntry(value)) continue;
        const size_t dot = value.find(kMiddleDot);
        std::string label =
            dot == std::string::npos ? "Etiqueta " + std::to_string(n) : value.substr(0, dot);
        last.add(rt::Value::array({rt::Value(label), rt::Value(key)}));
        labels.push_back({std::move(label), key});
    }
    AULTIMASETIQUETAS_ = last;
    return labels;
}

std::vector<std::string> BASEPARAMETROS::TODASETIQUETAS() {
    std::vector<std::string> values;
    rt::Value last = rt::Value::array();
    for (int n = 1; n <= kLabelCount; ++n) {
        // Blank entries stay in, so index i holds label i + 1.
        values.push_back(VALORCOMANDO(labelKey(n)));
        last.add(rt::Value(values.back()));
    }
    // The same member holds {label, key} pairs after ETIQUETAS and plain texts after this call;
    // whichever ran last decides its shape.
    AULTIMASETIQUETAS_ = last;
    return values;
}

std::string BASEPARAMETROS::LEERETIQUETA(std::string_view key) const {
    const std::string value = VALORCOMANDO(key);
    const size_t dot = value.find(kMiddleDot);
    return dot == std::string::npos ? value : value.substr(dot + 1);
}

std::string BASEPARAMETROS::LEERCLAVEETIQUETA(std::string_view key) const {
    const std::string value = VALORCOMANDO(key);
    const size_t dot = value.find(kMiddleDot);
    // The number keeps its leading zero here: "_G07" gives "Etiqueta 07", where ETIQUETAS gives
    // "Etiqueta 7".
    return dot == std::string::npos ? "Etiqueta " + rt::subStr(key, 3) : value.substr(0, dot);
}

bool BASEPARAMETROS::BUSCARCLAVEETIQUETA(std::string_view cLabel) const {
    std::optional<std::string> value = findLabelValue(cLabel);
    if (!value) return false;
    // The store itself is unchanged, which lets the method be const; the result goes out through
    // the global.
    GR_DATOS = rt::Value::array({rt::Value(std::move(*value))});
    return true;
}

std::optional<std::string> BASEPARAMETROS::findLabelValue(std::string_view cLabel) const {
    const size_t n = cLabel.size();
    for (int i = 1; i <= kLabelCount; ++i) {
        const std::string value = VALORCOMANDO(labelKey(i));
        if (isEmptyEntry(value)) continue;
        // The size test comes first so that value[n] exists. Requiring the dot at position n makes
        // the match whole: "CAJA" finds the label "Caja" but not "Caja fuerte". Only the stored
        // side is upper-cased, so a cLabel with lower-case letters finds nothing.
        if (value.size() > n && value[n] == kMiddleDot && rt::upper(value.substr(0, n)) == cLabel)
            return value.substr(n + 1);
    }
    return std::nullopt;
}

}  // namespace startup
