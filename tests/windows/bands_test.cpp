// Option bands without windows: content lines, codes, both tables and the choice of bands.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/jserver.h"
#include "platform/gui/dialog_service.h"
#include "tests/support/another_user.h"
#include "tests/support/byte_files.h"
#include "tests/support/tree_snapshot.h"
#include "tests/windows/band_test_support.h"
#include "windows/band_bar.h"
#include "windows/band_editor.h"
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

using testing::BandTables;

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

// The common folder is shared: links planted at the user table's names, to a name outside not
// there yet and to another user's read-only file, lead neither the copy of the standard table
// nor a change of permissions out of the folder, and the user table is still made.
TEST_F(BandTables, LinksPlantedAtTheUserTablesNamesLeadNothingOut) {
    standard();
    const std::filesystem::path outside = root_.string() + "-fuera";
    std::filesystem::create_directories(outside);
    testsupport::writeBytes(outside / "nominas.txt", "del vecino");
    std::filesystem::permissions(outside / "nominas.txt", std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::replace);
    const std::filesystem::path table = data::tablePath(CLBANDAS::userTable());
    std::filesystem::create_symlink(outside / "bandas.dbf", table);
    std::filesystem::create_symlink(outside / "nominas.txt",
                                    std::filesystem::path(table).replace_extension(".fpt"));
    const auto before = testsupport::treeSnapshot(outside);
    CLBANDAS b;
    b.LEEBANDAS("B001");
    EXPECT_EQ(testsupport::treeSnapshot(outside), before);
    EXPECT_EQ(std::filesystem::status(outside / "nominas.txt").permissions(),
              std::filesystem::perms::owner_read);
    EXPECT_TRUE(CLBANDAS::LEEBANDASTIPO(CLBANDAS::userTable()).empty());
    EXPECT_FALSE(std::filesystem::is_symlink(table));
    std::filesystem::permissions(outside / "nominas.txt", std::filesystem::perms::owner_all);
    std::filesystem::remove_all(outside);
}

