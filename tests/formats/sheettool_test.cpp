// The sheet tool's commands, run as a person runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/servidores.h"
#include "formats/elements.h"
#include "formats/sheet.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "tests/formats/document_formats_support.h"
#include "tests/formats/formats_test_support.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/platform/os/os_test_support.h"
#include "tests/support/pdf_words.h"
#include "tests/support/test_output.h"

namespace formats {
namespace {

using testing::FormatsTest;

// Runs the sheet tool as a separate process through a shell and judges each command by its exit
// status and its printed text. Sheet texts go in as files under the test's root folder. Tables,
// PDFs and folders the tool leaves are then read back by other means, such as dbfread, pdfinfo or
// a work area. Sheet files hold the suite's code page while the terminal gets UTF-8, so an
// expected text uses the dot of its own side. Derived fixtures add a demo installation, and a
// sibling fixture lays out several companies.
class SheettoolTest : public FormatsTest {
  protected:
    // Error output is merged into the result, so a failing test can show the tool's message. The
    // arguments pass through the shell as they are: a caller quotes names that hold blanks.
    dbf::testing::CommandResult tool(const std::string& args) {
        return dbf::testing::run(std::string(SHEETTOOL_PROGRAM) + " " + args + " 2>&1");
    }
    // The name is fixed, so a second call in the same test replaces the first sheet. The bytes are
    // written as given, already in the suite's code page.
    std::string sheetFile(const std::string& text) {
        const auto path = root_ / "hoja.txt";
        writeBytes(path, text);
        return path.string();
    }
    static std::string dot() { return std::string(kDot); }
    // The middle dot as the terminal gets it.
    static std::string shownDot() { return rt::cp::ansiToUtf8(kDot); }
};

TEST_F(SheettoolTest, RoundtripWritesTheStoredTextBackWithoutAFieldList) {
    // The lower-case key is there to be dropped, and the APUNTE gives only two of its parts, so
    // the tool has to fill in the rest.
    const std::string file =
        sheetFile("apunte=ignored\r\nAPUNTE=IMPORTE" + dot() + "2\r\nFUENTE=4\r\n");
    const auto r = tool("roundtrip " + file);
    ASSERT_EQ(r.status, 0) << r.output;
    // Only the first line is compared. It would be the "apunte" line had that been kept; instead
    // it is the APUNTE grown from 2 parts to 13.
    EXPECT_EQ(r.output.substr(0, r.output.find("\r\n")),
              "APUNTE=IMPORTE" + dot() + "2" + dot() + "0" + dot() + "0" + dot() + "0" + dot() +
                  "1" + dot() + "1" + dot() + "0" + dot() + "N" + dot() + "1" + dot() + "0" +
                  dot() + "0" + dot() + "A");
    EXPECT_NE(r.output.find("\r\nFUENTE=4\r\n"), std::string::npos);
}

TEST_F(SheettoolTest, StoreNumbersNewSheetsInAFolderItPreparesWhenNeeded) {
    const std::string file = sheetFile("TEXTO=Hola\r\n");
    // The folder is not created here: the first store has to make it and its table before it can
    // number the sheet.
    const std::string folder = (root_ / "formatos").string();
    auto first = tool("store " + folder + " FA Factura " + file);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(first.output, "1\n");
    // The single quotes keep the name with its blank as one argument. The same file stored again
    // under type FA is a new sheet, so it gets 2.
    auto second = tool("store " + folder + " FA 'Prueba ñ' " + file);
    EXPECT_EQ(second.output, "2\n");
    // The stored text, its middle dots shown as "|".
    const auto check = dbf::testing::python(
        root_,
        "import dbfread\n"
        "for r in dbfread.DBF(r'" +
            folder +
            "/Formhoja.dbf', encoding='cp1252'):\n"
            "    first = r['DATOS'].split('\\r\\n')[0].replace('\\u00b7', '|')\n"
            "    print(r['TIPO'], int(r['NUMERO']), r['TEXTO'], first)\n");
    EXPECT_EQ(check.output,
              "FA 1 Factura TEXTO=Hola|0|0|0|1|0|1|1|0|0|0|A\n"
              "FA 2 Prueba ñ TEXTO=Hola|0|0|0|1|0|1|1|0|0|0|A\n");
}

// What the tool's store does, in a child process killed just before its change number n to the
// disk: the sheet table is as before or holds the new sheet whole, the next store of the tool
// completes and numbers its sheet past every one stored, and the table's tags agree with its
// records (dbfcheck). Every change of the store is tried, up to a store that ends unkilled.
TEST_F(SheettoolTest, StoreKilledAtAnyChangeLeavesTheSheetsSoundAndTheNextNumberFree) {
    namespace fs = std::filesystem;
    const std::string file = sheetFile("TEXTO=Hola\r\n");
    // "guardada" keeps the folder as it was after the first store, so that every round starts from
    // the same single sheet.
    const fs::path folder = root_ / "formatos", kept = root_ / "guardada";
    const fs::path table = folder / "Formhoja.dbf";
    ASSERT_EQ(tool("store " + folder.string() + " 01 Primera " + file).output, "1\n");
    fs::copy(folder, kept);
    // Each sheet's type, number and name, in record order.
    auto sheets = [&] {
        dbf::WorkArea w;
        w.open(table, false);
        std::vector<std::string> out;
        for (w.goTop(); !w.eof(); w.skip())
            out.push_back(w.fieldGet("TIPO").asString() +
                          std::to_string(w.fieldGet("NUMERO").asInt()) + " " +
                          rt::rTrim(w.fieldGet("TEXTO").asString()));
        return out;
    };
    // Type, number and name run together: "012 Segunda" is type 01, number 2, name Segunda.
    const std::vector<std::string> one{"011 Primera"}, two{"011 Primera", "012 Segunda"};
    uint64_t n = 1;
    // The loop has no upper bound of its own. It ends with the first store that finishes before
    // reaching change n.
    for (;; ++n) {
        SCOPED_TRACE(::testing::Message() << "killed before change " << n);
        fs::remove_all(folder);
        fs::copy(kept, folder);
        // The company path and the servers are set up inside the callback, so they belong to the
        // child that gets killed and the parent's stay as they were.
        const bool killed = dbf::testing::runKilledBefore(n, [&] {
            // The company path is given in Windows form and ends in a backslash.
            data::setCompanyPath(os::toWindows(folder) + "\\");
            data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
            FORMATOHOJA(nullptr, "TEXTO=Hola\r\n").GRABA(true, "01", "Segunda");
            data::GSERVIDORES->CERRAR();
        });
        // Read before the next store, because the expected list depends on what the kill left:
        // after one sheet Tercera is "013" only if Segunda got in, otherwise "012".
        const std::vector<std::string> left = sheets();
        EXPECT_TRUE(left == one || left == two);
        const auto next = tool("store " + folder.string() + " 01 Tercera " + file);
        EXPECT_EQ(next.status, 0) << next.output;
        std::vector<std::string> expected = left;
        expected.push_back("01" + std::to_string(left.size() + 1) + " Tercera");
        EXPECT_EQ(sheets(), expected);
        EXPECT_EQ(dbf::testing::dbfcheckProblems(table), "");
        // The checks above have also run for the unkilled store by now. A failure stops the loop
        // too, so the trace names the first change that went wrong.
        if (!killed || HasFailure()) break;
    }
    // Shows that kills really happened: ending at n = 6 or later means that changes 1 to 5 were
    // each interrupted.
    EXPECT_GT(n, 5u);
}

TEST_F(SheettoolTest, PagePrintsEachPageOfRecordsAfterTheBlanks) {
    // APNUMERO=3 gives three places a page. One blank and four records fill five places, hence two
    // pages: blank, 1, 2 and then 3, 4.
    const std::string file =
        sheetFile("APUNTE=REF" + dot() + "2" + dot() + "3\r\nAPUNTE=IMPORTE" + dot() + "1" + dot() +
                  "20\r\nVARIABLE=_XNTHojas\r\n"
                  "VARIABLE=CLIENTE\r\nAPNUMERO=3\r\n");
    const auto r = tool("page " + file + " --records 4 --blanks 1");
    ASSERT_EQ(r.status, 0) << r.output;
    // An empty line parts the pages. The first page ends before these four bytes and the second
    // starts after them, hence the gap + 4 below.
    const size_t gap = r.output.find("\r\n\r\n");
    ASSERT_NE(gap, std::string::npos);
    // The terminal reads UTF-8; the page orders are the suite's text.
    const printing::Page first = MEMO2ORDENES(rt::cp::utf8ToAnsi(r.output.substr(0, gap)));
    const printing::Page second = MEMO2ORDENES(rt::cp::utf8ToAnsi(r.output.substr(gap + 4)));
    // Keeps the text orders in page order and passes over entries of other kinds.
    auto texts = [](const printing::Page& p) {
        std::vector<std::string> out;
        for (const printing::PageEntry& e : p)
            if (auto* t = printing::orderAs<CLDEFTEXTO>(e)) out.push_back(t->CTEXTO);
        return out;
    };
    // The two empty texts are the blank place, one for REF and one for IMPORTE. The page variable
    // and CLIENTE follow the records on each page.
    EXPECT_EQ(texts(first), (std::vector<std::string>{"", "", "REF 1", "IMPORTE 1", "REF 2",
                                                      "IMPORTE 2", "1/2", "CLIENTE"}));
    EXPECT_EQ(texts(second), (std::vector<std::string>{"REF 3", "IMPORTE 3", "REF 4", "IMPORTE 4",
                                                       "2/2", "CLIENTE"}));
    const std::string pdf = (root_ / "hoja.pdf").string();
    ASSERT_EQ(tool("page " + file + " --records 4 --blanks 1 --pdf " + pdf).status, 0);
    const auto info = dbf::testing::run("pdfinfo '" + pdf + "'");
    // The blanks are part of the match: pdfinfo lines up its values in a column.
    EXPECT_NE(info.output.find("Pages:           2"), std::string::npos) << info.output;
    // A count that is not a number and a sheet file that does not exist must both end in a failure
    // status.
    EXPECT_NE(tool("page " + file + " --records x").status, 0);
    EXPECT_NE(tool("roundtrip " + (root_ / "missing.txt").string()).status, 0);
}

TEST_F(SheettoolTest, PageNumbersReadAsTheProgramsOwnWords) {
    // Four records at three a page give two pages, so both the page number and the total have to
    // be filled in.
    const std::string file = sheetFile("APUNTE=REF" + dot() + "2" + dot() +
                                       "3\r\nVARIABLE=_XNDETHojas\r\nAPNUMERO=3\r\n");
    const auto r = tool("page " + file + " --records 4");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Hoja 1 de 2"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Hoja 2 de 2"), std::string::npos) << r.output;
    // The name PAR_HOJA must not reach the page in place of the words it stands for.
    EXPECT_EQ(r.output.find("PAR_HOJA"), std::string::npos) << r.output;
}

