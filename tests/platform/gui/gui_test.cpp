/*
 * Exercises the GUI layer from the bottom up: conversions of text, colours, fonts and dialog
 * units, then widgets built from a DialogResource, then message boxes, pick lists and the error
 * log. A ScriptedDialogs puts itself in front of gui::dialogs() for as long as it lives, so code
 * that asks a question gets a queued answer and the call is recorded. The real Qt boxes are
 * answered by a timer armed before the blocking call. Settings, log path and installation root are
 * shared by the whole process and outlast a test, so what one test sets can reach the next.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/gui/colors.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/error_handler.h"
#include "platform/gui/widgets/dialog_units.h"
#include "platform/gui/widgets/font_map.h"
#include "platform/gui/widgets/qt_dialogs.h"
#include "platform/gui/widgets/resource.h"
#include "platform/gui/widgets/text.h"
#include "platform/os/files.h"
#include "platform/runtime/settings.h"
#include "tests/platform/os/os_test_support.h"
#include "tests/support/tree_snapshot.h"

namespace {

TEST(GuiText, EveryAnsiByteRoundTripsThroughQt) {
    std::string all;
    // The counter is an int because a char could never reach 256, and it starts at 1 to leave the
    // null byte out.
    for (int c = 1; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    EXPECT_EQ(gui::fromQt(gui::toQt(all)), all);
    // Byte 0x80 is the euro sign in code page 1252, so a plain Latin-1 conversion would fail here,
    // while 0xB7 has the same value in both.
    EXPECT_EQ(gui::toQt("\x80"), QString(QChar(0x20AC)));
    EXPECT_EQ(gui::toQt("\xB7"), QString(QChar(0x00B7)));
    // A character with no ANSI byte becomes a question mark, so this direction can lose text.
    EXPECT_EQ(gui::fromQt(QString(QChar(0x4E2D))), "?");
}

TEST(GuiColors, ColorRefKeepsRedInTheLowestByte) {
    EXPECT_EQ(gui::rgb(115, 115, 115), 0x737373u);
    // 106 is 0x6A and 147 is 0x93. Blue lands in the high byte and red, 0, in the low one, giving
    // 0x936A00.
    EXPECT_EQ(gui::rgb(0, 106, 147), 0x936A00u);
    const QColor c = gui::toQColor(gui::rgb(1, 2, 3));
    EXPECT_EQ(c.red(), 1);
    EXPECT_EQ(c.green(), 2);
    EXPECT_EQ(c.blue(), 3);
    EXPECT_EQ(gui::fromQColor(c), gui::rgb(1, 2, 3));
    EXPECT_EQ(gui::predefinedColor(7), gui::rgb(255, 255, 255));
}

TEST(GuiFonts, WindowsFacesMapToInstalledOnes) {
    struct Case {
        const char* windows;
        const char* installed;
    } cases[] = {{"MS Shell Dlg", "Liberation Sans"},
                 {"Microsoft Sans Serif", "Liberation Sans"},
                 {"arial", "Liberation Sans"},
                 {"Courier New", "Liberation Mono"},
                 {"Times New Roman", "Liberation Serif"},
                 {"DejaVu Sans", "DejaVu Sans"}};
    // The lower-case "arial" shows that a face is found whatever its case, and the last row that a
    // face needing no substitute comes back unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(gui::substituteFace(c.windows), c.installed) << c.windows;
}

TEST(GuiDialogUnits, MulDivRoundsHalfAwayFromZero) {
    EXPECT_EQ(gui::mulDiv(1, 100, 200), 1);
    // 3 * 100 / 200 is 1.5 and becomes 2. The negative twin below becomes -2, where adding a half
    // and rounding down would give -1.
    EXPECT_EQ(gui::mulDiv(3, 100, 200), 2);
    EXPECT_EQ(gui::mulDiv(-3, 100, 200), -2);
    EXPECT_EQ(gui::mulDiv(150, 100, 200), 75);
    // A zero divisor gives -1 instead of trapping, which a caller cannot tell from a true result
    // of -1.
    EXPECT_EQ(gui::mulDiv(5, 6, 0), -1);
}

TEST(GuiResource, ControlsAreLaidOutInPixelsOfTheDialogFont) {
    gui::DialogResource r;
    r.name = "vPrueba";
    r.caption = "Prueba";
    r.width = 349, r.height = 123;
    r.controls = {{100,
                   gui::ControlKind::PushButton,
                   "Importar",
                   "IMPORTAR ",
                   12,
                   89,
                   321,
                   13,
                   gui::kFlat | gui::kTabStop,
                   {},
                   {},
                   {}},
                  {102, gui::ControlKind::FixedText, "FixedText1", "Fichero", 12, 30, 321, 12,
                   gui::kCentred, gui::FontSpec{"Microsoft Sans Serif", 10, true},
                   gui::rgb(255, 255, 255), gui::rgb(60, 60, 60)}};
    QDialog dialog;
    auto controls = gui::buildDialog(&dialog, r);

    // The resource names no font of its own, so the expected sizes are worked out from 8-point
    // Liberation Sans, separately from the code under test.
    QFont font("Liberation Sans");
    font.setPointSize(8);
    QFontMetrics m(font);
    // The average letter width, rounded to nearest: 52 letters totalling 338 pixels give 338 / 26
    // = 13, plus 1 is 14, halved is 7, for a true average of 6.5.
    const int bx =
        (m.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
    const int by = m.height();
    // Horizontal units are quarters of bx and vertical ones eighths of by. Adding div / 2 first
    // rounds to nearest: with bx 6, 349 units are (2094 + 2) / 4 = 524 pixels.
    auto px = [](int du, int base, int div) { return (du * base + div / 2) / div; };

    EXPECT_EQ(dialog.objectName(), "VPRUEBA");
    EXPECT_EQ(dialog.size(), QSize(px(349, bx, 4), px(123, by, 8)));
    // The map is keyed by the control's name in upper case, "Importar" here, and at() throws if
    // the control was not built.
    QWidget* button = controls.at("IMPORTAR");
    EXPECT_EQ(button->objectName(), "IMPORTAR");
    EXPECT_EQ(button->geometry(),
              QRect(px(12, bx, 4), px(89, by, 8), px(321, bx, 4), px(13, by, 8)));
    // The cast is unchecked: it relies on the PushButton kind having produced a QPushButton.
    EXPECT_TRUE(static_cast<QPushButton*>(button)->isFlat());
    auto* label = static_cast<QLabel*>(controls.at("FIXEDTEXT1"));
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->font().pointSize(), 10);
    // Masked because the alignment value can carry vertical flags as well.
    EXPECT_EQ(label->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(60, 60, 60));
}

TEST(GuiDialogService, ScriptedAnswersAreTakenInOrderAndRecorded) {
    gui::ScriptedDialogs script;
    script.answerBox(gui::Button::Yes);
    script.answerFile("/tmp/contact1.dbf");
    EXPECT_EQ(gui::dialogs().messageBox(nullptr, gui::BoxKind::Question, "T", "Q?"),
              gui::Button::Yes);
    // The one queued box answer is used up, so this box reports Closed instead of waiting for a
    // person.
    EXPECT_EQ(gui::dialogs().messageBox(nullptr, gui::BoxKind::Question, "T", "Again?"),
              gui::Button::Closed);
    EXPECT_EQ(gui::dialogs().chooseFile(nullptr, {}), "/tmp/contact1.dbf");
    // Files have a queue of their own, and once it is empty the answer is an empty path, as if
    // nothing was chosen.
    EXPECT_EQ(gui::dialogs().chooseFile(nullptr, {}), "");
    // Calls that found no answer waiting are recorded too: two boxes and two file choices.
    ASSERT_EQ(script.calls().size(), 4u);
    EXPECT_EQ(script.calls()[1].text, "Again?");
}

TEST(GuiDialogService, ScriptedServicesStandInFrontAndPutThePreviousBack) {
    // Declared before the scripted services, so it is destroyed after them.
    gui::QtDialogs program;
    gui::setDialogs(&program);
    gui::ScriptedDialogs outer;
    {
        gui::ScriptedDialogs inner;
        EXPECT_EQ(&gui::dialogs(), &inner);
        gui::setDialogs(nullptr);  // start-up's service changes behind the scripted one
        EXPECT_EQ(&gui::dialogs(), &inner);
    }
    // The end of the inner block uncovers the outer service. Scripted services nest, so they have
    // to go in the reverse order of their creation, as scopes ensure.
    EXPECT_EQ(&gui::dialogs(), &outer);
}

TEST(GuiDialogService, PickListsOverLinesAskOnlyWhenThereAreLines) {
    gui::ScriptedDialogs script;
    // Queued before the empty list is offered: that request must neither use up the answer nor be
    // recorded, so the 2 is still there for the second list.
    script.answerPick({2});
    EXPECT_TRUE(gui::dialogs().pickRows(nullptr, gui::PickRequest::ofLines("Tipo", {})).empty());
    EXPECT_TRUE(script.calls("pick").empty());
    EXPECT_EQ(gui::dialogs().pickRows(nullptr,
                                      gui::PickRequest::ofLines("Tipo", {"Cartas", "Etiquetas"})),
              std::vector<int64_t>{2});
    script.answerPick({3, 1, 9});  // a row outside the list is not an answer
    gui::PickRequest bands = gui::PickRequest::ofLines("Bandas", {"a", "b", "c"}, 25);
    bands.multiple = true;
    bands.ticked = {2};
    // The column is as wide as the longest line, at least the width asked for.
    EXPECT_EQ(gui::PickRequest::ofLines("Tipo", {"Cartas", "Etiquetas"}).widths,
              std::vector<int>{9});
    EXPECT_EQ(bands.widths, std::vector<int>{25});
    // Rows count from 1. Of the answers 3, 1 and 9, the 9 is dropped because there are three
    // lines, and the rest come back in ascending order.
    EXPECT_EQ(gui::dialogs().pickRows(nullptr, bands), (std::vector<int64_t>{1, 3}));
    const auto calls = script.calls("pick");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].args, (std::vector<std::string>{"a", "b", "c"}));
    // The rows ticked beforehand are recorded with the request and do not leak into the answer.
    EXPECT_EQ(calls[1].ticked, std::vector<int64_t>{2});
}

// Once the next box shows, ticks its check box when `tick` and clicks the button `pick` gives.
void answerNextBox(std::function<QAbstractButton*(QMessageBox*)> pick, bool tick = false) {
    // The timer fires once an event loop runs, which happens inside the blocking box call. This
    // function must therefore be called before the box is opened, once per box.
    QTimer::singleShot(0, [pick, tick] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box == nullptr || !box->isVisible()) continue;
            if (tick && box->checkBox()) box->checkBox()->setChecked(true);
            if (QAbstractButton* b = pick(box)) return b->click();
            return box->done(0);  // a box without that button: do not hang the run
        }
        // No box is up yet, so it arms itself again for the next turn of the loop.
        answerNextBox(pick, tick);
    });
}

// button() gives null when the box lacks that standard button, and the timer then closes the box
// so that the test fails instead of hanging.
std::function<QAbstractButton*(QMessageBox*)> standard(QMessageBox::StandardButton b) {
    return [b](QMessageBox* box) { return box->button(b); };
}

std::function<QAbstractButton*(QMessageBox*)> captioned(QString caption) {
    // The return type is spelled out because the two returns, a pointer and nullptr, would not
    // deduce to one type. Captions are compared exactly, so the "&" that marks the shortcut letter
    // is part of the match.
    return [caption](QMessageBox* box) -> QAbstractButton* {
        for (QAbstractButton* b : box->buttons())
            if (b->text() == caption) return b;
        return nullptr;
    };
}

TEST(GuiDialogService, QtBoxesAnswerTheButtonClicked) {
    gui::QtDialogs qt;
    answerNextBox(standard(QMessageBox::Cancel));
    EXPECT_EQ(qt.messageBox(nullptr, gui::BoxKind::Question, "T", "Q?", gui::Buttons::YesNoCancel),
              gui::Button::Cancel);
    answerNextBox(standard(QMessageBox::No));
    EXPECT_EQ(qt.messageBox(nullptr, gui::BoxKind::Question, "T", "Q?"), gui::Button::No);
    // The second argument ticks the box's check box before the click. Cancelling with the tick
    // gives true in both fields, and continuing without it gives false in both.
    answerNextBox(captioned("&Si, cancelar"), true);
    EXPECT_EQ(qt.warning(nullptr, "Cuidado", true), (gui::WarningAnswer{true, true}));
    answerNextBox(captioned("&Continuar"));
    EXPECT_EQ(qt.warning(nullptr, "Cuidado", false), (gui::WarningAnswer{false, false}));
}

TEST(GuiErrorHandler, UnhandledErrorIsShownAndAppendedToTheLog) {
    const auto log = std::filesystem::temp_directory_path() / "gui_error_handler_test.log";
    // The handler appends, so a log left by an earlier run could satisfy the searches below.
    std::filesystem::remove(log);
    gui::setErrorLogPath(log);
    rt::settings().errorLog = true;
    // Takes the error boxes, which would otherwise wait for a click.
    gui::ScriptedDialogs script;

    rt::ErrorInfo info;
    info.description = "Error de apertura";
    info.fileName = "Clientes.dbf";
    info.osCode = 32;
    // guard swallows the exception and returns false. It returns true when the function ends
    // normally.
    EXPECT_FALSE(gui::guard(nullptr, [&] { throw rt::RuntimeError(info); }));
    EXPECT_FALSE(gui::guard(nullptr, [] { throw std::runtime_error("otro"); }));
    EXPECT_TRUE(gui::guard(nullptr, [] {}));

    std::ifstream in(log, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Description: Error de apertura\r\n"), std::string::npos);
    EXPECT_NE(text.str().find("File: Clientes.dbf\r\n"), std::string::npos);
    EXPECT_NE(text.str().find("OS code: 32\r\n"), std::string::npos);
    // An ordinary std::exception is logged with its what() text as the description.
    EXPECT_NE(text.str().find("Description: otro\r\n"), std::string::npos);
    // Three guarded calls, two boxes: the one that succeeded shows nothing.
    ASSERT_EQ(script.calls().size(), 2u);
    EXPECT_EQ(script.calls()[0].box, gui::BoxKind::Error);
    rt::resetSettings();
    std::filesystem::remove(log);
}

// The log lies in the installation's bin folder, often on a share: a link planted in its place
// leads the report nowhere, whether to a file outside or to no file yet, and what lies outside
// stays byte for byte; the log of its own keeps growing.
TEST(GuiErrorHandler, ALogThatIsALinkOutOfTheInstallationGetsNothing) {
    const ostest::ScratchFolder scratch;
    // Static, so that the lambda below can name it without a capture.
    static std::filesystem::path root;
    root = scratch.path() / "suite";
    os::setInstallationRoot([] { return os::toWindows(root) + "\\"; });
    // Its destructor undoes the process-wide settings on whatever path the test ends, and runs
    // before the scratch folder, declared earlier, is destroyed.
    struct Reset {
        ~Reset() {
            os::setInstallationRoot(nullptr);
            gui::resetErrorLogPath();
            rt::resetSettings();
        }
    } reset;
    rt::settings().errorLog = true;
    gui::ScriptedDialogs script;
    scratch.write("elsewhere/diario.txt", "del vecino\r\n");
    std::filesystem::create_directories(root / "bin");
    // Taken before nuevo.txt could exist, so a file created through the dangling link would show
    // up as a difference.
    const auto before = testsupport::treeSnapshot(scratch.path() / "elsewhere");
    for (const char* target : {"diario.txt", "nuevo.txt"}) {
        SCOPED_TRACE(target);
        // Removes the previous round's link and not what it points to; create_symlink would throw
        // if the name were still taken.
        std::filesystem::remove(root / "bin/error.log");
        std::filesystem::create_symlink(scratch.path() / "elsewhere" / target,
                                        root / "bin/error.log");
        gui::setErrorLogPath(root / "bin/error.log");
        EXPECT_FALSE(gui::guard(nullptr, [] { throw std::runtime_error("fallo"); }));
        EXPECT_EQ(testsupport::treeSnapshot(scratch.path() / "elsewhere"), before);
        // The link must also still be there: refusing to write does not mean replacing it with a
        // fresh log.
        EXPECT_TRUE(std::filesystem::is_symlink(root / "bin/error.log"));
    }
    // With the link gone the same path is free, and the two errors that follow must both land in
    // an ordinary file.
    std::filesystem::remove(root / "bin/error.log");
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(gui::guard(nullptr, [] { throw std::runtime_error("fallo"); }));
    const std::string log = scratch.read("suite/bin/error.log");
    const size_t first = log.find("Description: fallo\r\n");
    EXPECT_NE(first, std::string::npos) << log;
    // The search resumes one character past the first hit, so a single entry cannot count twice.
    EXPECT_NE(log.find("Description: fallo\r\n", first + 1), std::string::npos) << log;
}

}  // namespace

// A disabled flat button on a tinted window still shows its caption.
TEST(GuiResource, ADisabledFlatButtonStaysReadableOnATintedWindow) {
    gui::DialogResource r;
    r.name = "vTinte";
    r.width = 120, r.height = 30;
    r.backColor = gui::rgb(188, 199, 188);
    r.controls = {{.id = 101,
                   .kind = gui::ControlKind::PushButton,
                   .name = "Anterior",
                   .caption = "<<<  Anterior",
                   .x = 4,
                   .y = 4,
                   .width = 100,
                   .height = 14,
                   .style = gui::kFlat | gui::kTabStop}};
    QDialog dialog;
    auto controls = gui::buildDialog(&dialog, r);
    QWidget* button = controls.at("ANTERIOR");
    // Disabling makes the style draw the caption in its disabled colours, the case where it could
    // sink into the tint.
    button->setEnabled(false);
    // grab() renders the button into a pixmap, so the dialog need not be shown.
    const QImage image = button->grab().toImage();
    // Starts at white, so an empty image would leave 255 and fail the check below.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    // The window's tint is about 194 grey: the caption must stand well apart from it.
    EXPECT_LT(darkest, 140);
}
