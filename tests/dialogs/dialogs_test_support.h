#pragma once
// The dialogs run modally: a test queues what the user does once the dialog is up, then calls
// the function that shows it.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/controls/controls_test_support.h"

namespace dialogs::testing {

using controls::testing::keepScreenshot;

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

}  // namespace dialogs::testing