TEST_F(SheettoolTest, TestpagePrintsOneLinePerDesignerOrder) {
    const std::string file = sheetFile("APUNTE=REF" + dot() + "2\r\nAPNUMERO=2\r\nTEXTO=Hola\r\n");
    // The --fields option pairs a field with the name to show, so REF prints as Referencia. The
    // sheet's one APUNTE comes out twice, its line starting with 1 and then with 0.
    const auto r = tool("testpage " + file + " --fields REF:Referencia");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string d = shownDot();
    EXPECT_EQ(r.output, "8" + d + "0" + d + "\r\n1" + d + "1" + d + "Referencia\r\n0" + d + "1" +
                            d + "Referencia\r\n4" + d + "1" + d + "Hola\r\n");
}

// Company 1 of a demo installation with formats of type 01 in the three sources: company
// "Factura" (three sheets: a head of 10 records once, a repeated body of 20 only with records
// and a foot of 5) and "Albaran", a common and a standard one.
class SheettoolFormatsTest : public SheettoolTest {
  protected:
    void SetUp() override {
        SheettoolTest::SetUp();
        install_ = root_ / "demo";
        ASSERT_EQ(testing::makeDemoInstallation(install_), "");
        testing::makeFormat({{10, {1, 1, 1}}, {20, {2, 2, 2}}, {5, {3, 1, 1}}},
                            "|VISTA=S\r\nCONFIMP=S", false, 0,
                            testing::sheetLine("APUNTE", "REF|2|20|15"));
        testing::addFormat(kCompanySource, "01", 2, "Albaran");
        testing::addFormat(kCommonSource, "01", 1, "Comun");
        testing::addFormat(kStandardSource, "01", 1, "Estandar");
        testing::addFormat(kCompanySource, "02", 1, "Otro tipo");
        // The tables are closed and the servers dropped before a test starts, because the tool
        // opens the same files from another process.
        data::JSERVER::closeAll();
        data::GSERVIDORES.reset();
    }
    dbf::testing::CommandResult tool(const std::string& args) {
        // Puts the installation right after the command word: "print 01 2" becomes "print
        // '<installation>' 01 2". The arguments must hold a blank, since without one the second
        // substr throws.
        return SheettoolTest::tool(args.substr(0, args.find(' ')) + " '" + install_.string() + "'" +
                                   args.substr(args.find(' ')));
    }
    std::filesystem::path install_;
};

