// The element editors, the table-frame dialog and the format and sheet windows offscreen, with
// scripted answers: what each shows of its element, what its checks refuse, what accepting
// writes back, and the screenshots of each.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include "common/arrays.h"
#include "common/dialog_result.h"
#include "common/numbers.h"
#include "controls/widgets/edit/masked_text.h"
#include "data/jtabla.h"
#include "data/servidores.h"
#include "designer/designer_window.h"
#include "designer/report_services.h"
#include "designer/widgets/designer_window.h"
#include "designer/widgets/element_editors.h"
#include "designer/widgets/format_windows.h"
#include "designer/widgets/vgencuadro.h"
#include "dialogs/widgets/input_dialogs.h"
#include "formats/document_formats.h"
#include "platform/runtime/codepage.h"
#include "tests/formats/document_formats_support.h"
#include "tests/formats/formats_test_support.h"
#include "tests/printing/fake_printers.h"
#include "windows/widgets/grid.h"
#include "windows/widgets/reorder.h"

namespace designer {
namespace {

using formats::FORMATOHOJA;
using formats::testing::sheetLine;
using gui::BoxKind;

// Base fixture of all tests here. Each test queues its scripted answers in dialogs_ before the
// call that opens the matching dialog, then checks three things: the element or sheet handed in by
// reference, GR_CONDATOS, which tells whether accepting delivered data, and the boxes that were
// shown. PicturesTest adds a pictures folder to it, FormatWindowsTest the stored sheets and a
// printer.
class EditorsTest : public formats::testing::FormatsTest {
  protected:
    void SetUp() override {
        FormatsTest::SetUp();
        // The separators start-up takes from the general parameters.
        rt::settings().decimalSep = ',';
        rt::settings().thousandSep = '.';
        // The separators are also held here as strings. The frame test depends on the decimal
        // comma: it expects the row to read "15,50" and to come back as 15.5.
        GSIGNODECIMAL = ",";
        GSIGNOMILES = ".";
        const std::pair<const char*, const char*> keys[] = {
            {"FALTA_ELEGIR_CAMPO", "Falta el campo"},
            {"NO_SE_HA_INDICADO_QUE_IMPRIMIR", "Nada que imprimir"},
            {"FONDO", "Fondo"},
            {"NORMAL", "Normal"},
            {"CIRCULO", "Circulo"},
            {"LINEA", "Linea"},
            {"SUSTITUIR_GRAFICO", "Sustituir %1"},
            {"BORRAMOS_GRAFICO", "Borrar %1"},
            {"FALTAN_HOJAS_IMPRIMIR", "Faltan hojas"},
            {"IMPRESORA_INEXISTENTE", "No existe %1"},
            {"A_DETERMINAR", "A determinar"},
            {"HOJA_ERRONEA", "Hoja err\xF3nea"},
            {"UNA_VEZ", "Una vez"},
            {"REPETIDA", "Repetida"},
            {"SIEMPRE", "Siempre"},
            {"SI_TIENE_APUNTES", "Si tiene apuntes"},
            {"ESTANDAR", "Est\xE1ndar"},
            {"PARTICULAR", "Particular"},
            {"COMUN", "Com\xFAn"},
            {"COMPARTE_HOJAS", "Comparten"},
            {"NUEVO_DOCUMENTO", "%1 nuevo"},
            {"NUEVA_HOJA", "%1 (copia)"},
            {"NO_QUEDAN_NUMEROS_HOJA", "Sin numeros"},
            {"ERROR_NO_SE_PUEDE_BORRAR_FORMATO_ESTANDAR", "Formato estandar"},
        };
        for (const auto& [k, v] : keys)
            texts_.set("FORM", k, v);
    }

    // A sheet with three detail columns, REF, IMPORTE and PRECIO, and the same three fields
    // offered in the same order. Tests rely on that order when they choose a field by position or
    // check a reordering.
    FORMATOHOJA sheet() {
        return FORMATOHOJA(
            nullptr,
            sheetLine("APUNTE", "REF|2|3|12|6|1|1|0|N|1|0|0|A") +
                sheetLine("APUNTE", "IMPORTE|1|20|10|6|1|1|0|N|1|0|0|A") +
                sheetLine("APUNTE", "PRECIO|1|30|10|6|1|1|0|N|1|0|0|A"),
            std::vector<formats::CLAPUFORM>{
                {{"REF"}, "Referencia"}, {{"IMPORTE"}, "Importe"}, {{"PRECIO"}, "Precio"}},
            {{"Cliente", "CLIENTE"}});
    }

    // Events are processed between showing and grabbing so that layout and painting are done. The
    // picture is not compared with anything: the check is only that it could be saved. The widget
    // stays shown afterwards.
    void shoot(QWidget& w, const char* name) {
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QString::fromStdString((outputFolder() / name).string())));
    }

    static QComboBox* combo(ElementEditor& e, const char* name) { return e.combo(name); }
    // Leaves out questions and other boxes, so a test can require exactly the refusals it expects.
    std::vector<std::string> errorBoxes() const { return dialogs_.boxTexts(BoxKind::Error); }
};

// ---- the element editors ------------------------------------------------------------------

