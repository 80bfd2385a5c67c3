// The option bands on a main window and their two dialogs: the toolbars COLOCA places, the band
// popup, the band editor and the picture chooser, their screenshots, and a session of creating,
// modifying, switching on and deleting bands whose common folder stays in
// test-output/bands/Comun for a person to read.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "common/dialog_result.h"
#include "common/services.h"
#include "common/widgets/popup_menu.h"
#include "data/jtable.h"
#include "data/table_def.h"
#include "platform/gui/dialog_service.h"
#include "startup/clll.h"
#include "tests/controls/controls_test_support.h"
#include "tests/fixtures/installation.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/windows/band_test_support.h"
#include "windows/widgets/band_bar.h"
#include "windows/widgets/band_editor.h"
#include "windows/widgets/grid.h"
#include "windows/widgets/grid_editors.h"
#include "windows/widgets/menu.h"
#include "windows/widgets/toolbar.h"

namespace windows {
namespace {

// A main window whose menu records three options (5 Clientes, 6 Facturas, 7 Diario, the last
// sending command 1002) and offers one item without toolbar data; it routes the band popup's
// commands to its bar as the suite's main programs do.
class BandWindow : public QMainWindow, public common::CommandTarget {
  public:
    // The member order matters: bar is declared after menu, which it is built from, so it is
    // destroyed first. commands records each number received, whether or not it belongs to the
    // band popup.
    BandWindow() : menu(true, this), files(false, this) {
        setMenuBar(menu.menuBar());
        files.MASOPCION(19220, "Clientes");
        files.MASOPCION(19221, "Facturas");
        files.MASOPCION(1002, "Diario");
        files.MASOPCION(19999, "Acerca de");
        menu.MASMENU(files.menu(), "Ficheros");
        // Each entry gives the command, the option number that band rows refer to, the picture,
        // the caption and the tooltip. A band row starting with 5 therefore becomes a button
        // sending 19220. "Acerca de" gets no entry, so it can't become a button.
        menu.MASTB(19220, 5, 34, "Clientes", "Fichero de clientes")
            .MASTB(19221, 6, 35, "Facturas", "Facturas emitidas")
            .MASTB(1002, 7, 20, "Diario", "Libro diario");
        setWindowTitle("Contabilidad");
        resize(760, 160);
    }
    void MENUCOMMAND(int n) override {
        commands.push_back(n);
        // Popup items are numbered from kFirstBandItem while MENUEJECUTA counts from 1, so 19406
        // with a base of 19400 runs item 7. Lower numbers are ordinary options and are only
        // recorded.
        if (bar && n >= kFirstBandItem) bar->MENUEJECUTA(n - kFirstBandItem + 1);
    }
    CLOPBANDAS& makeBar() {
        // A second call destroys the earlier bar, so references returned before it become invalid.
        bar = std::make_unique<CLOPBANDAS>(this, menu);
        return *bar;
    }
    JMENU menu;
    JMENU files;
    std::unique_ptr<CLOPBANDAS> bar;
    std::vector<int> commands;
};

// Runs `script` on the modal dialog of type D once it shows.
template <class D>
void whenShown(std::function<void(D&)> script) {
    // The timer fires only when an event loop runs, which here is the loop of the modal dialog
    // itself. So whenShown must be called before the dialog is opened, and the script is captured
    // by copy because this function has returned by then. If the active modal widget is not a D,
    // the assertion leaves just this lambda and the script is skipped.
    QTimer::singleShot(0, [script] {
        auto* d = dynamic_cast<D*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        script(*d);
    });
}

// Separators are kept as 0 so that positions in the result match those in bar->actions(). In {0,
// 19220, 0, 19221, 0} the second button is therefore action 3.
std::vector<int> commandsOf(const QToolBar* bar) {
    std::vector<int> out;
    for (const QAction* a : bar->actions())
        out.push_back(a->isSeparator() ? 0 : a->data().toInt());
    return out;
}

std::vector<std::string> names(const std::vector<QToolBar*>& bars) {
    std::vector<std::string> out;
    for (const QToolBar* b : bars)
        out.push_back(b->objectName().toStdString());
    return out;
}

// The leaf items of a popup, depth first, with their commands.
void leafCommands(const QMenu* menu, std::vector<std::pair<std::string, int>>& out) {
    // An entry that opens a submenu is replaced by that submenu's leaves and is not listed itself.
    // Results are appended, so out must start empty for an exact comparison.
    for (const QAction* a : menu->actions()) {
        if (a->menu())
            leafCommands(a->menu(), out);
        else if (!a->isSeparator())
            out.emplace_back(a->text().toStdString(), common::commandOf(a));
    }
}

// The search is recursive, so submenus below the bar are covered too. The text must match exactly,
// and the first match wins; nullptr means there was none.
QAction* menuItem(QMenuBar* bar, const QString& text) {
    for (QMenu* m : bar->findChildren<QMenu*>())
        for (QAction* a : m->actions())
            if (a->text() == text) return a;
    return nullptr;
}

// Fixture with three standard bands and two user bands. A user's code string names the bands in
// use as a letter and three digits: B001 is standard band 1 and C004 is user band 4.
class BandBarWindow : public testing::BandTables {
  protected:
    void SetUp() override {
        BandTables::SetUp();
        // Each row holds fields separated by the byte B7: the option number first, then a caption
        // that replaces the option's own unless empty. Band 3 names option 99, which the menu
        // doesn't have, so it has no valid row. The literals are split after an escape because a
        // following hexadecimal digit, such as the 4 of 40 or the letter a, would be read as part
        // of it.
        write(CLBANDAS::standardTable(), {{"Ventas", 1,
                                           "5\xB7\xB7\r\n6\xB7Ventas\xB7"
                                           "40\r\n",
                                           0},
                                          {"Diario", 2, "7\xB7\xB7\r\n", 0},
                                          {"Vac\xED"
                                           "a",
                                           3, "99\xB7\xB7\r\n", 0}});
        // User bands are numbered 4 and 5 but stand at positions 1 and 2 of their list, so number
        // and position can't be used interchangeably here.
        write(CLBANDAS::userTable(), {{"Mia", 4, "7\xB7\xB7\r\n5\xB7Mis clientes\xB7\r\n", 0},
                                      {"Otra", 5, "6\xB7\xB7\r\n", 0}});
    }
    // The Spanish texts of the source tree, for the screenshots.
    void useTranslations() {
        // Tests that skip this call compare raw text keys such as MN_NUEVA or ERR_FALTA_NOMBRE.
        // The translator is installed through a raw pointer, so texts_ has to keep the object
        // alive while texts are looked up.
        const char* source = std::getenv("SUITE_SOURCE_DIR");
        texts_ =
            std::make_unique<startup::CLLL>(std::string(source ? source : ".") + "/resources/");
        common::installTranslator(texts_.get());
    }
    // Supplies the answer to a popup and records message boxes, so that tests need nobody at the
    // screen.
    gui::ScriptedDialogs dialogs_;
    std::unique_ptr<startup::CLLL> texts_;
};

TEST_F(BandBarWindow, MainBandWithTwoSubBands) {
    useTranslations();
    // With the main band switched on, the owner toolbar shows a fixed set of commands, and both
    // bands of the code string become sub-bands.
    user("B001C004", true);
    BandWindow w;
    w.resize(1100, 160);
    w.makeBar().COLOCA();
    QToolBar* bar = CLOPBANDAS::ownerToolbar(&w);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(commandsOf(bar), (std::vector<int>{0, 19220, 19353, 19342, 19270, 0, 19223, 19350, 0,
                                                 19313, 0, 19321, 19320, 19322, 0}));
    const auto bands = CLOPBANDAS::subBands(&w);
    // The object name is BANDA, the letter of the code and the number without leading zeros, so
    // C004 gives BANDAC4.
    EXPECT_EQ(names(bands), (std::vector<std::string>{"BANDAB1", "BANDAC4"}));
    EXPECT_EQ(commandsOf(bands[0]), (std::vector<int>{0, 19220, 0, 19221, 0}));
    EXPECT_EQ(bands[0]->actions()[3]->text(), "Ventas");
    // The caption comes from the band row "5·Mis clientes·", while the tooltip checked next still
    // comes from the menu option, since a row can't replace it.
    EXPECT_EQ(bands[1]->actions()[3]->text(), "Mis clientes");
    EXPECT_EQ(bands[1]->actions()[1]->toolTip(), "Libro diario");
    // Each band on a row of its own.
    w.show();
    // The toolbars get their final geometry only once the layout events have run, so the
    // comparisons below must come after this.
    QApplication::processEvents();
    EXPECT_LT(bar->geometry().bottom(), bands[0]->geometry().top());
    EXPECT_LT(bands[0]->geometry().bottom(), bands[1]->geometry().top());
    controls::testing::keepScreenshot(&w, "band_bar.png");
    // A button sends its command to the owner.
    bands[0]->actions()[3]->trigger();
    EXPECT_EQ(w.commands, std::vector<int>{19221});
}

TEST_F(BandBarWindow, WithoutTheMainBandTheFirstBandIsTheToolbar) {
    startup::CLUSUARIO& u = user("B001C004");
    BandWindow w;
    CLOPBANDAS& bar = w.makeBar();
    bar.COLOCA();
    // Without the main band, the first code, B001, takes the place of the owner toolbar and only
    // C004 is left as a sub-band.
    EXPECT_EQ(commandsOf(CLOPBANDAS::ownerToolbar(&w)), (std::vector<int>{0, 19220, 0, 19221, 0}));
    EXPECT_EQ(names(CLOPBANDAS::subBands(&w)), std::vector<std::string>{"BANDAC4"});

    // Nothing in use and no main band: the toolbar stays as it was.
    u.CBANDAS = "";
    QToolBar* before = CLOPBANDAS::ownerToolbar(&w);
    // COLOCA reads the user's codes afresh on each call. The pointer comparison shows that the
    // toolbar was not even rebuilt, and BANDAC4 also stays, which is why two sub-bands are counted
    // further down.
    bar.COLOCA();
    EXPECT_EQ(CLOPBANDAS::ownerToolbar(&w), before);

    // A band with one button still shows it; a band without valid rows is an empty toolbar, or
    // no sub-band; a position outside the list changes nothing.
    bar.COLOCASUBTB(true, 2);
    EXPECT_EQ(commandsOf(CLOPBANDAS::subBands(&w).back()), (std::vector<int>{0, 1002, 0}));
    bar.COLOCASUBTB(true, 3);
    EXPECT_EQ(CLOPBANDAS::subBands(&w).size(), 2u);
    // COLOCATB replaces the owner toolbar and also drops the sub-bands, unlike COLOCASUBTB, which
    // adds one after those present.
    bar.COLOCATB(true, 3);
    EXPECT_TRUE(CLOPBANDAS::ownerToolbar(&w)->actions().isEmpty());
    EXPECT_TRUE(CLOPBANDAS::subBands(&w).empty());
    QToolBar* empty = CLOPBANDAS::ownerToolbar(&w);
    // The first argument selects the standard list when true and the user list when false. The
    // user list has two bands, so position 3 is past its end, and position 0 is before the start
    // because positions count from 1.
    bar.COLOCATB(false, 3);
    bar.COLOCATB(true, 0);
    EXPECT_EQ(CLOPBANDAS::ownerToolbar(&w), empty);
}

TEST_F(BandBarWindow, PopupNumbersItsItemsAndItsChoiceReachesTheBar) {
    user("C004");
    BandWindow w;
    CLOPBANDAS& bar = w.makeBar();
    QMenu* popup = common::buildPopup(&w, bar.menuItems(), kFirstBandItem);
    std::vector<std::pair<std::string, int>> items;
    leafCommands(popup, items);
    // Only leaves take a number, in depth-first order: two user bands, three standard bands, the
    // new-band item, then the user bands again to modify and again to delete. That is 2 + 3 + 1 +
    // 2 + 2 = 10 items, 19400 to 19409. Standard bands can be switched on but not modified or
    // deleted.
    const std::vector<std::pair<std::string, int>> expected = {{"Mia", 19400},
                                                               {"Otra", 19401},
                                                               {"Ventas", 19402},
                                                               {"Diario", 19403},
                                                               {"Vac\xC3\xAD"
                                                                "a",
                                                                19404},
                                                               {"MN_NUEVA", 19405},
                                                               {"Mia", 19406},
                                                               {"Otra", 19407},
                                                               {"Mia", 19408},
                                                               {"Otra", 19409}};
    EXPECT_EQ(items, expected);
    // The first item is checked because the user's code string contains C004, the number of "Mia".
    EXPECT_TRUE(popup->actions()[0]->isChecked());
    delete popup;

    // Choosing the first modify item edits user band 1.
    dialogs_.answerPopup(19406);
    whenShown<VBANDAS>([](VBANDAS& d) {
        EXPECT_EQ(d.windowTitle(), "Mia");
        EXPECT_EQ(d.NOMBRE->text(), "Mia");
        EXPECT_EQ(d.rows().size(), 2u);
        d.CANCELAR();
    });
    bar.MENU();
    EXPECT_EQ(w.commands, std::vector<int>{19406});
    // Cancelling must leave no result behind, since GR_CONDATOS is how a caller tells whether a
    // dialog was accepted.
    EXPECT_FALSE(GR_CONDATOS());
}

class BandEditor : public BandBarWindow {
  protected:
    // An editor over the window's menu with `rows` copies of the options.
    std::unique_ptr<VBANDAS> editor(const std::string& name, std::vector<int> commands) {
        // Rows follow the order of commands, and a repeated command gives a repeated row. A
        // command missing from the catalogue adds nothing.
        bar_ = &window_.makeBar();
        std::vector<OptionRow> rows;
        for (int c : commands)
            for (const OptionRow& r : bar_->catalogue())
                if (r.command == c) rows.push_back(r);
        auto d = std::make_unique<VBANDAS>(&window_, &window_.menu);
        d->SETUP(name, rows, bar_->catalogue());
        // The editor is shown without a modal loop, so the test goes on and can call its methods
        // directly. The returned pointer must be destroyed before window_, its parent; as a local
        // of the test body it is.
        d->show();
        QApplication::processEvents();
        return d;
    }
    BandWindow window_;
    CLOPBANDAS* bar_ = nullptr;
};

TEST_F(BandEditor, AcceptNeedsANameAndTwoButtons) {
    auto d = editor("   ", {});
    EXPECT_TRUE(d->preview()->actions().isEmpty()) << "no placeholder stays on the preview";
    // The name is checked before the number of buttons: here both rules fail, yet only
    // ERR_FALTA_NOMBRE is reported. A name made of blanks counts as missing.
    d->ACEPTAR();
    d->NOMBRE->setText("Mia");
    d->MENUCOMMAND(19220);
    d->ACEPTAR();
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Error),
              (std::vector<std::string>{"ERR_FALTA_NOMBRE", "ERR_MINIMO_DOS"}));
    EXPECT_TRUE(d->isVisible());
    d->MENUCOMMAND(19999);  // a menu item without toolbar data
    EXPECT_EQ(d->rows().size(), 1u);
    d->MENUCOMMAND(1002);
    // Trailing blanks are removed before the name is handed back, as the comparison with "Mia"
    // shows.
    d->NOMBRE->setText("Mia  ");
    d->ACEPTAR();
    EXPECT_FALSE(d->isVisible());
    ASSERT_TRUE(GR_CONDATOS());
    EXPECT_EQ(GR_DATOS[1].asString(), "Mia");
    // Results count from 1: element 1 is the name and element 2 the list of rows, so [2][2] is the
    // second row.
    ASSERT_EQ(GR_DATOS[2].len(), 2u);
    EXPECT_EQ(optionRowOf(GR_DATOS[2][2]).command, 1002);
}

