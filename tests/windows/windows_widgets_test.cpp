// The Qt side of the data dialog, the toolbars and the list window: buttons and separators,
// the picture strips, the edit chain of JDDWUMSLE, the list's search row and its screenshots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "common/dialog_result.h"
#include "platform/gui/dialog_service.h"
#include "startup/list_look.h"
#include "startup/pargen.h"
#include "startup/video.h"
#include "tests/controls/controls_test_support.h"
#include "tests/windows/grid_test_support.h"
#include "windows/widgets/data_dialog.h"
#include "windows/widgets/list.h"
#include "windows/widgets/toolbar.h"

namespace windows {
namespace {

// A failed ASSERT leaves only this helper, so the calling test runs on after a picture that could
// not be written, though it still counts as failed.
void save(const QPixmap& picture, const char* name) {
    const auto file = controls::testing::screenshotPath(name);
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
}

// --------------------------------------------------------------------------------- toolbars

TEST(Toolbar, SeparatorsGoWithTheRowsAsTheSuiteRemovesThem) {
    QWidget owner;
    JTOOLBAR bar(&owner);
    // The last argument of NUEVO asks for a separator after the button. The leading separator
    // gives 0, the first row 2, the next two rows 3, 0 and 3, 0.
    bar.NUEVOSEPARADOR();
    bar.NUEVO(9, 2, "Aceptar", "tip", false);
    bar.NUEVO(10, 3, "Cancelar", "", true);
    bar.NUEVO(6, 3, "Otro", "", true);
    EXPECT_EQ(bar.itemCommands(), (std::vector<int>{0, 2, 3, 0, 3, 0}));
    // No row had a separator, one goes all the same; the first of two rows with command 3.
    bar.BORRA(2);
    // The button with command 2 goes and so does the first 0, which is the leading separator: 0,
    // 2, 3, 0, 3, 0 becomes 3, 0, 3, 0.
    EXPECT_EQ(bar.itemCommands(), (std::vector<int>{3, 0, 3, 0}));
    bar.BORRA(3);
    EXPECT_EQ(bar.itemCommands(), (std::vector<int>{3, 0}));
    EXPECT_EQ(bar.ATOOLS().size(), 1u);
    // Both rows left had command 3, so only the caption shows that "Cancelar" went and "Otro"
    // stayed.
    EXPECT_EQ(bar.ATOOLS()[0].caption, "Otro");
    // A command that no row has must leave the bar alone, and no separator may go with it.
    bar.BORRA(77);
    EXPECT_EQ(bar.itemCommands(), (std::vector<int>{3, 0}));
}

// The etched separators take their shades from a window's own brush, set here after the
// toolbar exists.
TEST(Toolbar, SeparatorsAreShadedFromTheWindowsBrush) {
    QWidget owner;
    JTOOLBAR bar(&owner);
    bar.NUEVO(9, 2, "Aceptar", "", true);
    bar.NUEVO(10, 3, "Cancelar", "", false);
    owner.resize(300, 40);
    bar.resize(300, 30);
    QPalette dark = owner.palette();
    // A grey of lightness 103 is the base for the two limits below: a flat separator in this
    // colour would have 103 as its brightest pixel.
    dark.setColor(QPalette::Window, QColor(103, 103, 103));
    owner.setPalette(dark);
    owner.setAutoFillBackground(true);
    owner.show();
    QApplication::processEvents();
    QWidget* separator = nullptr;
    for (QAction* a : bar.actions())
        if (a->isSeparator()) separator = bar.widgetForAction(a);
    ASSERT_NE(separator, nullptr);
    // The separator is cut out of a picture of the owner, not grabbed by itself, so that the
    // owner's background is painted beneath it. Its corner is therefore translated into the
    // owner's coordinates.
    const QImage picture =
        owner.grab(QRect(separator->mapTo(&owner, QPoint(0, 0)), separator->size())).toImage();
    int brightest = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            brightest = std::max(brightest, picture.pixelColor(x, y).lightness());
    EXPECT_GT(brightest, 103);  // still etched
    EXPECT_LT(brightest, 180);  // not a white bar
}

TEST(Toolbar, RebuildingKeepsForeignButtons) {
    QWidget owner;
    JTOOLBAR bar(&owner);
    bar.NUEVOSEPARADOR();
    // This button gets no row in ATOOLS, so replacing the rows must neither remove nor duplicate
    // it. The bar holds 0, 7, 2, 0 once the next line has run.
    bar.addUnrecordedButton(12, 7, "Imprimir", "");
    bar.NUEVO(9, 2, "Aceptar", "", true);
    bar.ANUEVO({});
    // A separator is removed as the first item with command 0, here the leading one.
    EXPECT_EQ(bar.itemCommands(), (std::vector<int>{7, 0}));
    // The new rows go behind what is already there. Only the second asks for a separator, hence 8,
    // 9, 0 after the 7, 0 that remained.
    bar.PONTOOLS({{2, 8, "Inicio", "", false}, {5, 9, "Final", "", true}});
    EXPECT_EQ(bar.itemCommands(), (std::vector<int>{7, 0, 8, 9, 0}));
    EXPECT_GT(bar.ANCHO(), 0);
}

// The toolbar's owner must be a widget, to be its parent, and also a CommandTarget, to receive the
// commands. This one keeps them in order of arrival.
class CommandRecorder : public QWidget, public common::CommandTarget {
  public:
    void MENUCOMMAND(int n) override { commands.push_back(n); }
    std::vector<int> commands;
};

TEST(Toolbar, PressingAButtonSendsItsCommandToTheOwner) {
    CommandRecorder owner;
    // The bar is on the heap because its parent deletes it. In the tests with a bar on the stack,
    // it is declared after its owner and so is destroyed first.
    auto* bar = new JTOOLBAR(&owner);
    bar->NUEVO(8, 6, "Borrar", "Borra", true);
    // Triggering the action stands for the click, so the window need not be shown.
    bar->actions().front()->trigger();
    EXPECT_EQ(owner.commands, std::vector<int>{6});
    EXPECT_EQ(bar->actions().front()->toolTip(), "Borra");
}

// A colour of the given kind somewhere in picture n of the strip.
bool hasColour(const QImage& strip, int n, const std::function<bool(QColor)>& kind) {
    // Pictures are 16 pixels square and numbered from 1, so picture 9 covers x from 128 to 143. An
    // n beyond the strip would read outside the image.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (kind(strip.pixelColor(16 * (n - 1) + x, y))) return true;
    return false;
}

TEST(Toolbar, StripsHaveTheirSubjectsAtTheirNumbers) {
    const QImage standard = BMPTOOLBAR().toImage(), small = ITOOLBAR().toImage();
    // The widths fix the number of pictures: 2000 / 16 is 125 and 336 / 16 is 21. The drawing
    // further down relies on both counts.
    EXPECT_EQ(standard.size(), QSize(2000, 16));
    EXPECT_EQ(small.size(), QSize(336, 16));
    auto green = [](QColor c) { return c.green() > 100 && c.red() < 80 && c.blue() < 80; };
    auto red = [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
    EXPECT_TRUE(hasColour(standard, 9, green));    // the tick
    EXPECT_TRUE(hasColour(standard, 10, red));     // the cross
    EXPECT_FALSE(hasColour(standard, 1, green));   // a numbered square
    EXPECT_TRUE(hasColour(standard, 107, green));  // the filter's triangle
    EXPECT_TRUE(hasColour(small, 17, green));
    EXPECT_TRUE(hasColour(small, 18, red));
    // The last picture starts at x = 1984 and ends exactly at the strip's edge, so an error of one
    // in the numbering would leave the image.
    EXPECT_EQ(stripPicture(BMPTOOLBAR(), 125).size(), QSize(16, 16));

    // Both strips enlarged three times, 25 pictures a row, each under its number.
    const int scale = 3, perRow = 25, cell = 16 * scale + 6;
    // A cell is 16 * 3 + 6 = 54 pixels wide, plus 14 in height for the number. The 125 standard
    // pictures take five rows and the 21 small ones a sixth, which starts at row 5.
    QPixmap sheet(perRow * cell + 8, (5 + 1) * (cell + 14) + 30);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    auto draw = [&](const QImage& strip, int count, int firstRow) {
        for (int n = 1; n <= count; ++n) {
            // Numbers count from 1 but columns and rows from 0: picture 25 ends the first row, and
            // picture 26 opens the next at column 0.
            const int col = (n - 1) % perRow, row = firstRow + (n - 1) / perRow;
            const int x = 4 + col * cell, y = 4 + row * (cell + 14);
            p.setPen(Qt::black);
            p.drawText(QRect(x, y, cell, 12), Qt::AlignCenter, QString::number(n));
            p.drawImage(QRect(x + 3, y + 12, 16 * scale, 16 * scale),
                        strip.copy(16 * (n - 1), 0, 16, 16));
        }
    };
    draw(standard, 125, 0);
    draw(small, 21, 5);
    // The painter must finish with the pixmap before it is saved.
    p.end();
    save(sheet, "toolbar_strip.png");
}

// A numbered square is framed all round in one colour, the frame of square 1, which no window
// uses; every drawn picture leaves some of its edge to the face or its own colours.
bool isNumberedSquare(const QImage& strip, int n) {
    // The reference colour is the top left pixel of picture 1, so changing that picture changes
    // the answer for every other number.
    const QColor frame = strip.pixelColor(0, 0);
    // The four edges are walked together, and a single pixel of another colour is enough to say
    // no. The inside, where the number stands, is not looked at.
    for (int i = 0; i < 16; ++i)
        for (QPoint edge : {QPoint(i, 0), QPoint(i, 15), QPoint(0, i), QPoint(15, i)})
            if (strip.pixelColor(16 * (n - 1) + edge.x(), edge.y()) != frame) return false;
    return true;
}

TEST(Toolbar, EveryPictureAWindowOrBandUsesShowsItsMeaning) {
    // The meaning is only printed when a check fails. What is tested is that the number no longer
    // shows the numbered square, not what its drawing represents.
    const struct {
        int number;
        const char* meaning;
    } tied[] = {
        {2, "first"},
        {5, "last"},
        {6, "new"},
        {7, "edit, preview"},
        {8, "delete"},
        {9, "accept"},
        {10, "cancel"},
        {11, "search"},
        {12, "print"},
        {17, "finish the program"},
        {31, "company"},
        {34, "received invoices"},
        {40, "orders"},
        {41, "totals"},
        {46, "general menu"},
        {52, "close a list"},
        {58, "further options"},
        {59, "issued invoices"},
        {60, "extra movements"},
        {61, "quotes"},
        {62, "issued delivery notes"},
        {63, "collections and payments"},
        {64, "suppliers"},
        {65, "customers"},
        {75, "configuration, parameters"},
        {107, "filter"},
        {118, "saved layouts"},
        {125, "export"},
    };
    const QImage standard = BMPTOOLBAR().toImage();
    for (const auto& t : tied)
        EXPECT_FALSE(isNumberedSquare(standard, t.number)) << t.number << " " << t.meaning;
    // These must still be squares. Without them the loop above would also pass if isNumberedSquare
    // answered false to everything.
    for (int untied : {1, 39, 100, 112})
        EXPECT_TRUE(isNumberedSquare(standard, untied)) << untied;

    // The strip stays the 2000 x 16, 4-bit bitmap the image class loads.
    QFile file(":/pictures/BMPTOOLBAR.bmp");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Thirty bytes hold the 14 of the BMP file header and the first 16 of the information header,
    // which end with the bits per pixel at offset 28.
    const QByteArray header = file.read(30);
    ASSERT_EQ(header.size(), 30);
    auto le = [&](int at, int bytes) {
        int v = 0;
        // BMP numbers have their lowest byte first, so the reading runs backwards: D0 07 gives 7 *
        // 256 + 208 = 2000. The unsigned cast keeps a byte such as D0 from counting as negative.
        for (int i = bytes - 1; i >= 0; --i)
            v = v * 256 + static_cast<unsigned char>(header[at + i]);
        return v;
    };
    EXPECT_EQ(header.left(2), "BM");
    EXPECT_EQ(le(18, 4), 2000);
    EXPECT_EQ(le(22, 4), 16);
    EXPECT_EQ(le(28, 2), 4);
}

// ------------------------------------------------------------------------------ data dialog

gui::DialogResource customerResource() {
    gui::DialogResource r;
    r.name = "VCLIENTE";
    r.caption = "Cliente";
    r.width = 220;
    r.height = 70;
    r.font = {"MS Sans Serif", 8};
    r.controls = {
        {1, gui::ControlKind::FixedText, "TNOMBRE", "Nombre", 6, 8, 40, 10, 0, {}, {}, {}},
        {2, gui::ControlKind::FixedText, "TCUENTA", "Cuenta", 6, 24, 40, 10, 0, {}, {}, {}},
        {3, gui::ControlKind::FixedText, "TNIF", "NIF", 6, 40, 40, 10, 0, {}, {}, {}},
    };
    return r;
}

// A dialog with three edits, created before SETUP and chained in the order of their creation.
// Saving is replaced by a counter, so a test can tell an accepted dialog from a cancelled one.
class ChainDialog : public JDDWUMSLE {
  public:
    ChainDialog() : JDDWUMSLE(nullptr, customerResource()) {
        for (int i = 0; i < 3; ++i) {
            auto* e = new UMSLE(this);
            e->setGeometry(80, 8 + 26 * i, 200, 20);
            e->setText(QString("Campo %1").arg(i + 1));
            edits.push_back(e);
        }
        SETUP(120, rt::Value(), rt::Value(), "");
    }
    void _GRABADATOS() override { ++saves; }
    std::vector<UMSLE*> edits;
    int saves = 0;
};

TEST(DataDialog, ToolbarAcceleratorsAndScreenshot) {
    ChainDialog d;
    ASSERT_NE(d.toolbar(), nullptr);
    EXPECT_EQ(d.toolbar()->itemCommands(), (std::vector<int>{0, 2, 0, 3, 0}));
    // Seven accelerators of "MenuJDDW" and F1.
    EXPECT_EQ(d.shortcuts().size(), 8u);
    d.NUEVATOOL(7, 12, "Imprimir", "Imprime");
    EXPECT_EQ(d.toolbar()->ATOOLS().size(), 2u);
    d.SHOW();
    QApplication::processEvents();
    save(d.grab(), "data_dialog.png");
    d.close();
}

TEST(DataDialog, EditChainByEnterTabAndArrows) {
    ChainDialog d;
    d.SHOW();
    QApplication::processEvents();
    // The base class is named because the member edits of ChainDialog hides its method edits().
    ASSERT_EQ(d.JDDWUMSLE::edits().size(), 3u);
    EXPECT_EQ(QApplication::focusWidget(), d.edits[0]);
    d.edits[0]->setFocus();
    QTest::keyClick(d.edits[0], Qt::Key_Up);  // nothing above the first
    EXPECT_EQ(QApplication::focusWidget(), d.edits[0]);
    // Each key is sent to the edit named, whether or not it has the focus, so it is the focus
    // check after the key that proves the move.
    QTest::keyClick(d.edits[0], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.edits[1]);
    QTest::keyClick(d.edits[1], Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), d.edits[2]);
    QTest::keyClick(d.edits[2], Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), d.edits[1]);
    QTest::keyClick(d.edits[1], Qt::Key_Down);
    QTest::keyClick(d.edits[2], Qt::Key_Return);  // the last edit accepts
    EXPECT_EQ(d.saves, 1);
    EXPECT_FALSE(d.isVisible());
}

TEST(DataDialog, CalculatorTakesOnlyAFocusedNumericEdit) {
    gui::ScriptedDialogs dialogs;
    ChainDialog d;
    d.edits[0]->TYPE("N");
    d.edits[1]->TYPE("D");
    d.SHOW();
    QApplication::processEvents();
    d.edits[0]->setFocus();
    d.MENUCOMMAND(CMD_CALCULADORA);
    d.edits[1]->setFocus();
    d.MENUCOMMAND(CMD_CALCULADORA);
    // The calculator opens both times. The number recorded with it is 1 when the focus is in the
    // numeric edit and 0 when it is in the date edit.
    EXPECT_EQ(dialogs.numbers("calculator"), (std::vector<int64_t>{1, 0}));
    d.close();
}

TEST(DataDialog, EscapeInTheChainCancels) {
    // The result is filled beforehand, so the last check shows that Escape empties it and not
    // merely that it was empty from the start.
    GR_DATOS = rt::Value::array({1, "x"});
    ChainDialog d;
    d.SHOW();
    QApplication::processEvents();
    QTest::keyClick(d.edits[1], Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.saves, 0);
    EXPECT_FALSE(GR_CONDATOS());
}

// ------------------------------------------------------------------------------ list window

class CustomerList : public JDLV {
  public:
    CustomerList(data::TableProtocol* server, ListCapabilities caps)
        : JDLV(nullptr, server, caps) {}
    // Takes the place of a real search and keeps the text received, so a test sees both what was
    // searched and how many times.
    bool BUSCA(const std::string& text) override {
        searches.push_back(text);
        return true;
    }
    std::vector<std::string> searches;
};

class ListWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reference leads to settings shared by the whole program, so these four are set again
        // before each test, whatever an earlier one left.
        auto& look = startup::listLook();
        look.SINUEVO = look.SIEDITAR = look.SIBORRAR = look.SIOTROS = true;
        table_ =
            std::make_unique<data::JTABLA>(testing::numberedStructure(), testing::numberedRows(25));
    }
    // Returns a list already on screen. It works on table_ through a plain pointer, so the list
    // must go before the fixture does; being a local of the test, it does. Pending events are
    // processed before returning, so that the geometry can be measured.
    std::unique_ptr<CustomerList> open(bool browsing, bool search) {
        // Without this capability the list has no search row and ODCBUSCAR stays null, as the
        // chooser test checks.
        auto list = std::make_unique<CustomerList>(table_.get(), ListCapabilities{.BUSCA = search});
        list->setWindowTitle(browsing ? "Clientes" : "Elija un cliente");
        list->MINLINEAS(10);
        if (browsing)
            list->SETUP(true, true, rt::Value::array({"Uno"}), false, "", rt::Value());
        else
            list->SETUPALT("", true, rt::Value(), std::nullopt, rt::Value());
        list->SETUPVIDEO(5, testing::numberedDefinitions(), 4, true);
        list->SHOW();
        QApplication::processEvents();
        return list;
    }
    std::unique_ptr<data::JTABLA> table_;
};