// A person who is not root, with the standard table read-only (as an installation ships it):
// the user table made from it is theirs to write, and a read-only copy an earlier run left is
// made again, every later reading working too.
TEST_F(BandTables, APersonWhoIsNotRootGetsAUserTableTheyCanWriteFromAReadOnlyStandardOne) {
    namespace fs = std::filesystem;
    standard();
    const fs::path table = data::tablePath(CLBANDAS::userTable());
    const fs::path memo = fs::path(table).replace_extension(".fpt");
    const fs::path standardTable = data::tablePath(CLBANDAS::standardTable());
    const fs::path standardMemo = fs::path(standardTable).replace_extension(".fpt");
    // The installation is the other person's to write, but for the standard table.
    for (const auto& e : fs::recursive_directory_iterator(root_))
        ASSERT_EQ(::lchown(e.path().c_str(), testsupport::kAnotherUser, testsupport::kAnotherUser),
                  0);
    ASSERT_EQ(::chown(root_.c_str(), testsupport::kAnotherUser, testsupport::kAnotherUser), 0);
    for (const fs::path& file : {standardTable, standardMemo}) {
        ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    }
    // What an earlier run left: the standard table copied with its read-only bits, not emptied.
    const auto leaveReadOnlyCopy = [&] {
        for (const auto& [from, to] : {std::pair{standardTable, table}, {standardMemo, memo}}) {
            fs::remove(to);
            fs::copy_file(from, to);
            ASSERT_EQ(::chown(to.c_str(), testsupport::kAnotherUser, testsupport::kAnotherUser), 0);
            ASSERT_EQ(::chmod(to.c_str(), 0444), 0);
        }
    };
    struct Case {
        const char* what;
        bool readOnlyCopyLeft;
    };
    for (const Case& c : {Case{"no user table yet", false}, Case{"a read-only copy left", true}}) {
        SCOPED_TRACE(c.what);
        fs::remove(table);
        fs::remove(memo);
        if (c.readOnlyCopyLeft) leaveReadOnlyCopy();
        // Codes: 0 all went well, 1 the bands could not be read, 2 the user table not written,
        // 3 a second reading failed; 126 the child could not become the other person.
        const int status = testsupport::runAsAnotherUser([&] {
            ::umask(022);
            try {
                CLBANDAS first;
                first.LEEBANDAS("B001");
                if (first.ABANDASESTANDAR.size() != 3 || !first.ABANDASCREADAS.empty()) return 1;
                CLBANDAS::appendBands(CLBANDAS::userTable(), {{"Propia", 1, "", 0}});
                CLBANDAS second;
                second.LEEBANDAS("C001");
                return second.ABANDASCREADAS.size() == 1 ? 0 : 3;
            } catch (...) {
                return 2;
            }
        });
        ASSERT_NE(status, 126) << "the child could not become another person";
        EXPECT_EQ(status, 0);
        for (const fs::path& file : {table, memo}) {
            struct stat st {};
            ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
            EXPECT_EQ(st.st_uid, testsupport::kAnotherUser) << file;
            EXPECT_EQ(st.st_mode & 07777, 0644u) << file;
        }
    }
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

// ---------------------------------------------------------------- the band bar without windows

TEST(BandPopup, ItemsAreNumberedUserStandardNewModifyDelete) {
    using K = BandItem;
    const std::vector<std::pair<int, BandItem>> cases = {
        {0, {}},
        {1, {K::SwitchUser, 1}},
        {2, {K::SwitchUser, 2}},
        {3, {K::SwitchStandard, 1}},
        {5, {K::SwitchStandard, 3}},
        {6, {K::New, 0}},
        {7, {K::Modify, 1}},
        {8, {K::Modify, 2}},
        {9, {K::Delete, 1}},
        {10, {K::Delete, 2}},
        {11, {}},
    };
    for (const auto& [item, expected] : cases)
        EXPECT_EQ(bandItem(item, 2, 3), expected) << item;
    // Without user bands the new-band item follows the standard ones and nothing else exists.
    EXPECT_EQ(bandItem(3, 0, 2), (BandItem{K::New, 0}));
    EXPECT_EQ(bandItem(4, 0, 2), BandItem{});
}

TEST(BandMainBand, TenButtonsWithTheirPicturesCommandsAndSeparators) {
    const auto rows = mainBandButtons();
    ASSERT_EQ(rows.size(), 10u);
    std::vector<int> pictures, commands, separated;
    for (size_t i = 0; i < rows.size(); ++i) {
        pictures.push_back(rows[i].picture);
        commands.push_back(rows[i].command);
        if (rows[i].separator) separated.push_back(static_cast<int>(i) + 1);
    }
    EXPECT_EQ(pictures, (std::vector<int>{34, 59, 63, 60, 64, 65, 75, 31, 46, 17}));
    EXPECT_EQ(commands, (std::vector<int>{19220, 19353, 19342, 19270, 19223, 19350, 19313, 19321,
                                          19320, 19322}));
    EXPECT_EQ(separated, (std::vector<int>{4, 6, 7, 10}));
    // Without a translation service the keys themselves show.
    EXPECT_EQ(rows[0].caption, "TB_RECIBIDAS");
    EXPECT_EQ(rows[0].tip, "TB_RECIBIDAS_TIP");
}

// A bar whose editor answers from a script instead of a window.
class ScriptedBar : public BandBarCore {
  public:
    using BandBarCore::BandBarCore;
    void EDITAR(int nPos) override {
        edited.push_back(nPos);
        if (answer) storeBand(nPos, answer->first, answer->second);
    }
    std::vector<int> edited;
    std::optional<std::pair<std::string, std::vector<OptionRow>>> answer;
};

class BandBar : public BandTables {
  protected:
    void SetUp() override {
        BandTables::SetUp();
        menu_.recordTool(19220, 5, 34, "Clientes", "Fichero de clientes");
        menu_.recordSeparator();
        menu_.recordTool(19221, 6, 35, "Facturas", "");
    }
    std::vector<std::string> userNames() {
        std::vector<std::string> names;
        for (const BandRow& r : CLBANDAS::LEEBANDASTIPO(CLBANDAS::userTable()))
            names.push_back(r.name + ":" + std::to_string(r.number));
        return names;
    }
    MenuRecord menu_;
};

TEST_F(BandBar, PopupTicksBandsInUseAndOffersTheirEditing) {
    standard();
    write(CLBANDAS::userTable(), {{"Mia", 4, "", 0}, {"Otra", 5, "", 0}});
    user("C004B003");
    ScriptedBar bar(menu_);
    ASSERT_EQ(bar.catalogue().size(), 2u);
    const rt::Value items = bar.menuItems();
    ASSERT_EQ(items.len(), 6u);
    const std::vector<std::string> plain = {"=Mia", "Otra", "%Ventas", "Compras", "=Bancos"};
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(items[i + 1].asString(), plain[i]);
    const rt::Value& edit = items[6];
    ASSERT_EQ(edit.len(), 4u);
    EXPECT_EQ(edit[1].asString(), "%MN_EDITAR");
    EXPECT_EQ(edit[2].asString(), "MN_NUEVA");
    EXPECT_EQ(edit[3][1].asString(), "%MN_MODIFICAR");
    EXPECT_EQ(edit[3][2].asString(), "=Mia");
    EXPECT_EQ(edit[4][1].asString(), "%MN_ELIMINAR");
    EXPECT_EQ(edit[4][3].asString(), "Otra");

    // Without user bands: no separator before the standard bands, no modify or delete.
    std::filesystem::remove(data::tablePath(CLBANDAS::userTable()));
    const rt::Value bare = bar.menuItems();
    EXPECT_EQ(bare[1].asString(), "Ventas");
    EXPECT_EQ(bare[4].len(), 2u);
}

TEST_F(BandBar, SwitchingBandsKeepsTheCodeStringAndSavesTheParameters) {
    standard();
    write(CLBANDAS::userTable(), {{"Mia", 4, "", 0}, {"Otra", 5, "", 0}});
    startup::CLUSUARIO& u = user("B001");
    ScriptedBar bar(menu_);
    bar.MENUEJECUTA(1);  // user band 1, not in use: on
    EXPECT_EQ(u.CBANDAS, "B001C004");
    EXPECT_EQ(parameters_->get("BANDAS"), "B001C004");
    EXPECT_EQ(parameters_->saves, 1);
    bar.CAMBIOBANDA(true, false, 4);  // already there
    EXPECT_EQ(u.CBANDAS, "B001C004");
    bar.MENUEJECUTA(3);  // standard band 1, in use: off
    EXPECT_EQ(u.CBANDAS, "C004");
    u.CBANDAS = "C004B001C004";
    bar.CAMBIOBANDA(false, false, 4);
    EXPECT_EQ(u.CBANDAS, "B001");
    // With a user list the string stays with the user; the parameters are saved all the same.
    startup::GRED->NUMUSUARIO = 2;
    const int saves = parameters_->saves;
    bar.CAMBIOBANDA(true, true, 2);
    EXPECT_EQ(u.CBANDAS, "B001B002");
    EXPECT_EQ(parameters_->get("BANDAS"), "B001");
    EXPECT_EQ(parameters_->saves, saves + 1);
    bar.MENUEJECUTA(11);  // beyond the numbering
    EXPECT_EQ(u.CBANDAS, "B001B002");
    EXPECT_TRUE(bar.edited.empty());
    bar.MENUEJECUTA(6);
    bar.MENUEJECUTA(8);
    EXPECT_EQ(bar.edited, (std::vector<int>{0, 2}));
}

TEST_F(BandBar, WithoutAUserRecordNothingIsInUseOrWritten) {
    standard();
    startup::INIRED();
    ScriptedBar bar(menu_);
    EXPECT_TRUE(bar.usedBands().empty());
    bar.MENUEJECUTA(1);
    EXPECT_EQ(BandBarCore::currentUser(), nullptr);
}

TEST_F(BandBar, NewBandsTakeTheLowestFreeNumberAndNoneWhenFull) {
    standard();
    write(CLBANDAS::userTable(), {{"Uno", 1, "", 0}, {"Dos", 2, "", 0}, {"Cuatro", 4, "", 0}});
    user("");
    ScriptedBar bar(menu_);
    const auto rows = bar.CONTENIDO2LISTA("6\xB7Ventas\xB7\r\n5\xB7\xB7\r\n");
    bar.storeBand(0, "Tres", rows);
    EXPECT_EQ(userNames(), (std::vector<std::string>{"Uno:1", "Dos:2", "Cuatro:4", "Tres:3"}));
    EXPECT_EQ(CLBANDAS::LEEBANDASTIPO(CLBANDAS::userTable())[3].content,
              "6\xB7Ventas\xB7\r\n5\xB7\xB7\r\n");

    std::vector<BandRow> all;
    for (int n = 5; n <= 999; ++n)
        all.push_back({"x", n, "", 0});
    write(CLBANDAS::userTable(), all);
    bar.storeBand(0, "Sobra", rows);
    EXPECT_EQ(CLBANDAS::LEEBANDASTIPO(CLBANDAS::userTable()).size(), 999u);
}

// A deleted record not yet packed (left by another program of the suite) sits before the bands:
// changes and deletions still land on the band the person chose.
TEST_F(BandBar, EditingAndDeletingActOnTheBandsOwnRecord) {
    standard();
    write(CLBANDAS::userTable(), {{"Vieja", 9, "", 0}, {"Mia", 4, "", 0}, {"Otra", 5, "", 0}},
          true);
    startup::CLUSUARIO& u = user("B001C005C004");
    ScriptedBar bar(menu_);
    bar.answer = {"Nueva Mia", bar.CONTENIDO2LISTA("5\xB7\xB7\r\n6\xB7\xB7\r\n")};
    bar.MENUEJECUTA(bar.userBands().size() + 3 + 1 + 1);  // modify user band 1
    EXPECT_EQ(userNames(), (std::vector<std::string>{"Nueva Mia:4", "Otra:5"}));

    bar.ELIMINAR(2);  // "Otra", in use
    EXPECT_EQ(userNames(), (std::vector<std::string>{"Nueva Mia:4"}));
    EXPECT_EQ(u.CBANDAS, "B001C004");
    EXPECT_EQ(parameters_->get("BANDAS"), "B001C004");
    // A band created later with the freed number is not in use by accident.
    bar.storeBand(0, "Otra nueva", {});
    write(CLBANDAS::userTable(), {{"Quinta", 5, "", 0}});
    bar.LEEBANDAS();
    EXPECT_EQ(bar.usedBands(), (std::vector<UsedBand>{{true, 1}, {false, 1}}));
    bar.ELIMINAR(7);  // no such band
    EXPECT_EQ(CLBANDAS::LEEBANDASTIPO(CLBANDAS::userTable()).size(), 3u);
}

TEST(BandEditorCore, WorkingListRules) {
    MenuRecord m;
    m.recordTool(19220, 5, 34, "Clientes", "Fichero de clientes");
    m.recordTool(1002, 6, 35, "Diario", "Libro diario");
    const auto catalogue = optionCatalogue(m.ATB);
    BandEditorCore e;
    e.setUp({}, catalogue);
    EXPECT_EQ(e.refusal("   "), "ERR_FALTA_NOMBRE");
    EXPECT_EQ(e.refusal("Mia"), "ERR_MINIMO_DOS");
    EXPECT_FALSE(e.addOption(77));
    EXPECT_FALSE(e.addOption(0));
    for (int command : {19220, 1002, 19220, 1002, 19220})
        EXPECT_TRUE(e.addOption(command));
    EXPECT_EQ(e.count(), 5);
    EXPECT_EQ(e.refusal("Mia"), std::nullopt);
    EXPECT_EQ(e.columnText(2, "TIPTEXT"), "Libro diario");
    EXPECT_EQ(e.columnText(2, "ROTULO"), "Diario");
    EXPECT_EQ(e.columnText(6, "ROTULO"), "");
    EXPECT_FALSE(e.setCaption(2, "Diario   "));
    EXPECT_TRUE(e.setCaption(2, "Libro  "));
    EXPECT_EQ(e.rows()[1].captionInUse, "Libro");
    EXPECT_FALSE(e.moveUp(1));
    EXPECT_FALSE(e.moveDown(5));
    EXPECT_TRUE(e.moveDown(2));
    EXPECT_EQ(e.rows()[2].captionInUse, "Libro");
    EXPECT_TRUE(e.remove(5));
    EXPECT_FALSE(e.remove(5));
    e.setPicture(1, 40);
    const auto preview = e.previewButtons();
    ASSERT_EQ(preview.size(), 4u);
    EXPECT_EQ(preview[0], (ToolRow{40, 1001, "Clientes", "Fichero de clientes", true}));
    EXPECT_EQ(preview[3].command, 1004);
}

}  // namespace
}  // namespace windows
