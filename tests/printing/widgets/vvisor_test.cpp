/*
 * Checks the preview control's zoom, scrolling, keys and drawing by calling its handlers or
 * sending it Qt events, then reading its public fields. What the control asks of its owner gathers
 * in the owner's list, where posted messages arrive only once the event loop has run. What it
 * draws goes to a recording canvas, or in the last test to a real window. In scroll events code 4
 * goes to an absolute pixel position and code 1 moves one line down.
 */
#include "printing/widgets/vvisor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>

#include "platform/gui/recording_canvas.h"
#include "printing/units.h"
#include "tests/printing/page_text.h"
#include "tests/printing/widgets/preview_owner.h"

namespace {

using printing::testing::dots;
using printing::testing::RecordingOwner;

// A preview of an A4 page on a 96-dpi screen with a view of the given size.
class Preview : public ::testing::Test {
  protected:
    // The scroll bars take their room from the widget, and the style decides how much, so that is
    // added for the view to come out at the asked size. Resolution and zoom come before the page
    // size, given in thousandths of a millimetre, because its pixels depend on them.
    void make(int viewWidth, int viewHeight, int zoom) {
        view = std::make_unique<VVISOR>(nullptr, &owner, 1000, 0, 0, 100, 100);
        const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view.get());
        view->NPIXPULGX = view->NPIXPULGY = 96;
        view->NZOOM = zoom;
        view->SETNEWSIZE(0, 0, viewWidth + bar, viewHeight + bar);
        view->SETPAGESIZE(210000, 297000);
        ASSERT_EQ(view->NVISTAANCHO, viewWidth);
        ASSERT_EQ(view->NVISTAALTO, viewHeight);
    }
    // Takes Windows virtual-key codes (33 page up, 34 page down, 37 left, 38 up, 39 right) and
    // goes straight to the handler, without a Qt event.
    void key(int vk) { view->TECLAPULSADA(vk); }
    void drain() { QCoreApplication::processEvents(); }

    // Declared before the view, which holds a pointer to it: members are destroyed in reverse
    // order, so the owner outlives the view.
    RecordingOwner owner;
    std::unique_ptr<VVISOR> view;
};

// The pixels are the size in inches times 96 times the zoom, rounded to the nearest: 297000 /
// 25400 * 96 is 1122.5, which gives 1123 at zoom 100 and 337 at zoom 30.
TEST_F(Preview, PageSizeInPixelsAtTheZoom) {
    make(1000, 600, 30);
    struct Case {
        int zoom, width, height;
    } cases[] = {{30, 238, 337}, {100, 794, 1123}, {400, 3175, 4490}};
    for (const Case& c : cases) {
        view->NZOOM = c.zoom;
        view->RESETZOOMPAR();
        EXPECT_EQ(view->NANCHOPIX, c.width) << c.zoom;
        EXPECT_EQ(view->NALTOPIX, c.height) << c.zoom;
    }
    EXPECT_EQ(view->NMARGHMIC, 900);
}

TEST_F(Preview, FitsAndSteps) {
    make(1000, 600, 30);
    // The page is 793.7 pixels wide at 100 %, so 1000 pixels hold it at 125.99 %, cut to 125: at
    // 126 it would already be wider than the view.
    view->ZOOM(4001);
    EXPECT_EQ(view->NZOOM, 125);
    view->ZOOM(4000);
    EXPECT_EQ(view->NZOOM, 100);
    view->ZOOM(4002);
    EXPECT_EQ(view->NZOOM, RPVL2SCALE(297000, 96, 600));
    // A step is ten points and is dropped whole, not shortened, when it would leave the range: 15
    // does not go to 5 nor 395 to 405, while 20 may reach 10. Command 1 is no zoom command and
    // changes nothing.
    struct Step {
        int from, cmd, to;
    } steps[] = {{15, 3010, 15}, {395, 3009, 395}, {20, 3010, 10},
                 {37, 3009, 47}, {37, 3010, 27},   {50, 1, 50}};
    for (const Step& s : steps) {
        view->NZOOM = s.from;
        view->ZOOM(s.cmd);
        EXPECT_EQ(view->NZOOM, s.to) << s.from << " " << s.cmd;
    }
    EXPECT_EQ(RPVL2SCALE(0, 96, 1000), 5);  // no page size yet
    // Thirty pixels would need about 3.8 %, so the lowest scale, 5, comes back.
    EXPECT_EQ(RPVL2SCALE(210000, 96, 30), 5);
}

