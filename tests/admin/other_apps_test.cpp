// The other-applications rows: 50 always, incomplete rows dropped, middle dots in names.
#include <gtest/gtest.h>

#include "admin/other_apps.h"
#include "tests/admin/store_test_support.h"

namespace admin {
namespace {

using startup::OtraAplicacion;

using OtherApps = testing::StoreTest;

TEST_F(OtherApps, EmptyStoreGivesFiftyFreeRows) {
    const auto rows = otherAppRows(read());
    ASSERT_EQ(rows.size(), 50u);
    for (const OtraAplicacion& r : rows)
        EXPECT_EQ(r, OtraAplicacion{});
}

TEST_F(OtherApps, RoundTripDropsIncompleteRowsAndKeepsPositions) {
    startup::RPARGEN store = read();
    auto rows = otherAppRows(store);
    // The dot in the name becomes a full stop, and trailing spaces are cut from both the name and
    // the command.
    rows[0] = {
        "Calc\xB7"
        "ladora  ",
        "C:\\WINDOWS\\calc.exe  "};
    // A row needs both a name and a command. Rows 1 and 2 lack one each and come back blank, while
    // row 4 keeps its index instead of moving up.
    rows[1] = {"Sin comando", ""};
    rows[2] = {"", "C:\\x.exe"};
    rows[4] = {"Notas", "C:\\notas.exe"};
    copyOtherApps(rows, store);
    store.GRABAR();

    const auto again = otherAppRows(read());
    EXPECT_EQ(again[0], (OtraAplicacion{"Calc.ladora", "C:\\WINDOWS\\calc.exe"}));
    EXPECT_EQ(again[1], OtraAplicacion{});
    EXPECT_EQ(again[2], OtraAplicacion{});
    EXPECT_EQ(again[4], (OtraAplicacion{"Notas", "C:\\notas.exe"}));
    // Index 4 is stored as OTRAS_5. The literal is split because C is a hex digit and would be
    // read as part of the escape.
    EXPECT_EQ(source->get("OTRAS_5"),
              "Notas\xB7"
              "C:\\notas.exe");
}

TEST(OtherAppsCommand, MiddleDotCannotBeStored) {
    EXPECT_TRUE(storableCommand("C:\\Program Files\\app.exe"));
    EXPECT_FALSE(
        storableCommand("C:\\Mis\xB7"
                        "programas\\app.exe"));
}

}  // namespace
}  // namespace admin
