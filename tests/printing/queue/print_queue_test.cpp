// A page printed through a real CUPS queue lands where the same page written as a PDF lands: on a
// queue whose printable area is the whole sheet, nothing may shift the page or cut its edges; on
// one with hardware margins the page starts at the printable corner, and the width and height
// adjustments keep its right and bottom edges on what the printer prints.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "tests/printing/bmp_fixture.h"
#include "tests/printing/page_text.h"
#include "tests/support/byte_files.h"
#include "tests/support/cups_queue.h"
#include "tests/support/pdf_words.h"

namespace {

namespace fs = std::filesystem;

// A framed A4 page of 66 rows and 80 columns with a text in every corner (the right-hand ones end
// at the sheet's right edge, the bottom ones at its bottom edge) and a red picture in the middle.
std::string cornersPage(int page = 1, int pages = 1) {
    const std::string font = "~N|11|0|N|N|N~1~0";
    return printing::testing::dots(
        "0~66~80~N|9|0|N|N|N~logo.bmp\n"
        "3~0.5~0.5~65.5~79.5~0~0~2~2\n"
        "1~Esquina superior izquierda~1~0~30~2" +
        font +
        "\n"
        "1~Hoja " +
        std::to_string(page) + " de " + std::to_string(pages) + "~1~50~30~1" + font +
        "\n"
        "1~Esquina inferior izquierda~66~0~30~2" +
        font +
        "\n"
        "1~Esquina inferior derecha~66~50~30~1" +
        font +
        "\n"
        "2~1~40~30~20~10\n"
        "1~Logotipo~42~30~20~3" +
        font + "\n");
}

class PrintQueue : public ::testing::Test {
  protected:
    void SetUp() override {
        // A folder of each test's own: ctest may run them side by side.
        out = build() / "test-output" /
              ("print_queue-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(out);
        fs::create_directories(out);
    }
    static fs::path build() { return std::getenv("SUITE_BINARY_DIR"); }
    // A queue of the test's own whose printer cannot print `margin` points at each edge.
    bool open(const std::string& name, int margin) {
        queue.emplace(build() / "test-output" / ("cups-" + name), name, margin);
        return queue->ready();
    }
    void TearDown() override { queue.reset(); }

    // pagetool's width and height adjustments, tenths of a millimetre.
    static std::string adjustments(int width, int height) {
        return "--adjust " + std::to_string(width) + "x" + std::to_string(height);
    }

    // Runs a tool; false when it failed.
    static bool run(const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }

    static QImage page(const fs::path& pdf, int dpi) {
        const fs::path png = pdf.parent_path() / (pdf.stem().string() + "-" + std::to_string(dpi));
        std::system(("pdftoppm -r " + std::to_string(dpi) + " -png -singlefile '" + pdf.string() +
                     "' '" + png.string() + "'")
                        .c_str());
        return QImage(QString::fromStdString(png.string() + ".png"));
    }

    // cups-pdf's own PDF went through PostScript and keeps the glyphs without the text they
    // stand for, so its ink is compared instead: at 144 dots per inch a dot is half a point, and
    // every dark dot of either page has a dark dot of the other at most one dot away.
    static void expectSameInk(const fs::path& seen, const fs::path& written) {
        const QImage a = page(seen, 144);
        const QImage b = page(written, 144);
        ASSERT_FALSE(a.isNull());
        ASSERT_EQ(a.size(), b.size());
        auto dark = [](const QImage& image, int x, int y) {
            return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
                   qGray(image.pixel(x, y)) < 128;
        };
        auto strays = [&](const QImage& from, const QImage& to) {
            int count = 0;
            for (int y = 0; y < from.height(); ++y)
                for (int x = 0; x < from.width(); ++x) {
                    if (!dark(from, x, y)) continue;
                    bool near = false;
                    for (int dy = -1; dy <= 1 && !near; ++dy)
                        for (int dx = -1; dx <= 1 && !near; ++dx)
                            near = dark(to, x + dx, y + dy);
                    count += near ? 0 : 1;
                }
            return count;
        };
        EXPECT_EQ(strays(a, b), 0) << seen;
        EXPECT_EQ(strays(b, a), 0) << written;
    }

    // The middle of the page's picture (rows 30 to 40, columns 30 to 50 of 66 by 80) is red.
    static void expectRedPicture(const fs::path& pdf) {
        const QImage image = page(pdf, 36);
        ASSERT_FALSE(image.isNull()) << pdf;
        const QColor middle = image.pixelColor(image.width() * 40 / 80, image.height() * 35 / 66);
        EXPECT_GT(middle.red(), 200) << pdf;
        EXPECT_LT(middle.green(), 60) << pdf;
    }

    fs::path out;
    std::optional<testsupport::CupsQueue> queue;
};

TEST_F(PrintQueue, PagetoolPrintsThePageWhereItsPdfPutsIt) {
    if (!open("Entera", 0)) GTEST_SKIP() << queue->why();
    testsupport::writeBytes(out / "logo.bmp", printing::testing::bmp24(8, 8));
    testsupport::writeBytes(out / "esquinas.txt", cornersPage());
    const std::string tool = std::string(PAGETOOL_PROGRAM) + " '" + (out / "esquinas.txt").string();
    ASSERT_TRUE(run(tool + "' --pdf '" + (out / "esquinas.pdf").string() + "'"));
    ASSERT_TRUE(run(tool + "' --print " + queue->name()));
    const fs::path printed = queue->nextPdf();
    ASSERT_FALSE(printed.empty()) << queue->log();
    const fs::path written = out / "esquinas.pdf";
    EXPECT_EQ(testsupport::wordsApart(queue->lastJobFile(), written, 0.5), "");
    expectSameInk(printed, written);
    expectRedPicture(printed);
    expectRedPicture(written);
    const std::string sent = testsupport::pdfText(testsupport::pdfWords(queue->lastJobFile()));
    for (const char* whole :
         {"Esquina inferior derecha", "Hoja 1 de 1", "Esquina superior izquierda"})
        EXPECT_NE(sent.find(whole), std::string::npos) << whole << " in " << sent;
}

TEST_F(PrintQueue, OnAQueueWithMarginsThePageStartsAtThePrintableCorner) {
    constexpr int kMargin = 18;  // points, at each edge
    if (!open("Margenes", kMargin)) GTEST_SKIP() << queue->why();
    testsupport::writeBytes(out / "logo.bmp", printing::testing::bmp24(8, 8));
    // The page is the paper less the adjustments (tenths of a millimetre): none, then twice the
    // margin across and down (36 points are 12.7 mm).
    for (const int adjust : {0, 127}) {
        SCOPED_TRACE("adjustments of " + std::to_string(adjust));
        // cups-pdf names its file after the job, and the job after the page file.
        const fs::path pages = out / ("hojas-" + std::to_string(adjust) + ".txt");
        testsupport::writeBytes(pages, cornersPage(1, 2) + "\f" + cornersPage(2, 2));
        const std::string tool = std::string(PAGETOOL_PROGRAM) + " '" + pages.string() + "' " +
                                 adjustments(adjust, adjust);
        const fs::path written = out / ("hojas-" + std::to_string(adjust) + ".pdf");
        ASSERT_TRUE(run(tool + " --pdf '" + written.string() + "'"));
        ASSERT_TRUE(run(tool + " --print " + queue->name()));
        ASSERT_FALSE(queue->nextPdf().empty()) << queue->log();
        const auto sent = testsupport::pdfWords(queue->lastJobFile());
        const auto drawn = testsupport::pdfWords(written);
        ASSERT_FALSE(sent.empty());
        ASSERT_FALSE(drawn.empty());
        // What the PDF puts at the page's origin lands one margin right and down: the origin is
        // the printable corner.
        EXPECT_EQ(sent[0].text, "Esquina");
        EXPECT_EQ(drawn[0].text, "Esquina");
        EXPECT_NEAR(sent[0].xMin - drawn[0].xMin, kMargin, 0.5);
        EXPECT_NEAR(sent[0].yMin - drawn[0].yMin, kMargin, 0.5);
        EXPECT_NEAR(drawn[0].xMin, 0, 1.5);
        const std::string text = testsupport::pdfText(sent);
        if (adjust == 0) {
            // A page as wide as the paper runs one margin past the sheet's right edge.
            EXPECT_EQ(text.find("Hoja 1 de 2"), std::string::npos) << text;
            continue;
        }
        // With the adjustments the whole page lies on what the printer prints.
        for (const char* whole : {"Hoja 1 de 2", "Hoja 2 de 2", "Esquina inferior derecha"})
            EXPECT_NE(text.find(whole), std::string::npos) << whole << " in " << text;
        ASSERT_EQ(sent.size(), drawn.size()) << text;
        for (size_t i = 0; i < sent.size(); ++i) {
            const testsupport::PdfWord& w = sent[i];
            EXPECT_EQ(w.text, drawn[i].text);
            EXPECT_NEAR(w.xMin - drawn[i].xMin, kMargin, 0.5) << w.text;
            EXPECT_NEAR(w.yMax - drawn[i].yMax, kMargin, 0.5) << w.text;
            EXPECT_LE(w.xMax, 595.28 - kMargin + 0.5) << w.text;
            EXPECT_LE(w.yMax, 841.89 - kMargin + 0.5) << w.text;
        }
    }
}

}  // namespace
