/*
 * Checks how JPRINT arrives at a page size in tenths of a millimetre. The size comes from the
 * driver's paper list, turned by the orientation; failing that from the measured page, and at last
 * from A4. ATAMDM then takes off the reductions held in the startup globals. The printers are
 * fakes, changed through office() and fake.
 */
#include "printing/jprint.h"

#include <gtest/gtest.h>

#include "platform/gui/dialog_service.h"
#include "tests/printing/printing_test_support.h"

namespace {

using printing::PageSize;
using printing::testing::FakePrinter;
using printing::testing::PrintingTest;

class Jprint : public PrintingTest {};

TEST_F(Jprint, DriverSizeFollowsTheOrientationCopy) {
    office();
    // The full name is kept, but the printer is looked up by the part before the first comma.
    JPRINT printer("Oficina,winspool,LPT1:");
    EXPECT_EQ(printer.CNOMBRE(), "Oficina,winspool,LPT1:");
    EXPECT_EQ(printer.ATAMDM2(), (PageSize{2100, 2970}));
    EXPECT_EQ(printer.CNOMBREPAPEL(), "A4");
    printer.ORIENTATION(2);
    EXPECT_EQ(printer.ATAMDM2(), (PageSize{2970, 2100}));
    EXPECT_EQ(printer.ATAMDM1(), (PageSize{2970, 2100}));
}

TEST_F(Jprint, ReductionsApplyOnlyWhenNonZeroAndSmallerThanTheSide) {
    office();
    JPRINT printer("Oficina");
    struct Case {
        int32_t width, height;
        PageSize expected;
    } cases[] = {
        {100, 0, {2000, 2970}},                               // "AJIMPANCHO" empty reads as 100
        {0, 0, {2100, 2970}},                                 // "AJIMPANCHO" "0"
        {2100, 2970, {2100, 2970}},                           // equal to the side: unchanged
        {5000, 0, {2100, 2970}},    {-50, 30, {2150, 2940}},  // a negative reduction enlarges
    };
    for (const Case& c : cases) {
        // The globals are read on each call, so one printer object serves all rows. The reduction
        // is subtracted: 2100 - 100 = 2000, and 2100 - (-50) = 2150.
        startup::GAJIMPANCHO = c.width;
        startup::GAJIMPALTO = c.height;
        EXPECT_EQ(printer.ATAMDM(), c.expected) << c.width << " " << c.height;
    }
    startup::GAJIMPANCHO = 100;
    startup::GAJIMPALTO = 0;
    EXPECT_EQ(printer.ANCHODM(), 2000);
    EXPECT_EQ(printer.ALTODM(), 2970);
}

TEST_F(Jprint, UnlistedPaperFallsBackToTheMeasuredPageThenA4) {
    FakePrinter& p = office();
    JPRINT printer("Oficina");
    // This number is not in the printer's list, so the listed size has no value.
    printer.PAPERSIZE(70);
    EXPECT_EQ(printer.ATAMDM2(), std::nullopt);
    EXPECT_EQ(printer.CNOMBREPAPEL(), "");
    // 4960 px at 600 dpi less a 100 px offset: 209973 - 4233 = 205740, rounded to 2057.
    EXPECT_EQ(printer.ATAMDM0()[0], 2057);
    // With no device to measure, A4 is all that remains, and the orientation still turns it.
    p.canCreate = false;
    fake.printers["Oficina"] = p;
    EXPECT_EQ(printer.ATAMDM0(), (PageSize{2100, 2970}));
    printer.ORIENTATION(2);
    EXPECT_EQ(printer.ATAMDM0(), (PageSize{2970, 2100}));
}

TEST_F(Jprint, MissingPrinterAndNoPrinterGiveA4) {
    JPRINT unknown("Nadie,winspool,LPT9:");
    EXPECT_EQ(unknown.CDEVICE(), "Nadie");
    EXPECT_EQ(unknown.CNOMBREPAPEL(), "");
    EXPECT_EQ(unknown.ATAMDM(), (PageSize{2100, 2970}));
    EXPECT_EQ(tamanoPagina(nullptr), (PageSize{2100, 2970}));
    office();
    fake.defaultName = "Oficina";
    // Once there is a default printer, a null pointer means that one, and the reductions apply to
    // it.
    startup::GAJIMPANCHO = 100;
    EXPECT_EQ(tamanoPagina(nullptr), (PageSize{2000, 2970}));
}

TEST_F(Jprint, SetupTakesTheChosenPrinterAndSettings) {
    office();
    // Indexing the map creates the printer with default values before its list is set.
    fake.printers["Almacen"].papers = std::vector<printing::Paper>{{9, "A4", 2100, 2970}};
    JPRINT printer("Oficina");
    gui::ScriptedDialogs dialogs;
    // No answer has been queued yet, which counts as a cancel.
    EXPECT_FALSE(printer.SETUP(nullptr));  // cancelled: nothing changes
    EXPECT_EQ(printer.CDEVICE(), "Oficina");
    // Three copies, orientation 2 and paper 9, which the list above gives as A4; hence the turned
    // size below.
    dialogs.answerPrinterSetup(gui::PrinterSetup{"Almacen", 3, 2, 9});
    EXPECT_TRUE(printer.SETUP(nullptr));
    EXPECT_EQ(printer.CDEVICE(), "Almacen");
    EXPECT_EQ(printer.GETDEVMODE().copies, 3);
    EXPECT_EQ(printer.ATAMDM(), (PageSize{2970, 2100}));
    // The cancelled dialog is recorded too, with the printer selected at that moment as its title.
    ASSERT_EQ(dialogs.calls().size(), 2u);
    EXPECT_EQ(dialogs.calls()[0].kind, "printer");
    EXPECT_EQ(dialogs.calls()[0].title, "Oficina");
}

}  // namespace
