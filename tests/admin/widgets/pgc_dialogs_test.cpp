// The chart-of-accounts windows offscreen: the adaptation dialog, the account lookup and the
// import of definitions, each kept as a screenshot.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include "admin/widgets/import_definitions.h"
#include "admin/widgets/pgc_adaptation.h"
#include "admin/widgets/pgc_lookup.h"
#include "admin/widgets/pgc_menu.h"
#include "tests/admin/pgc_test_support.h"
#include "windows/widgets/grid.h"
#include "windows/widgets/listview.h"

namespace admin::testing {
namespace {

// QWidget::grab paints the widget into a pixmap, and save picks the image format from the suffix
// of the name, so callers must pass one such as ".png". A failed save is reported as a failure but
// lets the test go on.
void keepScreenshot(QWidget* w, const std::string& name) {
    EXPECT_TRUE(w->grab().save(QString::fromStdString((testOutput() / name).string())));
}

// The plan choice drives the whole dialog: SETUP2 fills the list with the one account that has no
// equivalent, 470001, and accepting stores the pair "47,4709" under the key of the new plan.
TEST_F(PlanTest, AdaptationDialogListsTheAccountsWithoutEquivalent) {
    companyFollowingTheOldPlan();
    CLPGC pgc;
    const std::optional<PlanChoice> choice = pgc.ELIGEUNOCONVERSION(nullptr);
    ASSERT_TRUE(choice);
    {
        VCAMBIOPGC d(nullptr);
        d.SETUP(0, rt::Value(), rt::Value(), "");
        d.SETUP2(*choice, &pgc);
        d.show();
        EXPECT_EQ(d.OLISTAEMPRESAS->count(), 1);
        EXPECT_EQ(d.OLISTAEMPRESAS->currentText().toStdString(), "Empresa uno");
        ASSERT_EQ(d.LISTASINEQUIVALENCIA->topLevelItemCount(), 1);
        EXPECT_EQ(d.LISTASINEQUIVALENCIA->value(1, 1), "470001");
        EXPECT_EQ(d.windowTitle().toStdString(), "PGC_ADAPTACION");
        keepScreenshot(&d, "vcambiopgc.png");

        // Giving the listed account a DESTINO takes it off the list at once, so the count drops
        // from 1 to 0 before anything is accepted.
        d.GRIDPONVALOR(rt::Symbol{"DLVEQUIVALENCIAS"}, 1, rt::Value(rt::Symbol{"DESTINO"}),
                       rt::Value("4709"));
        EXPECT_EQ(d.LISTASINEQUIVALENCIA->topLevelItemCount(), 0);
        EXPECT_EQ(GDIGITOSCUENTA, 6);
        d.MENUCOMMAND(2);  // accept
        // The literal is split because a hex escape swallows every hex digit that follows it:
        // written in one piece, the E, 4 and 7 would become part of the \xB7 escape.
        EXPECT_EQ(general_.values["PGC2007"],
                  "C\xB7"
                  "E47,4709");
    }
    // The digit count is process-wide. It reads 6 while the dialog is open and must be back at 7
    // once the dialog has been accepted and destroyed, hence the inner block.
    EXPECT_EQ(GDIGITOSCUENTA, 7);
}

}  // namespace
}  // namespace admin::testing

namespace admin::testing {
namespace {

// The lookup shows the closest group that the plan describes: 4300001 gives 430, while 4999 has no
// nearer group and falls back to 4. With no group at all, as for 99, the label repeats the typed
// code and the text says NO_ENCONTRADA.
TEST_F(PlanTest, LookupShowsTheGroupOfASubaccount) {
    writeDemoPlans();
    openCompany("PGC1990");
    VPGC d(nullptr);
    d.SETUP("4300001");
    d.show();
    EXPECT_EQ(d.NOMBRE->text().toStdString(), "430. Clientes");
    EXPECT_NE(d.TEXTO->toPlainText().toStdString().find("compradores"), std::string::npos);
    keepScreenshot(&d, "vpgc.png");

    struct Case {
        const char* typed;
        const char* label;
        const char* textStart;
    };
    for (const Case& c :
         {Case{"4999", "4. ACREEDORES Y DEUDORES", "Cuentas"}, Case{"99", "99", "NO_ENCONTRADA"},
          Case{"   ", "", ""}, Case{"5720001", "572. Bancos", "Saldos"}}) {
        SCOPED_TRACE(c.typed);
        d.CUENTA->setText(c.typed);
        qobject_cast<QPushButton*>(d.control("BUSCAR"))->click();
        EXPECT_EQ(d.NOMBRE->text().toStdString(), c.label);
        EXPECT_TRUE(d.TEXTO->toPlainText().toStdString().starts_with(c.textStart));
        // The search leaves the typed code selected, even one made of blanks, so the next
        // keystrokes replace it.
        EXPECT_TRUE(d.CUENTA->hasSelectedText() || std::string(c.typed).empty());
    }
}

// A plan with its own folder uses the table found there. For SINPLAN, which has none, the pgc1990
// table serves until local\pgc.dbf exists, and from then on the local one wins.
TEST_F(PlanTest, LookupFallsBackToTheLocalTable) {
    writeDemoPlans();
    openCompany("SINPLAN");
    EXPECT_TRUE(explanatoryTable("SINPLAN").ends_with("pgcs\\pgc1990\\pgc.dbf"));
    fs::create_directories(root_ / "local");
    fs::copy_file(root_ / "modelos" / "estandar" / "pgcs" / "pgc1990" / "pgc.dbf",
                  root_ / "local" / "pgc.dbf");
    // The .fpt file holds the memo fields of the .dbf, so the two are copied together.
    fs::copy_file(root_ / "modelos" / "estandar" / "pgcs" / "pgc1990" / "pgc.fpt",
                  root_ / "local" / "pgc.fpt");
    EXPECT_EQ(explanatoryTable("SINPLAN"), GRAIZ + "local\\pgc.dbf");
    EXPECT_EQ(explanatoryTable("PGC1990"), GRAIZ + "modelos\\estandar\\pgcs\\PGC1990\\pgc.dbf");
}

}  // namespace
}  // namespace admin::testing

