#pragma once
// What an edit or a grid column knows of the value it holds: a name, a value type ("C" text,
// "N" number, "D" date, "L" logical), a length, decimals and an optional edit picture. The
// window library's field field description, kept as a plain value (no widgets) so headless code and
// tests use it; formatting goes through the run time's picture formatter.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/runtime/date.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/value.h"

namespace gui {

// What an edit or grid column knows of its value: name, type, length, decimals and picture.
class FIELDSPEC {
  public:
    // The name is the field description's hyperlabel name (upper case, as symbols are kept).
    FIELDSPEC(std::string name, std::string type, int length, int decimals)
        : name_(std::move(name)), type_(std::move(type)), length_(length), decimals_(decimals) {}
    virtual ~FIELDSPEC() = default;

    const std::string& NAME() const { return name_; }
    const std::string& VALTYPE() const { return type_; }
    int LENGTH() const { return length_; }
    int DECIMALS() const { return decimals_; }
    // The edit picture; "" when none was assigned.
    std::string PICTURE() const { return picture_.value_or(std::string()); }
    bool HASPICTURE() const { return picture_.has_value(); }
    void PICTURE(std::string picture) { picture_ = std::move(picture); }
    // Empty text reads back as NIL instead of the type's blank value.
    bool NULLABLE = false;

    // The value as the picture shows it (plain run-time text without a picture).
    std::string TRANSFORM(const rt::Value& v) const { return rt::transform(v, PICTURE()); }

    // Typed text read as a value of the field description's type: numbers with the run time's
    // separators, dates in its date format, logicals by their first letter.
    rt::Value VAL(std::string_view text) const {
        const std::string t = rt::allTrim(text);
        if (t.empty() && NULLABLE) return {};
        if (type_ == "N") {
            std::string plain;
            for (char c : t) {
                if (c == rt::settings().decimalSep)
                    plain += '.';
                else if (c != rt::settings().thousandSep)
                    plain += c;
            }
            const double n = rt::val(plain);
            if (decimals_ > 0) return rt::round(n, decimals_);
            return static_cast<int64_t>(n);
        }
        if (type_ == "D") return rt::ctod(t);
        if (type_ == "L") {
            const char c = t.empty() ? ' ' : rt::upperChar(t[0]);
            return c == 'T' || c == 'Y' || c == 'S';
        }
        return std::string(text);
    }

  private:
    std::string name_;
    std::string type_;
    int length_ = 0;
    int decimals_ = 0;
    std::optional<std::string> picture_;
};

}  // namespace gui
