/*
 * Turns the text of an xBase expression into a typed tree and evaluates it against a record.
 * Expression::compile copies the text, the Compiler cuts it into tokens first and then parses them
 * by recursive descent, and field names are resolved to indexes through the Scope. Wrong syntax,
 * unknown names and unfit types end the compile with an ExprError; evaluation can still raise one
 * for a text that grows too long. Expression::eval walks the finished tree with evalNode, which
 * hands calls to call() and concatenations to appendText. Eval's scope must number its fields as
 * compile's scope did.
 */
#include "platform/runtime/expr.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

#include "platform/runtime/date.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"

namespace rt::expr {

// A node of the compiled tree. Every node knows its result type at compile time, so type
// errors are found before anything runs and evaluation is a plain walk with no look-ups.
struct Expression::Node {
    // The lexer yields only the operations that have a symbol or a dotted word. parseAdditive
    // replaces Add and Sub by Concat, ConcatMove, DateAdd, DateSub or DateDiff once the operand
    // types are known, so evalNode picks the right work from op alone.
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
    // A function lives in four places: here, in kFunctions, in Compiler::callType for its result
    // type and in call() for its value. One without a case in the last two falls through to a
    // default-built type or Value.
    enum class Fn : uint8_t {
        Upper,
        Lower,
        Dtos,
        Dtoc,
        Ctod,
        Stod,
        Str,
        StrZero,
        Year,
        Month,
        Day,
        Dow,
        Date,
        Iif,
        Empty,
        SubStr,
        Left,
        Right,
        RTrim,
        LTrim,
        AllTrim,
        PadR,
        PadL,
        Val,
        Abs,
        Int,
        Round,
        Max,
        Min,
        Mod,
        Len,
        At,
        Space,
        Replicate,
        Chr,
        Asc,
        Deleted,
        RecNo,
        Sqrt,
        Exp,
        Log
    };

    Op op = Op::Literal;
    Fn fn = Fn::Upper;
    // For texts, length is the width an index key reserves; -1 while it cannot be told from
    // the declared widths and constants alone.
    TypeInfo type;
    int field = -1;
    int depth = 1;  // levels of the subtree
    Value constant;
    // Operands in the order written, except that days + date is stored with the date first. An Iif
    // call holds the condition, then the result for true, then the one for false.
    std::vector<std::unique_ptr<Node>> args;
};

namespace {

using Node = Expression::Node;
using Op = Node::Op;
using Fn = Node::Fn;
using NodePtr = std::unique_ptr<Node>;

// The run time's longest string; a larger SPACE/REPLICATE/PAD is refused rather than letting
// an expression read from a file allocate without bound.
constexpr int64_t kMaxString = 65535;

// Parsing and evaluation recurse, so nesting is bounded: a pathological text (thousands of
// parentheses, a chain of thousands of "+") is refused instead of exhausting the stack. Real
// keys, filters and formulas stay far below both.
constexpr int kMaxNesting = 256;     // parentheses, calls, signs and .NOT.s inside each other
constexpr int kMaxTreeDepth = 1000;  // levels of the compiled tree, long operator chains included

bool isText(char t) {
    return t == 'C' || t == 'M';
}

// Argument kinds: C text (memo too), N number, D date, L logical, * anything.
struct FunctionDef {
    std::string_view name;
    Fn fn;
    int minArgs;
    int maxArgs;
    // One letter for each argument up to maxArgs; parseCall indexes it by argument number, so a
    // text shorter than maxArgs would be read past its end.
    std::string_view argKinds;
    // table and numeric say which FunctionSet may call the function: parseCall tests table for
    // FunctionSet::Table and numeric otherwise. UPPER is open to the first only, SQRT to the
    // second only, ABS to both.
    bool table;
    bool numeric;
};

// Names stand in capitals because parseCall looks them up with the name already raised to upper
// case. Two names may share one Fn, as TRIM and RTRIM do. A '*' leaves the check of the argument
// to callType where it matters, as for MAX and both results of IIF.
constexpr FunctionDef kFunctions[] = {
    {"UPPER", Fn::Upper, 1, 1, "C", true, false},
    {"LOWER", Fn::Lower, 1, 1, "C", true, false},
    {"DTOS", Fn::Dtos, 1, 1, "D", true, false},
    {"DTOC", Fn::Dtoc, 1, 1, "D", true, false},
    {"CTOD", Fn::Ctod, 1, 1, "C", true, false},
    {"STOD", Fn::Stod, 1, 1, "C", true, false},
    {"STR", Fn::Str, 1, 3, "NNN", true, false},
    {"STRZERO", Fn::StrZero, 2, 3, "NNN", true, false},
    {"YEAR", Fn::Year, 1, 1, "D", true, false},
    {"MONTH", Fn::Month, 1, 1, "D", true, false},
    {"DAY", Fn::Day, 1, 1, "D", true, false},
    {"DOW", Fn::Dow, 1, 1, "D", true, false},
    {"DATE", Fn::Date, 0, 0, "", true, false},
    {"IF", Fn::Iif, 3, 3, "L**", true, false},
    {"IIF", Fn::Iif, 3, 3, "L**", true, false},
    {"EMPTY", Fn::Empty, 1, 1, "*", true, false},
    {"SUBSTR", Fn::SubStr, 2, 3, "CNN", true, false},
    {"LEFT", Fn::Left, 2, 2, "CN", true, false},
    {"RIGHT", Fn::Right, 2, 2, "CN", true, false},
    {"TRIM", Fn::RTrim, 1, 1, "C", true, false},
    {"RTRIM", Fn::RTrim, 1, 1, "C", true, false},
    {"LTRIM", Fn::LTrim, 1, 1, "C", true, false},
    {"ALLTRIM", Fn::AllTrim, 1, 1, "C", true, false},
    {"PADR", Fn::PadR, 2, 3, "CNC", true, false},
    {"PADL", Fn::PadL, 2, 3, "CNC", true, false},
    {"VAL", Fn::Val, 1, 1, "C", true, false},
    {"ABS", Fn::Abs, 1, 1, "N", true, true},
    {"INT", Fn::Int, 1, 1, "N", true, true},
    {"ROUND", Fn::Round, 2, 2, "NN", true, true},
    {"MAX", Fn::Max, 2, 2, "**", true, true},
    {"MIN", Fn::Min, 2, 2, "**", true, true},
    {"MOD", Fn::Mod, 2, 2, "NN", true, true},
    {"LEN", Fn::Len, 1, 1, "C", true, false},
    {"AT", Fn::At, 2, 2, "CC", true, false},
    {"SPACE", Fn::Space, 1, 1, "N", true, false},
    {"REPLICATE", Fn::Replicate, 2, 2, "CN", true, false},
    {"CHR", Fn::Chr, 1, 1, "N", true, false},
    {"ASC", Fn::Asc, 1, 1, "C", true, false},
    {"DELETED", Fn::Deleted, 0, 0, "", true, false},
    {"RECNO", Fn::RecNo, 0, 0, "", true, false},
    {"SQRT", Fn::Sqrt, 1, 1, "N", false, true},
    {"EXP", Fn::Exp, 1, 1, "N", false, true},
    {"LOG", Fn::Log, 1, 1, "N", false, true},
};

const FunctionDef* findFunction(std::string_view upperName) {
    for (const FunctionDef& f : kFunctions) {
        if (f.name == upperName) return &f;
    }
    return nullptr;
}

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

// ---------------------------------------------------------------------------------------------
// Lexer

// Operators are read straight into the node operation they build (a leading "-" is Sub,
// "!" and ".NOT." are Not).
enum class Tok { End, Name, Number, String, Logical, LParen, RParen, Comma, Arrow, Operator };

// text is a view into the text being compiled, quotes included, so a token must not outlive it;
// value holds a copy without the quotes.
struct Token {
    Tok kind = Tok::End;
    Op op = Op::Literal;  // of an Operator
    size_t pos = 0;
    std::string_view text;  // as written
    std::string value;      // string literal contents
    Value literal;          // number or logical literal
    int decimals = 0;       // decimals written in a number literal
};

// One compile from text to tree. tokenize fills tokens_ completely before the first parse method
// runs and nothing is added later, so the Token references that the parse methods hold across
// recursive calls stay valid. The text and the scope are only referred to and must outlive the
// run.
class Compiler {
  public:
    Compiler(std::string_view text, const Scope& scope, FunctionSet set)
        : text_(text), scope_(scope), set_(set) {}

