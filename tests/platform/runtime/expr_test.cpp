/*
 * Compiles text expressions over the fields of a made-up table record and checks their values,
 * their inferred types and widths, and the messages of those refused. Compiling looks names up
 * through a Scope and settles the result type; evaluating then reads the field values, the deleted
 * mark and the record number from the scope. One compiled expression can therefore be run again
 * after the record changes. The function set decides which calls are known, one set for tables and
 * another for calculator formulas. Settings are shared by the whole process, so the fixture resets
 * them on both sides of each test.
 */
#include "platform/runtime/expr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "tests/support/test_names.h"

namespace {

using rt::Value;
using rt::expr::EmptyScope;
using rt::expr::ExprError;
using rt::expr::Expression;
using rt::expr::FunctionSet;
using rt::expr::Scope;
using rt::expr::TypeInfo;

// The declared type and the value are kept apart and nothing compares them, so whoever fills a
// field must make them agree, including the blanks that pad a text to its width.
struct FakeField {
    std::string name;
    TypeInfo type;
    Value value;
};

// One record of a table with journal-like fields.
class FakeScope : public Scope {
  public:
    // A position in this vector is the index that fieldIndex gives out and that fieldType and
    // fieldValue take. Reordering the fields would make an index obtained earlier mean another
    // field.
    std::vector<FakeField> fields;
    bool isDeleted = false;
    // The RECNO() case expects this 7, and the test of "RECNO() > 10" needs a start value of 10 or
    // less.
    int64_t record = 7;

    // Names match without regard to case, which is what lets "cuenta" find CUENTA. An unknown name
    // gives nullopt, not an exception.
    std::optional<int> fieldIndex(std::string_view name) const override {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (equalsIgnoringCase(fields[i].name, name)) return static_cast<int>(i);
        }
        return std::nullopt;
    }
    TypeInfo fieldType(int index) const override { return fields.at(index).type; }
    Value fieldValue(int index) const override { return fields.at(index).value; }
    bool deleted() const override { return isDeleted; }
    int64_t recNo() const override { return record; }

    // Replaces the value and leaves the declared type alone, so a test can store a number too wide
    // for its place in a key. The name must be one of the fields.
    void set(std::string_view name, Value v) { fields.at(*fieldIndex(name)).value = std::move(v); }

  private:
    static bool equalsIgnoringCase(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            // The cast is needed because toupper is defined for unsigned char values and EOF,
            // while a plain char above 0x7F may be negative.
            if (std::toupper(static_cast<unsigned char>(a[i])) !=
                std::toupper(static_cast<unsigned char>(b[i]))) {
                return false;
            }
        }
        return true;
    }
};

// Fills with blanks up to n, and cuts the text if it is longer than n.
std::string padded(std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
}

FakeScope journalRecord() {
    FakeScope s;
    // Each type is a letter, a width and a number of decimals. The values are written at their
    // full width because the expected keys depend on it: CUENTA is 7 digits and 5 blanks. The name
    // is split into several literals since a hex escape takes in every hex digit after it, and the
    // "a" after \xED would become part of the escape.
    s.fields = {
        {"FECHA", {'D', 8, 0}, Value(rt::Date::fromYmd(2024, 3, 5))},
        {"ASIENTO", {'N', 8, 0}, Value(int64_t{1234})},
        {"TPASIENTO", {'C', 1, 0}, Value("A")},
        {"CLAVE", {'C', 3, 0}, Value("FAC")},
        {"CLAVE_ORI", {'C', 4, 0}, Value("ORIG")},
        {"TIPO", {'C', 1, 0}, Value("B")},
        {"NUMERO", {'N', 10, 0}, Value(int64_t{42})},
        {"IMPORTE", {'N', 14, 2}, Value(1234.5)},
        {"CUENTA", {'C', 12, 0}, Value(padded("4300001", 12))},
        {"MULTI", {'C', 1, 0}, Value("1")},
        // A name with accented letters and an N with tilde, in CP1252.
        {"NOMBRE",
         {'C', 40, 0},
         Value(padded("Garc\xED"
                      "a \xD1"
                      "and\xFA",
                      40))},
        {"TEXTO", {'C', 128, 0}, Value(padded("Texto", 128))},
        {"BANCO", {'N', 3, 0}, Value(int64_t{25})},
        {"EXT4", {'C', 1, 0}, Value("x")},
        {"ACTIVO", {'L', 1, 0}, Value(true)},
        {"NOTAS", {'M', 10, 0}, Value("memo")},
    };
    return s;
}