TEST_F(EditorsTest, AColumnWhoseFieldIsNotOfferedAsksForOneInsteadOfPrintingAnother) {
    FORMATOHOJA s = sheet();
    formats::CLFMAPUNTE column = s.AAPUNTES[0];
    // A field the sheet does not offer, so the list has no entry to select for it.
    column.SCAMPO = rt::Symbol{"DESCUENTO"};
    column.CCAMBIOREGISTRO = "S";
    VFAPUNTES dialog(nullptr);
    dialog.SETUP(109, rt::Value(), rt::Value(), "FormatosHojaEApuntes");
    dialog.SETUP2(column, s.AALINEACION, s.ACADFUENTES, s.ANC, s);
    // item() counts from 1, so 0 means that nothing is selected. Falling back to the first entry
    // would silently turn the column into REF.
    EXPECT_EQ(dialog.item("CAMPO"), 0);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(dialog.control("CAMBIOREGISTRO"))->isChecked());
    shoot(dialog, "editor-apuntes.png");
    // This accept is refused because no field is chosen; the column must keep the name it came
    // with.
    dialog.MENUCOMMAND(windows::CMD_ELEGIR);
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"Falta el campo"});
    EXPECT_EQ(column.SCAMPO.name, "DESCUENTO");
    // The print order "+++" background is the fourth entry, -6.
    combo(dialog, "ORDEN")->setCurrentIndex(3);
    // setCurrentIndex counts from 0, unlike item(), so 2 is the third field, PRECIO.
    combo(dialog, "CAMPO")->setCurrentIndex(2);
    dialog.MENUCOMMAND(windows::CMD_ELEGIR);
    EXPECT_EQ(column.SCAMPO.name, "PRECIO");
    EXPECT_EQ(column.NORDEN, -6);
    // The flag was not touched in the dialog and must survive the round trip through its check
    // box.
    EXPECT_EQ(column.CCAMBIOREGISTRO, "S");
    EXPECT_TRUE(GR_CONDATOS());
}

// Separates what belongs to the element, which cancelling leaves alone, from the font list, which
// belongs to the sheet and grows as soon as a font is picked.
TEST_F(EditorsTest, CancellingKeepsTheElementButAnAddedFontStaysInTheSheet) {
    FORMATOHOJA s = sheet();
    // A reference into the sheet, not a copy, so any write by the dialog would show in the
    // comparison of ESCRIBE at the end.
    formats::CLFMAPUNTE& column = s.AAPUNTES[1];
    const std::string before = column.ESCRIBE();
    const size_t fonts = s.ACADFUENTES.size();
    VFAPUNTES dialog(nullptr);
    dialog.SETUP(109, rt::Value(), rt::Value(), "");
    dialog.SETUP2(column, s.AALINEACION, s.ACADFUENTES, s.ANC, s);
    dialogs_.answerFont(gui::ChosenFont{"Arial", 12});
    dialog.TIPOLETRAMAS();
    EXPECT_EQ(s.ACADFUENTES.size(), fonts + 1);
    // The new font is appended and selected at once. Positions count from 1, so the last entry
    // equals the new size of the list.
    EXPECT_EQ(dialog.item("FUENTE"), static_cast<int32_t>(fonts + 1));
    dialogs_.answerColor(std::nullopt);
    // A colour is set first so that the cancelled dialog has something to lose; starting from 0
    // would not tell keeping from clearing.
    dialog.swatch()->PONCOLOR(0x0000FF);
    dialog.CAMBIACOLOR();
    EXPECT_EQ(dialog.swatch()->NCOLOR, 0x0000FFu);  // a cancelled colour dialog keeps it
    dialog.BORRACOLOR();
    EXPECT_EQ(dialog.swatch()->NCOLOR, 0u);
    dialog.MENUCOMMAND(windows::CMD_CANCELAR);
    EXPECT_EQ(column.ESCRIBE(), before);
    // The added font is still recorded in AMASFUENTES after the cancel, although the column itself
    // is unchanged.
    EXPECT_EQ(s.AMASFUENTES.size(), 1u);
    EXPECT_FALSE(GR_CONDATOS());
}

TEST_F(EditorsTest, ATextOfTwoLinesIsEditedSummarisedAndStoredAsItCame) {
    FORMATOHOJA s = sheet();
    formats::CLFMTEXTO text;
    // The sequence >|> separates the lines of a stored text. The literal is split after \xED
    // because the following "a" is a hexadecimal digit and would be read as part of the escape.
    text.CTEXTO =
        "Pago a 30 d\xED"
        "as>|>Banco Central";
    text.DANCHO = 30;
    text.NFONT = text.NNEGRITA = text.NCURSIVA = text.NALINEACION = 1;
    VFTEXTOS dialog(nullptr);
    dialog.SETUP(114, rt::Value(), rt::Value(), "");
    dialog.SETUP2(text, s.AALINEACION, s.ACADFUENTES, s.ANC, s);
    auto* edit = qobject_cast<QLineEdit*>(dialog.control("TEXTO"));
    // A one-line field cannot hold two lines, so it is disabled and shows the first line followed
    // by dots. Typing there would otherwise lose the second line.
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(edit->text(), QString::fromUtf8("Pago a 30 d\xC3\xAD"
                                              "as ...."));
    shoot(dialog, "editor-textos.png");
    // Accepting must store the full text held by the dialog, not the summary visible in the field.
    dialog.MENUCOMMAND(windows::CMD_ELEGIR);
    EXPECT_EQ(text.CTEXTO,
              "Pago a 30 d\xED"
              "as>|>Banco Central");
    // One short line again: editable, and its dot becomes the stored ".".
    dialog.PONTEXTO("Precio\xB7unidad  ");
    EXPECT_TRUE(edit->isEnabled());
    // The two trailing blanks are dropped on storing, along with the change of the dot.
    dialog.MENUCOMMAND(windows::CMD_ELEGIR);
    EXPECT_EQ(text.CTEXTO, "Precio.unidad");
}

