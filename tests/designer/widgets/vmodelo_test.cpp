// The designer window offscreen: the painted test page records the boxes that picking works
// on, the marks and grab zones show, a drag shows only its band, keys act once, and the test
// print goes to a PDF that an independent reader reads back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QRubberBand>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "common/shell.h"
#include "common/widgets/popup_menu.h"
#include "designer/widgets/designer_window.h"
#include "designer/widgets/format_windows.h"
#include "platform/runtime/strings.h"
#include "printing/widgets/qt_printing.h"
#include "startup/video.h"
#include "tests/designer/designer_test_support.h"
#include "tests/formats/document_formats_support.h"
#include "windows/data_dialog.h"

namespace designer::testing {
namespace {

// Every line but LINEA and GRAFICO ends in a letter, and each has its own field order. Tests
// address elements by kind and number: find(4, 1) is FACTURA, the first of two TEXTO lines, so
// deleting it leaves one text. APNUMERO and APFILA set up the detail rows.
std::string sampleSheet() {
    return sheetLine("TEXTO", "FACTURA|4|3|30|2|16|2|1|1|0|0|A") +
           sheetLine("TEXTO", "Observaciones|50|3|40|2|6|1|1|3|0|0|A") +
           sheetLine("VARIABLE", "CLIENTE|9|3|30|2|6|1|1|1|0|0|A") +
           sheetLine("APUNTE", "REF|2|3|22|6|1|1|0|N|1|0|0|B") +
           sheetLine("APUNTE", "IMPORTE|1|27|10|6|1|1|0|N|1|0|0|A") +
           sheetLine("LINEA", "1|1|14|3|14|60|1|0|0") +
           sheetLine("GRAFICO", "logo.bmp|8|45|12|6|0") + "APNUMERO=5\r\nAPFILA=16\r\n";
}

// These must match, byte for byte, the keys looked up in the FORM section. The first literal is
// broken after the \xD1 escape because the A and D that follow are hex digits and would be read as
// part of it.
const char* const kKeys[] = {
    "A\xD1"
    "ADIR",
    "PONER_MISMO_TAMA\xD1"
    "O",
    "ABAJO",
    "ACEPTAR",
    "AJUSTAR",
    "AJUSTA_VISUALIZACION_HOJA",
    "ALINEACION",
    "ALINEAR",
    "AL_ANCHO_A",
    "AMPLIAR_+",
    "ANULAMOS_CAMBIOS",
    "APUNTES",
    "APUNTES_POR_HOJA",
    "ARRIBA",
    "AUTOMATICO",
    "A_DERECHA",
    "A_ELEGIR",
    "A_IZQUIERDA",
    "A_PAGINA_P",
    "BORRAR_SUPR",
    "BORRA_ELEMENTOS_MARCADOS_Y_COPIA_PORTAPAPELES_CONTROL_X",
    "CABECERA_GRIS",
    "CAJA",
    "CAJA_REDONDEADA",
    "CAJA_SOLIDA",
    "CAJA_SOLIDA_REDONDEADA",
    "CAMPO",
    "CAMPOS",
    "CANCELAR",
    "CANCELA_CAMBIOS_PRODUCIDOS_Y_TERMINA",
    "CENTRAR",
    "CIRCULO",
    "CIRCULO_SOLIDO",
    "COLUMNA_APUNTES",
    "CONFIGURACION_APUNTES",
    "CONFIGURAR",
    "COPIAR",
    "COPIAR_CONTROL_C",
    "COPIA_ELEMENTOS_MARCADOS_PORTAPAPELES_CONTROL_C",
    "CORTAR",
    "CORTAR_CONTROL_X",
    "DESHACER",
    "DESHACE_ULTIMO_CAMBIO_REALIZADO_CONTROL_Z",
    "DESMARCA",
    "DESMARCAR",
    "ELIJA_CUALES_MARCAR",
    "ELIJA_UNO",
    "FALTA_DESCRIPCION_HOJA_PULSE_CONFIGURAR_DESCRIPCION_PARA_ASIGNARLO",
    "FILAS_Y_COLUMNAS_F",
    "FILA_INICIAL",
    "FORMA",
    "FORMAS",
    "GENERAR_CUADRO",
    "GRABAMOS_CAMBIOS",
    "GRABA_FORMATO_Y_TERMINA",
    "GRAFICOS",
    "HORIZONTALMENTE",
    "IGUALAR_SEPARACIONES",
    "IMAGEN",
    "IMPRIME_HOJA_I",
    "IMPRIMIR",
    "IZQUIERDO",
    "LINEA",
    "MANUAL",
    "MARGENES",
    "MARGEN_IZQUIERDO",
    "MARGEN_SUPERIOR",
    "MOSTRAR_REFERENCIAS",
    "NEGRITA",
    "NOMBRE",
    "NOMBRE_HOJA",
    "NOMBRE_HOJA_FORMATO",
    "NO_HAY_NINGUN_ELEMENTO_QUE_SEA_FONDO",
    "ORDEN_IMPRESION",
    "PAPEL_PIJAMA",
    "PEGAR",
    "PEGAR_CONTROL_V",
    "PONER",
    "POR_TIPO",
    "POSICION_FIRMA_DIGITAL_PDF",
    "PREFORMATO_CONTROL_B",
    "PREPARANDO_INFORMACION",
    "PROPIEDADES",
    "QUITAR",
    "RECUADROS_TEXTOS_R",
    "REDUCIR",
    "SALTO_ENTRE_APUNTES",
    "SELECCIONAR",
    "SENCILLO",
    "SENCILLO_CON_SOLO_CABECERAS",
    "SENCILLO_SIN_SEPARACIONES",
    "SUPERIOR",
    "TERMINAR",
    "TEXTO",
    "TEXTOS",
    "TIPO_LETRA",
    "TODOS",
    "UN_FONDO",
    "VARIABLE",
    "VARIABLES",
    "VERTICALMENTE",
    "VISTA_NORMAL_N",
};

// The base class holds sheet_ and this class holds dialog_, so on teardown the window is destroyed
// before the sheet it edits.
class VmodeloTest : public DesignerTest {
  protected:
    void SetUp() override {
        DesignerTest::SetUp();
        // Every menu and toolbar key reads as its words, so the pictures can be read.
        for (const char* key : kKeys) {
            // A key such as NOMBRE_HOJA becomes "NOMBRE HOJA" and then "Nombre Hoja". The loop
            // starts at 1 and skips letters after a space, so the initials stay upper case.
            std::string words = key;
            std::replace(words.begin(), words.end(), '_', ' ');
            for (size_t i = 1; i < words.size(); ++i)
                if (words[i - 1] != ' ') words[i] = rt::lowerChar(words[i]);  // keys hold CP1252
            texts_.set("FORM", key, words);
        }
    }
    // The two detail fields and the variable carry the names that the sample's APUNTE and VARIABLE
    // lines refer to, so those lines find their field. The window is painted before returning,
    // because clicks and grab zones depend on the boxes that painting records.
    void openWindow(const std::string& text, bool editable = true) {
        sheet_ = std::make_unique<formats::FORMATOHOJA>(
            nullptr, text,
            std::vector<formats::CLAPUFORM>{{{"REF"}, "Referencia"}, {{"IMPORTE"}, "Importe"}},
            std::vector<formats::OfferedVariable>{{"Cliente", "CLIENTE"}});
        dialog_ = std::make_unique<VMODELO>();
        dialog_->resize(1000, 760);
        dialog_->SETUP("Factura", *sheet_, JPRINT("PDF"), editable, 0);
        dialog_->show();
        QApplication::processEvents();
        // 4001 is the number the command router also hands to the zoom unchanged, so this equals
        // choosing that zoom from a menu.
        dialog_->OVISTA->ZOOM(4001);
        paint();
    }
    // repaint() paints at once instead of queueing an update, so boxes and zones are current when
    // this returns. Call it after changing a mark by hand, or AZONAS still describes the previous
    // marks.
    void paint() {
        dialog_->OVISTA->viewport()->repaint();
        QApplication::processEvents();
    }
    // The view of the designer the test opened, or of the one shown modally (shown_).
    DesignerView& core() { return *(shown_ ? shown_ : dialog_.get())->logic.OVISTA; }
    // The result is a 1-based position, as orden() expects, and 0 means there is no such element.
    // The first match wins when several entries share kind and number.
    int32_t find(int32_t kind, int32_t number) {
        for (size_t i = 0; i < core().AORDENES.size(); ++i)
            if (core().AORDENES[i].nClase == kind && core().AORDENES[i].nNumero == number)
                return static_cast<int32_t>(i + 1);
        return 0;
    }
    // The boxes are in sheet pixels, so the scroll offset is taken off to get a viewport point: a
    // box from 100 to 200 with scrollX 30 gives x = 120. The view must have been painted first.
    QPoint centre(int32_t n) {
        const auto& o = core().orden(n);
        return {(o.nIzq + o.nDer) / 2 - core().geo.scrollX,
                (o.nSup + o.nInf) / 2 - core().geo.scrollY};
    }
    // A failed ASSERT here leaves this helper but not the calling test, which is marked as failed
    // and carries on.
    void grab(const char* name) {
        ASSERT_TRUE((shown_ ? shown_ : dialog_.get())
                        ->grab()
                        .save(QString::fromStdString((outputFolder() / name).string())));
    }