// The test framework builds a new fixture for each test, so changes made to the scope in one test
// do not reach the next.
class ExprTest : public ::testing::Test {
  protected:
    void SetUp() override { rt::resetSettings(); }
    void TearDown() override { rt::resetSettings(); }

    // Compiles and evaluates in one go, so an ExprError seen through this helper may come from
    // either stage. Tests that care which one call compile themselves.
    Value eval(std::string_view text, FunctionSet set = FunctionSet::Table) {
        return Expression::compile(text, scope, set).eval(scope);
    }
    bool holds(std::string_view text) { return eval(text).asLogical(); }

    FakeScope scope = journalRecord();
};

// ---------------------------------------------------------------------------------------------
// Values and inferred types

struct Case {
    const char* text;
    // The type letter must match too, but for numbers an integer and a float count as the same
    // kind.
    Value expected;
    TypeInfo type;  // length -1: not checked
};

// The test framework finds this by argument-dependent lookup and prints the expression in its
// messages in place of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.text;
}

class ExprCases : public ExprTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ExprCases, EvaluatesAndInfersType) {
    const Case& c = GetParam();
    const Expression e = Expression::compile(c.text, scope);
    const Value v = e.eval(scope);
    // This one is an ASSERT so that a value of the wrong type stops the case before it is read as
    // a number or a text.
    ASSERT_EQ(v.typeLetter(), c.expected.typeLetter()) << c.text;
    if (v.isNumeric()) {
        EXPECT_NEAR(v.asNumber(), c.expected.asNumber(), 1e-9) << c.text;
    } else {
        // The language's own "=" would let a prefix pass, so texts are compared whole, including
        // their trailing blanks.
        EXPECT_TRUE(rt::exactlyEquals(v, c.expected)) << c.text << " gave [" << v.asString() << "]";
    }
    // The inferred type is checked apart from the value, because compiling settles it before any
    // record is read. The letter is compared in each case, the width where one is given, and the
    // decimals not at all.
    EXPECT_EQ(e.resultType().type, c.type.type) << c.text;
    if (c.type.length >= 0) {
        EXPECT_EQ(e.resultType().length, c.type.length) << c.text;
    }
}

// The same day as FECHA in journalRecord. It is a Tuesday, hence the 3 expected from DOW.
const rt::Date kDate = rt::Date::fromYmd(2024, 3, 5);

