// The companies window and the new-company dialog offscreen, with the installation's Spanish
// texts: five companies (one historic, one without parameters), the four texts beside the
// number, the accept checks, and the reorder dialog as the window opens it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "admin/widgets/companies_window.h"
#include "common/dialog_result.h"
#include "common/files.h"
#include "common/services.h"
#include "platform/gui/widgets/text.h"
#include "printing/page_orders.h"
#include "printing/preview_launcher.h"
#include "printing/widgets/qt_printing.h"
#include "startup/clll.h"
#include "startup/pargen.h"
#include "startup/widgets/window_translation.h"
#include "tests/admin/companies_support.h"
#include "tests/controls/controls_test_support.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "windows/commands.h"
#include "windows/widgets/reorder.h"

namespace admin {
namespace {

namespace fs = std::filesystem;
using windows::UMSLE;

// Each test gets the base fixture's installation plus the Spanish texts from the source tree. The
// tests build rows and folders separately, because a company may have a row without parameters or
// a folder without a row, and the window and its dialogs treat these cases differently.
class CompaniesWindow : public testing::CompaniesTest {
  protected:
    void SetUp() override {
        CompaniesTest::SetUp();
        const char* source = std::getenv("SUITE_SOURCE_DIR");
        // Without the environment variable the texts are looked for under the current directory,
        // so the program must then be started from the source root.
        texts_ =
            std::make_unique<startup::CLLL>(std::string(source ? source : ".") + "/resources/");
        // The translator and the window texts receive a plain pointer; the fixture stays the
        // owner.
        common::installTranslator(texts_.get());
        startup::setWindowTexts(texts_.get());
        holdInstallation();
        fs::create_directories(controls::testing::screenshotPath("admin"));
    }
    void TearDown() override {
        // The base teardown runs while the texts still exist. Resetting them first would leave the
        // pointers given out in SetUp dangling during that teardown.
        CompaniesTest::TearDown();
        texts_.reset();
    }
    void fiveCompanies() {
        // Names are written as single bytes in code page 1252, the encoding the outside reader is
        // told to use further down.
        addRow(1, "Empresa de demostraci\xF3n", "E");
        // The name of the person is split into two literals because a hexadecimal escape takes
        // every hex digit after it: "\xED" followed directly by "a" would be read as one longer
        // escape.
        addFolder(1, "Demostraciones del Sur, S.L.", true,
                  "Ana Garc\xED"
                  "a");
        addRow(2, "Comercial del Norte", "P");
        addFolder(2, "Comercial del Norte, S.A.", false, "Luis P\xE9rez");
        addRow(3, "Talleres Sur (hist\xF3rica)", "", true);
        addFolder(3, "Talleres Sur, S.C.", false, "Marta Ruiz");
        addRow(4, "Sin par\xE1metros", "");
        // Company 4 gets an empty folder, so it is listed but has no parameters to read.
        fs::create_directories(companyDir(4));
        // Number 7 leaves a gap after 4, so from here on the record number (5) and the company
        // number differ.
        addRow(7, "Distribuciones Levante", "E");
        addFolder(7, "Distribuciones Levante, S.L.", true, "Jorge Mart\xEDn");
    }
    static void save(QWidget* w, const std::string& name) {
        controls::testing::keepScreenshot(w, "admin/" + name);
    }
    std::unique_ptr<startup::CLLL> texts_;
};

TEST_F(CompaniesWindow, ShowsTheComputedColumns) {
    fiveCompanies();
    data::FEMPRESAS list;
    VEMPRESAS w(nullptr, &list);
    w.SETUPEMPRESAS();
    w.SHOW();
    // GOTO takes a record number. The first four rows were added in company order, so record 4 is
    // company 4, whose folder has no parameters, and the column says so instead of showing a name.
    list.GOTO(4);
    EXPECT_EQ(w.COLUMNA(rt::Value(rt::Symbol{"EMPRESA"})).asString(), "Sin datos");
    list.GOTO(3);
    EXPECT_EQ(w.COLUMNA(rt::Value(rt::Symbol{"MONEDA"})).asString(), "Pesetas");
    list.GOTOP();
    w.REFRESH(0);
    save(&w, "vempresas.png");
    w.close();
}

TEST_F(CompaniesWindow, PrintsThroughTheReportEngineWithoutTheReportDialog) {
    fiveCompanies();
    GTMP = GRAIZ + "tmp\\";
    std::vector<std::string> pages;
    // The launcher stands in for the preview. It places the pages one by one, counting from 1, and
    // keeps the text of each for the checks below.
    printing::setPreviewLauncher([&](const printing::PreviewRequest& r) {
        for (int64_t p = 1; p <= r.pages->LASTREC(); ++p) {
            printing::COLOCAHOJA(*r.pages, p, r.builder, nullptr, false);
            pages.push_back(r.pages->FIELDGET("HOJA").asString());
        }
    });
    data::FEMPRESAS list;
    VEMPRESAS w(nullptr, &list);
    w.SETUPEMPRESAS();
    w.IMPRIME();
    // The launcher captures a local vector by reference, so it is removed before that vector goes
    // out of scope.
    printing::setPreviewLauncher({});
    ASSERT_EQ(pages.size(), 1u);
    for (const char* name :
         {"Listado de empresas", "Comercial del Norte", "Distribuciones Levante"})
        EXPECT_NE(pages[0].find(name), std::string::npos) << name;
    const std::vector<QImage> images = printing::previewImages(pages, 100, 2100, 2970);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_TRUE(images[0].save(QString::fromStdString(
        controls::testing::screenshotPath("admin/listado-empresas.png").string())));
    w.close();
}

TEST_F(CompaniesWindow, RecoveryEndsTheWindowOnceTheOptionIsOver) {
    fiveCompanies();
    // Company 9 has a folder but no row in the list, which makes it a candidate for recovery. The
    // other folders belong to listed companies.
    addFolder(9, "Recuperable, S.L.", false);
    data::FEMPRESAS list;
    VEMPRESAS w(nullptr, &list);
    w.SETUPEMPRESAS();
    w.SHOW();
    // The answers are queued before the command, in the order the dialogs ask: first which company
    // to recover, then the name it will have in the list.
    dialogs_.answerPick({1});
    dialogs_.answerValue("Recuperada");
    w.MENUCOMMAND(5008);
    // The command itself closes both the window and the company list, which is why this test has
    // no closing call of its own.
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(list.USED());
    // The row takes the name answered in the dialog, "Recuperada", and not the one stored in the
    // folder.
    EXPECT_EQ(rows().back(), (Row{9, "Recuperada", "P", false}));
}

TEST_F(CompaniesWindow, HistoricToggleFromTheGrid) {
    fiveCompanies();
    data::FEMPRESAS list;
    VEMPRESAS w(nullptr, &list);
    w.SETUPEMPRESAS();
    list.GOTO(2);
    w.GRIDPONVALOR(rt::Symbol{"ODCDLV"}, 2, rt::Value(rt::Symbol{"HISTORICO"}), rt::Value(true));
    EXPECT_TRUE(list.get("HISTORICO").asLogical());
    // Without exclusive use of the installation the same edit is ignored, and the flag stays true
    // from the first call.
    startup::GRED->LEXCLUSIVOTOTAL = false;
    w.GRIDPONVALOR(rt::Symbol{"ODCDLV"}, 2, rt::Value(rt::Symbol{"HISTORICO"}), rt::Value(false));
    EXPECT_TRUE(list.get("HISTORICO").asLogical());
    w.close();
}

TEST_F(CompaniesWindow, NumberDialogShowsEachStateText) {
    addRow(1, "Empresa de demostraci\xF3n");
    addRow(2, "Comercial del Norte");
    // Company 3 has a folder and no row, which is the trace a deleted company leaves.
    fs::create_directories(companyDir(3));
    data::FEMPRESAS list;
    VNEMPRESAS d(nullptr);
    d.SETUP(101, rt::Value(), rt::Value(), "");
    d.SETUP2(list, "Comercial del Norte - 1");
    d.show();
    // Rows 1 and 2 are taken, so 3 is proposed even though a folder for it is on disk; the first
    // case below shows the text that warns about it.
    EXPECT_EQ(d.numero()->TEXTVALUE(), "3");
    // The edit pads its value with blanks, so they are removed before comparing.
    EXPECT_EQ(rt::rTrim(d.nombre()->TEXTVALUE()), "Comercial del Norte - 1");
    struct Case {
        const char* typed;
        const char* text;
        const char* shot;
    };
    // The text depends on what exists for the number: a folder without a row, a row (whose name is
    // shown), neither of them, or a number beyond the range.
    const Case cases[] = {
        {"3", "N\xFAmero de una empresa borrada anteriormente", "vnempresas-borrada.png"},
        {"2", "Comercial del Norte", "vnempresas-ocupado.png"},
        {"5", "N\xFAmero libre", "vnempresas-libre.png"},
        {"951", "El n\xFAmero ha de estar entre 1 y 950", "vnempresas-rango.png"},
    };
    for (const Case& c : cases) {
        d.numero()->TEXTVALUE(c.typed);
        d.PONTEXTONUMERO();
        EXPECT_EQ(gui::fromQt(d.textoNumero()->text()), c.text);
        save(&d, c.shot);
    }
    d.close();
}

TEST_F(CompaniesWindow, NumberDialogAcceptsOnlyAFreeNumberWithAName) {
    addRow(1, "Uno");
    fs::create_directories(companyDir(3));
    data::FEMPRESAS list;
    struct Case {
        const char* number;
        const char* name;
        bool accepted;
        const char* error;
    };
    // The range includes 950, but that number is reserved for the test company, so 949 is the
    // highest accepted here. Number 3 is refused because of its folder alone, as it has no row. A
    // name made of blanks counts as missing.
    const Case cases[] = {
        {"951", "Nueva", false, "El n\xFAmero ha de estar entre 1 y 950"},
        {"3", "Nueva", false, "Ese n\xFAmero de empresa ya est\xE1 ocupado."},
        {"950", "Nueva", false, "El n\xFAmero 950 es el de la empresa de pruebas."},
        {"949", "   ", false, "No se ha indicado el nombre de la empresa."},
        {"949", "Nueva", true, nullptr},
    };
    for (const Case& c : cases) {
        // New scripted dialogs for each case, so the error list compared below holds just the
        // message of this case.
        gui::ScriptedDialogs scripted;
        // The result is global and would otherwise carry over from the case before.
        GR_LIMPIA();
        VNEMPRESAS d(nullptr, &list);
        d.numero()->TEXTVALUE(c.number);
        d.nombre()->TEXTVALUE(c.name);
        EXPECT_EQ(d.CONTROLERRORES(), c.accepted) << c.number;
        if (c.accepted) {
            // The dialog hands over its result through GR_DATOS: the number at position 1 and the
            // name at position 2.
            d._GRABADATOS();
            EXPECT_EQ(GR_DATOS[1].asInt(), 949);
            EXPECT_EQ(GR_DATOS[2].asString(), "Nueva");
        } else {
            EXPECT_EQ(scripted.boxTexts(gui::BoxKind::Error), (std::vector<std::string>{c.error}));
        }
    }
}

TEST_F(CompaniesWindow, EnterInTheNumberAccepts) {
    addRow(1, "Uno");
    data::FEMPRESAS list;
    GR_LIMPIA();
    VNEMPRESAS d(nullptr, &list);
    d.SHOW();
    d.LAPRIMERAVEZ();
    d.nombre()->TEXTVALUE("Nueva");
    d.PULSADOENTER(d.nombre());
    EXPECT_FALSE(GR_CONDATOS());  // Enter in the name goes on to the number
    d.PULSADOENTER(d.numero());
    ASSERT_TRUE(GR_CONDATOS());
    // No number was typed: 2 is the one the dialog proposed, since 1 is taken.
    EXPECT_EQ(GR_DATOS[1].asInt(), 2);
    EXPECT_EQ(GR_DATOS[2].asString(), "Nueva");
    EXPECT_FALSE(d.isVisible());
}

// "Nuevo" as a person uses it: the name edit has the focus, the person clicks somewhere in its
// empty part, types the name and presses Enter twice. The company list on disk, read by an
// outside reader, holds the name as typed, left-aligned.
TEST_F(CompaniesWindow, TypingANewCompanysNameStoresItAsTyped) {
    fixtures::makeEveryTable(GRAIZ + "base\\");
    fixtures::makeEveryTable(GRAIZ + "Modelos\\");
    data::FEMPRESAS list;
    VEMPRESAS w(nullptr, &list);
    w.SETUPEMPRESAS();
    w.SHOW();
    const double places[] = {0.2, 0.5, 0.9};
    for (double at : places) {
        // A failed ASSERT inside the callback leaves the callback and not the test, so this flag
        // tells the test whether the typing got to its end.
        bool typed = false;
        // The callback is queued before EDITA because EDITA does not return while its dialog is
        // open; the timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* d = dynamic_cast<VNEMPRESAS*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            // Lets pending show and layout events run, so that the width used for the click is the
            // final one.
            QApplication::processEvents();
            UMSLE* name = d->nombre();
            name->setFocus();
            // The click falls at a fraction of the edit's width, at half its height. Wherever it
            // lands, the typed name must still start at the left.
            const QPoint point(static_cast<int>(name->width() * at), name->height() / 2);
            QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, point);
            QTest::keyClicks(name, "Prueba Cinco SL");
            if (at == places[0]) save(d, "vnempresas-tecleada.png");
            QTest::keyClick(name, Qt::Key_Return);
            QTest::keyClick(d->numero(), Qt::Key_Return);
            typed = true;
            // A dialog that refused the input would keep EDITA waiting for ever, so it is reported
            // and closed here.
            if (d->isVisible()) {
                ADD_FAILURE() << "the dialog refused what was typed";
                d->close();
            }
        });
        w.EDITA(0);
        ASSERT_TRUE(typed);
    }
    // The list is closed before the other process opens the same table.
    list.CLOSE();
    // The Python program prints the repr of each name, so the quotes make any leading blank
    // visible. The three identical lines correspond to the three click positions.
    const auto result = dbf::testing::python(root_,
                                             "from dbfread import DBF\n"
                                             "for r in DBF('" +
                                                 (root_ / "Comun" / "Empresas.dbf").string() +
                                                 "', encoding='cp1252'):\n"
                                                 "    print(repr(r['NOMBRE']))\n");
    EXPECT_EQ(result.output,
              "'Prueba Cinco SL'\n"
              "'Prueba Cinco SL'\n"
              "'Prueba Cinco SL'\n");
}

TEST_F(CompaniesWindow, ReorderDialogAsTheWindowOpensIt) {
    fiveCompanies();
    data::FEMPRESAS list;
    VEMPRESAS w(nullptr, &list);
    w.SETUPEMPRESAS();
    // The dialog is grabbed while it is up, then left without a choice.
    QTimer::singleShot(0, [] {
        // The reorder dialog is searched among the visible top-level windows, because the callback
        // has no other handle on it. Cancelling it lets OTROS return.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<windows::VORDENAR*>(top); d && d->isVisible()) {
                EXPECT_EQ(gui::fromQt(d->windowTitle()), "Reordenaci\xF3n de empresas");
                controls::testing::keepScreenshot(d, "admin/vordenar-empresas.png");
                d->MENUCOMMAND(windows::CMD_CANCELAR);
            }
    });
    w.OTROS(7);
    list.GOTOP();
    // Leaving the dialog without a choice keeps the list in its order, so company 1 is still
    // first.
    EXPECT_EQ(list.get("NUMERO").asInt(), 1);
    w.close();
}

}  // namespace
}  // namespace admin