TEST_F(ListWindowTest, BrowsingListWithTheSearchRowBelow) {
    auto list = open(true, true);
    ASSERT_NE(list->ODCBUSCAR, nullptr);
    EXPECT_LT(list->ODCDLV->geometry().bottom(), list->ODCBUSCAR->geometry().top());
    EXPECT_EQ(list->ODCBUSCAR->x(), 29);
    EXPECT_EQ(list->toolbar()->itemCommands().front(), 0);
    EXPECT_GE(list->ODCDLV->core().page().ROWCOUNT, 10);
    list->AYUDABUSQUEDA("Nombre;Codigo");
    EXPECT_TRUE(list->ODCBUSCAR->toolTip().startsWith(QString::fromUtf8("Tipos de búsqueda :")));
    save(list->grab(), "list_browse.png");

    // A letter typed in the grid starts a search in the search row.
    list->ODCDLV->setFocus();
    // The key goes to the grid, yet the letter must appear in the search row. The A that follows
    // is added to it, and Return sends "MA" as one search.
    QTest::keyClick(list->ODCDLV, Qt::Key_M);
    EXPECT_EQ(list->ODCBUSCAR->text(), "M");
    QTest::keyClick(list->ODCBUSCAR, Qt::Key_A);
    QTest::keyClick(list->ODCBUSCAR, Qt::Key_Return);
    EXPECT_EQ(list->searches, std::vector<std::string>{"MA"});
    list->close();
}

