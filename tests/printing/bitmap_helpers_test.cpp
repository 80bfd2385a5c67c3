#include "printing/bitmap_helpers.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gui/dialog_service.h"
#include "platform/gui/recording_canvas.h"
#include "tests/printing/bmp_fixture.h"
#include "tests/printing/printing_test_support.h"
#include "tests/support/hang_guard.h"

namespace {

using printing::testing::bmp24;
using printing::testing::PrintingTest;
using printing::testing::putLe;

class Bitmaps : public PrintingTest {};

TEST_F(Bitmaps, BitmapsAreReadWhateverTheCaseOfTheirExtension) {
    scratch.write("Logo.Bmp", bmp24(3, 2));
    gui::ImagePtr image = loadPagePicture(scratch.windows() + "Logo.Bmp");
    ASSERT_NE(image, nullptr);
    EXPECT_NE(MDRGLOADBMP("  " + scratch.windows() + "Logo.Bmp "), nullptr);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->argb[0], 0xFFFFFFFFu);  // top-left white (rows are stored bottom-up)
    EXPECT_EQ(image->argb[1], 0xFFFF0000u);  // red
}

TEST_F(Bitmaps, OtherPicturesNeedTheImageLibrary) {
    gui::ScriptedDialogs dialogs;
    scratch.write("foto.png", "not really a png");
    scratch.write("vacio.bmp", "");
    scratch.write("foto.xyz", "whatever");
    scratch.write("roto.bmp", "BM not really a bitmap, only text");
    // Missing, empty and unknown kinds are not pictures a page prints, and without the image
    // library a PNG has no reader: nothing to tell.
    for (const char* name : {"vacio.bmp", "falta.bmp", "foto.xyz", "foto.png"})
        EXPECT_EQ(loadPagePicture(scratch.windows() + name), nullptr) << name;
    EXPECT_TRUE(dialogs.calls().empty());
    // A picture its reader cannot read is said, not silently left off the page.
    EXPECT_EQ(loadPagePicture(scratch.windows() + "roto.bmp"), nullptr);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_NE(dialogs.calls()[0].text.find("roto.bmp"), std::string::npos)
        << dialogs.calls()[0].text;
    // Nothing is written beside the pictures any more.
    EXPECT_FALSE(std::filesystem::exists(scratch.native() / "T_1.BMP"));

    struct Library : printing::ImageLibrary {
        gui::ImagePtr decode(std::string_view) override {
            auto image = std::make_shared<gui::Image>();
            image->width = image->height = 1;
            image->argb = {0xFF00FF00u};
            return image;
        }
    } library;
    printing::setImageLibrary(&library);
    gui::ImagePtr image = loadPagePicture(scratch.windows() + "foto.png");
    printing::setImageLibrary(nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->argb, std::vector<uint32_t>{0xFF00FF00u});
}

// A picture's name in the shared pictures folder may hold a pipe by the time it is read (put
// there after the look at its size): the readers, given the pipe, refuse it at once and leave
// it, instead of waiting for ever for a writer.
TEST_F(Bitmaps, APicturePlantedAsAPipeIsRefusedWithoutWaiting) {
    gui::ScriptedDialogs dialogs;
    const std::filesystem::path pipe = scratch.native() / "logo.bmp";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    const testsupport::HangGuard guard;
    EXPECT_EQ(MDRGLOADBMP(scratch.windows() + "logo.bmp"), nullptr);
    EXPECT_EQ(loadPagePicture(scratch.windows() + "logo.bmp"), nullptr);
    EXPECT_EQ(std::filesystem::symlink_status(pipe).type(), std::filesystem::file_type::fifo);
}

// Header sizes come from the file: any that does not fit it gives no picture, never a read
// beyond the bytes.
TEST_F(Bitmaps, DamagedHeadersGiveNoPicture) {
    const std::string good = bmp24(4, 4);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        int bytes;
    } cases[] = {
        {"not BM", 0, 'X', 1},
        {"pixel offset below the headers", 10, 13, 4},
        {"pixel offset beyond the file", 10, 5000, 4},
        {"file size 0", 2, 0, 4},
        {"file size below the pixel offset", 2, 40, 4},
        {"file size beyond the file", 2, 100000, 4},
        {"height beyond the pixel data", 22, 400, 4},
        {"huge width", 18, 0x7FFFFFFF, 4},
        {"unknown depth", 28, 7, 2},
        {"compressed", 30, 1, 4},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        putLe(bad, c.at, c.value, c.bytes);
        EXPECT_EQ(decodeBmp(bad), nullptr) << c.what;
    }
    EXPECT_EQ(decodeBmp(good.substr(0, 20)), nullptr);
    EXPECT_NE(decodeBmp(good), nullptr);
}

TEST_F(Bitmaps, PaintingStretchesOrCopiesTheTopLeftPart) {
    gui::ImagePtr image = decodeBmp(bmp24(10, 8));
    ASSERT_NE(image, nullptr);
    gui::RecordingCanvas canvas;
    MDRGPAINTBMP(canvas, *image, 5, 6, 0, 0, true);
    EXPECT_EQ(canvas.ops().back().rect, (gui::Rect{5, 6, 15, 14}));
    MDRGPAINTBMP(canvas, *image, 0, 0, 40, 16, true);
    EXPECT_EQ(canvas.ops().back().rect, (gui::Rect{0, 0, 40, 16}));
    MDRGPAINTBMP(canvas, *image, 0, 0, 4, 3, false);
    EXPECT_EQ(canvas.ops().back().rect, (gui::Rect{0, 0, 4, 3}));
    EXPECT_EQ(canvas.ops().back().text, "4x3");
}

}  // namespace
