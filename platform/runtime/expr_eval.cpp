// The evaluator of expressions: a walk of the typed tree (expr_tree.h) against a scope. The
// functions' own evaluations are in expr_functions.cpp.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "platform/runtime/date.h"
#include "platform/runtime/expr_tree.h"
#include "platform/runtime/strings.h"

namespace rt::expr {

namespace {

using namespace detail;

// Appends a text-valued node to out; a concatenation chain builds one string this way.
void appendText(const Node& n, const Scope& s, std::string& out) {
    // Every operand writes into the same out, so a chain such as A + B + C makes no intermediate
    // strings. Concat and ConcatMove must be handled here: evalNode sends both back to this
    // function, and letting them reach the fallback below would recurse without end.
    switch (n.op) {
        case Op::Literal:
            out += n.constant.asString();
            return;
        case Op::Concat:
            appendText(*n.args[0], s, out);
            appendText(*n.args[1], s, out);
            return;
        case Op::ConcatMove: {
            appendText(*n.args[0], s, out);
            // The blanks at the end of out are counted, cut off and put back after the right
            // operand. Starting from an empty out, "AB  " and "C" give kept = 1 and blanks = 4 - 2
            // = 2, so the result is "ABC  " and the total width is unchanged. With npos there is
            // no non-blank character, and the whole length counts as blanks.
            const size_t kept = out.find_last_not_of(' ');
            const size_t blanks = out.size() - (kept == std::string::npos ? 0 : kept + 1);
            out.resize(out.size() - blanks);
            appendText(*n.args[1], s, out);
            out.append(blanks, ' ');
            return;
        }
        case Op::Call:
            // Argument 0 is the condition, 1 the text when it is true and 2 the text otherwise.
            // Only the chosen branch is evaluated, straight into out.
            if (n.fn->choosesArgument) {
                const bool first = evalNode(*n.args[0], s).asLogical();
                appendText(*n.args[first ? 1 : 2], s, out);
                return;
            }
            break;
        default:
            break;
    }
    const Value v = evalNode(n, s);
    out += v.asString();
}

}  // namespace

namespace detail {

// Literals are handed out by reference so comparisons with constants copy nothing.
const Value& evalRef(const Node& n, const Scope& s, Value& tmp) {
    // The result refers either to the tree or to tmp, so tmp must outlive it, and two operands
    // held at once need separate temporaries.
    if (n.op == Op::Literal) return n.constant;
    tmp = evalNode(n, s);
    return tmp;
}

bool fitsInt(double d) {
    // The bounds lie just inside the int64_t range (about 9.223e18), which keeps the cast in
    // numberOf defined. NaN, infinities and fractions such as 2.5 are rejected.
    return std::isfinite(d) && d >= -9.2e18 && d <= 9.2e18 && d == std::trunc(d);
}

Value numberOf(double d, bool integral) {
    return integral && fitsInt(d) ? Value(static_cast<int64_t>(d)) : Value(d);
}

Value arithmetic(Op op, const Value& a, const Value& b) {
    // Two integers stay exact while the result fits. An overflow leaves the switch and is
    // recomputed in double below, as are Div and Pow, so 7 / 2 gives 3.5.
    if (a.isInteger() && b.isInteger()) {
        const int64_t x = a.asInt();
        const int64_t y = b.asInt();
        int64_t r = 0;
        switch (op) {
            case Op::Add:
                if (!__builtin_add_overflow(x, y, &r)) return Value(r);
                break;
            case Op::Sub:
                if (!__builtin_sub_overflow(x, y, &r)) return Value(r);
                break;
            case Op::Mul:
                if (!__builtin_mul_overflow(x, y, &r)) return Value(r);
                break;
            case Op::Mod:
                // Any integer modulo -1 is 0, but computing the smallest int64_t % -1 overflows,
                // so it is answered without dividing.
                if (y == 0 || y == -1) return Value(int64_t{0});
                return Value(x % y);
            default:
                break;
        }
    }
    const double x = a.asNumber();
    const double y = b.asNumber();
    switch (op) {
        case Op::Add:
            return Value(x + y);
        case Op::Sub:
            return Value(x - y);
        case Op::Mul:
            return Value(x * y);
        // Division by zero gives 0, as the run time's default error handler answers it.
        case Op::Div:
            return Value(y == 0 ? 0.0 : x / y);
        case Op::Mod:
            return Value(y == 0 ? 0.0 : std::fmod(x, y));
        case Op::Pow:
            return Value(std::pow(x, y));
        default:
            return Value(0.0);
    }
}

Value evalNode(const Node& n, const Scope& s) {
    switch (n.op) {
        case Op::Literal:
            return n.constant;
        case Op::Field:
            return s.fieldValue(n.field);
        case Op::Neg: {
            const Value v = evalNode(*n.args[0], s);
            // The smallest int64_t has no positive counterpart, so it is negated as a double.
            if (v.isInteger() && v.asInt() != std::numeric_limits<int64_t>::min()) {
                return Value(-v.asInt());
            }
            return Value(-v.asNumber());
        }
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
        case Op::Mod:
        case Op::Pow: {
            Value t0, t1;
            return arithmetic(n.op, evalRef(*n.args[0], s, t0), evalRef(*n.args[1], s, t1));
        }
        case Op::Concat:
        case Op::ConcatMove: {
            std::string out;
            // The inferred width only saves reallocations; a longer text still grows the string.
            if (n.type.length > 0) out.reserve(static_cast<size_t>(n.type.length));
            appendText(n, s, out);
            return Value(std::move(out));
        }
        case Op::DateAdd:
        case Op::DateSub: {
            Value t0, t1;
            const rt::Date d = evalRef(*n.args[0], s, t0).asDate();
            const int64_t days = evalRef(*n.args[1], s, t1).asInt();
            return Value(d.addDays(n.op == Op::DateAdd ? days : -days));
        }
        case Op::DateDiff: {
            Value t0, t1;
            const rt::Date a = evalRef(*n.args[0], s, t0).asDate();
            const rt::Date b = evalRef(*n.args[1], s, t1).asDate();
            // Widening the first day number makes the subtraction run in 64 bits.
            return Value(int64_t{a.julian()} - b.julian());
        }
        case Op::Eq:
        case Op::ExactEq:
        case Op::Ne:
        case Op::Lt:
        case Op::Le:
        case Op::Gt:
        case Op::Ge:
        case Op::Contains: {
            Value t0, t1;
            const Value& a = evalRef(*n.args[0], s, t0);
            const Value& b = evalRef(*n.args[1], s, t1);
            switch (n.op) {
                case Op::Eq:
                    return Value(rt::equals(a, b));
                case Op::ExactEq:
                    return Value(rt::exactlyEquals(a, b));
                case Op::Ne:
                    // Ne is the opposite of Eq, not of ExactEq.
                    return Value(!rt::equals(a, b));
                case Op::Lt:
                    return Value(rt::lessThan(a, b));
                case Op::Le:
                    return Value(rt::lessThan(a, b) || rt::equals(a, b));
                case Op::Gt:
                    // Gt negates both tests of Le, so exactly one of the two holds for any pair.
                    return Value(!rt::lessThan(a, b) && !rt::equals(a, b));
                case Op::Ge:
                    return Value(!rt::lessThan(a, b));
                default:
                    return Value(rt::at(a.asString(), b.asString()) > 0);
            }
        }
        case Op::And:
            // The right operand is skipped when the left is false, so an error it would raise does
            // not occur; Or does the same when the left is true.
            return Value(evalNode(*n.args[0], s).asLogical() &&
                         evalNode(*n.args[1], s).asLogical());
        case Op::Or:
            return Value(evalNode(*n.args[0], s).asLogical() ||
                         evalNode(*n.args[1], s).asLogical());
        case Op::Not:
            return Value(!evalNode(*n.args[0], s).asLogical());
        case Op::Call:
            return n.fn->call(Args(n, s));
    }
    return {};
}

}  // namespace detail

// These members are defined here because destroying the unique_ptr needs the complete Node, which
// the public header only declares.
Expression::Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;
Expression::~Expression() = default;

Value Expression::eval(const Scope& scope) const {
    // Needs a tree in root_; a moved-from Expression has none and must not be evaluated.
    return detail::evalNode(*root_, scope);
}

}  // namespace rt::expr
