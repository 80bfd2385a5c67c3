#pragma once
// The run time's dynamic value: nil, logical, integer, float, date, string, array, object,
// symbol or code block. Strings are CP1252 byte strings. Arrays are 1-based, grow and shrink,
// nest, and are shared by reference: copying a Value that holds an array copies the reference,
// so two holders see each other's changes (clone() makes an independent copy).
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/runtime/date.h"

namespace rt {

class Value;
using Array = std::vector<Value>;

// Base of objects a Value can hold (windows, tables, services reached dynamically).
class Object {
  public:
    virtual ~Object() = default;
    virtual std::string className() const = 0;
};

struct Symbol {
    std::string name;  // upper case, as the run time stores symbols
    friend bool operator==(const Symbol&, const Symbol&) = default;
};

using CodeBlock = std::function<Value(std::span<const Value>)>;

enum class Type { Nil, Logical, Integer, Float, Date, String, Array, Object, Symbol, CodeBlock };

class Value {
  public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(int64_t{i}) {}
    Value(unsigned i) : v_(int64_t{i}) {}
    Value(int64_t i) : v_(i) {}
#if defined(__LP64__)  // int64_t is long here; long long and the unsigned widths stay apart
    // Added: the other integer widths (sizes, counts) without an ambiguous conversion.
    Value(long long i) : v_(static_cast<int64_t>(i)) {}
    Value(unsigned long i) : v_(static_cast<int64_t>(i)) {}
    Value(unsigned long long i) : v_(static_cast<int64_t>(i)) {}
#endif
    Value(double d) : v_(d) {}
    Value(Date d) : v_(d) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(Symbol s) : v_(std::move(s)) {}
    Value(std::shared_ptr<Object> o) : v_(std::move(o)) {}
    Value(CodeBlock b) : v_(std::make_shared<CodeBlock>(std::move(b))) {}

    // A new array of n nil elements (ARRAY(n)).
    static Value array(size_t n = 0);
    // A new array holding the given elements.
    static Value array(std::initializer_list<Value> elements);
    static Value arrayOf(Array elements);

    Type type() const {
        return static_cast<Type>(v_.index());
    }
    // The type letter of VALTYPE(): U L N N D C A O C B (symbols report "C" as their name).
    char typeLetter() const;

    bool isNil() const {
        return type() == Type::Nil;
    }
    bool isLogical() const {
        return type() == Type::Logical;
    }
    bool isNumeric() const {
        return type() == Type::Integer || type() == Type::Float;
    }
    bool isInteger() const {
        return type() == Type::Integer;
    }
    bool isDate() const {
        return type() == Type::Date;
    }
    bool isString() const {
        return type() == Type::String;
    }
    bool isArray() const {
        return type() == Type::Array;
    }
    bool isObject() const {
        return type() == Type::Object;
    }
    bool isSymbol() const {
        return type() == Type::Symbol;
    }
    bool isCodeBlock() const {
        return type() == Type::CodeBlock;
    }

    // Typed reads; a value of another type gives the blank of the asked type (.F., 0, empty
    // date, ""), never an exception.
    bool asLogical() const;
    double asNumber() const;
    int64_t asInt() const;  // floats truncated toward zero
    Date asDate() const;
    const std::string& asString() const;  // symbols give their name
    std::shared_ptr<Object> asObject() const;

    // The shared array. REQUIRES: isArray().
    Array& elements() const;
    // Number of elements of an array (LEN()); length of a string; 0 otherwise.
    size_t len() const;
    // 1-based element access. REQUIRES: isArray() and 1 <= i <= len().
    Value& operator[](size_t i) const;
    // AADD: append and return the appended element.
    Value& add(Value v) const;
    // ASIZE: grow with nils or shrink.
    void resize(size_t n) const;
    // A deep copy of an array (ACLONE); other values copy as they are.
    Value clone() const;

    // Calls a code block (EVAL); nil when this is not a code block.
    Value eval(std::span<const Value> args = {}) const;

    // Identity of arrays and objects (the same shared storage).
    bool sameReference(const Value& other) const;

  private:
    std::variant<std::monostate, bool, int64_t, double, Date, std::string, std::shared_ptr<Array>,
                 std::shared_ptr<Object>, Symbol, std::shared_ptr<CodeBlock>>
        v_;
};

// The run time's "=" : strings follow the exact setting (off: the right side's length decides,
// so "ABC" = "AB" and anything = "" are true); numbers by value, dates by day, logicals,
// nil = nil; arrays and objects by identity; values of different types are not equal.
bool equals(const Value& a, const Value& b);
// The run time's "==": strings compare with the same length and bytes whatever the setting.
bool exactlyEquals(const Value& a, const Value& b);
// "<" for sortable values (numbers, dates, strings byte-wise after the exact rule, logicals
// .F. < .T.); different types order by type.
bool lessThan(const Value& a, const Value& b);

// Blank value of a field type letter: "C" and "M" "", "N" 0, "D" empty date, "L" .F., else nil.
Value blankOf(char typeLetter);

}  // namespace rt