TEST_F(EditorsTest, TheMemoWindowEditsTheWholeTextAndCancellingKeepsIt) {
    FORMATOHOJA s = sheet();
    formats::CLFMTEXTO text;
    text.CTEXTO = "Uno>|>Dos";
    text.DANCHO = 10;
    VFTEXTOS dialog(nullptr);
    dialog.SETUP(114, rt::Value(), rt::Value(), "");
    dialog.SETUP2(text, s.AALINEACION, s.ACADFUENTES, s.ANC, s);
    // MULTILINEA blocks in a modal loop, so the answer is queued first on a zero timer that fires
    // inside that loop. The text and the command are captured by value because the lambda runs
    // after answerMemo has returned.
    auto answerMemo = [](const char* typed, int command) {
        QTimer::singleShot(0, [typed, command] {
            auto* memo = dynamic_cast<dialogs::VJMEMO*>(QApplication::activeModalWidget());
            ASSERT_NE(memo, nullptr);
            // The stored separator >|> reaches the memo as a real line break. The same text is
            // expected on both openings, which also proves that the cancelled "Otro" left nothing
            // behind.
            EXPECT_EQ(memo->ODCNOTAS()->toPlainText(), "Uno\nDos");
            memo->ODCNOTAS()->setPlainText(typed);
            memo->MENUCOMMAND(command);
        });
    };
    answerMemo("Otro", 2);  // the memo window's cancel
    dialog.MULTILINEA();
    // The dialog keeps its full text with CR LF between the lines, while the memo widget reports a
    // bare line feed.
    EXPECT_EQ(dialog.fullText(), "Uno\r\nDos");
    answerMemo("Corto", 1);  // its accept
    dialog.MULTILINEA();
    // With a single line left the dialog returns to one-line editing, and the field shows the text
    // itself instead of a summary.
    EXPECT_FALSE(dialog.multiline());
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.control("TEXTO"))->text(), "Corto");
}

TEST_F(EditorsTest, AVariableOpensInItsSourceListAndAHiddenListKeepsItsChoice) {
    FORMATOHOJA s = sheet();
    formats::CLFMVARIABLE variable;
    variable.CVARIABLE = "_XNHoja";
    variable.DANCHO = 10;
    VFVARIABLES dialog(nullptr);
    dialog.SETUP(111, rt::Value(), rt::Value(), "");
    dialog.SETUP2(variable, s);
    // The stored name is found among the general variables, so the dialog opens on that list and
    // hides the other one.
    EXPECT_EQ(dialog.mode(), "G");
    EXPECT_FALSE(dialog.control("GENERAL")->isHidden());
    EXPECT_TRUE(dialog.control("VARIABLE")->isHidden());
    shoot(dialog, "editor-variables.png");
    // Switching to the other list leaves nothing chosen there. Accepting must look only at the
    // visible list and refuse, even though the hidden one still has _XNHoja selected.
    dialog.PBVARIABLES();
    dialog.MENUCOMMAND(windows::CMD_ELEGIR);
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"Nada que imprimir"});
    dialog.PBGENERALES();
    EXPECT_EQ(dialog.value("GENERAL"), "_XNHoja");
    dialog.MENUCOMMAND(windows::CMD_ELEGIR);
    EXPECT_EQ(variable.CVARIABLE, "_XNHoja");
}

TEST_F(EditorsTest, ALineWithoutShapeShowsALineAndCirclesStoreTheirCodes) {
    formats::CLFMLINEA line;
    // Shape 0 has no entry of its own in the list; the dialog shows it as code 1, the plain line.
    line.NFORMA = 0;
    line.NGROSOR = 2;
    line.NTIPOLINEA = 3;
    line.DHASTAFILA = 3;
    line.DHASTACOLUMNA = 40;
    VFLINEAS dialog(nullptr);
    dialog.SETUP(110, rt::Value(), rt::Value(), "");
    dialog.SETUP2(line);
    EXPECT_EQ(dialog.value("FORMA"), "1");
    EXPECT_EQ(combo(dialog, "FORMA")->currentText(), "Linea");
    shoot(dialog, "editor-lineas.png");
    QComboBox* shapes = combo(dialog, "FORMA");
    // Entries are looked up by their code, kept as string data, so the test does not depend on
    // their position in the list.
    shapes->setCurrentIndex(shapes->findData("5"));
    dialog.MENUCOMMAND(windows::CMD_ELEGIR);
    EXPECT_EQ(line.NFORMA, 5);
    // Changing the shape must leave the line type and thickness as they were.
    EXPECT_EQ(line.NTIPOLINEA, 3);
    EXPECT_EQ(line.NGROSOR, 2);
    shapes->setCurrentIndex(shapes->findData("4"));
    dialog.MENUCOMMAND(windows::CMD_ELEGIR);
    EXPECT_EQ(line.NFORMA, 4);
}

class PicturesTest : public EditorsTest {
  protected:
    void SetUp() override {
        EditorsTest::SetUp();
        // The folder the picture editor works on. The sibling "elsewhere" plays the place a user
        // picks new pictures from, so copying into the folder can be observed.
        folder_ = root_ / "fotos" / "form";
        std::filesystem::create_directories(folder_);
        std::filesystem::create_directories(root_ / "elsewhere");
        bmp(folder_ / "logo.bmp", Qt::blue);
        picture_.CFICHERO = "logo.bmp";
        picture_.DANCHO = 10;
        picture_.DALTO = 10;
    }
    // Every test picture is 200 by 100 pixels, twice as wide as high; the fitting numbers follow
    // from that. The colour only serves to make two files of the same name differ in content.
    static void bmp(const std::filesystem::path& p, Qt::GlobalColor colour) {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(p.string()), "BMP"));
    }
    std::filesystem::path folder_;
    formats::CLFMGRAFICO picture_;
};