TEST_F(SheettoolFormatsTest, FormatsListsEveryFormatOfTheTypeAndMakesADefault) {
    const std::string d = shownDot();
    const auto listed = tool("formats 01");
    ASSERT_EQ(listed.status, 0) << listed.output;
    // The company's formats come first, then the common and the standard one. Albaran precedes
    // Factura although its number is higher, so the place in the list and the format's number
    // differ.
    EXPECT_EQ(listed.output, "P" + d + "2" + d + "Albaran\r\nP" + d + "1" + d + "Factura\r\nC" + d +
                                 "1" + d + "Comun\r\nE" + d + "1" + d + "Estandar\r\n");
    // The 2 is a place in the list, not a format number: it picks Factura, whose number is 1. The
    // file read below therefore holds type 01, source P and number 1.
    const auto chosen = tool("formats 01 --default 2");
    ASSERT_EQ(chosen.status, 0) << chosen.output;
    EXPECT_EQ(chosen.output, "P" + d + "2" + d + "Albaran\r\nP" + d + "1" + d + "Factura*\r\nC" +
                                 d + "1" + d + "Comun\r\nE" + d + "1" + d + "Estandar\r\n");
    EXPECT_EQ(readBytes(install_ / "QUB001" / "FormDef.txt"), "01,P,  1");
    // The default stays for the next listing; another type knows nothing of it.
    EXPECT_EQ(tool("formats 01").output, chosen.output);
    EXPECT_EQ(tool("formats 02").output, "P" + d + "1" + d + "Otro tipo\r\n");
    // Places run from 1 to 4 here, so 5 and 0 fall outside the list. The last case fails on its
    // three-digit type.
    for (const char* wrong : {"formats 01 --default 5", "formats 01 --default x",
                              "formats 01 --default 0", "formats 001"})
        EXPECT_NE(tool(wrong).status, 0) << wrong;
}

