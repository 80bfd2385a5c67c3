// The tape calculator's core: the arithmetic of the tape, the number texts, the entry field,
// memory, decimals, currencies, formulas and the state file.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <fstream>

#include "common/numbers.h"
#include "data/globals.h"
#include "dialogs/calculator.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "tests/dialogs/dialogs_test_support.h"
#include "tests/support/byte_files.h"

namespace dialogs {
namespace {

using controls::testing::ControlsTest;
namespace fs = std::filesystem;

using CalculatorTest = ControlsTest;

// Types keys as the entry field does: digits and separators go in, the rest are commands.
void type(CalculatorCore& c, std::string_view keys) {
    for (char k : keys) {
        if ((k >= '0' && k <= '9') || k == ',' || k == '.')
            c.ENTRADA.INSERTA(k);
        else
            c.OPERACION(std::string(1, k));
    }
}

// The tape rows after the nine leading ones, each as "op|amount|total" without trailing blanks
// on the amounts.
std::vector<std::string> tape(CalculatorCore& c) {
    std::vector<std::string> rows;
    for (int64_t r = 10; r <= c.TABLAHISTORICO.LASTREC(); ++r) {
        c.TABLAHISTORICO.GOTO(r);
        rows.push_back(rt::asText(c.TABLAHISTORICO.FIELDGET(1)) + "|" +
                       rt::rTrim(rt::asText(c.TABLAHISTORICO.FIELDGET(2))) + "|" +
                       rt::rTrim(rt::asText(c.TABLAHISTORICO.FIELDGET(3))));
    }
    c.TABLAHISTORICO.GOBOTTOM();
    return rows;
}

TEST_F(CalculatorTest, TapeArithmetic) {
    struct Case {
        const char* keys;
        const char* shown;  // RESULTADO
    };
    const Case cases[] = {
        {"100+16%", "116"},
        {"100-16%", "84"},
        {"100x16%", "16"},
        {"80+100I", "25"},
        {"80-100I", "20"},
        {"80x100I", "0,25"},
        {"80/100I", "0,2"},
        {"5-5+3I", "0"},
        {"5+-3=", "2"},
        {"10/4=", "2,5"},
        {"1/3=", "0,333333333333"},
        {"10/2=", "5"},
        {"1000000/3=", "333333,33333333333"},
        {"2+3=*4=", "20"},
        {"7,5-10=", "-2,5"},
    };
    for (const Case& c : cases) {
        CalculatorCore core;
        type(core, c.keys);
        EXPECT_EQ(core.resultadoShown, c.shown) << c.keys;
        EXPECT_TRUE(core.OPERACIONPENDIENTE.empty()) << c.keys;
    }
}

TEST_F(CalculatorTest, TapeLines) {
    CalculatorCore core;
    type(core, "100+16%");
    EXPECT_EQ(tape(core), (std::vector<std::string>{"+|100|100", "%|16|16", "     |116|"}));

    // A second operator replaces the first on the last row; no row is added.
    CalculatorCore swap;
    type(swap, "5+-");
    EXPECT_EQ(tape(swap), (std::vector<std::string>{"-|5|5"}));
    type(swap, "3=");
    EXPECT_EQ(tape(swap), (std::vector<std::string>{"-|5|5", "=|3|2", "     |2|"}));

    // "=" right after a result does nothing; "+" starts from the result.
    type(swap, "=");
    EXPECT_EQ(tape(swap).size(), 3u);
    type(swap, "+");
    EXPECT_EQ(tape(swap).back(), "+|2|2");

    // "=", "%" and "Inc" as first keys write nothing, and keep what was typed.
    CalculatorCore first;
    type(first, "7=%I");
    EXPECT_TRUE(tape(first).empty());
    EXPECT_EQ(first.ENTRADA.text, "7");
}

TEST_F(CalculatorTest, NumberTexts) {
    CalculatorCore core;
    // The calculator's own separator, whatever the run-time settings say.
    rt::settings().decimalSep = '.';
    struct Case {
        int decimals;
        long double n;
        const char* text;
    };
    const Case cases[] = {
        {-1, 2.5L, "2,5"},
        {-1, -0.0L, "0"},
        {-1, 1e14L, "100000000000000"},
        {-1, 1e15L, ""},  // beyond the field of 28 characters
        {-1, 1234567.123456789L, "1234567,123456789"},
        {-1, 123456789.123456789L, "123456789,12345678"},  // cut to 18 characters
        {-1, 0.1L + 0.2L, "0,3"},
        {-1, 1.000000000001L, "1"},  // a trailing "00000001" is noise of the arithmetic
        {-1, std::numeric_limits<long double>::infinity(), ""},
        {0, 2.5L, "3"},
        {2, 1.0L / 3, "0,33"},
        {2, -0.001L, "0,00"},
        {2, static_cast<long double>(2.675), "2,68"},
        {2, static_cast<long double>(-2.675), "-2,68"},
        {3, static_cast<long double>(1.0005), "1,001"},
        {4, 123456789012.34567L, "123456789012,3457"},
        {2, 1e16L, ""},  // 20 characters
    };
    for (const Case& c : cases) {
        core.NUMDECIMALES = c.decimals;
        EXPECT_EQ(core.VAL2STR(c.n), c.text) << static_cast<double>(c.n);
    }
    EXPECT_TRUE(CalculatorCore::ESCERO(0.00000001L));
    EXPECT_FALSE(CalculatorCore::ESCERO(0.0000000101L));
    EXPECT_EQ(CalculatorCore::valueOf("1.234,50"), 1234.5);
    EXPECT_EQ(CalculatorCore::valueOf("-7"), -7);
    EXPECT_EQ(CalculatorCore::valueOf(""), 0);
}

TEST_F(CalculatorTest, FixedDecimalsRoundAmounts) {
    CalculatorCore core;
    core.NUMDECIMALES = 2;
    type(core, "2,346+");
    EXPECT_EQ(tape(core).back(), "+|2,35|2,35");
    EXPECT_DOUBLE_EQ(core.VALORIMPORTE, 2.35);
    core.INICIALIZAR();
    type(core, "1/3=");
    EXPECT_EQ(core.resultadoShown, "0,33");
}

TEST_F(CalculatorTest, DecimalsCycleReformatsOnlyTheResult) {
    CalculatorCore core;
    type(core, "10/3+");
    const auto before = tape(core);
    std::vector<std::string> captions;
    for (int i = 0; i < 6; ++i) {
        core.MIRADECIMALES();
        captions.push_back(core.decimalesShown);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"D:0", "D:1", "D:2", "D:3", "D:4", "D:?"}));
    core.NUMDECIMALES = 1;
    core.PONDECIMALES();
    EXPECT_EQ(core.resultadoShown, "3,3");
    EXPECT_EQ(tape(core), before);
    core.NUMDECIMALES = 9;  // not in the cycle: back to the first
    core.MIRADECIMALES();
    EXPECT_EQ(core.NUMDECIMALES, -1);
}

