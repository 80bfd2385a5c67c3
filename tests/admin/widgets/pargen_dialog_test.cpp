// The general-parameter dialog offscreen: every page filled once from the store, the defaults
// button, a round trip through accept, the read-only user's refusal and the screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "admin/widgets/invoices_page.h"
#include "admin/widgets/labels_marks.h"
#include "admin/widgets/pargen_pages.h"
#include "admin/widgets/screen_page.h"
#include "admin/widgets/users_page.h"
#include "common/cipher.h"
#include "common/dates.h"
#include "common/dialog_result.h"
#include "controls/widgets/edit/masked_text.h"
#include "data/globals.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "startup/list_look.h"
#include "tests/controls/controls_test_support.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/startup/parameter_test_support.h"
#include "tests/support/installation_test.h"
#include "windows/commands.h"
#include "windows/widgets/grid.h"
#include "windows/widgets/passwords.h"

namespace admin {
namespace {

namespace fs = std::filesystem;
using startup::MemoryParameterSource;

// Most tests work over parameters held in memory, where the saves can be counted; those that check
// the stored file call parametersOnDisk first. A dialog reads the global GPARGEN when it is built,
// so a test that changes the source calls LEER before building one.
class PargenDialog : public testsupport::InstallationTest {
  protected:
    void SetUp() override {
        InstallationTest::SetUp();
        source = std::make_shared<MemoryParameterSource>();
        // The three values differ from the defaults (off, blank and on), so a page that ignored
        // the store would be noticed.
        source->set("SIAUTOASIENTO", "S");
        source->set("AJIMPANCHO", "120");
        source->set("ADVBANCOSENEXTRAS", "N");
        startup::GPARGEN = std::make_unique<startup::RPARGEN>(source);
        startup::GPARGEN->LEER();
        std::filesystem::create_directories(controls::testing::screenshotPath("admin"));
    }
    // The general parameters over their table on disk, in the installation's common folder.
    fs::path parametersOnDisk() {
        // Built without a source, the store works on its table in the common folder instead of in
        // memory.
        startup::GPARGEN = std::make_unique<startup::RPARGEN>();
        startup::GPARGEN->LEER();
        return root_ / "Comun";
    }
    // The text stored under `label` in the general table of `dir`, as an outside reader sees it.
    static std::string storedParameter(const fs::path& dir, const char* label) {
        // The line printed for the label ends in a newline, which the callers add to the value
        // they expect. A label that is not in the table prints nothing, so the comparison fails
        // instead of passing by accident.
        return dbf::testing::python(dir,
                                    "from dbfread import DBF\n"
                                    "for r in DBF('" +
                                        (dir / "Pargen.dbf").string() +
                                        "', encoding='cp1252'):\n"
                                        "    if r['ETIQUETA'].strip() == '" +
                                        label + "': print(r['TEXTO'].strip())\n")
            .output;
    }
    static QCheckBox* box(VPARGENPAGE* page, const char* name) {
        // A control of another kind gives a null pointer here, so the name asked for must be that
        // of a check box.
        return qobject_cast<QCheckBox*>(page->control(name));
    }
    static QLineEdit* edit(VPARGENPAGE* page, const char* name) {
        return qobject_cast<QLineEdit*>(page->control(name));
    }
    static controls::RUNDELSLE* number(VPARGENPAGE* page, const char* name) {
        return dynamic_cast<controls::RUNDELSLE*>(page->control(name));
    }
    // What a number edit shows, without the blanks that align it.
    static std::string shown(VPARGENPAGE* page, const char* name) {
        return rt::allTrim(gui::fromQt(number(page, name)->text()));
    }
    std::shared_ptr<MemoryParameterSource> source;
};

TEST_F(PargenDialog, OpensFilledOnTheGeneralTab) {
    VPARGEN d(nullptr);
    ASSERT_EQ(d.TC()->count(), 10);
    EXPECT_EQ(d.TC()->currentWidget(), d.base());
    EXPECT_TRUE(box(d.base(), "SIAUTOASIENTO")->isChecked());
    EXPECT_EQ(shown(d.base(), "AJIMPANCHO"), "120");
    EXPECT_EQ(shown(d.base(), "AJIMPALTO"), "");  // 0 shows blank
    // The source does not hold this switch or STOCKNEGATIVO below; both show their default, which
    // is on. BANCOSENEXTRAS is off because SetUp stored an N for it.
    EXPECT_TRUE(box(d.mas(), "SIFACTURACION")->isChecked());
    EXPECT_FALSE(box(d.advierte(), "BANCOSENEXTRAS")->isChecked());
    EXPECT_TRUE(box(d.advierte(), "STOCKNEGATIVO")->isChecked());

    // The rate as the person reads it, with the installation's separator.
    EXPECT_EQ(d.moneda()->values().texts.at("CAMBIO02"),
              std::string("166") + rt::settings().decimalSep + "386");
    EXPECT_EQ(shown(d.cs(), "DIARIAS"), "3");
    const std::vector<QWidget*> pages = {d.base(),     d.mas(),   d.facturas(), d.moneda(),
                                         d.advierte(), d.video(), d.etimar(),   d.cs(),
                                         d.otras(),    d.red()};
    const char* names[] = {"general", "mas",    "facturas", "moneda", "advierte",
                           "video",   "etimar", "cs",       "otras",  "red"};
    d.show();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(d.TC()->widget(i), pages[static_cast<size_t>(i)]) << names[i];
        // Every caption whole: no tab beyond the bar, no scroll buttons.
        EXPECT_LE(d.TC()->tabBar()->tabRect(i).right(), d.TC()->width()) << names[i];
        // A tab narrower than its caption would show it cut, so the width is compared with that of
        // the text in the bar's own font.
        EXPECT_GE(d.TC()->tabBar()->tabRect(i).width(),
                  d.TC()->tabBar()->fontMetrics().horizontalAdvance(d.TC()->tabText(i)))
            << names[i];
        d.TC()->setCurrentIndex(i);
        controls::testing::keepScreenshot(&d, std::string("admin/pargen-") + names[i] + ".png");
    }
}

// The print reductions as a person types them, accepted and read back from the general table
// on disk by an outside reader: letters never reach the number, and three digits at most.
TEST_F(PargenDialog, TypingTheReductionsStoresOnlyTheirDigits) {
    const fs::path dir = parametersOnDisk();
    struct Case {
        const char* typed;
        const char* stored;
    };
    // Rejected letters leave the digits around them joined: "5x0" becomes 50. "abc" leaves the
    // edit empty, which is stored as 0, and the fourth digit of "9876" does not enter.
    const Case cases[] = {{"5x0", "50"}, {"abc", "0"}, {"12a3", "123"}, {"9876", "987"}};
    for (const Case& c : cases) {
        {
            VPARGEN d(nullptr);
            d.SETUP(0, rt::Value(), rt::Value(), "");
            d.show();
            // Offscreen there is no window manager to activate the dialog, so it is made active
            // here before the typing.
            QApplication::setActiveWindow(&d);
            QWidget* e = d.base()->control("AJIMPANCHO");
            QTest::mouseClick(e, Qt::LeftButton);
            // The double click selects the present number, so the typed text replaces it and is
            // not added to it.
            QTest::mouseDClick(e, Qt::LeftButton);
            QTest::keyClicks(e, c.typed);
            // Accepting writes the table. The dialog is then destroyed at the end of the block,
            // before the outside reader opens the file.
            d.MENUCOMMAND(windows::CMD_ELEGIR);
        }
        EXPECT_EQ(storedParameter(dir, "AJIMPANCHO"), std::string(c.stored) + "\n") << c.typed;
        // The store is read again so that the next dialog starts from what the disk holds, not
        // from values left in memory.
        startup::GPARGEN->LEER();
    }
    fs::remove_all(dir);
}

// The exchange rate as a person types it with the decimal comma, clicked at several places,
// accepted and read back from the general table on disk by an outside reader: the decimals
// are kept, letters never reach the number, and the page shows the rate with the comma.
TEST_F(PargenDialog, TypingTheExchangeRateStoresItWithItsDecimals) {
    // The separators are fixed here because the cases below type and expect a comma, whatever the
    // installation's settings.
    rt::settings().decimalSep = ',';
    rt::settings().thousandSep = '.';
    const fs::path dir = parametersOnDisk();
    struct Case {
        const char* shownBefore;
        double clickAt;  // fraction of the edit's width; 0 selects the whole rate first
        const char* typed;
        const char* stored;
    };
    // The cases form a chain: each shownBefore is the rate stored by the case before it, so their
    // order matters. The page shows three decimals with a comma, while the table keeps a point and
    // no trailing zeros: "1a2,5x" is stored as 12.5 and appears as 12,500 in the next case.
    const Case cases[] = {
        {"166,386", 0.95, "1", "1661.386"},  // among the blanks: the digit joins the units
        {"1661,386", 0, "166,386", "166.386"},
        {"166,386", 0, "1a2,5x", "12.5"},
        {"12,500", 0, "0,3125", "0.312"},  // a fourth decimal is refused with a beep
    };
    for (const Case& c : cases) {
        {
            VPARGEN d(nullptr);
            d.SETUP(0, rt::Value(), rt::Value(), "");
            d.show();
            QApplication::setActiveWindow(&d);
            // The page must be in front and laid out before the click, since the click position is
            // computed from the real width of the edit.
            d.TC()->setCurrentWidget(d.moneda());
            QApplication::processEvents();
            auto* e = qobject_cast<QLineEdit*>(d.moneda()->control("CAMBIO02"));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(rt::allTrim(gui::fromQt(e->text())), c.shownBefore) << c.typed;
            // A fraction above 0 clicks once at that place and adds to the rate: at 0.95 the 1
            // turns 166,386 into 1661,386. With 0, a click and a double click select the whole
            // rate, so the typing replaces it.
            if (c.clickAt > 0) {
                QTest::mouseClick(
                    e, Qt::LeftButton, {},
                    QPoint(static_cast<int>(e->width() * c.clickAt), e->height() / 2));
            } else {
                QTest::mouseClick(e, Qt::LeftButton);
                QTest::mouseDClick(e, Qt::LeftButton);
            }
            QTest::keyClicks(e, c.typed);
            controls::testing::keepScreenshot(&d, "admin/pargen-moneda-typed.png");
            d.MENUCOMMAND(windows::CMD_ELEGIR);
        }
        EXPECT_EQ(storedParameter(dir, "CAMBIO02"), std::string(c.stored) + "\n") << c.typed;
        startup::GPARGEN->LEER();
    }
    fs::remove_all(dir);
}

TEST_F(PargenDialog, DefaultsButtonOnlyResetsTheControls) {
    VPARGEN d(nullptr);
    // SIMINUSCULAS is changed by hand to show that the defaults button does not touch it: it is
    // still checked after the click.
    box(d.base(), "SIMINUSCULAS")->setChecked(true);
    qobject_cast<QPushButton*>(d.base()->control("DEFECTO"))->click();
    EXPECT_FALSE(box(d.base(), "SIAUTOASIENTO")->isChecked());
    EXPECT_TRUE(box(d.base(), "SIMINUSCULAS")->isChecked());
    EXPECT_EQ(shown(d.base(), "AJIMPANCHO"), "");
    // Each of these pages has its own DEFECTO button, and this one turns the warning back on, its
    // default.
    qobject_cast<QPushButton*>(d.advierte()->control("DEFECTO"))->click();
    EXPECT_TRUE(box(d.advierte(), "BANCOSENEXTRAS")->isChecked());
    // The button changes what the controls show. The source and GPARGEN stay as they were until
    // the dialog is accepted.
    EXPECT_EQ(source->saves, 0);
    EXPECT_TRUE(startup::GPARGEN->SIAUTOASIENTO);
}

TEST_F(PargenDialog, AcceptSavesAndAReopenedDialogShowsTheChanges) {
    {
        VPARGEN d(nullptr);
        d.SETUP(0, rt::Value(), rt::Value(), "");
        box(d.base(), "SIGLO")->setChecked(true);
        number(d.base(), "AJIMPALTO")->TEXTVALUE("35");
        box(d.mas(), "IATESORERIA")->setChecked(true);
        box(d.advierte(), "BANCOSENEXTRAS")->setChecked(true);
        // Accepting saves once and also puts the new values in force in the running program, here
        // the century setting and the global height.
        d.MENUCOMMAND(windows::CMD_ELEGIR);
    }
    EXPECT_EQ(source->saves, 1);
    EXPECT_TRUE(rt::settings().century);
    EXPECT_EQ(startup::GAJIMPALTO, 35);
    // Reading the store again drops the values in memory, so the second dialog shows what was
    // really saved.
    startup::GPARGEN->LEER();
    VPARGEN again(nullptr);
    EXPECT_TRUE(box(again.base(), "SIGLO")->isChecked());
    EXPECT_EQ(shown(again.base(), "AJIMPALTO"), "35");
    EXPECT_EQ(shown(again.base(), "AJIMPANCHO"), "120");
    EXPECT_TRUE(box(again.mas(), "IATESORERIA")->isChecked());
    EXPECT_TRUE(box(again.advierte(), "BANCOSENEXTRAS")->isChecked());
}

TEST_F(PargenDialog, BlankCurrencyNameBringsItsPageToTheFront) {
    gui::ScriptedDialogs dialogs;
    VPARGEN d(nullptr);
    d.SETUP(0, rt::Value(), rt::Value(), "");
    d.show();
    // Blanks count as no name, like the empty text below. With two wrong names the check stops at
    // the first, so a single message appears.
    edit(d.moneda(), "MONEDA0")->setText("  ");
    edit(d.moneda(), "MONEDA2")->setText("");
    // Another page is put in front first; otherwise the jump to the currency page could not be
    // seen.
    d.TC()->setCurrentIndex(0);
    d.MENUCOMMAND(windows::CMD_ELEGIR);
    EXPECT_EQ(source->saves, 0);
    EXPECT_EQ(d.TC()->currentWidget(), d.moneda());
    ASSERT_EQ(dialogs.calls().size(), 1u);  // only the first name's message
    EXPECT_NE(dialogs.calls()[0].text.find("NO_SE_HA_INDICADO_NOMBRE_MONEDA_SIN_DECIMALES"),
              std::string::npos);
}

TEST_F(PargenDialog, OtherApplicationsKeepFiftyRowsThroughAccept) {
    // The byte B7 separates the name from the command. The literal is split after it because the C
    // of the path is a hex digit and would be taken as part of the escape.
    source->set("OTRAS_1",
                "Calculadora\xB7"
                "C:\\calc.exe");
    // Row 3 is filled and row 2 left empty, so the test also shows that a gap does not move the
    // later rows up.
    source->set("OTRAS_3",
                "Notas\xB7"
                "C:\\notas.exe");
    startup::GPARGEN->LEER();
    gui::ScriptedDialogs dialogs;
    {
        VPARGEN d(nullptr);
        d.SETUP(0, rt::Value(), rt::Value(), "");
        VPARGENOTRAS* page = d.otras();
        // The table has fifty rows however few are stored, so an application can be written in any
        // of them.
        ASSERT_EQ(page->table().RECCOUNT(), 50);
        // A command comes only from the file chooser; a cancelled chooser changes nothing.
        EXPECT_TRUE(page->GRIDCOMANDO().isNil());
        // The chooser answers a path of this system, and the person reads it as such.
        dialogs.answerFile("/usr/bin/env");
        const rt::Value chosen = page->GRIDCOMANDO();
        EXPECT_EQ(chosen.asString(), "/usr/bin/env");
        // GRIDCOMANDO just returns the chosen path; the row changes when the grid hands the value
        // over here. Row numbers start at 1, so row 2 becomes apps[1] below.
        page->GRIDPONVALOR(rt::Symbol{"DLV"}, 2, rt::Symbol{"COMANDO"}, chosen);
        page->GRIDPONVALOR(rt::Symbol{"DLV"}, 2, rt::Symbol{"APLICACION"}, "Editor");
        // A name without a command is not an application: after the accept this row is empty
        // again, as apps[3] shows.
        page->GRIDPONVALOR(rt::Symbol{"DLV"}, 4, rt::Symbol{"APLICACION"}, "Sin comando");
        page->table().GOTOP();
        page->grid()->REFRESH();
        d.TC()->setCurrentWidget(page);
        d.show();
        controls::testing::keepScreenshot(&d, "admin/pargen-otras-edited.png");
        d.MENUCOMMAND(windows::CMD_ELEGIR);
    }
    const auto& apps = startup::GPARGEN->OTRASAPLICACIONES;
    ASSERT_EQ(apps.size(), 50u);
    EXPECT_EQ(apps[0], (startup::OtraAplicacion{"Calculadora", "C:\\calc.exe"}));
    EXPECT_EQ(apps[1], (startup::OtraAplicacion{"Editor", "/usr/bin/env"}));
    EXPECT_EQ(apps[2], (startup::OtraAplicacion{"Notas", "C:\\notas.exe"}));
    EXPECT_EQ(apps[3], startup::OtraAplicacion{});
}

TEST_F(PargenDialog, ReadOnlyUserCannotAccept) {
    // The dialog takes the current user from GRED, so a user with the read-only flag is put there
    // before it is built.
    startup::GRED = std::make_unique<startup::CLRED>();
    startup::GRED->USUARIO = std::make_shared<startup::CLUSUARIO>();
    startup::GRED->USUARIO->LSOLOLECTURA = true;
    gui::ScriptedDialogs dialogs;
    VPARGEN d(nullptr);
    d.SETUP(0, rt::Value(), rt::Value(), "");
    box(d.base(), "SIGLO")->setChecked(true);
    // The command is refused at the accept, after the user was free to change the controls; the
    // message tells them to leave with Cancel.
    d.MENUCOMMAND(windows::CMD_ELEGIR);
    EXPECT_EQ(source->saves, 0);
    ASSERT_FALSE(dialogs.calls().empty());
    EXPECT_NE(dialogs.calls().back().text.find("SIN_PERMISO_PARA_GRABAR\r\n"
                                               "PULSE_CANCELAR_PARA_SALIR_ESTA_VENTANA"),
              std::string::npos);
}

// Runs `act` on the modal window of type W as soon as it shows.
template <typename W, typename F>
void whenModal(F act, int tries = 50) {
    // Must be called before the action that opens the window, since that action blocks. It looks
    // every 10 ms and queues itself again while tries remain: with 50 there are 51 looks, about
    // half a second. The action is captured by value because the timer fires after this call has
    // returned.
    QTimer::singleShot(10, [act, tries] {
        if (auto* w = dynamic_cast<W*>(QApplication::activeModalWidget())) {
            act(w);
        } else if (tries > 0) {
            whenModal<W>(act, tries - 1);
        } else {
            ADD_FAILURE() << "no modal window";
            // Another modal window would keep the test blocked, so it is closed and the failure
            // above is reported.
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
        }
    });
}

TEST_F(PargenDialog, UsersAreEditedInPlaceAndSavedWithTheirPasswordDigested) {
    gui::ScriptedDialogs dialogs;
    {
        VPARGEN d(nullptr);
        d.SETUP(0, rt::Value(), rt::Value(), "");
        VPARGENRED* page = d.red();
        EXPECT_EQ(page->table().RECCOUNT(), 0);
        // With no users there is no current record, and the column must give an empty text.
        EXPECT_EQ(page->COLUMNA(rt::Symbol{"CNOMBRE"}).asString(), "");
        page->MAS();
        page->MAS();
        ASSERT_EQ(startup::GPARGEN->AUSUARIOS.size(), 2u);
        EXPECT_EQ(startup::GPARGEN->AUSUARIOS[1]->CNOMBRE, "USUARIO2");
        page->GRIDPONVALOR(rt::Symbol{"DLV"}, 1, rt::Symbol{"CNOMBRE"}, "ANA");
        // The order matters: the administrator right comes first, because the full menu is refused
        // without it. User 2 does not have it, so the same edit on row 2 gives the one message
        // counted below.
        page->GRIDPONVALOR(rt::Symbol{"DLV"}, 1, rt::Symbol{"LADMINISTRADOR"}, true);
        page->GRIDPONVALOR(rt::Symbol{"DLV"}, 1, rt::Symbol{"LMENUCOMPLETO"}, true);
        page->GRIDPONVALOR(rt::Symbol{"DLV"}, 2, rt::Symbol{"LMENUCOMPLETO"}, true);  // refused
        ASSERT_EQ(dialogs.calls().size(), 1u);
        EXPECT_NE(dialogs.calls()[0].text.find(
                      "PARA_ACTIVAR_ESTA_OPCION_NECESITA_PERMISO_COMO_ADMINISTRADOR"),
                  std::string::npos);
        // Company 42 is not among the installation's companies, so the column later shows A_ELEGIR
        // for this user instead of a name.
        page->GRIDPONVALOR(rt::Symbol{"DLV"}, 2, rt::Symbol{"NEMPRESA"}, 42.0);

        // COLUMNA answers for the current record of the table, so the record is chosen before each
        // group of checks.
        page->table().GOTO(1);
        EXPECT_EQ(page->COLUMNA(rt::Symbol{"CNOMBRE"}).asString(), "ANA");
        EXPECT_TRUE(page->COLUMNA(rt::Symbol{"LMENUCOMPLETO"}).asLogical());
        // The password column shows a question mark both before and after a password is given, so
        // it does not tell whether there is one.
        EXPECT_EQ(page->COLUMNA(rt::Symbol{"CCLAVE"}).asString(), "?");
        // Queued first because ELIGECLAVE waits for the password window. The password is typed in
        // lower case and checked further down in upper case, so its case must not count.
        whenModal<windows::VPASSWORDUSUARIO>([](windows::VPASSWORDUSUARIO* p) {
            p->PASSWORD->setText("secreto");
            p->MENUCOMMAND(windows::CMD_ELEGIR);
        });
        const rt::Value digest = page->ELIGECLAVE();
        EXPECT_TRUE(digest.asString().starts_with("PBKDF2$"));
        EXPECT_EQ(page->COLUMNA(rt::Symbol{"CCLAVE"}).asString(), "?");
        // Copies the current record, still user 1, to the end of the list, with the password
        // digest included.
        page->COPIAR();
        ASSERT_EQ(startup::GPARGEN->AUSUARIOS.size(), 3u);
        EXPECT_EQ(startup::GPARGEN->AUSUARIOS[2]->CNOMBRE, "ANA");

        page->table().GOTO(2);
        EXPECT_EQ(page->COLUMNA(rt::Symbol{"NEMPRESA"}).asString(), "A_ELEGIR");
        // With no answer queued the question counts as not confirmed, and the user stays. The
        // queued Yes below makes the same call delete the current record, number 2.
        page->MENOS();  // not confirmed
        EXPECT_EQ(startup::GPARGEN->AUSUARIOS.size(), 3u);
        dialogs.answerBox(gui::Button::Yes);
        page->MENOS();
        ASSERT_EQ(startup::GPARGEN->AUSUARIOS.size(), 2u);
        EXPECT_NE(dialogs.calls().back().text.find("BORRAMOS_AL_USUARIO"), std::string::npos);
        page->MAS();  // named by the count after the addition
        EXPECT_EQ(startup::GPARGEN->AUSUARIOS[2]->CNOMBRE, "USUARIO3");

        box(page, "SILOGRED")->setChecked(true);
        number(page, "REFRESCO")->TEXTVALUE("12");
        page->table().GOTOP();
        page->grid()->REFRESH();
        d.TC()->setCurrentWidget(page);
        d.show();
        controls::testing::keepScreenshot(&d, "admin/pargen-red-users.png");
        d.MENUCOMMAND(windows::CMD_ELEGIR);
    }
    // The text is deciphered first and then searched for the upper-case form, which is the one the
    // password is checked in.
    const std::string deciphered = DESENCRIPTA(source->get("SEGCOPDATOS"), ROTULODLL());
    EXPECT_EQ(deciphered.find("SECRETO"), std::string::npos);
    startup::GPARGEN->LEER();
    const auto& users = startup::GPARGEN->AUSUARIOS;
    ASSERT_EQ(users.size(), 3u);
    EXPECT_EQ(users[0]->CNOMBRE, "ANA");
    EXPECT_TRUE(users[0]->LMENUCOMPLETO);
    EXPECT_TRUE(users[0]->CLAVEVALIDA("SECRETO"));
    // User 2 was deleted, so the copy of ANA moved up to index 1 with the password of the
    // original.
    EXPECT_TRUE(users[1]->CLAVEVALIDA("SECRETO"));  // the copy
    EXPECT_TRUE(startup::GPARGEN->SILOGRED);
    EXPECT_EQ(startup::GPARGEN->NREFRESCORED, 12);
    VPARGEN again(nullptr);
    EXPECT_EQ(again.red()->table().RECCOUNT(), 3);
    EXPECT_TRUE(box(again.red(), "SILOGRED")->isChecked());
}

TEST_F(PargenDialog, ScreenPageChangesTheLookForWindowsBuiltAfterwards) {
    gui::ScriptedDialogs dialogs;
    {
        VPARGEN d(nullptr);
        d.SETUP(0, rt::Value(), rt::Value(), "");
        VPARGENVIDEO* page = d.video();
        // The sample line on the page is repainted by each choice, so a colour can be checked
        // there before anything is saved.
        auto* normal = qobject_cast<QLabel*>(page->control("EJEMPLOLINEANORMAL"));
        EXPECT_EQ(gui::fromQt(qobject_cast<QLabel*>(page->control("TIPODELETRA"))->text()),
                  "MS Sans Serif, 8, ");
        dialogs.answerColor(gui::rgb(0, 128, 0));
        page->BUTTONCLICK("CFONDO");
        EXPECT_EQ(normal->palette().color(QPalette::Window), QColor(0, 128, 0));
        dialogs.answerColor(gui::rgb(255, 255, 0));
        page->BUTTONCLICK("CTEXTO");
        // An empty answer stands for a cancelled chooser, and the working colour must stay at its
        // default, RGB(0, 75, 150).
        dialogs.answerColor(std::nullopt);  // cancelled: the colour stays
        page->BUTTONCLICK("CFONDOELEGIDO");
        EXPECT_EQ(page->working().look.COLORFONDOCA, startup::RGB(0, 75, 150));
        dialogs.answerColor(gui::rgb(200, 10, 10));
        page->BUTTONCLICK("CFONDOGENERAL");
        // Of the three styles only the first is on, so the description ends in n alone.
        dialogs.answerFont(gui::ChosenFont{"Courier New", 10, true, false, false});
        page->BUTTONCLICK("CTIPOLETRA");
        EXPECT_EQ(gui::fromQt(qobject_cast<QLabel*>(page->control("TIPODELETRA"))->text()),
                  "Courier New, 10, n");
        box(page, "CABECERABOTON")->click();
        // While the page is open the working look holds the grey of a button. After the accept the
        // two header colours are 0, which is the stored form of the same choice.
        EXPECT_EQ(page->working().look.COLORFONDOH, startup::RGB(191, 191, 191));
        // 25 is one above the highest height allowed, so the saved look has 18.
        number(page, "ALTURA")->TEXTVALUE("25");
        qobject_cast<QRadioButton*>(page->control("PBARRIBA"))->setChecked(true);
        d.TC()->setCurrentWidget(page);
        d.show();
        controls::testing::keepScreenshot(&d, "admin/pargen-video-changed.png");
        d.MENUCOMMAND(windows::CMD_ELEGIR);
    }
    // The accepted values go into the look shared by the process, so a list built later takes them
    // without reading the store.
    const startup::DLVCONFDEFECTO& look = startup::listLook();
    EXPECT_EQ(look.COLORFONDO, startup::RGB(0, 128, 0));
    EXPECT_EQ(look.COLORTEXTO, startup::RGB(255, 255, 0));
    EXPECT_EQ(look.TIPOLETRA, "Courier New");
    EXPECT_TRUE(look.SINEGRITA);
    EXPECT_EQ(look.COLORTEXTOH, 0u);
    EXPECT_EQ(look.COLORFONDOH, 0u);
    EXPECT_EQ(look.ALTURALINEA, 18);
    EXPECT_TRUE(look.SIBUSCAARRIBA);
    // A list colour is stored as one decimal number, while the general background is stored by
    // components, so FONDO_RED holds just the 200.
    EXPECT_EQ(source->get("DLVCOLORFONDO"), std::to_string(startup::RGB(0, 128, 0)));
    EXPECT_EQ(source->get("FONDO_RED"), "200");
    startup::GPARGEN->LEER();
    VPARGEN again(nullptr);
    EXPECT_TRUE(box(again.video(), "CABECERABOTON")->isChecked());
    EXPECT_TRUE(qobject_cast<QRadioButton*>(again.video()->control("PBARRIBA"))->isChecked());
    EXPECT_EQ(again.video()->working().general, startup::RGB(200, 10, 10));

    // Defaults keep the dotted background and the themes box.
    dialogs.answerColor(gui::rgb(1, 2, 3));
    again.video()->BUTTONCLICK("CFONDOPUNTEADOS");
    box(again.video(), "XPVISUALES")->setChecked(true);
    again.video()->BUTTONCLICK("PORDEFECTO");
    // Set a few lines above and not saved, the dotted colour and the themes box survive the
    // defaults, while the header button and the list background go back.
    EXPECT_EQ(again.video()->working().dotted, startup::RGB(1, 2, 3));
    EXPECT_TRUE(box(again.video(), "XPVISUALES")->isChecked());
    EXPECT_FALSE(box(again.video(), "CABECERABOTON")->isChecked());
    EXPECT_EQ(again.video()->working().look.COLORFONDO, startup::RGB(255, 255, 255));
}

TEST_F(PargenDialog, InvoicesPageKeepsTypedDaysAndSavesItsLists) {
    _TFECHAS();                          // month names label the monthly periods
    // The days are packed two digits per period, so this text means 20, 21, 15 and 45.
    source->set("DIASIVA", "20211545");  // day 45 reads as 25
    // The number in the key is the position of the letter: 4 is D.
    source->set("DECLTERC_4", "Arrendamiento");
    source->set("FONDO_PTEPAGAR", "255");
    startup::GPARGEN->LEER();
    gui::ScriptedDialogs dialogs;
    {
        VPARGEN d(nullptr);
        d.SETUP(0, rt::Value(), rt::Value(), "");
        VPARGENFACTURAS* page = d.facturas();
        data::JTABLA& days = page->daysTable();
        ASSERT_EQ(days.RECCOUNT(), 4);
        days.GOTO(4);
        EXPECT_EQ(days.FIELDGET(rt::Value(2)).asInt(), 25);
        EXPECT_EQ(days.FIELDGET(rt::Value(1)).asString(), "TRIMESTRE4");
        // A colour other than 0 shows its sample on the page. The colour for collections is not
        // stored, so its sample stays hidden.
        EXPECT_TRUE(page->control("COLORFONDOPAGAR")->isVisibleTo(page));
        EXPECT_FALSE(page->control("COLORFONDOCOBRAR")->isVisibleTo(page));

        // A day typed, then any button of the page: the typed day stays.
        page->GRIDPONVALOR(rt::Symbol{"DLVIVA"}, 2, rt::Symbol{"DIA"}, 10.0);
        box(page, "RECNUEFECHA")->click();
        days.GOTO(2);
        EXPECT_EQ(days.FIELDGET(rt::Value(2)).asInt(), 10);
        // Changing to months makes the table longer but keeps the days by position: period 2 still
        // has the 10 typed for the quarter, and the new periods 5 to 12 get 25.
        qobject_cast<QRadioButton*>(page->control("MENSUAL"))->click();
        ASSERT_EQ(days.RECCOUNT(), 12);
        days.GOTO(2);
        EXPECT_EQ(days.FIELDGET(rt::Value(2)).asInt(), 10);
        days.GOTO(12);
        EXPECT_EQ(days.FIELDGET(rt::Value(2)).asInt(), 25);
        EXPECT_EQ(days.FIELDGET(rt::Value(1)).asString(), "MES12");
        // A 0 is kept as typed and stored as 00; it is not replaced by 25.
        page->GRIDPONVALOR(rt::Symbol{"DLVIVA"}, 12, rt::Symbol{"DIA"}, 0.0);

        // An emptied first caption is not stored as empty: after the accept the store holds
        // NO_DECLARABLE again.
        page->GRIDPONVALOR(rt::Symbol{"DLV"}, 1, rt::Symbol{"TEXTO"}, "");
        page->GRIDPONVALOR(rt::Symbol{"DLV"}, 3, rt::Symbol{"TEXTO"}, "Otra");
        // Removing a colour sets it to 0, which hides the sample at once and is what the store
        // receives.
        page->BUTTONCLICK("CFONDOPAGARQUITAR");
        EXPECT_FALSE(page->control("COLORFONDOPAGAR")->isVisibleTo(page));
        dialogs.answerColor(gui::rgb(0, 200, 0));
        page->BUTTONCLICK("CFONDOCOBRAR");
        EXPECT_TRUE(page->control("COLORFONDOCOBRAR")->isVisibleTo(page));
        days.GOTOP();
        d.TC()->setCurrentWidget(page);
        d.show();
        page->daysGrid()->REFRESH();
        page->declarationGrid()->REFRESH();
        controls::testing::keepScreenshot(&d, "admin/pargen-facturas-edited.png");
        d.MENUCOMMAND(windows::CMD_ELEGIR);
    }
    // Twelve periods of two digits: 20, the typed 10, 15, then 25 eight times (the corrected 45
    // and periods 5 to 11), and 00 for the last.
    EXPECT_EQ(source->get("DIASIVA"), "201015252525252525252500");
    EXPECT_EQ(source->get("RECNUEFECHA"), "S");
    EXPECT_EQ(source->get("DECLTERC_1"), "NO_DECLARABLE");
    EXPECT_EQ(source->get("DECLTERC_3"), "Otra");
    EXPECT_EQ(source->get("FONDO_PTEPAGAR"), "0");
    EXPECT_EQ(source->get("FONDO_PTECOBRAR"), std::to_string(startup::RGB(0, 200, 0)));
    startup::GPARGEN->LEER();
    VPARGEN again(nullptr);
    EXPECT_TRUE(qobject_cast<QRadioButton*>(again.facturas()->control("MENSUAL"))->isChecked());
    EXPECT_EQ(again.facturas()->daysTable().RECCOUNT(), 12);

    // "Valores por defecto" clears the three switches only.
    box(again.facturas(), "FACTNUEPAGOS")->setChecked(true);
    qobject_cast<QPushButton*>(again.facturas()->control("DEFECTO"))->click();
    EXPECT_FALSE(box(again.facturas(), "FACTNUEPAGOS")->isChecked());
    EXPECT_FALSE(box(again.facturas(), "RECNUEFECHA")->isChecked());
    // The colour is not one of the switches, so the defaults leave it alone.
    EXPECT_EQ(again.facturas()->COLORFONDOPTECOBRAR, startup::RGB(0, 200, 0));
}

TEST_F(PargenDialog, DeclarationComboOffersTheSetCaptions) {
    source->set("DECLTERC_4", "Arrendamiento");
    startup::GPARGEN->LEER();
    QComboBox combo;
    DECLTERCEROS key(2, &combo);
    // Letters without a caption are left out of the list, so C is missing between B and D.
    EXPECT_EQ(combo.count(), 3);  // A, B (defaults) and D
    // The first argument is the default by position, and 2 is B; it is the value until another is
    // given.
    EXPECT_EQ(key.CBLEEVALOR(), "B");
    // Lower case is accepted and turned into the letter of the list.
    key.CBPONVALOR("d");
    EXPECT_EQ(key.CBLEEVALOR(), "D");
    // C has no caption, so the value falls back to the default B, as a blank does below.
    key.CBPONVALOR("C");
    EXPECT_EQ(key.CBLEEVALOR(), "B");
    key.CBPONVALOR(" ");
    EXPECT_EQ(combo.currentData().toString(), "B");
    key.CBPONVALOR("K");
    // K is past the last letter with a caption, so the combo selects nothing. The key still
    // returns K, so a record with such a code does not lose it by being shown.
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(key.CBLEEVALOR(), "K");
}

TEST_F(PargenDialog, MarksEditorPaintsRowsInTheirColours) {
    // A mark is its text and its colour as a decimal number, separated by the byte B7. Marks A, C
    // and D are stored and B is left empty.
    source->set("MARCA_CLI_A", "Moroso\xB7" + std::to_string(startup::RGB(255, 180, 180)));
    source->set("MARCA_CLI_C", "Preferente\xB7" + std::to_string(startup::RGB(180, 230, 180)));
    source->set("MARCA_CLI_D",
                "Sin color\xB7"
                "0");
    startup::GPARGEN->LEER();
    gui::ScriptedDialogs dialogs;
    std::vector<LabelRow> rows = markRows(*startup::GPARGEN, "CLI");
    auto table = labelsTable(rows);
    VETIQUETAS editor(nullptr, *table, true, false, "MARCAS_DE Clientes");
    editor.SHOW();
    editor.show();
    // A row corresponds to a letter by position, so record 1 is A and record 4 is D.
    table->GOTO(1);
    // The column shows an X when the mark has a colour and nothing when it is 0, as for record 4
    // below.
    EXPECT_EQ(editor.COLUMNA(rt::Symbol{"COLOR"}).asString(), "X");
    table->GOTO(4);
    EXPECT_EQ(editor.COLUMNA(rt::Symbol{"COLOR"}).asString(), "");
    windows::RowColours colours;
    // The grid asks for the colours of the current record. A mark without a colour leaves the
    // background at 0, and so does not paint the row.
    editor.GRIDPREGUNTACOLOR(rt::Symbol{"DLV"}, false, colours);
    EXPECT_EQ(colours.TMPCOLORFONDO, 0u);
    table->GOTO(1);
    editor.GRIDPREGUNTACOLOR(rt::Symbol{"DLV"}, false, colours);
    EXPECT_EQ(colours.TMPCOLORFONDO, startup::RGB(255, 180, 180));
    dialogs.answerColor(gui::rgb(10, 20, 30));
    EXPECT_EQ(editor.CAMBIACOLOR().asNumber(), startup::RGB(10, 20, 30));
    table->GOTOP();
    editor.REFRESH(2);
    controls::testing::keepScreenshot(&editor, "admin/pargen-marks-editor.png");
    // A double click does not close it.
    editor.GRIDDOBLECLICK(rt::Symbol{"DLV"});
    EXPECT_TRUE(editor.isVisible());
}

TEST_F(PargenDialog, MarksAndLabelsChangeTheStoreAtOnceAndCancelGivesThemBack) {
    source->set("MARCA_EMI_A",
                "Urgente\xB7"
                "255");
    source->set("_G01",
                "Banco\xB7"
                "ES12");
    startup::GPARGEN->LEER();
    // The file chooser saves the general parameters at once, as start-up installs it.
    struct Forward : common::GeneralParameters {
        // These methods look up GPARGEN at each call instead of keeping a pointer, so they follow
        // the store if the global is replaced.
        std::string VALORCOMANDO(std::string_view k) const override {
            return startup::GPARGEN->VALORCOMANDO(k);
        }
        void ESCRIBIRCOMANDO(std::string_view k, std::string_view v) override {
            startup::GPARGEN->ESCRIBIRCOMANDO(k, v);
        }
        bool GRABAR() override {
            startup::GPARGEN->GRABAR();
            return true;
        }
    } forward;
    // The service keeps the address of a local object, so it must be removed before the test ends;
    // the last line does it.
    common::installGeneralParameters(&forward);
    gui::ScriptedDialogs dialogs;
    {
        VPARGEN d(nullptr);
        d.SETUP(0, rt::Value(), rt::Value(), "");
        // The callback is queued before the click, because the click opens the editor and does not
        // return until it is closed.
        whenModal<VETIQUETAS>([](VETIQUETAS* e) {
            // A mark whose text is emptied is removed from the list, so EMI A disappears.
            e->GRIDPONVALOR(rt::Symbol{"DLV"}, 1, rt::Symbol{"ETIQUETA"}, "");
            // The byte B7 separates the fields of a stored mark, so one typed inside a text is
            // replaced with a point; otherwise it would be read back as the end of the text.
            e->GRIDPONVALOR(rt::Symbol{"DLV"}, 2, rt::Symbol{"ETIQUETA"}, "Revisar\xB7ya");
            // Command 400 accepts the editor. Its changes go to GPARGEN at that moment, while the
            // parameter dialog is still open and nothing has reached the source.
            e->OTROS(400);
        });
        qobject_cast<QPushButton*>(d.etimar()->control("MEMITIDAS"))->click();
        ASSERT_EQ(startup::GPARGEN->MARCAS.size(), 2u);  // the treasury's X and EMI B
        EXPECT_EQ(startup::GPARGEN->MARCAS[1], (startup::Marca{"EMI", "B", "Revisar.ya", 0}));
        whenModal<VETIQUETAS>([](VETIQUETAS* e) {
            e->GRIDPONVALOR(rt::Symbol{"DLV"}, 1, rt::Symbol{"CONCEPTO"}, "ES99");
            e->OTROS(400);
        });
        qobject_cast<QPushButton*>(d.etimar()->control("ECFORMATOS"))->click();
        EXPECT_EQ(startup::GPARGEN->VALORCOMANDO("_G01"),
                  "Banco\xB7"
                  "ES99");
        whenModal<VETIQUETAS>([](VETIQUETAS* e) {
            e->GRIDPONVALOR(rt::Symbol{"DLV"}, 1, rt::Symbol{"ETIQUETA"}, "Sector");
            e->OTROS(401);  // cancelled: nothing changes
        });
        qobject_cast<QPushButton*>(d.etimar()->control("ECCLIENTES"))->click();
        EXPECT_EQ(startup::GPARGEN->VALORCOMANDO("EXTRA_CLI_0"), "");
        // One more change in memory, so that the cancel also has a user to take back.
        d.red()->MAS();
        dialogs.answerFile("C:\\Programas\\editor.exe");
        // The chooser remembers its folder in the general parameters and saves them, which carries
        // the pending marks, labels and user to the source too. The cancel therefore cannot rely
        // on the source still being untouched.
        d.otras()->GRIDCOMANDO();  // saves the store with the edits above
        EXPECT_EQ(source->saves, 1);
        // Cancelling puts back the values the dialog found when it opened and saves them, which is
        // the second save counted below.
        d.MENUCOMMAND(windows::CMD_CANCELAR);
    }
    EXPECT_EQ(source->saves, 2);
    EXPECT_EQ(source->get("MARCA_EMI_A"),
              "Urgente\xB7"
              "255");
    // A restored mark must overwrite and an added one must disappear: EMI A is back and EMI B has
    // no entry left.
    EXPECT_FALSE(source->has("MARCA_EMI_B"));
    EXPECT_EQ(source->get("_G01"),
              "Banco\xB7"
              "ES12");
    EXPECT_TRUE(source->get("SEGCOPDATOS").empty());
    // The chooser's folder is not part of what the cancel gives back, so it stays stored.
    EXPECT_EQ(source->get("DIRPARGENOTRAS"), "C:\\Programas\\");
    EXPECT_TRUE(startup::GPARGEN->AUSUARIOS.empty());
    common::installGeneralParameters(nullptr);
}

TEST_F(PargenDialog, AUserThisProgramCannotReadIsShownAndKeptAsStored) {
    // The record has a first field that can be shown as a name and a rest in a format the program
    // does not understand.
    const std::string foreign =
        "PEPE\xB7"
        "formato de otra versi\xF3n";
    // Enciphered with the same key as the program's own users, so the list deciphers well and only
    // the record inside it is unreadable.
    source->set("SEGCOPDATOS", ENCRIPTA(foreign, ROTULODLL()));
    startup::GPARGEN->LEER();
    gui::ScriptedDialogs dialogs;
    {
        VPARGEN d(nullptr);
        d.SETUP(0, rt::Value(), rt::Value(), "");
        VPARGENRED* page = d.red();
        page->table().GOTO(1);
        EXPECT_EQ(page->COLUMNA(rt::Symbol{"CNOMBRE"}).asString(), "PEPE");
        // The cell refuses editing, and a value handed over directly is ignored as well, because
        // rewriting the record would lose the part that was not understood.
        EXPECT_EQ(page->GRIDSIEDITAMOS(rt::Symbol{"DLV"}, 1, rt::Symbol{"CNOMBRE"}), false);
        page->GRIDPONVALOR(rt::Symbol{"DLV"}, 1, rt::Symbol{"CNOMBRE"}, "OTRO");
        // No password window opens for such a user; the empty value tells the grid that there is
        // nothing to store.
        EXPECT_TRUE(page->ELIGECLAVE().isNil());
        // The unreadable user counts as one, so the new one is named USUARIO2.
        page->MAS();
        d.MENUCOMMAND(windows::CMD_ELEGIR);
    }
    const std::string stored = DESENCRIPTA(source->get("SEGCOPDATOS"), ROTULODLL());
    // Users are joined by a vertical bar and their fields by the byte B7. The foreign text must
    // come first and unchanged, with the new user after it.
    EXPECT_TRUE(stored.starts_with(foreign + "|USUARIO2\xB7")) << stored;
}

}  // namespace
}  // namespace admin
