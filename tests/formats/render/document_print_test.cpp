// A document printed through a three-sheet format into the program's preview dialog, each page
// as the preview shows it, then printed from the preview into a PDF.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>

#include "formats/document_formats.h"
#include "printing/jprint.h"
#include "printing/preview_launcher.h"
#include "printing/widgets/qt_printing.h"
#include "printing/widgets/vvisordlg.h"
#include "tests/formats/document_formats_support.h"
#include "tests/formats/formats_test_support.h"
#include "tests/support/command_output.h"
#include "tools/sample_sheet_owner.h"

namespace formats {
namespace {

class DocumentPreviewTest : public testing::FormatsTest {
  protected:
    void SetUp() override {
        FormatsTest::SetUp();
        testing::createFormatSources();
        texts_.set("FORM", "ERROR", "?");
        installPreviewDialog();
    }
};

TEST_F(DocumentPreviewTest, AThreeSheetFormatInThePreviewAndFromThereOnPaper) {
    // A head of 10 records printed once, a body of 20 repeated while records remain, a foot
    // that takes none: 25 records make three pages.
    const std::string columns = testing::sheetLine("APUNTE", "REF|2|3|20") +
                                testing::sheetLine("APUNTE", "IMPORTE|1|30|12") +
                                testing::sheetLine("VARIABLE", "_XNTHojas|62|50|10") +
                                "APFILA=12\r\n";
    testing::makeFormat({{10, {1, 1, 1}}, {20, {2, 2, 2}}, {0, {3, 1, 1}}}, "|VISTA=S\r\nCONFIMP=N",
                        false, 0, columns);
    SampleFormatProvider document(
        {{rt::Symbol{"REF"}, "Referencia"}, {rt::Symbol{"IMPORTE"}, "Importe"}}, 25);
    const std::filesystem::path pdf = outputFolder() / "formats-document.pdf";
    std::filesystem::remove(pdf);
    printing::PdfPrinters printers(pdf, 2100, 2970);
    printing::setPrinters(&printers);
    JPRINT device("PDF");

    // The preview is modal: look at it once it is up, print every page and close it.
    int64_t shown = 0;
    std::vector<QImage> images;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<VVISORDLG*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->resize(700, 900);
        dialog->COMANDO(4002);  // the whole page in view
        shown = dialog->paginas();
        for (int64_t page = 1; page <= shown; ++page) {
            dialog->COLOCATEEN(page);
            dialog->LEEHOJAACTUAL(true);
            QApplication::processEvents();
            const std::string name = "formats-document-p" + std::to_string(page) + ".png";
            images.push_back(dialog->OVISOR->grab().toImage());
            EXPECT_TRUE(images.back().save(QString::fromStdString((outputFolder() / name).string()),
                                           "PNG"));
        }
        dialog->IMPRIMIR(1, shown);
        dialog->reject();
    });
    CLFORMATOS formats("01", nullptr, &document);
    formats.IMPRIMEV(1, false, &device, true, true, "Factura 25");

    ASSERT_EQ(shown, 3);
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[1], images[2]);
    const std::string info = testsupport::commandOutput("pdfinfo '" + pdf.string() + "'");
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    const std::string text =
        testsupport::commandOutput("pdftotext -layout '" + pdf.string() + "' -");
    for (const char* expected : {"Hoja1", "Hoja2", "Hoja3", "REF 1", "REF 10", "REF 11", "REF 25",
                                 "IMPORTE 25", "1/3", "3/3"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

}  // namespace
}  // namespace formats
