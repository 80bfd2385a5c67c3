// The reminder viewer and editor as windows, the image viewer, and the translation of the
// date dialogs.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "common/dates.h"
#include "common/dialog_result.h"
#include "common/shell.h"
#include "data/globals.h"
#include "dialogs/image_fit.h"
#include "dialogs/widgets/calculator.h"
#include "dialogs/widgets/image_fit.h"
#include "dialogs/widgets/reminders.h"
#include "dialogs/widgets/small_dialogs.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/codepage.h"
#include "startup/clll.h"
#include "startup/widgets/start.h"
#include "startup/widgets/window_translation.h"
#include "tests/dialogs/dialogs_test_support.h"
#include "tests/support/byte_files.h"

namespace dialogs {
namespace {

namespace fs = std::filesystem;
using controls::testing::ControlsTest;
using testing::keepScreenshot;
using testing::screenshotPath;
using testing::whenShown;

// Opens the reminder viewer and editor, the calculator, the image viewer and the date dialogs as
// real windows, drives them with clicks, keys and commands, and compares their texts, colours and
// stored answers. A modal window blocks the call that opens it, so a test first hands whenShown a
// callback, which works the window and closes it; only then does the call return. ScriptedDialogs
// stands in for message boxes, popups and started programs: answers are queued before the action
// that needs them, and calls are read back afterwards. Files go under the fixture's root_ folder,
// while an accepted editor leaves its values in the global GR_DATOS.
class ReminderWindowsTest : public testing::FolderTest {
  protected:
    void SetUp() override {
        FolderTest::SetUp();
        loadProgramTexts();
    }
    // The list's clock is set to the same rt::Date::today() from which the tests count their
    // offsets, so "2 days ahead" means the same on both sides.
    std::unique_ptr<CLAVISOS> list(const std::string& folder) {
        auto l = std::make_unique<CLAVISOS>(nullptr, folder);
        l->today = [] { return rt::Date::today(); };
        return l;
    }
};

// What the viewer showed over a list: its texts and its picture, kept for a person to look at.
struct ViewerShot {
    QString message, status;
    QImage picture;
    QRect band;  // the message's place in the picture
};

// The callback fills `shot` while LANZAR is still running in this frame, which is why capturing it
// by reference works. When no window opens, the texts stay empty and the picture null.
ViewerShot snapshot(CLAVISOS& l, bool force, const std::string& name) {
    ViewerShot shot;
    whenShown([&shot, name](QWidget* w) {
        auto* v = dynamic_cast<VAVISOS*>(w);
        ASSERT_NE(v, nullptr);
        shot.message = v->mensaje()->text();
        shot.status = v->quedan()->text();
        shot.picture = keepScreenshot(v, name);
        // The picture covers the whole window, so the label's corner is mapped from its own
        // coordinates to the window's before pixels are looked up.
        shot.band = QRect(v->mensaje()->mapTo(v, QPoint(0, 0)), v->mensaje()->size());
        // Ends the viewer by its own button action; LANZAR would not return while the window
        // stayed open.
        v->PULSADO("FINAL");
    });
    LANZAR(l, force);
    return shot;
}

// The message band's own colour, left of its centred text.
QColor bandColour(const ViewerShot& s) {
    // The probe sits 4 pixels inside the band at mid height. A border thicker than that, or a text
    // long enough to reach the left edge, would change what it reads.
    return s.picture.pixelColor(s.band.left() + 4, s.band.center().y());
}

// Whether some point of the message is drawn in `ink`.
bool bandHasInk(const ViewerShot& s, const QColor& ink) {
    // QRect's bottom() and right() are the last points inside, hence `<=`: a band with top 10 and
    // height 20 ends at 29. The match is exact, so the blended edges of smoothed letters do not
    // count and some pixel must carry the full ink colour.
    for (int y = s.band.top(); y <= s.band.bottom(); ++y)
        for (int x = s.band.left(); x <= s.band.right(); ++x)
            if (s.picture.pixelColor(x, y) == ink) return true;
    return false;
}

// A reminder still to come shows black on white; one past its date, or none at all, white on
// dark red, so it is seen at a glance.
TEST_F(ReminderWindowsTest, ViewerLooks) {
    const rt::Date today = rt::Date::today();
    const std::string folder = root_.string() + "/";
    const QColor white(255, 255, 255), black(0, 0, 0), alarm(128, 0, 0);
    auto l = list(folder);
    // Position 0 adds a row instead of replacing one. The text goes in as ANSI, as the list stores
    // it, and is compared later as Unicode. With a last argument of 5 and a date 2 days ahead, the
    // reminder shows without being forced.
    l->GRABAUNO(0, rt::cp::utf8ToAnsi("Renovar el seguro del almacén"), today.addDays(2), 5);
    l->ORDENAR();
    const ViewerShot coming = snapshot(*l, false, "reminders_normal.png");
    EXPECT_EQ(coming.message, QString::fromUtf8("Renovar el seguro del almacén"));
    EXPECT_TRUE(coming.status.startsWith(QString::fromUtf8("Faltan 2 días, previsto para el ")))
        << coming.status.toStdString();
    EXPECT_EQ(bandColour(coming), white);
    EXPECT_TRUE(bandHasInk(coming, black));
    l->GRABAUNO(0, rt::cp::utf8ToAnsi("Pagar el IVA del trimestre"), today.addDays(-3), 0);
    // Sorting puts the date 3 days past before the one 2 days ahead, so the viewer now opens on
    // the late reminder.
    l->ORDENAR();
    const ViewerShot late = snapshot(*l, false, "reminders_alarm.png");
    EXPECT_EQ(late.message, "Pagar el IVA del trimestre");
    EXPECT_TRUE(late.status.startsWith(QString::fromUtf8("Han pasado 3 días, previsto para el ")))
        << late.status.toStdString();
    EXPECT_EQ(bandColour(late), alarm);
    EXPECT_TRUE(bandHasInk(late, white));
    // Nothing is saved under this folder, so the list has no rows, and only the forced launch
    // brings up the window.
    auto empty = list(root_.string() + "/vacio/");
    const ViewerShot none = snapshot(*empty, true, "reminders_empty.png");
    EXPECT_EQ(none.message, "No hay avisos pendientes");
    EXPECT_EQ(none.status, "");
    EXPECT_EQ(bandColour(none), alarm);
    EXPECT_TRUE(bandHasInk(none, white));
    // Nothing due and not forced: no window (an unscripted one would fail the test).
    LANZAR(*empty, false);
}

TEST_F(ReminderWindowsTest, ViewerButtonsAndTheSavedTable) {
    const rt::Date today = rt::Date::today();
    const std::string folder = (root_ / "Comun").string() + "/";  // where GCOMUN points
    {
        // This list is gone at the end of the block, so MIRARAVISOS has to find the reminders in
        // what GRABAR wrote to disk.
        auto l = list(folder);
        l->GRABAUNO(0, "Primero", today.addDays(-1), 0);
        l->GRABAUNO(0, "Segundo", today, 0);
        l->ORDENAR();
        ASSERT_TRUE(l->GRABAR());
    }
    gui::ScriptedDialogs scripted;
    whenShown([&](QWidget* w) {
        auto* v = dynamic_cast<VAVISOS*>(w);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->mensaje()->text(), "Primero");
        // The viewer starts on the earliest reminder, yesterday's, so there is nothing to go back
        // to; one step forward enables the button.
        EXPECT_FALSE(v->button("ANTERIOR")->isEnabled());
        EXPECT_TRUE(v->button("SIGUIENTE")->isEnabled());
        QTest::mouseClick(v->button("SIGUIENTE"), Qt::LeftButton);
        EXPECT_EQ(v->mensaje()->text(), "Segundo");
        EXPECT_TRUE(v->button("ANTERIOR")->isEnabled());
        // "Fecha" offers its popup from 500: next week.
        scripted.answerPopup(500);
        // The popup opens inside this click, so its answer has to be queued already. It moves
        // "Segundo" from today to today + 7.
        QTest::mouseClick(v->button("FECHA"), Qt::LeftButton);
        // Changing the date also takes the viewer from "Segundo" back to the first reminder.
        EXPECT_EQ(v->mensaje()->text(), "Primero");
        // Esc asks "GRABAR"; yes saves.
        scripted.answerBox(gui::Button::Yes);
        QTest::keyClick(v, Qt::Key_Escape);
    });
    dialogs::MIRARAVISOS(nullptr, false);
    EXPECT_EQ(scripted.texts("box").back(), startup::GLLL->YA("GRABAR"));
    // A second list reads the folder afresh, so the checks below see the saved table and not the
    // viewer's memory. Rows count from 1; column 2 is the date and column 4 the message.
    auto saved = list(folder);
    ASSERT_EQ(saved->NLISTA(), 2);
    EXPECT_EQ(saved->DATO(2, 4).asString(), "Segundo");
    EXPECT_EQ(saved->DATO(2, 2).asDate(), today.addDays(7));
}

// The accept command is sent three times: with a blank message, with a message but no date, and
// with both. The first two leave the editor open and add one error each, in that order; the third
// closes it and lets exec() return.
TEST_F(ReminderWindowsTest, EditorRefusesMissingValues) {
    gui::ScriptedDialogs scripted;
    whenShown([&](QWidget* w) {
        auto* e = dynamic_cast<VEAVISOS*>(w);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->PREAVISO()->text().trimmed(), "");  // 0 days show blank
        // Three blanks count as no message, so it is not enough for the field to be non-empty.
        e->MENSAJE()->TEXTVALUE("   ");
        e->MENUCOMMAND(windows::CMD_ELEGIR);
        EXPECT_TRUE(e->isVisible());
        e->MENSAJE()->TEXTVALUE("Llamar al banco");
        e->MENUCOMMAND(windows::CMD_ELEGIR);
        EXPECT_TRUE(e->isVisible());
        // The day comes first: this reads as 12 March 2024, not 3 December.
        e->FECHA()->TEXTVALUE("12/03/2024");
        keepScreenshot(e, "veavisos.png");
        e->MENUCOMMAND(windows::CMD_ELEGIR);
    });
    VEAVISOS editor(nullptr);
    editor.SETUP(789, rt::Value(), rt::Value(), "");
    editor.SETUP2("", rt::Date(), 0);
    editor.exec();
    EXPECT_EQ(scripted.boxTexts(gui::BoxKind::Error),
              (std::vector<std::string>{startup::GLLL->YA("FALTA_MENSAJE"),
                                        startup::GLLL->YA("FALTA_FECHA")}));
    // The accepted editor leaves its values in the global result: 1 the message, 2 the date, 3 the
    // days of notice. The message is trimmed before comparing, as the field may pad it with
    // blanks.
    ASSERT_TRUE(GR_CONDATOS());
    EXPECT_EQ(rt::rTrim(GR_DATOS[1].asString()), "Llamar al banco");
    EXPECT_EQ(GR_DATOS[2].asDate(), rt::Date::fromYmd(2024, 3, 12));
    EXPECT_EQ(GR_DATOS[3].asNumber(), 0);
}