TEST_F(Preview, FitCommandsStartAtTheTopLeft) {
    make(500, 400, 200);
    view->VBAREVENT(4, 300);
    view->HBAREVENT(4, 100);
    for (int cmd : {4001, 4002, 4003}) {
        view->VBAREVENT(4, 200);
        view->ZOOM(cmd);
        EXPECT_EQ(view->NPOSY, 0) << cmd;
        EXPECT_EQ(view->NPOSX, 0) << cmd;
    }
}

TEST_F(Preview, AWholePageInViewTurnsPagesInsteadOfScrolling) {
    make(1000, 800, 30);
    EXPECT_GT(view->NDESPX, 0);
    EXPECT_GT(view->NDESPY, 0);
    EXPECT_FALSE(view->OVBARRA()->isEnabled());
    EXPECT_FALSE(view->OHBARRA()->isEnabled());
    // The page, 238 by 337 pixels here, scrolls in neither direction, and along a direction that
    // does not scroll no rectangle counts as hidden, however far out it lies.
    EXPECT_TRUE(view->ISRECTVIS(-5000, -5000, -4000, -4000));
    // Left and right ask the owner for a command at once, page up and page down post a task
    // message, and up leaves no entry.
    key(37);
    key(39);
    key(33);
    key(34);
    key(38);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"comando 3004", "comando 3005"}));
    drain();  // the page messages are posted, not sent
    EXPECT_EQ(owner.calls,
              (std::vector<std::string>{"comando 3004", "comando 3005", "tarea 1", "tarea 2"}));
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_EQ(view->NPOSY, 0);
}

TEST_F(Preview, KeysReachTheZoomTheTestDrawingAndTheOwner) {
    make(1000, 600, 100);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* call;
    } cases[] = {
        {Qt::Key_T, Qt::NoModifier, "todo"},         {Qt::Key_H, Qt::NoModifier, "actual"},
        {Qt::Key_D, Qt::NoModifier, "determinadas"}, {Qt::Key_S, Qt::NoModifier, "siguientes"},
        {Qt::Key_V, Qt::NoModifier, "ponteen"},      {Qt::Key_Escape, Qt::NoModifier, "end"},
    };
    for (const Case& c : cases) {
        owner.calls.clear();
        QTest::keyClick(view.get(), c.key, c.modifiers);
        EXPECT_EQ(owner.calls, std::vector<std::string>{c.call}) << c.call;
    }
    QTest::keyClick(view.get(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(view->NZOOM, 90);
    QTest::keyClick(view.get(), Qt::Key_Plus);
    EXPECT_EQ(view->NZOOM, 100);
    QTest::keyClick(view.get(), Qt::Key_N);
    EXPECT_EQ(view->NZOOM, 100);
    QTest::keyClick(view.get(), Qt::Key_A);
    EXPECT_EQ(view->NZOOM, 125);

    view->VBAREVENT(4, 300);
    QTest::keyClick(view.get(), Qt::Key_R);
    EXPECT_TRUE(view->SITESTR);
    EXPECT_EQ(view->NPOSY, 0);  // back to the top of the page
    QTest::keyClick(view.get(), Qt::Key_F);
    EXPECT_FALSE(view->SITESTF);
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(view->NPOSY, view->NLINEAY);
}

TEST_F(Preview, PageKeysAtTheEdgesPostTheTaskMessage) {
    make(1000, 600, 100);
    view->PAGERESET();
    key(33);  // page up at the top
    // Far beyond the end, so it stops at the last position, 1123 - 600 = 523, where page down has
    // nothing left to scroll.
    view->VBAREVENT(4, 100000);
    EXPECT_EQ(view->NPOSY, view->NALTOPIX - view->NVISTAALTO);
    EXPECT_TRUE(view->SIABAJO);
    key(34);  // page down at the bottom
    drain();
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"tarea 1", "tarea 2"}));
}

TEST_F(Preview, ZoomKeepsTheScrollFraction) {
    make(700, 600, 100);
    // Half of the scrollable length: 523 / 2 = 261. At zoom 110 the page is 1235 pixels high and
    // 635 can scroll, so the position must move to about 317.
    const int half = (view->NALTOPIX - view->NVISTAALTO) / 2;
    view->VBAREVENT(4, half);
    view->ZOOM(3009);
    const double fraction = static_cast<double>(view->NPOSY) / (view->NALTOPIX - view->NVISTAALTO);
    EXPECT_NEAR(fraction, 0.5, 0.01);
    EXPECT_EQ(view->OVBARRA()->value(), view->NPOSY);
}