TEST_F(SheettoolFormatsTest, PrintWritesTheDocumentThroughItsFormatWithoutDialogs) {
    const std::string pdf = (root_ / "factura.pdf").string();
    // 25 records: the head takes 10, the body the other 15, the foot none but prints.
    const auto printed = tool("print 01 2 --records 25 --pdf " + pdf);
    ASSERT_EQ(printed.status, 0) << printed.output;
    const auto info = dbf::testing::run("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.output.find("Pages:           3"), std::string::npos) << info.output;
    const auto text = dbf::testing::run("pdftotext -layout '" + pdf + "' -");
    for (const char* expected : {"Hoja1", "Hoja2", "Hoja3", "REF 1", "REF 10", "REF 25"})
        EXPECT_NE(text.output.find(expected), std::string::npos) << expected << text.output;
    // A printer that does not exist must fail without a dialog, and the message has to name it.
    const auto missing = tool("print 01 1 --records 3 --printer NoSuchQueue");
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.output.find("NoSuchQueue"), std::string::npos) << missing.output;
    // Place 9 is past the end of the list. The next call fails because it names neither a PDF nor
    // a printer.
    EXPECT_NE(tool("print 01 9 --records 3 --pdf " + pdf).status, 0);
    EXPECT_NE(tool("print 01 1 --records 3").status, 0);
}

// The README's example prints the demo's own sheet: every record's reference and amount whole
// and inside the page.
TEST_F(SheettoolTest, TheDemosSheetPrintsEveryAmountWholeInsideThePage) {
    const std::filesystem::path demo = root_ / "demo";
    const auto made = dbf::testing::run(
        (testsupport::buildFolder() / "tests/fixtures/make_demo_installation").string() + " '" +
        demo.string() + "' --examples 2>&1");
    ASSERT_EQ(made.status, 0) << made.output;
    const std::string pdf = (root_ / "hoja.pdf").string();
    const auto printed = tool("page '" + (demo / "ejemplos" / "hoja.txt").string() +
                              "' --records 30 --pdf '" + pdf + "'");
    ASSERT_EQ(printed.status, 0) << printed.output;
    const std::vector<testsupport::PdfWord> words = testsupport::pdfWords(pdf);
    std::vector<std::string> amounts, references;
    // Each label is read together with the word after it, so the last word is never taken as a
    // label. Writing i + 1 also keeps an empty list from wrapping around.
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i].text == "IMPORTE") amounts.push_back(words[i + 1].text);
        if (words[i].text == "REF") references.push_back(words[i + 1].text);
    }
    // References and amounts both run from 1 to 30 in print order, so a number cut, split or
    // missing shows up as a difference.
    std::vector<std::string> expected;
    for (int n = 1; n <= 30; ++n)
        expected.push_back(std::to_string(n));
    EXPECT_EQ(amounts, expected) << testsupport::pdfText(words);
    EXPECT_EQ(references, expected);
    // A4 is 595 points wide.
    for (const testsupport::PdfWord& w : words)
        EXPECT_LE(w.xMax, 595.0) << w.text;
}