TEST_F(PicturesTest, FittingUsesTheFilesProportionsAndTheCellFactor) {
    VFGRAFICOS dialog(nullptr);
    dialog.SETUP(113, rt::Value(), rt::Value(), "");
    dialog.SETUP2(picture_, 0.5);
    dialog.AJUSTAALTO();
    // Width 10 times 100/200 gives 5, and the cell factor 0.5 makes it 2.5.
    EXPECT_DOUBLE_EQ(dialog.number("ALTO"), 2.5);
    dialog.showNumber("ALTO", 5);
    dialog.AJUSTAANCHO();
    // The way back divides by the factor: height 5 times 200/100 is 10, and 10 / 0.5 is 20.
    EXPECT_DOUBLE_EQ(dialog.number("ANCHO"), 20);
    shoot(dialog, "editor-graficos.png");
    // Not a BMP: nothing changes.
    writeBytes(folder_ / "foto.jpg", "not a picture");
    // The name is selected although the file cannot be read as a picture. Without proportions to
    // use, fitting must leave the height at the 5 set above.
    dialog.MIRAFICHEROS("foto.jpg");
    dialog.AJUSTAALTO();
    EXPECT_DOUBLE_EQ(dialog.number("ALTO"), 5);
}

TEST_F(PicturesTest, APictureOfTheSameNameIsReplacedOnlyWhenTheUserSaysSo) {
    VFGRAFICOS dialog(nullptr);
    dialog.SETUP(113, rt::Value(), rt::Value(), "");
    dialog.SETUP2(picture_, 0);
    // Same name, other colour: the bytes differ, so replacing is a real question and its outcome
    // can be read from the file.
    bmp(root_ / "elsewhere" / "logo.bmp", Qt::red);
    const std::string before = readBytes(folder_ / "logo.bmp");
    dialogs_.answerFile((root_ / "elsewhere" / "logo.bmp").string());
    // The file answer is used first and then the box answer, both within the one BUSCAR call.
    dialogs_.answerBox(gui::Button::No);
    dialog.BUSCAR();
    EXPECT_EQ(readBytes(folder_ / "logo.bmp"), before);
    dialogs_.answerFile((root_ / "elsewhere" / "logo.bmp").string());
    dialogs_.answerBox(gui::Button::Yes);
    dialog.BUSCAR();
    EXPECT_EQ(readBytes(folder_ / "logo.bmp"), readBytes(root_ / "elsewhere" / "logo.bmp"));
    EXPECT_EQ(dialog.value("FICHERO"), "logo.bmp");
    // One question for each of the two attempts. The later checks expect this count to stay at 2,
    // which shows that nothing more was asked.
    EXPECT_EQ(dialogs_.calls("box").size(), 2u);
    // The folder's own file: nothing asked, nothing touched.
    dialogs_.answerFile((folder_ / "logo.bmp").string());
    dialog.BUSCAR();
    EXPECT_EQ(dialogs_.calls("box").size(), 2u);
    EXPECT_EQ(dialog.value("FICHERO"), "logo.bmp");
    // A new name is copied without a question and chosen.
    bmp(root_ / "elsewhere" / "sello.bmp", Qt::green);
    dialogs_.answerFile((root_ / "elsewhere" / "sello.bmp").string());
    dialog.BUSCAR();
    EXPECT_TRUE(std::filesystem::exists(folder_ / "sello.bmp"));
    EXPECT_EQ(dialog.value("FICHERO"), "sello.bmp");
    EXPECT_EQ(dialogs_.calls("box").size(), 2u);
}

// A picture's name in the shared pictures folder planted as a pipe: choosing a picture of that
// name compares and copies without waiting for a writer, refuses the copy with the picture
// named, and fitting it changes nothing; the pipe stays.
TEST_F(PicturesTest, APicturePlantedAsAPipeIsNeitherWaitedOnNorWrittenThrough) {
    // Only this test needs this caption, so it is set here and not in the fixture.
    texts_.set("FORM", "NO_SE_COPIA_GRAFICO", "No se copia %1");
    const std::filesystem::path pipe = folder_ / "sello.bmp";
    // Opening a pipe normally waits until the other end is opened too, so code that opened it
    // plainly would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    VFGRAFICOS dialog(nullptr);
    dialog.SETUP(113, rt::Value(), rt::Value(), "");
    dialog.SETUP2(picture_, 0.5);
    bmp(root_ / "elsewhere" / "sello.bmp", Qt::green);
    dialogs_.answerFile((root_ / "elsewhere" / "sello.bmp").string());
    // The user agrees to the replacement, so the refusal that follows comes from the copy itself
    // and not from the answer.
    dialogs_.answerBox(gui::Button::Yes);
    dialog.BUSCAR();
    EXPECT_EQ(dialogs_.boxTexts(BoxKind::Error), std::vector<std::string>{"No se copia sello.bmp"});
    // A known height, so that a fitting which wrongly took effect would show: from width 10 and
    // factor 0.5 a test picture would give 2.5.
    dialog.showNumber("ALTO", 5);
    dialog.MIRAFICHEROS("sello.bmp");
    dialog.AJUSTAALTO();
    EXPECT_DOUBLE_EQ(dialog.number("ALTO"), 5);
    // symlink_status reads only the type of the entry and does not open it, so the check itself
    // cannot block on the pipe.
    EXPECT_EQ(std::filesystem::symlink_status(pipe).type(), std::filesystem::file_type::fifo);
}

