/*
 * Runs whole print jobs from a page table, a database table with one record to a page holding a
 * pending flag and the page text. MASHOJA adds pages, either finished or pending, and IMPRIMEHOJAS
 * prints them in record order on the fake printer, asking the job's owner for pending ones. The
 * tests then compare the texts drawn, the spooler calls and any error boxes, and check which table
 * files are left in the scratch folder.
 */
#include "printing/page_table.h"

#include <gtest/gtest.h>

#include "data/jserver.h"
#include "platform/gui/dialog_service.h"
#include "printing/jprint.h"
#include "tests/printing/page_text.h"
#include "tests/printing/printing_test_support.h"

namespace {

using printing::testing::dots;
using printing::testing::PrintingTest;

const std::string kSetup = dots("0~10~10~N|9|0|N|N|N~");
// A page with one text order at row 1, column 1. The text goes in without escaping, so it must not
// hold a separator, '#' or a line break.
std::string page(const std::string& text) {
    return kSetup + dots("\n1~") + text + dots("~1~1~5~2~~1~0");
}

class PageTable : public PrintingTest {
  protected:
    // Open tables are closed before the base fixture is taken down, because their files lie in its
    // scratch folder.
    void TearDown() override {
        data::JSERVER::closeAll();
        PrintingTest::TearDown();
    }
    // Texts of the whole job in drawing order. The canvas log runs on across pages, so the result
    // also shows the order of the pages.
    std::vector<std::string> printedTexts() const {
        std::vector<std::string> out;
        for (const auto& op : fake.log.canvas.ops())
            if (op.kind == "text") out.push_back(op.text);
        return out;
    }
    // The owner of a job that builds its pages late, counting the requests.
    struct Owner : printing::PageBuilder {
        std::vector<std::pair<int64_t, bool>> asked;
        std::optional<std::string> IMP_HOJADIFERIDA(QWidget*, int64_t n, bool silent) override {
            asked.push_back({n, silent});
            return page("late " + std::to_string(n));
        }
    };
};

TEST_F(PageTable, TwoTablesGetIncreasingNamesSkippingTakenOnes) {
    // Taken by a bare file and not by an open table: the name search has to look at the disk as
    // well.
    scratch.write("T_2.DBF", "");
    auto first = CREADBHOJA();
    auto second = CREADBHOJA();
    EXPECT_EQ(first->NAME(), "T_1");
    EXPECT_EQ(second->NAME(), "T_3");
    EXPECT_EQ(first->FCOUNT(), 2);
    EXPECT_EQ(first->FIELDNAME(1), "PENDIENTE");
    EXPECT_EQ(first->FIELDNAME(2), "HOJA");
    EXPECT_EQ(first->LASTREC(), 0);
}

// A job's page table lives as long as the job: its table and memo go with it, whatever the
// letter case they were made in, while a page table stored under a name the person gave stays.
TEST_F(PageTable, AJobsTableGoesWithItAndAStoredOneStays) {
    {
        auto table = CREADBHOJA();
        MASHOJA(*table, page("uno"));
        // Writes the records out, so that both table and memo are on disk when the folder is
        // listed.
        table->COMMIT();
        EXPECT_EQ(ostest::namesIn(scratch.path()),
                  (std::vector<std::string>{"T_1.DBF", "T_1.FPT"}));
    }
    EXPECT_EQ(ostest::namesIn(scratch.path()), std::vector<std::string>{});
    {
        auto stored = creaTablaHojas(scratch.windows() + "Paginas.dbf");
        MASHOJA(*stored, page("dos"));
    }
    EXPECT_EQ(ostest::namesIn(scratch.path()),
              (std::vector<std::string>{"Paginas.dbf", "Paginas.fpt"}));
}

TEST_F(PageTable, PrintsEveryPageInRecordOrderAndKeepsTheCurrentRecord) {
    office();
    auto table = CREADBHOJA();
    for (const char* t : {"uno", "dos", "tres"})
        MASHOJA(*table, page(t));
    // Printing moves through all the records, so the job has to note the current one and return to
    // it afterwards.
    table->GOTO(2);
    IMPRIMEHOJAS(nullptr, JPRINT("Oficina"), *table);
    EXPECT_EQ(printedTexts(), (std::vector<std::string>{"uno", "dos", "tres"}));
    EXPECT_EQ(table->RECNO(), 2);
    EXPECT_EQ(std::count(fake.log.calls.begin(), fake.log.calls.end(), "page"), 3);
    EXPECT_EQ(fake.log.calls.back(), "end");
}

TEST_F(PageTable, AnEmptyTableStillOpensAndClosesTheJob) {
    office();
    auto table = CREADBHOJA();
    IMPRIMEHOJAS(nullptr, JPRINT("Oficina"), *table);
    // One start and one end, with no page between them.
    ASSERT_EQ(fake.log.calls.size(), 2u);
    EXPECT_EQ(fake.log.calls.back(), "end");
}

TEST_F(PageTable, UnknownOrderTypesLeaveTheOtherOrders) {
    office();
    auto table = CREADBHOJA();
    // The extra lines begin with a break because page() ends without one. The unknown order stands
    // between two texts to show that reading goes on after it.
    MASHOJA(*table, page("antes") + dots("\n5~nada\n1~despues~2~1~5~2~~1~0"));
    IMPRIMEHOJAS(nullptr, JPRINT("Oficina"), *table);
    EXPECT_EQ(printedTexts(), (std::vector<std::string>{"antes", "despues"}));
}

TEST_F(PageTable, NoPrinterShowsTheStartErrorAndPrintsNothing) {
    // Created before the job so that it catches the error box instead of letting one open.
    gui::ScriptedDialogs dialogs;
    auto table = CREADBHOJA();
    MASHOJA(*table, page("uno"));
    IMPRIMEHOJAS(nullptr, JPRINT("Nadie"), *table);
    EXPECT_EQ(dialogs.boxTexts(gui::BoxKind::Error), std::vector<std::string>{"ERROR_INICIO"});
    EXPECT_TRUE(fake.log.calls.empty());
}

// A failed page used to look printed: the job now stops there, ends, and the failure is shown.
TEST_F(PageTable, AFailedPageStopsTheJobAndIsShown) {
    office().failStartPageAt = 2;
    gui::ScriptedDialogs dialogs;
    auto table = CREADBHOJA();
    for (const char* t : {"uno", "dos", "tres"})
        MASHOJA(*table, page(t));
    IMPRIMEHOJAS(nullptr, JPRINT("Oficina"), *table);
    EXPECT_EQ(printedTexts(), (std::vector<std::string>{"uno"}));
    // The refused start is logged too, so two entries mean that the second page was tried and the
    // third was not.
    EXPECT_EQ(std::count(fake.log.calls.begin(), fake.log.calls.end(), "page"), 2);
    EXPECT_EQ(fake.log.calls.back(), "abort");
    EXPECT_EQ(dialogs.boxTexts(gui::BoxKind::Error),
              std::vector<std::string>{"Error abriendo la p\xE1gina actual"});
}

// A pending page used to print blank; an owner that builds pages now builds it first, silently.
TEST_F(PageTable, PendingPagesAreBuiltOnceBeforePrinting) {
    office();
    auto table = CREADBHOJA();
    MASHOJA(*table, page("hecha"));
    // A record without a text is marked pending. It is the second one, hence the request for page
    // 2 below.
    MASHOJA(*table, std::nullopt);
    Owner owner;
    IMPRIMEHOJAS(nullptr, JPRINT("Oficina"), *table, &owner);
    EXPECT_EQ(printedTexts(), (std::vector<std::string>{"hecha", "late 2"}));
    ASSERT_EQ(owner.asked.size(), 1u);
    EXPECT_EQ(owner.asked[0], (std::pair<int64_t, bool>{2, true}));
    table->GOTO(2);
    // The built page is stored and its flag cleared, so placing it again needs no new request even
    // with the owner at hand.
    EXPECT_FALSE(table->FIELDGET("PENDIENTE").asLogical());
    printing::COLOCAHOJA(*table, 2, &owner, nullptr, false);
    EXPECT_EQ(owner.asked.size(), 1u);  // built once
    // Without an owner that builds pages, a pending page prints blank.
    MASHOJA(*table, std::nullopt);
    // Clears what the first job drew, so the texts and pages below belong to the second job alone.
    fake.log = {};
    IMPRIMEHOJAS(nullptr, JPRINT("Oficina"), *table);
    EXPECT_EQ(printedTexts(), (std::vector<std::string>{"hecha", "late 2"}));
    // Three pages for two texts: the blank one still goes through the printer, so page numbers and
    // paper stay in step with the records.
    EXPECT_EQ(std::count(fake.log.calls.begin(), fake.log.calls.end(), "page"), 3);
}

}  // namespace
