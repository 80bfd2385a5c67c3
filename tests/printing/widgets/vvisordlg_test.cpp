/*
 * Runs the print preview dialog against a fake printer and scripted answers, then checks the page
 * shown, the printed pages and the message boxes. The fixture builds a table of short pages, hands
 * it to the dialog through SETUP and drives it mostly through COMANDO with numeric command ids.
 * Printing leaves its drawing operations and job calls in the fake's log, which the tests read
 * back as page captions. Scripted answers must be queued before the command that asks for them.
 * The last test swaps the fake for Qt printing to save screenshots, then puts it back.
 */
#include "printing/widgets/vvisordlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QWindow>
#include <filesystem>

#include "common/services.h"
#include "common/widgets/popup_menu.h"
#include "platform/gui/dialog_service.h"
#include "printing/page_files.h"
#include "printing/widgets/qt_printing.h"
#include "startup/clll.h"
#include "tests/printing/page_text.h"
#include "tests/printing/printing_test_support.h"

namespace {

using printing::testing::dots;
using printing::testing::PrintingTest;

// The page's only text is its own number, so a printed page can be recognised from the canvas:
// page(2) draws "Hoja 2".
std::string page(int n) {
    return dots("0~10~10~N|9|0|N|N|N~\n1~Hoja " + std::to_string(n) + "~2~1~8~2~~1~0");
}

// Captions with their placeholders, so the tests can read them.
class Texts : public common::Translator {
  public:
    // Other keys come back unchanged, which is why the tests can expect names such as IMPRIMIR_TIP
    // or ERROR_INICIO as visible text.
    std::string text(std::string_view, std::string_view key) override {
        if (key == "TITULO") return "Hoja %1 de %2";
        if (key == "ENVIANDO") return "Enviando %1";
        return std::string(key);
    }
};

// The owner of a job whose pages are built when first needed.
class Owner : public QWidget, public printing::PageBuilder {
  public:
    // Page number and silent flag of each request, in call order, so a page built twice would show
    // up as an extra entry.
    std::vector<std::pair<int64_t, bool>> asked;
    std::optional<std::string> IMP_HOJADIFERIDA(QWidget*, int64_t n, bool silent) override {
        asked.push_back({n, silent});
        return page(n);
    }
};

class PreviewDialog : public PrintingTest {
  protected:
    void SetUp() override {
        PrintingTest::SetUp();
        office();
        common::installTranslator(&texts);
    }
    // The dialog received the table as a raw pointer, so it must go first; the table is then
    // released before closeAll.
    void TearDown() override {
        dialog.reset();
        table.reset();
        data::JSERVER::closeAll();
        PrintingTest::TearDown();
    }
    // With pending set, the rows are stored without text and the dialog has to ask the owner for
    // each page it needs.
    void open(int pages, bool pending = false) {
        table = CREADBHOJA();
        for (int i = 1; i <= pages; ++i)
            MASHOJA(*table, pending ? std::nullopt : std::optional<std::string>(page(i)));
        dialog = std::make_unique<VVISORDLG>(&owner);
        dialog->SETUP("Prueba", table.get(), &jprint, false, false);
    }
    // Each page draws one text, so this list is the sequence of pages printed. The log accumulates
    // over jobs: a test that prints again clears fake.log first, or the earlier pages would be
    // counted too.
    std::vector<std::string> printed() const {
        std::vector<std::string> out;
        for (const auto& op : fake.log.canvas.ops())
            if (op.kind == "text") out.push_back(op.text);
        return out;
    }
    static std::vector<std::string> pages(std::initializer_list<int> numbers) {
        std::vector<std::string> out;
        for (int n : numbers)
            out.push_back("Hoja " + std::to_string(n));
        return out;
    }