TEST_F(Preview, DraggingMovesThePageWithThePointer) {
    make(700, 600, 100);
    view->VBAREVENT(4, 100);
    QWidget* vp = view->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 300), vp->mapToGlobal(QPointF(50, 300)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 250), vp->mapToGlobal(QPointF(50, 250)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    // The pointer went up 50 pixels, so the position grows by as much: 100 + 50.
    EXPECT_EQ(view->NPOSY, 150);
    QMouseEvent far(QEvent::MouseMove, QPointF(50, 5000), vp->mapToGlobal(QPointF(50, 5000)),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &far);
    EXPECT_EQ(view->NPOSY, 0);  // within the page
}

TEST_F(Preview, PageResetKeepsTheHorizontalPosition) {
    make(500, 400, 200);
    view->HBAREVENT(4, 120);
    view->VBAREVENT(4, 300);
    view->PAGERESET();
    EXPECT_EQ(view->NPOSX, 120);
    EXPECT_EQ(view->NPOSY, 0);
    EXPECT_TRUE(view->SIARRIBA);
}

TEST_F(Preview, VisibilityAlongTheScrolledAxes) {
    make(500, 400, 200);
    view->HBAREVENT(4, 100);
    view->VBAREVENT(4, 200);
    // Rectangles are in page pixels, and the view shows 100 to 600 across and 200 to 600 down. One
    // that only touches an edge is outside: a right side at 100 is hidden, at 101 visible.
    struct Case {
        gui::Rect r;
        bool visible;
    } cases[] = {
        {{0, 0, 100, 100}, false},      // left of the view
        {{0, 200, 101, 300}, true},     // its right edge reaches in
        {{600, 250, 700, 260}, false},  // right of the view
        {{150, 0, 160, 200}, false},    // above
        {{150, 600, 160, 700}, false},  // below
        {{150, 599, 160, 700}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view->ISRECTVIS(c.r.left, c.r.top, c.r.right, c.r.bottom), c.visible)
            << c.r.left << "," << c.r.top;
}

TEST_F(Preview, BorderLinesFollowTheScrollPosition) {
    make(500, 400, 200);
    // Paints afresh and returns where the page's side borders fall, taken as the black vertical
    // lines that start at the view's top.
    auto verticalLines = [&] {
        gui::RecordingCanvas canvas;
        view->paintOn(canvas);
        std::vector<int> xs;
        for (const auto& op : canvas.ops())
            if (op.kind == "line" && op.rect.left == op.rect.right && op.pen.color == 0 &&
                op.rect.top == 0)
                xs.push_back(op.rect.left);
        return xs;
    };
    EXPECT_EQ(verticalLines(), std::vector<int>{0});
    view->HBAREVENT(4, 50);
    EXPECT_TRUE(verticalLines().empty());
    // Stops at 1587 - 500 = 1087, which brings the page's last column, 1586, to column 499 of the
    // view.
    view->HBAREVENT(4, 100000);
    EXPECT_EQ(verticalLines(), std::vector<int>{view->NVISTAANCHO - 1});
}

TEST_F(Preview, OrdersOutsideTheViewAreSkippedAndDrawnOnesMarked) {
    struct Marking : VVISOR {
        using VVISOR::VVISOR;
        std::vector<gui::Rect> marks;
        void MARCAORDEN(int32_t l, int32_t t, int32_t r, int32_t b) override {
            marks.push_back({l, t, r, b});
        }
    };
    // Rows 2 and 64 of 66 lie about 1050 pixels apart on a page 1123 pixels high, so a view of at
    // most 500 cannot show both.
    owner.page =
        MEMO2ORDENES(dots("0~66~80~N|9|0|N|N|N~\n"
                          "1~top~2~1~10~2~~1~0\n"
                          "1~bottom~64~1~10~2~~1~0"));
    Marking marking(nullptr, &owner, 1000, 0, 0, 100, 100);
    marking.NPIXPULGX = marking.NPIXPULGY = 96;
    // The grid writes numbers of its own, which would upset the count of texts.
    marking.SITESTF = false;
    marking.NZOOM = 100;
    marking.SETNEWSIZE(0, 0, 900, 500);
    marking.SETPAGESIZE(210000, 297000);
    gui::RecordingCanvas canvas;
    marking.paintOn(canvas);
    ASSERT_EQ(canvas.count("text"), 1);
    ASSERT_EQ(marking.marks.size(), 1u);
    marking.VBAREVENT(4, 100000);
    // The canvas keeps adding operations from paint to paint, so it is emptied here; the marks are
    // not, and the newest is read from their end.
    canvas.clear();
    marking.paintOn(canvas);
    ASSERT_EQ(canvas.count("text"), 1);
    const auto& text = *std::find_if(canvas.ops().begin(), canvas.ops().end(),
                                     [](const auto& op) { return op.kind == "text"; });
    EXPECT_EQ(text.text, "bottom");
    // Marks keep page coordinates; the canvas gets them moved by the scroll position.
    EXPECT_EQ(marking.marks.back().top - marking.NPOSY, text.rect.top);
}

TEST_F(Preview, ThicknessOnTheScreen) {
    make(1000, 600, 200);
    // In the orders of type 3 the last field picks the shape (1 line, 2 box, 7 rounded box) and
    // the one before it is the thickness.
    owner.page =
        MEMO2ORDENES(dots("0~10~10~N|9|0|N|N|N~\n"
                          "3~1~1~1~5~0~0~3~1\n"
                          "3~1~1~2~2~0~0~3~2\n"
                          "3~1~1~2~2~5~2~10~7\n"
                          "6~0~2~1~2~1"));
    view->SITESTF = false;
    gui::RecordingCanvas canvas;
    view->paintOn(canvas);
    std::vector<gui::RecordingCanvas::Op> shapes;
    for (const auto& op : canvas.ops())
        if (op.kind == "line" && op.pen.width != 1) shapes.push_back(op);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].pen.width, 6);  // scaled by the zoom
    const auto& box = *std::find_if(canvas.ops().begin(), canvas.ops().end(),
                                    [](const auto& op) { return op.kind == "rect"; });
    EXPECT_EQ(box.pen.width, 3);  // not scaled
    const auto& filled = *std::find_if(canvas.ops().begin(), canvas.ops().end(),
                                       [](const auto& op) { return op.kind == "round"; });
    EXPECT_EQ(filled.pen.width, RPVW2PIX(10, 96, 200));
    EXPECT_EQ(filled.pen.style, gui::PenStyle::Solid);  // the preview's outline is always solid
    EXPECT_EQ(canvas.count("picture"), 0);
    EXPECT_EQ(canvas.count("rect"), 1);  // the signature box is not shown
    view->SIMOSTRARFIRMA = true;
    canvas.clear();
    view->paintOn(canvas);

    EXPECT_EQ(canvas.count("rect"), 2);  // now drawn like a picture: its empty frame
}

