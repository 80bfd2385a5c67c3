// Reports drawn as a person sees them: pages of the preview as pictures, and printing into a
// PDF read back with poppler.
#include <gtest/gtest.h>

#include <QImage>
#include <cctype>
#include <cmath>
#include <map>

#include "platform/dbf/work_area.h"
#include "platform/os/paths.h"
#include "printing/widgets/qt_printing.h"
#include "reports/text_line_report.h"
#include "tests/reports/reports_test_support.h"
#include "tests/support/command_output.h"
#include "tests/support/pdf_words.h"

namespace reports {
namespace {

using testing::column;
using testing::Row;

class ReportRender : public testing::ReportsTest {
  protected:
    void SetUp() override {
        ReportsTest::SetUp();
        texts_.set("FORM", "PAR_HOJA_NUM_TOTAL", "Hoja %1 de %2");
        // Tests run in parallel processes: each prints into a file of its own.
        pdf_ = outputFolder() /
               (std::string("reports-") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf");
        std::filesystem::remove(pdf_);
        printers_ = std::make_unique<printing::PdfPrinters>(pdf_, 2100, 2970);
        printing::setPrinters(printers_.get());
        printer_ = std::make_unique<JPRINT>("PDF");
    }
    // 110 sales lines with a summed amount and a summed quantity.
    ReportEngine& sales() {
        std::vector<Row> rows;
        for (int i = 1; i <= 110; ++i)
            rows.push_back(Row(1, {"Cliente n\xBA " + std::to_string(i), i * 1.5, 1000.0 + i}));
        CLCOLREPORT amount = column("IMPORTE", "N", "Importe", 30, 2, true);
        amount.SIPUNTOS = true;
        ReportEngine& e = engine({column("NOMBRE", "C", "Nombre", 70),
                                  column("CANTIDAD", "N", "Cantidad", 25, 2, true), amount},
                                 rows);
        e.OJPRINT = printer_.get();
        e.CTITULOGENERAL = "Empresa de demostraci\xF3n";
        e.CTITULOTRABAJO = "Ventas por cliente";
        e.CFECHA = "14/12/2026";
        return e;
    }
    void save(const std::string& page, const std::string& name) {
        const std::vector<QImage> images = printing::previewImages({page}, 100, 2100, 2970);
        ASSERT_EQ(images.size(), 1u);
        ASSERT_TRUE(
            images[0].save(QString::fromStdString((outputFolder() / name).string()), "PNG"));
    }
    std::filesystem::path pdf_;
    std::unique_ptr<printing::PdfPrinters> printers_;
    std::unique_ptr<JPRINT> printer_;
};

TEST_F(ReportRender, SingleLevelReportWithSumsFirstAndLastPage) {
    ReportEngine& e = sales();
    e.IMPRIMIRDIFERIDO(105);
    ASSERT_EQ(preview_.pages, 3);
    save(preview_.texts.front(), "reports-list-first.png");
    save(preview_.texts.back(), "reports-list-last.png");
}

TEST_F(ReportRender, PrintingSendsEveryPageAndACancelledRenderingPrintsNothing) {
    ReportEngine& e = sales();
    e.IMPRIMIRDIFERIDO(100);
    const std::string info = testsupport::commandOutput("pdfinfo '" + pdf_.string() + "'");
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    const std::string text =
        testsupport::commandOutput("pdftotext -layout '" + pdf_.string() + "' -");
    for (const char* expected :
         {"Ventas por cliente", "Hoja 3 de 3", "Cliente n", "116.105,00", "Importe"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;

    std::filesystem::remove(pdf_);
    dialogs_.answerWaitCancelled(false);
    dialogs_.answerWaitCancelled(true);
    e.IMPRIMIRDIFERIDO(100);
    EXPECT_FALSE(std::filesystem::exists(pdf_));
}

TEST_F(ReportRender, TotalsSheet) {
    ReportEngine& e = sales();
    e.IMPRIMIRTOTALES();
    ASSERT_EQ(preview_.pages, 1);
    save(preview_.texts.front(), "reports-totals.png");
}

TEST_F(ReportRender, MultiLevelTextLineReportWithRules) {
    auto party = [](const char* nif, const char* name, const char* amount) {
        return rt::padR(nif, 10) + rt::padR(name, 30) + rt::padL(amount, 8);
    };
    makeTextLines({{party("B12345678",
                          "Garc\xED"
                          "a L\xF3pez, Ana",
                          "1.250,00"),
                    1, 1},
                   {"   Factura 2026/0001 de 12/01/2026", 2, 0},
                   {"   Factura 2026/0007 de 03/03/2026", 2, 0},
                   {party("A87654321", "Suministros del Norte, S.L.", "8.400,50"), 1, 2},
                   {"   Factura 2026/0102 de 30/06/2026", 2, 0}});
    auto d = [](int64_t len, const char* name, const char* align, const char* key, const char* desc,
                const char* header) {
        return rt::Value::array({len, name, align, rt::Value(rt::Symbol{key}), desc, header});
    };
    const rt::Value forms = rt::Value::array(
        {rt::Value::array({d(10, "NIF", "I", "NIF", "NIF", "NIF"),
                           d(30, "Nombre", "I", "NOMBRE", "Nombre", "Nombre"),
                           d(8, "Importe", "D", "IMPORTE", "Importe", "Importe")}),
         rt::Value::array({rt::Value::array({3, "m", "I"}),
                           d(40, "Detalle", "I", "DETALLE", "Detalle", "Detalle")})});
    JREPFORM report;
    report.INIT(nullptr, "Empresa de demostraci\xF3n", "Operaciones con terceros", "LINEAS", forms);
    setReportDialogOpener([&](ReportRequest request) {
        ReportEngine e;
        applyRequest(e, std::move(request));
        e.OJPRINT = printer_.get();
        for (size_t i = 1; i <= e.ACOLUMNAS.size(); ++i)
            e.ASELIMPRIMIR.push_back(static_cast<int32_t>(i));
        e.IMPRIMIRDIFERIDO(105);
    });
    report.IMPRIMIR(7, 1);
    setReportDialogOpener({});
    ASSERT_EQ(preview_.pages, 1);
    save(preview_.texts.front(), "reports-text-lines.png");
}

// Amounts printed read back from the PDF: with the width a column of an N(12,2) field gets by
// default every amount is whole, its sign against its first digit; in a column too narrow for
// some, those show asterisks and the others are whole, never an amount cut to its first digits.
TEST_F(ReportRender, EveryAmountPrintsWholeOrAsTheOverflowMark) {
    struct Amount {
        double value;
        const char* text;  // as the xBase run time's picture "@E 999,999,999.99" shows it
    };
    const std::vector<Amount> amounts = {{-1.5, "-1,50"},
                                         {-12.5, "-12,50"},
                                         {-123.45, "-123,45"},
                                         {-1234.5, "-1.234,50"},
                                         {-12345.67, "-12.345,67"},
                                         {-123456.78, "-123.456,78"},
                                         {-1234567.89, "-1.234.567,89"},
                                         {-12345678.9, "-12.345.678,90"},
                                         {-99999999.99, "-99.999.999,99"},
                                         {0, ""},
                                         {999999999.99, "999.999.999,99"}};
    std::vector<Row> rows;
    for (size_t i = 0; i < amounts.size(); ++i)
        rows.push_back(Row(1, {"R" + std::to_string(i + 1), amounts[i].value, amounts[i].value}));
    CLCOLREPORT wide =
        column("IMPORTE", "N", "Importe", amountTextWidth(12, 2) * kMmPerCharacter, 2, true);
    CLCOLREPORT narrow = column("ESTRECHO", "N", "Estrecho", 15, 2);
    wide.SIPUNTOS = narrow.SIPUNTOS = true;
    ReportEngine& e = engine({column("REF", "C", "Ref", 15), wide, narrow}, rows);
    e.OJPRINT = printer_.get();
    e.IMPRIMIRDIFERIDO(100);

    // The words of each row by the reference that starts it.
    std::map<std::string, std::vector<std::string>> printed;
    const std::vector<testsupport::PdfWord> words = testsupport::pdfWords(pdf_);
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i].text.size() < 2 || words[i].text[0] != 'R' || !std::isdigit(words[i].text[1]))
            continue;
        std::vector<std::string>& row = printed[words[i].text];
        for (size_t j = i + 1;
             j < words.size() && std::lround(words[j].yMin) == std::lround(words[i].yMin); ++j)
            row.push_back(words[j].text);
    }
    const auto overflow = [](const std::string& w) {
        return !w.empty() && w.find_first_not_of('*') == std::string::npos;
    };
    size_t marked = 0;
    for (size_t i = 0; i < amounts.size(); ++i) {
        const std::string ref = "R" + std::to_string(i + 1);
        const std::string whole = amounts[i].text;
        SCOPED_TRACE(ref + " " + whole);
        const std::vector<std::string>& row = printed[ref];
        if (whole.empty()) {
            EXPECT_TRUE(row.empty()) << row.front();
            continue;
        }
        ASSERT_EQ(row.size(), 2u);
        EXPECT_EQ(row[0], whole);
        EXPECT_TRUE(row[1] == whole || overflow(row[1])) << row[1];
        marked += overflow(row[1]);
    }
    // 15 mm hold the small amounts, not the largest.
    EXPECT_EQ(printed["R1"].at(1), "-1,50");
    EXPECT_TRUE(overflow(printed["R11"].at(1)));
    EXPECT_GT(marked, 0u);
    // The rows add up to the total printed under them.
    EXPECT_NE(testsupport::pdfText(words).find("886.282.578,81"), std::string::npos);
}

// A running sum is kept in a numeric field of the report's data table: a sum that outgrows it
// (past 10^15 at two decimals, 10^13 at four) was read back as 0, so the page's total line said
// "0,00" and the totals export 0.00. It prints as the overflow mark, beside a total that fits,
// read back from the PDF by poppler; the totals export, which no field could hold it in, is
// refused and writes no file.
TEST_F(ReportRender, ASumThatOutgrowsItsRunningFieldPrintsAsTheOverflowMarkAndIsNotExported) {
    CLCOLREPORT grouped = column("GRANDE", "N", "Grande", 45, 2, true);
    CLCOLREPORT plain = column("PRECIO", "N", "Precio", 45, 4, true);
    CLCOLREPORT small = column("PEQUE", "N", "Peque", 25, 2, true);
    grouped.SIPUNTOS = small.SIPUNTOS = true;
    ReportEngine& e = engine({column("REF", "C", "Ref", 15), grouped, plain, small},
                             {Row(1, {"R1", 6e14, 6e12, 1.5}), Row(1, {"R2", 6e14, 6e12, 1.5})});
    e.OJPRINT = printer_.get();
    e.IMPRIMIRDIFERIDO(100);
    const std::vector<testsupport::PdfWord> words = testsupport::pdfWords(pdf_);
    double lastRow = -1;
    for (const testsupport::PdfWord& w : words)
        if (w.text == "R2") lastRow = w.yMin;
    ASSERT_GE(lastRow, 0);
    // The total line: the first line under the last row.
    double totalLine = 1e9;
    for (const testsupport::PdfWord& w : words)
        if (w.yMin > lastRow + 1) totalLine = std::min(totalLine, w.yMin);
    std::vector<std::string> totals;
    for (const testsupport::PdfWord& w : words)
        if (std::lround(w.yMin) == std::lround(totalLine))
            totals.push_back(w.text.find_first_not_of("*,") == std::string::npos ? "mark" : w.text);
    EXPECT_EQ(totals, (std::vector<std::string>{"mark", "mark", "3,00"}));

    texts_.set("FORM", "TOTAL_NO_CABE_DBF", "El total de %1 no cabe");
    dialogs_.answerFile(os::toWindows(root_ / "totales.dbf"));
    e.EXPORTAREXEC(2);
    EXPECT_FALSE(std::filesystem::exists(root_ / "totales.dbf"));
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Error),
              std::vector<std::string>{"El total de Grande no cabe"});
}