TEST_F(CalculatorTest, EntryField) {
    struct Case {
        const char* text;
        int s, f;
        char action;  // a character to insert, 'D' delete, 'S' sign
        const char* result;
        int caret;
    };
    const Case cases[] = {
        {"12,5", 4, 4, '.', "12,5", 4}, {"", 0, 0, '.', ",", 1},
        {"12", 2, 2, ',', "12,", 3},    {"12345", 3, 3, 'D', "1245", 2},
        {"12345", 1, 3, 'D', "145", 1}, {"12345", 0, 0, 'D', "12345", 0},
        {"12345", 1, 4, '9', "195", 2}, {"-7", 2, 2, 'S', "7", 1},
        {"7", 1, 1, 'S', "-7", 1},
    };
    for (const Case& c : cases) {
        CalcEntry e{c.text, c.s, c.f, c.s + 1};
        if (c.action == 'D')
            e.BORRACARACTER();
        else if (c.action == 'S')
            e.CAMBIASIGNO();
        else
            e.INSERTA(c.action);
        EXPECT_EQ(e.text, c.result) << c.text << " " << c.action;
        EXPECT_EQ(e.selStart, c.caret) << c.text << " " << c.action;
    }
    // Letters that are no commands change nothing.
    CalculatorCore core;
    core.ENTRADA.setText("12");
    for (const char* k : {"b", "z", "#"})
        core.OPERACION(k);
    EXPECT_EQ(core.ENTRADA.text, "12");
}

