// A page printed through a real CUPS queue lands where the same page written as a PDF lands: on a
// queue whose printable area is the whole sheet, nothing may shift the page or cut its edges.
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
std::string cornersPage() {
    const std::string font = "~N|11|0|N|N|N~1~0";
    return printing::testing::dots(
        "0~66~80~N|9|0|N|N|N~logo.bmp\n"
        "3~0.5~0.5~65.5~79.5~0~0~2~2\n"
        "1~Esquina superior izquierda~1~0~30~2" +
        font +
        "\n"
        "1~Hoja 1 de 1~1~50~30~1" +
        font +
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
        const fs::path build(std::getenv("SUITE_BINARY_DIR"));
        out = build / "test-output" / "print_queue";
        fs::remove_all(out);
        fs::create_directories(out);
        queue.emplace(build / "test-output" / "cups", "Entera");
        if (!queue->ready()) GTEST_SKIP() << queue->why();
    }
    void TearDown() override { queue.reset(); }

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

}  // namespace