    // setPrinters receives the address of this member, so a test that installs it takes it out
    // again before the fixture is destroyed.
    printing::PdfPrinters pdf_{outputFolder() / "designer-testprint.pdf", 2100, 2970};
    std::unique_ptr<VMODELO> dialog_;
    // Not owned. It is set while the modal editor is up and makes core() and grab() use that
    // window in place of dialog_.
    VMODELO* shown_ = nullptr;
};

TEST_F(VmodeloTest, PaintRecordsBoxesAndShowsMarksOverTheSampleSheet) {
    printing::setPrinters(&pdf_);
    openWindow(sampleSheet());
    EXPECT_TRUE(dialog_->OVISTA->isEnabled());
    // One element of each of five kinds. The far edge must also be above 0, since a box left at
    // zeros would pass the two order checks.
    for (int32_t n : {find(4, 1), find(2, 1), find(1, 1), find(3, 1), find(7, 1)}) {
        const auto& o = core().orden(n);
        EXPECT_LE(o.nIzq, o.nDer) << n;
        EXPECT_GE(o.nInf, o.nSup) << n;
        EXPECT_GT(o.nDer, 0) << n;
    }
    // Click the title, Ctrl-click the picture and the first detail column.
    QTest::mouseClick(dialog_->OVISTA->viewport(), Qt::LeftButton, {}, centre(find(4, 1)));
    EXPECT_EQ(core().DAMEMARCADOS().size(), 1u);
    // The click changed the mark, and the zones are worked out while painting, so a repaint has to
    // come before they are counted.
    paint();
    EXPECT_EQ(core().AZONAS.size(), 2u);  // a text: left and right
    // These marks are written straight into the elements. 1 is an ordinary mark, while 2 is the
    // principal one that the others follow.
    core().orden(find(2, 1)).nMarca = 1;
    core().orden(find(1, 1)).nMarca = 1;
    paint();
    // With three elements marked there is nothing to resize by hand, so the zones of the single
    // text must be gone.
    EXPECT_TRUE(core().AZONAS.empty());
    grab("designer-sheet.png");
    printing::setPrinters(nullptr);
}

// The picture is alone on the sheet, so the click can hit nothing else. It gets eight zones where
// a text gets two, because it can be resized in height as well as in width.
TEST_F(VmodeloTest, SinglePictureShowsEightGrabZones) {
    openWindow(sheetLine("GRAFICO", "logo.bmp|20|10|20|10|0"));
    QTest::mouseClick(dialog_->OVISTA->viewport(), Qt::LeftButton, {}, centre(find(2, 1)));
    paint();
    EXPECT_EQ(core().AZONAS.size(), 8u);
    grab("designer-single.png");
}

TEST_F(VmodeloTest, DragStepsShowOnlyTheBandAndRepaintNothing) {
    openWindow(sampleSheet());
    QWidget* vp = dialog_->OVISTA->viewport();
    // The filter adds up the region of each paint event and returns false, so the viewport still
    // handles the event as usual.
    struct PaintCounter : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } counter;
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    // Installed after the press has been processed, so that painting caused by the press itself is
    // not counted.
    vp->installEventFilter(&counter);
    // Eleven moves, from the press point (5, 5) at step 0 to (305, 205) at step 10. Events are
    // processed after each one, so that queued paints are delivered while the filter listens.
    for (int step = 0; step <= 10; ++step) {
        // A move event has no button of its own. The left button is given as held, which is what
        // makes it part of a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(5 + 30 * step, 5 + 20 * step),
                         vp->mapToGlobal(QPointF(5 + 30 * step, 5 + 20 * step)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        QApplication::processEvents();
    }
    // What the steps repainted lies within the band's reach, never the whole page.
    EXPECT_TRUE(QRegion(QRect(3, 3, 305, 205)).contains(counter.painted.boundingRect()))
        << counter.painted.boundingRect().width();
    // Fatal on purpose, since the lines below dereference the band.
    ASSERT_TRUE(dialog_->OVISTA->band());
    EXPECT_TRUE(dialog_->OVISTA->band()->isVisible());
    // Press point to last move: 305 - 5 = 300 wide and 205 - 5 = 200 high.
    EXPECT_EQ(dialog_->OVISTA->band()->geometry(), QRect(5, 5, 300, 200));
    grab("designer-band.png");
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(305, 205));
    // Releasing hides the band but does not delete it, so the pointer is still there to ask.
    EXPECT_FALSE(dialog_->OVISTA->band()->isVisible());
    vp->removeEventFilter(&counter);
}

TEST_F(VmodeloTest, ContextMenuOfOneMarkedElement) {
    openWindow(sampleSheet());
    core().orden(find(4, 1)).nMarca = 2;
    // MENUCONTEXTUAL also fills ACCIONES with the number of each entry, counted from 5000. The
    // same start is given to buildPopup, so a chosen item and the action table agree.
    QMenu* popup = common::buildPopup(dialog_.get(), dialog_->logic.MENUCONTEXTUAL(), 5000);
    ASSERT_NE(popup, nullptr);
    // The popup is never shown, so nothing has laid it out yet and it needs a size before it is
    // grabbed.
    popup->adjustSize();
    ASSERT_TRUE(popup->grab().save(
        QString::fromStdString((outputFolder() / "designer-context-menu.png").string())));
    EXPECT_EQ(popup->actions().front()->text(), "Propiedades");
    // The chosen item comes back as a command and runs its action.
    dialogs_.answerPopup(dialog_->logic.ACCIONES[static_cast<size_t>(Accion::Borrar)]);
    // The answer was queued beforehand because the menu is asked for during the click. The same
    // element is still marked, so the menu is rebuilt with the same numbers and the queued one
    // still means delete.
    QTest::mouseClick(dialog_->OVISTA->viewport(), Qt::RightButton, {}, centre(find(4, 1)));
    EXPECT_EQ(sheet_->ATEXTOS.size(), 1u);
}

// One key press reaches the key commands once: a toggle stays toggled.
TEST_F(VmodeloTest, OneKeyPressActsOnce) {
    openWindow(sampleSheet());
    ASSERT_TRUE(core().SIREFFILCOL);
    // If the key were handled by both the view and its window, the flag would flip twice and read
    // true again.
    QTest::keyClick(dialog_->OVISTA, Qt::Key_F);
    EXPECT_FALSE(core().SIREFFILCOL);
    core().orden(find(4, 1)).nMarca = 2;
    QTest::keyClick(dialog_->OVISTA, Qt::Key_Delete);
    // One undo step and one text fewer show that the delete ran a single time.
    EXPECT_EQ(core().NPASO, 1u);
    EXPECT_EQ(sheet_->ATEXTOS.size(), 1u);
}

// F1 opens the designer's help page (or says there is none) unless the press was already
// answered by another window; the shared flag is cleared after every press.
TEST_F(VmodeloTest, HelpKeyOpensTheDesignersHelpOncePerPress) {
    // The folder exists but the page does not, so the first cases find nothing to open.
    std::filesystem::create_directories(root_ / "bin" / "ayuda");
    common::setHelpRoot(root_.string() + "/");
    openWindow(sampleSheet());
    struct Case {
        bool answered;
        bool page;
        const char* call;  // what the press asked of the dialog service, "" for nothing
    };
    // The order matters: once written, the page stays on disk, so both cases without a page come
    // first. Only an unanswered press calls the service, with a message box when there is no page
    // and a start when there is one.
    for (const Case& c : {Case{false, false, "box"}, Case{true, false, ""}, Case{true, true, ""},
                          Case{false, true, "start"}}) {
        SCOPED_TRACE(std::string(c.call) + (c.answered ? " answered" : "") +
                     (c.page ? " page" : ""));
        if (c.page) writeBytes(root_ / "bin" / "ayuda" / "FormatosHojaEdicion.htm", "<html/>");
        // The service's call list grows across the cases, so the calls of one press are those
        // after this count.
        const size_t before = dialogs_.calls().size();
        windows::GAYUDALANZADA = c.answered;
        QTest::keyClick(dialog_->OVISTA, Qt::Key_F1);
        // Checked in the cases that open nothing too, since a flag left set would swallow the next
        // press.
        EXPECT_FALSE(windows::GAYUDALANZADA);
        const std::vector<gui::ScriptedDialogs::Call> calls(
            dialogs_.calls().begin() + static_cast<std::ptrdiff_t>(before), dialogs_.calls().end());
        ASSERT_EQ(calls.size(), std::string(c.call).empty() ? 0u : 1u);
        if (calls.empty()) continue;
        EXPECT_EQ(calls[0].kind, c.call);
        if (c.page) {
            ASSERT_FALSE(calls[0].args.empty());
            EXPECT_NE(calls[0].args.back().find("FormatosHojaEdicion.htm"), std::string::npos);
        }
    }
}

// A stored sheet's variable and picture, marked with the mouse, copied with Ctrl+C, pasted with
// Ctrl+V and saved with the accept button: the copies lie half a row and half a column further,
// they alone are marked, each as its original was, and the sheet table's memo, read back by an
// independent reader, holds originals and copies.
TEST_F(VmodeloTest, ACopiedVariableAndPicturePastedByKeysAreStoredWithTheSheet) {
    formats::testing::createFormatSources();
    PONGSITUACION("");
    formats::FORMATOHOJA(nullptr, sheetLine("VARIABLE", "CLIENTE|9|3|30|2|6|1|1|1|0|0|A") +
                                      sheetLine("GRAFICO", "logo.bmp|8|45|12|6|0"))
        .GRABA(true, "01", "Datos");
    // Committed so that the editor opened below reads the sheet from its table.
    data::GSERVIDORES->N(formats::kSheetTable).COMMIT();

    // Elements are compared by kind, number and mark, not by position, because pasted copies stand
    // elsewhere in the order list.
    struct Mark {
        int32_t kind, number, mark;
        bool operator==(const Mark&) const = default;
    };
    const auto marks = [this] {
        std::vector<Mark> out;
        for (const Marked& m : core().DAMEMARCADOS())
            out.push_back(
                {core().orden(m.nOrden).nClase, core().orden(m.nOrden).nNumero, m.nMarca});
        return out;
    };
    std::vector<Mark> copied, pasted;
    // EDITA1HOJA does not return until its window closes. The timer is queued first and fires
    // inside that modal loop, where it plays the user.
    QTimer::singleShot(0, [&] {
        shown_ = dynamic_cast<VMODELO*>(QApplication::activeModalWidget());
        ASSERT_NE(shown_, nullptr);
        shown_->resize(1000, 760);
        shown_->OVISTA->ZOOM(4001);
        // A new size and zoom need a fresh paint before centre() can give points that hit the
        // elements.
        shown_->OVISTA->viewport()->repaint();
        QApplication::processEvents();
        QWidget* vp = shown_->OVISTA->viewport();
        QTest::mouseClick(vp, Qt::LeftButton, {}, centre(find(7, 1)));
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, centre(find(2, 1)));
        copied = marks();
        QTest::keyClick(shown_->OVISTA, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(shown_->OVISTA, Qt::Key_V, Qt::ControlModifier);
        pasted = marks();
        shown_->OVISTA->viewport()->repaint();
        grab("designer-pasted.png");
        shown_->boton(3018)->trigger();
        // If accepting did not close the window, it is rejected here; otherwise the modal loop
        // would go on and the test would hang.
        if (shown_->isVisible()) shown_->done(QDialog::Rejected);  // not accepted: nothing saved
    });
    EDITA1HOJA(nullptr, 1, "01", {}, {{"Cliente", "CLIENTE"}}, true, nullptr, 0);
    // The window belonged to the call that has just returned, so the pointer must not be used
    // again.
    shown_ = nullptr;

    ASSERT_EQ(copied.size(), 2u);
    // Each kind had one element, so its copy is number 2. Kind, mark and order must be those of
    // the originals.
    std::vector<Mark> expected = copied;
    for (Mark& m : expected)
        m.number = 2;
    EXPECT_EQ(pasted, expected);

    // Closed before the outside reader opens the file, so that it finds everything on disk.
    data::GSERVIDORES->CERRAR();
    // The separator, character 183, is printed as a bar. repr() shows line ends as a visible \r\n,
    // which is why the expected strings below have doubled backslashes.
    const auto r = readWithDbfread(
        "Formhoja.dbf", "    print(rec['TEXTO'], repr(rec['DATOS'].replace(chr(183), '|')))\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.substr(0, r.output.find('\'')), "Datos ") << r.output;
    // Only the first two numbers move: 8 and 45 become 8.5 and 45.5, 9 and 3 become 9.5 and 3.5.
    // Sizes and the other fields are kept.
    for (const char* line :
         {"GRAFICO=logo.bmp|8|45|12|6|0\\r\\n", "GRAFICO=logo.bmp|8.5|45.5|12|6|0\\r\\n",
          "VARIABLE=CLIENTE|9|3|30|2|6|1|1|1|0|0|A\\r\\n",
          "VARIABLE=CLIENTE|9.5|3.5|30|2|6|1|1|1|0|0|A\\r\\n"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << " in " << r.output;
}

// A read-only window has button 3011 and no accept button 3018; an editable one lacks 3011 and has
// undo, 3012. Undo is enabled by the deletion and disabled again once that single step is taken
// back.
TEST_F(VmodeloTest, ToolbarPerEditableAndUndoButtonFollowsTheHistory) {
    openWindow(sampleSheet(), false);
    EXPECT_NE(dialog_->boton(3011), nullptr);
    EXPECT_EQ(dialog_->boton(3018), nullptr);
    openWindow(sampleSheet());
    EXPECT_EQ(dialog_->boton(3011), nullptr);
    ASSERT_NE(dialog_->boton(3012), nullptr);
    EXPECT_FALSE(dialog_->boton(3012)->isEnabled());
    core().orden(find(4, 1)).nMarca = 2;
    core().PULSADODELETE();
    EXPECT_TRUE(dialog_->boton(3012)->isEnabled());
    dialog_->boton(3012)->trigger();
    EXPECT_EQ(sheet_->ATEXTOS.size(), 2u);
    EXPECT_FALSE(dialog_->boton(3012)->isEnabled());
}

// The work area holds the designer with its frame, as the window system frames it.
TEST_F(VmodeloTest, TheFirstShowingFillsTheWorkAreaFrameIncluded) {
    startup::GVIDEO = std::make_unique<startup::DATOSVIDEO>(root_.string() + "\\Video");
    startup::GVIDEO->MAXCLX = 900;
    startup::GVIDEO->MAXCLY = 640;
    // Built here and not through openWindow, whose fixed 1000 by 760 would hide the size the
    // window picks for itself.
    sheet_ = std::make_unique<formats::FORMATOHOJA>(nullptr, sampleSheet());
    dialog_ = std::make_unique<VMODELO>();
    dialog_->SETUP("Factura", *sheet_, JPRINT("PDF"), true, 0);
    dialog_->show();
    // The frame margins come from the window system and are known only once the window is on
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
    // Without a frame the next check would hold even if the margins were left out of the sum.
    EXPECT_FALSE(dialog_->windowHandle()->frameMargins().isNull());
    EXPECT_EQ(dialog_->frameGeometry(), QRect(0, 0, 900, 640));
    // The video data is global, so it is removed before another test can size its window by it.
    startup::GVIDEO.reset();
}

TEST_F(VmodeloTest, TestPrintIsTheTestPageWithCaptionsAndContinuations) {
    const auto pdf = outputFolder() / "designer-testprint.pdf";
    // A file from an earlier run would otherwise satisfy the existence check below.
    std::filesystem::remove(pdf);
    printing::setPrinters(&pdf_);
    openWindow(sampleSheet());
    dialog_->logic.MENUCOMMAND(3001);
    printing::setPrinters(nullptr);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string command = "pdftotext -layout '" + pdf.string() + "' -";
    std::string text;
    // If the tool cannot be run, the text stays empty and the searches below fail, showing it in
    // their message.
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        // The buffer has no closing zero, so exactly the n bytes read are appended.
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            text.append(buf, n);
        pclose(p);
    }
    EXPECT_NE(text.find("Referencia * EN MAYUSCULAS"), std::string::npos) << text;
    EXPECT_NE(text.find("Importe"), std::string::npos);
    EXPECT_NE(text.find("Cliente"), std::string::npos);
    EXPECT_NE(text.find("..."), std::string::npos);
}

}  // namespace
}  // namespace designer::testing