// A person opens the editor and types at once: the keys go to the first field, as the dialog
// gives its focus to its first control.
TEST_F(ReminderWindowsTest, TheEditorTakesTypingInItsFirstFieldAtOnce) {
    gui::ScriptedDialogs scripted;
    VEAVISOS editor(nullptr);
    editor.SETUP(789, rt::Value(), rt::Value(), "");
    editor.SETUP2("", rt::Date::fromYmd(2024, 3, 12), 3);
    editor.show();
    // Qt reports a focus widget only while one of the program's windows is active, so the test
    // waits for that before asking.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus, editor.MENSAJE());
    // The keys go to whichever widget has the focus, as a person's would, and not straight to the
    // message field.
    QTest::keyClicks(focus, "Llamar al banco");
    EXPECT_EQ(rt::rTrim(editor.MENSAJE()->TEXTVALUE()), "Llamar al banco");
    editor.close();
}

TEST_F(ReminderWindowsTest, HelpTopicsOfTheWindows) {
    // Each window opens its own page of the installation's help.
    fs::create_directories(root_ / "bin/ayuda");
    // Empty pages are enough, as only the name of the page passed to the start call is checked.
    for (const char* page : {"AvisosEditar", "Calcu", "Avisos"})
        std::ofstream(root_ / "bin/ayuda" / (std::string(page) + ".htm")) << "<html></html>";
    common::setHelpRoot(root_.string() + "/");
    gui::ScriptedDialogs scripted;
    // Gives the file name in the last argument of the latest start, or an empty text when nothing
    // was started. The three pages have different names, so a window that starts nothing leaves
    // the previous name and fails its check.
    auto opened = [&] {
        const std::vector<gui::ScriptedDialogs::Call> starts = scripted.calls("start");
        return starts.empty() || starts.back().args.empty()
                   ? std::string()
                   : fs::path(starts.back().args.back()).filename().string();
    };
    VEAVISOS editor(nullptr);
    editor.SETUP(789, rt::Value(), rt::Value(), "");
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    QTest::keyClick(&editor, Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(opened(), "AvisosEditar.htm");

    VCALCUDW* c = openCalculator(nullptr, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(c));
    QTest::keyClick(c->entrada(), Qt::Key_F1);
    EXPECT_EQ(opened(), "Calcu.htm");
    c->close();

    auto l = list(root_.string() + "/");
    // The viewer is modal, so the key press is queued before LANZAR, and the callback must close
    // the window itself.
    whenShown([&](QWidget* w) {
        QTest::keyClick(w, Qt::Key_H, Qt::AltModifier);
        w->close();
    });
    LANZAR(*l, true);
    EXPECT_EQ(opened(), "Avisos.htm");
}

TEST(ImageFit, ScalesToTheWidth) {
    struct Case {
        int w, h, client, height;
        double factor;
    };
    // The factor is client width over picture width, and the height is cut down, not rounded: 199
    // * 500 / 300 = 331.67 gives 331. The first case is 300 * 600 / 400 = 450, and the last leaves
    // the size alone.
    const Case cases[] = {
        {400, 300, 600, 450, 1.5}, {300, 199, 500, 331, 5.0 / 3}, {400, 300, 400, 300, 1}};
    for (const Case& c : cases) {
        const ImageFit f = imageFit(c.w, c.h, c.client);
        EXPECT_EQ(f.height, c.height);
        EXPECT_DOUBLE_EQ(f.factor, c.factor);
    }
}

// The CRC of a PNG chunk.
uint32_t crc32(std::string_view bytes) {
    uint32_t c = 0xFFFFFFFFu;
    // The bytes are read as unsigned: a negative char would be widened with ones and spoil the
    // upper 24 bits of the sum.
    for (unsigned char b : bytes) {
        c ^= b;
        // `0u - (c & 1u)` is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied or skipped without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

class ImageViewerTest : public testing::FolderTest {
  protected:
    // Saves a blue picture with a white line every 20 rows, so that a screenshot shows scaling at
    // a glance, and returns its path. The check on save() also fails when Qt has no writer for the
    // format.
    std::string picture(const char* name, const char* format, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(0, 112, 166));
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; y += 20)
                image.setPixelColor(x, y, Qt::white);
        const std::string path = (root_ / name).string();
        EXPECT_TRUE(image.save(QString::fromStdString(path), format));
        return path;
    }
};

TEST_F(ImageViewerTest, NaturalSizeThenScaledToTheWidth) {
    gui::ScriptedDialogs scripted;
    VIMAGEN v(nullptr, picture("foto.png", "PNG", 400, 300));
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    EXPECT_TRUE(v.LBITMAP);
    EXPECT_EQ(v.size(), QSize(400, 300));
    EXPECT_EQ(v.windowTitle(), "IMAGEN_ED_TITULO");
    keepScreenshot(&v, "vimagen.png");
    // Only the width counts: 600 / 400 = 1.5 makes the height 300 * 1.5 = 450, and the 280 asked
    // for here is overridden.
    v.resize(600, 280);
    // Lets the pending events run, so that the viewer has corrected its height before the size is
    // checked.
    QTest::qWait(0);
    EXPECT_TRUE(v.LSTRETCH);
    EXPECT_EQ(v.size(), QSize(600, 450));
    v.close();
    EXPECT_TRUE(v.SICERRADA);
    EXPECT_EQ(v.APOS.width, 600 + v.CX);
    EXPECT_TRUE(scripted.calls("box").empty());
}

TEST_F(ImageViewerTest, FilesThatAreNoPicture) {
    const std::string good = picture("foto.png", "PNG", 40, 30);
    const std::string bytes = testsupport::readBytes(good);
    // The PNG signature (8 bytes) and the header chunk (25) end at byte 33, so the cut at 60
    // leaves a readable size but an incomplete picture.
    std::ofstream((root_ / "corta.png").string(), std::ios::binary) << bytes.substr(0, 60);
    std::ofstream((root_ / "texto.png").string(), std::ios::binary) << "no soy una imagen";
    // A sound header that claims a picture of 60000 x 60000 pixels: above the reader's limit.
    std::string huge = bytes;
    // A PNG keeps its width in bytes 16 to 19 and its height in 20 to 23, highest byte first: 00
    // 00 EA 60 is 60000.
    huge[16] = huge[20] = 0;
    huge[17] = huge[21] = 0;
    huge[18] = huge[22] = static_cast<char>(0xEA);
    huge[19] = huge[23] = 0x60;
    // The chunk's CRC covers its type and data, 4 + 13 bytes from offset 12, and is stored at 29,
    // highest byte first. Without a matching one the file would be refused as damaged and the size
    // limit never reached.
    const uint32_t crc = crc32(std::string_view(huge).substr(12, 17));
    for (int i = 0; i < 4; ++i)
        huge[29 + static_cast<size_t>(i)] = static_cast<char>(crc >> (24 - 8 * i));
    std::ofstream((root_ / "enorme.png").string(), std::ios::binary) << huge;
    for (const char* name : {"no_existe.png", "corta.png", "texto.png", "enorme.png"}) {
        // A new recorder for each file, so that exactly one error box is expected per viewer. The
        // box comes from the constructor, before show().
        gui::ScriptedDialogs scripted;
        VIMAGEN v(nullptr, (root_ / name).string());
        EXPECT_FALSE(v.LBITMAP) << name;
        EXPECT_EQ(scripted.boxTexts(gui::BoxKind::Error),
                  (std::vector<std::string>{"IMAGEN_ED_ERROR"}))
            << name;
        EXPECT_EQ(v.windowTitle(), "IMAGEN_ED_TITULO");
        v.show();
        v.close();
        EXPECT_TRUE(v.SICERRADA);
    }
    // Formats of the image plugins: TIFF, and TGA, which has no signature (the plugin only
    // reads it: the file is written here by hand, 4 x 4 pixels, uncompressed true colour).
    std::string tga(18, '\0');
    // Byte 2 is the image type, 12 and 14 the low bytes of width and height, and 16 the bits per
    // pixel. At 24 bits, the 4 x 4 pixels need the 48 bytes appended below.
    tga[2] = 2;
    tga[12] = 4;
    tga[14] = 4;
    tga[16] = 24;
    tga += std::string(4 * 4 * 3, '\x60');
    tga += std::string(8, '\0') + "TRUEVISION-XFILE." + std::string(1, '\0');  // the 2.0 footer
    std::ofstream((root_ / "foto.tga").string(), std::ios::binary) << tga;
    picture("foto.tif", "TIFF", 40, 30);
    for (const char* name : {"foto.tif", "foto.tga"}) {
        gui::ScriptedDialogs scripted;
        VIMAGEN v(nullptr, (root_ / name).string());
        EXPECT_TRUE(v.LBITMAP) << name;
    }
}

// Translated texts of one window.
class OneSection : public startup::SectionSource {
  public:
    // Claims only the sections of the two date windows.
    bool hasSection(std::string_view s) const override {
        return s == "VLEEFECHA" || s == "VDESDEHASTA";
    }
    // The section name goes into the title, so a window that looked up the wrong section would
    // show it. Any other key gives an empty text.
    std::string value(std::string_view s, std::string_view key) const override {
        if (key == "V_TITULO") return std::string(s) + " traducido";
        if (key == "FIXEDTEXT1") return "Texto";
        return std::string();
    }
};

TEST_F(ControlsTest, DateDialogsAreTranslated) {
    OneSection texts;
    // The windows take their texts while being constructed: the source is set before them and
    // withdrawn before the checks. Withdrawing it also keeps the global pointer from outliving the
    // local `texts`.
    startup::setWindowTexts(&texts);
    VLEEFECHA date(nullptr);
    VDESDEHASTA period(nullptr);
    startup::setWindowTexts(nullptr);
    EXPECT_EQ(date.windowTitle(), "VLEEFECHA traducido");
    EXPECT_EQ(period.windowTitle(), "VDESDEHASTA traducido");
    // The label is found by its object name, which is also the key its text is looked up by.
    EXPECT_EQ(date.findChild<QLabel*>("FIXEDTEXT1")->text(), "Texto");
}

}  // namespace
}  // namespace dialogs
