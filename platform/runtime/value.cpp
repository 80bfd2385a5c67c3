/*
 * Implements reading, array access, copying and comparison for the dynamic value. The typed
 * readers probe the variant and return a blank when it holds another type, while indexing,
 * appending and resizing go through elements(), which raises a run-time error for a value that is
 * not an array. Array storage is shared between copies of a value, so a change made through one
 * holder shows in the others until clone() separates them. Both equality functions and lessThan()
 * send strings to one comparison, whose outcome depends on the exact setting unless "==" overrides
 * it.
 */
#include "platform/runtime/value.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"

namespace rt {

namespace {

// Does not return, which is what lets callers use the pointer or index right after their check.
[[noreturn]] void boundError(const char* operation, int genCode, const char* what) {
    ErrorInfo info;
    info.genCode = genCode;
    info.description = what;
    info.operation = operation;
    throw RuntimeError(std::move(info));
}

const std::string& emptyString() {
    // Static storage lets asString() return a reference that stays valid after the call.
    static const std::string s;
    return s;
}

// Byte-wise string comparison with the run time's rules (Harbour's hb_itemStrCmp):
//  forceExact ("=="): shorter is less when equal so far.
//  exact on: trailing blanks of the longer side are ignored down to the other's length.
//  exact off: equal when the right side is a prefix of the left ("ABC" = "AB").
int compareStrings(std::string_view a, std::string_view b, bool forceExact) {
    size_t la = a.size(), lb = b.size();
    const bool exact = forceExact || settings().exact;
    // Blanks are cut only down to the other side's length: "AB  " equals "AB", but when both sides
    // end in blanks the common ones still take part.
    if (!forceExact && settings().exact) {
        while (la > lb && a[la - 1] == ' ')
            --la;
        while (lb > la && b[lb - 1] == ' ')
            --lb;
    }
    const size_t n = la < lb ? la : lb;
    for (size_t i = 0; i < n; ++i) {
        // Plain char may be signed, and accented letters would then sort before the ASCII ones; as
        // unsigned, 0xE9 (233) comes after "z" (122).
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (la == lb) return 0;
    // With exact off the result depends on the order of the operands: "ABC" against "AB" gives 0,
    // but "AB" against "ABC" gives -1.
    if (exact) return la < lb ? -1 : 1;
    // Exact off: the right side's length decides.
    return la < lb ? -1 : 0;
}

bool sameTypeEquals(const Value& a, const Value& b, bool forceExact) {
    if (a.isNumeric() && b.isNumeric()) {
        // Two integers are compared as integers because a double cannot tell neighbours beyond
        // 2^53 apart. Mixed pairs go through double, so 1 equals 1.0.
        if (a.isInteger() && b.isInteger()) return a.asInt() == b.asInt();
        return a.asNumber() == b.asNumber();
    }
    if ((a.isString() || a.isSymbol()) && (b.isString() || b.isSymbol()))
        return compareStrings(a.asString(), b.asString(), forceExact) == 0;
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Type::Nil:
            return true;
        case Type::Logical:
            return a.asLogical() == b.asLogical();
        case Type::Date:
            return a.asDate() == b.asDate();
        case Type::Array:
        case Type::Object:
        case Type::CodeBlock:
            return a.sameReference(b);
        default:
            return false;
    }
}

}  // namespace

Value Value::array(size_t n) {
    Value v;
    v.v_ = std::make_shared<Array>(n);
    return v;
}

Value Value::array(std::initializer_list<Value> elements) {
    Value v;
    v.v_ = std::make_shared<Array>(elements);
    return v;
}

Value Value::arrayOf(Array elements) {
    Value v;
    v.v_ = std::make_shared<Array>(std::move(elements));
    return v;
}

char Value::typeLetter() const {
    switch (type()) {
        case Type::Nil:
            return 'U';
        case Type::Logical:
            return 'L';
        case Type::Integer:
        case Type::Float:
            return 'N';
        case Type::Date:
            return 'D';
        case Type::String:
            return 'C';
        case Type::Array:
            return 'A';
        case Type::Object:
            return 'O';
        case Type::Symbol:
            return 'C';
        case Type::CodeBlock:
            return 'B';
    }
    return 'U';
}

bool Value::asLogical() const {
    if (auto p = std::get_if<bool>(&v_)) return *p;
    return false;
}

double Value::asNumber() const {
    if (auto p = std::get_if<int64_t>(&v_)) return static_cast<double>(*p);
    if (auto p = std::get_if<double>(&v_)) return *p;
    return 0.0;
}

int64_t Value::asInt() const {
    if (auto p = std::get_if<int64_t>(&v_)) return *p;
    if (auto p = std::get_if<double>(&v_)) {
        const double d = *p;
        if (std::isnan(d)) return 0;
        // Converting an out-of-range double is undefined, so the limits are applied first. The
        // constant reads as 2^63, one above the largest int64_t, hence ">=" and not ">". NaN fails
        // both comparisons and needs its own test above.
        if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
        if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(d);  // truncates toward zero
    }
    return 0;
}

Date Value::asDate() const {
    if (auto p = std::get_if<Date>(&v_)) return *p;
    return Date{};
}

// The reference points into this value when it holds a string or symbol, so it must not be kept
// past a change to the value.
const std::string& Value::asString() const {
    if (auto p = std::get_if<std::string>(&v_)) return *p;
    if (auto p = std::get_if<Symbol>(&v_)) return p->name;
    return emptyString();
}

std::shared_ptr<Object> Value::asObject() const {
    if (auto p = std::get_if<std::shared_ptr<Object>>(&v_)) return *p;
    return nullptr;
}

// Const covers the handle, not the elements: callers can change the shared array through a const
// Value.
Array& Value::elements() const {
    auto p = std::get_if<std::shared_ptr<Array>>(&v_);
    if (!p || !*p) boundError("array access", 1068, "Argument error: not an array");
    return **p;
}

// Unlike indexing, this does not raise an error on other types. A symbol gives 0 even though
// asString() returns its name.
size_t Value::len() const {
    if (auto p = std::get_if<std::shared_ptr<Array>>(&v_)) return (*p)->size();
    if (auto p = std::get_if<std::string>(&v_)) return p->size();
    return 0;
}

Value& Value::operator[](size_t i) const {
    Array& a = elements();
    // Testing for 0 first matters because i is unsigned and i - 1 would wrap. The returned
    // reference can dangle once the array grows or shrinks.
    if (i < 1 || i > a.size()) boundError("array access", 1132, "Bound error: array access");
    return a[i - 1];
}

// The argument is taken by value, so appending an element of the same array works even if
// push_back moves the storage. Earlier element references may become invalid.
Value& Value::add(Value v) const {
    Array& a = elements();
    a.push_back(std::move(v));
    return a.back();
}

void Value::resize(size_t n) const {
    elements().resize(n);
}

namespace {
Value cloneWith(const Value& v, std::unordered_map<const Array*, Value>& done) {
    if (!v.isArray()) return v;
    const Array& src = v.elements();
    // An array reached twice is copied once, so two elements that shared a sub-array share its
    // copy as well.
    if (auto it = done.find(&src); it != done.end()) return it->second;
    Value copy = Value::array(src.size());
    // Registered before the elements are filled, so an array that contains itself finds its copy
    // here instead of recursing without end. The map entry and the result share one storage.
    done.emplace(&src, copy);
    Array& dst = copy.elements();
    for (size_t i = 0; i < src.size(); ++i)
        dst[i] = cloneWith(src[i], done);
    return copy;
}
}  // namespace

Value Value::clone() const {
    std::unordered_map<const Array*, Value> done;
    return cloneWith(*this, done);
}

Value Value::eval(std::span<const Value> args) const {
    // The third test catches a code block holding an empty function, which would throw when
    // called.
    if (auto p = std::get_if<std::shared_ptr<CodeBlock>>(&v_); p && *p && **p) return (**p)(args);
    return Value{};
}

bool Value::sameReference(const Value& other) const {
    // Equal types guarantee that the std::get calls below cannot throw. They compare pointers, so
    // two arrays with the same contents are different references.
    if (type() != other.type()) return false;
    if (auto p = std::get_if<std::shared_ptr<Array>>(&v_))
        return *p == std::get<std::shared_ptr<Array>>(other.v_);
    if (auto p = std::get_if<std::shared_ptr<Object>>(&v_))
        return *p == std::get<std::shared_ptr<Object>>(other.v_);
    if (auto p = std::get_if<std::shared_ptr<CodeBlock>>(&v_))
        return *p == std::get<std::shared_ptr<CodeBlock>>(other.v_);
    return false;
}

bool equals(const Value& a, const Value& b) {
    return sameTypeEquals(a, b, false);
}

bool exactlyEquals(const Value& a, const Value& b) {
    return sameTypeEquals(a, b, true);
}

bool lessThan(const Value& a, const Value& b) {
    if (a.isNumeric() && b.isNumeric()) {
        if (a.isInteger() && b.isInteger()) return a.asInt() < b.asInt();
        return a.asNumber() < b.asNumber();
    }
    if ((a.isString() || a.isSymbol()) && (b.isString() || b.isSymbol()))
        return compareStrings(a.asString(), b.asString(), false) < 0;
    if (a.type() != b.type()) {
        // Symbol is declared after the array and object types, so it is ranked as a string here;
        // otherwise symbols would sort after arrays while strings sort before them.
        auto rank = [](const Value& v) {
            return v.type() == Type::Float    ? static_cast<int>(Type::Integer)
                   : v.type() == Type::Symbol ? static_cast<int>(Type::String)
                                              : static_cast<int>(v.type());
        };
        return rank(a) < rank(b);
    }
    switch (a.type()) {
        case Type::Logical:
            return !a.asLogical() && b.asLogical();
        case Type::Date:
            return a.asDate() < b.asDate();
        // Nils, arrays, objects and code blocks are not less than each other in either direction,
        // so a sort treats those of one type as equivalent.
        default:
            return false;
    }
}

Value blankOf(char typeLetter) {
    switch (typeLetter) {
        case 'C':
        case 'c':
        case 'M':
        case 'm':
            return Value(std::string());
        case 'N':
        case 'n':
            return Value(int64_t{0});
        case 'D':
        case 'd':
            return Value(Date{});
        case 'L':
        case 'l':
            return Value(false);
        default:
            return Value{};
    }
}

}  // namespace rt
