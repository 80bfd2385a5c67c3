// Option bands without windows: content lines, codes, both tables and the choice of bands.
#include <gtest/gtest.h>

#include "data/jserver.h"
#include "platform/gui/dialog_service.h"
#include "tests/startup/parameter_test_support.h"
#include "windows/bands.h"

namespace windows {
namespace {

std::vector<OptionRow> catalogue() {
    MenuRecord m;
    m.recordTool(19220, 5, 34, "Clientes", "Fichero de clientes");
    m.recordSeparator();
    m.recordTool(19221, 6, 35, "Facturas", "");
    return optionCatalogue(m.ATB);
}

TEST(BandContent, ReadingRulesKeepDefaultsAndSkipBadLines) {
    const auto cat = catalogue();
    ASSERT_EQ(cat.size(), 2u);
    EXPECT_EQ(cat[0], (OptionRow{5, 34, "Fichero de clientes", "Clientes", 19220, "Clientes", 34}));
    const std::string content =
        "6\xB7Ventas\xB7"
        "40\r\n"
        "\r\n"
        "5\xB7\xB7"
        "0\r\n"
        "5\xB7"
        "a\xB7"
        "1\xB7x\r\n"  // four fields
        "0\xB7Nada\r\n"
        "-3\r\n"
        "77\xB7"
        "Desconocida\r\n"
        "5";
    const auto rows = contentToRows(content, cat);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].captionInUse, "Ventas");
    EXPECT_EQ(rows[0].pictureInUse, 40);
    EXPECT_EQ(rows[1].captionInUse, "Clientes");
    EXPECT_EQ(rows[1].pictureInUse, 34);
    EXPECT_EQ(rows[2].option, 5);
    // Defaults go back empty by exact comparison; always two middle dots.
    EXPECT_EQ(rowsToContent(rows),
              "6\xB7Ventas\xB7"
              "40\r\n5\xB7\xB7\r\n5\xB7\xB7\r\n");
    auto changed = rows[1];
    changed.captionInUse = "clientes";
    EXPECT_EQ(rowsToContent({changed}),
              "5\xB7"
              "clientes\xB7\r\n");
}

TEST(BandCodes, CodesFreeNumbersAndSwitching) {
    EXPECT_EQ(bandCode(true, 1), "B001");
    EXPECT_EQ(bandCode(false, 12), "C012");
    EXPECT_EQ(lowestFreeBandNumber({{"a", 1, "", 1}, {"b", 3, "", 2}}), 2);
    std::vector<BandRow> full;
    for (int n = 1; n <= 999; ++n)
        full.push_back({"x", n, "", n});
    EXPECT_EQ(lowestFreeBandNumber(full), std::nullopt);
    EXPECT_EQ(switchBandCode("B001", "C004", true), "B001C004");
    EXPECT_EQ(switchBandCode("B001C004", "C004", true), "B001C004");
    EXPECT_EQ(switchBandCode("C004B001C004", "C004", false), "B001");
    // Whole codes only: "C001" does not match across "B00C" "001x".
    EXPECT_EQ(switchBandCode("B00C001B", "C001", false), "B00C001B");
}

class BandTables : public startup::InstallationTest {
  protected:
    void SetUp() override {
        InstallationTest::SetUp();
        std::filesystem::create_directories(root_ / "bin");
    }
    static void write(const std::string& file, const std::vector<BandRow>& rows,
                      bool deleteFirst = false) {
        if (!std::filesystem::exists(data::tablePath(file)))
            dbf::WorkArea::create(
                data::tablePath(file),
                {{"NOMBRE", 'C', 40, 0}, {"NUMERO", 'N', 3, 0}, {"CONTENIDO", 'M', 10, 0}});
        data::JSERVER t(file, false);
        for (size_t i = 0; i < rows.size(); ++i) {
            t.APPEND();
            t.FIELDPUT("NOMBRE", rows[i].name);
            t.FIELDPUT("NUMERO", rows[i].number);
            t.FIELDPUT("CONTENIDO", rows[i].content);
            if (deleteFirst && i == 0) t.DELETE();
        }
        t.COMMIT();
        t.CLOSE();
    }
    void standard() {
        write(CLBANDAS::standardTable(),
              {{"Ventas", 1, "5\xB7\xB7\r\n", 0}, {"Compras", 2, "", 0}, {"Bancos", 3, "", 0}});
    }
};

TEST_F(BandTables, MissingUserTableIsMadeEmptyFromTheStandardOne) {
    standard();
    CLBANDAS b;
    b.LEEBANDAS("B001");
    EXPECT_TRUE(b.ABANDASCREADAS.empty());
    ASSERT_EQ(b.ABANDASESTANDAR.size(), 3u);
    EXPECT_EQ(b.ABANDASESTANDAR[0], (BandRow{"Ventas", 1, "5\xB7\xB7\r\n", 1}));
    EXPECT_TRUE(std::filesystem::exists(data::tablePath(CLBANDAS::userTable())));
    EXPECT_TRUE(CLBANDAS::LEEBANDASTIPO(CLBANDAS::userTable()).empty());
    EXPECT_EQ(b.ROTULOBANDASUSADAS(), "Ventas");
}

TEST_F(BandTables, WithoutAnyTableTheUserTableTakesTheBandLayout) {
    CLBANDAS b;
    b.LEEBANDAS("");
    EXPECT_TRUE(b.ABANDASESTANDAR.empty());
    write(CLBANDAS::userTable(), {{"Mia", 1, "", 0}});
    EXPECT_EQ(CLBANDAS::LEEBANDASTIPO(CLBANDAS::userTable()).size(), 1u);
    EXPECT_EQ(b.ROTULOBANDASUSADAS(), "");
}

TEST_F(BandTables, DecodingWholeCodesAndDroppingUnknownBands) {
    standard();
    write(CLBANDAS::userTable(), {{"Vieja", 9, "", 0}, {"Mia", 4, "", 0}, {"Otra", 5, "", 0}},
          true);
    CLBANDAS b;
    b.LEEBANDAS("B001C004");
    ASSERT_EQ(b.ABANDASCREADAS.size(), 2u);
    // The deleted record is skipped but the others keep their own record numbers.
    EXPECT_EQ(b.ABANDASCREADAS[0].record, 2);
    EXPECT_EQ(b.ABANDASUSADAS, (std::vector<UsedBand>{{true, 1}, {false, 1}}));
    EXPECT_EQ(b.ROTULOBANDASUSADAS(), "Ventas,Mia");
    b.LEEBANDASUSADAS("B007X005C004B");
    EXPECT_EQ(b.ABANDASUSADAS, (std::vector<UsedBand>{{false, 2}, {false, 1}}));
}

TEST_F(BandTables, ChoosingBandsListsUserBandsFirst) {
    standard();
    write(CLBANDAS::userTable(), {{"Mia", 4, "", 0}, {"Otra", 5, "", 0}});
    CLBANDAS b;
    b.LEEBANDAS("");
    gui::ScriptedDialogs dialogs;
    dialogs.answerPick({});
    EXPECT_EQ(b.ELIGE(nullptr, "B001"), "B001");
    const auto call = dialogs.calls("pick").at(0);
    EXPECT_EQ(call.args, (std::vector<std::string>{"Mia", "Otra", "Ventas", "Compras", "Bancos"}));
    EXPECT_EQ(call.ticked, std::vector<int64_t>{3});
    dialogs.answerPick({1, 3});
    EXPECT_EQ(b.ELIGE(nullptr, "B001C004"), "C004B001");
}

}  // namespace
}  // namespace windows