// Widths add up along a key: TIPO+STR(NUMERO,10)+MULTI is 1 + 10 + 1 = 12. "-" between texts moves
// the trailing blanks to the end, so 'AB  '-'CD' keeps width 6. The sign binds tighter than the
// power, so -2**2 is 4, and dividing by zero gives 0. MOD takes the sign of the divisor: MOD(-7,3)
// is 2, which with 7%3 = 1 makes 3. In "NUMERO=42.AND.ACTIVO" the point after 42 belongs to the
// operator, not to the number.
INSTANTIATE_TEST_SUITE_P(
    Keys, ExprCases,
    ::testing::Values(
        Case{"NUMERO", Value(int64_t{42}), {'N', 10, 0}}, Case{"FECHA", Value(kDate), {'D', 8, 0}},
        Case{"ACTIVO", Value(true), {'L', 1, 0}},
        Case{"CUENTA", Value(padded("4300001", 12)), {'C', 12, 0}},
        Case{"cuenta", Value(padded("4300001", 12)), {'C', 12, 0}},
        Case{"DIARIO->CUENTA", Value(padded("4300001", 12)), {'C', 12, 0}},
        Case{"UPPER(NOMBRE)",
             Value(padded("GARC\xCD"
                          "A \xD1"
                          "AND\xDA",
                          40)),
             {'C', 40, 0}},
        Case{"TIPO+STR(NUMERO,10)+MULTI", Value("B        421"), {'C', 12, 0}},
        Case{"TIPO+STR(NUMERO,8)", Value("B      42"), {'C', 9, 0}},
        Case{"DTOS(FECHA)+TPASIENTO", Value("20240305A"), {'C', 9, 0}},
        Case{"STR(NUMERO,5)+DTOS(FECHA)", Value("   4220240305"), {'C', 13, 0}},
        Case{"STR(100+BANCO,3)+DTOS(FECHA)+CLAVE", Value("12520240305FAC"), {'C', 14, 0}},
        Case{"STR(YEAR(FECHA),4)+TIPO+STR(NUMERO,9)", Value("2024B       42"), {'C', 14, 0}},
        Case{"DTOS(FECHA)+STR(ASIENTO,7)+TPASIENTO+CLAVE+IF(TIPO=\"B\",\"Y\",TIPO)+CLAVE_ORI+"
             "STR(NUMERO,10)+MULTI+IF(CUENTA=\" \",\"A\", \"B\")",
             Value("20240305   1234AFACYORIG        421B"),
             {'C', 36, 0}},
        Case{"CUENTA+DTOS(FECHA)+TPASIENTO+CLAVE+IF(TIPO=\"B\",\"Y\",TIPO)+CLAVE_ORI+"
             "STR(NUMERO,10)+MULTI",
             Value("4300001     20240305AFACYORIG        421"),
             {'C', 40, 0}},
        Case{"TEXTO+STR(NUMERO,5)", Value(padded("Texto", 128) + "   42"), {'C', 133, 0}},
        Case{"STR(IMPORTE,14,2)", Value("       1234.50"), {'C', 14, 0}},
        Case{"STRZERO(NUMERO,6)", Value("000042"), {'C', 6, 0}},
        Case{"SUBSTR(CUENTA,1,3)", Value("430"), {'C', 3, 0}},
        Case{"SUBSTR(CUENTA,5)", Value("001     "), {'C', 8, 0}},
        Case{"LEFT(CLAVE,2)+RIGHT(CLAVE_ORI,2)", Value("FAIG"), {'C', 4, 0}},
        Case{"PADR(CLAVE,5)+PADL(TIPO,3,'0')", Value("FAC  00B"), {'C', 8, 0}},
        Case{"IIF(ACTIVO,CLAVE_ORI,CLAVE)", Value("ORIG"), {'C', 4, 0}},
        Case{"REPLICATE('-',3)+SPACE(2)+CHR(65)", Value("---  A"), {'C', 6, 0}},
        Case{"LOWER(\"\xC1"
             "B\")",
             Value("\xE1"
                   "b"),
             {'C', 2, 0}},
        Case{"[a b]+'c'", Value("a bc"), {'C', 4, 0}},
        Case{"'AB  '-'CD'", Value("ABCD  "), {'C', 6, 0}},
        Case{"'AB  '+'CD'", Value("AB  CD"), {'C', 6, 0}},
        Case{"'A  '-'B '-'C'", Value("ABC   "), {'C', 6, 0}},
        Case{"NUMERO=42.AND.ACTIVO", Value(true), {'L', 1, 0}},
        Case{".5+1", Value(1.5), {'N', -1, 0}},
        Case{"STOD('20240229')", Value(rt::Date::fromYmd(2024, 2, 29)), {'D', 8, 0}},
        Case{"FECHA+30", Value(rt::Date::fromYmd(2024, 4, 4)), {'D', 8, 0}},
        Case{"FECHA-STOD('20240301')", Value(int64_t{4}), {'N', -1, 0}},
        Case{"MONTH(FECHA)*100+DAY(FECHA)", Value(int64_t{305}), {'N', -1, 0}},
        Case{"DOW(FECHA)", Value(int64_t{3}), {'N', -1, 0}},
        Case{"VAL('12.50')+LEN(CLAVE)+AT('01',CUENTA)+ASC('A')",
             Value(12.5 + 3 + 6 + 65),
             {'N', -1, 0}},
        Case{"-2**2", Value(4.0), {'N', -1, 0}}, Case{"2+3*4-10/4", Value(11.5), {'N', -1, 0}},
        Case{"7%3+MOD(-7,3)", Value(int64_t{3}), {'N', -1, 0}},
        Case{"ABS(-3)+INT(-2.7)+ROUND(2.125,2)", Value(3.13), {'N', -1, 0}},
        Case{"MAX(NUMERO,BANCO)-MIN(NUMERO,BANCO)", Value(int64_t{17}), {'N', -1, 0}},
        Case{"1/0", Value(0.0), {'N', -1, 0}}, Case{"RECNO()", Value(int64_t{7}), {'N', -1, 0}},
        Case{"DELETED()", Value(false), {'L', 1, 0}},
        Case{"EMPTY(CUENTA).OR.EMPTY(0)", Value(true), {'L', 1, 0}},
        Case{".NOT. ACTIVO .OR. !.F.", Value(true), {'L', 1, 0}},
        Case{"'FA' $ CLAVE .AND. .NOT. 'ZZ' $ CLAVE", Value(true), {'L', 1, 0}},
        Case{"NUMERO >= 42 .AND. NUMERO <= 42 .AND. NUMERO < 43 .AND. NUMERO > 41",
             Value(true),
             {'L', 1, 0}},
        Case{"NUMERO <> 42 .or. NUMERO # 42 .or. NUMERO != 42", Value(false), {'L', 1, 0}},
        Case{"FECHA > STOD('20240304') .and. TIPO < 'C'", Value(true), {'L', 1, 0}},
        Case{".t. .AND. .Y. .AND. !.n.", Value(true), {'L', 1, 0}}),
    [](const auto& info) { return testnames::caseName(info.index, info.param.text); });

