// The sample invoice drawn by the printer renderer into a PDF and a PNG, checked with poppler
// and by looking at the picture's pixels.
#include <gtest/gtest.h>

#include <QImage>

#include "tests/formats/formats_test_support.h"
#include "tests/formats/sample_invoice.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tools/file_printer.h"
#include "tools/sample_sheet_owner.h"

namespace formats {
namespace {

using testing::FormatsTest;

class SheetRenderTest : public FormatsTest {
  protected:
    std::vector<std::string> pages() {
        texts_.set("FORM", "ERROR", "?");
        SampleSheetOwner owner;
        return testing::sampleInvoicePages(owner);
    }
};

TEST_F(SheetRenderTest, TheSampleInvoiceAsAPdfOfTwoA4Pages) {
    const std::string pdf = (outputFolder() / "formats-sheet-page.pdf").string();
    {
        FilePrinter printer(pdf, FilePrinter::Kind::Pdf);
        ASSERT_EQ(FilePrinter::print(pages()), "");
    }
    const auto info = dbf::testing::run("pdfinfo '" + pdf + "'");
    ASSERT_EQ(info.status, 0) << info.output;
    EXPECT_NE(info.output.find("Pages:           2"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("595 x 842 pts (A4)"), std::string::npos) << info.output;
    const auto text = dbf::testing::run("pdftotext -layout '" + pdf + "' -");
    for (const char* expected : {"FACTURA", "de prueba", "CLIENTE", "Hoja 1 de 2", "Hoja 2 de 2",
                                 "REF 9", "# IMPORTE 15 #", "Referencia"})
        EXPECT_NE(text.output.find(expected), std::string::npos) << expected;
}

TEST_F(SheetRenderTest, TheFirstPageAsAPicture) {
    const std::string png = (outputFolder() / "formats-sheet-page.png").string();
    {
        FilePrinter printer(png, FilePrinter::Kind::Png);
        ASSERT_EQ(FilePrinter::print(pages()), "");
    }
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), FilePrinter::kWidth);
    // The first band lies behind detail line 1 (rows 15.1 to 16.1 of 64), in the gap between
    // the columns (column 30 of 64).
    const QColor band = image.pixelColor(image.width() * 30 / 64, image.height() * 156 / 640);
    EXPECT_EQ(band, QColor(0xE0, 0xF0, 0xE0));
    const QColor gap = image.pixelColor(image.width() * 30 / 64, image.height() * 166 / 640);
    EXPECT_EQ(gap, QColor(Qt::white));
}

}  // namespace
}  // namespace formats
