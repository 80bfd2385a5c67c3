// The database export's dump lines.
#include <gtest/gtest.h>

#include "merge/access_export.h"

namespace merge::testing {
namespace {

// Pairs a field and its value with the dump line expected for them; the test runs the pairs
// through dumpValueLine, then checks the column types dumpColumnType gives.
struct LineCase {
    dbf::FieldDef field;
    rt::Value value;
    std::string line;
};

TEST(DumpLines, ValueLinesAndColumnTypes) {
    // A decimal comma is set on purpose: the dump must still write -1234.50 with a point.
    rt::settings().decimalSep = ',';
    // Text holding CR LF is wrapped in triple quotes, while a bare line feed is not. Inside the
    // wrapping, a line starting with triple quotes or a backslash gets a backslash in front.
    const LineCase cases[] = {
        {{"NUMERO", 'N', 6, 0}, rt::Value(42), "DN=42"},
        {{"IMPORTE", 'N', 12, 2}, rt::Value(-1234.5), "DF=-1234.50"},
        {{"FECHA", 'D', 8, 0}, rt::Value(rt::Date()), "DN=0"},
        {{"FECHA", 'D', 8, 0}, rt::Value(rt::Date::fromYmd(2024, 2, 29)), "DN=20240229"},
        {{"SI", 'L', 1, 0}, rt::Value(true), "DN=1"},
        {{"NO", 'L', 1, 0}, rt::Value(false), "DN=0"},
        {{"NOMBRE", 'C', 10, 0}, rt::Value("          "), "DT="},
        {{"NOMBRE", 'C', 10, 0}, rt::Value("Ana   "), "DB=Ana"},
        {{"NOTAS", 'M', 10, 0}, rt::Value("uno\r\ndos"), "DB=\"\"\"uno\r\ndos\r\n\"\"\""},
        {{"NOTAS", 'M', 10, 0}, rt::Value("a\nb"), "DB=a\nb"},
        {{"NOTAS", 'M', 10, 0},
         rt::Value("x\r\n\"\"\"\r\n\\y"),
         "DB=\"\"\"x\r\n\\\"\"\"\r\n\\\\y\r\n\"\"\""},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(dumpValueLine(c.field, c.value), c.line) << c.line;
    // The flag makes a key only of the whole number; PRECIO, with decimals, stays FLOAT.
    EXPECT_EQ(dumpColumnType({"NUMERO", 'N', 6, 0}, true), "INTEGER PRIMARY KEY");
    EXPECT_EQ(dumpColumnType({"NUMERO", 'N', 6, 0}, false), "INTEGER");
    EXPECT_EQ(dumpColumnType({"PRECIO", 'N', 6, 2}, true), "FLOAT");
    EXPECT_EQ(dumpColumnType({"NOMBRE", 'C', 40, 0}, false), "TEXT(40)");
    EXPECT_EQ(dumpColumnType({"NOTAS", 'M', 10, 0}, false), "TEXT");
    EXPECT_EQ(dumpColumnType({"F", 'D', 8, 0}, false), "INTEGER");
}

}  // namespace
}  // namespace merge::testing