// Resized by hand, larger or smaller, the grid and the search row fill the window: no empty
// band, nothing cut off or hidden.
TEST_F(ListWindowTest, TheContentsFollowTheWindowsSize) {
    for (const bool top : {false, true}) {
        // Set before the list is opened, since each arrangement is tested on a new list.
        startup::listLook().SIBUSCAARRIBA = top;
        auto list = open(true, true);
        for (const QSize size : {QSize(1000, 600), QSize(350, 200)}) {
            SCOPED_TRACE((top ? "search above, " : "search below, ") +
                         std::to_string(size.width()));
            list->resize(size);
            QApplication::processEvents();
            const QRect grid = list->ODCDLV->geometry();
            const QRect search = list->ODCBUSCAR->geometry();
            const int toolbar = list->toolbar()->geometry().bottom();
            EXPECT_EQ(list->toolbar()->width(), size.width());
            // QRect::right() is the last pixel inside, so in a window 1000 wide the grid may end
            // from 990 to 999. The search row has a wider margin, from 980.
            EXPECT_GE(grid.right(), size.width() - 10);
            EXPECT_LE(grid.right(), size.width() - 1);
            EXPECT_GE(search.right(), size.width() - 20);
            EXPECT_LE(search.right(), size.width() - 1);
            // Naming the two by position lets the same checks serve both arrangements: the lower
            // one reaches the bottom, the upper one stays between it and the toolbar.
            const QRect lower = top ? grid : search, upper = top ? search : grid;
            EXPECT_GE(lower.bottom(), size.height() - 5);
            EXPECT_LE(lower.bottom(), size.height() - 1);
            EXPECT_LT(upper.bottom(), lower.top());
            EXPECT_GT(upper.top(), toolbar);
        }
        // Taken after both sizes, so the picture shows the smaller window, 350 x 200.
        save(list->grab(), top ? "list_resized_search_top.png" : "list_resized.png");
        list->close();
    }
}