TEST_F(CalculatorTest, MemoryAndCurrencies) {
    CalculatorCore core;
    type(core, "5+3+");
    core.MEMORIA("MMAS");  // empty entry: the running total
    EXPECT_EQ(core.memoriaShown, "8 ");
    core.MEMORIA("MR");
    EXPECT_EQ(core.ENTRADA.text, "8");
    EXPECT_EQ(tape(core).size(), 2u);
    core.ENTRADA.setText("2");
    core.MEMORIA("MMENOS");
    EXPECT_EQ(core.VALORMEMORIA, 6);
    core.OPERACION("m");  // the memory takes the shown amount
    EXPECT_EQ(core.VALORMEMORIA, 2);
    core.MEMORIA("MC");
    EXPECT_EQ(core.memoriaShown, " ");

    MONEDAS("Pesetas", "Euros", 166.386);
    core.ENTRADA.setText("1");
    core.CONVMONEDA(true);
    EXPECT_EQ(core.ENTRADA.text, "166");
    core.CONVMONEDA(false);
    EXPECT_EQ(core.ENTRADA.text, "1");
}

TEST_F(CalculatorTest, ClearingAndGoingBack) {
    CalculatorCore core;
    type(core, "4+5=");
    core.BORRARHISTORICO();
    EXPECT_EQ(core.TABLAHISTORICO.LASTREC(), 10);
    EXPECT_EQ(tape(core), (std::vector<std::string>{"     ||"}));

    type(core, "100+16%");
    EXPECT_FALSE(core.volverA(8));
    EXPECT_EQ(core.TABLAHISTORICO.LASTREC(), 13);
    // Back to the "+" line: the calculation goes on from it.
    EXPECT_TRUE(core.volverA(11));
    EXPECT_EQ(core.TABLAHISTORICO.LASTREC(), 11);
    EXPECT_EQ(core.resultadoShown, "100");
    type(core, "1=");
    EXPECT_EQ(core.resultadoShown, "101");
    // The ninth row leaves nothing pending.
    EXPECT_TRUE(core.volverA(9));
    EXPECT_TRUE(core.TEXTOIMPORTE.empty());
    EXPECT_TRUE(core.TEXTOTOTAL.empty());
    type(core, "2+3=");
    EXPECT_EQ(core.resultadoShown, "5");
}

TEST_F(CalculatorTest, Formulas) {
    struct Case {
        std::array<std::string, 7> formulas;
        int run;
        const char* entry;
        double memory;
        const char* result;
    };
    const Case cases[] = {
        {{"", "", "TOTAL*1,16"}, 2, "100", 0, "116"},
        {{"", "", "TOTAL*1,16", "F2-TOTAL"}, 3, "100", 0, "16"},
        {{"", "", "TOTAL+5"}, 2, "", 0, "5"},
        {{"", "", "MEMORIA/2"}, 2, "", 12.5, "6,25"},
        {{"", "", "F2+1"}, 2, "3", 0, ""},
        {{"", "", "F3", "F4", "F3"}, 2, "3", 0, ""},
        {{"", "", "1", "F2+1", "F3+1", "F4+1", "F5+1"}, 6, "", 0, "5"},
        {{"", "", "TOTAL-TOTAL"}, 2, "3", 0, ""},
        {{"", "", "TOTAL/0"}, 2, "3", 0, ""},
        {{"", "", "MAX(TOTAL;7)"}, 2, "3", 0, "7"},
        // Only the numeric evaluator runs: no function outside its list.
        {{"", "", "FILE(\"x\")"}, 2, "3", 0, ""},
        {{"", "", ""}, 2, "3", 0, "3"},  // an empty formula does nothing
    };
    for (const Case& c : cases) {
        CalculatorCore core;
        core.FORMULAS = c.formulas;
        core.VALORMEMORIA = c.memory;
        core.ENTRADA.setText(c.entry);
        core.FUNCION(c.run);
        EXPECT_EQ(core.ENTRADA.text, c.result) << c.formulas[static_cast<size_t>(c.run)];
    }
    CalculatorCore core;
    core.FORMULAS = {"", "", "F3", "F4", "F3"};
    const rt::Value cycle = core.FUNCIONEVALUA(2, "1");
    ASSERT_EQ(cycle.len(), 2u);
    EXPECT_EQ(cycle[1].asString(), "U");
    // Blanks around a formula go; a formula of blanks disables its button.
    core.setFormulas({"", "", "  TOTAL*2 ", "   "});
    EXPECT_EQ(core.FORMULAS[2], "TOTAL*2");
    EXPECT_TRUE(core.formulaEnabled(2));
    EXPECT_FALSE(core.formulaEnabled(3));
}

