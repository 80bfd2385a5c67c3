// main() of the test binaries that show widgets: a QApplication on the platform CTest chose
// (offscreen), then every test.
#include <gtest/gtest.h>

#include <QApplication>
#include "platform/gui/dialog_service.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No test may wait for a person: a box or chooser that a test did not script answers
    // "closed" at once instead of blocking the run.
    gui::ScriptedDialogs nobodyThere;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
