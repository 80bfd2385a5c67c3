/*
 * Covers several ways to hold lists: typed number ranges, numbers in memory, a set of 1 to 63
 * packed into nine characters, and lists kept in temporary tables. The typed ranges are parsed
 * first and then asked whether a number belongs. The table-backed lists create their file in the
 * folder named by the global GTMP, so that has to be set before one is constructed. The sorted
 * list works on a current row, which adding or seeking moves and the value calls then use. Table
 * codes are checked at the end.
 */
#include "common/lists.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/files.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/error.h"
#include "tests/platform/os/os_test_support.h"

namespace {

using Item = NumberListItem;

TEST(NumberListTest, ParsesEveryKindOfPieceInTypedOrder) {
    std::optional<NumberList> list = CADENANUMEROSCAD2ARRAY("-3,5-7,9,12-");
    ASSERT_TRUE(list.has_value());
    // The second number matters only for a range; the other kinds leave it 0.
    const NumberList expected = {
        {Item::UpTo, 3, 0}, {Item::Range, 5, 7}, {Item::Exactly, 9, 0}, {Item::AndAbove, 12, 0}};
    EXPECT_EQ(*list, expected);
    // 1 and 2 are covered by "-3" and 40 by "12-", whose open ends have no number of their own.
    for (int n : {1, 2, 3, 5, 6, 7, 9, 12, 40})
        EXPECT_TRUE(CADENANUMEROSSIESTA(*list, n)) << n;
    for (int n : {4, 8, 10, 11})
        EXPECT_FALSE(CADENANUMEROSSIESTA(*list, n)) << n;
}

TEST(NumberListTest, RejectsMalformedLists) {
    for (const char* text : {"5,,7", "5,", ",5", "3-1", "1-2-3", "-", "4,-,6"})
        EXPECT_FALSE(CADENANUMEROSCAD2ARRAY(text).has_value()) << text;
    // Equal ends make a valid range of one number, whereas the descending "3-1" above is refused.
    std::optional<NumberList> single = CADENANUMEROSCAD2ARRAY("7-7");
    ASSERT_TRUE(single.has_value());
    EXPECT_TRUE(CADENANUMEROSSIESTA(*single, 7));
    EXPECT_FALSE(CADENANUMEROSSIESTA(*single, 6));
}

TEST(NumberListTest, EmptyListHoldsNothing) {
    std::optional<NumberList> list = CADENANUMEROSCAD2ARRAY("");
    // Empty text is a valid list without entries; a missing value is kept for text that cannot be
    // parsed.
    ASSERT_TRUE(list.has_value());
    EXPECT_TRUE(list->empty());
    EXPECT_FALSE(CADENANUMEROSSIESTA(*list, 1));
}

TEST(NumberListTest, TypedAnswersAreCleanedAndChecked) {
    NumberListAnswer answer = numberListAnswer(" -3, 5-7 ,9, 12- ");
    EXPECT_TRUE(answer.valid);
    // Blanks are taken out before parsing, and the cleaned text is handed back along with the
    // list.
    EXPECT_EQ(answer.cleaned, "-3,5-7,9,12-");
    EXPECT_EQ(answer.list.size(), 4u);

    NumberListAnswer empty = numberListAnswer("   ");
    EXPECT_TRUE(empty.valid);
    EXPECT_EQ(empty.cleaned, "");
    EXPECT_TRUE(empty.list.empty());

    // The first three contain characters that a list may not hold; the last two use allowed ones
    // in a wrong arrangement.
    for (const char* bad : {"1,a", "1;2", "2.5", "3-1", "1,,2"})
        EXPECT_FALSE(numberListAnswer(bad).valid) << bad;
}

TEST(NumberListTest, HelpNamesWhatIsListed) {
    std::string help = numberListHelp("p\xE1ginas");
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // opening of the help text.
    EXPECT_EQ(help.rfind(
                  "Escriba la lista de p\xE1ginas de la siguiente forma : " + std::string(20, ' ') +
                      "\r\n\r\n" + std::string(10, ' ') + "1. Los n\xFAmeros se separan con comas",
                  0),
              0u);
    EXPECT_NE(help.find("\r\n\r\nPor ejemplo = -3,5-7,9, 12- elegir\xE1 el 1, 2, 3, 5, 6, 7, 9, "
                        "12, 13, 14, ...\r\n"),
              std::string::npos);
}

TEST(TablaNumerosTest, KeepsInsertionOrder) {
    TABLANUMEROS list;
    list.NUEVO(30).NUEVO(10).NUEVO(20);
    EXPECT_EQ(list.ELEMENTOS(), 3);
    EXPECT_EQ(list.NUMERO(1), 30);
    EXPECT_EQ(list.NUMERO(3), 20);
    // Positions run from 1 to ELEMENTOS(); outside them the answer is 0, which cannot be told
    // apart from a stored 0.
    EXPECT_EQ(list.NUMERO(0), 0);
    EXPECT_EQ(list.NUMERO(4), 0);
    list.ZAP();
    EXPECT_EQ(list.ELEMENTOS(), 0);
}

TEST(Cadbin64Test, CodesSetsAsNinePrintableCharacters) {
    CADBIN64 empty;
    // Each character carries seven flags added to 0x20, so nine cover 1 to 63 and a blank means no
    // flags.
    EXPECT_EQ(empty.TEXTO(), std::string(9, ' '));
    EXPECT_TRUE(empty.ALISTA().empty());

    CADBIN64 set;
    for (int n : {8, 1, 2, 2})
        set.ACTIVA(n);
    // 1 and 2 are the two lowest flags of the first character: 0x20 + 1 + 2 = 0x23. 8 is the
    // lowest flag of the second: 0x20 + 1 = 0x21. The repeated 2 changes nothing.
    EXPECT_EQ(set.TEXTO(), std::string("\x23\x21") + std::string(7, ' '));
    EXPECT_EQ(set.ALISTA(), (std::vector<int>{1, 2, 8}));

    CADBIN64 top;
    top.ACTIVA(63);
    top.ACTIVA(0);
    top.ACTIVA(64);
    top.ACTIVA(-1);
    // 63 is the seventh flag of the ninth character, 0x20 + 0x40 = 0x60. The numbers 0, 64 and -1
    // are outside the set and are ignored.
    EXPECT_EQ(top.TEXTO(), std::string(8, ' ') + "\x60");
    EXPECT_EQ(top.ALISTA(), std::vector<int>{63});
}

TEST(Cadbin64Test, ReadingBackATextGivesTheSameSet) {
    const std::vector<std::vector<int>> sets = {
        {}, {1}, {7}, {7, 8, 14, 15}, {1, 2, 3, 4, 5, 6, 7}, {12, 30, 47, 62, 63}};
    for (const auto& numbers : sets) {
        CADBIN64 written;
        for (int n : numbers)
            written.ACTIVA(n);
        CADBIN64 read(written.TEXTO());
        EXPECT_EQ(read.ALISTA(), numbers);
        EXPECT_EQ(read.TEXTO(), written.TEXTO());
    }
    CADBIN64 all;
    for (int n = 1; n <= 63; ++n)
        all.ACTIVA(n);
    EXPECT_EQ(CADBIN64(all.TEXTO()).ALISTA().size(), 63u);
    // All seven flags add up to 0x7F, and 0x20 + 0x7F = 0x9F.
    EXPECT_EQ(all.TEXTO(), std::string(9, '\x9F'));
}

TEST(Cadbin64Test, ShortOrControlCharactersReadAsNoFlags) {
    // 0x22 less 0x20 leaves 2, the flag for number 2. 0x0A lies below 0x20 and counts as empty, as
    // do the characters that are not there.
    CADBIN64 set("\x22\x0A");
    EXPECT_EQ(set.ALISTA(), std::vector<int>{2});
    // Reading a text replaces the whole set, so an empty one clears the earlier flag.
    set.LEETEXTO("");
    EXPECT_TRUE(set.ALISTA().empty());
}

class TemporaryListTest : public ::testing::Test {
  protected:
    void SetUp() override { GTMP = scratch.windows(); }
    ostest::ScratchFolder scratch;
};

TEST_F(TemporaryListTest, NumberListKeepsInsertionOrderInATemporaryTable) {
    LISTANUMEROS list(10, 2);
    // The scratch folder is empty, so the first temporary name is still free.
    EXPECT_EQ(list.FICHERO(), GTMP + "T_1.DBF");
    list.NUEVO(30.25).NUEVO(-10).NUEVO(20);
    EXPECT_EQ(list.ELEMENTOS(), 3);
    EXPECT_DOUBLE_EQ(list.NUMERO(1), 30.25);
    EXPECT_DOUBLE_EQ(list.NUMERO(2), -10);
    EXPECT_DOUBLE_EQ(list.NUMERO(3), 20);
    EXPECT_EQ(list.NUMERO(4), 0);
    EXPECT_EQ(list.NUMERO(0), 0);
    list.ZAP();
    EXPECT_EQ(list.ELEMENTOS(), 0);
    // After ZAP the positions start again from 1.
    list.NUEVO(5);
    EXPECT_DOUBLE_EQ(list.NUMERO(1), 5);
    list.CERRAR();
    // A closed list may still be asked; it answers as an empty one.
    EXPECT_EQ(list.ELEMENTOS(), 0);
    EXPECT_EQ(list.NUMERO(1), 0);
    // Closing leaves the file for the temporary folder's upkeep.
    EXPECT_TRUE(std::filesystem::exists(scratch.native() / "T_1.DBF"));
}

TEST_F(TemporaryListTest, EachListGetsItsOwnTable) {
    LISTANUMEROS first(5, 0);
    LISTANUMEROS second(5, 0);
    EXPECT_NE(first.FICHERO(), second.FICHERO());
    first.NUEVO(1);
    EXPECT_EQ(second.ELEMENTOS(), 0);
}

TEST_F(TemporaryListTest, SortedListSeeksOnItsFirstField) {
    LISTAORDENADA list({{"CUENTA", 'C', 12, 0}, {"IMPORTE", 'N', 14, 2}, {"NOTA", 'C', 10, 0}});
    list.NUEVO(rt::Value::array({"4300002", 10.5, "b"}));
    list.NUEVO(rt::Value::array({"4300001", 3.0, "a"}));
    list.NUEVO(rt::Value::array({"5720000"}));  // missing values stay blank
    EXPECT_EQ(list.ELEMENTOS(), 3);
    // The row just added is the current one. Text comes back padded to the field width: seven
    // characters and five blanks make 12.
    EXPECT_EQ(list.VALOR(1).asString(), "5720000     ");
    EXPECT_DOUBLE_EQ(list.VALOR(2).asNumber(), 0);

    // A successful search makes the found row current, and VALOR and SUMA then act on it.
    ASSERT_TRUE(list.BUSCA("4300002"));
    EXPECT_DOUBLE_EQ(list.VALOR(2).asNumber(), 10.5);
    list.SUMA(2, 4.25);
    EXPECT_DOUBLE_EQ(list.VALOR(2).asNumber(), 14.75);
    ASSERT_TRUE(list.BUSCA("4300001"));
    EXPECT_EQ(list.VALOR(3).asString(), "a         ");
    // Leaving the row and coming back shows that the sum 10.5 + 4.25 was stored in the table.
    ASSERT_TRUE(list.BUSCA("4300002"));
    EXPECT_DOUBLE_EQ(list.VALOR(2).asNumber(), 14.75);
    EXPECT_FALSE(list.BUSCA("4309999"));

    ASSERT_NE(list.DBF(), nullptr);
    EXPECT_EQ(list.DBF()->orderName(list.DBF()->indexOrd()), "CUENTA");
    // Fields count from 1 to 3 here; a number outside that range gives nil.
    EXPECT_TRUE(list.VALOR(0).isNil());
    EXPECT_TRUE(list.VALOR(4).isNil());
    list.CERRAR();
    EXPECT_EQ(list.DBF(), nullptr);
    EXPECT_FALSE(list.BUSCA("4300001"));
}

TEST_F(TemporaryListTest, NumericKeysAreSoughtAsNumbers) {
    LISTAORDENADA list({{"NUMERO", 'N', 8, 0}, {"VECES", 'N', 5, 0}});
    for (int n : {30, 10, 20})
        list.NUEVO(rt::Value::array({n, 1}));
    ASSERT_TRUE(list.BUSCA(10));
    list.SUMA(2, 1);
    EXPECT_EQ(list.VALOR(2).asInt(), 2);
    EXPECT_FALSE(list.BUSCA(15));
    list.ZAP();
    EXPECT_EQ(list.ELEMENTOS(), 0);
    // Emptying the table must empty its index too, or the old key would still be found.
    EXPECT_FALSE(list.BUSCA(10));
}

TEST_F(TemporaryListTest, ATableThatCannotBeCreatedIsAnError) {
    // This folder is never created. SetUp points GTMP back at a usable folder before the next test
    // of this fixture.
    GTMP = scratch.windows() + "missing\\";
    EXPECT_THROW(LISTANUMEROS(10, 0), rt::RuntimeError);
}

TEST(ClaveSegunDbfTest, CodesOfRegisteredTables) {
    // Numbers without a code give an empty text. -1 does have one, so the lookup may not discard
    // negative numbers beforehand.
    const std::pair<int, const char*> cases[] = {
        {2, "CLI"}, {3, "CUE"}, {31, "AREC"}, {47, "APC"}, {-1, "SEG"},
        {1, ""},    {5, ""},    {0, ""},      {48, ""},
    };
    for (const auto& [table, code] : cases)
        EXPECT_EQ(CLAVESEGUNDBF(table), code) << table;
}

}  // namespace