class CalcuDatTest : public testing::FolderTest {
  protected:
    void SetUp() override {
        FolderTest::SetUp();
        file_ = (root_ / "Calcu.dat").string();
    }
    std::string bytes() const { return testsupport::readBytes(file_); }
    void write(std::string_view text) const { testsupport::writeBytes(file_, text); }
    std::string file_;
};

TEST_F(CalcuDatTest, WritesTheStateByteForByte) {
    CalculatorCore fresh;
    EXPECT_EQ(fresh.calcuDatText(), "-1\r\n0\r\n\r\n\r\n\r\n\r\n");  // seven lines

    CalculatorCore core;
    core.FORMULAS[2] = "TOTAL*1,16";
    core.VALORMEMORIA = 12.5;
    type(core, "100+16%");
    ASSERT_TRUE(core.GRABADB(file_));
    EXPECT_EQ(bytes(),
              "-1\r\n12,5\r\nTOTAL*1,16\r\n\r\n\r\n\r\n\r\n+\xB7"
              "100\xB7"
              "100\r\n%\xB7"
              "16\xB7"
              "16\r\n     \xB7"
              "116\xB7");

    // Reopened: the tape ends with 116, nothing pending, "+" goes on from it.
    CalculatorCore reopened;
    reopened.LEEDB(file_);
    EXPECT_EQ(reopened.TABLAHISTORICO.LASTREC(), 12);
    EXPECT_EQ(reopened.FORMULAS[2], "TOTAL*1,16");
    EXPECT_EQ(reopened.VALORMEMORIA, 12.5);
    reopened.OPERACION("+");
    EXPECT_EQ(tape(reopened).back(), "+|116|116");

    // After "HE": eight lines, the last one the all-clear row.
    core.BORRARHISTORICO();
    EXPECT_TRUE(core.calcuDatText().ends_with("\r\n     \xB7\xB7"));
}

TEST_F(CalcuDatTest, KeepsTheLastRowsAndReadsDamagedFiles) {
    CalculatorCore core;
    for (int i = 0; i < 1991; ++i)
        type(core, "1+");
    EXPECT_EQ(core.TABLAHISTORICO.LASTREC(), 2000);
    ASSERT_TRUE(core.GRABADB(file_));
    CalculatorCore back;
    back.LEEDB(file_);
    EXPECT_EQ(back.TABLAHISTORICO.LASTREC(), 9 + 1024);

    struct Case {
        std::string text;
        int decimals;
        double memory;
        int64_t rows;  // of the table
        const char* amount;
    };
    const Case cases[] = {
        {"2\r\n3,5\r\n\r\n\r\n\r\n\r\n\r\n+\xB7"
         "4\xB7"
         "4\r\n",
         2, 3.5, 11, ""},                                       // a final CR LF: one more blank row
        {"7\r\nabc\r\n\r\n\r\n\r\n\r\n", -1, 0, 9, ""},         // decimals out of range, no number
        {"x\r\n1\r\n\r\n\r\n\r\n", -1, 0, 9, ""},               // fewer than seven lines
        {"1\r\n0\r\n\r\n\r\n\r\n\r\n\r\n+\xB7", 1, 0, 10, ""},  // missing parts stay blank
        {"0\r\n0\r\n\r\n\r\n\r\n\r\n\r\n+\xB7" + std::string(40, '9') +
             "\xB7"
             "1\xB7"
             "extra",
         0, 0, 10, "99999999999999999999"},  // cut to the field widths, extra parts ignored
    };
    for (const Case& c : cases) {
        write(c.text);
        CalculatorCore read;
        read.LEEDB(file_);
        EXPECT_EQ(read.NUMDECIMALES, c.decimals) << c.text;
        EXPECT_EQ(read.VALORMEMORIA, c.memory) << c.text;
        EXPECT_EQ(read.TABLAHISTORICO.LASTREC(), c.rows) << c.text;
        EXPECT_EQ(read.TEXTOIMPORTE, c.amount) << c.text;
    }
    fs::remove(file_);
    CalculatorCore missing;
    missing.LEEDB(file_);
    EXPECT_EQ(missing.TABLAHISTORICO.LASTREC(), 9);
    EXPECT_EQ(missing.NUMDECIMALES, -1);
}

