// The sampler pages written as a PDF file through the printer renderer and as a PNG through the
// preview, checked with readers nobody here wrote (poppler's pdfinfo and pdftotext).
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <filesystem>

#include "common/info_bag.h"
#include "printing/jprint.h"
#include "printing/page_files.h"
#include "printing/page_table.h"
#include "printing/widgets/qt_printing.h"
#include "tests/printing/bmp_fixture.h"
#include "tests/printing/page_text.h"
#include "tests/printing/printing_test_support.h"
#include "tests/support/command_output.h"

namespace {

namespace fs = std::filesystem;
using printing::testing::PrintingTest;

class Outputs : public PrintingTest {
  protected:
    void SetUp() override {
        PrintingTest::SetUp();
        const fs::path source(std::getenv("SUITE_SOURCE_DIR"));
        folder = source / "tests/fixtures/pages";
        out = fs::path(std::getenv("SUITE_BINARY_DIR")) / "test-output";
        fs::create_directories(out);
        for (const std::string& page : printing::readPageFile(folder / "sampler.txt"))
            pages.push_back(printing::anchorPictures(page, os::toWindows(folder) + "\\"));
    }
    void TearDown() override {
        printing::setPrinters(&fake);
        data::JSERVER::closeAll();
        PrintingTest::TearDown();
    }
    // The pages printed by the printer renderer into an A4 PDF file.
    void printPdf(const fs::path& pdf, const std::vector<std::string>& texts) {
        fs::remove(pdf);
        printing::PdfPrinters printers(pdf, 2100, 2970);
        printing::setPrinters(&printers);
        auto table = CREADBHOJA();
        for (const std::string& page : texts)
            MASHOJA(*table, page);
        IMPRIMEHOJAS(nullptr, JPRINT("PDF"), *table);
        printing::setPrinters(&fake);
    }
    fs::path folder, out;
    std::vector<std::string> pages;
};

TEST_F(Outputs, SamplerPdfHasItsPagesSizeTitleAndTexts) {
    ASSERT_EQ(pages.size(), 3u);
    const fs::path pdf = out / "page_sampler.pdf";
    GINFO.MAS("DOCUMENTO", "Muestrario 7");
    printPdf(pdf, pages);
    ASSERT_TRUE(fs::exists(pdf));

    const std::string info = testsupport::commandOutput("pdfinfo '" + pdf.string() + "'");
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       595 x 842 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           Muestrario 7"), std::string::npos) << info;
    const std::string text = testsupport::commandOutput("pdftotext '" + pdf.string() + "' -");
    for (const char* expected :
         {"Muestrario de textos", "Alineado a la derecha", "Centrado", "1.234,56 \xE2\x82\xAC",
          "Precio #1 \xC2\xB7 oferta", "Formas 1 a 7", "logo.bmp estirado"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

TEST_F(Outputs, OtherPageSizesReachThePdf) {
    const fs::path pdf = out / "page_letter_landscape.pdf";
    printing::PdfPrinters printers(pdf, 2794, 2159);
    printing::setPrinters(&printers);
    auto table = CREADBHOJA();
    MASHOJA(*table, pages.front());
    IMPRIMEHOJAS(nullptr, JPRINT("PDF"), *table);
    const std::string info = testsupport::commandOutput("pdfinfo '" + pdf.string() + "'");
    EXPECT_NE(info.find("792 x 612 pts"), std::string::npos) << info;
}

TEST_F(Outputs, SamplerAtZoom100AsThePreviewDrawsIt) {
    const std::vector<QImage> images = printing::previewImages(pages, 100, 2100, 2970);
    ASSERT_EQ(images.size(), 3u);
    // 210 mm at 96 dpi and 100 %: 794 pixels of page inside the surround.
    EXPECT_EQ(images[0].width(), 794 + 16);
    EXPECT_TRUE(images[0].save(QString::fromStdString((out / "page_sampler_100.png").string())));
    EXPECT_EQ(images[0].pixelColor(2, 2), QColor(0, 128, 192));  // the surround
    EXPECT_EQ(images[0].pixelColor(400, 1000), QColor(Qt::white));
}

// Amounts right-aligned in boxes from 3 to 6 columns wide, a tenth of a column apart, in the
// fonts where the screen's letters at zoom 100 come out wider than the paper's, as the preview
// draws them: the fit is decided at the paper's resolution, and what is drawn must still stay
// inside its box, never running into the column before it. Each box's left edge is where a filled
// rectangle over the same box begins on a second page.
TEST_F(Outputs, AmountsAtZoom100StayInsideTheirColumns) {
    using printing::testing::dots;
    const std::string setup = dots("0~66~80~N|9|0|N|N|N~");
    // The first pixel of row y from the left darker than `below`, inside the page and its frame;
    // the image's width for none.
    const auto leftmost = [](const QImage& image, int y, int below) {
        for (int x = 20; x < image.width() - 20; ++x)
            if (qGray(image.pixel(x, y)) < below) return x;
        return image.width();
    };
    const auto leftmostInk = [&](const QImage& image, int y) { return leftmost(image, y, 250); };
    const auto leftmostBox = [&](const QImage& image, int y) { return leftmost(image, y, 64); };
    for (const char* font : {"C|Arial|7|N|N|N", "C|Arial|9|N|N|N", "C|Courier New|8|N|N|N"})
        for (const char* amount : {"1.234,567", "-12.345,67", "***********"}) {
            SCOPED_TRACE(std::string(font) + " " + amount);
            std::string texts = setup, boxes = setup;
            for (int i = 0; i < 31; ++i) {
                const std::string row = std::to_string(2 + 2 * i);
                const std::string width = std::to_string(30 + i).insert(1, ".");
                texts += dots("\n1~" + std::string(amount) + "~" + row + "~20~" + width + "~1~" +
                              font + "~1~0");
                boxes += dots("\n3~" + std::to_string(2 * i) + ".6~20~" + row + ".2~" +
                              std::to_string(20 + (30 + i) / 10) + "." +
                              std::to_string((30 + i) % 10) + "~0~0~0~3");
            }
            const std::vector<QImage> images =
                printing::previewImages({texts, boxes}, 100, 2100, 2970);
            ASSERT_EQ(images.size(), 2u);
            // Each box's rows on the second page, top to bottom.
            int found = 0;
            for (int y = 20; y < images[1].height() - 20; ++y) {
                const int box = leftmostBox(images[1], y);
                if (box == images[1].width()) continue;
                int bottom = y;
                int left = box;
                while (bottom + 1 < images[1].height() &&
                       leftmostBox(images[1], bottom + 1) != images[1].width())
                    left = std::min(left, leftmostBox(images[1], ++bottom));
                for (int r = y; r <= bottom; ++r)
                    EXPECT_GE(leftmostInk(images[0], r), left) << "box " << found << ", row " << r;
                ++found;
                y = bottom;
            }
            EXPECT_EQ(found, 31);
        }
}

// Page 1 names red and blue, page 2 names only green and draws its picture 1: page 2 must come
// out green on paper and on screen, never in a colour of page 1.
TEST_F(Outputs, ALaterPageDrawsOnlyThePicturesItsOwnSetupNames) {
    using printing::testing::dots;
    for (const auto& [name, colour] :
         {std::pair{"red.bmp", 0x0000FFu}, std::pair{"blue.bmp", 0xFF0000u},
          std::pair{"green.bmp", 0x00FF00u}})
        scratch.write(name, printing::testing::bmp24(8, 8, colour));
    const std::string at = scratch.windows();
    const std::string setup = dots("0~10~10~N|9|0|N|N|N~");
    const std::string picture = dots("\n2~1~9~1~8~8");
    const std::vector<std::string> twoPages{setup + at + "red.bmp|" + at + "blue.bmp" + picture,
                                            setup + at + "green.bmp" + picture};

    const fs::path pdf = out / "page_later_picture.pdf";
    printPdf(pdf, twoPages);
    const fs::path raster = out / "page_later_picture";
    testsupport::commandOutput("pdftoppm -r 20 -png -singlefile -f 2 -l 2 '" + pdf.string() +
                               "' '" + raster.string() + "'");
    const QImage printed(QString::fromStdString(raster.string() + ".png"));
    ASSERT_FALSE(printed.isNull());
    EXPECT_EQ(printed.pixelColor(printed.width() / 2, printed.height() / 2), QColor(0, 255, 0));

    const std::vector<QImage> shown = printing::previewImages(twoPages, 50, 2100, 2970);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].pixelColor(shown[0].width() / 2, shown[0].height() / 2), QColor(255, 0, 0));
    EXPECT_EQ(shown[1].pixelColor(shown[1].width() / 2, shown[1].height() / 2), QColor(0, 255, 0));
}

}  // namespace