// Widths that depend on the data are found by evaluating on a blank record.
INSTANTIATE_TEST_SUITE_P(
    BlankRecordWidths, ExprCases,
    ::testing::Values(Case{"ALLTRIM(STR(NUMERO))+'|'", Value("42|"), {'C', 2, 0}},
                      Case{"TRIM(CLAVE)+TIPO", Value("FACB"), {'C', 4, 0}},
                      Case{"DTOC(FECHA)", Value("05/03/24"), {'C', 8, 0}},
                      Case{"STR(NUMERO)", Value("        42"), {'C', 10, 0}}),
    [](const auto& info) { return testnames::caseName(info.index, info.param.text); });

// The trimmed value has 12 characters but the type still reports the 40 of the field. The width
// has to cover the longest name the field can hold, not the one in the current record.
TEST_F(ExprTest, TrimmedKeyKeepsTheDeclaredWidth) {
    const Expression e = Expression::compile("UPPER(TRIM(NOMBRE))", scope);
    EXPECT_EQ(e.resultType().type, 'C');
    EXPECT_EQ(e.resultType().length, 40);
    EXPECT_EQ(e.eval(scope).asString(),
              "GARC\xCD"
              "A \xD1"
              "AND\xDA");
}

TEST_F(ExprTest, KeysFollowTheRecord) {
    // Compiled before the record changes, so the result below shows that the fields are read
    // during evaluation.
    const Expression fecha = Expression::compile(
        "DTOS(FECHA)+STR(ASIENTO,7)+TPASIENTO+CLAVE+IF(TIPO=\"B\",\"Y\",TIPO)+CLAVE_ORI+"
        "STR(NUMERO,10)+MULTI+IF(CUENTA=\" \",\"A\", \"B\")",
        scope);
    // An empty date becomes eight blanks in DTOS, which keeps the later parts of the key in their
    // places.
    scope.set("FECHA", Value(rt::Date()));
    scope.set("ASIENTO", Value(int64_t{12345678}));  // does not fit seven characters
    scope.set("TIPO", Value("C"));
    scope.set("CUENTA", Value(std::string(12, ' ')));
    // In order: 8 blanks for the date, 7 asterisks for the entry, A, FAC, then C because TIPO is
    // no longer B, ORIG, 42 in ten places, 1, and a final A because the account is blank. The key
    // is still 36 characters long.
    EXPECT_EQ(fecha.eval(scope).asString(), "        *******AFACCORIG        421A");

    const Expression bank = Expression::compile("STR(100+BANCO,3)", scope);
    // 100 + 900 = 1000 needs four places and only three are given, so the part becomes asterisks.
    // With the 25 of the sample record it is 125.
    scope.set("BANCO", Value(int64_t{900}));
    EXPECT_EQ(bank.eval(scope).asString(), "***");
}