// A menu option whose command falls among the preview's numbers is added like any option.
TEST_F(BandEditor, MenuItemsAddOptionsWhateverTheirNumber) {
    auto d = editor("Mia", {19220, 19221});
    QAction* diary = menuItem(d->menuBar(), "Diario");
    ASSERT_NE(diary, nullptr);
    // Preview buttons send 1000 plus their row number, so command 1002 is both the second preview
    // button and the "Diario" option. Choosing it from the menu must add a third row, not open the
    // picture chooser for row 2.
    diary->trigger();
    ASSERT_EQ(d->rows().size(), 3u);
    EXPECT_EQ(d->rows()[2].command, 1002);
    EXPECT_EQ(d->rows()[2].captionInUse, "Diario");
    EXPECT_EQ(commandsOf(d->preview()), (std::vector<int>{1001, 0, 1002, 0, 1003, 0}));
    menuItem(d->menuBar(), "Acerca de")->trigger();
    EXPECT_EQ(d->rows().size(), 3u);
    // The editor handles its own menu choices, so none reaches the main window although both use
    // the same options.
    EXPECT_TRUE(window_.commands.empty());
}

TEST_F(BandEditor, RemovingAndMovingRows) {
    auto d = editor("Mia", {19220, 19221, 1002, 19220, 19221});
    d->table().GOTO(5);
    // Removing the last row moves the cursor to the new last one, from 5 to 4.
    d->MENOS();
    EXPECT_EQ(d->rows().size(), 4u);
    EXPECT_EQ(d->table().RECCOUNT(), 4);
    EXPECT_EQ(d->table().RECNO(), 4);
    d->table().GOTO(1);
    const auto before = d->rows();
    // Moving the first row up, or the last one down, changes nothing.
    d->ARRIBA();
    EXPECT_EQ(d->rows(), before);
    d->table().GOTO(4);
    d->ABAJO();
    EXPECT_EQ(d->rows(), before);
    // The cursor is still on row 4 after the refused ABAJO, so this swaps rows 4 and 3. The cursor
    // follows the moved row to 3, so repeated calls keep carrying the same row.
    d->ARRIBA();
    EXPECT_EQ(d->rows()[2], before[3]);
    EXPECT_EQ(d->rows()[3], before[2]);
    EXPECT_EQ(d->table().RECNO(), 3);
}

