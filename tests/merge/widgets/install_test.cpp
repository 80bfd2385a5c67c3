// A program's one install call: each layer's windows answer the requests that layer owns, and
// the highest layer's call reaches every layer below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/widgets/install.h"
#include "designer/report_services.h"
#include "dialogs/widgets/install.h"
#include "merge/widgets/install.h"
#include "platform/gui/widgets/qt_dialogs.h"
#include "startup/video.h"
#include "startup/widgets/services.h"
#include "windows/widgets/install.h"

namespace merge {
namespace {

using Names = std::vector<std::string>;

TEST(ProgramInstall, EachLayerAnswersItsOwnRequestsAndTheTopOneCallAnswersThemAll) {
    const gui::LayerWindows& windows = gui::programDialogs().windows;
    const Names everything = {"warning",      "chooseFolder",  "askValue", "pickRows",
                              "calculator",   "reminders",     "keyValue", "waitOpen",
                              "waitChange",   "waitHeading",   "waitText", "waitTotal",
                              "waitPosition", "waitCancelled", "waitClose"};
    EXPECT_EQ(windows.unanswered(), everything);

    // Layer by layer, from the bottom: what is still left to the layers above.
    startup::installWindows();
    EXPECT_EQ(windows.unanswered(), (Names{"warning", "chooseFolder", "askValue", "pickRows",
                                           "calculator", "reminders", "keyValue"}));
    controls::installWindows();
    EXPECT_EQ(windows.unanswered(),
              (Names{"askValue", "pickRows", "calculator", "reminders", "keyValue"}));
    EXPECT_FALSE(startup::DATOSVIDEO::programCaptionEditor());
    windows::installWindows();
    EXPECT_TRUE(startup::DATOSVIDEO::programCaptionEditor());
    dialogs::installWindows();
    EXPECT_EQ(windows.unanswered(), Names{"keyValue"});
    EXPECT_EQ(designer::reportServices(), nullptr);

    // The program's one call: everything, the layers between dialogs and merge included.
    installWindows();
    EXPECT_TRUE(windows.unanswered().empty());
    EXPECT_NE(designer::reportServices(), nullptr);
    EXPECT_NE(designer::sheetList(), nullptr);
    // Calling it again changes nothing.
    installWindows();
    EXPECT_TRUE(windows.unanswered().empty());
}

}  // namespace
}  // namespace merge
