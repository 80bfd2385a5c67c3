/*
 * Pins the exact text that transform() gives for a value and a picture. Most tests pass a table of
 * rows to expectAll, which compares whole results, padding included; the last test compares
 * lengths alone. The picture may start with an @ function, then a blank and the template.
 * Separators, century and date order come from the shared settings(), so a test that changes them
 * does it before the calls that depend on them, and the fixture restores the defaults afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"

namespace rt {
namespace {

class TransformTest : public ::testing::Test {
  protected:
    // Runs after a failed assertion too, so a changed separator or date order cannot reach the
    // next test in the process.
    void TearDown() override { resetSettings(); }
};

struct Case {
    // Converted from the literal in the row, whose C++ type matters: with an empty picture 5 gives
    // ten columns without decimals, while 3.5 gives two decimals.
    Value value;
    const char* picture;
    const char* text;
};

// A failing row is reported at this helper and not at its table, so the message names the value
// and picture. EXPECT lets the remaining rows run.
void expectAll(std::initializer_list<Case> cases) {
    for (const auto& c : cases)
        EXPECT_EQ(transform(c.value, c.picture), c.text)
            << "value " << asText(c.value) << ", picture \"" << c.picture << "\"";
}

TEST_F(TransformTest, NumbersInTemplates) {
    // 2.675 is stored slightly below its decimal value, yet must round to 2.68. A minus sign needs
    // a position of its own: -0.5 in "9.99" gives up its leading zero, and -123 in "999"
    // overflows. Asterisks in the template replace leading blanks, an unused comma included, so 12
    // in "*,***" is "***12".
    expectAll({
        {1234.5, "9,999.99", "1,234.50"},
        {1234567.891, "999,999,999.99", "  1,234,567.89"},
        {12.5, "999,999.99", "     12.50"},
        {5, "999", "  5"},
        {0, "999", "  0"},
        {-5, "999", " -5"},
        {-1234.5, "99,999.99", "-1,234.50"},
        {2.675, "9.99", "2.68"},
        {0.5, ".99", ".50"},
        {-0.5, "9.99", "-.50"},
        {99.999, "99.99", "**.**"},  // rounds up past the template
        {-123, "999", "***"},
        {12345, "999", "***"},
        {123456.7, "9,999.99", "*****.**"},
        {12.5, "***.**", "*12.50"},
        {12, "*,***", "***12"},
        {1234, "*,***", "1,234"},
        {7, "$999", "$  7"},
        {3, "#####", "    3"},
        {31, "99 km", "31 km"},
        {1.5, "9.9999", "1.5000"},
    });
}

// The sign stands right before the first digit wherever the digits end, against a thousands
// mark left empty too; a number the digit slots cannot hold fills them with asterisks.
TEST_F(TransformTest, AmountsAtEverySeparatorPosition) {
    // This template has nine integer slots: 999999999.99 fills them, 1000000000 needs a tenth, and
    // -123456789.12 has no place left for its sign. On overflow the thousands marks become
    // asterisks too but the decimal mark stays, as a comma under @E.
    expectAll({
        {-1.5, "999,999,999.99", "         -1.50"},
        {-12.5, "999,999,999.99", "        -12.50"},
        {-123.45, "999,999,999.99", "       -123.45"},
        {-1234.5, "999,999,999.99", "     -1,234.50"},
        {-12345.67, "999,999,999.99", "    -12,345.67"},
        {-123456.78, "999,999,999.99", "   -123,456.78"},
        {-1234567.89, "999,999,999.99", " -1,234,567.89"},
        {-12345678.9, "999,999,999.99", "-12,345,678.90"},
        {-123456789.12, "999,999,999.99", "***********.**"},
        {0, "999,999,999.99", "          0.00"},
        {999999999.99, "999,999,999.99", "999,999,999.99"},
        {1000000000, "999,999,999.99", "***********.**"},
        {HUGE_VAL, "999,999,999.99", "***********.**"},  // no template holds it
        {-HUGE_VAL, "@E 999,999.99", "*******,**"},
        {-999.5, "999,999.99", "   -999.50"},
        {-123456.78, "***,***,***.**", "***-123,456.78"},
        {-999.5, "@E 999,999.99", "   -999,50"},
        {-1234.5, "@E 999,999.99", " -1.234,50"},
        {-123456.78, "@E 999,999,999.99", "   -123.456,78"},
        {-99999999.99, "@E 999,999,999.99", "-99.999.999,99"},
        {0, "@E 999,999,999.99", "          0,00"},
        {999999999.99, "@E 999,999,999.99", "999.999.999,99"},
        {-999999.99, "@E 999,999.99", "*******,**"},
        {-100000, "@E 999,999", "*******"},
    });
}

TEST_F(TransformTest, NumberFunctions) {
    // @( puts the parenthesis in the first column and @) right before the digits. The closing one,
    // like the DB and CR suffixes, lengthens the result past the template: -123 with "@( 999"
    // takes five characters. @D splits the number 311224 into pairs of digits.
    expectAll({
        {0, "@Z 999", "   "},         {0.0, "@Z 9,999.99", "        "},
        {7, "@Z 999", "  7"},         {1234.5, "@E 9,999.99", "1.234,50"},
        {-5, "@( 999", "( 5)"},       {-123, "@( 999", "(123)"},
        {5, "@( 999", "  5"},         {-5, "@) 999", " (5)"},
        {-12, "@X 9999", "  12 DB"},  {12, "@X 9999", "  12"},
        {12, "@C 9999", "  12 CR"},   {-12, "@C 9999", " -12"},
        {5, "@B 999", "5  "},         {311224, "@D", "31/12/24"},
        {0, "@Z", "          "},      {5, "", "         5"},
        {3.5, "", "         3.50"},   {-3.5, "@X", "         3.50 DB"},
        {3.5, "@E", "         3,50"},
    });
}

TEST_F(TransformTest, SeparatorsComeFromTheSettings) {
    // Templates keep the comma for thousands and the point for decimals whatever the settings say;
    // only the output changes.
    settings().decimalSep = ',';
    settings().thousandSep = '.';
    expectAll({
        {1234.5, "9,999.99", "1.234,50"},
        {1234567.5, "99,999,999,999.99", "     1.234.567,50"},
        {1234.5, "@E 9,999.99", "1.234,50"},  // European figures either way
        {3.5, "", "         3,50"},
        {-0.25, "@Z 999.99", " -0,25"},
    });
}

TEST_F(TransformTest, Texts) {
    // With @R the hyphen is inserted and uses up no text, so "12345" gives "12-345". Without it
    // the hyphen replaces the 3 and the last position stays blank: "12-45 ". Text is one byte per
    // character, so the accented byte F1 must become D1 in upper case.
    expectAll({
        {"abc", "@!", "ABC"},
        {"abcdef", "!!!", "ABC"},
        {"ab", "XXXXX", "ab   "},
        {"abcdef", "XXX", "abc"},
        {"12345", "@R 99-999", "12-345"},
        {"12345", "99-999", "12-45 "},
        {"12", "@R 99-999", "12-   "},
        {"a\xF1o", "@!", "A\xD1O"},
        {"abc", "@! XX", "AB"},
        {"abc", "", "abc"},
        {"x y", "@R", "x y"},
    });
}

TEST_F(TransformTest, LogicalsAndOthers) {
    // A nil gives an empty text even with a template, not blanks of its width.
    expectAll({
        {true, "L", "T"},
        {false, "L", "F"},
        {true, "Y", "Y"},
        {false, "Y", "N"},
        {true, "", "T"},
        {Value(), "999", ""},
        {Value::array(), "", ""},
    });
}

TEST_F(TransformTest, Dates) {
    const Date d = Date::fromYmd(2024, 12, 31);
    // An empty date keeps its separators; @Z blanks them as well, at the same width of eight.
    expectAll({{d, "@D", "31/12/24"},
               {d, "", "31/12/24"},
               {Date(), "@D", "  /  /  "},
               {Date(), "@Z", "        "}});
    settings().century = true;
    settings().dateFormat = DateFormat::American;
    // @E puts the day first whatever the date order set. A number under @D is only split where it
    // stands, so 31122024 keeps its 31 in front although the order is American.
    expectAll({{d, "@D", "12/31/2024"},
               {d, "@E", "31/12/2024"},
               {31122024, "@D", "31/12/2024"},
               {Date(), "@D", "  /  /    "}});
}

// The masked edit relies on one output character per template position.
TEST_F(TransformTest, OneCharacterPerTemplatePosition) {
    // For "@Z 999" this is 6 - 2 - 1 = 3. It reads p[0], so a picture must not be empty.
    const auto templateLength = [](std::string_view p) {
        return p[0] == '@' ? p.size() - p.find(' ') - 1 : p.size();
    };
    // Functions that append characters, such as @( or @X, would break this rule and are not
    // listed. 99999999999.0 fills the eleven integer slots of the longest template and overflows
    // the others; -0.004 rounds to zero at two decimals.
    for (const char* picture : {"9,999.99", "@Z 99,999,999,999.99", "@E 999,999.99", "99.99",
                                "@Z 999", "#####", "@B 9999.9"})
        for (const Value& v :
             {Value(0), Value(5), Value(-5), Value(1234.567), Value(99999999999.0), Value(-0.004)})
            EXPECT_EQ(transform(v, picture).size(), templateLength(picture))
                << picture << " " << asText(v);
    // The empty text must come out as a full template, and the eleven characters must be cut by
    // each of these.
    for (const char* picture : {"@! XXXXXXXX", "@R 99-999", "99-999", "!!!"})
        for (const char* text : {"", "abc", "12345678901"})
            EXPECT_EQ(transform(text, picture).size(), templateLength(picture))
                << picture << " " << text;
}

}  // namespace
}  // namespace rt