TEST_F(BandEditor, CaptionsRebuildThePreviewOnlyWhenTheyChange) {
    auto d = editor("Mia", {19220, 19221});
    const rt::Symbol grid{"DLV"};
    JTOOLBAR* preview = d->preview();
    EXPECT_EQ(d->GRIDTOMAVALOR(grid, 2, rt::Value("ROTULO"))->asString(), "Facturas");
    // Trailing blanks don't count as a change, so the preview toolbar object must stay the same
    // one. A real change builds a new toolbar, and a pointer kept from before must not be used
    // again.
    d->GRIDPONVALOR(grid, 2, rt::Value("ROTULO"), rt::Value("Facturas   "));
    EXPECT_EQ(d->preview(), preview);
    EXPECT_EQ(d->DLV->core().edit().DIREDICION, 2);
    d->GRIDPONVALOR(grid, 2, rt::Value("ROTULO"), rt::Value("Emitidas"));
    EXPECT_NE(d->preview(), preview);
    EXPECT_EQ(d->preview()->actions()[2]->text(), "Emitidas");
    d->table().GOTO(2);
    EXPECT_EQ(d->COLUMNA(rt::Value("TIPTEXT")).asString(), "Facturas emitidas");
    EXPECT_EQ(d->COLUMNA(rt::Value("ROTULO")).asString(), "Emitidas");
    // An empty caption is stored as it is and isn't replaced by the option's own caption.
    d->GRIDPONVALOR(grid, 2, rt::Value("ROTULO"), rt::Value(""));
    EXPECT_EQ(d->rows()[1].captionInUse, "");
}