    NodePtr run() {
        tokenize();
        NodePtr root = parseOr();
        // parseOr stops at the first token it has no use for, so whatever is left besides End is
        // an error: "a b" stops at b. A stray ')' gets a message of its own.
        if (peek().kind == Tok::RParen) fail(peek().pos, "unbalanced ')'");
        if (peek().kind != Tok::End) {
            fail(peek().pos,
                 "unexpected '" + std::string(peek().text) + "' after the end of the expression");
        }
        return root;
    }

  private:
    [[noreturn]] void fail(size_t pos, const std::string& message) const {
        throw ExprError(message + " at column " + std::to_string(pos + 1) + " of expression \"" +
                        std::string(text_) + "\"");
    }

    static bool isNameStart(char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    }
    static bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }
    static bool isDigitChar(char c) { return c >= '0' && c <= '9'; }

    void add(Tok kind, size_t pos, size_t len) {
        Token t;
        t.kind = kind;
        t.pos = pos;
        t.text = text_.substr(pos, len);
        tokens_.push_back(std::move(t));
    }

    void addOperator(Op op, size_t pos, size_t len) {
        add(Tok::Operator, pos, len);
        tokens_.back().op = op;
    }

    void tokenize() {
        size_t i = 0;
        const size_t n = text_.size();
        while (i < n) {
            // Each branch moves i past what it read, or fails. A number is tried before a dotted
            // word, so ".5" is a number while ".T." goes to lexDotted.
            const char c = text_[i];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++i;
            } else if (isDigitChar(c) || (c == '.' && i + 1 < n && isDigitChar(text_[i + 1]))) {
                lexNumber(i);
            } else if (c == '.') {
                lexDotted(i);
            } else if (isNameStart(c)) {
                size_t j = i;
                while (j < n && isNameChar(text_[j]))
                    ++j;
                add(Tok::Name, i, j - i);
                i = j;
            } else if (c == '\'' || c == '"' || c == '[') {
                // A text runs to the first matching delimiter; there is no escape, so a text with
                // an apostrophe has to stand in double quotes or brackets. A '[' opens a text,
                // since the grammar has no subscripts.
                const char close = c == '[' ? ']' : c;
                const size_t end = text_.find(close, i + 1);
                if (end == std::string_view::npos) fail(i, "unterminated string");
                add(Tok::String, i, end + 1 - i);
                tokens_.back().value = std::string(text_.substr(i + 1, end - i - 1));
                i = end + 1;
            } else {
                lexOperator(i);
            }
        }
        // The closing End token lets peek read without a bounds check: parsing fails or returns
        // before anything beyond it is looked at.
        add(Tok::End, n, 0);
    }

    void lexNumber(size_t& i) {
        size_t j = i;
        while (j < text_.size() && isDigitChar(text_[j]))
            ++j;
        int decimals = 0;
        // A dot belongs to the number only when a digit follows: "5.AND." is 5 then .AND.
        if (j + 1 < text_.size() && text_[j] == '.' && isDigitChar(text_[j + 1])) {
            const size_t start = ++j;
            while (j < text_.size() && isDigitChar(text_[j]))
                ++j;
            decimals = static_cast<int>(j - start);
        }
        const std::string_view digits = text_.substr(i, j - i);
        add(Tok::Number, i, j - i);
        Token& t = tokens_.back();
        t.decimals = decimals;
        int64_t whole = 0;
        // A whole number that fits 64 bits becomes an integer Value. One with decimals, or too
        // large such as 9223372036854775808, is read again as a double; 5.0 is thus a double and 5
        // an integer.
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
        if (decimals == 0 && ec == std::errc() && ptr == digits.data() + digits.size()) {
            t.literal = Value(whole);
        } else {
            double d = 0;
            std::from_chars(digits.data(), digits.data() + digits.size(), d);
            t.literal = Value(d);
        }
        i = j;
    }

    // .T. .F. .Y. .N. .AND. .OR. .NOT., in any case.
    void lexDotted(size_t& i) {
        size_t j = i + 1;
        while (j < text_.size() && isNameStart(text_[j]))
            ++j;
        if (j >= text_.size() || text_[j] != '.' || j == i + 1) fail(i, "unexpected '.'");
        const std::string word = rt::upper(text_.substr(i + 1, j - i - 1));
        const size_t len = j + 1 - i;
        if (word == "T" || word == "Y" || word == "F" || word == "N") {
            add(Tok::Logical, i, len);
            tokens_.back().literal = Value(word == "T" || word == "Y");
        } else if (word == "AND") {
            addOperator(Op::And, i, len);
        } else if (word == "OR") {
            addOperator(Op::Or, i, len);
        } else if (word == "NOT") {
            addOperator(Op::Not, i, len);
        } else {
            fail(i, "unknown operator '." + word + ".'");
        }
        i = j + 1;
    }

