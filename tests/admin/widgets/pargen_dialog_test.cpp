// The general-parameter dialog offscreen: every page filled once from the store, the defaults
// button, a round trip through accept, the read-only user's refusal and the screenshots.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <filesystem>
#include <memory>

#include "admin/widgets/pargen_dialog.h"
#include "platform/gui/dialog_service.h"
#include "tests/controls/controls_test_support.h"
#include "tests/startup/parameter_test_support.h"
#include "windows/commands.h"
#include "windows/jgride.h"

namespace admin {
namespace {

using startup::MemoryParameterSource;

class PargenDialog : public startup::CleanGlobalsTest {
  protected:
    void SetUp() override {
        CleanGlobalsTest::SetUp();
        source = std::make_shared<MemoryParameterSource>();
        source->set("SIAUTOASIENTO", "S");
        source->set("AJIMPANCHO", "120");
        source->set("ADVBANCOSENEXTRAS", "N");
        startup::GPARGEN = std::make_unique<startup::RPARGEN>(source);
        startup::GPARGEN->LEER();
    }
    void TearDown() override {
        startup::GPARGEN.reset();
        startup::GRED.reset();
        CleanGlobalsTest::TearDown();
    }
    static QCheckBox* box(VPARGENPAGE* page, const char* name) {
        return qobject_cast<QCheckBox*>(page->control(name));
    }
    static QLineEdit* edit(VPARGENPAGE* page, const char* name) {
        return qobject_cast<QLineEdit*>(page->control(name));
    }
    std::shared_ptr<MemoryParameterSource> source;
};

TEST_F(PargenDialog, OpensFilledOnTheGeneralTab) {
    VPARGEN d(nullptr);
    ASSERT_EQ(d.TC()->count(), 6);
    EXPECT_EQ(d.TC()->currentWidget(), d.base());
    EXPECT_TRUE(box(d.base(), "SIAUTOASIENTO")->isChecked());
    EXPECT_EQ(edit(d.base(), "AJIMPANCHO")->text(), "120");
    EXPECT_EQ(edit(d.base(), "AJIMPALTO")->text(), "");  // 0 shows blank
    EXPECT_TRUE(box(d.mas(), "SIFACTURACION")->isChecked());
    EXPECT_FALSE(box(d.advierte(), "BANCOSENEXTRAS")->isChecked());
    EXPECT_TRUE(box(d.advierte(), "STOCKNEGATIVO")->isChecked());

    EXPECT_EQ(d.moneda()->values().texts.at("CAMBIO02"), "166.386");
    EXPECT_EQ(qobject_cast<QLineEdit*>(d.cs()->control("DIARIAS"))->text(), "3");
    const char* names[] = {"pargen-general.png",  "pargen-mas.png", "pargen-moneda.png",
                           "pargen-advierte.png", "pargen-cs.png",  "pargen-otras.png"};
    std::filesystem::create_directories(controls::testing::screenshotPath("admin"));
    for (int i = 0; i < 5; ++i) {
        d.TC()->setCurrentIndex(i);
        controls::testing::keepScreenshot(&d, std::string("admin/") + names[i]);
    }
}

TEST_F(PargenDialog, DefaultsButtonOnlyResetsTheControls) {
    VPARGEN d(nullptr);
    box(d.base(), "SIMINUSCULAS")->setChecked(true);
    qobject_cast<QPushButton*>(d.base()->control("DEFECTO"))->click();
    EXPECT_FALSE(box(d.base(), "SIAUTOASIENTO")->isChecked());
    EXPECT_TRUE(box(d.base(), "SIMINUSCULAS")->isChecked());
    EXPECT_EQ(edit(d.base(), "AJIMPANCHO")->text(), "");
    qobject_cast<QPushButton*>(d.advierte()->control("DEFECTO"))->click();
    EXPECT_TRUE(box(d.advierte(), "BANCOSENEXTRAS")->isChecked());
    EXPECT_EQ(source->saves, 0);
    EXPECT_TRUE(startup::GPARGEN->SIAUTOASIENTO);
}

TEST_F(PargenDialog, AcceptSavesAndAReopenedDialogShowsTheChanges) {
    {
        VPARGEN d(nullptr);
        d.SETUP(0, rt::Value(), rt::Value(), "");
        box(d.base(), "SIGLO")->setChecked(true);
        edit(d.base(), "AJIMPALTO")->setText("35");
        box(d.mas(), "IATESORERIA")->setChecked(true);
        box(d.advierte(), "BANCOSENEXTRAS")->setChecked(true);
        d.MENUCOMMAND(windows::CMD_ELEGIR);
    }
    EXPECT_EQ(source->saves, 1);
    EXPECT_TRUE(rt::settings().century);
    EXPECT_EQ(startup::GAJUSTEIMPRESIONALTO, 35);
    startup::GPARGEN->LEER();
    VPARGEN again(nullptr);
    EXPECT_TRUE(box(again.base(), "SIGLO")->isChecked());
    EXPECT_EQ(edit(again.base(), "AJIMPALTO")->text(), "35");
    EXPECT_EQ(edit(again.base(), "AJIMPANCHO")->text(), "120");
    EXPECT_TRUE(box(again.mas(), "IATESORERIA")->isChecked());
    EXPECT_TRUE(box(again.advierte(), "BANCOSENEXTRAS")->isChecked());
}

TEST_F(PargenDialog, BlankCurrencyNameBringsItsPageToTheFront) {
    gui::ScriptedDialogs dialogs;
    VPARGEN d(nullptr);
    d.SETUP(0, rt::Value(), rt::Value(), "");
    d.show();
    edit(d.moneda(), "MONEDA0")->setText("  ");
    edit(d.moneda(), "MONEDA2")->setText("");
    d.TC()->setCurrentIndex(0);
    d.MENUCOMMAND(windows::CMD_ELEGIR);
    EXPECT_EQ(source->saves, 0);
    EXPECT_EQ(d.TC()->currentWidget(), d.moneda());
    ASSERT_EQ(dialogs.calls().size(), 1u);  // only the first name's message
    EXPECT_NE(dialogs.calls()[0].text.find("NO_SE_HA_INDICADO_NOMBRE_MONEDA_SIN_DECIMALES"),
              std::string::npos);
}

TEST_F(PargenDialog, OtherApplicationsKeepFiftyRowsThroughAccept) {
    source->set("OTRAS_1",
                "Calculadora\xB7"
                "C:\\calc.exe");
    source->set("OTRAS_3",
                "Notas\xB7"
                "C:\\notas.exe");
    startup::GPARGEN->LEER();
    gui::ScriptedDialogs dialogs;
    {
        VPARGEN d(nullptr);
        d.SETUP(0, rt::Value(), rt::Value(), "");
        VPARGENOTRAS* page = d.otras();
        ASSERT_EQ(page->table().RECCOUNT(), 50);
        // A command comes only from the file chooser; a cancelled chooser changes nothing.
        EXPECT_TRUE(page->GRIDCOMANDO().isNil());
        dialogs.answerFile("C:\\Programas\\editor.exe");
        const rt::Value chosen = page->GRIDCOMANDO();
        EXPECT_EQ(chosen.asString(), "C:\\Programas\\editor.exe");
        page->GRIDPONVALOR(rt::Symbol{"DLV"}, 2, rt::Symbol{"COMANDO"}, chosen);
        page->GRIDPONVALOR(rt::Symbol{"DLV"}, 2, rt::Symbol{"APLICACION"}, "Editor");
        page->GRIDPONVALOR(rt::Symbol{"DLV"}, 4, rt::Symbol{"APLICACION"}, "Sin comando");
        page->table().GOTOP();
        page->grid()->REFRESH();
        d.TC()->setCurrentWidget(page);
        d.show();
        controls::testing::keepScreenshot(&d, "admin/pargen-otras.png");
        d.MENUCOMMAND(windows::CMD_ELEGIR);
    }
    const auto& apps = startup::GPARGEN->OTRASAPLICACIONES;
    ASSERT_EQ(apps.size(), 50u);
    EXPECT_EQ(apps[0], (startup::OtraAplicacion{"Calculadora", "C:\\calc.exe"}));
    EXPECT_EQ(apps[1], (startup::OtraAplicacion{"Editor", "C:\\Programas\\editor.exe"}));
    EXPECT_EQ(apps[2], (startup::OtraAplicacion{"Notas", "C:\\notas.exe"}));
    EXPECT_EQ(apps[3], startup::OtraAplicacion{});
}

TEST_F(PargenDialog, ReadOnlyUserCannotAccept) {
    startup::GRED = std::make_unique<startup::CLRED>();
    startup::GRED->USUARIO = std::make_shared<startup::CLUSUARIO>();
    startup::GRED->USUARIO->LSOLOLECTURA = true;
    gui::ScriptedDialogs dialogs;
    VPARGEN d(nullptr);
    d.SETUP(0, rt::Value(), rt::Value(), "");
    box(d.base(), "SIGLO")->setChecked(true);
    d.MENUCOMMAND(windows::CMD_ELEGIR);
    EXPECT_EQ(source->saves, 0);
    ASSERT_FALSE(dialogs.calls().empty());
    EXPECT_NE(dialogs.calls().back().text.find("SIN_PERMISO_PARA_GRABAR\r\n"
                                               "PULSE_CANCELAR_PARA_SALIR_ESTA_VENTANA"),
              std::string::npos);
}

}  // namespace
}  // namespace admin
