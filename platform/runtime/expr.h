#pragma once
// The one safe evaluator of xBase expressions: index keys, filters, FOR conditions and the
// calculator's formulas. Text is parsed into a tree once; evaluation walks the tree against a
// scope that supplies field values. Only whitelisted pure functions exist; an unknown name or
// bad syntax is an ExprError at compile time, never executed code.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/runtime/value.h"

namespace rt::expr {

class ExprError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Type and display width of a field or an expression's result ("C", "N", "D", "L", "M").
struct TypeInfo {
    char type = 'U';
    int length = 0;
    int decimals = 0;
};

// What names in an expression can refer to. Field names are matched without regard to case;
// an optional alias prefix ("CLIENTES->NOMBRE") is ignored.
class Scope {
  public:
    virtual ~Scope() = default;
    // Field number (0-based) of a field name, or nothing.
    virtual std::optional<int> fieldIndex(std::string_view name) const = 0;
    virtual TypeInfo fieldType(int index) const = 0;
    virtual Value fieldValue(int index) const = 0;
    virtual bool deleted() const { return false; }
    virtual int64_t recNo() const { return 0; }
};

// Which functions an expression may call.
enum class FunctionSet {
    Table,    // index keys and filters: string, date, number, IIF, EMPTY, DELETED, RECNO ...
    Numeric,  // calculator formulas: numbers and numeric functions only
};

class Expression {
  public:
    // Parses text. Throws ExprError on bad syntax, unknown names or functions.
    static Expression compile(std::string_view text, const Scope& scope,
                              FunctionSet functions = FunctionSet::Table);
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;
    ~Expression();

    // Evaluates against the scope's current values. A type error at run time (a string added
    // to a date) throws ExprError.
    Value eval(const Scope& scope) const;
    // The result type and width, inferred without evaluating (index key length). A text's width
    // is what its key reserves: fields at their declared width, also through UPPER and the trim
    // functions (so eval() may return a shorter text, which the index pads); a width that
    // depends on the data is that of a blank record.
    TypeInfo resultType() const { return type_; }
    const std::string& text() const { return text_; }

    struct Node;

  private:
    Expression();
    std::string text_;
    TypeInfo type_;
    std::unique_ptr<Node> root_;
};

// A scope without fields, for formulas and constant expressions.
class EmptyScope : public Scope {
  public:
    std::optional<int> fieldIndex(std::string_view) const override { return std::nullopt; }
    TypeInfo fieldType(int) const override { return {}; }
    Value fieldValue(int) const override { return {}; }
};

}  // namespace rt::expr