    void lexOperator(size_t& i) {
        // Two-character symbols first, so "<=" is not read as "<" then "=".
        static constexpr std::pair<std::string_view, Tok> kPunctuation[] = {
            {"->", Tok::Arrow}, {"(", Tok::LParen}, {")", Tok::RParen}, {",", Tok::Comma}};
        static constexpr std::pair<std::string_view, Op> kOperators[] = {
            {"**", Op::Pow},     {"==", Op::ExactEq}, {"!=", Op::Ne}, {"<>", Op::Ne},
            {"<=", Op::Le},      {">=", Op::Ge},      {"+", Op::Add}, {"-", Op::Sub},
            {"*", Op::Mul},      {"^", Op::Pow},      {"/", Op::Div}, {"%", Op::Mod},
            {"$", Op::Contains}, {"#", Op::Ne},       {"=", Op::Eq},  {"!", Op::Not},
            {"<", Op::Lt},       {">", Op::Gt},
        };
        const std::string_view rest = text_.substr(i);
        // Punctuation goes first, so "->" becomes an Arrow before the "-" of kOperators can match.
        // In both tables the first entry that fits wins.
        for (const auto& [symbol, kind] : kPunctuation) {
            if (rest.starts_with(symbol)) {
                add(kind, i, symbol.size());
                i += symbol.size();
                return;
            }
        }
        for (const auto& [symbol, op] : kOperators) {
            if (rest.starts_with(symbol)) {
                addOperator(op, i, symbol.size());
                i += symbol.size();
                return;
            }
        }
        if (rest.starts_with("&")) fail(i, "macro substitution (&) is not allowed");
        if (rest.starts_with(":=")) fail(i, "assignment is not allowed");
        fail(i, "unexpected character '" + std::string(1, rest[0]) + "'");
    }

    // -----------------------------------------------------------------------------------------
    // Parser. Precedence, loosest first: .OR., .AND., .NOT., comparisons, + -, * / %, ** ^,
    // unary signs (which bind tighter than ** as in the xBase languages).

    const Token& peek() const { return tokens_[pos_]; }
    const Token& take() { return tokens_[pos_++]; }
    // The operation of the next token when it is one of ops.
    std::optional<Op> peekOp(std::initializer_list<Op> ops) const {
        if (peek().kind != Tok::Operator) return std::nullopt;
        for (Op op : ops) {
            if (peek().op == op) return op;
        }
        return std::nullopt;
    }
    bool accept(Tok kind) {
        if (peek().kind != kind) return false;
        ++pos_;
        return true;
    }

    static NodePtr make(Op op, TypeInfo type) {
        auto node = std::make_unique<Node>();
        node->op = op;
        node->type = type;
        return node;
    }
    // Adds an operand and keeps depth one more than the deepest child. A literal has depth 1 and
    // 1+1 depth 2, and since chains lean to the left, 1000 terms reach the limit of 1000 levels
    // and 1001 fail. The loops that read chains do not nest, so kMaxNesting alone would not stop
    // them.
    void attach(const Token& at, Node& node, NodePtr child) {
        node.depth = std::max(node.depth, child->depth + 1);
        if (node.depth > kMaxTreeDepth)
            fail(at.pos, "expression is too complex (more than " + std::to_string(kMaxTreeDepth) +
                             " levels of operators)");
        node.args.push_back(std::move(child));
    }
    NodePtr binary(const Token& at, Op op, TypeInfo type, NodePtr a, NodePtr b) {
        NodePtr node = make(op, type);
        attach(at, *node, std::move(a));
        attach(at, *node, std::move(b));
        return node;
    }

    // Counts one level of recursive parsing for as long as it lives.
    class Nesting {
      public:
        // Levels are opened by parseOr, .NOT. and unary signs. The outermost parseOr takes the
        // first one, so 255 nested parentheses pass and 256 fail. When this constructor throws,
        // the destructor does not run and the count stays raised, but the same exception ends the
        // whole compile.
        Nesting(Compiler& compiler, const Token& at) : compiler_(compiler) {
            if (++compiler_.nesting_ > kMaxNesting)
                compiler_.fail(at.pos, "expression is nested too deeply (more than " +
                                           std::to_string(kMaxNesting) + " levels)");
        }
        ~Nesting() { --compiler_.nesting_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

      private:
        Compiler& compiler_;
    };

    [[noreturn]] void mismatch(const Token& op, const Node& a, const Node& b) const {
        fail(op.pos, "cannot apply '" + std::string(op.text) + "' to a " + kindName(a.type.type) +
                         " and a " + kindName(b.type.type));
    }

    void requireLogical(const Token& op, const Node& a) const {
        if (a.type.type != 'L') {
            fail(op.pos,
                 "'" + std::string(op.text) + "' needs a logical, not a " + kindName(a.type.type));
        }
    }

    // .OR. and .AND.: left-associative chains of logicals over the next tighter level.
    NodePtr parseLogical(Op op, NodePtr (Compiler::*operand)()) {
        // operand is the parser of the next tighter level. Both sides are parsed and checked here
        // even though evaluation may skip the right one, so a wrong name there is found at compile
        // time.
        NodePtr left = (this->*operand)();
        while (peekOp({op})) {
            const Token& tok = take();
            NodePtr right = (this->*operand)();
            requireLogical(tok, *left);
            requireLogical(tok, *right);
            left = binary(tok, op, {'L', 1, 0}, std::move(left), std::move(right));
        }
        return left;
    }
    NodePtr parseOr() {
        const Nesting level(*this, peek());
        return parseLogical(Op::Or, &Compiler::parseAnd);
    }
    NodePtr parseAnd() { return parseLogical(Op::And, &Compiler::parseNot); }

    NodePtr parseNot() {
        if (!peekOp({Op::Not})) return parseComparison();
        const Token& op = take();
        const Nesting level(*this, op);
        // Recursing into parseNot allows a double .NOT.; since parseNot falls back to
        // parseComparison, ".NOT. a = b" negates the whole comparison. The levels below do not
        // know .NOT., so "a = .NOT. b" is an error without parentheses.
        NodePtr operand = parseNot();
        requireLogical(op, *operand);
        NodePtr node = make(Op::Not, {'L', 1, 0});
        attach(op, *node, std::move(operand));
        return node;
    }

