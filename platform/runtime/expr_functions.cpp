// The functions expressions may call, one entry each: arity, argument kinds, where it is
// allowed, its result type and key width, and its evaluation. A new function (the
// calculator's formulas add some) is one more entry here and nothing else.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/runtime/date.h"
#include "platform/runtime/expr_tree.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"

namespace rt::expr::detail {

// Yields a value only when the argument node is a numeric literal. The parser folds a leading
// minus into a literal, so -3 qualifies, while a field or a sum such as 2+1 gives nullopt. The
// caller must pass an index below the argument count, since nothing here checks it.
std::optional<int64_t> TypedArgs::constant(size_t i) const {
    const Node& n = *args_[i];
    if (n.op != Op::Literal || !n.constant.isNumeric()) return std::nullopt;
    return n.constant.asInt();
}

// Returns -1 when the width cannot be told at compile time. A written negative number is clamped
// to 0, so it is not mistaken for that marker: -3 gives 0. The upper clamp keeps the cast to int
// in range for huge literals.
int TypedArgs::count(size_t i) const {
    const std::optional<int64_t> n = constant(i);
    if (!n) return -1;
    return static_cast<int>(std::clamp<int64_t>(*n, 0, kMaxString));
}

// Words for error messages. C and M share one word because expressions treat a memo as text, and
// the wildcard '*' falls to the default.
const char* kindName(char kind) {
    switch (kind) {
        case 'C':
        case 'M':
            return "text";
        case 'N':
            return "number";
        case 'D':
            return "date";
        case 'L':
            return "logical";
        default:
            return "value";
    }
}

namespace {

// Type rules shared by several functions.

// The trim and case functions keep the declared width; the index pads the shorter text.
TypeInfo sameWidthText(const TypedArgs& a) {
    return {'C', a.width(0), 0};
}
// A result whose type and width do not depend on the arguments.
template <char kind, int length, int decimals>
TypeInfo fixed(const TypedArgs&) {
    // A length of -1, as DTOC passes, leaves the width open, and Expression::compile measures it
    // if it is still open at the root.
    return {kind, length, decimals};
}
TypeInfo likeFirst(const TypedArgs& a) {
    return a.type(0);
}
// Shared by STR and STRZERO. With the number alone no width was asked for, so it stays open at -1;
// STRZERO requires two arguments and therefore takes the second branch.
TypeInfo str(const TypedArgs& a) {
    return {'C', a.size() == 1 ? -1 : a.count(1), 0};
}
// The width left and right take: n, no more than the text has.
TypeInfo leftOrRight(const TypedArgs& a) {
    const int n = a.count(1);
    // On a text of width 10, a count of 20 gives 10 and a count of 4 gives 4. If the text's width
    // is unknown, the count stands alone; if the count is not a literal, the result is -1.
    return {'C', n >= 0 && a.width(0) >= 0 ? std::min(n, a.width(0)) : n, 0};
}
// The width is the requested length alone, because padding sets it whatever the text's own width
// is. A length that is not a literal gives -1.
TypeInfo padded(const TypedArgs& a) {
    return {'C', a.count(1), 0};
}
TypeInfo decimalsOfTheSettings(const TypedArgs&) {
    // Read when the call is compiled and then stored in the node's type, so a later change of the
    // setting does not alter an expression already compiled.
    return {'N', 10, rt::settings().decimals};
}

// The kind letters "L**" let any two results through, so this rule is what makes them agree. The
// error carries no position; parseCall catches it and adds the column.
TypeInfo iif(const TypedArgs& a) {
    const TypeInfo& t = a.type(1);
    const TypeInfo& f = a.type(2);
    if (!comparable(t.type, f.type)) {
        throw ExprError(std::string(a.name()) + " needs both results of the same type, not a " +
                        kindName(t.type) + " and a " + kindName(f.type));
    }
    if (isText(t.type)) {
        // The wider branch wins, so widths 3 and 8 give 8 and neither result is cut. One open
        // width makes the whole result open. The kind becomes C even when both branches are memos.
        const int w = a.width(1) >= 0 && a.width(2) >= 0 ? std::max(a.width(1), a.width(2)) : -1;
        return {'C', w, 0};
    }
    // Length and decimals are maximised separately: 5 with 2 decimals and 8 with 0 give 8 with 2.
    return {t.type, std::max(t.length, f.length), std::max(t.decimals, f.decimals)};
}

TypeInfo maxOrMin(const TypedArgs& a) {
    const TypeInfo& x = a.type(0);
    const TypeInfo& y = a.type(1);
    // MAX and MIN are declared with "**", so the parser's argument check accepts every kind and
    // this test does the narrowing. A number cannot be mixed with a date.
    if (x.type != y.type || (x.type != 'N' && x.type != 'D')) {
        throw ExprError(std::string(a.name()) + " needs two numbers or two dates, not a " +
                        kindName(x.type) + " and a " + kindName(y.type));
    }
    return {x.type, std::max(x.length, y.length), std::max(x.decimals, y.decimals)};
}

// Evaluation helpers.

void checkLength(int64_t n, const char* function) {
    // Callers check before they build, so an oversized request throws without the memory being
    // allocated. A length of exactly kMaxString still passes.
    if (n > kMaxString) {
        throw ExprError(std::string(function) + " would build a text longer than " +
                        std::to_string(kMaxString) + " bytes");
    }
}

// A negative length means an empty text. The clamp has to come before the cast, because a negative
// number turned into size_t would become an enormous length.
size_t lengthArg(const Value& v, const char* function) {
    const int64_t n = std::max<int64_t>(0, v.asInt());
    checkLength(n, function);
    return static_cast<size_t>(n);
}

// The returned reference may point into tmp, so the caller must keep tmp alive and unchanged for
// as long as it uses the text.
const std::string& text0(const Args& a, Value& tmp) {
    return a(0, tmp).asString();
}

// Evaluations of one argument: f applied to it as a text or as a date.
template <auto f>
Value ofText(const Args& a) {
    // f is a template argument, so each instance is a plain function that can sit in the constexpr
    // table, and a lambda without captures works as well as a named function.
    Value t0;
    return Value(f(text0(a, t0)));
}
template <auto f>
Value ofDate(const Args& a) {
    Value t0;
    return Value(f(a(0, t0).asDate()));
}

// Evaluations shared by two names.

Value iifCall(const Args& a) {
    Value t0;
    // Only the chosen result is asked for; this function never requests the other one.
    return a.value(a(0, t0).asLogical() ? 1 : 2);
}
Value pad(const Args& a, bool right) {
    // One temporary per argument: text may refer into t0 while the length and the fill are
    // fetched, so sharing a temporary could overwrite it.
    Value t0, t1, t2;
    const std::string& text = text0(a, t0);
    const size_t len = lengthArg(a(1, t1), right ? "PADR" : "PADL");
    char fill = ' ';
    if (a.size() > 2) {
        const std::string& f = a(2, t2).asString();
        // Only the first byte of the fill text counts, so "0x" fills with '0'. An empty fill text
        // keeps the blank, since it has no first byte to read.
        if (!f.empty()) fill = f[0];
    }
    return Value(right ? rt::padR(text, len, fill) : rt::padL(text, len, fill));
}
Value maxOrMin(const Args& a, bool max) {
    Value t0, t1;
    const Value& x = a(0, t0);
    const Value& y = a(1, t1);
    // One comparison serves both names. For 2 and 5 lessThan is true, so MAX picks y (5) and MIN
    // picks x (2); for 5 and 2 it is false and the picks swap. The result is returned by value, as
    // x and y may refer to the local temporaries.
    return max == rt::lessThan(x, y) ? y : x;
}

// parseCall reads argKinds by argument position, so the string needs at least maxArgs letters. The
// table and numeric flags each admit a function to one of the two function sets, and an entry may
// carry both. Entries that take no arguments leave the counts and kinds at their defaults.
constexpr Function kFunctions[] = {
    {.name = "UPPER",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "C",
     .table = true,
     .type = sameWidthText,
     .call = ofText<rt::upper>},
    {.name = "LOWER",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "C",
     .table = true,
     .type = sameWidthText,
     .call = ofText<rt::lower>},
    {.name = "DTOS",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "D",
     .table = true,
     .type = fixed<'C', 8, 0>,
     .call = ofDate<rt::dtos>},
    {.name = "DTOC",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "D",
     .table = true,
     .type = fixed<'C', -1, 0>,
     .call = ofDate<[](const rt::Date& d) { return rt::dtoc(d); }>},
    {.name = "CTOD",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "C",
     .table = true,
     .type = fixed<'D', 8, 0>,
     .call = ofText<[](std::string_view s) { return rt::ctod(s); }>},
    {.name = "STOD",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "C",
     .table = true,
     .type = fixed<'D', 8, 0>,
     .call = ofText<rt::stod>},
    {.name = "STR",
     .minArgs = 1,
     .maxArgs = 3,
     .argKinds = "NNN",
     .table = true,
     .type = str,
     .call =
         [](const Args& a) {
             Value t0, t1, t2;
             // -1 stands for an argument that was not given, for the width here and for the
             // decimals below.
             const int width = a.size() > 1 ? static_cast<int>(a(1, t1).asInt()) : -1;
             const int decimals = a.size() > 2 ? static_cast<int>(a(2, t2).asInt()) : -1;
             return Value(rt::str(a(0, t0), width, decimals));
         }},
    {.name = "STRZERO",
     .minArgs = 2,
     .maxArgs = 3,
     .argKinds = "NNN",
     .table = true,
     .type = str,
     .call =
         [](const Args& a) {
             Value t0, t1, t2;
             const int width = static_cast<int>(a(1, t1).asInt());
             // Omitted decimals mean 0 here, whereas STR passes -1 for them.
             const int decimals = a.size() > 2 ? static_cast<int>(a(2, t2).asInt()) : 0;
             return Value(rt::strZero(a(0, t0).asNumber(), width, decimals));
         }},
    {.name = "YEAR",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "D",
     .table = true,
     .type = fixed<'N', 4, 0>,
     .call = ofDate<[](const rt::Date& d) { return d.year(); }>},
    {.name = "MONTH",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "D",
     .table = true,
     .type = fixed<'N', 2, 0>,
     .call = ofDate<[](const rt::Date& d) { return d.month(); }>},
    {.name = "DAY",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "D",
     .table = true,
     .type = fixed<'N', 2, 0>,
     .call = ofDate<[](const rt::Date& d) { return d.day(); }>},
    {.name = "DOW",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "D",
     .table = true,
     .type = fixed<'N', 1, 0>,
     .call = ofDate<[](const rt::Date& d) { return d.dayOfWeek(); }>},
    {.name = "DATE",
     .table = true,
     .type = fixed<'D', 8, 0>,
     .call = [](const Args&) { return Value(rt::Date::today()); }},
    {.name = "IIF",
     .alias = "IF",
     .minArgs = 3,
     .maxArgs = 3,
     .argKinds = "L**",
     .table = true,
     .type = iif,
     .call = iifCall,
     .choosesArgument = true},
    {.name = "EMPTY",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "*",
     .table = true,
     .type = fixed<'L', 1, 0>,
     .call =
         [](const Args& a) {
             Value t0;
             return Value(rt::empty(a(0, t0)));
         }},
    {.name = "SUBSTR",
     .minArgs = 2,
     .maxArgs = 3,
     .argKinds = "CNN",
     .table = true,
     .type =
         [](const TypedArgs& a) {
             const int w = a.width(0);
             const std::optional<int64_t> start = a.constant(1);
             int rest = -1;  // what is left of the text from start on
             if (w >= 0 && start && *start >= 1) {
                 // Positions count from 1: width 10 and start 4 leave 10 - 4 + 1 = 7 bytes. A
                 // start beyond the end, such as 12, would give -1, which means unknown, so it is
                 // raised to 0.
                 rest = static_cast<int>(std::max<int64_t>(0, w - *start + 1));
             }
             if (a.size() == 2) return TypeInfo{'C', rest, 0};
             const int n = a.count(2);
             // With 7 bytes left, a length of 5 gives 5 and a length of 20 gives 7. When the rest
             // is unknown the literal length is used as it is, and without a literal length the
             // width stays open.
             return TypeInfo{'C', n >= 0 && rest >= 0 ? std::min(n, rest) : n, 0};
         },
     .call =
         [](const Args& a) {
             Value t0, t1, t2;
             const std::string& text = text0(a, t0);
             const int64_t start = a(1, t1).asInt();
             // -1 tells subStr that no length was given, so a negative length from the expression
             // is raised to 0 first and cannot pass for an omitted one.
             const int64_t len = a.size() > 2 ? std::max<int64_t>(0, a(2, t2).asInt()) : -1;
             return Value(rt::subStr(text, start, len));
         }},
    {.name = "LEFT",
     .minArgs = 2,
     .maxArgs = 2,
     .argKinds = "CN",
     .table = true,
     .type = leftOrRight,
     .call =
         [](const Args& a) {
             Value t0, t1;
             return Value(rt::left(text0(a, t0), a(1, t1).asInt()));
         }},
    {.name = "RIGHT",
     .minArgs = 2,
     .maxArgs = 2,
     .argKinds = "CN",
     .table = true,
     .type = leftOrRight,
     .call =
         [](const Args& a) {
             Value t0, t1;
             return Value(rt::right(text0(a, t0), a(1, t1).asInt()));
         }},
    {.name = "RTRIM",
     .alias = "TRIM",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "C",
     .table = true,
     .type = sameWidthText,
     .call = ofText<rt::rTrim>},
    {.name = "LTRIM",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "C",
     .table = true,
     .type = sameWidthText,
     .call = ofText<rt::lTrim>},
    {.name = "ALLTRIM",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "C",
     .table = true,
     .type = sameWidthText,
     .call = ofText<rt::allTrim>},
    {.name = "PADR",
     .minArgs = 2,
     .maxArgs = 3,
     .argKinds = "CNC",
     .table = true,
     .type = padded,
     .call = [](const Args& a) { return pad(a, true); }},
    {.name = "PADL",
     .minArgs = 2,
     .maxArgs = 3,
     .argKinds = "CNC",
     .table = true,
     .type = padded,
     .call = [](const Args& a) { return pad(a, false); }},
    {.name = "VAL",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "C",
     .table = true,
     .type = fixed<'N', 10, 0>,
     .call =
         [](const Args& a) {
             Value t0;
             const std::string& text = text0(a, t0);
             // The second argument says whether the number is whole, judged by the decimals found
             // in the text.
             return numberOf(rt::val(text), rt::valDecimals(text) == 0);
         }},
    {.name = "ABS",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "N",
     .table = true,
     .numeric = true,
     .type = likeFirst,
     .call =
         [](const Args& a) {
             Value t0;
             const Value& v = a(0, t0);
             // The smallest int64_t has no positive counterpart and negating it would overflow, so
             // that one value goes through the floating-point path. Other integers stay integers
             // and keep all their digits, which a double could lose above 2^53.
             if (v.isInteger() && v.asInt() != std::numeric_limits<int64_t>::min()) {
                 return Value(v.asInt() < 0 ? -v.asInt() : v.asInt());
             }
             return Value(std::fabs(v.asNumber()));
         }},
    {.name = "INT",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "N",
     .table = true,
     .numeric = true,
     .type =
         [](const TypedArgs& a) {
             // The decimals are dropped but the argument's full length is kept.
             return TypeInfo{'N', a.type(0).length, 0};
         },
     .call =
         [](const Args& a) {
             Value t0;
             // Truncates toward zero, so -2.7 gives -2 and not -3.
             return numberOf(std::trunc(a(0, t0).asNumber()), true);
         }},
    {.name = "ROUND",
     .minArgs = 2,
     .maxArgs = 2,
     .argKinds = "NN",
     .table = true,
     .numeric = true,
     .type =
         [](const TypedArgs& a) {
             const std::optional<int64_t> d = a.constant(1);
             // Negative decimals round left of the point and leave none to show, so the type gets
             // 0. If the decimals are not a literal, the first argument's own count is used
             // instead.
             return TypeInfo{'N', a.type(0).length,
                             d ? static_cast<int>(std::max<int64_t>(0, *d)) : a.type(0).decimals};
         },
     .call =
         [](const Args& a) {
             Value t0, t1;
             const int decimals = static_cast<int>(a(1, t1).asInt());
             // With 0 or fewer decimals the result has no fraction, and the flag tells numberOf
             // so.
             return numberOf(rt::round(a(0, t0).asNumber(), decimals), decimals <= 0);
         }},
    {.name = "MAX",
     .minArgs = 2,
     .maxArgs = 2,
     .argKinds = "**",
     .table = true,
     .numeric = true,
     .type = maxOrMin,
     .call = [](const Args& a) { return maxOrMin(a, true); }},
    {.name = "MIN",
     .minArgs = 2,
     .maxArgs = 2,
     .argKinds = "**",
     .table = true,
     .numeric = true,
     .type = maxOrMin,
     .call = [](const Args& a) { return maxOrMin(a, false); }},
    // dBASE's MOD: the result takes the divisor's sign, and a zero divisor gives the dividend
    // back.
    {.name = "MOD",
     .minArgs = 2,
     .maxArgs = 2,
     .argKinds = "NN",
     .table = true,
     .numeric = true,
     .type = likeFirst,
     .call =
         [](const Args& a) {
             Value t0, t1;
             const Value& x = a(0, t0);
             const Value& y = a(1, t1);
             // Tested before the division, so arithmetic never sees a zero divisor from here.
             if (y.asNumber() == 0) return x;
             const Value r = arithmetic(Op::Mod, x, y);
             // A remainder of -1 with divisor 3 has the wrong sign and becomes -1 + 3 = 2. The
             // test for zero matters with a negative divisor: without it an exact multiple, as in
             // MOD(6,-3), would give -3 instead of 0.
             if (r.asNumber() != 0 && (r.asNumber() < 0) != (y.asNumber() < 0)) {
                 return arithmetic(Op::Add, r, y);
             }
             return r;
         }},
    {.name = "LEN",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "C",
     .table = true,
     .type = fixed<'N', 10, 0>,
     .call =
         [](const Args& a) {
             Value t0;
             // Counts bytes, trailing blanks included, so a character stored in several bytes
             // counts several times.
             return Value(static_cast<int64_t>(text0(a, t0).size()));
         }},
    {.name = "AT",
     .minArgs = 2,
     .maxArgs = 2,
     .argKinds = "CC",
     .table = true,
     .type = fixed<'N', 10, 0>,
     .call =
         [](const Args& a) {
             Value t0, t1;
             return Value(static_cast<int64_t>(rt::at(text0(a, t0), a(1, t1).asString())));
         }},
    {.name = "SPACE",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "N",
     .table = true,
     .type =
         [](const TypedArgs& a) {
             return TypeInfo{'C', a.count(0), 0};
         },
     .call =
         [](const Args& a) {
             Value t0;
             // A negative count gives an empty text, and one above kMaxString throws before
             // anything is built.
             return Value(rt::space(lengthArg(a(0, t0), "SPACE")));
         }},
    {.name = "REPLICATE",
     .minArgs = 2,
     .maxArgs = 2,
     .argKinds = "CN",
     .table = true,
     .type =
         [](const TypedArgs& a) {
             const int n = a.count(1);
             return TypeInfo{'C', n >= 0 && a.width(0) >= 0 ? n * a.width(0) : -1, 0};
         },
     .call =
         [](const Args& a) {
             Value t0, t1;
             const std::string& text = text0(a, t0);
             const int64_t times = std::max<int64_t>(0, a(1, t1).asInt());
             if (!text.empty()) {
                 // A count above the limit is already too long for a text of at least one byte, so
                 // it is reported directly. That also avoids the multiplication, which could
                 // overflow for a huge count.
                 checkLength(times > kMaxString ? times : times * static_cast<int64_t>(text.size()),
                             "REPLICATE");
             }
             // Repeating an empty text gives an empty text whatever the count, so the count is
             // replaced by 0 and a huge one causes neither an error nor a long loop.
             return Value(rt::replicate(text, static_cast<size_t>(text.empty() ? 0 : times)));
         }},
    {.name = "CHR",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "N",
     .table = true,
     .type = fixed<'C', 1, 0>,
     .call =
         [](const Args& a) {
             Value t0;
             // Only the low 8 bits are used, so 321 gives the same byte as 65. Building the string
             // from a count and a character keeps a zero byte as a text of length 1.
             return Value(std::string(1, static_cast<char>(a(0, t0).asInt() & 0xFF)));
         }},
    {.name = "ASC",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "C",
     .table = true,
     .type = fixed<'N', 10, 0>,
     .call =
         [](const Args& a) {
             Value t0;
             const std::string& text = text0(a, t0);
             // The cast to unsigned char makes bytes from 0x80 up come out as 128 to 255 instead
             // of negative numbers where char is signed. An empty text gives 0.
             return Value(int64_t{text.empty() ? 0 : static_cast<unsigned char>(text[0])});
         }},
    {.name = "DELETED",
     .table = true,
     .type = fixed<'L', 1, 0>,
     .call = [](const Args& a) { return Value(a.scope().deleted()); }},
    {.name = "RECNO",
     .table = true,
     .type = fixed<'N', 10, 0>,
     .call = [](const Args& a) { return Value(a.scope().recNo()); }},
    {.name = "SQRT",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "N",
     .numeric = true,
     .type = decimalsOfTheSettings,
     .call =
         [](const Args& a) {
             Value t0;
             const double x = a(0, t0).asNumber();
             // A negative argument gives 0 instead of the NaN that std::sqrt would return.
             return Value(x < 0 ? 0.0 : std::sqrt(x));
         }},
    {.name = "EXP",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "N",
     .numeric = true,
     .type = decimalsOfTheSettings,
     .call =
         [](const Args& a) {
             Value t0;
             return Value(std::exp(a(0, t0).asNumber()));
         }},
    {.name = "LOG",
     .minArgs = 1,
     .maxArgs = 1,
     .argKinds = "N",
     .numeric = true,
     .type = decimalsOfTheSettings,
     .call =
         [](const Args& a) {
             Value t0;
             return Value(std::log(a(0, t0).asNumber()));
         }},
};

}  // namespace

// The comparison is exact, so the caller must pass the name in upper case, as parseCall does. The
// pointer refers to the static table and stays valid, which lets call nodes keep it; null means
// the name is unknown.
const Function* findFunction(std::string_view upperName) {
    for (const Function& f : kFunctions) {
        if (f.name == upperName || f.alias == upperName) return &f;
    }
    return nullptr;
}

}  // namespace rt::expr::detail
