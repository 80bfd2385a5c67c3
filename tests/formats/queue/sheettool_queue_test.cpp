// A document printed through its format on a real CUPS queue lands where the same document
// written as a PDF lands.
#include <gtest/gtest.h>

#include "startup/pargen.h"
#include "tests/formats/document_formats_support.h"
#include "tests/formats/formats_test_support.h"
#include "tests/support/cups_queue.h"
#include "tests/support/pdf_words.h"

namespace formats {
namespace {

namespace fs = std::filesystem;

class SheettoolQueue : public testing::FormatsTest {
  protected:
    // Company 1's invoice of a head of 10 records, a body of 20 and a foot of 5 (three pages) in
    // the demo installation, each page with a text ending at its bottom right-hand corner.
    void makeInvoice() {
        ASSERT_EQ(testing::makeDemoInstallation(install()), "");
        testing::makeFormat({{10, {1, 1, 1}}, {20, {2, 2, 2}}, {5, {3, 1, 1}}},
                            "|VISTA=S\r\nCONFIMP=S", false, 0,
                            testing::sheetLine("APUNTE", "REF|2|20|15") +
                                testing::sheetLine("TEXTO", "Esquina inferior derecha|64|34|30|1"));
    }
    // The installation's document printed into the PDF and on the queue.
    void print(const testsupport::CupsQueue& queue) {
        data::JSERVER::closeAll();
        data::GSERVIDORES.reset();
        const std::string command = std::string(SHEETTOOL_PROGRAM) + " print '" +
                                    install().string() + "' 01 1 --records 25 ";
        ASSERT_EQ(std::system((command + "--pdf '" + pdf().string() + "' >/dev/null 2>&1").c_str()),
                  0);
        ASSERT_EQ(std::system((command + "--printer " + queue.name() + " >/dev/null 2>&1").c_str()),
                  0);
    }
    static fs::path build() { return std::getenv("SUITE_BINARY_DIR"); }
    fs::path install() const { return root_ / "demo"; }
    fs::path pdf() const { return root_ / "factura.pdf"; }
};

TEST_F(SheettoolQueue, PrintsTheDocumentWhereItsPdfPutsIt) {
    testsupport::CupsQueue queue(build() / "test-output" / "cups-formats", "Documentos");
    if (!queue.ready()) GTEST_SKIP() << queue.why();
    ASSERT_NO_FATAL_FAILURE(makeInvoice());
    ASSERT_NO_FATAL_FAILURE(print(queue));
    ASSERT_FALSE(queue.nextPdf().empty()) << queue.log();
    EXPECT_EQ(testsupport::wordsApart(queue.lastJobFile(), pdf(), 0.5), "");
}

// On a printer that cannot print 18 points at each edge, the installation's width and height
// adjustments of twice that keep the whole document on what it prints, one margin in from the
// sheet's corner.
TEST_F(SheettoolQueue, TheInstallationsAdjustmentsKeepThePageOnAPrinterWithMargins) {
    constexpr int kMargin = 18;
    testsupport::CupsQueue queue(build() / "test-output" / "cups-formats-margins", "Margenes",
                                 kMargin);
    if (!queue.ready()) GTEST_SKIP() << queue.why();
    ASSERT_NO_FATAL_FAILURE(makeInvoice());
    {
        startup::RPARGEN general;
        general.LEER();
        general.NAJUSTEIMPRESIONANCHO = 127;  // tenths of a millimetre: 36 points
        general.NAJUSTEIMPRESIONALTO = 127;
        general.GRABAR();
    }
    ASSERT_NO_FATAL_FAILURE(print(queue));
    ASSERT_FALSE(queue.nextPdf().empty()) << queue.log();
    const auto sent = testsupport::pdfWords(queue.lastJobFile());
    const auto drawn = testsupport::pdfWords(pdf());
    ASSERT_FALSE(drawn.empty());
    ASSERT_EQ(testsupport::pdfText(sent), testsupport::pdfText(drawn));
    for (size_t i = 0; i < sent.size(); ++i) {
        const testsupport::PdfWord& w = sent[i];
        EXPECT_NEAR(w.xMin - drawn[i].xMin, kMargin, 0.5) << w.text;
        EXPECT_NEAR(w.yMax - drawn[i].yMax, kMargin, 0.5) << w.text;
        EXPECT_LE(w.xMax, 595.28 - kMargin + 0.5) << w.text;
        EXPECT_LE(w.yMax, 841.89 - kMargin + 0.5) << w.text;
    }
}

}  // namespace
}  // namespace formats
