#pragma once
// The dialogs run modally: a test queues what the user does once the dialog is up, then calls
// the function that shows it.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "common/dates.h"
#include "common/services.h"
#include "startup/clll.h"
#include "startup/widgets/start.h"
#include "tests/controls/controls_test_support.h"
#include "tests/fixtures/installation.h"

namespace dialogs::testing {

using controls::testing::keepScreenshot;
using controls::testing::screenshotPath;

// Runs `act` on the modal dialog as soon as the event loop shows it.
inline void whenShown(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        // Accelerators reach only the active window.
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        act(w);
    });
}

// A test with a fresh folder of its own, laid out as an installation (GCOMUN names its
// "Comun"), removed afterwards.
class FolderTest : public controls::testing::ControlsTest {
  protected:
    void SetUp() override {
        ControlsTest::SetUp();
        std::string tmpl = (std::filesystem::temp_directory_path() / "dialogsXXXXXX").string();
        root_ = mkdtemp(tmpl.data());
        fixtures::layOutInstallation(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    // The program's own translation file (resources/trad.trd), with the month and day names.
    static void loadProgramTexts() {
        startup::GLLL = std::make_unique<startup::CLLL>(
            std::string(std::getenv("SUITE_SOURCE_DIR")) + "/resources/");
        common::installTranslator(startup::GLLL.get());
        _TFECHAS();
    }
    std::filesystem::path root_;
};

}  // namespace dialogs::testing
