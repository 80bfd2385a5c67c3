// The parser of expressions: text to a typed tree (expr_tree.h), with every type error found
// here, before anything runs.
#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/expr_tree.h"
#include "platform/runtime/strings.h"

namespace rt::expr {

namespace {

using namespace detail;

// Parsing and evaluation recurse, so nesting is bounded: a pathological text (thousands of
// parentheses, a chain of thousands of "+") is refused instead of exhausting the stack. Real
// keys, filters and formulas stay far below both.
constexpr int kMaxNesting = 256;     // parentheses, calls, signs and .NOT.s inside each other
// Needed beside the nesting limit because operator chains are parsed in loops: they add no parsing
// level, yet each operator puts one more level on the tree.
constexpr int kMaxTreeDepth = 1000;  // levels of the compiled tree, long operator chains included

// ---------------------------------------------------------------------------------------------
// Lexer

// Operators are read straight into the node operation they build (a leading "-" is Sub,
// "!" and ".NOT." are Not).
enum class Tok { End, Name, Number, String, Logical, LParen, RParen, Comma, Arrow, Operator };

// The text member is a view into the source, delimiters included, and is used for names and
// messages. A string's contents are kept separately in value.
struct Token {
    Tok kind = Tok::End;
    Op op = Op::Literal;  // of an Operator
    size_t pos = 0;
    std::string_view text;  // as written
    std::string value;      // string literal contents
    Value literal;          // number or logical literal
    int decimals = 0;       // decimals written in a number literal
};

// Compiles one text and is used once. The text is split into tokens first; then a recursive
// descent goes from the loosest operator level to the tightest, and the parse methods return nodes
// whose type is already settled. Errors leave as ExprError, and no parsing continues after one.
class Compiler {
  public:
    Compiler(std::string_view text, const Scope& scope, FunctionSet set)
        : text_(text), scope_(scope), set_(set) {}

    // All tokens exist before parsing starts, so the references that peek and take hand out stay
    // valid, and a bad character late in the text is reported before a syntax error near its
    // start.
    NodePtr run() {
        tokenize();
        NodePtr root = parseOr();
        // parseOr stops at the first token it cannot use, so anything but End here is left over. A
        // stray ')' gets its own message because it usually means a missing '('.
        if (peek().kind == Tok::RParen) fail(peek().pos, "unbalanced ')'");
        if (peek().kind != Tok::End) {
            fail(peek().pos,
                 "unexpected '" + std::string(peek().text) + "' after the end of the expression");
        }
        return root;
    }