// The file dialog answers a native path in the suite's code page; the sheet stores a picture's
// name in that code page. A picture named with "ñ" and "€" is chosen, listed and deleted by
// that name.
TEST_F(PicturesTest, APictureNamedWithAccentsIsChosenListedAndDeletedByItsName) {
    VFGRAFICOS dialog(nullptr);
    dialog.SETUP(113, rt::Value(), rt::Value(), "");
    dialog.SETUP2(picture_, 0);
    bmp(root_ / "elsewhere" / "Sello año €.bmp", Qt::green);
    // Paths on disk are UTF-8 here, but the scripted dialog must answer as the real one does, in
    // the code page. The copy is then looked for under its UTF-8 name and the editor's value
    // compared in the code page.
    dialogs_.answerFile(rt::cp::utf8ToAnsi((root_ / "elsewhere" / "Sello año €.bmp").string()));
    dialog.BUSCAR();
    ASSERT_TRUE(std::filesystem::exists(folder_ / "Sello año €.bmp"));
    EXPECT_EQ(dialog.value("FICHERO"), rt::cp::utf8ToAnsi("Sello año €.bmp"));
    dialog.MENUCOMMAND(windows::CMD_ELEGIR);
    EXPECT_EQ(picture_.CFICHERO, rt::cp::utf8ToAnsi("Sello año €.bmp"));
    // Picks count from 1. The list checked below has the new picture first and logo.bmp second, so
    // this deletes the one just chosen.
    dialogs_.answerPick({1});
    dialogs_.answerBox(gui::Button::Yes);
    dialog.BORRAR();
    EXPECT_EQ(dialogs_.calls("pick").front().args,
              (std::vector<std::string>{rt::cp::utf8ToAnsi("Sello año €.bmp"), "logo.bmp"}));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Sello año €.bmp"));
    EXPECT_EQ(dialogs_.calls("box").size(), 1u);  // the question, and no failure
}

TEST_F(PicturesTest, DeletingAPictureAsksFirstAndAFileIsStillRequired) {
    VFGRAFICOS dialog(nullptr);
    dialog.SETUP(113, rt::Value(), rt::Value(), "");
    dialog.SETUP2(picture_, 0);
    dialogs_.answerPick({1});
    dialogs_.answerBox(gui::Button::No);
    dialog.BORRAR();
    EXPECT_TRUE(std::filesystem::exists(folder_ / "logo.bmp"));
    dialogs_.answerPick({1});
    dialogs_.answerBox(gui::Button::Yes);
    dialog.BORRAR();
    EXPECT_FALSE(std::filesystem::exists(folder_ / "logo.bmp"));
    // The deleted picture was the selected one, so the selection is emptied with it.
    EXPECT_EQ(dialog.value("FICHERO"), "");
    dialog.MENUCOMMAND(windows::CMD_ELEGIR);
    // Accepting without a file is refused, and the element keeps its old name although that file
    // is gone.
    EXPECT_EQ(picture_.CFICHERO, "logo.bmp");
    EXPECT_FALSE(GR_CONDATOS());
}

// ---- the table frame ----------------------------------------------------------------------

TEST_F(EditorsTest, TheFrameDialogProposesItsDefaultsAndCopiesAllAlike) {
    FORMATOHOJA s = sheet();
    s.APSALTO = 0.5;
    VGENCUADRO dialog(nullptr);
    dialog.SETUP(115, rt::Value(), rt::Value(), "");
    dialog.SETUP2(s);
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.control("FILA"))->text(), "15,50");
    // One title row for each detail column of the sheet.
    EXPECT_EQ(dialog.titles()->RECCOUNT(), 3);
    shoot(dialog, "vgencuadro.png");
    // Only the top line of the heading is set, to the third kind and thickness 2. LCTODASIGUAL
    // then copies both to the other heading lines, which is why the right line is expected as 3
    // and the inner thickness as 2.
    qobject_cast<QComboBox*>(dialog.control("LCARRIBA"))->setCurrentIndex(2);
    qobject_cast<QLineEdit*>(dialog.control("LCGARRIBA"))->setText("2");
    dialog.LCTODASIGUAL();
    dialog.titles()->GOTO(2);
    dialog.titles()->SYMFIELDPUT(rt::Symbol{"TITULO"}, rt::Value("Total   "));
    dialog.titles()->GOTO(3);
    dialog.titles()->SYMFIELDPUT(rt::Symbol{"TITULO"}, rt::Value(""));
    dialog.MENUCOMMAND(windows::CMD_ELEGIR);
    ASSERT_TRUE(dialog.result());
    const formats::CLGENCUADRO& g = *dialog.result();
    // Trailing blanks are cut, and an emptied title stays as an empty entry. Dropping it would
    // shift later titles away from their columns.
    EXPECT_EQ(g.ATITULOS, (std::vector<std::string>{"Referencia", "Total", ""}));
    EXPECT_EQ(g.NCABDERECHA, 3);
    EXPECT_EQ(g.NCABGINTERIOR, 2);
    // The inner vertical lines were not part of the copy and keep their proposed kind and
    // thickness.
    EXPECT_EQ(g.NVINTERIOR, 1);
    EXPECT_EQ(g.NGVINTERIOR, 1);
    EXPECT_EQ(g.NCABALINEACION, 3);
    EXPECT_EQ(g.NCABFUENTE, 1);
    EXPECT_DOUBLE_EQ(g.DCABFILA, 15.5);
    EXPECT_DOUBLE_EQ(g.DDIFPREVIA, 0.3);
    EXPECT_DOUBLE_EQ(g.DDIFFINAL, 0.3);
}