    static bool comparable(char a, char b) {
        return (isText(a) && isText(b)) || (a == b && (a == 'N' || a == 'D' || a == 'L'));
    }

    // Comparisons chain from the left: "a = b = c" compares the logical result of a = b with c, so
    // c must be a logical. Types are settled here, which spares evalNode a check of its operands.
    NodePtr parseComparison() {
        NodePtr left = parseAdditive();
        while (const std::optional<Op> op = peekOp(
                   {Op::Eq, Op::ExactEq, Op::Ne, Op::Lt, Op::Le, Op::Gt, Op::Ge, Op::Contains})) {
            const Token& tok = take();
            NodePtr right = parseAdditive();
            const char a = left->type.type;
            const char b = right->type.type;
            const bool ok = *op == Op::Contains ? isText(a) && isText(b) : comparable(a, b);
            if (!ok) mismatch(tok, *left, *right);
            left = binary(tok, *op, {'L', 1, 0}, std::move(left), std::move(right));
        }
        return left;
    }

    // Width and decimals are taken separately: 8 wide with 2 decimals and 5 wide with 3 give 8 and
    // 3.
    static TypeInfo numericSum(const TypeInfo& a, const TypeInfo& b) {
        return {'N', std::max(a.length, b.length), std::max(a.decimals, b.decimals)};
    }

    NodePtr parseAdditive() {
        NodePtr left = parseMultiplicative();
        while (peekOp({Op::Add, Op::Sub})) {
            const Token& tok = take();
            const bool plus = tok.op == Op::Add;
            NodePtr right = parseMultiplicative();
            // Copies, because left and right are moved into the same binary call that takes the
            // result type, and the order in which arguments are evaluated is not fixed.
            const TypeInfo a = left->type;
            const TypeInfo b = right->type;
            if (a.type == 'N' && b.type == 'N') {
                left = binary(tok, plus ? Op::Add : Op::Sub, numericSum(a, b), std::move(left),
                              std::move(right));
            } else if (isText(a.type) && isText(b.type)) {
                // ConcatMove shifts blanks without dropping them, so both forms are as wide as the
                // two texts together: 10 and 5 give 15. One operand of unknown width, such as a
                // memo, makes the sum unknown.
                const int width = a.length >= 0 && b.length >= 0 ? a.length + b.length : -1;
                left = binary(tok, plus ? Op::Concat : Op::ConcatMove, {'C', width, 0},
                              std::move(left), std::move(right));
            } else if (a.type == 'D' && b.type == 'N') {
                left = binary(tok, plus ? Op::DateAdd : Op::DateSub, {'D', 8, 0}, std::move(left),
                              std::move(right));
            } else if (plus && a.type == 'N' && b.type == 'D') {
                // Swaps the operands: evalNode expects the date first, so 30 + date and date + 30
                // build the same tree.
                left = binary(tok, Op::DateAdd, {'D', 8, 0}, std::move(right), std::move(left));
            } else if (!plus && a.type == 'D' && b.type == 'D') {
                left = binary(tok, Op::DateDiff, {'N', 10, 0}, std::move(left), std::move(right));
            } else {
                mismatch(tok, *left, *right);
            }
        }
        return left;
    }

    NodePtr parseMultiplicative() {
        NodePtr left = parsePower();
        while (const std::optional<Op> op = peekOp({Op::Mul, Op::Div, Op::Mod})) {
            const Token& tok = take();
            NodePtr right = parsePower();
            if (left->type.type != 'N' || right->type.type != 'N') mismatch(tok, *left, *right);
            TypeInfo type = numericSum(left->type, right->type);
            // A product can have as many decimals as both factors together, 2 and 3 making 5.
            // Division and remainder keep the larger count.
            if (*op == Op::Mul) type.decimals = left->type.decimals + right->type.decimals;
            left = binary(tok, *op, type, std::move(left), std::move(right));
        }
        return left;
    }

    NodePtr parsePower() {
        NodePtr left = parseUnary();
        // Left-associative, so 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64. Operands come from parseUnary, so a
        // sign belongs to its number first: -2 ^ 2 is 4.
        while (peekOp({Op::Pow})) {
            const Token& tok = take();
            NodePtr right = parseUnary();
            if (left->type.type != 'N' || right->type.type != 'N') mismatch(tok, *left, *right);
            const TypeInfo type = numericSum(left->type, right->type);
            left = binary(tok, Op::Pow, type, std::move(left), std::move(right));
        }
        return left;
    }

    NodePtr parseUnary() {
        if (!peekOp({Op::Add, Op::Sub})) return parsePrimary();
        const Token& tok = take();
        const Nesting level(*this, tok);
        NodePtr operand = parseUnary();
        if (operand->type.type != 'N') {
            fail(tok.pos, "'" + std::string(tok.text) + "' needs a number, not a " +
                              kindName(operand->type.type));
        }
        if (tok.op == Op::Add) return operand;
        // A negative literal stays a constant, so constant arguments (SUBSTR(s,-3)) stay visible.
        if (operand->op == Op::Literal) {
            const Value& v = operand->constant;
            operand->constant = v.isInteger() ? Value(-v.asInt()) : Value(-v.asNumber());
            return operand;
        }
        const TypeInfo type = operand->type;
        NodePtr node = make(Op::Neg, type);
        attach(tok, *node, std::move(operand));
        return node;
    }

    NodePtr parsePrimary() {
        const Token& tok = take();
        switch (tok.kind) {
            case Tok::Number: {
                NodePtr node =
                    make(Op::Literal, {'N', static_cast<int>(tok.text.size()), tok.decimals});
                node->constant = tok.literal;
                return node;
            }
            case Tok::String: {
                NodePtr node = make(Op::Literal, {'C', static_cast<int>(tok.value.size()), 0});
                node->constant = Value(tok.value);
                return node;
            }
            case Tok::Logical: {
                NodePtr node = make(Op::Literal, {'L', 1, 0});
                node->constant = tok.literal;
                return node;
            }
            case Tok::LParen: {
                NodePtr inner = parseOr();
                if (!accept(Tok::RParen)) {
                    fail(peek().pos, peek().kind == Tok::End ? "missing ')'"
                                                             : "expected ')' before '" +
                                                                   std::string(peek().text) + "'");
                }
                return inner;
            }
            case Tok::Name:
                // A parenthesis is what makes a name a function, so a field that shares a
                // function's name can still be read.
                if (peek().kind == Tok::LParen) return parseCall(tok);
                if (accept(Tok::Arrow)) {
                    // The alias names the work area the scope already is.
                    if (peek().kind != Tok::Name) {
                        fail(peek().pos, "expected a field name after '->'");
                    }
                    // The name before the arrow is not compared with anything, so any alias leads
                    // to a field of this scope.
                    return field(take());
                }
                return field(tok);
            case Tok::End:
                fail(tok.pos, "unexpected end of expression");
            default:
                fail(tok.pos, "unexpected '" + std::string(tok.text) + "'");
        }
    }

