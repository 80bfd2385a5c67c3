// The layout memory's placing operations on real (offscreen) windows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QWidget>
#include <filesystem>

#include "startup/video.h"
#include "startup/widgets/window_position.h"

namespace startup {
namespace {

// Checks where the placing functions put real widgets, given a layout memory and a work area that
// the fixture sets up afresh for each test. The tests store entries with AGREGA, place a widget,
// then read its outer rectangle back through MIRAPOSWINDOW. The last test needs no fixture and
// checks only number clamping.
class PositionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Test name and process id keep runs side by side apart; leftovers under a reused id are
        // cleared below.
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("winpos_") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        video_ = std::make_unique<DATOSVIDEO>(dir_.string() + "\\Video");
        // A fixed work area makes the expected coordinates independent of the real screen.
        video_->MAXCLX = 1024;
        video_->MAXCLY = 738;
    }
    void TearDown() override {
        // Destroyed first, so its destructor still finds the folder in place.
        video_.reset();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
    std::unique_ptr<DATOSVIDEO> video_;
};

TEST_F(PositionTest, ListWindowsGoToTheirPlaceOrTheMiddle) {
    QWidget w;
    video_->PUSHSECUENCIA("005");
    COLOCAWINDOW(*video_, &w, 301, 201);
    // Centred with halves dropped: (1024 - 301) / 2 = 361 and (738 - 201) / 2 = 268.
    EXPECT_EQ(MIRAPOSWINDOW(&w), (WindowPosition{361, 268, 301, 201}));
    // A place saved on a larger screen is kept.
    video_->AGREGA({1500, 900, 10, 10}, 3, "");
    COLOCAWINDOW(*video_, &w, 300, 200);
    EXPECT_EQ(MIRAPOSWINDOW(&w), (WindowPosition{1500, 900, 300, 200}));
}

// A window not shown yet has no frame from the window system: it is measured with the frame it
// will get, so its outer size is its client size and that frame.
WindowPosition framed(const QWidget& w, int x, int y, int width, int height) {
    const QMargins m = frameMarginsOf(&w);
    // Without a real frame, outer and client sizes would be equal and the comparisons would prove
    // less.
    EXPECT_GT(m.top(), 0);
    return {x, y, width + m.left() + m.right(), height + m.top() + m.bottom()};
}

TEST_F(PositionTest, DialogsKeepTheirSizeAtTheirOrigin) {
    QWidget w;
    w.setGeometry(50, 60, 320, 180);
    video_->PUSHSECUENCIA("E05");
    SITUAORIGEN(*video_, &w);
    EXPECT_EQ(MIRAPOSWINDOW(&w), framed(w, 50, 60, 320, 180));  // nothing stored
    video_->AGREGA({-20, 15, 1, 1}, 0, "");
    SITUAORIGEN(*video_, &w);
    // The negative x becomes 0, 15 stays, and the stored 1 by 1 size is ignored.
    EXPECT_EQ(MIRAPOSWINDOW(&w), framed(w, 0, 15, 320, 180));
    EXPECT_EQ(w.size(), QSize(320, 180));
}

TEST_F(PositionTest, CentredOverTheOwnerInsideTheWorkArea) {
    QWidget owner;
    owner.setGeometry(100, 100, 600, 500);
    const WindowPosition o = MIRAPOSWINDOW(&owner);
    QWidget w(&owner, Qt::Window);
    CENTRAWINDOW(*video_, &w, 400, 300);
    EXPECT_EQ(MIRAPOSWINDOW(&w),
              (WindowPosition{100 + (o.width - 400) / 2, 100 + (o.height - 300) / 2, 400, 300}));
    owner.setGeometry(600, 100, 600, 500);
    CENTRAWINDOW(*video_, &w, 400, 300);
    // Centring would pass the right edge, so x is pulled back to 1024 - 400 = 624.
    EXPECT_EQ(MIRAPOSWINDOW(&w).x, 624);
    CENTRAWINDOW(*video_, &w, 1200, 300);
    // Wider than the work area: 1024 - 1200 is negative, and the left edge wins.
    EXPECT_EQ(MIRAPOSWINDOW(&w).x, 0);
}

TEST_F(PositionTest, TheMainWindowNeedsBothSizes) {
    QWidget w;
    w.setGeometry(10, 10, 200, 100);
    const std::string dot = "\xB7";
    video_->AGREGA({-5, 40, 1, 1}, 0, "300" + dot + "0");
    COLOCASHELL(*video_, &w);
    // A height of 0 counts as missing, so even the stored position is not applied.
    EXPECT_EQ(MIRAPOSWINDOW(&w), framed(w, 10, 10, 200, 100));
    video_->AGREGA({-5, 40, 1, 1}, 0, "300" + dot + "250");
    COLOCASHELL(*video_, &w);
    // Here a negative x is kept, and 300 by 250 is the outer size, frame included.
    EXPECT_EQ(MIRAPOSWINDOW(&w), (WindowPosition{-5, 40, 300, 250}));
}

TEST(LayoutNumbers, ClampedToTheTableFields) {
    // Both limits, 9999 and -999, are four characters wide.
    EXPECT_EQ(TAMMAXIMOXY(12000), 9999);
    EXPECT_EQ(TAMMAXIMOXY(-1500), -999);
    EXPECT_EQ(TAMMAXIMOXY(-5), -5);
}

}  // namespace
}  // namespace startup
