// Reports drawn as a person sees them: pages of the preview as pictures, and printing into a
// PDF read back with poppler.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/dbf/work_area.h"
#include "printing/widgets/qt_printing.h"
#include "reports/text_line_report.h"
#include "tests/reports/reports_test_support.h"
#include "tests/support/command_output.h"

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

}  // namespace
}  // namespace reports
