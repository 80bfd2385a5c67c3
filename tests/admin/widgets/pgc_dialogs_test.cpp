// The chart-of-accounts windows offscreen: the adaptation dialog, the account lookup and the
// import of definitions, each kept as a screenshot.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include "admin/widgets/pgc_adaptation_dialog.h"
#include "tests/admin/pgc_test_support.h"
#include "windows/jgride.h"
#include "windows/listview.h"

namespace admin::testing {
namespace {

void keepScreenshot(QWidget* w, const std::string& name) {
    EXPECT_TRUE(w->grab().save(QString::fromStdString((testOutput() / name).string())));
}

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

        d.GRIDPONVALOR(rt::Symbol{"DLVEQUIVALENCIAS"}, 1, rt::Value(rt::Symbol{"DESTINO"}),
                       rt::Value("4709"));
        EXPECT_EQ(d.LISTASINEQUIVALENCIA->topLevelItemCount(), 0);
        EXPECT_EQ(GDIGITOSCUENTA, 6);
        d.MENUCOMMAND(2);  // accept
        EXPECT_EQ(general_.values["PGC2007"],
                  "C\xB7"
                  "E47,4709");
    }
    EXPECT_EQ(GDIGITOSCUENTA, 7);
}

}  // namespace
}  // namespace admin::testing
