// The PDF options dialog, the mail clipboard dialog and the PDF-capable preview as a person
// meets them, with the suite's Spanish texts; screenshots go to test-output/pdf.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>

#include "common/dialog_result.h"
#include "common/info_bag.h"
#include "common/registry.h"
#include "controls/widgets/edit/masked_text.h"
#include "data/jserver.h"
#include "dialogs/widgets/input_dialogs.h"
#include "merge/widgets/mail_clipboard.h"
#include "merge/widgets/pdf_export.h"
#include "merge/widgets/pdf_options.h"
#include "platform/gui/widgets/text.h"
#include "platform/os/paths.h"
#include "platform/os/settings_store.h"
#include "platform/runtime/strings.h"
#include "printing/page_table.h"
#include "startup/clll.h"
#include "tests/merge/merge_test_support.h"
#include "tests/printing/page_text.h"
#include "tests/support/tree_snapshot.h"
#include "windows/commands.h"

namespace merge::testing {
namespace {

using printing::testing::dots;

// Builds one page's record text. The middle record carries the given words; the last one's 54, 4,
// 14 and 5 are the row, column, width and height of the signature box. The options test sets the
// same four numbers by hand, and the export test reads the 54 back from the dialog.
std::string pageText(const std::string& text) {
    return dots("0~64~64~N|9|0|N|N|N~\n1~" + text + "~10~5~40~2~~1~0\n6~0~54~4~14~5");
}

// The base fixture's SetUp runs first because the settings file goes into its scratch folder. The
// translator is a member since installTranslator takes only a raw pointer, so the object has to
// live as long as the test uses its texts.
class PdfWidgetsTest : public MergeTest {
  protected:
    void SetUp() override {
        MergeTest::SetUp();
        translations =
            std::make_unique<startup::CLLL>(os::toWindows(sourceFolder() / "resources") + "\\");
        common::installTranslator(translations.get());
        // Registry reads and writes go to a file in the scratch folder, so the mail client keys
        // one test writes stay out of the user's own settings.
        os::setSettingsFile(scratch.path() / "registry.ini");
    }
    static fs::path output() {
        fs::path p = outputFolder().parent_path() / "pdf";
        fs::create_directories(p);
        return p;
    }
    // Shows the widget and lets Qt handle pending events before grabbing, so layout and first
    // paint are done. A failed save is reported without stopping the test, and the widget stays
    // shown afterwards.
    static void save(QWidget& w, const std::string& name) {
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QString::fromStdString((output() / name).string())));
    }
    std::unique_ptr<startup::CLLL> translations;
};

// Asks isHidden rather than isVisible: a control on a tab that is not in front, or in a dialog not
// yet shown, is not visible even when nobody hid it. Only the page's own choice is wanted here.
bool shown(VPDFFIRMA* page, const char* name) {
    return !page->control(name)->isHidden();
}

TEST_F(PdfWidgetsTest, OptionsDialogShowsEachCertificateKind) {
    VPDF dialog(nullptr);
    dialog.SETUP(172, rt::Value(), rt::Value(), "ImprimePDF");
    // The title becomes the file name: "Listado de clientes" gives PDFs\Listado de clientes.pdf
    // under GRAIZ.
    dialog.SETUP2("Listado de clientes", nullptr);
    EXPECT_EQ(dialog.TC->count(), 2);
    EXPECT_EQ(dialog.TC->tabText(0), "General");
    EXPECT_EQ(dialog.TC->tabText(1), "Firma digital");
    EXPECT_EQ(dialog.TC->currentWidget(), dialog.base);
    // The installation keeps the Windows form; the person reads this system's own.
    EXPECT_EQ(gui::fromQt(qobject_cast<QLabel*>(dialog.base->control("FICHPDF"))->text()),
              os::displayPath(GRAIZ + "PDFs\\Listado de clientes.pdf"));
    // Checks the separator directly as well, since the comparison above would still pass if
    // displayPath handed the Windows form back unchanged.
    EXPECT_FALSE(qobject_cast<QLabel*>(dialog.base->control("FICHPDF"))->text().contains('\\'));
    save(dialog, "vpdf-general.png");
    auto* kinds = qobject_cast<QComboBox*>(dialog.firma->control("TIPO"));
    // One row per certificate kind. The pfx flag stands for three controls (button, field and
    // label), alias for two and card for one, so for index 1 only ALIAS and ETIALIAS may show.
    struct Case {
        int index;
        const char* name;
        bool pfx, card, alias;
    };
    const Case cases[] = {{0, "fichero", true, false, false},
                          {1, "almacen", false, false, true},
                          {2, "tarjeta", false, true, false}};
    // The signature page comes to the front for the screenshots; the checks on hidden controls
    // would hold without it.
    dialog.TC->setCurrentWidget(dialog.firma);
    for (const Case& c : cases) {
        kinds->setCurrentIndex(c.index);
        EXPECT_EQ(shown(dialog.firma, "BUSCARPFX"), c.pfx) << c.name;
        EXPECT_EQ(shown(dialog.firma, "PFX"), c.pfx) << c.name;
        EXPECT_EQ(shown(dialog.firma, "ETIPFX"), c.pfx) << c.name;
        EXPECT_EQ(shown(dialog.firma, "CONFTARJETA"), c.card) << c.name;
        EXPECT_EQ(shown(dialog.firma, "ALIAS"), c.alias) << c.name;
        EXPECT_EQ(shown(dialog.firma, "ETIALIAS"), c.alias) << c.name;
        save(dialog, std::string("vpdf-firma-") + c.name + ".png");
    }
}