// The grid's font used to become the page's first font, so unfonted texts changed face when
// the grid was shown.
TEST_F(Preview, TextsWithoutAFontKeepTheDefaultFontUnderTheTestGrid) {
    make(1000, 600, 100);
    // The text's font field is left empty, so the face it gets is the default one.
    owner.page = MEMO2ORDENES(dots("0~20~20~N|9|0|N|N|N~\n1~sin fuente~3~1~10~2~~1~0"));
    view->SITESTF = true;
    gui::RecordingCanvas canvas;
    view->paintOn(canvas);
    const auto& text = *std::find_if(canvas.ops().begin(), canvas.ops().end(),
                                     [](const auto& op) { return op.text == "sin fuente"; });
    EXPECT_EQ(text.font.face, "Arial");
    EXPECT_GT(canvas.count("text"), 20);  // the grid's numbers
}

// A scroll by one line moves what is on screen and repaints only the strip it uncovers.
TEST_F(Preview, OneLineScrollRepaintsOnlyTheUncoveredStrip) {
    make(700, 500, 100);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // Lets the first full paint finish, so that the last paint region read below belongs to the
    // scroll alone.
    drain();
    view->VBAREVENT(1, 0);
    drain();
    const QRect painted = view->lastPaintRegion().boundingRect();
    EXPECT_EQ(painted.height(), view->NLINEAY);
    EXPECT_EQ(painted.top(), view->NVISTAALTO - view->NLINEAY);
    EXPECT_EQ(painted.width(), view->NVISTAANCHO);
}

}  // namespace
