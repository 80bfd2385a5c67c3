// The pre-format editor's window: it fills from the sheet, edits a copy of the element, checks
// before saving with the focus on the faulty edit, and leaves the sheet alone on cancel.
#include "reports/widgets/preformat_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include "common/dialog_result.h"
#include "controls/widgets/edit/masked_text.h"
#include "designer/report_services.h"
#include "platform/gui/widgets/text.h"
#include "reports/widgets/install.h"
#include "tests/reports/reports_test_support.h"
#include "windows/commands.h"
#include "windows/widgets/listview.h"

namespace reports {
namespace {

// Fixture with a sheet read from text and an editor already filled from it. Tests drive the editor
// through its commands and then look at the sheet, the editor's copy and the global result.
class PreformatDialogTest : public testing::ReportsTest {
  protected:
    void SetUp() override {
        testing::ReportsTest::SetUp();
        // These texts are stored as they stand, so the accented letter is written as its ANSI byte
        // and needs no conversion.
        for (const auto& [key, text] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"POR_DEFECTO", "Por defecto"},
                 {"CABECERA", "Cabecera"},
                 {"APUNTES", "Apuntes"},
                 {"SUMA_Y_SIGUE", "Suma y sigue"},
                 {"SITUACION", "Situaci\xF3n"},
                 {"TIPO_LETRA", "Tipo de letra"},
                 {"NEGRITA", "Negrita"},
                 {"CURSIVA", "Cursiva"},
                 {"COLOR", "Color"},
                 {"SENCILLO", "Sencillo"},
                 {"PAPEL_PIJAMA", "Papel pijama"},
                 {"CENTRO", "Centro"},
                 {"IZQUIERDA", "Izquierda"},
                 {"DERECHA", "Derecha"},
                 {"BUSCAR_OTRO_TIPO", "Buscar otro tipo..."},
                 {"EL_NUMERO_PUNTES_HA_SER_MAYOR_QUE_CERO", "Apuntes > 0"},
                 {"EL_SALTO_ENTRE_LINEAS_HA_SER_MAYOR_QUE_CERO", "Salto > 0"}})
            texts_.set("FORM", key, text);
        // Simple frame, gap 0.50, centred, margin 1.25, header bold 7 (out of range).
        std::string text = "PREFORMATO=";
        // The order matters: frame style, gap, position, margin and, in sixth place, the header's
        // bold. Numbers are stored with a decimal point, whereas the edits show a comma.
        for (const char* piece : {"1", "0.50", "3", "1.25", "1", "7", "1", "0", "1", "1",
                                  "1", "0",    "1", "1",    "1", "0", "1", "1", "1", "0"})
            text += std::string(piece) + "\xB7";
        text += "0\r\nAPFILA=9.50\r\nAPSALTO=1.50\r\nAPNUMERO=52";
        sheet_ = std::make_unique<formats::FORMATOHOJA>(nullptr, text);
        d_ = std::make_unique<VPREFORMATO>(nullptr);
        d_->SETUP(168, rt::Value(), rt::Value(), "FormatosHojaPreformato");
        // The editor works on this sheet and writes to it when accepted, so the sheet has to exist
        // for as long as the editor does.
        d_->SETUP2(*sheet_);
        // Clears the global result, so that what GR_CONDATOS says later comes from the command
        // under test.
        GR_LIMPIA();
    }
    void TearDown() override {
        // The editor goes before the sheet it was set up with, and both before the base fixture is
        // taken down.
        d_.reset();
        sheet_.reset();
        testing::ReportsTest::TearDown();
    }
    std::string cell(int row, int column) const { return d_->fonts()->value(row, column); }
    // Double click on a list column of a row.
    void doubleClick(int row, int column) {
        d_->fonts()->clearSelection();
        d_->fonts()->SELECCIONA(row);
        d_->LISTVIEWMOUSEBUTTONDOUBLECLICK(column);
    }
    std::unique_ptr<formats::FORMATOHOJA> sheet_;
    std::unique_ptr<VPREFORMATO> d_;
};

