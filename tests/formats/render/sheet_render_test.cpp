// The sample invoice drawn into a PDF by the printer renderer and into a PNG as the preview
// draws it, checked with poppler and by the picture's colours.
#include <gtest/gtest.h>

#include <QImage>

#include "printing/jprint.h"
#include "printing/page_table.h"
#include "printing/widgets/qt_printing.h"
#include "tests/formats/formats_test_support.h"
#include "tests/formats/sample_invoice.h"
#include "tests/support/command_output.h"
#include "tools/sample_sheet_owner.h"

namespace formats {
namespace {

using testing::FormatsTest;

// Takes one filled invoice down two paths and checks what comes out. The page texts from pages()
// are either gathered in a page table and printed to a PDF, which outside tools then read, or
// handed to previewImages, whose pictures are checked by pixel. Both paths use the same page size.
class SheetRenderTest : public FormatsTest {
  protected:
    std::vector<std::string> pages() {
        texts_.set("FORM", "ERROR", "?");
        SampleSheetOwner owner;
        return testing::sampleInvoicePages(owner);
    }
};

TEST_F(SheetRenderTest, TheSampleInvoiceAsAPdfOfTwoA4Pages) {
    const std::filesystem::path pdf = outputFolder() / "formats-sheet-page.pdf";
    // A file left by an earlier run would let the checks pass even if nothing were printed.
    std::filesystem::remove(pdf);
    // The size is in tenths of a millimetre: 210 mm / 25.4 * 72 is 595.3 points and 297 mm is
    // 841.9, hence the 595 x 842 below.
    printing::PdfPrinters printers(pdf, 2100, 2970);
    printing::setPrinters(&printers);
    auto table = CREADBHOJA();
    for (const std::string& page : pages())
        MASHOJA(*table, page);
    IMPRIMEHOJAS(nullptr, JPRINT("PDF"), *table);
    table->CLOSE();

    const std::string info = testsupport::commandOutput("pdfinfo '" + pdf.string() + "'");
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_NE(info.find("595 x 842 pts"), std::string::npos) << info;
    const std::string text =
        testsupport::commandOutput("pdftotext -layout '" + pdf.string() + "' -");
    for (const char* expected : {"FACTURA", "de prueba", "CLIENTE", "Hoja 1 de 2", "Hoja 2 de 2",
                                 "REF 9", "# IMPORTE 15 #", "Referencia"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

TEST_F(SheetRenderTest, TheFirstPageAsThePreviewDrawsIt) {
    const std::vector<QImage> images = printing::previewImages(pages(), 100, 2100, 2970);
    ASSERT_EQ(images.size(), 2u);
    const QImage& page = images.front();
    ASSERT_TRUE(page.save(
        QString::fromStdString((outputFolder() / "formats-sheet-page.png").string()), "PNG"));
    // The pijama bands behind every other detail line are in the picture.
    int bandPixels = 0;
    // One column down the middle is enough, as a band crosses it. Only exact matches of the frame
    // colour 0xE0F0E0 count.
    const int x = page.width() / 2;
    for (int y = 0; y < page.height(); ++y)
        bandPixels += page.pixelColor(x, y) == QColor(0xE0, 0xF0, 0xE0);
    EXPECT_GT(bandPixels, 20);
}

}  // namespace
}  // namespace formats