// Amounts below the suite's 0,001 tolerance are amounts at four decimals: a column that drops
// their trailing zeros ("S") printed them blank, as a zero, where the same column with all its
// decimals ("N") prints them. Read back from the PDF by poppler.
TEST_F(ReportRender, AmountsBelowTheToleranceArePrintedAtFourDecimals) {
    const struct {
        double value;
        const char* withZeros;  // "N"
        const char* dropped;    // "S"
    } cases[] = {{0.0005, "0,0005", "0,0005"},
                 {-0.0009, "-0,0009", "-0,0009"},
                 {0.25, "0,2500", "0,25"},
                 {0.0, "", ""}};
    std::vector<Row> rows;
    for (size_t i = 0; i < std::size(cases); ++i)
        rows.push_back(Row(1, {"R" + std::to_string(i + 1), cases[i].value, cases[i].value}));
    CLCOLREPORT full = column("PRECIO", "N", "Precio", 30, 4);
    CLCOLREPORT dropped = column("UNITARIO", "S", "Unitario", 30, 4);
    full.SIPUNTOS = true;
    ReportEngine& e = engine({column("REF", "C", "Ref", 15), full, dropped}, rows);
    e.OJPRINT = printer_.get();
    e.IMPRIMIRDIFERIDO(100);
    const std::vector<testsupport::PdfWord> words = testsupport::pdfWords(pdf_);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string ref = "R" + std::to_string(i + 1);
        SCOPED_TRACE(ref);
        std::vector<std::string> row;
        for (size_t w = 0; w < words.size(); ++w) {
            if (words[w].text != ref) continue;
            for (size_t j = w + 1;
                 j < words.size() && std::lround(words[j].yMin) == std::lround(words[w].yMin); ++j)
                row.push_back(words[j].text);
        }
        std::vector<std::string> expected;
        for (const char* t : {cases[i].withZeros, cases[i].dropped})
            if (*t) expected.push_back(t);
        EXPECT_EQ(row, expected);
    }
}

}  // namespace
}  // namespace reports
