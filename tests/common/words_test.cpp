/*
 * Checks the spelling of amounts in Spanish and Catalan words. The fixture installs a fake
 * translator and sets the two currency names, which the spellers then use as shared state; the
 * flag passed with an amount picks the first name (false) or the second (true). Tables of amounts
 * go through one common loop, and the last test calls the building blocks directly.
 */
#include "common/words.h"

#include <gtest/gtest.h>

#include <limits>

#include "common/numbers.h"
#include "common/services.h"
#include "tests/common/fake_translator.h"

namespace {

class WordsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        common::installTranslator(&fake);
        fake.set("VARIOS", "CENTIMO", "c\xE9ntimo");
        // The names are shared by the spellers, so they are set again before each test; some tests
        // replace them.
        MONEDAS("pesetas", "euros", 166.386);
    }
    FakeTranslator fake;
};

struct WordsCase {
    double amount;
    bool euro;
    const char* expected;  // CP1252
};

// Takes the speller as a pointer so both languages share the loop, and N is deduced from the
// table, so rows can be added freely.
template <size_t N>
void expectWords(std::string (*speller)(double, bool), const WordsCase (&cases)[N]) {
    for (const WordsCase& c : cases)
        EXPECT_EQ(speller(c.amount, c.euro), c.expected) << c.amount << (c.euro ? " euro" : "");
}

TEST_F(WordsTest, SpanishAmounts) {
    // Amounts are rounded to cents first, halves upwards: 2.675 gives 68 cents although its
    // nearest double lies just below, and 999.999 becomes a thousand. The limit applies after
    // rounding, so 999999999.996 reaches 1000000000 and gives nothing, like zero, negative,
    // infinite and NaN amounts. With the flag false the decimals are dropped: 12.75 is "Doce
    // pesetas" and 0.75 is empty.
    const WordsCase cases[] = {
        {1, true, "Un euro"},
        {2, true, "Dos euros"},
        {16, true, "Diecis\xE9is euros"},
        {21, true, "Veinti\xFAn euros"},
        {22, true, "Veintid\xF3s euros"},
        {26, true, "Veintis\xE9is euros"},
        {31, true, "Treinta y un euros"},
        {100, true, "Cien euros"},
        {101, true, "Ciento un euros"},
        {115, true, "Ciento quince euros"},
        {999, true, "Novecientos noventa y nueve euros"},
        {200000, false, "Doscientas mil pesetas"},
        {555, false, "Quinientas cincuenta y cinco pesetas"},
        {1000.50, true, "Mil euros con cincuenta c\xE9ntimos"},
        {1001.01, true, "Mil un euros con un c\xE9ntimo"},
        {0.50, true, "Cincuenta c\xE9ntimos"},
        {0.01, true, "Un c\xE9ntimo"},
        {1000000, true, "Un mill\xF3n euros"},
        {2000000, true, "Dos millones euros"},
        {21000, true, "Veinti\xFAn mil euros"},
        {100000, true, "Cien mil euros"},
        {1234567.89, true,
         "Un mill\xF3n doscientos treinta y cuatro mil quinientos sesenta y siete euros con "
         "ochenta y nueve c\xE9ntimos"},
        {999999999, false,
         "Novecientas noventa y nueve millones novecientas noventa y nueve mil novecientas "
         "noventa y nueve pesetas"},
        {1.995, true, "Dos euros"},
        {0.995, true, "Un euro"},
        {999.999, true, "Mil euros"},
        {2.675, true, "Dos euros con sesenta y ocho c\xE9ntimos"},
        {0.125, true, "Trece c\xE9ntimos"},
        {0.004, true, ""},
        {999999999.996, true, ""},
        {0, true, ""},
        {-5, true, ""},
        {-0.5, true, ""},
        {0.75, false, ""},
        {12.75, false, "Doce pesetas"},
        {1000000000, true, ""},
        {std::numeric_limits<double>::infinity(), true, ""},
        {-std::numeric_limits<double>::infinity(), true, ""},
        {std::numeric_limits<double>::quiet_NaN(), true, ""},
    };
    expectWords(NUMEROENLETRAS, cases);
}

TEST_F(WordsTest, CatalanAmounts) {
    const WordsCase cases[] = {
        {1250.75, true, "Mil dos-cents cinquanta euros amb setanta-cinc c\xE8ntims"},
        {1, true, "Un euro"},
        {21, true, "Vint-i-un euros"},
        {17, true, "Disset euros"},
        {100, true, "Cent euros"},
        {199, true, "Cent noranta-nou euros"},
        {900, true, "Nou-cents euros"},
        {2000000, true, "Dos milions euros"},
        {1000000, true, "Un mili\xF3 euros"},
        {0.01, true, "Un c\xE8ntim"},
        {3.02, true, "Tres euros amb dos c\xE8ntims"},
        {200000, false, "Dos-cents mil pessetes"},
        {1.995, true, "Dos euros"},
        {0, true, ""},
    };
    // Replaces the Spanish names from SetUp; the feminine "pessetes" is what turns 200000 into
    // "Dos-cents mil pessetes".
    MONEDAS("pessetes", "euros", 166.386);
    expectWords(NUMEROENLETRASCATALAN, cases);
}

TEST_F(WordsTest, CurrencyNameSetsGenderAndIsAlwaysLowerCase) {
    MONEDAS("PESETAS", "Euros", 0);
    // Capitals hide the feminine ending from the gender test.
    EXPECT_EQ(NUMEROENLETRAS(300, false), "Trescientos pesetas");
    EXPECT_EQ(NUMEROENLETRAS(1, false), "Un peseta");
    EXPECT_EQ(NUMEROENLETRAS(300, true), "Trescientos euros");
    // Singular names get their plural "s", and the ending in "a" makes the hundreds feminine for
    // either flag: 700 gives "Setecientas libras".
    MONEDAS("peseta", "libra", 0);
    EXPECT_EQ(NUMEROENLETRAS(300, false), "Trescientas pesetas");
    EXPECT_EQ(NUMEROENLETRAS(700, true), "Setecientas libras");
}

// For an amount of 1 the plural name loses its final "s" ("euros" to "euro"). With no name to
// shorten, the number word itself must stay whole, as in "Tres".
TEST_F(WordsTest, NumbersWithoutACurrencyNameKeepTheirLastLetter) {
    MONEDAS("", "", 0);
    EXPECT_EQ(NUMEROENLETRAS(1000, true), "Mil");
    EXPECT_EQ(NUMEROENLETRAS(3, true), "Tres");
}

TEST_F(WordsTest, BlocksEndInABlankAfterEachWord) {
    CARDINAL spanish;
    // Takes the gender from the first currency name, "pesetas" here, hence "doscientas".
    spanish.MIRAGENERO(false);
    // Exact blanks count: a round hundred ends in two, while 342 ends in one.
    EXPECT_EQ(spanish.CBLOQUE(200), "doscientas  ");
    EXPECT_EQ(spanish.CBLOQUE(7), "siete ");
    EXPECT_EQ(spanish.CBLOQUE(342), "trescientas cuarenta y dos ");
    EXPECT_EQ(spanish.CUNIDADES(0), "");
    // The flag asks for the accented form that compounds need, as in "veintitr\xE9s".
    EXPECT_EQ(spanish.CUNIDADES(3, true), "tr\xE9s");
    CARDINALCATALA catalan;
    EXPECT_EQ(catalan.CBLOQUE(342), "tres-cents quaranta-dos ");
    EXPECT_EQ(catalan.CDECENAS(50), "cinquanta");
}

}  // namespace