// A caption typed in the grid and then saved with the push button is kept, though the button
// was pressed before the edit ended.
TEST_F(BandEditor, ACaptionBeingTypedIsKeptByGrabar) {
    auto d = editor("Mia", {19220, 19221});
    d->DLV->setFocus();
    d->DLV->core().page().FILAACTUAL = 1;
    d->DLV->core().COLUMNAACTIVA = 2;
    // The first key both opens the cell editor and becomes its first character, so "ropios"
    // completes "Propios". The editor exists only after the events have been processed.
    QTest::keyClick(d->DLV, 'P');
    QApplication::processEvents();
    ASSERT_NE(d->DLV->textEditor(), nullptr);
    QTest::keyClicks(d->DLV->textEditor(), "ropios");
    auto* save = qobject_cast<QPushButton*>(d->control("ACEPTAR"));
    // Press and release are separate so that pending events, including the end of the edit, run
    // between them. The click must still count after that.
    QTest::mousePress(save, Qt::LeftButton);
    QApplication::processEvents();
    QTest::mouseRelease(save, Qt::LeftButton);
    ASSERT_TRUE(GR_CONDATOS());
    EXPECT_EQ(optionRowOf(GR_DATOS[2][1]).captionInUse, "Propios");
}

TEST_F(BandEditor, APreviewButtonChangesItsRowsPicture) {
    useTranslations();
    auto d = editor("Mia", {19220, 19221, 1002});
    const rt::Symbol grid{"DLV"};
    d->GRIDPONVALOR(grid, 1, rt::Value("ROTULO"), rt::Value("Mis clientes"));
    whenShown<VBANDASIMG>([](VBANDASIMG& chooser) { chooser.MENUCOMMAND(40); });
    // The preview has a separator after each button, so row n is at action 2(n - 1) and index 2 is
    // row 2. The chooser opens modally inside this call, which is why its script was queued first.
    d->preview()->actions()[2]->trigger();  // command 1002
    EXPECT_EQ(d->rows()[1].pictureInUse, 40);
    EXPECT_EQ(d->rows()[0].pictureInUse, 34);
    // The chooser returns its picture through the same shared results as the editor, so the editor
    // must use them up; otherwise its own caller would take them for an accepted band.
    EXPECT_FALSE(GR_CONDATOS());
    EXPECT_TRUE(window_.commands.empty());
    d->table().GOTO(1);
    d->DLV->REFRESH(2);
    QApplication::processEvents();
    EXPECT_EQ(d->frameGeometry().width(), QGuiApplication::primaryScreen()->geometry().width());
    EXPECT_EQ(d->frameGeometry().x(), 0);
    controls::testing::keepScreenshot(d.get(), "band_editor.png");
}

