// The warning window, the search box and the pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "controls/widgets/advierte.h"
#include "controls/widgets/images/pictures.h"
#include "controls/widgets/install.h"
#include "controls/widgets/vjbuscar.h"
#include "controls_test_support.h"
#include "platform/gui/widgets/qt_dialogs.h"

namespace controls {
namespace {

using testing::ControlsTest;

class WarningTest : public ControlsTest {};

// Drives the modal window once it shows: tick the box or not, then press a button or close it.
gui::WarningAnswer answerWith(bool canCancel, bool tick, const char* button) {
    // The timer is queued before ADVIERTE is called, because that call does not return until the
    // window is gone. The modal window's own event loop then runs this callback.
    QTimer::singleShot(0, [=] {
        // The cast gives null when another kind of window, or none, is the active modal one.
        // ASSERT_NE then returns from the callback only, not from answerWith.
        auto* w = dynamic_cast<VADVIERTE*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->OCCCANCELAR->isVisible(), canCancel);
        if (tick) w->ODCNOMOSTRAR->setChecked(true);
        // Wrapping the name in std::string compares characters; == between two const char* would
        // compare addresses. A name that is neither of the two tested falls through to closing the
        // window.
        if (std::string(button) == "seguir")
            QTest::mouseClick(w->OCCSEGUIR, Qt::LeftButton);
        else if (std::string(button) == "cancelar")
            QTest::mouseClick(w->OCCCANCELAR, Qt::LeftButton);
        else
            w->close();  // the close box
    });
    return ADVIERTE(nullptr, "Texto de la advertencia", canCancel);
}

TEST_F(WarningTest, AnswersCancelledAndTheTick) {
    struct Case {
        bool canCancel, tick;
        const char* button;
        bool cancelled;
    };
    // The close box counts as cancelling even when there is no Cancel button, as in {false, false,
    // "close", true}. The tick is reported however the window ends: {true, true, "cancelar", true}
    // must come back both cancelled and ticked.
    const Case cases[] = {
        {true, false, "seguir", false}, {true, true, "seguir", false},
        {true, true, "cancelar", true}, {true, false, "close", true},
        {false, false, "close", true},  {false, true, "seguir", false},
    };
    for (const Case& c : cases) {
        const gui::WarningAnswer a = answerWith(c.canCancel, c.tick, c.button);
        EXPECT_EQ(a.cancelled, c.cancelled) << c.button;
        EXPECT_EQ(a.dontShowAgain, c.tick) << c.button;
    }
}

TEST_F(WarningTest, TextIsReadOnlyOnDarkRed) {
    VADVIERTE w(nullptr);
    w.ODCTEXTO->setPlainText(QString("Una advertencia larga. ").repeated(40));
    EXPECT_TRUE(w.ODCTEXTO->isReadOnly());
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(191, 0, 0));
    EXPECT_EQ(w.windowTitle(), "Advertencia");
    w.show();
    // Showing and laying out go through events, so the scroll bar's visibility can be judged only
    // after they are processed.
    QApplication::processEvents();
    // A text longer than the box shows the scroll bar to read the rest.
    QScrollBar* bar = w.ODCTEXTO->verticalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    // ...drawn in the ordinary colours, not lost in the window's red.
    const QImage image = bar->grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limits catch the window's own 191, 0, 0 and shades near it. A grey never counts:
            // with red above 150, its green and blue are above 90 too.
            if (c.red() > 150 && c.green() < 90 && c.blue() < 90) ++red;
        }
    // Up to a tenth of the bar may look reddish: for 16 by 200 pixels, fewer than 320. An empty
    // grab fails as well, since 0 is not less than 0.
    EXPECT_LT(red, image.width() * image.height() / 10);
    testing::keepScreenshot(&w, "advierte.png");
}

TEST_F(WarningTest, TheProgramsServiceShowsThisWindow) {
    // The windows are installed first, so that a warning asked of the program's dialog service,
    // not of ADVIERTE directly, ends in a VADVIERTE. The callback checks that with its cast and
    // presses the button so the blocked call can return.
    installWindows();
    gui::DialogService& program = gui::programDialogs();
    QTimer::singleShot(0, [] {
        auto* w = dynamic_cast<VADVIERTE*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w->OCCSEGUIR, Qt::LeftButton);
    });
    EXPECT_FALSE(program.warning(nullptr, "x", true).cancelled);
}

// Plays both parts the box needs from the one pointer it is given: the widget it is placed
// against, and the receiver of the searches and of the open or closed notices, which are only
// recorded.
class SearchOwnerWindow : public QWidget, public SearchOwner {
  public:
    std::vector<std::string> searches;
    bool open = false;
    void BUSCAR(const std::string& text) override { searches.push_back(text); }
    void SIBUSCARABIERTA(bool isOpen) override { open = isOpen; }
};