// The card's configuration sits in the signing utility's folder, which may be open to every
// user: a link planted in its place is refused with the file named, and what it leads to stays.
TEST_F(PdfWidgetsTest, ACardConfigurationPlantedAsALinkIsNotWrittenThrough) {
    const ostest::ScratchFolder outside;
    outside.write("victim.txt", "lo que otro usuario guarda");
    fs::create_directories(native("exten/pdf"));
    fs::create_symlink(outside.path() / "victim.txt", native("exten/pdf/pkcs11.cfg"));
    // Taken after the outside file is written, so the later comparison covers only what the dialog
    // does.
    const auto before = testsupport::treeSnapshot(outside.path());
    VPDF dialog(nullptr);
    // CONFTARJETA blocks in a modal editor, so the person's part is queued beforehand and runs
    // from that editor's own event loop. An ASSERT in the lambda leaves only the lambda, not the
    // test.
    QTimer::singleShot(0, [] {
        auto* memo = dynamic_cast<dialogs::VJMEMO*>(QApplication::activeModalWidget());
        ASSERT_NE(memo, nullptr);
        memo->ODCNOTAS()->setPlainText("name = PKCS11\nlibrary = otra.so");
        memo->MENUCOMMAND(1);
    });
    dialog.CONFTARJETA();
    EXPECT_EQ(testsupport::treeSnapshot(outside.path()), before);
    // is_symlink looks at the entry itself without following it, so this also fails if the link
    // was replaced by an ordinary file.
    EXPECT_TRUE(fs::is_symlink(native("exten/pdf/pkcs11.cfg")));
    EXPECT_EQ(dialogs->boxTexts(gui::BoxKind::Error),
              std::vector<std::string>{"No se ha podido generar el fichero " +
                                       os::displayPath(pkcs11ConfigPath()) + "."});
}

// A pipe planted in the card configuration's place does not hang the program: the editor opens
// on the default configuration and the save is refused with the file named.
TEST_F(PdfWidgetsTest, ACardConfigurationPlantedAsAPipeIsNotWaitedOn) {
    fs::create_directories(native("exten/pdf"));
    // Opening a pipe to read normally waits for a writer, and none ever comes here, so a plain
    // open would never return.
    ASSERT_EQ(::mkfifo(native("exten/pdf/pkcs11.cfg").c_str(), 0666), 0);
    std::string offered;
    QTimer::singleShot(0, [&offered] {
        auto* memo = dynamic_cast<dialogs::VJMEMO*>(QApplication::activeModalWidget());
        ASSERT_NE(memo, nullptr);
        offered = gui::fromQt(memo->ODCNOTAS()->toPlainText());
        memo->MENUCOMMAND(1);
    });
    VPDF dialog(nullptr);
    dialog.CONFTARJETA();
    // The editor hands its text back with bare line feeds while the default configuration uses CR
    // LF, hence the conversion before comparing.
    EXPECT_EQ(offered, rt::strTran(defaultPkcs11Config(), "\r\n", "\n"));
    EXPECT_EQ(dialogs->boxTexts(gui::BoxKind::Error).size(), 1u);
    EXPECT_EQ(fs::status(native("exten/pdf/pkcs11.cfg")).type(), fs::file_type::fifo);
}