TEST_F(ExprTest, ForConditionSelectsOnlyEmptyAccountsOfKindA) {
    const Expression cond = Expression::compile("TPASIENTO=\"A\".AND.EMPTY(CUENTA)", scope);
    EXPECT_FALSE(cond.eval(scope).asLogical());
    // Twelve blanks count as empty, so the condition now holds; changing the kind afterwards shows
    // that both halves are needed.
    scope.set("CUENTA", Value(std::string(12, ' ')));
    EXPECT_TRUE(cond.eval(scope).asLogical());
    scope.set("TPASIENTO", Value("B"));
    EXPECT_FALSE(cond.eval(scope).asLogical());
}

TEST_F(ExprTest, FilterWithLowerCaseOperators) {
    // Comparing texts is sensitive to case, so the filter has to name both marks, while the
    // operator itself may be written in lower case.
    const Expression filter = Expression::compile("EXT4='X'.or.EXT4='x'", scope);
    for (const char* mark : {"X", "x"}) {
        scope.set("EXT4", Value(mark));
        EXPECT_TRUE(filter.eval(scope).asLogical()) << mark;
    }
    // An empty or blank mark must not match: with "=" the left text has to begin with the right
    // one, and these are too short or different.
    for (const char* mark : {"", " ", "Y"}) {
        scope.set("EXT4", Value(mark));
        EXPECT_FALSE(filter.eval(scope).asLogical()) << '[' << mark << ']';
    }
}

TEST_F(ExprTest, EqualsFollowsTheExactSettingAndDoubleEqualsNever) {
    // With exact off, "=" holds when the left text begins with the right one, so 'FAC' = 'FA' is
    // true and an empty right side matches as well. "<>" is the opposite of "=" and changes along
    // with the setting, whereas "==" compares the whole text under both.
    EXPECT_TRUE(holds("CLAVE = 'FA'"));
    EXPECT_TRUE(holds("CLAVE = ''"));
    EXPECT_FALSE(holds("CLAVE == 'FA'"));
    EXPECT_FALSE(holds("CLAVE <> 'FA'"));
    rt::settings().exact = true;
    EXPECT_FALSE(holds("CLAVE = 'FA'"));
    EXPECT_TRUE(holds("CLAVE <> 'FA'"));
    EXPECT_FALSE(holds("CLAVE == 'FA'"));
    EXPECT_TRUE(holds("CLAVE == 'FAC'"));
}

TEST_F(ExprTest, SettingIsReadAtEvaluationNotAtCompilation) {
    // Compiled while exact is off. The second result differs though the expression object is the
    // same, so the setting must not be fixed into the compiled form.
    const Expression e = Expression::compile("CLAVE = 'FA'", scope);
    EXPECT_TRUE(e.eval(scope).asLogical());
    rt::settings().exact = true;
    EXPECT_FALSE(e.eval(scope).asLogical());
}

TEST_F(ExprTest, LogicalOperatorsShortCircuit) {
    // The right side would fail if it ran: the text is far beyond the longest string.
    EXPECT_FALSE(holds(".F. .AND. LEN(SPACE(100000)) > 0"));
    EXPECT_TRUE(holds(".T. .OR. LEN(SPACE(100000)) > 0"));
    // IIF runs just the branch it selects; the other one still has to compile and have the same
    // type.
    EXPECT_EQ(eval("IIF(ACTIVO, 'si', REPLICATE('x', 100000))").asString(), "si");
    // The counterpart of the lines above: evaluated on its own the same call does throw, so they
    // can pass only because it was skipped.
    EXPECT_THROW(eval("LEN(SPACE(100000))"), ExprError);
}

