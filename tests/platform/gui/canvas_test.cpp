// The drawing surface: the recording canvas's hand-checkable metrics, and the QPainter canvas
// drawing where the window system would (right and bottom edges outside, frames inside).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/gui/recording_canvas.h"
#include "platform/gui/widgets/painter_canvas.h"

namespace gui {
namespace {

// Checks two drawing surfaces that share one set of calls. The recording canvas turns calls into
// lines of text, which are compared directly. The QPainter canvas paints into a small QImage,
// whose pixels are then read back. Painter and canvas live in an inner block, so painting has
// ended before the image is examined.
TEST(RecordingCanvas, MeasuresByHandAndWritesDownEachCall) {
    RecordingCanvas c;
    c.setFont({.face = "Arial", .pixelSize = 10});
    EXPECT_EQ(c.textWidth("abcd"), 20);
    EXPECT_EQ(c.metrics().height, 10);
    EXPECT_EQ(c.metrics().ascent, 8);
    c.drawText({10, 20, 110, 40}, "Hola", TextRight | TextVCenter | TextSingleLine);
    c.fillRect({0, 0, 5, 5}, rgb(255, 0, 0));
    c.line({1, 2}, {3, 4});
    EXPECT_EQ(c.transcript(), "text 10,20,110,40 0x26 'Hola'\nfill 0,0,5,5 #0000FF\nline 1,2,3,4");
    EXPECT_EQ(c.count("text"), 1);
    EXPECT_EQ(c.ops()[0].font.pixelSize, 10);
}

// The top byte is masked off because pixel() returns an opaque alpha there, so 0xFFFF0000 compares
// as 0xFF0000.
QRgb at(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFF;
}

TEST(PainterCanvas, FillsAndFramesInsideTheBox) {
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        PainterCanvas c(p);
        c.fillRect({2, 2, 6, 6}, rgb(255, 0, 0));
        c.frameRect({10, 10, 15, 15}, rgb(0, 0, 255));
    }
    // QRgb holds red in the high byte, while gui::rgb holds it in the low one.
    EXPECT_EQ(at(img, 2, 2), 0xFF0000u);
    EXPECT_EQ(at(img, 5, 5), 0xFF0000u);
    EXPECT_EQ(at(img, 6, 6), 0xFFFFFFu);  // right and bottom lie outside
    EXPECT_EQ(at(img, 10, 10), 0x0000FFu);
    // The frame runs from 10 up to but not including 15, so its last row and column are 14.
    EXPECT_EQ(at(img, 14, 14), 0x0000FFu);
    EXPECT_EQ(at(img, 12, 12), 0xFFFFFFu);  // a frame leaves the inside alone
    EXPECT_EQ(at(img, 15, 15), 0xFFFFFFu);
}

TEST(PainterCanvas, InvertingTwiceLeavesThePictureAsItWas) {
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(QColor(10, 200, 30));
    // copy() is deep, so painting on img leaves this one alone.
    const QImage before = img.copy();
    {
        QPainter p(&img);
        PainterCanvas c(p);
        c.invertRect({0, 0, 5, 10});
    }
    EXPECT_NE(at(img, 1, 1), at(before, 1, 1));
    EXPECT_EQ(at(img, 7, 1), at(before, 7, 1));
    {
        QPainter p(&img);
        PainterCanvas(p).invertRect({0, 0, 5, 10});
    }
    EXPECT_EQ(img, before);
}

TEST(PainterCanvas, ClippedTextStaysInItsBox) {
    QImage img(200, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        PainterCanvas c(p);
        c.setFont({.face = "Arial", .pixelSize = 20, .bold = true});
        // The text must be far wider than the 30-pixel box, or the clipping check would prove
        // nothing.
        EXPECT_GT(c.textWidth("WWWWWWWWWW"), 60);
        c.drawText({0, 0, 30, 40}, "WWWWWWWWWW", TextLeft | TextSingleLine | TextNoPrefix);
    }
    // Without this, a canvas that drew no text at all would pass.
    bool inked = false;
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 40; ++y)
            inked |= at(img, x, y) != 0xFFFFFFu;
    EXPECT_TRUE(inked);
    for (int x = 30; x < 200; ++x)
        for (int y = 0; y < 40; ++y)
            ASSERT_EQ(at(img, x, y), 0xFFFFFFu) << x << "," << y;
}

TEST(PainterCanvas, DrawsAPictureStretchedIntoItsTarget) {
    // Each source pixel covers four columns: red 0 to 3, green 4 to 7. The samples at 1 and 6 keep
    // clear of the seam.
    Image pic{.width = 2, .height = 1, .argb = {0xFFFF0000u, 0xFF00FF00u}};
    QImage img(8, 4, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        PainterCanvas(p).picture({0, 0, 8, 4}, pic);
    }
    EXPECT_EQ(at(img, 1, 1), 0xFF0000u);
    EXPECT_EQ(at(img, 6, 2), 0x00FF00u);
}

}  // namespace
}  // namespace gui