TEST_F(WarningTest, SearchBoxHandsTrimmedTextToItsOwner) {
    SearchOwnerWindow owner;
    owner.resize(500, 300);
    owner.show();
    auto* box = new VJBUSCAR(&owner);
    // The constructor already tells the owner that the box is open, before show() is called.
    EXPECT_TRUE(owner.open);
    box->show();
    QApplication::processEvents();
    // The box's position is in screen coordinates, so the owner's corner is mapped to them. With
    // the owner 500 wide, a box 200 wide would start 295 pixels from its left edge and 5 below its
    // top.
    const QPoint expected = owner.mapToGlobal(QPoint(owner.width() - box->width() - 5, 5));
    EXPECT_EQ(box->pos(), expected);
    testing::keepScreenshot(box, "vjbuscar.png");

    // Return and the button both send the text without its outer blanks, and neither clears it, so
    // typing once gives "abc" twice.
    QTest::keyClicks(box->TEXTO, "  abc  ");
    QTest::keyClick(box->TEXTO, Qt::Key_Return);
    QTest::mouseClick(box->BUSCARBUTTON, Qt::LeftButton);
    EXPECT_EQ(owner.searches, (std::vector<std::string>{"abc", "abc"}));
    EXPECT_TRUE(box->isVisible());

    // Placed once: moving the owner later does not move the box.
    owner.move(owner.pos() + QPoint(40, 40));
    box->hide();
    box->show();
    EXPECT_EQ(box->pos(), expected);

    QTest::keyClick(box->TEXTO, Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(owner.open);
    delete box;

    // A second box turns the owner's flag back to true, so the false below can come only from its
    // TERMINARBUTTON. Declared after the owner, it is also destroyed before it.
    VJBUSCAR again(&owner);
    EXPECT_TRUE(owner.open);
    QTest::mouseClick(again.TERMINARBUTTON, Qt::LeftButton);
    EXPECT_FALSE(owner.open);
}

class PicturesTest : public ControlsTest {};

TEST_F(PicturesTest, AllFortySixLoadWithTheirSizes) {
    // With the two toolbar strips and the list window's icon of the window framework.
    EXPECT_EQ(pictureResourceNames().size(), 46u);
    EXPECT_EQ(BMPINFO().size(), QSize(17, 16));
    EXPECT_EQ(BMPTOOLIMPRIMIR().size(), QSize(47, 34));
    EXPECT_EQ(BMPTOOLTERMINAR().size(), QSize(46, 31));
    EXPECT_EQ(BMPEURO().size(), QSize(32, 32));
    const std::vector<QPixmap> bitmaps = {BMPABAJO(),
                                          BMPABAJOFINAL(),
                                          BMPARRIBA(),
                                          BMPARRIBAINICIO(),
                                          BMPBUSCAR(),
                                          BMPCADENA(),
                                          BMPCALCULADORA(),
                                          BMPCAMBIAR(),
                                          BMPCANCELAR(),
                                          BMPCLIENTES(),
                                          BMPD(),
                                          BMPEMITIDAS(),
                                          BMPESCRIBE(),
                                          BMPEURO(),
                                          BMPEXTRAS(),
                                          BMPGIRO(),
                                          BMPIMPRESORA(),
                                          BMPINFO(),
                                          BMPINSERTAR(),
                                          BMPINTERROGANTE(),
                                          BMPMAS(),
                                          BMPMASPQ(),
                                          BMPMENOS(),
                                          BMPNUEVO(),
                                          BMPORIAPAISADO(),
                                          BMPORINORMAL(),
                                          BMPPANTALLA(),
                                          BMPPELIGRO(),
                                          BMPPROVEEDORES(),
                                          BMPRECIBIDAS(),
                                          BMPREGANTERIOR(),
                                          BMPREGPRIMERO(),
                                          BMPREGSIGUIENTE(),
                                          BMPREGULTIMO(),
                                          BMPTOOLIMPRIMIR(),
                                          BMPTOOLTERMINAR(),
                                          BMPUNOMAS(),
                                          BMPUNOMENOS()};
    for (const QPixmap& p : bitmaps)
        EXPECT_FALSE(p.isNull());
    // These 38 bitmaps and the 5 icons below, with the three others mentioned at the top, make the
    // 46 names. Adding a bitmap changes both totals.
    EXPECT_EQ(bitmaps.size(), 38u);
    const std::vector<QIcon> icons = {ICOCALC(), ICOCALCPEQUE(), ICOIMPRE(), ICOLIBRETA(), QUBV()};
    for (const QIcon& i : icons)
        EXPECT_FALSE(i.isNull());
    // value(0) gives an invalid QSize when the icon holds no sizes, so an empty icon fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(QUBV().availableSizes().value(0), QSize(64, 64));
    EXPECT_EQ(ICOIMPRE().availableSizes().value(0), QSize(16, 16));

    // Every bitmap is a 16-colour one.
    for (const std::string& name : pictureResourceNames()) {
        if (!QFile::exists(QString(":/pictures/%1.bmp").arg(QString::fromStdString(name))))
            continue;
        // Read straight from the resource, so the colours counted are the stored ones, before
        // loadBitmapResource puts in the palette's.
        const QImage raw(QString(":/pictures/%1.bmp").arg(QString::fromStdString(name)));
        EXPECT_LE(raw.colorCount(), 16) << name;
    }
    EXPECT_THROW(loadBitmapResource("BMPNOEXISTE", QPalette()), std::runtime_error);
}

TEST_F(PicturesTest, TheThreeGreysBecomeThePalettesColours) {
    QPalette palette;
    palette.setColor(QPalette::Dark, QColor(10, 20, 30));
    palette.setColor(QPalette::Button, QColor(40, 50, 60));
    palette.setColor(QPalette::Midlight, QColor(70, 80, 90));
    const QImage image = loadBitmapResource("bmpbuscar", palette);  // any case
    EXPECT_EQ(image.pixelColor(0, 0), QColor(40, 50, 60));  // the background was button face
    // Looks at the colour table, not the pixels, so a grey left there fails even if no pixel uses
    // it.
    for (QRgb c : image.colorTable()) {
        EXPECT_NE(c, qRgb(128, 128, 128));
        EXPECT_NE(c, qRgb(192, 192, 192));
        EXPECT_NE(c, qRgb(223, 223, 223));
    }
    // A bitmap created after the colours change shows the new ones.
    const QPalette before = QApplication::palette();
    QPalette changed = before;
    changed.setColor(QPalette::Button, QColor(1, 2, 3));
    // The application palette is shared by the whole process, so the old one is put back below;
    // EXPECT_EQ does not stop the test, so a mismatch still reaches that line. BMPMAS takes no
    // palette and has to read this one when called.
    QApplication::setPalette(changed);
    EXPECT_EQ(BMPMAS().toImage().pixelColor(0, 0), QColor(1, 2, 3));
    QApplication::setPalette(before);
}

TEST_F(PicturesTest, EveryPictureIsDrawnOnTheContactSheet) {
    // The toolbar strips have a screenshot of their own.
    std::vector<std::string> names;
    for (const std::string& name : pictureResourceNames())
        if (name != "BMPTOOLBAR" && name != "ITOOLBAR") names.push_back(name);
    const int columns = 8, cellW = 200, cellH = 160;
    // Rounds up: the 46 names less the two strips leave 44, and (44 + 7) / 8 gives 6 rows, a sheet
    // of 1600 by 960.
    const int rows = (static_cast<int>(names.size()) + columns - 1) / columns;
    QImage sheet(columns * cellW, rows * cellH, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    std::vector<std::pair<std::string, QRect>> drawnAt;
    for (size_t i = 0; i < names.size(); ++i) {
        const int x = static_cast<int>(i % columns) * cellW,
                  y = static_cast<int>(i / columns) * cellH;
        QPixmap pic;
        // rfind with position 0 matches only at the start of the name, so this is a prefix test.
        // Other names are loaded as icons and drawn at their first available size.
        if (names[i].rfind("BMP", 0) == 0)
            pic = QPixmap::fromImage(loadBitmapResource(names[i], QApplication::palette()));
        else
            pic = loadIconResource(names[i]).pixmap(
                loadIconResource(names[i]).availableSizes().value(0));
        // Four times their size; the 64-pixel program icon at twice, to fit its cell.
        const QSize shown = pic.width() > 48 ? pic.size() * 2 : pic.size() * 4;
        EXPECT_FALSE(pic.isNull()) << names[i];
        // A 47 by 34 picture grows to 188 by 136 and, with the 4-pixel margin, ends at 140, just
        // above the label at 142. The place is kept for the check made once painting is over.
        drawnAt.emplace_back(names[i], QRect(QPoint(x + 4, y + 4), shown));
        p.drawPixmap(QRect(QPoint(x + 4, y + 4), shown), pic);
        p.setPen(Qt::black);
        p.drawText(QRect(x, y + cellH - 18, cellW, 16), Qt::AlignLeft,
                   QString::fromStdString(names[i]) +
                       QString(" %1x%2").arg(pic.width()).arg(pic.height()));
    }
    p.end();
    EXPECT_TRUE(
        sheet.save(QString::fromStdString(testing::screenshotPath("bitmaps.png").string())));
    // Each picture left something other than the sheet's white where it was drawn.
    for (const auto& [name, place] : drawnAt) {
        bool marked = false;
        // QRect's right() and bottom() still lie inside the rectangle, hence the <=. Testing
        // marked in both loops stops the search at the first pixel that is not white.
        for (int y = place.top(); y <= place.bottom() && !marked; ++y)
            for (int x = place.left(); x <= place.right() && !marked; ++x)
                marked = sheet.pixelColor(x, y) != QColor(Qt::white);
        EXPECT_TRUE(marked) << name;
    }
}

}  // namespace
}  // namespace controls
