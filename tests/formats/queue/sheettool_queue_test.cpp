// A document printed through its format on a real CUPS queue lands where the same document
// written as a PDF lands.
#include <gtest/gtest.h>

#include "tests/formats/document_formats_support.h"
#include "tests/formats/formats_test_support.h"
#include "tests/support/cups_queue.h"
#include "tests/support/pdf_words.h"

namespace formats {
namespace {

namespace fs = std::filesystem;

class SheettoolQueue : public testing::FormatsTest {};

TEST_F(SheettoolQueue, PrintsTheDocumentWhereItsPdfPutsIt) {
    const fs::path build(std::getenv("SUITE_BINARY_DIR"));
    testsupport::CupsQueue queue(build / "test-output" / "cups-formats", "Documentos");
    if (!queue.ready()) GTEST_SKIP() << queue.why();
    // Company 1's invoice of a head of 10 records, a body of 20 and a foot of 5: three pages.
    const fs::path install = root_ / "demo";
    ASSERT_EQ(testing::makeDemoInstallation(install), "");
    testing::makeFormat({{10, {1, 1, 1}}, {20, {2, 2, 2}}, {5, {3, 1, 1}}}, "|VISTA=S\r\nCONFIMP=S",
                        false, 0, testing::sheetLine("APUNTE", "REF|2|20|15"));
    data::JSERVER::closeAll();
    data::GSERVIDORES.reset();

    const fs::path pdf = root_ / "factura.pdf";
    const std::string print =
        std::string(SHEETTOOL_PROGRAM) + " print '" + install.string() + "' 01 1 --records 25 ";
    ASSERT_EQ(std::system((print + "--pdf '" + pdf.string() + "' >/dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(std::system((print + "--printer " + queue.name() + " >/dev/null 2>&1").c_str()), 0);
    ASSERT_FALSE(queue.nextPdf().empty()) << queue.log();
    EXPECT_EQ(testsupport::wordsApart(queue.lastJobFile(), pdf, 0.5), "");
}

}  // namespace
}  // namespace formats