TEST_F(PdfWidgetsTest, OptionsDialogRefusesAndThenAnswers) {
    VPDF dialog(nullptr);
    dialog.SETUP(172, rt::Value(), rt::Value(), "ImprimePDF");
    CLDEFFIRMADIGITAL firma;
    firma.DFILA = 54, firma.DCOLUMNA = 4, firma.DANCHO = 14, firma.DALTO = 5;
    // Passing a signature definition gives the dialog the box position; row 54 and width 14 are
    // read back from the accepted options below.
    dialog.SETUP2("Factura", &firma);
    qobject_cast<QCheckBox*>(dialog.base->control("SIFIRMA"))->setChecked(true);
    dialog.show();
    dialog.MENUCOMMAND(windows::CMD_ELEGIR);
    // Signing from the store without an alias: the signature page comes forward.
    EXPECT_EQ(dialog.TC->currentWidget(), dialog.firma);
    EXPECT_EQ(dialogs->boxTexts(gui::BoxKind::Error),
              std::vector<std::string>{"Falta el alias a utilizar para certificar."});
    // A refused accept must leave no result behind, or the caller would go on to export with
    // incomplete options.
    EXPECT_FALSE(GR_CONDATOS());
    dynamic_cast<controls::RUNDELSLE*>(dialog.firma->control("ALIAS"))->TEXTVALUE("mi firma");
    qobject_cast<QCheckBox*>(dialog.firma->control("SIRECUADRO"))->setChecked(true);
    dialog.MENUCOMMAND(windows::CMD_ELEGIR);
    ASSERT_TRUE(GR_CONDATOS());
    const std::optional<PdfOptions> o = PdfOptions::fromResult(GR_DATOS);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->fichero, GRAIZ + "PDFs\\Factura.pdf");
    EXPECT_TRUE(o->firma);
    // Nothing in this test touches the TIPO list, so the store is the kind the dialog starts on
    // with this setup.
    EXPECT_EQ(o->tipo, "ALMACEN");
    EXPECT_EQ(o->valor, "mi firma");
    EXPECT_EQ(o->fila, 54);
    EXPECT_EQ(o->ancho, 14);
    EXPECT_NE(o->textoRecuadro.find("Fecha : "), std::string::npos) << o->textoRecuadro;
}

TEST_F(PdfWidgetsTest, ClipboardDialogCopiesWhatItShows) {
    VPORTAPAPELES dialog(nullptr);
    // The literal is split after \xED because a hex escape swallows every hex digit that follows,
    // and the "a" of "as" is one.
    dialog.SETUP("ana@example.com", "", "/home/ana/PDFs/Factura 12.pdf",
                 "Buenos d\xED"
                 "as:\r\nle env\xEDo la factura.\r\nUn saludo");
    EXPECT_EQ(dialog.windowTitle(), "Ayuda para copiar datos en el programa de correo");
    save(dialog, "vportapapeles.png");
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A known text goes in first, so the empty subject is seen to replace the clipboard rather
    // than be skipped.
    clipboard->setText("antes");
    dialog.COPASUNTO();
    EXPECT_EQ(clipboard->text(), "");
    dialog.COPFICHERO();
    EXPECT_EQ(clipboard->text(), "/home/ana/PDFs/Factura 12.pdf");
    dialog.COPMENSAJE();
    // The single byte ED arrives as "í", and the CR LF pairs become plain line feeds.
    EXPECT_EQ(clipboard->text(), "Buenos días:\nle envío la factura.\nUn saludo");
    dialog.MENSAJEEDIT->setPlainText("Otro texto\ncambiado");
    // Copying takes the text as edited on screen, not the one given to SETUP. MENSAJE returns the
    // same edit with CR LF restored.
    dialog.COPMENSAJE();
    EXPECT_EQ(clipboard->text(), "Otro texto\ncambiado");
    EXPECT_EQ(dialog.MENSAJE(), "Otro texto\r\ncambiado");
    dialog.AYUDA();
    EXPECT_EQ(dialogs->calls("box").back().title, "Ayuda");
}

// Closes the mail clipboard dialog once it shows.
void closeClipboardDialog() {
    // Looks again every 10 ms until the active modal window is the clipboard dialog. During an
    // export the options dialog is up first, so a single look could come too early.
    QTimer::singleShot(10, [] {
        if (auto* w = dynamic_cast<VPORTAPAPELES*>(QApplication::activeModalWidget()))
            w->CANCELAR();
        else
            closeClipboardDialog();
    });
}