// Each print builds its pages in a table of the installation's tmp folder: the table and its
// memo go when the print is over, however many prints there were.
TEST_F(SheettoolFormatsTest, PrintsLeaveNoPageTableBehind) {
    const std::filesystem::path tmp = install_ / "tmp";
    std::filesystem::create_directories(tmp);
    // Compared with what was there before rather than with an empty folder, as the installation
    // may already keep files in it.
    const auto before = ostest::namesIn(tmp);
    for (int run = 1; run <= 3; ++run) {
        const auto printed =
            tool("print 01 2 --records 25 --pdf '" + (root_ / "factura.pdf").string() + "'");
        ASSERT_EQ(printed.status, 0) << printed.output;
        EXPECT_EQ(ostest::namesIn(tmp), before) << "after print " << run;
    }
}

}  // namespace
}  // namespace formats

namespace formats {
namespace {

// Builds company folders with their own sheet tables, for the commands that look across companies
// or work on a bare sheet file.
class SheettoolCopiesTest : public testing::FormatsTest {
  protected:
    dbf::testing::CommandResult tool(const std::string& args) {
        return dbf::testing::run(std::string(SHEETTOOL_PROGRAM) + " " + args + " 2>&1");
    }
    // Company n's folder under the root with its sheets {type, name}.
    void companyWith(int n, const std::vector<std::pair<std::string, std::string>>& sheets) {
        const std::string folder = fixtures::Company(n).tables({24}).make();
        data::JSERVER table(folder + "Formhoja.dbf");
        // The number runs on across types: in company 2 the sheet of type 02 gets number 2, not 1.
        int number = 1;
        for (const auto& [type, name] : sheets) {
            table.APPEND();
            table.FIELDPUT("TIPO", rt::Value(type));
            table.FIELDPUT("NUMERO", rt::Value(int64_t{number++}));
            table.FIELDPUT("TEXTO", rt::Value(name));
        }
        // Written out and closed before the tool reads the table from its own process.
        table.COMMIT();
        table.CLOSE();
    }
};

TEST_F(SheettoolCopiesTest, CandidatesListOtherCompaniesAndLimpiaCleansForTheType) {
    companyWith(1, {{"01", "Propia"}});
    companyWith(2, {{"01", "Ajena"}, {"02", "Otro tipo"}});
    // Company 3 is listed but has no folder, so the listing has to get past it without failing.
    fixtures::listCompanies({{1, "Uno"}, {2, "Dos"}, {3, "Tres"}});
    const auto same = tool("candidates " + root_.string() + " 01 --same");
    ASSERT_EQ(same.status, 0) << same.output;
    const std::string d = rt::cp::ansiToUtf8(kDot);
    // With --same only type 01 of other companies is left: company 1's Propia and company 2's
    // sheet of type 02 drop out. Without it both appear.
    EXPECT_EQ(same.output, "Dos" + d + "01" + d + "1" + d + "Ajena\n");
    const auto any = tool("candidates " + root_.string() + " 01");
    ASSERT_EQ(any.status, 0) << any.output;
    EXPECT_NE(any.output.find("Otro tipo"), std::string::npos);
    EXPECT_NE(any.output.find("Propia"), std::string::npos);

    const auto file = root_ / "hoja.txt";
    writeBytes(file, "APUNTE=REF\r\nTEXTO=Hola\r\nVARIABLE=CLIENTE\r\nPREFORMATO=1\r\n");
    // Type 00 loses the APUNTE and VARIABLE lines and keeps PREFORMATO; type 01 does the reverse.
    // TEXTO stays in both.
    const auto cleaned = tool("limpia " + file.string() + " --type 00");
    EXPECT_EQ(cleaned.output, "TEXTO=Hola\r\nPREFORMATO=1\r\n");
    EXPECT_EQ(tool("limpia " + file.string() + " --type 01").output,
              "APUNTE=REF\r\nTEXTO=Hola\r\nVARIABLE=CLIENTE\r\n");
}

}  // namespace
}  // namespace formats