// ---- formats ------------------------------------------------------------------------------

class FormatWindowsTest : public EditorsTest {
  protected:
    void SetUp() override {
        EditorsTest::SetUp();
        formats::testing::createFormatSources();
        PONGSITUACION("");
        // The only printer known here. Paper sizes are in tenths of a millimetre, so A4 is 2100 by
        // 2970.
        printers_.printers["Oficina"].papers = std::vector<printing::Paper>{{9, "A4", 2100, 2970}};
        printers_.defaultName = "Oficina";
        // These become sheets 1 and 2 of type "01". The format texts refer to them by number, and
        // the next sheet written is expected to get 3.
        for (const char* name : {"Factura", "Continuacion"})
            FORMATOHOJA(nullptr, sheetLine("TEXTO", "x|1|1|1|1|1|1|1|1|0|0|A"))
                .GRABA(true, "01", name);
        // The rows are committed and the table closed, so each test opens it afresh with both
        // sheets stored.
        data::GSERVIDORES->N(24).COMMIT();
        data::GSERVIDORES->DBFCIERRA(24);
    }
    // A format of source s with the given text.
    void format(int32_t s, const std::string& name, const std::string& memo) {
        formats::CLFORMATOS set("01", nullptr, nullptr);
        // Record 0 stands for a new format, so each call adds one. The text lists the sheets one
        // per line, with parts separated by the \xB7 byte, and may go on after a "|" with the
        // printing settings.
        set.GRABA(0, s, formatResult("01", 0, name, false, 1, memo));
        PONGSITUACION("");
    }
    printing::testing::FakePrinters printers_;
};

TEST_F(FormatWindowsTest, ANewFormatNeedsSheetsAndProposesThePreviewAndSetup) {
    formats::CLFORMATOS set("01", nullptr, nullptr);
    VEFORMATODOC dialog(nullptr);
    dialog.SETUP(103, rt::Value(), rt::Value(), "");
    // Record 0 again means a format not stored yet, so the dialog shows its proposals instead of
    // stored values.
    dialog._DBF2VARIABLES(0, set);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(dialog.control("VISTAPREVIA"))->isChecked());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(dialog.control("CONFIMPRESORA"))->isChecked());
    EXPECT_EQ(qobject_cast<QLabel*>(dialog.control("NOMBREIMPRESORA"))->text(), "A determinar");
    dialog.MENUCOMMAND(windows::CMD_ELEGIR);
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"Faltan hojas"});
    EXPECT_FALSE(GR_CONDATOS());
}

TEST_F(FormatWindowsTest, APrinterMissingHereIsReportedAndKeptForTheOthers) {
    // Three rows: sheets 1 and 2 exist, sheet 7 does not. The settings after the "|" name a
    // printer this machine lacks.
    format(formats::kCompanySource, "Alfa",
           "1\xB7"
           "1\xB7"
           "1\r\n2\xB7"
           "2\xB7"
           "2\r\n7\xB7"
           "1\xB7"
           "2|VISTA=N\r\nCONFIMP=S\r\nIMPRESORA=Lejana,winspool,LPT1:\r\nTAMA\xD1"
           "O=9\r\nORIENTACION=2");
    format(formats::kStandardSource, "Beta",
           "1\xB7"
           "1\xB7"
           "1");
    formats::CLFORMATOS set("01", nullptr, nullptr);
    VEFORMATODOC dialog(nullptr);
    dialog.SETUP(103, rt::Value(), rt::Value(), "");
    dialog._DBF2VARIABLES(1, set);
    // The missing printer is reported while loading, before the user does anything.
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"No existe Lejana"});
    ASSERT_TRUE(dialog.keptPrinter());
    EXPECT_EQ(dialog.LV()->topLevelItemCount(), 3);
    // Rows and columns count from 1 in value(). The row for sheet 7 is shown as erroneous and not
    // dropped, so that accepting can still write it back.
    EXPECT_EQ(dialog.LV()->value(3, 1), "Hoja err\xF3nea");
    EXPECT_EQ(dialog.LV()->value(2, 2), "Repetida");
    // The choice columns show their captions and answers whole.
    for (int column : {1, 2}) {
        EXPECT_FALSE(dialog.LV()->headerItem()->text(column).endsWith(QChar(0x2026))) << column;
        for (int row = 0; row < dialog.LV()->topLevelItemCount(); ++row) {
            const QString text = dialog.LV()->topLevelItem(row)->text(column);
            // Strictly narrower than the column less 6 pixels, to leave room for the cell's
            // margins; a text that only just fitted would be cut with dots.
            EXPECT_LT(dialog.LV()->fontMetrics().horizontalAdvance(text),
                      dialog.LV()->columnWidth(column) - 6)
                << text.toStdString();
        }
    }
    shoot(dialog, "veformatodoc.png");
    // Copies of 0 are stored as 1 without a word.
    dynamic_cast<controls::RUNDELSLE*>(dialog.control("COPIAS"))->USUALVALUE(rt::Value(0));
    dialog.LV()->clearSelection();
    // Row 2 is the only one selected when ARRIBA moves it up, so rows 1, 2, 7 become 2, 1, 7 in
    // the stored text.
    dialog.LV()->SELECCIONA(2);
    dialog.ARRIBA();
    dialog.MENUCOMMAND(windows::CMD_ELEGIR);
    ASSERT_TRUE(GR_CONDATOS());
    EXPECT_EQ(GR_DATOS[6].asInt(), 1);
    EXPECT_EQ(GR_DATOS[4].asString(), "Alfa");
    // Besides the new order, this proves that the settings of the absent printer are written back
    // unchanged, so a machine that has it can go on using it.
    EXPECT_EQ(GR_DATOS[7].asString(),
              "2\xB7"
              "2\xB7"
              "2\r\n1\xB7"
              "1\xB7"
              "1\r\n7\xB7"
              "1\xB7"
              "2|VISTA=N\r\nCONFIMP=S\r\nIMPRESORA=Lejana,winspool,LPT1:\r\nTAMA\xD1"
              "O=9\r\nORIENTACION=2");
    // Removing the printer clears the entries.
    dialog.QUITAR();
    // Only the part from the "|" on is compared. Preview and setup keep their answers; printer,
    // paper size and orientation stay as keys with empty values.
    EXPECT_EQ(dialog.DAMEMEMOLISTA().substr(dialog.DAMEMEMOLISTA().find('|')),
              "|VISTA=N\r\nCONFIMP=S\r\nIMPRESORA=\r\nTAMA\xD1"
              "O=\r\nORIENTACION=");
}

