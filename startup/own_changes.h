#pragma once
// A table the installation's programs share is saved by each with only its own changes: what
// it holds now differs from what it last read or saved there. Written over the rows the table
// holds at the save, with the table's folder locked from that read to the write, they keep
// what other programs saved meanwhile; writing its whole memory back would undo it.
#include <algorithm>
#include <vector>

namespace startup {

// Writes each entry of `current` that `changed` over `stored`: in place of the stored entry of
// its key (`keyOf`), or appended when there is none. `changed(was, now)` is given the entry of
// the same key in `known` (what the program last read or saved), or nullptr when it had none.
// Entries of other keys stay as stored.
template <class Entry, class KeyOf, class Changed>
void writeOwnChanges(std::vector<Entry>& stored, const std::vector<Entry>& known,
                     const std::vector<Entry>& current, KeyOf keyOf, Changed changed) {
    auto findIn = [&](auto& entries, const Entry& entry) {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const Entry& e) { return keyOf(e) == keyOf(entry); });
    };
    for (const Entry& entry : current) {
        const auto was = findIn(known, entry);
        if (!changed(was == known.end() ? nullptr : &*was, entry)) continue;
        if (const auto now = findIn(stored, entry); now != stored.end())
            *now = entry;
        else
            stored.push_back(entry);
    }
}

}  // namespace startup
