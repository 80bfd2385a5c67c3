#pragma once
// What the parts of the work area share: its private structs and small helpers.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dbf/work_area.h"

namespace dbf {

inline std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return out;
}

struct WorkArea::Order {
    IndexTag* tag = nullptr;
    TagInfo info;
    std::unique_ptr<rt::expr::Expression> key;
    std::unique_ptr<rt::expr::Expression> cond;
    std::string error;  // why the key or condition does not compile
    // The field (0-based) the key is, alone or upper-cased, once looked at; -1 for any other key.
    std::optional<int> plainField;
    bool plainUpper = false;
    bool plainMdx = false;  // the tag is in a dBASE IV index, which has its own number forms
};

// Holds the structural index's lock while it lives (shared tables): others neither change the
// index while it is read here nor read it while it changes. When another changed it since it
// was last held, the active tag's position is found again. A write lock whose work threw lets
// go without writing; one whose work ended writes its changes in done().
class WorkArea::IndexLock {
  public:
    IndexLock(WorkArea& area, bool write);
    ~IndexLock();
    IndexLock(const IndexLock&) = delete;
    IndexLock& operator=(const IndexLock&) = delete;
    void done();

  private:
    IndexFile* index_;
    int unwinding_;
};

struct WorkArea::Position {
    uint32_t recNo = 0;
    bool eof = true;
    bool bof = true;
};

}  // namespace dbf