TEST_F(ExprTest, DeletedAndRecNoComeFromTheScope) {
    const Expression e = Expression::compile("DELETED() .OR. RECNO() > 10", scope);
    EXPECT_FALSE(e.eval(scope).asLogical());
    scope.isDeleted = true;
    EXPECT_TRUE(e.eval(scope).asLogical());
    // The mark is cleared first so that the record number alone makes the condition true.
    scope.isDeleted = false;
    scope.record = 11;
    EXPECT_TRUE(e.eval(scope).asLogical());
}

TEST_F(ExprTest, CompiledOnceEvaluatedManyTimes) {
    const Expression e = Expression::compile("TIPO+STR(NUMERO,8)", scope);
    // 99999999 fills the eight places exactly, and the shorter 123 after it shows that nothing is
    // left over from the previous run.
    for (int64_t n : {1, 99999999, 123}) {
        scope.set("NUMERO", Value(n));
        EXPECT_EQ(e.eval(scope).asString(), "B" + rt::str(static_cast<double>(n), 8, 0));
    }
    EXPECT_EQ(e.text(), "TIPO+STR(NUMERO,8)");
}

// ---------------------------------------------------------------------------------------------
// Calculator formulas

TEST_F(ExprTest, NumericFormulas) {
    const EmptyScope none;
    // Worked by hand: 2^3+EXP(0)+LOG(1) is 8 + 1 + 0 = 9, and INT(7.9)+MOD(7,4) is 7 + 3 = 10.
    // Results are compared with a tolerance because products such as 100*1.16 need not be exact in
    // binary.
    struct {
        const char* text;
        double expected;
    } cases[] = {
        {"(100*1.16)-100", 16},   {"100*1.16", 116},         {"0+5", 5},
        {"12.5/2", 6.25},         {"ROUND(10/3,2)", 3.33},   {"SQRT(16)+ABS(-1)", 5},
        {"MAX(2,3)*MIN(2,3)", 6}, {"INT(7.9)+MOD(7,4)", 10}, {"2^3+EXP(0)+LOG(1)", 9},
        {"((((1+1)+1)+1)+1)", 5},
    };
    for (const auto& c : cases) {
        const Expression e = Expression::compile(c.text, none, FunctionSet::Numeric);
        EXPECT_EQ(e.resultType().type, 'N') << c.text;
        EXPECT_NEAR(e.eval(none).asNumber(), c.expected, 1e-9) << c.text;
    }
}

TEST_F(ExprTest, NumericSetRefusesTableFunctionsAndUnknownNames) {
    const EmptyScope none;
    // Each call here is well formed and refused just for the set it is compiled with. The last
    // check goes the other way: SQRT is known to formulas but not to tables.
    for (const char* text : {"UPPER('a')", "STR(1,2)", "DELETED()", "VAL('1')"}) {
        EXPECT_THROW(Expression::compile(text, none, FunctionSet::Numeric), ExprError) << text;
    }
    // An empty scope has no fields, so a name standing alone cannot be resolved.
    EXPECT_THROW(Expression::compile("TOTAL*2", none, FunctionSet::Numeric), ExprError);
    EXPECT_THROW(Expression::compile("SQRT(4)", scope, FunctionSet::Table), ExprError);
}

// ---------------------------------------------------------------------------------------------
// Refused expressions