TEST_F(FormatWindowsTest, AStandardFormatOpensReadOnly) {
    format(formats::kStandardSource, "Beta",
           "1\xB7"
           "2\xB7"
           "2");
    formats::CLFORMATOS set("01", nullptr, nullptr);
    VEFORMATODOC dialog(nullptr);
    dialog.SETUP(103, rt::Value(), rt::Value(), "");
    dialog._DBF2VARIABLES(1, set);
    EXPECT_FALSE(dialog.editable());
    EXPECT_FALSE(dialog.control("NOMBRE")->isEnabled());
    dialog.LV()->SELECCIONA(1);
    // On an editable format a double click in column 2 would change how often the sheet is
    // printed. Here the stored 2 must remain.
    dialog.LISTVIEWMOUSEBUTTONDOUBLECLICK(2);
    EXPECT_EQ(dialog.rows().front().times, 2);
    dialog.MENUCOMMAND(windows::CMD_ELEGIR);
    EXPECT_FALSE(GR_CONDATOS());
}

TEST_F(FormatWindowsTest, TheFormatListMirrorsTheFormatsAndCopiesAskWhetherToShare) {
    format(formats::kCompanySource, "Alfa",
           "1\xB7"
           "1\xB7"
           "1");
    format(formats::kStandardSource, "Beta",
           "2\xB7"
           "1\xB7"
           "1");
    formats::CLFORMATOS set("01", nullptr, nullptr);
    std::unique_ptr<data::JTABLA> table = makeFormatListTable();
    std::unique_ptr<VFORM> list = makeFormatList(nullptr, *table, set);
    ASSERT_EQ(table->RECCOUNT(), 2);
    table->GOTO(1);
    EXPECT_EQ(table->FIELDGET(rt::Value("TIPO")).asString(), "Particular");
    EXPECT_EQ(table->FIELDGET(rt::Value("NOMBRE")).asString(), "Alfa");
    shoot(*list, "vform.png");
    // Deleting the standard format is refused; the list is rebuilt the same.
    table->GOTO(2);
    // The answer is true although nothing is deleted, so the refusal has to be read from the row
    // count.
    EXPECT_TRUE(list->BORRA().asLogical());
    EXPECT_EQ(table->RECCOUNT(), 2);
    // A company copy of a company format asks; No copies the sheets.
    table->GOTO(1);
    dialogs_.answerBox(gui::Button::No);
    // The table is rebuilt after the copy and the new row's place is not assumed, hence the search
    // by name over all three rows.
    list->OTROS(176);
    EXPECT_EQ(dialogs_.texts("box").back(), "Comparten");
    ASSERT_EQ(table->RECCOUNT(), 3);
    bool found = false;
    for (int64_t i = 1; i <= 3; ++i) {
        table->GOTO(i);
        found = found || table->FIELDGET(rt::Value("NOMBRE")).asString() == "Alfa nuevo";
    }
    EXPECT_TRUE(found);
    // A common copy of it copies without asking.
    const size_t asked = dialogs_.calls("box").size();
    // The search above left the table on its last row; the copy works on the current one, so Alfa
    // is selected again.
    table->GOTO(1);
    list->OTROS(178);
    EXPECT_EQ(dialogs_.calls("box").size(), asked);
    EXPECT_EQ(table->RECCOUNT(), 4);
}

// ---- sheets -------------------------------------------------------------------------------