namespace admin::testing {
namespace {

TEST_F(PlanTest, ImportDialogTicksRowsAndImportsThem) {
    writeDemoPlans();
    openCompany("PGC1990");
    fs::create_directories(root_ / "base");
    const data::TableDef* def = data::findTableByNumber(15);
    data::createTableFile(*def, GRAIZ + "base\\Tiporef");
    {
        // The block closes the source table, with its three rows written, before the dialog opens
        // the same file.
        data::JTABLE source(*def, GRAIZ + "base\\Tiporef");
        for (const char* name :
             {"Proveedores de servicios", "Clientes de exportaci\xF3n", "Obras"}) {
            source.APPEND();
            source.put("TIPO", rt::Value("A"));
            source.put("TEXTO", rt::Value(name));
        }
    }
    VIMPORTA d(nullptr);
    d.SETUP(0, rt::Value(), rt::Value(), "");
    // The last argument matches the TIPO given to the source rows, and 15 is the number of the
    // table they are imported into.
    d.SETUP2("Tipos de referencia", 15, "A");
    d.show();
    EXPECT_EQ(d.LV->topLevelItemCount(), 0);
    EXPECT_FALSE(d.control("BASE")->isHidden());
    EXPECT_TRUE(d.control("MODBASE")->isHidden());

    qobject_cast<QPushButton*>(d.control("BASE"))->click();
    // Rows come sorted by text, not in the order they were appended: Clientes, Obras, Proveedores.
    // value counts rows from 1 and topLevelItem from 0, so value(1, 1) and topLevelItem(0) are the
    // same row.
    ASSERT_EQ(d.LV->topLevelItemCount(), 3);
    EXPECT_EQ(d.LV->value(1, 1), "Clientes de exportaci\xF3n");
    EXPECT_EQ(d.LV->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(d.IMPORTARDESDE->text().toStdString(), "EMPRESA_BASE");
    qobject_cast<QPushButton*>(d.control("TODO"))->click();
    EXPECT_EQ(d.LV->topLevelItem(2)->checkState(0), Qt::Checked);
    // Index 1 is Obras, the only row left out of the import.
    d.LV->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    keepScreenshot(&d, "vimporta.png");
    d.MENUCOMMAND(2);
    data::JTABLE& t = table(15);
    t.SETORDER(0);
    std::vector<std::string> imported;
    for (t.GOTOP(); !t.EOF_(); t.SKIP())
        imported.push_back(std::to_string(t.get("NUMERO").asInt()) + " " +
                           rt::rTrim(t.get("TEXTO").asString()));
    // Imported rows are numbered in list order without a gap for the unticked one, so Proveedores,
    // third in the list, gets 2.
    EXPECT_EQ(imported, (std::vector<std::string>{"1 Clientes de exportaci\xF3n",
                                                  "2 Proveedores de servicios"}));

    VIMPORTA reports(nullptr);
    reports.SETUP(0, rt::Value(), rt::Value(), "");
    reports.SETUP2("Informes", 19, "");
    // isHidden reports an explicit hide, so it can be asked of buttons in a window that is never
    // shown; isVisible would be false for both.
    EXPECT_TRUE(reports.control("BASE")->isHidden());
    EXPECT_FALSE(reports.control("MODCOMUN")->isHidden());
}

}  // namespace
}  // namespace admin::testing

namespace admin::testing {
namespace {

TEST_F(PlanTest, PopupOfPlansOnlyWhenThereArePlans) {
    CLPGC pgc;
    QWidget owner;
    EXPECT_FALSE(ELIGEUNOMENU(pgc, &owner, 100, false));
    EXPECT_TRUE(dialogs_.calls("popup").empty());
    // The no-chart item alone is still a menu.
    EXPECT_TRUE(ELIGEUNOMENU(pgc, &owner, 100, true));
    writeDemoPlans();
    EXPECT_TRUE(ELIGEUNOMENU(pgc, &owner, 100, false));
    // The count adds up over the test: one popup for the no-chart item alone and one for the
    // plans, none for the first call, which had nothing to offer.
    EXPECT_EQ(dialogs_.calls("popup").size(), 2u);
}

}  // namespace
}  // namespace admin::testing