    NodePtr field(const Token& tok) {
        const std::string name = rt::upper(tok.text);
        const std::optional<int> index = scope_.fieldIndex(name);
        if (!index) fail(tok.pos, "unknown field " + name);
        TypeInfo type = scope_.fieldType(*index);
        switch (type.type) {
            case 'C':
            case 'N':
            case 'D':
            case 'L':
                break;
            case 'M':
                type.length = -1;  // a memo's text has no fixed width
                break;
            case 'F':
            case 'I':
            case 'Y':
            case 'B':
                type.type = 'N';
                break;
            default:
                fail(tok.pos, "field " + name + " has a type that expressions cannot use");
        }
        NodePtr node = make(Op::Field, type);
        node->field = *index;
        return node;
    }

    // The order of checks matters: the count is tested before the kinds, as argKinds has no letter
    // beyond maxArgs, and callType comes last, since it reads arguments it takes to be present.
    // parsePrimary has already seen the '(' that take() skips.
    NodePtr parseCall(const Token& nameTok) {
        const std::string name = rt::upper(nameTok.text);
        const FunctionDef* def = findFunction(name);
        if (!def) fail(nameTok.pos, "unknown function " + name);
        if (!(set_ == FunctionSet::Table ? def->table : def->numeric)) {
            fail(nameTok.pos, "function " + name + " is not allowed here");
        }
        take();  // (
        NodePtr node = make(Op::Call, {});
        node->fn = def->fn;
        if (!accept(Tok::RParen)) {
            do {
                attach(nameTok, *node, parseOr());
            } while (accept(Tok::Comma));
            if (!accept(Tok::RParen)) {
                fail(peek().pos, peek().kind == Tok::End ? "missing ')'"
                                                         : "expected ')' or ',' before '" +
                                                               std::string(peek().text) + "'");
            }
        }
        const int count = static_cast<int>(node->args.size());
        if (count < def->minArgs || count > def->maxArgs) {
            const std::string expected =
                def->minArgs == def->maxArgs
                    ? std::to_string(def->minArgs)
                    : std::to_string(def->minArgs) + " to " + std::to_string(def->maxArgs);
            fail(nameTok.pos,
                 name + " takes " + expected + " argument(s), not " + std::to_string(count));
        }
        for (int i = 0; i < count; ++i) {
            const char want = def->argKinds[i];
            const char have = node->args[i]->type.type;
            const bool ok = want == '*' || (want == 'C' ? isText(have) : have == want);
            if (!ok) {
                fail(nameTok.pos, name + " needs a " + kindName(want) + " as argument " +
                                      std::to_string(i + 1) + ", not a " + kindName(have));
            }
        }
        node->type = callType(nameTok, name, *node);
        return node;
    }

    static std::optional<int64_t> constInt(const Node& n) {
        // Only a literal counts as constant, a signed one included since parseUnary folds the sign
        // in; 2 + 3 is not worked out.
        if (n.op != Op::Literal || !n.constant.isNumeric()) return std::nullopt;
        return n.constant.asInt();
    }

    // The width a call reserves in a key, from the declared widths and constant arguments;
    // -1 when that depends on the data.
    TypeInfo callType(const Token& nameTok, const std::string& name, const Node& call) const {
        const auto& a = call.args;
        // Width of a text argument, or -1 for a memo or a non-text. i must be below the argument
        // count, so cases with optional arguments test the size first.
        auto width = [&](size_t i) { return a[i]->type.type == 'C' ? a[i]->type.length : -1; };
        auto count = [&](size_t i) -> int {
            const std::optional<int64_t> n = constInt(*a[i]);
            if (!n) return -1;
            // Clamped so that the value fits an int and a negative constant reserves nothing.
            return static_cast<int>(std::clamp<int64_t>(*n, 0, kMaxString));
        };
        switch (call.fn) {
            case Fn::Upper:
            case Fn::Lower:
            case Fn::RTrim:
            case Fn::LTrim:
            case Fn::AllTrim:
                // Trimmed keys keep the declared width; the index pads them.
                return {'C', width(0), 0};
            case Fn::Dtos:
                return {'C', 8, 0};
            case Fn::Dtoc:
                // The width follows the century setting; -1 leaves it to compile to measure.
                return {'C', -1, 0};
            case Fn::Ctod:
            case Fn::Stod:
            case Fn::Date:
                return {'D', 8, 0};
            case Fn::Str:
            case Fn::StrZero:
                return {'C', a.size() == 1 ? -1 : count(1), 0};
            case Fn::Year:
                return {'N', 4, 0};
            case Fn::Month:
            case Fn::Day:
                return {'N', 2, 0};
            case Fn::Dow:
                return {'N', 1, 0};
            case Fn::Iif: {
                const TypeInfo& t = a[1]->type;
                const TypeInfo& f = a[2]->type;
                if (!comparable(t.type, f.type)) {
                    fail(nameTok.pos, name + " needs both results of the same type, not a " +
                                          kindName(t.type) + " and a " + kindName(f.type));
                }
                if (isText(t.type)) {
                    // The key must hold either result, so the longer one counts: "A" and "ABC"
                    // reserve 3.
                    const int w =
                        width(1) >= 0 && width(2) >= 0 ? std::max(width(1), width(2)) : -1;
                    return {'C', w, 0};
                }
                return {t.type, std::max(t.length, f.length), std::max(t.decimals, f.decimals)};
            }
            case Fn::Empty:
            case Fn::Deleted:
                return {'L', 1, 0};
            case Fn::SubStr: {
                const int w = width(0);
                const std::optional<int64_t> start = constInt(*a[1]);
                int rest = -1;  // what is left of the text from start on
                if (w >= 0 && start && *start >= 1) {
                    // A text of 10 from position 4 leaves 10 - 4 + 1 = 7 bytes; a third argument
                    // of 5 narrows that to 5, while 9 leaves 7. A start past the end gives 0. When
                    // the start is not constant or lies below 1, rest stays -1 and the third
                    // argument alone sets the width.
                    rest = static_cast<int>(std::max<int64_t>(0, w - *start + 1));
                }
                if (a.size() == 2) return {'C', rest, 0};
                const int n = count(2);
                return {'C', n >= 0 && rest >= 0 ? std::min(n, rest) : n, 0};
            }
            case Fn::Left:
            case Fn::Right: {
                const int n = count(1);
                // The result cannot be longer than its source: LEFT of 20 on a text of 8 reserves
                // 8. With a source of unknown width the constant count stands alone.
                return {'C', n >= 0 && width(0) >= 0 ? std::min(n, width(0)) : n, 0};
            }
            case Fn::PadR:
            case Fn::PadL:
                return {'C', count(1), 0};
            case Fn::Space:
                return {'C', count(0), 0};
            case Fn::Replicate: {
                const int n = count(1);
                return {'C', n >= 0 && width(0) >= 0 ? n * width(0) : -1, 0};
            }
            case Fn::Chr:
                return {'C', 1, 0};
            case Fn::Val:
            case Fn::Len:
            case Fn::At:
            case Fn::Asc:
            case Fn::RecNo:
                return {'N', 10, 0};
            case Fn::Abs:
            case Fn::Mod:
                return a[0]->type;
            case Fn::Int:
                return {'N', a[0]->type.length, 0};
            case Fn::Round: {
                // Rounding to tens or hundreds, with a negative second argument, leaves no
                // decimals, so the count is held at 0 or more.
                const std::optional<int64_t> d = constInt(*a[1]);
                return {'N', a[0]->type.length,
                        d ? static_cast<int>(std::max<int64_t>(0, *d)) : a[0]->type.decimals};
            }
            case Fn::Max:
            case Fn::Min: {
                const TypeInfo& x = a[0]->type;
                const TypeInfo& y = a[1]->type;
                // kFunctions lets MAX and MIN take anything, so this is where two dates or two
                // numbers are demanded.
                if (x.type != y.type || (x.type != 'N' && x.type != 'D')) {
                    fail(nameTok.pos, name + " needs two numbers or two dates, not a " +
                                          kindName(x.type) + " and a " + kindName(y.type));
                }
                return {x.type, std::max(x.length, y.length), std::max(x.decimals, y.decimals)};
            }
            case Fn::Sqrt:
            case Fn::Exp:
            case Fn::Log:
                // The decimals setting is read now and stays in the tree; a later change does not
                // reach the type of an expression already compiled.
                return {'N', 10, rt::settings().decimals};
        }
        return {};
    }

