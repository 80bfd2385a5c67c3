// The folder chooser: its rules without a window, the service road and the window itself.
#include "controls/widgets/folder/folder_creation.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "controls/folder/folder_creation.h"
#include "controls/widgets/advierte.h"
#include "controls/widgets/images/pictures.h"
#include "controls/widgets/install.h"
#include "controls_test_support.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/widgets/qt_dialogs.h"
#include "platform/os/paths.h"

namespace controls {
namespace {

namespace fs = std::filesystem;
using testing::ControlsTest;

// Gives each test a private drive tree: "C:\\Datos" stands for drives/c/Datos under a temporary
// folder. The process number in its name keeps test runs going on at the same time apart.
class FolderTest : public ControlsTest {
  protected:
    void SetUp() override {
        ControlsTest::SetUp();
        root = fs::temp_directory_path() / ("folder_test_" + std::to_string(::getpid()));
        // An earlier run that stopped halfway may have left a folder with the same process number.
        fs::remove_all(root);
        fs::create_directories(root / "drives" / "c" / "Datos");
        os::setDriveRoot(root / "drives");
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(FolderTest, CheckPathAndCentring) {
    EXPECT_EQ(CHECKPATH("C:\\Datos"), "C:\\Datos\\");
    EXPECT_EQ(CHECKPATH("C:\\Datos\\"), "C:\\Datos\\");
    // An empty path also gets its backslash and so becomes a lone "\\".
    EXPECT_EQ(CHECKPATH(""), "\\");
    // The second rectangle is a position and a size: 401 - 200 leaves 201 pixels, half of that
    // rounded up is 101, and 10 + 101 = 111. The top follows in the same way: 20 + 101 = 121.
    const ScreenRect at = centredOn({0, 0, 200, 100}, {10, 20, 401, 301});
    EXPECT_EQ(at.left, 111);
    EXPECT_EQ(at.top, 121);
}

// A typed name makes exactly one folder under the selected one, never a path elsewhere.
TEST_F(FolderTest, NamesThatAreNotOneFolderAreRefused) {
    for (const char* bad : {"", "  ", "..", "a\\b", "a/b", "c:x", "..\\fuera", "x.", "x ", "a<b",
                            "a|b", "a?b", "a*b", "a\"b"}) {
        const FolderCreation made = createSubfolder("C:\\Datos", bad);
        EXPECT_FALSE(made.created) << bad;
        EXPECT_FALSE(made.error.empty()) << bad;
    }
    // Counts what is in the folder: after the refusals it must still be empty.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "drives" / "c" / "Datos"),
                            fs::directory_iterator()),
              0);
    const FolderCreation made = createSubfolder("C:\\Datos", "Nuevo");
    EXPECT_TRUE(made.created);
    EXPECT_EQ(made.path, "C:\\Datos\\Nuevo");
    EXPECT_TRUE(fs::is_directory(root / "drives" / "c" / "Datos" / "Nuevo"));
    EXPECT_EQ(createSubfolder("C:\\", "Raiz").path, "C:\\Raiz");  // no doubled backslash
    // An existing folder is reported as an error and not passed off as newly created.
    const FolderCreation again = createSubfolder("C:\\Datos", "Nuevo");
    EXPECT_FALSE(again.created);
    EXPECT_NE(again.error.find("Ya existe"), std::string::npos);
}

TEST_F(FolderTest, ShowOpensOnTheLastPathElseTheStartFolder) {
    gui::ScriptedDialogs script;
    fs::create_directories(root / "drives" / "d" / "X");
    // Only one answer is scripted, so the first SHOW gets it and the second finds none and counts
    // as cancelled. The dialog service works with native paths, while RESULT gives the Windows
    // form.
    script.answerFolder((root / "drives" / "c" / "Datos").string());
    NUVFOLDERDIALOG chooser(nullptr, "Elija la carpeta", "C:\\Datos");
    // Takes the place of the title given to the constructor.
    chooser.CAPTION("Carpeta de copias");
    EXPECT_TRUE(chooser.SHOW());
    EXPECT_EQ(chooser.RESULT(), "C:\\Datos");
    EXPECT_EQ(chooser.__LASTPATH(), "C:\\Datos");
    EXPECT_EQ(script.calls().back().title, "Carpeta de copias");
    EXPECT_EQ(script.calls().back().text, (root / "drives" / "c" / "Datos").string());

    // The last path goes before the start folder given to the constructor. After the cancelled
    // SHOW the earlier result is gone as well.
    chooser.__LASTPATH("D:\\X");
    EXPECT_FALSE(chooser.SHOW());  // cancelled
    EXPECT_EQ(chooser.RESULT(), "");
    EXPECT_EQ(script.calls().back().text, (root / "drives" / "d" / "X").string());
}

TEST_F(FolderTest, NewFolderButtonCreatesAndSelectsTheFolder) {
    gui::ScriptedDialogs script;
    const fs::path datos = root / "drives" / "c" / "Datos";
    FolderChooserWindow window(nullptr, "Carpeta", datos.string());
    window.resize(640, 420);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.windowTitle(), "Carpeta");
    EXPECT_EQ(window.newFolderButton()->text(), "Nueva carpeta");
    testing::keepScreenshot(&window, "folder_chooser.png");