    Texts texts;
    Owner owner;
    JPRINT jprint{"Oficina"};
    gui::ScriptedDialogs dialogs;
    std::unique_ptr<data::JSERVER> table;
    std::unique_ptr<VVISORDLG> dialog;
};

TEST_F(PreviewDialog, OnePageJobDisablesThePagingButtons) {
    open(1);
    ASSERT_EQ(dialog->barra()->actions().size(), 12 + 8);  // buttons and separators
    // With a single page there is nowhere to move, so the six paging commands are off, including
    // the one that asks for a page number. The other six buttons stay on.
    for (int id : {3002, 3003, 3004, 3005, 3006, 3007})
        EXPECT_FALSE(dialog->boton(id)->isEnabled()) << id;
    for (int id : {3001, 3021, 3009, 3010, 3008, 3011})
        EXPECT_TRUE(dialog->boton(id)->isEnabled()) << id;
    EXPECT_EQ(dialog->boton(3001)->toolTip(), "IMPRIMIR_TIP");
    // The preview's keys still reach the dialog.
    QTest::keyClick(dialog->OVISOR, Qt::Key_H);
    // The key went to the preview widget, not to the dialog, yet the page was printed.
    EXPECT_EQ(printed(), pages({1}));
}

TEST_F(PreviewDialog, PagingMovesTheCurrentPageAndTheCaption) {
    open(3);
    EXPECT_EQ(dialog->windowTitle(), "Hoja 1 de 3");
    // The steps run in sequence from page 1. A move past either end is accepted but stays put:
    // 3004 on page 1 gives 1, and the second 3005 on page 3 gives 3.
    struct Step {
        int cmd;
        int64_t page;
    } steps[] = {{3004, 1}, {3005, 2}, {3005, 3}, {3005, 3}, {3003, 1}, {3006, 3}, {3004, 2}};
    for (const Step& s : steps) {
        EXPECT_TRUE(dialog->COMANDO(s.cmd));
        EXPECT_EQ(dialog->paginaActual(), s.page) << s.cmd;
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Hoja " + std::to_string(s.page) + " de 3");
    }
    // The last step stopped on page 2. Its orders must have been reloaded too, not just the number
    // and caption; the text is the order after the page line.
    const auto* text = printing::orderAs<CLDEFTEXTO>(dialog->AORDENES()[1]);
    EXPECT_EQ(text->CTEXTO, "Hoja 2");
}

TEST_F(PreviewDialog, GoToPageAcceptsOnlyPagesOfTheJob) {
    open(3);
    // The page carries over between cases. After "2" is accepted, 0 and 4 fall outside 1 to 3, and
    // neither an empty answer nor a cancel moves it; "3" then does.
    struct Case {
        std::optional<std::string> answer;
        int64_t page;
    } cases[] = {{"2", 2}, {"0", 2}, {"4", 2}, {"", 2}, {std::nullopt, 2}, {"3", 3}};
    for (const Case& c : cases) {
        dialogs.answerInput(c.answer);
        dialog->COMANDO(3007);
        EXPECT_EQ(dialog->paginaActual(), c.page) << c.answer.value_or("cancel");
    }
}

TEST_F(PreviewDialog, ChosenPagesPrintAscendingOnceAndWithinTheCount) {
    open(10);
    // In the first list, "-3" means 1 to 3 and "12-" starts beyond the ten pages, so it adds
    // nothing. In the second, page 2 is named twice and 7 comes first, yet the result is 2, 3, 7.
    struct Case {
        const char* list;
        std::vector<std::string> printed;
    } cases[] = {
        {"-3,5-7,9,12-", pages({1, 2, 3, 5, 6, 7, 9})},
        {"7,2,2-3", pages({2, 3, 7})},
    };
    for (const Case& c : cases) {
        fake.log = {};
        dialogs.answerInput(std::string(c.list));
        dialog->COMANDO(5002);
        EXPECT_EQ(printed(), c.printed) << c.list;
    }
    fake.log = {};
    dialogs.answerInput(std::nullopt);
    dialog->IMPRIMIRDETERMINADAS();
    EXPECT_TRUE(fake.log.calls.empty());  // cancelled: no job at all
}

TEST_F(PreviewDialog, PrintingLeavesThePageShown) {
    open(6);
    dialog->COMANDO(3005);
    // Both ends of the range are included, and the shown page 2 lies outside it, so a print that
    // moved the preview would be noticed below.
    dialog->IMPRIMIR(5, 6);
    EXPECT_EQ(printed(), pages({5, 6}));
    EXPECT_EQ(dialog->paginaActual(), 2);
    // The preview must accept input again once the job is over.
    EXPECT_TRUE(dialog->OVISOR->isEnabled());
    fake.log = {};
    dialog->COMANDO(5001);  // this page and the following
    EXPECT_EQ(printed(), pages({2, 3, 4, 5, 6}));
    fake.log = {};
    dialog->COMANDO(5000);
    EXPECT_EQ(printed(), pages({2}));
}

// Showing page 1 builds it with the silent flag off. Printing reuses that text and asks silently
// for 2 and 3 only. Paging afterwards to 3 and back to 2 finds both stored, so the count stays at
// three.
TEST_F(PreviewDialog, PendingPagesAreBuiltOnceSilentlyWhilePrinting) {
    open(3, true);
    ASSERT_EQ(owner.asked.size(), 1u);  // page 1, shown
    EXPECT_FALSE(owner.asked[0].second);
    dialog->COMANDO(3001);
    EXPECT_EQ(printed(), pages({1, 2, 3}));
    EXPECT_EQ(owner.asked,
              (std::vector<std::pair<int64_t, bool>>{{1, false}, {2, true}, {3, true}}));
    dialog->COMANDO(3006);
    dialog->COMANDO(3004);
    EXPECT_EQ(owner.asked.size(), 3u);
}

TEST_F(PreviewDialog, PrinterThatCannotStartLeavesThePreviewUsable) {
    // No printer of this name is set up in the test, so the job fails before a single printer call
    // is logged.
    JPRINT missing("Nadie");
    table = CREADBHOJA();
    MASHOJA(*table, page(1));
    dialog = std::make_unique<VVISORDLG>(&owner);
    dialog->SETUP("Prueba", table.get(), &missing, false, false);
    dialog->COMANDO(3001);
    EXPECT_EQ(dialogs.boxTexts(gui::BoxKind::Error), std::vector<std::string>{"ERROR_INICIO"});
    EXPECT_TRUE(dialog->OVISOR->isEnabled());
    EXPECT_TRUE(fake.log.calls.empty());
}

// A page failure used to be ignored: the job stops, ends, and the failure is shown.
TEST_F(PreviewDialog, AFailedPageStopsThePrintAndIsShown) {
    // The failure comes when page 2 is ended, after its text was drawn. That is why page 2 still
    // appears among the printed ones while 3 and 4 do not, and why the job finishes with "abort"
    // instead of "end".
    fake.printers["Oficina"].failEndPageAt = 2;
    open(4);
    dialog->COMANDO(3001);
    EXPECT_EQ(printed(), pages({1, 2}));
    EXPECT_EQ(fake.log.calls.back(), "abort");
    EXPECT_EQ(dialogs.boxTexts(gui::BoxKind::Error),
              std::vector<std::string>{"Error cerrando la p\xE1gina actual"});
}

TEST_F(PreviewDialog, CancelKeepsThePagesPrintedSoFarInAClosedJob) {
    open(4);
    // One answer is used per page: the first lets page 1 through, the second cancels before page 2
    // is announced or drawn. Unlike a failure, a cancel closes the job normally.
    dialogs.answerWaitCancelled(false);
    dialogs.answerWaitCancelled(true);
    dialog->COMANDO(3001);
    EXPECT_EQ(printed(), pages({1}));
    EXPECT_EQ(fake.log.calls.back(), "end");
    EXPECT_EQ(dialogs.texts("wait-text"), std::vector<std::string>{"Enviando 1"});
    EXPECT_EQ(dialog->paginaActual(), 1);
}

TEST_F(PreviewDialog, FirstShowingFillsTheWorkAreaAndFitsTheWidthUpToActualSize) {
    open(2);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    VVISOR* view = dialog->OVISOR;
    // The zoom percentage at which the page width fills the view. It is capped at 100, so a wide
    // screen does not enlarge the page.
    const int fit = RPVL2SCALE(view->NANCHOMIC, view->NPIXPULGX, view->NVISTAANCHO);
    EXPECT_EQ(view->NZOOM, std::min(fit, 100));
    EXPECT_EQ(view->y(), dialog->barra()->height());
    EXPECT_EQ(view->width(), dialog->width());
    // The work area holds the window with its frame: the scroll bar's last arrow is on screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Without frame margins the next comparison would hold for a bare window and say nothing about
    // the frame.
    EXPECT_FALSE(dialog->windowHandle()->frameMargins().isNull());
    EXPECT_EQ(dialog->frameGeometry(), area);
}

// Callers may pass no setup object: the default printer's page, else A4, and printing there.
TEST_F(PreviewDialog, WithoutASetupObjectTheDefaultPrinterServes) {
    table = CREADBHOJA();
    MASHOJA(*table, page(1));
    dialog = std::make_unique<VVISORDLG>(&owner);
    dialog->SETUP("Prueba", table.get(), nullptr, false, false);
    // The page size is in tenths of a millimetre and the preview width in thousandths, so 2100
    // here matches 210000 below.
    EXPECT_EQ(dialog->ATAMPAGINA, (printing::PageSize{2100, 2970}));
    EXPECT_EQ(dialog->OVISOR->NANCHOMIC, 210000);
    // The default printer gets its name only after SETUP, so printing has to look it up when the
    // command runs.
    fake.defaultName = "Oficina";
    dialog->COMANDO(3001);
    EXPECT_EQ(printed(), pages({1}));
}

TEST_F(PreviewDialog, ZoomMenuAndClose) {
    open(2);
    dialogs.answerPopup(4003);
    // Starting from 40 makes the menu's choice visible: 4003 sets 100, and 3010 then takes off
    // ten.
    dialog->OVISOR->NZOOM = 40;
    dialog->COMANDO(3008);
    EXPECT_EQ(dialog->OVISOR->NZOOM, 100);
    dialog->COMANDO(3010);
    EXPECT_EQ(dialog->OVISOR->NZOOM, 90);
    EXPECT_TRUE(dialog->COMANDO(3021));  // no PDF export in this class
    // Closing is the one command here that answers false.
    EXPECT_FALSE(dialog->COMANDO(3011));
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

// The fixture pages in the preview: screenshots of the dialog at the fitted width and the whole
// page.
TEST_F(PreviewDialog, Screenshots) {
    printing::installQtPrinting();
    office();
    // Needs SUITE_SOURCE_DIR in the environment, and SUITE_BINARY_DIR further down for the output
    // folder.
    const std::filesystem::path source(std::getenv("SUITE_SOURCE_DIR"));
    startup::CLLL translations(os::toWindows(source / "resources") + "\\");
    common::installTranslator(&translations);
    const std::filesystem::path folder = source / "tests/fixtures/pages";
    table = CREADBHOJA();
    for (const std::string& p : printing::readPageFile(folder / "sampler.txt"))
        MASHOJA(*table, printing::anchorPictures(p, os::toWindows(folder) + "\\"));
    dialog = std::make_unique<VVISORDLG>(&owner);
    dialog->SETUP("Muestrario", table.get(), &jprint, false, false);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->resize(1000, 760);
    // Lets the new size reach the child widgets before the zoom is fitted to it.
    QCoreApplication::processEvents();
    const std::filesystem::path out =
        std::filesystem::path(std::getenv("SUITE_BINARY_DIR")) / "test-output";
    std::filesystem::create_directories(out);
    dialog->COMANDO(4001);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->OVISOR->grab().save(
        QString::fromStdString((out / "preview_fitwidth.png").string())));
    EXPECT_TRUE(dialog->grab().save(QString::fromStdString((out / "preview_dialog.png").string())));
    dialog->COMANDO(3006);
    dialog->OVISOR->SITESTF = true;
    dialog->COMANDO(4002);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->OVISOR->grab().save(
        QString::fromStdString((out / "preview_wholepage.png").string())));
    // Undoes installQtPrinting, which had replaced the fake printers.
    printing::setPrinters(&fake);
    printing::setFaces(nullptr);
    printing::setImageLibrary(nullptr);
}

}  // namespace