    std::string_view text_;
    const Scope& scope_;
    FunctionSet set_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    int nesting_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Evaluation

Value evalNode(const Node& n, const Scope& s);

// Literals are handed out by reference so comparisons with constants copy nothing.
const Value& evalRef(const Node& n, const Scope& s, Value& tmp) {
    // The reference points into the tree or at tmp, so tmp has to outlive its use, and two
    // operands need a tmp each or the second would overwrite the first.
    if (n.op == Op::Literal) return n.constant;
    tmp = evalNode(n, s);
    return tmp;
}

// Appends a text-valued node to out; a concatenation chain builds one string this way.
void appendText(const Node& n, const Scope& s, std::string& out) {
    // Literals, concatenations and the chosen result of an IIF are added to out directly; the rest
    // is evaluated to a Value at the end and copied in. evalNode sends both kinds of concatenation
    // back to this function, so they must be handled here or the two would call each other without
    // end.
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
            const size_t kept = out.find_last_not_of(' ');
            const size_t blanks = out.size() - (kept == std::string::npos ? 0 : kept + 1);
            out.resize(out.size() - blanks);
            appendText(*n.args[1], s, out);
            out.append(blanks, ' ');
            return;
        }
        case Op::Call:
            if (n.fn == Fn::Iif) {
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

bool fitsInt(double d) {
    // The bounds lie just inside the 64-bit range, which ends near 9.223e18, since converting a
    // double beyond it is undefined. NaN and infinity are turned away by isfinite.
    return std::isfinite(d) && d >= -9.2e18 && d <= 9.2e18 && d == std::trunc(d);
}

Value numberOf(double d, bool integral) {
    return integral && fitsInt(d) ? Value(static_cast<int64_t>(d)) : Value(d);
}

Value arithmetic(Op op, const Value& a, const Value& b) {
    // Two integers stay exact for as long as the result fits 64 bits; on overflow the case breaks
    // out and the sum, difference or product is formed again in doubles. Div and Pow take the
    // double path from the start, so 7 / 2 is 3.5.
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
                // A divisor of -1 leaves no remainder, and answering it here avoids the smallest
                // integer % -1, which overflows in C++. The result otherwise takes the sign of the
                // dividend, -7 % 3 being -1, unlike the MOD function below.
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

void checkLength(int64_t n, const char* function) {
    if (n > kMaxString) {
        throw ExprError(std::string(function) + " would build a text longer than " +
                        std::to_string(kMaxString) + " bytes");
    }
}

size_t lengthArg(const Value& v, const char* function) {
    // A negative length counts as 0; the cast would otherwise turn it into a huge one.
    const int64_t n = std::max<int64_t>(0, v.asInt());
    checkLength(n, function);
    return static_cast<size_t>(n);
}

Value call(const Node& n, const Scope& s) {
    Value t0;
    // Arguments are evaluated as a case asks for them, not beforehand. t0 serves the first one,
    // and cases with more declare t1 and t2, because a shared Value would be overwritten while
    // still referred to. parseCall has checked count and kinds, so the cases below do not test
    // them again.
    auto arg = [&](size_t i, Value& tmp) -> const Value& { return evalRef(*n.args[i], s, tmp); };
    switch (n.fn) {
        case Fn::Upper:
            return Value(rt::upper(arg(0, t0).asString()));
        case Fn::Lower:
            return Value(rt::lower(arg(0, t0).asString()));
        case Fn::Dtos:
            return Value(rt::dtos(arg(0, t0).asDate()));
        case Fn::Dtoc:
            return Value(rt::dtoc(arg(0, t0).asDate()));
        case Fn::Ctod:
            return Value(rt::ctod(arg(0, t0).asString()));
        case Fn::Stod:
            return Value(rt::stod(arg(0, t0).asString()));
        case Fn::Str: {
            Value t1, t2;
            const int width = n.args.size() > 1 ? static_cast<int>(arg(1, t1).asInt()) : -1;
            const int decimals = n.args.size() > 2 ? static_cast<int>(arg(2, t2).asInt()) : -1;
            return Value(rt::str(arg(0, t0), width, decimals));
        }
        case Fn::StrZero: {
            Value t1, t2;
            const int width = static_cast<int>(arg(1, t1).asInt());
            const int decimals = n.args.size() > 2 ? static_cast<int>(arg(2, t2).asInt()) : 0;
            return Value(rt::strZero(arg(0, t0).asNumber(), width, decimals));
        }
        case Fn::Year:
            return Value(arg(0, t0).asDate().year());
        case Fn::Month:
            return Value(arg(0, t0).asDate().month());
        case Fn::Day:
            return Value(arg(0, t0).asDate().day());
        case Fn::Dow:
            return Value(arg(0, t0).asDate().dayOfWeek());
        case Fn::Date:
            return Value(rt::Date::today());
        case Fn::Iif:
            // Only the chosen result is evaluated, so the other cannot fail or cost time.
            return evalNode(*n.args[arg(0, t0).asLogical() ? 1 : 2], s);
        case Fn::Empty:
            return Value(rt::empty(arg(0, t0)));
        case Fn::SubStr: {
            Value t1, t2;
            const std::string& text = arg(0, t0).asString();
            const int64_t start = arg(1, t1).asInt();
            // -1 stands for a missing length, so a negative length from the expression is raised
            // to 0 to keep the two apart.
            const int64_t len = n.args.size() > 2 ? std::max<int64_t>(0, arg(2, t2).asInt()) : -1;
            return Value(rt::subStr(text, start, len));
        }
        case Fn::Left: {
            Value t1;
            return Value(rt::left(arg(0, t0).asString(), arg(1, t1).asInt()));
        }
        case Fn::Right: {
            Value t1;
            return Value(rt::right(arg(0, t0).asString(), arg(1, t1).asInt()));
        }
        case Fn::RTrim:
            return Value(rt::rTrim(arg(0, t0).asString()));
        case Fn::LTrim:
            return Value(rt::lTrim(arg(0, t0).asString()));
        case Fn::AllTrim:
            return Value(rt::allTrim(arg(0, t0).asString()));
        case Fn::PadR:
        case Fn::PadL: {
            Value t1, t2;
            const std::string& text = arg(0, t0).asString();
            const size_t len = lengthArg(arg(1, t1), n.fn == Fn::PadR ? "PADR" : "PADL");
            char fill = ' ';
            if (n.args.size() > 2) {
                const std::string& f = arg(2, t2).asString();
                // An empty fill text leaves the blank in place; of a longer one only the first
                // byte counts.
                if (!f.empty()) fill = f[0];
            }
            return Value(n.fn == Fn::PadR ? rt::padR(text, len, fill) : rt::padL(text, len, fill));
        }
        case Fn::Val: {
            const std::string& text = arg(0, t0).asString();
            // When valDecimals finds none, the result becomes an integer if it fits and then takes
            // the exact path in arithmetic.
            return numberOf(rt::val(text), rt::valDecimals(text) == 0);
        }
        case Fn::Abs: {
            const Value& v = arg(0, t0);
            // The smallest 64-bit integer has no positive counterpart, so it is answered as a
            // double.
            if (v.isInteger() && v.asInt() != std::numeric_limits<int64_t>::min()) {
                return Value(v.asInt() < 0 ? -v.asInt() : v.asInt());
            }
            return Value(std::fabs(v.asNumber()));
        }
        case Fn::Int:
            return numberOf(std::trunc(arg(0, t0).asNumber()), true);
        case Fn::Round: {
            Value t1;
            const int decimals = static_cast<int>(arg(1, t1).asInt());
            // Rounding to no decimals, or to tens and above, gives a whole number, which numberOf
            // turns into an integer if it fits.
            return numberOf(rt::round(arg(0, t0).asNumber(), decimals), decimals <= 0);
        }
        case Fn::Max:
        case Fn::Min: {
            Value t1;
            const Value& a = arg(0, t0);
            const Value& b = arg(1, t1);
            const bool aLess = rt::lessThan(a, b);
            // For MAX(3, 5) aLess is true and equals the MAX test, which picks b = 5; for MIN(3,
            // 5) the two differ, which picks a = 3. On a tie MAX gives a and MIN gives b.
            return (n.fn == Fn::Max) == aLess ? b : a;
        }
        // dBASE's MOD: the result takes the divisor's sign, and a zero divisor gives the
        // dividend back.
        case Fn::Mod: {
            Value t1;
            const Value& a = arg(0, t0);
            const Value& b = arg(1, t1);
            if (b.asNumber() == 0) return a;
            // The remainder comes back with the sign of the dividend, so one on the wrong side of
            // zero is moved by one divisor: MOD(-7, 3) goes from -1 to 2 and MOD(7, -3) from 1 to
            // -2. A remainder of 0 needs no move.
            const Value r = arithmetic(Op::Mod, a, b);
            if (r.asNumber() != 0 && (r.asNumber() < 0) != (b.asNumber() < 0)) {
                return arithmetic(Op::Add, r, b);
            }
            return r;
        }
        case Fn::Len:
            return Value(static_cast<int64_t>(arg(0, t0).asString().size()));
        case Fn::At: {
            Value t1;
            return Value(
                static_cast<int64_t>(rt::at(arg(0, t0).asString(), arg(1, t1).asString())));
        }
        case Fn::Space:
            return Value(rt::space(lengthArg(arg(0, t0), "SPACE")));
        case Fn::Replicate: {
            Value t1;
            const std::string& text = arg(0, t0).asString();
            const int64_t times = std::max<int64_t>(0, arg(1, t1).asInt());
            if (!text.empty()) {
                // A large count is tested by itself, so the product cannot overflow: it is formed
                // only for counts up to 65535. An empty text skips the check and is repeated 0
                // times, whatever the count.
                checkLength(times > kMaxString ? times : times * static_cast<int64_t>(text.size()),
                            "REPLICATE");
            }
            return Value(rt::replicate(text, static_cast<size_t>(text.empty() ? 0 : times)));
        }
        case Fn::Chr:
            // Only the low eight bits count, so CHR(321) gives the same byte as CHR(65).
            return Value(std::string(1, static_cast<char>(arg(0, t0).asInt() & 0xFF)));
        case Fn::Asc: {
            const std::string& text = arg(0, t0).asString();
            // The cast to unsigned keeps bytes above 127 at 128 to 255, where a signed char would
            // be negative.
            return Value(int64_t{text.empty() ? 0 : static_cast<unsigned char>(text[0])});
        }
        case Fn::Deleted:
            return Value(s.deleted());
        case Fn::RecNo:
            return Value(s.recNo());
        case Fn::Sqrt: {
            const double x = arg(0, t0).asNumber();
            return Value(x < 0 ? 0.0 : std::sqrt(x));
        }
        case Fn::Exp:
            return Value(std::exp(arg(0, t0).asNumber()));
        case Fn::Log:
            return Value(std::log(arg(0, t0).asNumber()));
    }
    return {};
}

Value evalNode(const Node& n, const Scope& s) {
    // Works from the operands up. Types were settled by the compiler, so accessors such as
    // asLogical are used without a test, and the depth of the recursion is bounded by
    // kMaxTreeDepth.
    switch (n.op) {
        case Op::Literal:
            return n.constant;
        case Op::Field:
            return s.fieldValue(n.field);
        case Op::Neg: {
            const Value v = evalNode(*n.args[0], s);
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
            // A width of -1 or 0 has nothing to reserve. The width is only a hint here: out grows
            // if the text turns out longer.
            if (n.type.length > 0) out.reserve(static_cast<size_t>(n.type.length));
            appendText(n, s, out);
            return Value(std::move(out));
        }
        case Op::DateAdd:
        case Op::DateSub: {
            Value t0, t1;
            const rt::Date d = evalRef(*n.args[0], s, t0).asDate();
            const int64_t days = evalRef(*n.args[1], s, t1).asInt();
            // An empty date stays empty, and a result outside years 1 to 9999 becomes the empty
            // date in Date::addDays.
            return Value(d.addDays(n.op == Op::DateAdd ? days : -days));
        }
        case Op::DateDiff: {
            Value t0, t1;
            const rt::Date a = evalRef(*n.args[0], s, t0).asDate();
            const rt::Date b = evalRef(*n.args[1], s, t1).asDate();
            // The empty date counts as 0, so subtracting it gives the other date's whole day
            // number, 2451545 for 1 Jan 2000.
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
            // Le is true if either lessThan or equals says so, and Gt is its exact opposite; Lt
            // and Ge are opposites in the same way. Eq and Ne share rt::equals, while ExactEq asks
            // rt::exactlyEquals.
            switch (n.op) {
                case Op::Eq:
                    return Value(rt::equals(a, b));
                case Op::ExactEq:
                    return Value(rt::exactlyEquals(a, b));
                case Op::Ne:
                    return Value(!rt::equals(a, b));
                case Op::Lt:
                    return Value(rt::lessThan(a, b));
                case Op::Le:
                    return Value(rt::lessThan(a, b) || rt::equals(a, b));
                case Op::Gt:
                    return Value(!rt::lessThan(a, b) && !rt::equals(a, b));
                case Op::Ge:
                    return Value(!rt::lessThan(a, b));
                default:
                    // Contains asks whether the left text occurs in the right one, with the same
                    // argument order as AT.
                    return Value(rt::at(a.asString(), b.asString()) > 0);
            }
        }
        case Op::And:
            // The right side is skipped once the left is false, so one test can shield the next
            // from running; Or does the same once the left is true.
            return Value(evalNode(*n.args[0], s).asLogical() &&
                         evalNode(*n.args[1], s).asLogical());
        case Op::Or:
            return Value(evalNode(*n.args[0], s).asLogical() ||
                         evalNode(*n.args[1], s).asLogical());
        case Op::Not:
            return Value(!evalNode(*n.args[0], s).asLogical());
        case Op::Call:
            return call(n, s);
    }
    return {};
}

// The scope seen when a key's width has to be found by evaluation: every field blank, as on a
// freshly appended record.
class BlankScope : public Scope {
  public:
    // Names and types pass through to inner and only the field values are replaced. deleted and
    // recNo are not overridden, so they answer as Scope itself defines them, not as inner would.
    // inner is referred to and must outlive this object.
    explicit BlankScope(const Scope& inner) : inner_(inner) {}
    std::optional<int> fieldIndex(std::string_view name) const override {
        return inner_.fieldIndex(name);
    }
    TypeInfo fieldType(int index) const override { return inner_.fieldType(index); }
    Value fieldValue(int index) const override {
        const TypeInfo t = inner_.fieldType(index);
        switch (t.type) {
            case 'C':
                // A negative length would become a huge size, hence the floor of 0.
                return Value(std::string(static_cast<size_t>(std::max(0, t.length)), ' '));
            // Compiler::field turns F, I, Y and B into N only on the node, so the scope's own
            // letters are still met here.
            case 'N':
            case 'F':
            case 'I':
            case 'Y':
            case 'B':
                return t.decimals > 0 ? Value(0.0) : Value(int64_t{0});
            default:
                return rt::blankOf(t.type);
        }
    }

  private:
    const Scope& inner_;
};

}  // namespace

// These four stand here because Node is complete only in this file, and freeing a tree through
// std::unique_ptr needs the complete type.
Expression::Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;
Expression::~Expression() = default;

Expression Expression::compile(std::string_view text, const Scope& scope, FunctionSet functions) {
    Expression e;
    e.text_ = std::string(text);
    // Compiles from e's own copy of the text, since the tokens and error messages refer to it
    // until run returns. The finished tree keeps no view into it: literals were copied into their
    // nodes.
    e.root_ = Compiler(e.text_, scope, functions).run();
    e.type_ = e.root_->type;
    if (e.type_.type == 'M') e.type_.length = 10;  // a bare memo field: its block pointer
    if (e.type_.type == 'C' && e.type_.length < 0) {
        // A text of unknown width is measured by evaluating it once on blank fields: DTOC gives 8
        // with a two-digit year and 10 with four. That run can throw an ExprError too, and the
        // width found is the one for the blank record.
        e.type_.length = static_cast<int>(evalNode(*e.root_, BlankScope(scope)).asString().size());
    }
    return e;
}

// REQUIRES: an Expression returned by compile; a default-built or moved-from one has no tree to
// walk. The scope may be another than at compile time, provided its field numbers and types agree.
Value Expression::eval(const Scope& scope) const {
    return evalNode(*root_, scope);
}

}  // namespace rt::expr