TEST_F(BandEditor, PictureChooserShowsTheWholeStripInBandsOfTwenty) {
    VBANDASIMG d(nullptr);
    d.SETUP();
    const auto bands = d.bands();
    ASSERT_EQ(bands.size(), 7u);
    std::vector<std::string> bandNames;
    int pictures = 0;
    for (JTOOLBAR* b : bands) {
        bandNames.push_back(b->objectName().toStdString());
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
        pictures += static_cast<int>(b->actions().size());
    }
    // Each band is named after its first picture. Six bands of twenty and a last one of five make
    // the 125 pictures.
    EXPECT_EQ(bandNames,
              (std::vector<std::string>{"F1", "F21", "F41", "F61", "F81", "F101", "F121"}));
    EXPECT_EQ(bands[6]->actions().size(), 5);
    EXPECT_EQ(pictures, 125);
    EXPECT_EQ(d.windowTitle(), "ELIJA_IMAGEN");
    d.show();
    QApplication::processEvents();
    controls::testing::keepScreenshot(&d, "picture_chooser.png");
    // The second band starts at picture 21, so its action 19 is picture 40.
    bands[1]->actions()[19]->trigger();
    ASSERT_TRUE(GR_CONDATOS());
    EXPECT_EQ(GR_DATOS[1].asInt(), 40);
}