// The state file's amounts carry the decimal sign in use when they were written. After the
// general parameters change it, the memory and the open line read as they were written, and
// the file is written back with today's sign: "1234,5" read under "." gave 12345, and the open
// total "1234,50" 1,2345.
TEST_F(CalcuDatTest, AmountsWrittenUnderTheOtherDecimalSignReadBackAsTheyWere) {
    const struct {
        const char* sign;
        std::string planted;
        const char* rewritten;
    } cases[] = {
        {".",
         "2\r\n1234,5\r\n\r\n\r\n\r\n\r\n\r\n+\xB7"
         "1234,50\xB7"
         "1234,50",
         "2\r\n1234.5\r\n\r\n\r\n\r\n\r\n\r\n+\xB7"
         "1234.50\xB7"
         "1234.50\r\n+\xB7"
         "0.25\xB7"
         "1234.75"},
        {",",
         "2\r\n1234.5\r\n\r\n\r\n\r\n\r\n\r\n+\xB7"
         "1234.50\xB7"
         "1234.50",
         "2\r\n1234,5\r\n\r\n\r\n\r\n\r\n\r\n+\xB7"
         "1234,50\xB7"
         "1234,50\r\n+\xB7"
         "0,25\xB7"
         "1234,75"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sign);
        PONSEPARADORES(c.sign);
        write(c.planted);
        CalculatorCore core;
        core.LEEDB(file_);
        EXPECT_EQ(core.VALORMEMORIA, 1234.5);
        EXPECT_EQ(core.VALORTOTAL, 1234.5);
        type(core, std::string("0") + c.sign + "25+");
        ASSERT_TRUE(core.GRABADB(file_));
        EXPECT_EQ(bytes(), c.rewritten);
    }
    PONSEPARADORES(",");
}

// Half cents go up on the tape and in the saved file, as everywhere else the suite rounds an
// amount: the tape showed 2,675 as 2,67 and 1,005 as 1,00, and added them so.
TEST_F(CalcuDatTest, HalfCentsAreTapedAsTheSuiteRoundsThem) {
    CalculatorCore core;
    core.NUMDECIMALES = 2;
    type(core, "2,675+1,005+0,285-");
    ASSERT_TRUE(core.GRABADB(file_));
    EXPECT_TRUE(
        bytes().ends_with("+\xB7"
                          "2,68\xB7"
                          "2,68\r\n+\xB7"
                          "1,01\xB7"
                          "3,69\r\n-\xB7"
                          "0,29\xB7"
                          "3,98"))
        << bytes();
}

TEST_F(CalcuDatTest, AFailedWriteKeepsTheOldFile) {
    write("old");
    CalculatorCore core;
    // Files may not grow past 4 bytes (as a full disk would refuse), whoever runs the test.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{4, limit.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = core.GRABADB(file_);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(saved);
    EXPECT_EQ(bytes(), "old");
}

TEST(CalculatorPlacement, NextToTheTiedEdit) {
    struct Case {
        int H;
        std::optional<ScreenRect> edit;
        int x, y;
    };
    const Case cases[] = {
        {768, std::nullopt, 362, 234},                  // centred
        {768, ScreenRect{100, 400, 80, 20}, 100, 100},  // above the edit
        {768, ScreenRect{100, 200, 80, 20}, 100, 220},  // no room above: below
        {768, ScreenRect{900, 400, 80, 20}, 724, 100},  // kept on the screen
        {600, ScreenRect{100, 400, 80, 20}, 100, 400},  // small screens: over the edit
    };
    for (const Case& c : cases) {
        const ScreenRect r = calculatorPlacement(1024, c.H, 300, 300, c.edit);
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.y, c.y);
    }
}

}  // namespace
}  // namespace dialogs