TEST_F(PreformatDialogTest, FillsFromTheSheetInTheUsersFormat) {
    EXPECT_EQ(gui::fromQt(d_->windowTitle()), "Configuraci\xF3n recuadro");
    EXPECT_EQ(d_->frameStyle()->currentData().toInt(), 1);
    EXPECT_EQ(d_->position()->currentData().toInt(), 3);
    EXPECT_EQ(d_->frameStyle()->count(), 6);
    EXPECT_EQ(rt::allTrim(gui::fromQt(d_->edit("APFILA")->text())), "9,50");
    EXPECT_EQ(rt::allTrim(gui::fromQt(d_->edit("MARGEN")->text())), "1,25");
    EXPECT_EQ(rt::allTrim(d_->edit("APNUMERO")->TEXTVALUE()), "52");
    ASSERT_EQ(d_->fonts()->topLevelItemCount(), 4);
    EXPECT_EQ(cell(3, 1), "Suma y sigue");
    // A stored bold 7 shows as the default and stays 7 until the user picks another.
    EXPECT_EQ(cell(1, 3), "Por defecto");
    EXPECT_EQ(d_->OCOPIAPREFORMATO.NNEGRITACAB, 7);
    // Accepted unchanged, the same numbers come back.
    d_->COMANDO(windows::CMD_ELEGIR);
    EXPECT_TRUE(GR_CONDATOS());
    EXPECT_DOUBLE_EQ(sheet_->APFILA, 9.5);
    EXPECT_DOUBLE_EQ(sheet_->APSALTO, 1.5);
    EXPECT_DOUBLE_EQ(sheet_->OPREFORMATO->DMARGENFIJO, 1.25);
    EXPECT_DOUBLE_EQ(sheet_->OPREFORMATO->DSEPCOLUMNAS, 0.5);
    // The out-of-range value survives as well; saving does not replace it with the default that
    // the list displayed.
    EXPECT_EQ(sheet_->OPREFORMATO->NNEGRITACAB, 7);
}

TEST_F(PreformatDialogTest, StyleEditsGoToTheCopyOnlyButAnAddedFontStays) {
    const size_t fonts = sheet_->ACADFUENTES.size();
    // The pick is queued before the double click that asks for it. The number of the choice is
    // also the value stored, 2 for yes.
    dialogs_.answerPick({2});  // bold: yes
    doubleClick(1, 3);
    EXPECT_EQ(d_->OCOPIAPREFORMATO.NNEGRITACAB, 2);
    EXPECT_EQ(cell(1, 3), "Si");
    // The entry for another font follows the existing ones, so its number is one more than their
    // count.
    dialogs_.answerPick({static_cast<int64_t>(fonts) + 1});  // "Buscar otro tipo..."
    dialogs_.answerFont(gui::ChosenFont{"Serif", 11});
    doubleClick(2, 2);
    EXPECT_EQ(sheet_->ACADFUENTES.size(), fonts + 1);
    // Fonts are referred to by their place counted from 1, so the one just appended has the new
    // count as its number.
    EXPECT_EQ(d_->OCOPIAPREFORMATO.NFONTAPU, static_cast<int32_t>(fonts + 1));
    dialogs_.answerColor(gui::ColorRef{255});
    doubleClick(3, 5);
    EXPECT_EQ(d_->OCOPIAPREFORMATO.NCOLORSS, 255);
    EXPECT_EQ(cell(3, 5), "Si");
    // The first column changes nothing, the list is written again.
    const formats::CLFMPREFORMATO before = d_->OCOPIAPREFORMATO;
    doubleClick(4, 1);
    EXPECT_EQ(d_->OCOPIAPREFORMATO.ESCRIBE(), before.ESCRIBE());
    EXPECT_EQ(d_->fonts()->topLevelItemCount(), 4);
    // Cancelled: the element is as it was, the added font is still there.
    d_->COMANDO(windows::CMD_CANCELAR);
    EXPECT_FALSE(GR_CONDATOS());
    EXPECT_EQ(sheet_->OPREFORMATO->NNEGRITACAB, 7);
    EXPECT_EQ(sheet_->OPREFORMATO->NCOLORSS, 0);
    EXPECT_EQ(sheet_->ACADFUENTES.size(), fonts + 1);
}

