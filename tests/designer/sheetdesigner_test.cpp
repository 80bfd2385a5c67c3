// The sheet designer program over a sheet of a demo installation, pictured and closed unsaved.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tests/formats/document_formats_support.h"
#include "tests/formats/formats_test_support.h"
#include "tests/platform/dbf/dbf_test_support.h"

namespace designer::testing {
namespace {

using formats::testing::sheetLine;

// Runs the built program as a separate process on an installation made for the test, so only its
// exit status, output and files can be checked.
class SheetdesignerTest : public formats::testing::FormatsTest {
  protected:
    dbf::testing::CommandResult designer(const std::string& args) {
        // The offscreen platform needs no display, and joining the error stream to the output lets
        // a failed check show the program's message.
        return dbf::testing::run("QT_QPA_PLATFORM=offscreen " + std::string(SHEETDESIGNER_PROGRAM) +
                                 " '" + (root_ / "demo").string() + "' " + args + " 2>&1");
    }
};

TEST_F(SheetdesignerTest, OpensTheInstallationsSheetAndLeavesItAsItWas) {
    ASSERT_EQ(formats::testing::makeDemoInstallation(root_ / "demo"), "");
    const std::string text = sheetLine("TEXTO", "FACTURA|4|3|30|2|16|2|1|1|0|0|A") +
                             sheetLine("APUNTE", "REF|2|3|22|6|1|1|0|N|1|0|0|B") +
                             "APNUMERO=6\r\nAPFILA=16\r\n";
    formats::testing::addSheet(formats::kCompanySource, "01", "Cabecera", 3);
    const int32_t n = formats::testing::addSheet(formats::kCompanySource, "01", "Factura", 6, text);
    // Writes and releases the tables before another process opens them and before their bytes are
    // read.
    data::JSERVER::closeAll();
    const auto table = root_ / "demo" / "QUB001" / "Formhoja.dbf";
    const std::string before = readBytes(table);

    const auto picture = outputFolder() / "designer-sheetdesigner.png";
    // A picture left by an earlier run would otherwise pass for a new one.
    std::filesystem::remove(picture);
    const auto opened = designer("01 " + std::to_string(n) + " --grab '" + picture.string() + "'");
    ASSERT_EQ(opened.status, 0) << opened.output;
    // A PNG whose header gives the designer's width.
    const std::string png = readBytes(picture);
    // The width stands in bytes 16 to 19, after the 8-byte signature and the header's length and
    // name; the height ends at byte 23.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // char may be signed, so a byte from 0x80 up would turn negative in the shifts.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(png[i]); };
    EXPECT_GT((byte(16) << 24) | (byte(17) << 16) | (byte(18) << 8) | byte(19), 400);
    // Comparing whole files also catches a rewrite that leaves the sheet's content equal.
    EXPECT_EQ(readBytes(table), before);

    const auto missing = designer("01 77");
    // run() gives a wait status, from which WEXITSTATUS takes the exit code: 1 for a refused
    // value, 2 for wrong usage.
    EXPECT_EQ(WEXITSTATUS(missing.status), 1);
    EXPECT_NE(missing.output.find("77"), std::string::npos) << missing.output;
    // No number, a type of three characters, and --grab without its file.
    for (const char* wrong : {"01", "001 1", "01 1 --grab"})
        EXPECT_EQ(WEXITSTATUS(designer(wrong).status), 2) << wrong;
    // A sheet number that is no sheet number is refused as every refused value is.
    for (const char* refused : {"01 0", "01 x"})
        EXPECT_EQ(WEXITSTATUS(designer(refused).status), 1) << refused;
}

}  // namespace
}  // namespace designer::testing
