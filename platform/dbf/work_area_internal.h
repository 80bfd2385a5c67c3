#pragma once
// What the parts of the work area share: its private structs and small helpers.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dbf/work_area.h"

namespace dbf {

constexpr int kGenArgument = 1;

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

struct WorkArea::Position {
    uint32_t recNo = 0;
    bool eof = true;
    bool bof = true;
};

}  // namespace dbf