TEST_F(FormatWindowsTest, TheSheetListCopiesTheCurrentSheetAndRefusesWhenNumbersRunOut) {
    std::unique_ptr<VFORMATOSHOJA> list =
        makeSheetList(nullptr, "01", true, false, {}, {}, true, nullptr, 0);
    data::JTABLE& table = list->table();
    shoot(*list, "vformatoshoja.png");
    table.GOTOP();
    // The command picked in the menu that EDITA opens. It must be queued before the call, and the
    // table must stand on the sheet to copy.
    dialogs_.answerPopup(5176);
    list->EDITA(0);
    int count = 0;
    bool copied = false;
    for (table.GOTOP(); !table.EOF_(); table.SKIP(1)) {
        ++count;
        // The text column comes back padded with blanks, so it is trimmed before comparing.
        if (rt::rTrim(table.get("TEXTO").asString()) == "Continuacion (copia)") {
            copied = true;
            // Sheets 1 and 2 are taken, so the copy gets the first number after them.
            EXPECT_EQ(table.get("NUMERO").asInt(), 3);
        }
    }
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(copied);
    // Every number taken: a copy from elsewhere is refused and nothing is written.
    for (int64_t n = 4; n <= 999; ++n) {
        // With 1 to 3 already present, the rows 4 to 999 leave no number free.
        table.APPEND();
        table.put("TIPO", "01");
        table.put("NUMERO", n);
        table.put("TEXTO", "Relleno");
    }
    table.COMMIT();
    const uint64_t before = table.COUNT();
    dialogs_.answerPick({1});
    list->COPIAHOJAOTRA(false);
    EXPECT_EQ(dialogs_.texts("box").back(), "Sin numeros");
    // The refusal must come before any row is appended.
    EXPECT_EQ(table.COUNT(), before);
}

TEST_F(FormatWindowsTest, ASheetDesignedAndSavedIsWrittenOnlyWhenTheListIsEditable) {
    // The designer closed as with its save button, the sheet renamed.
    auto closeSaving = [] {
        QTimer::singleShot(0, [] {
            auto* w = dynamic_cast<VMODELO*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            // The name is changed in the designer's logic and SIGRABAR marks the close as a save;
            // without that flag ENDDIALOG alone would not stand for the save button.
            w->logic.CNOMBRE = "Nueva";
            w->logic.SIGRABAR = true;
            w->ENDDIALOG();
        });
    };
    // A leftover paste offset, set to a value other than 0 so that the reset done by EDITA1HOJA
    // can be seen.
    GDESPLAZAPEGAR = 3;
    closeSaving();
    EDITA1HOJA(nullptr, 0, "01", {}, {}, false, nullptr, 0);
    EXPECT_EQ(GDESPLAZAPEGAR, 0);
    data::JTABLE& table = data::GSERVIDORES->N(24, 1);
    // The designer was closed as saved, yet the list was not editable, so the two original sheets
    // are still all there is.
    EXPECT_EQ(table.COUNT(), 2u);
    closeSaving();
    EDITA1HOJA(nullptr, 0, "01", {}, {}, true, nullptr, 0);
    ASSERT_EQ(table.COUNT(), 3u);
    table.GOBOTTOM();
    EXPECT_EQ(table.get("NUMERO").asInt(), 3);
    EXPECT_EQ(rt::rTrim(table.get("TEXTO").asString()), "Nueva");
}

TEST_F(FormatWindowsTest, ANewPreformatStartsFromTheAutomaticOneOfItsType) {
    // Stands in for the report services and notes each type it is asked for, so the test can check
    // both the number of requests and the argument.
    struct AutomaticPreformat : ReportServices {
        bool VPREFORMATO(QWidget*, formats::FORMATOHOJA&) override { return false; }
        std::string PREFORMATOAUTO(const JPRINT*, int32_t nType) override {
            types.push_back(nType);
            return "TEXTO=Cabecera autom\xE1tica\xB7"
                   "1\xB7"
                   "1\xB7"
                   "20\r\n";
        }
        std::vector<int32_t> types;
    } automatic;
    installReportServices(&automatic);
    QTimer::singleShot(0, [] {
        auto* w = dynamic_cast<VMODELO*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        w->logic.CNOMBRE = "Pijama";
        w->logic.SIGRABAR = true;
        w->ENDDIALOG();
    });
    // The last argument is the preformat type; it must arrive at PREFORMATOAUTO as 2, in a single
    // request.
    EDITA1HOJA(nullptr, 0, "00", {}, {}, true, nullptr, 2);
    // The installed pointer refers to a local object, so it is taken out again before the test
    // ends; later tests would otherwise call into a destroyed one.
    installReportServices(nullptr);
    EXPECT_EQ(automatic.types, std::vector<int32_t>{2});
    data::JTABLE& table = data::GSERVIDORES->N(24, 1);
    table.GOBOTTOM();
    EXPECT_NE(table.get("DATOS").asString().find("Cabecera autom\xE1tica"), std::string::npos);
}

// ---- the designer's reorder ---------------------------------------------------------------

TEST_F(EditorsTest, TheDesignerReordersItsDetailColumnsInTheReorderDialog) {
    FORMATOHOJA s = sheet();
    VMODELO window(nullptr);
    window.SETUP("Prueba", s, std::nullopt, true, 0);
    // Move the first row to the end in the dialog, then accept it.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<windows::VORDENAR*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The dialog opens on its first row, so ULTIMO moves REF to the end: REF, IMPORTE, PRECIO
        // becomes IMPORTE, PRECIO, REF.
        dialog->ULTIMO();
        dialog->MENUCOMMAND(windows::CMD_ELEGIR);
    });
    window.logic.ORDENARAPUNTES();
    ASSERT_EQ(s.AAPUNTES.size(), 3u);
    // The order is read from the sheet given to SETUP, which shows that the designer works on the
    // caller's sheet and not on a copy.
    EXPECT_EQ(s.AAPUNTES[0].SCAMPO.name, "IMPORTE");
    EXPECT_EQ(s.AAPUNTES[2].SCAMPO.name, "REF");
}

}  // namespace
}  // namespace designer