TEST_F(ExprTest, BadExpressionsAreRefusedWithAClearMessage) {
    // The message is a fragment to look for, so the rest of the wording may change freely. All of
    // these must fail while compiling; eval is never called. RUN appears twice because a name
    // followed by a parenthesis is looked up as a function and a bare one as a field.
    struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"FOO(NOMBRE)", "unknown function FOO"},
        {"RUN('rm -rf /')", "unknown function RUN"},
        {"RUN", "unknown field RUN"},
        {"&macro", "macro substitution"},
        {"NOMBRE+&cVar", "macro substitution"},
        {"NOEXISTE+TIPO", "unknown field NOEXISTE"},
        {"UPPER(NOMBRE", "missing ')'"},
        {"(TIPO+CLAVE", "missing ')'"},
        {"TIPO+CLAVE)", "unbalanced ')'"},
        {"TIPO CLAVE", "unexpected 'CLAVE'"},
        {"TIPO+", "unexpected end"},
        {"", "unexpected end"},
        {"'abc", "unterminated string"},
        {"TIPO:=1", "assignment"},
        {"{|| .T.}", "unexpected character '{'"},
        {"TIPO+NUMERO", "cannot apply '+' to a text and a number"},
        {"FECHA+FECHA", "cannot apply '+'"},
        {"NUMERO='1'", "cannot apply '='"},
        {"TIPO .AND. ACTIVO", "needs a logical"},
        {"-TIPO", "needs a number"},
        {"STR(NOMBRE,5)", "STR needs a number as argument 1"},
        {"SUBSTR(NOMBRE)", "SUBSTR takes 2 to 3 argument(s), not 1"},
        {"IIF(ACTIVO,1,'a')", "same type"},
        {"TIPO .XOR. ACTIVO", "unknown operator"},
        {"M->", "expected a field name"},
    };
    for (const auto& c : cases) {
        try {
            Expression::compile(c.text, scope);
            // Reports an expression that was wrongly accepted and goes on with the remaining
            // cases. EXPECT_THROW is not used because the message has to be examined too.
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const ExprError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.text << ": " << e.what();
        }
    }
}

TEST_F(ExprTest, PathologicalNestingIsRefusedNotACrash) {
    auto repeat = [](std::string_view piece, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += piece;
        return out;
    };
    // The four texts go deep in different ways: parentheses, a long chain of one operator, and
    // prefix operators of two kinds. The depth must be refused by a check, since running out of
    // stack cannot be caught as an exception.
    const std::string deepParens = repeat("(", 100000) + "1" + repeat(")", 100000);
    const std::string longChain = "1" + repeat("+1", 100000);
    const std::string manyNots = repeat(".NOT.", 100000) + ".T.";
    const std::string manySigns = repeat("-", 100000) + "1";
    for (const std::string& text : {deepParens, longChain, manyNots, manySigns}) {
        // Shows just the first 20 characters, because the texts run to hundreds of thousands.
        EXPECT_THROW(Expression::compile(text, scope), ExprError) << text.substr(0, 20);
    }
    // Reasonable sizes still work.
    EXPECT_EQ(eval(repeat("(", 50) + "1" + repeat(")", 50)).asInt(), 1);
    // Any limit has to let these through: 50 parentheses, 500 additions and 40 nested calls pass,
    // while 100000 of a kind do not.
    EXPECT_EQ(eval("0" + repeat("+1", 500)).asInt(), 500);
    EXPECT_EQ(eval(repeat("UPPER(", 40) + "CLAVE" + repeat(")", 40)).asString(), "FAC");
}

TEST_F(ExprTest, ErrorNamesTheColumnAndTheExpression) {
    try {
        Expression::compile("TIPO+FOO(1)", scope);
        FAIL();
    } catch (const ExprError& e) {
        // Columns count from 1: "TIPO+" takes the first five, so FOO starts at 6.
        EXPECT_NE(std::string(e.what()).find("column 6"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("TIPO+FOO(1)"), std::string::npos) << e.what();
    }
}

TEST_F(ExprTest, MovedExpressionStillEvaluates) {
    Expression a = Expression::compile("CLAVE", scope);
    Expression b = std::move(a);
    EXPECT_EQ(b.eval(scope).asString(), "FAC");
    // A moved-from expression can be assigned again and used, and b does not depend on a after the
    // move.
    a = Expression::compile("TIPO", scope);
    EXPECT_EQ(a.eval(scope).asString(), "B");
}

}  // namespace