TEST_F(PreformatDialogTest, PickingThePyjamaStyleAsksItsColourAndAPositionDoesNot) {
    d_->frameStyle()->setCurrentIndex(d_->frameStyle()->findData(kPyjamaFrame));
    dialogs_.answerColor(gui::ColorRef{0xFFF0E0});
    // Qt sends activated only when the user chooses an item, not on setCurrentIndex, so the test
    // emits it by hand.
    emit d_->frameStyle()->activated(d_->frameStyle()->currentIndex());
    EXPECT_EQ(d_->NCOLORRECUADRO, 0xFFF0E0u);
    d_->position()->setCurrentIndex(d_->position()->findData(2));
    emit d_->position()->activated(d_->position()->currentIndex());
    // Still one colour question after both activations: the position box did not ask again.
    EXPECT_EQ(dialogs_.calls("colour").size(), 1u);
    d_->show();
    QApplication::processEvents();
    EXPECT_TRUE(d_->grab().save(
        QString::fromStdString((outputFolder() / "preformat_editor.png").string())));
    d_->COMANDO(windows::CMD_ELEGIR);
    // The sheet is checked only after accepting, since until then the choices live in the editor.
    EXPECT_EQ(sheet_->OPREFORMATO->NRECUADRO, kPyjamaFrame);
    EXPECT_EQ(sheet_->OPREFORMATO->NPOSICION, 2);
    EXPECT_EQ(sheet_->OPREFORMATO->NCOLORREC, 0xFFF0E0);
}

TEST_F(PreformatDialogTest, AFaultyEditKeepsTheDialogOpenWithTheFocusOnIt) {
    d_->show();
    QApplication::processEvents();
    struct Case {
        const char* lines;
        const char* step;
        const char* focus;
        const char* message;
    } cases[] = {{"0", "1,50", "APNUMERO", "Apuntes > 0"}, {"52", "0,00", "APSALTO", "Salto > 0"}};
    for (const Case& c : cases) {
        // Both edits are set in each round, so the second case has a valid 52 lines again and gets
        // as far as the check of the step.
        d_->edit("APNUMERO")->USUALVALUE(rt::Value(rt::val(c.lines)));
        d_->edit("APSALTO")->USUALVALUE(rt::Value(VALCOMA(c.step)));
        dialogs_.answerBox(gui::Button::Ok);
        d_->COMANDO(windows::CMD_ELEGIR);
        // A refused save leaves no result, so the caller can't take it for an accepted one.
        EXPECT_FALSE(GR_CONDATOS()) << c.focus;
        EXPECT_TRUE(d_->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), d_->edit(c.focus)) << c.focus;
        ASSERT_FALSE(dialogs_.calls("box").empty());
        // The recorded calls add up over the rounds, so the latest one belongs to this case.
        EXPECT_EQ(dialogs_.calls("box").back().text, c.message);
    }
    // Neither attempt wrote anything: the sheet keeps the step of 1.5 it was read with.
    EXPECT_DOUBLE_EQ(sheet_->APSALTO, 1.5);
}

TEST_F(PreformatDialogTest, TheDesignerReachesTheEditorAndTheAutomaticTextOnceInstalled) {
    installWindows();
    designer::ReportServices* services = designer::reportServices();
    ASSERT_NE(services, nullptr);
    // The service must give the same text as the direct call, here without a parent and for type
    // 3.
    EXPECT_EQ(services->PREFORMATOAUTO(nullptr, 3), PREFORMATOAUTO(nullptr, 3));
    // The designer's caller shows it modally: accepted, the sheet has the changed values.
    QTimer::singleShot(0, [] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* editor = dynamic_cast<VPREFORMATO*>(modal);
        if (!editor) {
            if (modal) modal->close();  // never wait for a window nobody answers
            return;
        }
        editor->edit("APNUMERO")->USUALVALUE(rt::Value(40));
        editor->COMANDO(windows::CMD_ELEGIR);
    });
    // This call blocks in the modal editor until the queued step accepts it; true tells the
    // designer that the sheet was changed.
    EXPECT_TRUE(services->VPREFORMATO(nullptr, *sheet_));
    EXPECT_EQ(sheet_->APNUMERO, 40u);
    // Services and opener are global, so both are cleared for the tests that follow.
    designer::installReportServices(nullptr);
    setReportDialogOpener({});
}

}  // namespace
}  // namespace reports
