// A list report printed through a real CUPS queue: its title as the person typed it and its page
// number whole at the sheet's edge.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dbf/work_area.h"
#include "platform/runtime/value.h"
#include "tests/support/command_output.h"
#include "tests/support/cups_queue.h"
#include "tests/support/pdf_words.h"

namespace {

namespace fs = std::filesystem;

TEST(ReportrunQueue, PrintsTheTypedTitleAndTheWholePageNumber) {
    const fs::path build(std::getenv("SUITE_BINARY_DIR"));
    const fs::path out = build / "test-output" / "reportrun_queue";
    fs::remove_all(out);
    fs::create_directories(out);
    testsupport::CupsQueue queue(build / "test-output" / "cups-reports", "Informes");
    if (!queue.ready()) GTEST_SKIP() << queue.why();

    const fs::path table = out / "CLIENTES.DBF";
    dbf::WorkArea::create(table, {{"NOMBRE", 'C', 20, 0}, {"IMPORTE", 'N', 12, 2}});
    dbf::WorkArea w;
    w.open(table, false);
    w.append();
    w.fieldPut(1, rt::Value("Ana"));
    w.fieldPut(2, rt::Value(12.5));
    w.close();

    const std::string title = "Listado Se\xC3\xB1or \xE2\x82\xAC";  // as a UTF-8 terminal types it
    const std::string command = std::string(REPORTRUN_PROGRAM) + " '" + table.string() +
                                "' NOMBRE,IMPORTE:30:S --title '" + title + "' --print " +
                                queue.name();
    const std::string said = testsupport::commandOutput(command + " 2>&1; echo status $?");
    ASSERT_TRUE(said.ends_with("status 0\n")) << said;
    const fs::path printed = queue.nextPdf();
    ASSERT_FALSE(printed.empty()) << queue.log();
    // The job as the report sent it: cups-pdf's own PDF keeps the glyphs, not their text.
    const std::string text = testsupport::pdfText(testsupport::pdfWords(queue.lastJobFile()));
    EXPECT_NE(text.find(title), std::string::npos) << text;
    EXPECT_NE(text.find("Hoja 1 de 1"), std::string::npos) << text;
}

// On a printer that cannot print 18 points at each edge, a report printed with width and height
// adjustments of twice that keeps its page number whole, where a page as large as the paper runs
// past the sheet's right edge.
TEST(ReportrunQueue, AdjustmentsKeepThePageNumberWholeOnAPrinterWithMargins) {
    constexpr int kMargin = 18;  // points
    const fs::path build(std::getenv("SUITE_BINARY_DIR"));
    const fs::path out = build / "test-output" / "reportrun_queue_margins";
    fs::remove_all(out);
    fs::create_directories(out);
    testsupport::CupsQueue queue(build / "test-output" / "cups-reports-margins", "Margenes",
                                 kMargin);
    if (!queue.ready()) GTEST_SKIP() << queue.why();

    const fs::path table = out / "CLIENTES.DBF";
    dbf::WorkArea::create(table, {{"NOMBRE", 'C', 20, 0}});
    dbf::WorkArea w;
    w.open(table, false);
    for (int i = 1; i <= 60; ++i) {  // two pages
        w.append();
        w.fieldPut(1, rt::Value("Cliente " + std::to_string(i)));
    }
    w.close();

    // Tenths of a millimetre: none, then 36 points across and down.
    for (const char* adjust : {"0x0", "127x127"}) {
        SCOPED_TRACE(adjust);
        const std::string command = std::string(REPORTRUN_PROGRAM) + " '" + table.string() +
                                    "' NOMBRE --adjust " + adjust + " --print " + queue.name();
        const std::string said = testsupport::commandOutput(command + " 2>&1; echo status $?");
        ASSERT_TRUE(said.ends_with("status 0\n")) << said;
        ASSERT_FALSE(queue.nextPdf().empty()) << queue.log();
        const auto words = testsupport::pdfWords(queue.lastJobFile());
        const std::string text = testsupport::pdfText(words);
        if (std::string(adjust) == "0x0") {
            EXPECT_EQ(text.find("Hoja 1 de 2"), std::string::npos) << text;
            continue;
        }
        EXPECT_NE(text.find("Hoja 1 de 2"), std::string::npos) << text;
        EXPECT_NE(text.find("Hoja 2 de 2"), std::string::npos) << text;
        EXPECT_NE(text.find("Cliente 60"), std::string::npos) << text;
        for (const testsupport::PdfWord& word : words) {
            EXPECT_GE(word.xMin, kMargin - 0.5) << word.text;
            EXPECT_GE(word.yMin, kMargin - 0.5) << word.text;
            EXPECT_LE(word.xMax, 595.28 - kMargin + 0.5) << word.text;
            EXPECT_LE(word.yMax, 841.89 - kMargin + 0.5) << word.text;
        }
    }
}

}  // namespace
