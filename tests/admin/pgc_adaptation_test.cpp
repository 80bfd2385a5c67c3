// The adaptation of a plan without its window: the two tables with their free rows, the
// companies that follow the source plan, the accounts left without an equivalent, the preview
// report and the stored value.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "admin/pgc_adaptation.h"
#include "data/jtable.h"
#include "tests/admin/pgc_test_support.h"
#include "tests/support/byte_files.h"

namespace admin::testing {
namespace {

class AdaptationTest : public PlanTest {
  protected:
    void SetUp() override {
        PlanTest::SetUp();
        companyFollowingTheOldPlan();
        ASSERT_TRUE(pgc_.ELIGEUNOCONVERSION(nullptr));
    }

    // The first rows of a table, as "a|b".
    static std::vector<std::string> firstRows(data::JTABLA& t, size_t n) {
        std::vector<std::string> rows;
        for (const auto& [a, b] : tableRows(t))
            if (rows.size() < n) rows.push_back(a + "|" + b);
        return rows;
    }
    static int64_t freeRowsAfterLast(data::JTABLA& t) {
        const TextPairs rows = tableRows(t);
        int64_t last = 0;
        for (size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].first.empty() || !rows[i].second.empty())
                last = static_cast<int64_t>(i) + 1;
        return static_cast<int64_t>(rows.size()) - last;
    }

    CLPGC pgc_;
};

TEST_F(AdaptationTest, SourcesWithoutTargetAndTheirAccounts) {
    PgcAdaptation a;
    a.setupCore({"PGC2007", "PGC1990", ""}, &pgc_);
    EXPECT_EQ(a.ASINDESTINO, (std::vector<std::string>{"47"}));
    EXPECT_EQ(firstRows(a.OEQUIVALENCIAS, 2), (std::vector<std::string>{"47|", "|"}));
    EXPECT_EQ(a.OEQUIVALENCIAS.RECCOUNT(), 22);
    EXPECT_EQ(a.OCUENTAS.RECCOUNT(), 21);
    // Company 2 has no folder; company 1 follows the source plan with 6 digits.
    EXPECT_EQ(a.AEMPRESAS, (std::vector<AdaptationCompany>{{"Empresa uno", 1, 6}}));
    EXPECT_EQ(a.CUENTASSINEQUIVALENCIA(), (TextPairs{{"470001", "T470001"}}));
    EXPECT_EQ(GDIGITOSCUENTA, 6);

    // A target typed for 47 clears the error; a new source without target adds its accounts.
    a.putCell(false, 1, "DESTINO", rt::Value("4709"));
    EXPECT_TRUE(a.CUENTASSINEQUIVALENCIA().empty());
    a.putCell(false, 2, "ORIGEN", rt::Value("48"));
    EXPECT_EQ(a.CUENTASSINEQUIVALENCIA(), (TextPairs{{"480001", "T480001"}}));
    EXPECT_EQ(freeRowsAfterLast(a.OEQUIVALENCIAS), 21);
    a.putCell(true, 21, "CUENTA", rt::Value("4300009"));
    EXPECT_EQ(freeRowsAfterLast(a.OCUENTAS), 21);
    EXPECT_EQ(a.OCUENTAS.RECCOUNT(), 42);
}

TEST_F(AdaptationTest, TheSubaccountLengthComesBackWhenTheDialogGoes) {
    {
        PgcAdaptation a;
        a.setupCore({"PGC2007", "PGC1990", ""}, &pgc_);
        a.CUENTASSINEQUIVALENCIA();
        EXPECT_EQ(GDIGITOSCUENTA, 6);
    }
    EXPECT_EQ(GDIGITOSCUENTA, 7);
}

TEST_F(AdaptationTest, StoresTheAdaptationWithCleanTexts) {
    PgcAdaptation a;
    a.setupCore({"PGC2007", "PGC1990", ""}, &pgc_);
    EXPECT_EQ(a.adaptationValue(),
              "C\xB7"
              "E");
    a.putCell(true, 1, "CUENTA", rt::Value("4300009"));
    a.putCell(true, 1, "TEXTO", rt::Value("CLIENTES, VARIOS; OTROS"));
    a.putCell(false, 1, "DESTINO", rt::Value("4709"));
    a.storeAdaptation();
    EXPECT_EQ(general_.values["PGC2007"],
              "C4300009,CLIENTES- VARIOS- OTROS\xB7"
              "E47,4709");
    EXPECT_EQ(general_.saves, 1);

    // Read back: the stored equivalence replaces the plan's empty one.
    PgcAdaptation again;
    again.setupCore({"PGC2007", "PGC1990", ""}, &pgc_);
    EXPECT_EQ(firstRows(again.OEQUIVALENCIAS, 2), (std::vector<std::string>{"47|4709", "|"}));
    EXPECT_EQ(firstRows(again.OCUENTAS, 1),
              (std::vector<std::string>{"4300009|CLIENTES- VARIOS- OTROS"}));
}

TEST_F(AdaptationTest, PreviewReportShowsWhatTheConversionDoes) {
    fixtures::writePlan(root_,
                        {.folder = "pgc2010",
                         .iniLines = {"[GENERAL]", "TITULO=Plan 2010", "PENDIENTE_APLICACION=5550",
                                      "[CONVERSION]", "PGC1990=43,44;4,600;57,5;47,"},
                         .accounts = {{"4400010", "Deudores"}},
                         .explanations = {}});
    CLPGC plan;
    ASSERT_TRUE(plan._LEEPGC("PGC2010", false));
    PgcAdaptation a;
    a.setupCore({"PGC2010", "PGC1990", ""}, &plan);
    a.putCell(true, 1, "CUENTA", rt::Value("600001"));
    a.putCell(true, 1, "TEXTO", rt::Value("NUEVA 600"));
    const std::string file = a.previewReport();
    ASSERT_FALSE(file.empty());
    const std::string html = testsupport::readBytes(os::resolve(file));
    const std::string centre = "<td style=\"text-align: center;\">";
    const std::string grey = "<td style=\"text-align: center;\" bgcolor=\"#cccccc\">";
    const auto change = [&](const std::string& from, const std::string& to) {
        return centre + from + "</td>\r\n" + grey + to + "</td>";
    };
    // The longest source wins whatever the rules' order (43 over 4 for 430001), a target
    // takes the account's first characters (4 to 600 gives 600001) and a short one is filled
    // with zeros (57 to 5 gives 50...), and an account whose rule has no target goes to the
    // pending account: as the conversion itself does.
    EXPECT_NE(html.find("<li>470001 : T470001</li>"), std::string::npos) << html;
    EXPECT_NE(html.find(change("430001", "440001") + "\r\n<td bgcolor=\"#cccccc\">Deudores</td>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find(change("480001", "600001") + "\r\n<td bgcolor=\"#cccccc\">NUEVA 600</td>"),
              std::string::npos);
    EXPECT_NE(html.find(change("572001", "502001")), std::string::npos);
    EXPECT_NE(html.find(change("470001", "555000")), std::string::npos);
    EXPECT_EQ(html.find("ACTUALIZADO_EL"), std::string::npos);
    std::ofstream(testOutput() / "pgc_adaptation_preview.htm", std::ios::binary) << html;
    EXPECT_EQ(dialogs_.calls("start").size(), 1u);
}

}  // namespace
}  // namespace admin::testing
