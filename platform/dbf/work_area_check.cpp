// The check of a table and one of its tags against each other.
#include <string_view>
#include <vector>

#include "platform/dbf/index.h"
#include "platform/dbf/work_area.h"
#include "platform/dbf/work_area_internal.h"
#include "platform/runtime/error.h"

namespace dbf {

namespace {

// Bytes below 0x20 become dots, so a binary key fits in a one-line message; the cast to unsigned
// keeps bytes from 0x80 up from counting as negative and turning into dots too.
std::string printable(std::string_view key) {
    std::string out;
    for (char c : key)
        out += static_cast<unsigned char>(c) >= 0x20 ? c : '.';
    return "\"" + out + "\"";
}

}  // namespace

// Returns the first disagreement found as text, or an empty string when there is none. An order
// outside 1..orderCount() gets only the check of the table's length.
std::string WorkArea::damage(int order) {
    requireOpen("CHECK");
    flushRecord();
    if (shared_) table_->refreshCount();
    // Held until return, so the stored keys are read while no other program changes the index.
    const IndexLock lock(*this, false);
    const std::string table = path_.filename().string();
    if (table_->truncated())
        return table + " is shorter than its header says: it holds " +
               std::to_string(table_->recordCount()) + " whole records of " +
               std::to_string(table_->header().recordCount);
    if (order < 1 || order > orderCount()) return "";
    Order& o = *orders_[static_cast<size_t>(order - 1)];
    const std::string tag = "tag " + o.info.name + " of " + index_->path().filename().string();
    std::vector<IndexEntry> stored, computed;
    try {
        for (uint32_t r = o.tag->first(); r != 0; r = o.tag->next())
            stored.push_back(o.tag->current());
        const uint32_t n = table_->recordCount();
        for (uint32_t r = 1; r <= n; ++r) {
            load(r);
            // A record the tag's condition leaves out yields no key, so computed holds just the
            // records that belong in the tag.
            if (std::optional<std::string> key = keyOf(o, false)) computed.push_back({*key, r});
        }
    } catch (const IndexError& e) {
        // The walk moved both the tag and the current record; the area is left at the top, not
        // where the caller had it.
        goTop();
        return e.what();
    } catch (const rt::RuntimeError& e) {
        goTop();
        return e.info().description;
    }
    goTop();
    const uint32_t n = table_->recordCount();
    // One slot more than there are records, so that record numbers, which start at 1, index it
    // directly. The pointers lead into computed, which must not change from here on.
    std::vector<const std::string*> keyOfRecord(size_t{n} + 1, nullptr);
    for (const IndexEntry& e : computed)
        keyOfRecord[e.recNo] = &e.key;
    std::vector<bool> seen(size_t{n} + 1, false);
    // Numbers and dates of a dBASE IV index have more than one stored form: only character
    // keys are compared byte for byte and in order.
    const bool bytes = o.info.keyType == 'C';
    for (size_t i = 0; i < stored.size(); ++i) {
        const uint32_t r = stored[i].recNo;
        const std::string at = tag + ": key " + std::to_string(i + 1) + " " +
                               printable(stored[i].key) + " holds record " + std::to_string(r);
        // Must come before seen and keyOfRecord are indexed, since a damaged key can hold any
        // record number.
        if (r < 1 || r > n) return at + ", the table has " + std::to_string(n);
        if (seen[r]) return at + " a second time";
        seen[r] = true;
        if (!keyOfRecord[r]) return at + ", which its condition leaves out";
        if (bytes && *keyOfRecord[r] != stored[i].key)
            return at + ", whose key is " + printable(*keyOfRecord[r]);
        if (bytes && i > 0) {
            // Equal neighbours pass in both directions. In an ascending tag "ABEL" after "BAKER"
            // gives c < 0 and is reported; in a descending one it is right.
            const int c = stored[i].key.compare(stored[i - 1].key);
            if (o.info.descending ? c > 0 : c < 0) return at + ", out of order";
        }
    }
    // Each stored key has by now named a different record that has a computed key, so unequal
    // counts mean records missing from the tag, say 9 keys for 10 records.
    if (stored.size() != computed.size())
        return tag + " holds " + std::to_string(stored.size()) + " keys for " +
               std::to_string(computed.size()) + " records";
    return "";
}

}  // namespace dbf