  private:
    // Positions count from 0 and the reported column from 1.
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
            const char c = text_[i];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++i;
            } else if (isDigitChar(c) || (c == '.' && i + 1 < n && isDigitChar(text_[i + 1]))) {
                // A dot starts a number only when a digit follows, so .5 comes here and .T. goes
                // to lexDotted.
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
                const char close = c == '[' ? ']' : c;
                // There is no escape character: the string ends at the first closing delimiter. A
                // text holding one kind of quote has to be written with another delimiter, as in
                // "it's" or [it's].
                const size_t end = text_.find(close, i + 1);
                if (end == std::string_view::npos) fail(i, "unterminated string");
                add(Tok::String, i, end + 1 - i);
                tokens_.back().value = std::string(text_.substr(i + 1, end - i - 1));
                i = end + 1;
            } else {
                lexOperator(i);
            }
        }
        // The parser does no bounds checks and relies on this last token. No level accepts End as
        // an operator, and parsePrimary throws on it, so the position never runs past the list.
        add(Tok::End, n, 0);
    }

    void lexNumber(size_t& i) {
        size_t j = i;
        while (j < text_.size() && isDigitChar(text_[j]))
            ++j;
        int decimals = 0;
        // A dot belongs to the number only when a digit follows: "5.AND." is 5 then .AND.
        if (j + 1 < text_.size() && text_[j] == '.' && isDigitChar(text_[j + 1])) {
            // Steps over the dot, so start marks the first decimal digit and 12.50 counts 2
            // decimals.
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
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
        // A number without decimals stays an exact integer if it fits int64_t. One too large for
        // that makes from_chars report an error and is read as a double instead. 2.0 also becomes
        // a double, because it was written with a decimal.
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
        // The word needs at least one letter and a closing dot, so "..", ".AND" and a lone dot all
        // fail here, with the column of the first dot.
        if (j >= text_.size() || text_[j] != '.' || j == i + 1) fail(i, "unexpected '.'");
        const std::string word = rt::upper(text_.substr(i + 1, j - i - 1));
        // The length covers both dots, so messages quote the operator as it was written.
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
        // Different spellings map to one operation, so the parser does not see which was used: <>,
        // != and # are all Ne, and ** and ^ are both Pow. The first match wins, so a new symbol
        // must stand before any shorter one that it starts with.
        static constexpr std::pair<std::string_view, Op> kOperators[] = {
            {"**", Op::Pow},     {"==", Op::ExactEq}, {"!=", Op::Ne}, {"<>", Op::Ne},
            {"<=", Op::Le},      {">=", Op::Ge},      {"+", Op::Add}, {"-", Op::Sub},
            {"*", Op::Mul},      {"^", Op::Pow},      {"/", Op::Div}, {"%", Op::Mod},
            {"$", Op::Contains}, {"#", Op::Ne},       {"=", Op::Eq},  {"!", Op::Not},
            {"<", Op::Lt},       {">", Op::Gt},
        };
        const std::string_view rest = text_.substr(i);
        // Punctuation is tried before the operators; otherwise "->" would be read as a minus
        // followed by a greater-than.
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
        // These two get messages of their own, since a plain "unexpected character" would not say
        // that the construct itself is refused.
        if (rest.starts_with("&")) fail(i, "macro substitution (&) is not allowed");
        if (rest.starts_with(":=")) fail(i, "assignment is not allowed");
        fail(i, "unexpected character '" + std::string(1, rest[0]) + "'");
    }

    // -----------------------------------------------------------------------------------------
    // Parser. Precedence, loosest first: .OR., .AND., .NOT., comparisons, + -, * / %, ** ^,
    // unary signs (which bind tighter than ** as in the xBase languages).

    const Token& peek() const { return tokens_[pos_]; }
    // The reference stays usable after the position moves on, because the token list no longer
    // changes once parsing has begun.
    const Token& take() { return tokens_[pos_++]; }
    // The operation of the next token when it is one of ops.
    std::optional<Op> peekOp(std::initializer_list<Op> ops) const {
        // The kind is tested first because op carries a meaning only in operator tokens.
        if (peek().kind != Tok::Operator) return std::nullopt;
        for (Op op : ops) {
            if (peek().op == op) return op;
        }
        return std::nullopt;
    }
    // Consumes the token only on a match, so callers can use it to probe for optional tokens.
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
    // Adds the child as the next argument and keeps depth one above the deepest child: children of
    // depth 3 and 5 make the node 6. The depth is checked as the tree grows, so a long chain is
    // refused at the operator that crosses the limit.
    void attach(const Token& at, Node& node, NodePtr child) {
        node.depth = std::max(node.depth, child->depth + 1);
        if (node.depth > kMaxTreeDepth)
            fail(at.pos, "expression is too complex (more than " + std::to_string(kMaxTreeDepth) +
                             " levels of operators)");
        node.args.push_back(std::move(child));
    }
    NodePtr binary(const Token& at, Op op, TypeInfo type, NodePtr a, NodePtr b) {
        // The left operand becomes args[0] and the right one args[1].
        NodePtr node = make(op, type);
        attach(at, *node, std::move(a));
        attach(at, *node, std::move(b));
        return node;
    }

    // Counts one level of recursive parsing for as long as it lives.
    class Nesting {
      public:
        Nesting(Compiler& compiler, const Token& at) : compiler_(compiler) {
            // The count goes up before the test, so level 256 is still accepted and level 257
            // throws. When the constructor throws, its destructor does not run and the count stays
            // raised, but the exception also ends this compilation.
            if (++compiler_.nesting_ > kMaxNesting)
                compiler_.fail(at.pos, "expression is nested too deeply (more than " +
                                           std::to_string(kMaxNesting) + " levels)");
        }
        ~Nesting() { --compiler_.nesting_; }
        // A copy would lower the counter a second time when it is destroyed.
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
        // The member pointer names the next tighter level: parseAnd for .OR. and parseNot for
        // .AND. The loop makes a .OR. b .OR. c into (a .OR. b) .OR. c.
        NodePtr left = (this->*operand)();
        while (peekOp({op})) {
            const Token& tok = take();
            NodePtr right = (this->*operand)();
            // Both sides are checked only once the right one is parsed, so a syntax error there is
            // reported ahead of a wrong type on the left.
            requireLogical(tok, *left);
            requireLogical(tok, *right);
            left = binary(tok, op, {'L', 1, 0}, std::move(left), std::move(right));
        }
        return left;
    }
    NodePtr parseOr() {
        // The whole expression, each parenthesis and each function argument enter through here, so
        // this one guard counts them all. The outermost expression already takes one level.
        const Nesting level(*this, peek());
        return parseLogical(Op::Or, &Compiler::parseAnd);
    }
    NodePtr parseAnd() { return parseLogical(Op::And, &Compiler::parseNot); }

    NodePtr parseNot() {
        if (!peekOp({Op::Not})) return parseComparison();
        const Token& op = take();
        // A run of .NOT.s recurses without passing through parseOr, so it has to be counted here.
        const Nesting level(*this, op);
        // The operand is another .NOT. or a whole comparison, so .NOT. a = b negates the result of
        // a = b.
        NodePtr operand = parseNot();
        requireLogical(op, *operand);
        NodePtr node = make(Op::Not, {'L', 1, 0});
        attach(op, *node, std::move(operand));
        return node;
    }

    NodePtr parseComparison() {
        NodePtr left = parseAdditive();
        // Chains group from the left: in a = b = c the logical result of a = b is compared with c.
        while (const std::optional<Op> op = peekOp(
                   {Op::Eq, Op::ExactEq, Op::Ne, Op::Lt, Op::Le, Op::Gt, Op::Ge, Op::Contains})) {
            const Token& tok = take();
            NodePtr right = parseAdditive();
            const char a = left->type.type;
            const char b = right->type.type;
            // $ needs text on both sides, while the other comparisons accept any pair of kinds
            // that comparable allows.
            const bool ok = *op == Op::Contains ? isText(a) && isText(b) : comparable(a, b);
            if (!ok) mismatch(tok, *left, *right);
            left = binary(tok, *op, {'L', 1, 0}, std::move(left), std::move(right));
        }
        return left;
    }

    static TypeInfo numericSum(const TypeInfo& a, const TypeInfo& b) {
        // Takes the larger length and the larger decimals separately: 5 with 2 decimals and 8 with
        // 0 give 8 with 2.
        return {'N', std::max(a.length, b.length), std::max(a.decimals, b.decimals)};
    }

    NodePtr parseAdditive() {
        NodePtr left = parseMultiplicative();
        while (peekOp({Op::Add, Op::Sub})) {
            const Token& tok = take();
            const bool plus = tok.op == Op::Add;
            NodePtr right = parseMultiplicative();
            // The types are copied because the nodes are moved into the new one within the same
            // call that still needs their types.
            const TypeInfo a = left->type;
            const TypeInfo b = right->type;
            if (a.type == 'N' && b.type == 'N') {
                left = binary(tok, plus ? Op::Add : Op::Sub, numericSum(a, b), std::move(left),
                              std::move(right));
            } else if (isText(a.type) && isText(b.type)) {
                // Widths of 10 and 5 give 15 for both + and -. If either is open, as with a memo,
                // the sum is open too.
                const int width = a.length >= 0 && b.length >= 0 ? a.length + b.length : -1;
                left = binary(tok, plus ? Op::Concat : Op::ConcatMove, {'C', width, 0},
                              std::move(left), std::move(right));
            } else if (a.type == 'D' && b.type == 'N') {
                left = binary(tok, plus ? Op::DateAdd : Op::DateSub, {'D', 8, 0}, std::move(left),
                              std::move(right));
            } else if (plus && a.type == 'N' && b.type == 'D') {
                // The operands are swapped so that DateAdd has its date first whichever way the
                // sum was written, and evaluation needs to handle one order only.
                left = binary(tok, Op::DateAdd, {'D', 8, 0}, std::move(right), std::move(left));
            } else if (!plus && a.type == 'D' && b.type == 'D') {
                left = binary(tok, Op::DateDiff, {'N', 10, 0}, std::move(left), std::move(right));
            } else {
                // Reached by pairs with no meaning, such as date + date, number - date, text +
                // number or anything with a logical.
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
            // A product can have as many decimals as both factors together, so 2 and 3 give 5.
            // Division and modulo keep the larger count from numericSum.
            if (*op == Op::Mul) type.decimals = left->type.decimals + right->type.decimals;
            left = binary(tok, *op, type, std::move(left), std::move(right));
        }
        return left;
    }

    NodePtr parsePower() {
        NodePtr left = parseUnary();
        // The loop groups from the left, so 2**3**2 is (2**3)**2 = 64. Both operands come from
        // parseUnary, which makes -2**2 equal to (-2)**2 = 4 and allows 2**-1.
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
        // A plus sign adds no node, but the check above has still made sure that its operand is a
        // number.
        if (tok.op == Op::Add) return operand;
        // A negative literal stays a constant, so constant arguments (SUBSTR(s,-3)) stay visible.
        if (operand->op == Op::Literal) {
            const Value& v = operand->constant;
            // Integers stay integers. A literal read as an integer is never below zero, so its
            // negation always fits, and a second minus simply turns it back.
            operand->constant = v.isInteger() ? Value(-v.asInt()) : Value(-v.asNumber());
            return operand;
        }
        const TypeInfo type = operand->type;
        NodePtr node = make(Op::Neg, type);
        attach(tok, *node, std::move(operand));
        return node;
    }

    NodePtr parsePrimary() {
        // The token is consumed before it is examined, so the cases below find what follows it at
        // peek().
        const Token& tok = take();
        switch (tok.kind) {
            case Tok::Number: {
                NodePtr node =
                    make(Op::Literal, {'N', static_cast<int>(tok.text.size()), tok.decimals});
                node->constant = tok.literal;
                return node;
            }
            case Tok::String: {
                // The width is that of the contents, without the delimiters.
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
                // Parentheses leave no node behind; the grouping is carried by the shape of the
                // tree.
                return inner;
            }
            case Tok::Name:
                // A name is a call only when '(' comes next, so a field may share its name with a
                // function. Blanks between the two make no difference, as the lexer has dropped
                // them.
                if (peek().kind == Tok::LParen) return parseCall(tok);
                if (accept(Tok::Arrow)) {
                    // The alias names the work area the scope already is.
                    if (peek().kind != Tok::Name) {
                        fail(peek().pos, "expected a field name after '->'");
                    }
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
        // The name is resolved once, here, and the node keeps the index. The expression must
        // therefore be evaluated against a scope that numbers its fields the same way.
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
                // The other numeric field kinds become N, so the type checks elsewhere only have
                // to know C, M, N, D and L. The field's length and decimals are kept.
                type.type = 'N';
                break;
            default:
                fail(tok.pos, "field " + name + " has a type that expressions cannot use");
        }
        NodePtr node = make(Op::Field, type);
        node->field = *index;
        return node;
    }

    NodePtr parseCall(const Token& nameTok) {
        const std::string name = rt::upper(nameTok.text);
        const Function* def = findFunction(name);
        if (!def) fail(nameTok.pos, "unknown function " + name);
        // Checked before the arguments are parsed, so a function that is not allowed is reported
        // even when its arguments contain errors too.
        if (!(set_ == FunctionSet::Table ? def->table : def->numeric)) {
            fail(nameTok.pos, "function " + name + " is not allowed here");
        }
        take();  // (
        // The type stays empty until the end, because it depends on the arguments.
        NodePtr node = make(Op::Call, {});
        node->fn = def;
        if (!accept(Tok::RParen)) {
            do {
                // Surplus arguments are parsed and attached as well, so the message below can
                // state how many were really given.
                attach(nameTok, *node, parseOr());
            } while (accept(Tok::Comma));
            if (!accept(Tok::RParen)) {
                fail(peek().pos, peek().kind == Tok::End ? "missing ')'"
                                                         : "expected ')' or ',' before '" +
                                                               std::string(peek().text) + "'");
            }
        }
        const int count = static_cast<int>(node->args.size());
        // Must come before the loop and the type rule: the loop reads argKinds by position, and
        // the type rules read their required arguments without checking that they exist.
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
            // A C also accepts a memo, and '*' accepts anything; the other letters must match
            // exactly.
            const bool ok = want == '*' || (want == 'C' ? isText(have) : have == want);
            if (!ok) {
                fail(nameTok.pos, name + " needs a " + kindName(want) + " as argument " +
                                      std::to_string(i + 1) + ", not a " + kindName(have));
            }
        }
        try {
            node->type = def->type(TypedArgs(name, node->args));
        } catch (const ExprError& e) {
            // Type rules know the function's name but not its place in the text, so their message
            // is thrown again with the column added.
            fail(nameTok.pos, e.what());
        }
        return node;
    }

    // A view, so the text must outlive the compiler; Expression::compile passes its own stored
    // copy.
    std::string_view text_;
    const Scope& scope_;
    FunctionSet set_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    int nesting_ = 0;
};

// The scope seen when a key's width has to be found by evaluation: every field blank, as on a
// freshly appended record.
class BlankScope : public Scope {
  public:
    // Keeps a reference, so the wrapped scope must outlive this one. Field lookups and types come
    // from it unchanged, which keeps the compiled field indexes valid; only the values are
    // replaced.
    explicit BlankScope(const Scope& inner) : inner_(inner) {}
    std::optional<int> fieldIndex(std::string_view name) const override {
        return inner_.fieldIndex(name);
    }
    TypeInfo fieldType(int index) const override { return inner_.fieldType(index); }
    Value fieldValue(int index) const override {
        const TypeInfo t = inner_.fieldType(index);
        switch (t.type) {
            case 'C':
                // Blanks fill the declared width, so a text computed from the field comes out at
                // full size. The lower bound of 0 keeps an open width of -1 from turning into a
                // huge size_t.
                return Value(std::string(static_cast<size_t>(std::max(0, t.length)), ' '));
            case 'N':
            case 'F':
            case 'I':
            case 'Y':
            case 'B':
                // A field with decimals yields a double and one without an integer, so functions
                // that treat the two differently see the kind that matches the declaration.
                return t.decimals > 0 ? Value(0.0) : Value(int64_t{0});
            default:
                return rt::blankOf(t.type);
        }
    }

  private:
    const Scope& inner_;
};

}  // namespace

Expression Expression::compile(std::string_view text, const Scope& scope, FunctionSet functions) {
    Expression e;
    e.text_ = std::string(text);
    // The compiler is a temporary that works on the copy stored in e, so the caller's text need
    // not outlive this call.
    e.root_ = Compiler(e.text_, scope, functions).run();
    e.type_ = e.root_->type;
    // The kind M survives only when the root is the field itself, since operators and functions
    // that yield text declare C.
    if (e.type_.type == 'M') e.type_.length = 10;  // a bare memo field: its block pointer
    if (e.type_.type == 'C' && e.type_.length < 0) {
        // Some widths cannot be derived from the types, such as that of DTOC(d) or of STR(n)
        // without a width. The tree is then evaluated once on a blank record and the size of that
        // text becomes the width. The temporary scope lives until the end of the statement, which
        // is as long as the evaluation needs it.
        e.type_.length =
            static_cast<int>(detail::evalNode(*e.root_, BlankScope(scope)).asString().size());
    }
    return e;
}

}  // namespace rt::expr
