#pragma once
// The gallery opens any window of the framework over a real installation, company 1, so a
// person (or a screenshot) can see it. Each folder that builds windows adds a file here that
// registers its entries:
//
//     static gallery::Registration grid{{"grid", "Customers in the editable grid", makeGrid}};
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace gallery {

struct Context {
    std::string root;  // the installation root, Windows form ending in "\"
};

// Makes the window, unshown; the gallery shows it, and owns it from then on.
using Factory = std::function<QWidget*(const Context&)>;

struct Entry {
    std::string name;
    std::string description;
    Factory make;
};

struct Registration {
    explicit Registration(Entry entry);
};

// Every registered entry, sorted by name.
std::vector<Entry> entries();

}  // namespace gallery
