// Reading the caller's records into the report data and totals tables, and the page plan.
#include <gtest/gtest.h>

#include "platform/dbf/work_area.h"
#include "platform/runtime/date.h"
#include "tests/reports/reports_test_support.h"

namespace reports {
namespace {

using testing::column;
using testing::Row;

// Checks how CREAFICHERO turns the caller's records into a data table, a totals table and a record
// plan, and how CALCULAPAGINAS cuts such a plan into pages. engine() prepares a report with the
// listed columns and records, the pass takes records through SNUEVOREGISTRO until an answer is no
// record code, and the tests read the rows back with dataRows() or a JSERVER. SIRELEER links the
// calls: a finished pass clears it and later calls reuse the tables, while a cancelled pass leaves
// it set. The page plan cases read no records and fill AREGISTROS by hand.
class ReportData : public testing::ReportsTest {};

TEST_F(ReportData, RecordPlanCountsRunsAndControlRecords) {
    const std::vector<CLCOLREPORT> cols = {column("A", "C", "A", 20)};
    ReportEngine& empty = engine(cols, {});
    empty.CREAFICHERO();
    EXPECT_FALSE(empty.SIRELEER);
    EXPECT_EQ(empty.AREGISTROS, (RecordPlan{{"RG", 0}}));
    EXPECT_TRUE(dataRows().empty());

    ReportEngine& e = engine(cols, {{1, {"x"}}, {2, {}, "LI000"}, {1, {"y"}}, {1, {"z"}}});
    e.CREAFICHERO();
    // Neighbouring data records share one RG entry, while a control record gets its own, keyed by
    // the letters of its code. The run after it starts a new count, so 1, LI000, 1, 1 gives 1, 1
    // and 2.
    EXPECT_EQ(e.AREGISTROS, (RecordPlan{{"RG", 1}, {"LI", 1}, {"RG", 2}}));
}

TEST_F(ReportData, RunningSumsSkipCode50RestartOn51AndControlRecordsCarryThePrevious) {
    ReportEngine& e = engine(
        {column("CONCEPTO", "C", "Concepto", 30), column("IMPORTE", "N", "Importe", 25, 2, true)},
        {{1, {"a", 10}}, {50, {"b", 20}}, {2, {}, "LI000"}, {51, {"c", 5}}, {1, {"d", 7}}});
    e.CREAFICHERO();
    const auto rows = dataRows();
    ASSERT_EQ(rows.size(), 5u);
    std::vector<std::string> sums;
    for (const auto& r : rows)
        sums.push_back(r[2]);
    // Traced by record: 10 starts the sum, code 50 adds nothing, the control record repeats 10,
    // code 51 starts again at 5, and the last 7 makes 12. The total below is therefore 12 and not
    // the 42 of all amounts.
    EXPECT_EQ(sums, (std::vector<std::string>{"10.00", "10.00", "10.00", "5.00", "12.00"}));
    EXPECT_EQ(rows[2][3], "T");
    EXPECT_EQ(rt::allTrim(rows[1][1]), "20,00");
    EXPECT_EQ(e.AREGISTROSTOT, (RecordPlan{{"RG", 1}}));
    data::JSERVER totals(e.CFICHEROTOTALES);
    EXPECT_EQ(rt::allTrim(totals.FIELDGET("CONCEPTO").asString()), "Importe");
    EXPECT_EQ(totals.FIELDGET("TOTAL").asString(), rt::padL("12,00", 20));
}

TEST_F(ReportData, TextsByType) {
    CLCOLREPORT dotted = column("N1", "N", "N1", 30, 2);
    dotted.SIPUNTOS = true;
    CLCOLREPORT pointed = column("S1", "S", "S1", 30, 3);
    struct Case {
        CLCOLREPORT col;
        rt::Value value;
        std::string text;
    } cases[] = {
        {dotted, 1234.5, "1.234,50"},
        {dotted, 0, ""},
        {column("N2", "N", "N2", 30, 2), 1234.5, "1234,50"},
        {column("N3", "N", "N3", 30, 0), -3.0, "-3"},
        {column("N4", "N", "N4", 30, 2), "no number", "0,00"},
        {pointed, 2.5, "2,5"},
        {pointed, 0, ""},
        {column("L", "L", "L", 30), true, "Si"},
        {column("L", "L", "L", 30), false, "No"},
        {column("F", "F", "F", 30), rt::Date(), ""},
        {column("F", "F", "F", 30), rt::ctod("01/02/2024"), rt::dtoc(rt::ctod("01/02/2024"))},
        {column("F", "F", "F", 30), "2024", ""},
        {column("C", "C", "C", 30), "texto", "texto"},
        {column("C", "C", "C", 30), 12, ""},
        {column("X", "Q", "X", 30), "texto", ""},
    };
    // Each case is a one-column, one-record report, so the first field of the first row is the
    // formatted text. It is trimmed because table fields are padded to their width.
    for (const Case& k : cases) {
        engine({k.col}, {{1, {k.value}}}).CREAFICHERO();
        EXPECT_EQ(rt::allTrim(dataRows().at(0)[0]), k.text) << k.col.CTIPO;
    }
}

TEST_F(ReportData, FieldWidthsAndSumDecimals) {
    CLCOLREPORT wide = column("W", "C", "W", 35);
    wide.NANCHODBF = 10;
    CLCOLREPORT zero = column("Z", "C", "Z", 0);
    CLCOLREPORT huge = column("H", "C", "H", 600);
    ReportEngine& e = engine({wide, zero, huge, column("Q", "N", "Q", 20, 4, true)},
                             {{1, {"a", "b", "c", 1.2345}}});
    e.CREAFICHERO();
    data::JSERVER t(e.CFICHERODATOS);
    const rt::Value s = t.DBSTRUCT();
    // A column 35 wide gets 20 characters although NANCHODBF says 10. Width 0 still gets one
    // character, and 600 stops at 254, the longest a dBASE character field can be.
    EXPECT_EQ(s[1][3].asInt(), 20);
    EXPECT_EQ(s[2][3].asInt(), 1);
    EXPECT_EQ(s[3][3].asInt(), 254);
    EXPECT_EQ(s[5][1].asString(), "N4");
    EXPECT_EQ(s[5][4].asInt(), 4);  // sums of 4-decimal amounts are not cut to 2
    EXPECT_NEAR(t.FIELDGET("N4").asNumber(), 1.2345, 1e-9);
    // NSUMAR is the position, counted from 1, of the column's sum field. Sum fields follow the
    // four column fields, so the first is the fifth; 0 marks a column without a sum.
    EXPECT_EQ(e.ACOLUMNAS[3].NSUMAR, 5u);
    EXPECT_EQ(e.ACOLUMNAS[0].NSUMAR, 0u);
}

TEST_F(ReportData, CancelledPassStaysStaleAndWritesNoTotals) {
    ReportEngine& e = engine({column("I", "N", "I", 20, 2, true)}, {{1, {1}}, {1, {2}}, {1, {3}}});
    // The answers are taken in order: the first lets the pass go on and the second stops it before
    // it has finished.
    dialogs_.answerWaitCancelled(false);
    dialogs_.answerWaitCancelled(true);
    // The preview reads the data first; cancelled, it shows nothing.
    e.IMPRIMIRDIFERIDO(105);
    EXPECT_TRUE(e.SIRELEER);
    EXPECT_EQ(e.AREGISTROSTOT, (RecordPlan{{"RG", 0}}));
    EXPECT_EQ(preview_.pages, 0);
}

TEST_F(ReportData, AnswerThatIsNotACodeEndsThePassAndBareTwoIsAnEmptyControlRecord) {
    ReportEngine& e = engine({column("A", "C", "A", 20)}, {});
    int calls = 0;
    e.SNUEVOREGISTRO = [&](bool) {
        ++calls;
        if (calls == 1) return rt::Value(2);
        if (calls == 2) return rt::Value(1);
        return rt::Value("garbage");
    };
    e.SFUNCION = [](const rt::Symbol&, ReportEngine&) { return rt::Value("v"); };
    e.CREAFICHERO();
    EXPECT_EQ(calls, 3);
    // The plan opens with an RG run of 0, which stays because a control record comes before any
    // data. The bare 2 adds an entry with an empty key, and the 1 after it opens a new run.
    EXPECT_EQ(e.AREGISTROS, (RecordPlan{{"RG", 0}, {"", 1}, {"RG", 1}}));
    EXPECT_EQ(dataRows().size(), 2u);
}

TEST_F(ReportData, DataIsReadOnlyWhileStale) {
    ReportEngine& e = engine({column("A", "C", "A", 20)}, {{1, {"a"}}});
    int reads = 0;
    // The original callback is copied before it is replaced; otherwise the counting wrapper would
    // call itself.
    auto inner = e.SNUEVOREGISTRO;
    e.SNUEVOREGISTRO = [&](bool first) {
        ++reads;
        return inner(first);
    };
    e.CREAFICHERO();
    e.CREAFICHERO();
    // One record costs two reads, its own and the one that ends the pass. The second CREAFICHERO
    // adds none.
    EXPECT_EQ(reads, 2);
    e.SIRELEER = true;
    e.CREAFICHERO();
    EXPECT_EQ(reads, 4);
}

TEST_F(ReportData, TableFieldColumnsReadTheCallersTable) {
    dbf::WorkArea::create(data::tablePath("CLIENTES"), {{"NOMBRE", 'C', 20, 0}});
    data::JSERVER clients("CLIENTES");
    clients.APPEND();
    clients.FIELDPUT("NOMBRE", rt::Value("Ana"));
    CLCOLREPORT name = column("NOMBRE", "C", "Nombre", 30);
    name.SICAMPO = true;
    // The record carries no values, so "Ana" can only come from the current record of OSERVER.
    ReportEngine& e = engine({name}, {{1, {}}});
    e.OSERVER = &clients;
    e.CREAFICHERO();
    EXPECT_EQ(rt::allTrim(dataRows().at(0)[0]), "Ana");
}

TEST_F(ReportData, PagePlans) {
    // Each expected page gives its records, the lines they take and the number of its first
    // record. SP and CA count as records but take no line, whereas LI takes one. SP also closes
    // the page: RG 3, SP 1, RG 0 gives {4, 3, 1} and then an empty page starting at record 5. With
    // 66 records and 33 lines there are exactly two pages, with no blank third.
    struct Case {
        RecordPlan plan;
        int64_t lines;
        std::vector<PagePlan> pages;
    } cases[] = {
        {{{"RG", 70}}, 33, {{33, 33, 1}, {33, 33, 34}, {4, 4, 67}}},
        {{{"RG", 32}, {"LI", 1}, {"RG", 5}}, 33, {{33, 33, 1}, {5, 5, 34}}},
        {{{"RG", 0}}, 33, {{0, 0, 1}}},
        {{{"RG", 3}, {"SP", 1}, {"RG", 0}}, 33, {{4, 3, 1}, {0, 0, 5}}},
        {{{"RG", 2}, {"SP", 1}, {"RG", 0}, {"SP", 1}, {"RG", 1}},
         33,
         {{3, 2, 1}, {1, 0, 4}, {1, 1, 5}}},
        {{{"RG", 2}, {"CA", 1}, {"RG", 2}}, 3, {{4, 3, 1}, {1, 1, 5}}},
        // A header change after a full page stays on that page: it takes no row there.
        {{{"RG", 3}, {"CA", 1}, {"RG", 2}}, 3, {{4, 3, 1}, {2, 2, 5}}},
        {{{"RG", 3}, {"SP", 1}, {"RG", 1}}, 3, {{4, 3, 1}, {1, 1, 5}}},
        {{{"RG", 66}}, 33, {{33, 33, 1}, {33, 33, 34}}},
    };
    for (const Case& k : cases) {
        ReportEngine e;
        e.AREGISTROS = k.plan;
        e.linesPerPage = k.lines;
        e.CALCULAPAGINAS();
        EXPECT_EQ(e.pages, k.pages);
        EXPECT_EQ(e.pageCount, static_cast<int64_t>(k.pages.size()));
    }
}

}  // namespace
}  // namespace reports