// Create, modify, switch on and delete bands through the popup as a person would, the band
// table and general parameters kept in test-output/bands/Comun.
TEST_F(BandBarWindow, SessionOfBandChangesLeavesItsTables) {
    const std::filesystem::path kept = controls::testing::screenshotPath("bands");
    // Output of an earlier run is removed first, because leftover bands would change both the
    // numbering and the counts below.
    std::filesystem::remove_all(kept);
    fixtures::layOutInstallation(kept);
    write(CLBANDAS::standardTable(), {{"Ventas", 1, "5\xB7\xB7\r\n6\xB7\xB7\r\n", 0}});
    data::createTableFile(*data::findTableByClass("FPARGEN"), GCOMUN + "Pargen");
    startup::CLUSUARIO& u = user("B001");
    // user() has just installed parameters held in memory. This replacement must come after it, or
    // the changes would never reach the table that is read back at the end.
    startup::GPARGEN = std::make_unique<startup::RPARGEN>();
    startup::GPARGEN->LEER();
    BandWindow w;
    CLOPBANDAS& bar = w.makeBar();
    const auto create = [&](const char* name) {
        // The name is captured by value because the script runs later, from the dialog's event
        // loop.
        whenShown<VBANDAS>([name](VBANDAS& d) {
            EXPECT_EQ(d.windowTitle(), "ETI_NUEVA");
            d.NOMBRE->setText(name);
            d.MENUCOMMAND(19220);
            d.MENUCOMMAND(1002);
            d.ACEPTAR();
        });
        // The new-band item follows the user and standard bands.
        bar.LEEBANDAS();
        w.MENUCOMMAND(kFirstBandItem +
                      static_cast<int>(bar.userBands().size() + bar.standardBands().size()));
    };
    create("Mi banda");
    create("Temporal");
    ASSERT_EQ(bar.userBands().size(), 2u);
    // Modify user band 1: items user 2 + standard 1 + new 1, then the modify submenu.
    whenShown<VBANDAS>([](VBANDAS& d) {
        d.GRIDPONVALOR(rt::Symbol{"DLV"}, 2, rt::Value("ROTULO"), rt::Value("Diario general"));
        d.ACEPTAR();
    });
    w.MENUCOMMAND(kFirstBandItem + 4);
    w.MENUCOMMAND(kFirstBandItem + 0);  // switch on "Mi banda"
    w.MENUCOMMAND(kFirstBandItem + 1);  // switch on "Temporal"
    EXPECT_EQ(u.CBANDAS, "B001C001C002");
    // Offsets 0 and 1 are the user bands, 2 the standard one, 3 the new-band item, 4 and 5 modify,
    // 6 and 7 delete. Deleting a band in use must also take its code, C002, out of the user's
    // string and the general parameters.
    w.MENUCOMMAND(kFirstBandItem + 7);  // delete "Temporal"
    EXPECT_EQ(u.CBANDAS, "B001C001");
    EXPECT_EQ(startup::GPARGEN->BANDAS, "B001C001");
    bar.COLOCA();
    EXPECT_EQ(commandsOf(CLOPBANDAS::ownerToolbar(&w)), (std::vector<int>{0, 19220, 0, 19221, 0}));
    EXPECT_EQ(names(CLOPBANDAS::subBands(&w)), std::vector<std::string>{"BANDAC1"});

    startup::RPARGEN stored;
    // A fresh object reads the table, which proves that the value was stored and not just held in
    // GPARGEN.
    stored.LEER();
    EXPECT_EQ(stored.BANDAS, "B001C001");
    // The table is read by an independent library, which leaves out records marked as deleted, so
    // "Temporal" must not appear. Decoding as cp1252 turns byte B7 into a middle dot, printed as
    // the UTF-8 pair C2 B7. Only the changed caption is written out; the untouched row keeps its
    // empty fields.
    const auto r = dbf::testing::python(root_,
                                        "import dbfread\n"
                                        "for rec in dbfread.DBF(r'" +
                                            (kept / "Comun" / "bandas.dbf").string() +
                                            "', encoding='cp1252'):\n"
                                            "    print(rec['NOMBRE'], int(rec['NUMERO']), "
                                            "repr(rec['CONTENIDO']))\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output,
              "Mi banda 1 '5\xC2\xB7\xC2\xB7\\r\\n7\xC2\xB7"
              "Diario general\xC2\xB7\\r\\n'\n");
}

}  // namespace
}  // namespace windows