class PreviewPdfTest : public PdfWidgetsTest {
  protected:
    void SetUp() override {
        PdfWidgetsTest::SetUp();
        pages = CREADBHOJA();
        for (const char* t : {"Primera hoja del listado", "Segunda hoja del listado"})
            MASHOJA(*pages, pageText(t));
    }
    // The preview holds a raw pointer to the pages, so it goes first, then the pages, then
    // whatever data is still open, and the base fixture last.
    void TearDown() override {
        preview.reset();
        pages.reset();
        data::JSERVER::closeAll();
        PdfWidgetsTest::TearDown();
    }
    // The scripted process runner is set before SETUP and before any command, so an export runs no
    // real generator. Calling open again replaces the earlier preview.
    VVISORDLGX& open() {
        preview = std::make_unique<VVISORDLGX>(nullptr);
        preview->jobWaiting = scriptedProcesses();
        preview->SETUP("Listado de clientes", pages.get(), nullptr, false, false);
        return *preview;
    }
    std::unique_ptr<data::JSERVER> pages;
    std::unique_ptr<VVISORDLGX> preview;
};

TEST_F(PreviewPdfTest, TheButtonRunsTheExportThroughTheOptionsDialog) {
    VVISORDLGX& p = open();
    // The same number finds the button here and runs its command below.
    QAction* button = p.boton(3021);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), "PDF");
    p.resize(900, 500);
    save(p, "vvisordlgx.png");
    // The person ticks mail and accepts; the generator (scripted) succeeds.
    QTimer::singleShot(0, [] {
        auto* d = dynamic_cast<VPDF*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->core.form.fila, "54");  // the page's signature order placed the box
        qobject_cast<QCheckBox*>(d->base->control("SICORREO"))->setChecked(true);
        d->MENUCOMMAND(windows::CMD_ELEGIR);
    });
    GINFO.MAS("DESTINO", "ana@example.com");
    GINFO.MAS("ASUNTO", "Listado");
    // Armed before the command, which returns only once both dialogs are closed.
    closeClipboardDialog();  // of the "mailto:" way
    p.MENUCOMMAND(3021);
    const auto starts = dialogs->calls("start");
    // The first start opens the finished PDF, the second the mail program.
    ASSERT_EQ(starts.size(), 2u);
    const std::string target = os::resolve(GRAIZ + "PDFs\\Listado de clientes.pdf").string();
    EXPECT_EQ(starts[0].args, std::vector<std::string>{target});
    EXPECT_EQ(starts[1].args,
              std::vector<std::string>{"mailto:ana@example.com?Subject=Listado&body="});
    // No address was asked for, and the keys stay for later previews.
    EXPECT_TRUE(dialogs->calls("value").empty());
    EXPECT_EQ(GINFO.VALOR("DESTINO"), "ana@example.com");
    EXPECT_FALSE(GR_CONDATOS());
}

TEST_F(PreviewPdfTest, MailAsksTheAddressOnlyWhenTheBagHasNone) {
    VVISORDLGX& p = open();
    p.PDFCORREO(windows("a.pdf"));  // cancelled: nothing is sent
    EXPECT_TRUE(dialogs->calls("start").empty());
    dialogs->answerValue("luis@example.com");
    closeClipboardDialog();
    p.PDFCORREO(windows("a.pdf"));
    const auto asked = dialogs->calls("value");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].title, "Correo electr\xF3nico");
    EXPECT_EQ(asked[1].number, 64);
    ASSERT_EQ(dialogs->calls("start").size(), 1u);
    EXPECT_EQ(dialogs->calls("start")[0].args[0], "mailto:luis@example.com?Subject=&body=");
}

TEST_F(PreviewPdfTest, FoxmailIsStartedWithThePathAsOneArgument) {
    VVISORDLGX& p = open();
    // The client name is stored in lower case with blanks around it, and the Foxmail way must
    // still be chosen.
    CLASS_HKLM().WRITESTRING("SOFTWARE\\Clients\\Mail", "", " foxmail ");
    CLASS_HKLM().WRITESTRING("Software\\Aerofox\\Foxmail", "Executable", "/usr/bin/foxmail");
    GINFO.MAS("DESTINO", "ana@example.com");
    dialogs->answerStart(true);
    closeClipboardDialog();
    p.PDFCORREO(windows("Mis PDF\\a.pdf"));
    const auto starts = dialogs->calls("start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].title, "/usr/bin/foxmail");
    // The folder name has a blank in it, yet the path arrives whole as one argument, in this
    // system's form.
    EXPECT_EQ(starts[0].args, (std::vector<std::string>{"/min", native("Mis PDF/a.pdf").string()}));
}

}  // namespace
}  // namespace merge::testing
