#include "printing/bitmap_helpers.h"

#include <gtest/gtest.h>

#include "platform/gui/recording_canvas.h"
#include "tests/printing/bmp_fixture.h"
#include "tests/printing/printing_test_support.h"

namespace {

using printing::testing::bmp24;
using printing::testing::PrintingTest;
using printing::testing::putLe;

class Bitmaps : public PrintingTest {};

TEST_F(Bitmaps, BitmapsAreUsedAsTheyAreWhateverTheCaseOfTheirExtension) {
    scratch.write("Logo.Bmp", bmp24(3, 2));
    const std::string name = scratch.windows() + "Logo.Bmp";
    EXPECT_EQ(CONVIERTEIMG2BMP(name), name);
    gui::ImagePtr image = MDRGLOADBMP("  " + name + " ");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->argb[0], 0xFFFFFFFFu);  // top-left white (rows are stored bottom-up)
    EXPECT_EQ(image->argb[1], 0xFFFF0000u);  // red
}

TEST_F(Bitmaps, OtherPicturesNeedTheImageLibrary) {
    scratch.write("foto.png", "not really a png");
    scratch.write("vacio.bmp", "");
    EXPECT_EQ(CONVIERTEIMG2BMP(scratch.windows() + "foto.png"), "");
    EXPECT_EQ(CONVIERTEIMG2BMP(scratch.windows() + "vacio.bmp"), "");
    EXPECT_EQ(CONVIERTEIMG2BMP(scratch.windows() + "falta.bmp"), "");
    EXPECT_EQ(CONVIERTEIMG2BMP(scratch.windows() + "foto.xyz"), "");
    // No temporary bitmap was reserved for the picture that could not be read.
    EXPECT_FALSE(std::filesystem::exists(scratch.native() / "T_1.BMP"));

    struct Library : printing::ImageLibrary {
        struct Picture : printing::LibraryPicture {
            bool saveAsBmp(std::string_view target) override {
                saved = std::string(target);
                return true;
            }
            std::string saved;
        };
        std::unique_ptr<printing::LibraryPicture> load(std::string_view) override {
            return std::make_unique<Picture>();
        }
    } library;
    printing::setImageLibrary(&library);
    EXPECT_EQ(CONVIERTEIMG2BMP(scratch.windows() + "foto.png"), scratch.windows() + "T_1.BMP");
    printing::setImageLibrary(nullptr);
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
