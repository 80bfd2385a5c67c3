#pragma once
// Screenshots kept for a person to look at, under the build's test-output folder. The picture is
// handed back so that the test checks what it is for: a text, a control's state, a colour at a
// place.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <ostream>
#include <string>

#include "tests/support/test_output.h"

// A colour in a failure's message as a person writes it, "#fff2cc" (found by GoogleTest beside
// QColor, in the global namespace).
inline void PrintTo(const QColor& c, std::ostream* os) {
    *os << c.name().toStdString();
}

namespace testsupport {

inline std::filesystem::path screenshotPath(const std::string& name) {
    return testOutputFolder() / name;
}

inline QImage keepScreenshot(QWidget* w, const std::string& name) {
    const QImage image = w->grab().toImage();
    EXPECT_TRUE(image.save(QString::fromStdString(screenshotPath(name).string())));
    return image;
}

}  // namespace testsupport