    // Has to be called before the click that opens the name dialog. That dialog is modal and holds
    // the click until it closes, so the queued timer runs inside the dialog's own event loop,
    // types the name and presses OK.
    const auto typeName = [](const char* name) {
        // The name is captured by value, because the timer fires after typeName has returned; the
        // pointer stays valid since it is given string literals.
        QTimer::singleShot(0, [name] {
            auto* ask = dynamic_cast<DLGNEWFOLDER*>(QApplication::activeModalWidget());
            ASSERT_NE(ask, nullptr);
            EXPECT_EQ(ask->windowTitle(), "Nueva carpeta");
            ask->SLENEWFOLDER->setText(name);
            QTest::mouseClick(ask->PBOK, Qt::LeftButton);
        });
    };
    typeName("Nuevo");
    // Returns only once the name dialog has closed, so the folder can be checked right away.
    QTest::mouseClick(window.newFolderButton(), Qt::LeftButton);
    EXPECT_TRUE(fs::is_directory(datos / "Nuevo"));
    EXPECT_EQ(fs::path(window.selectedFolder().toStdString()), datos / "Nuevo");
    // A successful creation shows no message box.
    EXPECT_TRUE(script.calls().empty());

    // A refused name: an error box, nothing created, the selection stays.
    typeName("..\\fuera");
    QTest::mouseClick(window.newFolderButton(), Qt::LeftButton);
    ASSERT_EQ(script.calls().size(), 1u);
    EXPECT_EQ(script.calls()[0].box, gui::BoxKind::Error);
    // Where "..\\fuera" would have landed: beside Datos, not inside it.
    EXPECT_FALSE(fs::exists(root / "drives" / "c" / "fuera"));
    EXPECT_EQ(fs::path(window.selectedFolder().toStdString()), datos / "Nuevo");
}

TEST_F(FolderTest, TheProgramsChooserCarriesTheCaptionAndIcon) {
    installWindows();
    gui::DialogService& program = gui::programDialogs();
    const QIcon icon = ICOIMPRE();
    bool sawIcon = false;
    QString title;
    // Queued before the chooser opens, because chooseFolderWithIcon does not return until the
    // window closes. That also keeps the locals captured by reference alive. The window is
    // examined and then cancelled, so the call gives an empty path.
    QTimer::singleShot(0, [&] {
        auto* w = dynamic_cast<FolderChooserWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        sawIcon = !w->windowIcon().isNull();
        title = w->windowTitle();
        w->reject();
    });
    EXPECT_EQ(program.chooseFolderWithIcon(nullptr, "Copias", root.string(), &icon), "");
    EXPECT_TRUE(sawIcon);
    EXPECT_EQ(title, "Copias");

    // The scripted service answers the same request as a plain folder choice.
    gui::ScriptedDialogs script;
    script.answerFolder(root.string());
    NUVFOLDERDIALOG chooser(nullptr, "", "");
    chooser.ICON(icon);
    EXPECT_TRUE(chooser.SHOW());
    // The request with an icon is recorded under the same kind as one without it.
    EXPECT_EQ(script.calls("folder").size(), 1u);
}

// A folder named with "ñ" and "€", chosen in the controls' own window or in Qt's (what a program
// without the controls' windows shows): the path given back opens that same folder, and so does
// its Windows form.
TEST_F(FolderTest, EitherChooserGivesBackThePathThatOpensTheChosenFolder) {
    // The name has characters outside ASCII, so a path given back in the wrong encoding would not
    // lead to this folder.
    const fs::path folder = root / "drives" / "c" / "Datos" / "Año ñ €";
    fs::create_directories(folder);
    // A file to look for: finding it under the returned path proves that the path opens this very
    // folder and not merely one that looks alike.
    std::ofstream(folder / "dentro.txt") << "x";
    installWindows();
    gui::QtDialogs qtOnly;
    struct Case {
        const char* what;
        gui::DialogService& service;
    };
    for (const Case& c :
         {Case{"the controls' chooser", gui::programDialogs()}, Case{"Qt's chooser", qtOnly}}) {
        SCOPED_TRACE(c.what);
        QTimer::singleShot(0, [] {
            // The cast to QFileDialog fits both windows, so one timer serves the two cases.
            auto* w = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            w->activateWindow();
            // There is no focus widget until the window is active, so Return is sent only after
            // waiting for that.
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : w, Qt::Key_Return);
            if (w->isVisible()) w->reject();  // a chooser Enter left open answers nothing
        });
        // Blocks until the timer above has closed the window. The folder passed in is the one the
        // chooser opens on, so accepting it unchanged should give it back.
        const std::string chosen = c.service.chooseFolder(nullptr, "Carpeta", folder.string());
        ASSERT_FALSE(chosen.empty());
        EXPECT_TRUE(fs::exists(fs::path(chosen) / "dentro.txt")) << chosen;
        // With an error code, equivalent reports a missing path as false instead of throwing, so
        // the test fails with its message. It compares the folders themselves, not the spelling of
        // their paths.
        std::error_code ec;
        EXPECT_TRUE(fs::equivalent(os::resolve(os::toWindows(chosen)), folder, ec)) << chosen;
    }
}

}  // namespace
}  // namespace controls
