// Page pictures of every common form, read by the installed image library and drawn by the
// preview: each quarter of a 2 by 2 picture stretched over the page must show its own colour.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <vector>

#include "common/services.h"
#include "platform/gui/dialog_service.h"
#include "printing/widgets/qt_printing.h"
#include "startup/clll.h"
#include "tests/printing/page_text.h"
#include "tests/printing/printing_test_support.h"

namespace {

using printing::testing::dots;
using printing::testing::PrintingTest;

constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

void put(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 2 by 2 bitmap file written byte by byte, as Qt would not write most of these forms: the
// 12-byte core header (3-byte palette entries) or the 40-byte one, the palette as 0xRRGGBB, the
// rows bottom-up as stored (RLE data when compressed).
std::string bitmap(bool core, int bits, int compression, const std::vector<uint32_t>& palette,
                   const std::string& pixels) {
    const uint32_t header = core ? 12 : 40;
    const uint32_t offset = 14 + header + palette.size() * (core ? 3 : 4);
    std::string s = "BM";
    put(s, offset + pixels.size(), 4);
    put(s, 0, 4);
    put(s, offset, 4);
    put(s, header, 4);
    put(s, 2, core ? 2 : 4);
    put(s, 2, core ? 2 : 4);
    put(s, 1, 2);
    put(s, bits, 2);
    if (!core) {
        put(s, compression, 4);
        put(s, pixels.size(), 4);
        put(s, 2835, 4);
        put(s, 2835, 4);
        put(s, palette.size(), 4);
        put(s, 0, 4);
    }
    for (uint32_t c : palette)
        put(s, core ? c : c & 0xFFFFFF, core ? 3 : 4);
    return s + pixels;
}

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s += static_cast<char>(b);
    return s;
}

// Written by Qt: 16 by 16, each quarter one colour, so JPEG's 8 by 8 blocks keep them apart.
void writeQuarters(const std::string& path, const char* format) {
    QImage image(16, 16, QImage::Format_RGB32);
    const QRgb colours[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, colours[y / 8][x / 8]);
    ASSERT_TRUE(image.save(QString::fromStdString(path), format, 100));
}

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
           std::abs(qBlue(a) - qBlue(b)) < 40;
}

class Pictures : public PrintingTest {
  protected:
    void SetUp() override {
        PrintingTest::SetUp();
        printing::setImageLibrary(&library);
    }
    // The page with the picture stretched over its whole grid, as the preview draws it.
    QImage drawn(const std::string& name) {
        const std::string page =
            dots("0~10~10~N|9|0|N|N|N~" + scratch.windows() + name + "\n2~1~10~0~10~10");
        return printing::previewImages({page}, 100, 1000, 1000).at(0);
    }
    printing::QtImageLibrary library;
    gui::ScriptedDialogs dialogs;
};

TEST_F(Pictures, EveryFormIsDrawnWithItsColours) {
    const std::vector<uint32_t> two = {0xFF0000, 0x0000FF};
    const std::vector<uint32_t> four = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // Palette indices: 1- and core-header bitmaps top row (0, 1), bottom row (1, 0); the others
    // top row (0, 1), bottom row (2, 3).
    const std::string oneBit = bytes({0x80, 0, 0, 0, 0x40, 0, 0, 0});
    const QRgb crossed[4] = {kRed, kBlue, kBlue, kRed};
    const QRgb quarters[4] = {kRed, kGreen, kBlue, kWhite};
    struct Case {
        const char* name;
        std::string bytes;
        const QRgb* expected;  // top-left, top-right, bottom-left, bottom-right
    } cases[] = {
        {"uno.bmp", bitmap(false, 1, 0, two, oneBit), crossed},
        {"nucleo.bmp", bitmap(true, 1, 0, two, oneBit), crossed},
        {"cuatro.bmp", bitmap(false, 4, 0, four, bytes({0x23, 0, 0, 0, 0x01, 0, 0, 0})), quarters},
        {"ocho.bmp", bitmap(false, 8, 0, four, bytes({2, 3, 0, 0, 0, 1, 0, 0})), quarters},
        // Runs of two pixels, end of line, end of bitmap.
        {"rle8.bmp", bitmap(false, 8, 1, four, bytes({1, 2, 1, 3, 0, 0, 1, 0, 1, 1, 0, 1})),
         quarters},
        {"rle4.bmp", bitmap(false, 4, 2, four, bytes({2, 0x23, 0, 0, 2, 0x01, 0, 1})), quarters},
        {"color.bmp",
         bitmap(false, 24, 0, {},
                bytes({0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0})),
         quarters},
        {"foto.png", "", quarters},
        {"foto.jpg", "", quarters},
    };
    writeQuarters((scratch.native() / "foto.png").string(), "PNG");
    writeQuarters((scratch.native() / "foto.jpg").string(), "JPG");
    for (const Case& c : cases) {
        if (!c.bytes.empty()) scratch.write(c.name, c.bytes);
        const QImage page = drawn(c.name);
        const int w = page.width(), h = page.height();
        const QPoint at[4] = {
            {w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(near(page.pixel(at[i]), c.expected[i]))
                << c.name << " quarter " << i << ": " << std::hex << page.pixel(at[i]);
    }
    EXPECT_TRUE(dialogs.calls().empty());
}

TEST_F(Pictures, ADamagedPictureIsSaidNotSilentlyLeftOut) {
    // The program's own texts: the box says what a person reads.
    startup::CLLL texts(std::string(std::getenv("SUITE_SOURCE_DIR")) + "/resources/");
    common::installTranslator(&texts);
    scratch.write("roto.bmp", "BM" + std::string(60, '\x7F'));
    const QImage page = drawn("roto.bmp");
    common::installTranslator(nullptr);
    EXPECT_EQ(page.pixel(page.width() / 2, page.height() / 2), kWhite);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].box, gui::BoxKind::Error);
    EXPECT_NE(dialogs.calls()[0].text.find("No se puede leer la imagen"), std::string::npos);
    EXPECT_NE(dialogs.calls()[0].text.find("roto.bmp"), std::string::npos);
}

}  // namespace
