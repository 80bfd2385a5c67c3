#pragma once
// The compiled form of an expression, shared by its three parts: the parser
// (expr_parse.cpp) builds and types the tree, the evaluator (expr_eval.cpp) walks it, and the
// function table (expr_functions.cpp) holds every rule of each callable function in one entry.
// Nothing outside the evaluator includes this header.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/runtime/expr.h"

namespace rt::expr {

namespace detail {
struct Function;
}

// A node of the compiled tree. Every node knows its result type at compile time, so type
// errors are found before anything runs and evaluation is a plain walk with no look-ups.
struct Expression::Node {
    enum class Op : uint8_t {
        Literal,
        Field,
        Neg,
        Add,
        Sub,
        Mul,
        Div,
        Mod,
        Pow,
        Concat,      // a + b on texts
        ConcatMove,  // a - b on texts: a's trailing blanks go after b
        DateAdd,     // date + days (the date is always the first operand)
        DateSub,     // date - days
        DateDiff,    // date - date
        Eq,
        ExactEq,
        Ne,
        Lt,
        Le,
        Gt,
        Ge,
        Contains,
        And,
        Or,
        Not,
        Call,
    };

    Op op = Op::Literal;
    const detail::Function* fn = nullptr;  // of a Call
    // For texts, length is the width an index key reserves; -1 while it cannot be told from
    // the declared widths and constants alone.
    TypeInfo type;
    int field = -1;
    int depth = 1;  // levels of the subtree
    Value constant;
    std::vector<std::unique_ptr<Node>> args;
};

namespace detail {

using Node = Expression::Node;
using Op = Node::Op;
using NodePtr = std::unique_ptr<Node>;

// The run time's longest string; a larger SPACE/REPLICATE/PAD is refused rather than letting
// an expression read from a file allocate without bound.
constexpr int64_t kMaxString = 65535;

inline bool isText(char t) {
    return t == 'C' || t == 'M';
}
// Texts compare with texts; numbers, dates and logicals each with their own kind.
inline bool comparable(char a, char b) {
    return (isText(a) && isText(b)) || (a == b && (a == 'N' || a == 'D' || a == 'L'));
}
// "text", "number", "date", "logical" or "value", for messages.
const char* kindName(char kind);

// Evaluation (expr_eval.cpp).
Value evalNode(const Node& n, const Scope& s);
// Literals are handed out by reference so comparisons with constants copy nothing; anything
// else is evaluated into tmp.
const Value& evalRef(const Node& n, const Scope& s, Value& tmp);
// The operators + - * / % ** on numbers: integers stay integers while they fit.
Value arithmetic(Op op, const Value& a, const Value& b);
// d as an integer when asked for and it fits one, else as a decimal.
Value numberOf(double d, bool integral);

// What a function's type rule sees: the arguments of the call, typed and not evaluated.
class TypedArgs {
  public:
    TypedArgs(std::string_view name, const std::vector<NodePtr>& args) : name_(name), args_(args) {}
    // The name as called, upper case ("IF" or "IIF"), for messages.
    std::string_view name() const { return name_; }
    size_t size() const { return args_.size(); }
    const TypeInfo& type(size_t i) const { return args_[i]->type; }
    // The declared width of a text argument; -1 for any other.
    int width(size_t i) const { return args_[i]->type.type == 'C' ? args_[i]->type.length : -1; }
    // A constant numeric argument; nothing when it depends on the data.
    std::optional<int64_t> constant(size_t i) const;
    // A constant count within 0..kMaxString; -1 when it depends on the data.
    int count(size_t i) const;

  private:
    std::string_view name_;
    const std::vector<NodePtr>& args_;
};

// What a function's evaluation sees: the arguments of the call, evaluated when asked for.
class Args {
  public:
    Args(const Node& call, const Scope& scope) : call_(call), scope_(scope) {}
    size_t size() const { return call_.args.size(); }
    // Argument i; a constant is handed out as it is, anything else is evaluated into tmp.
    const Value& operator()(size_t i, Value& tmp) const {
        return evalRef(*call_.args[i], scope_, tmp);
    }
    Value value(size_t i) const { return evalNode(*call_.args[i], scope_); }
    const Scope& scope() const { return scope_; }

  private:
    const Node& call_;
    const Scope& scope_;
};

// One function an expression may call, with all of its rules: how it is called, where it is
// allowed, what it returns and how wide, and what it computes. Argument kinds: C text (memo
// too), N number, D date, L logical, * anything.
struct Function {
    std::string_view name{};
    std::string_view alias{};  // another name of the same function ("IF" for "IIF")
    int minArgs = 0;
    int maxArgs = 0;
    std::string_view argKinds{};
    bool table = false;    // allowed in index keys and filters
    bool numeric = false;  // allowed in calculator formulas
    // The result type and the width it reserves in a key, from the arguments' types and
    // constant arguments. Throws ExprError (message without position) to refuse the types.
    TypeInfo (*type)(const TypedArgs&) = nullptr;
    Value (*call)(const Args&) = nullptr;
    // Returns argument 2 or 3 as chosen by argument 1 (IIF): a concatenation appends the chosen
    // argument directly.
    bool choosesArgument = false;
};

// The function of that upper-case name, or nullptr.
const Function* findFunction(std::string_view upperName);

}  // namespace detail
}  // namespace rt::expr
