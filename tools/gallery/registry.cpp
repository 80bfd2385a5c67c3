/*
 * Gathers the entries that Registration objects add, in a list built on first use so that global
 * registrations may run in whatever order, and returns copies sorted by name.
 */
#include <algorithm>

#include "tools/gallery/gallery.h"

namespace gallery {

namespace {

std::vector<Entry>& registry() {
    static std::vector<Entry> all;
    return all;
}

}  // namespace

Registration::Registration(Entry entry) {
    registry().push_back(std::move(entry));
}

std::vector<Entry> entries() {
    std::vector<Entry> sorted = registry();
    std::sort(sorted.begin(), sorted.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return sorted;
}

}  // namespace gallery