TEST_F(ListWindowTest, ChooserReturnsTheRow) {
    auto list = open(false, false);
    EXPECT_EQ(list->ODCBUSCAR, nullptr);
    save(list->grab(), "list_chooser.png");
    // The table's position is moved directly, because choosing returns the row on which the list's
    // table stands.
    table_->GOTO(3);
    list->MENUCOMMAND(CMD_ELEGIR);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(GR_DATOS[1].asInt(), 3);
}

TEST_F(ListWindowTest, SearchRowAboveAndABusyListStaysOpen) {
    startup::listLook().SIBUSCAARRIBA = true;
    auto list = open(true, true);
    EXPECT_LT(list->ODCBUSCAR->geometry().bottom(), list->ODCDLV->geometry().top());
    save(list->grab(), "list_search_top.png");
    // While a process is open, close() must leave the window on screen. FINPROCESO ends it, and
    // the same call then closes the list.
    ASSERT_TRUE(list->CREAPROCESO());
    list->close();
    EXPECT_TRUE(list->isVisible());
    list->FINPROCESO();
    list->close();
    EXPECT_FALSE(list->isVisible());
}

TEST_F(ListWindowTest, ClosingStoresTheLayoutAndPopsTheCodeOnce) {
    // The process number keeps test programs running at the same time apart. The folder is emptied
    // first because a number can come round again after a run that was cut short.
    const auto dir =
        std::filesystem::temp_directory_path() / ("jdlv_close_test_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    startup::GVIDEO = std::make_unique<startup::DATOSVIDEO>(dir.string() + "\\Video");
    // Stands for a window already open with code 100. The list adds its own code 5 as three
    // digits, which gives "100005".
    startup::GVIDEO->PUSHSECUENCIA("100");
    startup::listLook().SIGRABARAUTOMATICO = true;
    {
        // The inner block destroys the list while the layout memory still exists; it is reset
        // further down.
        auto list = open(true, false);
        EXPECT_EQ(startup::GVIDEO->SECUENCIAACTUAL, "100005");
        list->close();
        // The second close must not take off another code, or the "100" of the window beneath
        // would be lost.
        list->close();
        EXPECT_EQ(startup::GVIDEO->SECUENCIAACTUAL, "100");
    }
    // Pushed on top of "100", this leads back to "100005", the sequence under which closing stored
    // the layout with its four columns.
    startup::GVIDEO->PUSHSECUENCIA("005");
    EXPECT_EQ(startup::GVIDEO->LISTACAMPOS().size(), 4u);
    // The layout memory is released before its folder is deleted, so its tables are not left open
    // on removed files.
    startup::GVIDEO.reset();
    std::filesystem::remove_all(dir);
}

TEST_F(ListWindowTest, DeferredTaskRunsAfterTheEvent) {
    struct TaskList : CustomerList {
        using CustomerList::CustomerList;
        // Records the name instead of running anything, which shows when the task arrives and that
        // it arrives once.
        void runMethod(const std::string& m) override { ran.push_back(m); }
        std::vector<std::string> ran;
    } list(table_.get(), {});
    list.SETUP(false, true, rt::Value(), false, "", rt::Value());
    list.SETUPVIDEO(5, testing::numberedDefinitions(), 2, true);
    list.SHOW();
    list.TAREA("REPASA");
    // Still empty straight after the call: TAREA only leaves the task waiting, and processing the
    // events is what runs it.
    EXPECT_TRUE(list.ran.empty());
    QApplication::processEvents();
    EXPECT_EQ(list.ran, std::vector<std::string>{"REPASA"});
}

}  // namespace
}  // namespace windows
