// The framework's list view: columns by position, selection, ticks, the owner's keys and the
// tree helpers.
#include <gtest/gtest.h>

#include <QDialog>
#include <QHeaderView>
#include <QTest>

#include "platform/gui/dialog_service.h"
#include "platform/gui/widgets/text.h"
#include "tests/controls/controls_test_support.h"
#include "windows/widgets/listview.h"

namespace windows {
namespace {

// Checks the list view first through its free functions, on plain values, and then through
// JLISTVIEW widgets placed in a QDialog. Columns are set with CABECERAS before rows are added with
// NUEVOREGISTRO. The list's own methods count rows and columns from 1, while Qt calls such as
// topLevelItem and checkState count from 0, so row 3 is topLevelItem(2). Keys travel from the list
// to its owner, which KeyOwner records.
TEST(ListViewCore, NamesListingSelectionAndNumbers) {
    EXPECT_EQ(listColumnName(12), "C12");
    // Columns are numbered from 1 and each line ends in CR LF. The third value of a column does
    // not appear in the listing, and the byte \xBA passes through unchanged.
    EXPECT_EQ(listColumnListing({{"N\xBA", 5, 1}, {"Nombre", 40, {}}}),
              "1 N\xBA 5\r\n2 Nombre 40\r\n");
    struct Case {
        int item, count, page;
        // The expected item and bottom row, or empty when there is nothing to select.
        std::optional<std::pair<int, int>> want;
    } cases[] = {{0, 10, 4, {}},          {3, 0, 4, {}},        {-1, 10, 4, {}},
                 {99, 10, 4, {{10, 10}}}, {3, 10, 4, {{3, 6}}}, {9, 10, 4, {{9, 10}}}};
    // Item 3 with a page of 4 ends at row 6, so rows 3 to 6 fill the page. Item 9 would end at 12
    // and is held to the last row, 10; item 99 is itself brought down to 10. Items below 1 and an
    // empty list give no target.
    for (const Case& c : cases) {
        const auto t = listSelectTarget(c.item, c.count, c.page);
        // This check is fatal, so *c.want below is read only when both sides hold a value.
        ASSERT_EQ(t.has_value(), c.want.has_value()) << c.item;
        if (t) {
            EXPECT_EQ(std::make_pair(t->item, t->bottom), *c.want) << c.item;
        }
    }
    // The number is what follows the first letter; a tail that is missing or not numeric gives 0.
    EXPECT_EQ(treeItemNumber("A7"), 7);
    EXPECT_EQ(treeItemNumber("N123"), 123);
    EXPECT_EQ(treeItemNumber("NABC"), 0);
    EXPECT_EQ(treeItemNumber("A"), 0);
}

// Serves both as the dialog that holds the list and as the ListViewOwner it calls. The names are
// kept in order of arrival, so a test can check the sequence as well as the calls.
class KeyOwner : public QDialog, public ListViewOwner {
  public:
    void ENTER(const std::string&) override { keys.push_back("ENTER"); }
    void ESCAPE(const std::string&) override { keys.push_back("ESCAPE"); }
    void MAS(const std::string&) override { keys.push_back("MAS"); }
    void MENOS(const std::string&) override { keys.push_back("MENOS"); }
    std::vector<std::string> keys;
};

// Reads the captions as the header shows them now, so a shortened caption comes back shortened.
// The result is UTF-8, which matches a plain literal only for ASCII captions.
std::vector<std::string> columnCaptions(const JLISTVIEW& l) {
    std::vector<std::string> out;
    for (int i = 0; i < l.columnCount(); ++i)
        out.push_back(l.headerItem()->text(i).toStdString());
    return out;
}

TEST(JLISTVIEW, ColumnsOnceUntilCleared) {
    // The owner is declared before the list so that the list is destroyed first. The other way
    // round, the dialog would try to delete a child that lives on the stack.
    QDialog owner;
    JLISTVIEW l(&owner);
    EXPECT_TRUE(l.CABECERAS({{"Uno", 5, 1}, {"Dos", 10, {}}, {"Tres", 10, {}}}));
    EXPECT_EQ(l.extendedStyle(), LVS_GRID | LVS_FULLROW);
    l.NUEVOREGISTRO({"1", "a", "x"});
    // A second set of columns is refused and the first captions stay, but the call still empties
    // the list: the row added above is gone.
    EXPECT_FALSE(l.CABECERAS({{"A", 1, {}}, {"B", 1, {}}, {"C", 1, {}}, {"D", 1, {}}}));
    EXPECT_EQ(columnCaptions(l), (std::vector<std::string>{"Uno", "Dos", "Tres"}));
    EXPECT_EQ(l.topLevelItemCount(), 0);
    // Clearing the columns also resets LYACABECERAS, which lets the next CABECERAS succeed.
    l.BORRACABECERAS();
    EXPECT_FALSE(l.LYACABECERAS);
    EXPECT_TRUE(l.CABECERAS({{"Nuevo", 10, {}}}));
    EXPECT_EQ(columnCaptions(l), std::vector<std::string>{"Nuevo"});
}

TEST(JLISTVIEW, SelectionAndTicks) {
    QDialog owner;
    JLISTVIEW l(&owner);
    l.CABECERAS({{"N", 5, 1}, {"Nombre", 20, {}}});
    EXPECT_EQ(l.UNSELECCIONADO(), 0);
    EXPECT_TRUE(l.ASELECCIONADOS().empty());
    // Without check boxes lChecked is ignored.
    l.NUEVOREGISTRO({"1", "Uno"}, true, true);
    // Of the two flags given to NUEVOREGISTRO, the first selects the new row and the second ticks
    // it.
    EXPECT_EQ(l.UNSELECCIONADO(), 1);
    EXPECT_TRUE(l.AMARCADOS().empty());
    EXPECT_EQ(l.value(1, 2), "Uno");
    // From here on the tick flag counts. Row 2 is added without flags and stays unticked, so row 3
    // is the only one reported.
    l.CHECKBOXES(true);
    l.NUEVOREGISTRO({"2", "Dos"});
    l.NUEVOREGISTRO({"3", "Tres"}, false, true);
    EXPECT_EQ(l.AMARCADOS(), std::vector<int>{3});
    EXPECT_EQ(l.topLevelItem(1)->checkState(0), Qt::Unchecked);
    // Row 0 does not exist, so the selection stays on row 1.
    l.SELECCIONA(0);
    EXPECT_EQ(l.ASELECCIONADOS(), std::vector<int>{1});
    // A number past the end selects the last row, here 3, and makes it the current item too.
    l.SELECCIONA(99);
    EXPECT_EQ(l.topLevelItem(2)->isSelected(), true);
    EXPECT_EQ(l.currentItem(), l.topLevelItem(2));
    // With no rows there is nothing to bring the number down to, and the current item stays null.
    JLISTVIEW empty(&owner);
    empty.SELECCIONA(1);
    EXPECT_EQ(empty.currentItem(), nullptr);
}

TEST(JLISTVIEW, SelectedItemBecomesTheFirstVisibleRow) {
    QDialog owner;
    JLISTVIEW l(&owner);
    // The list is too low to show 40 rows at once, so bringing row 20 to the top takes scrolling.
    l.setGeometry(0, 0, 200, 120);
    l.CABECERAS({{"N", 5, {}}});
    for (int i = 1; i <= 40; ++i)
        l.NUEVOREGISTRO({std::to_string(i)});
    owner.show();
    l.SELECCIONA(20);
    // itemAt takes viewport coordinates; two pixels down lies inside the top visible row, which
    // must be row 20, index 19.
    EXPECT_EQ(l.itemAt(QPoint(5, 2)), l.topLevelItem(19));
}

TEST(JLISTVIEW, ColumnUnderAPointOnlyOverAnItem) {
    QDialog owner;
    owner.resize(400, 300);
    JLISTVIEW l(&owner);
    l.setGeometry(10, 10, 300, 200);
    l.CABECERAS({{"N", 5, {}}, {"Nombre", 20, {}}});
    l.NUEVOREGISTRO({"1", "Uno"});
    owner.show();
    const QRect second = l.visualItemRect(l.topLevelItem(0));
    // GETCOLUMNATPOSITION expects a point in the owner's coordinates, hence the mapping from the
    // viewport. Five pixels past the width of the first column falls in the second.
    const QPoint inItem =
        l.viewport()->mapTo(&owner, QPoint(l.columnWidth(0) + 5, second.center().y()));
    EXPECT_EQ(l.GETCOLUMNATPOSITION(inItem), 2);
    // This point is within the first column's width but below the only row, so the answer is 0 and
    // not 1.
    const QPoint below = l.viewport()->mapTo(&owner, QPoint(5, second.bottom() + 40));
    EXPECT_EQ(l.GETCOLUMNATPOSITION(below), 0);
}

TEST(JLISTVIEW, OwnerHearsEnterEscapeAndKeypadSigns) {
    KeyOwner owner;
    JLISTVIEW l(&owner);
    l.CABECERAS({{"N", 5, {}}});
    QTest::keyClick(&l, Qt::Key_Plus, Qt::KeypadModifier);
    // The same key without the keypad modifier must not reach the owner, which is why MAS appears
    // once in the expected list.
    QTest::keyClick(&l, Qt::Key_Plus);
    QTest::keyClick(&l, Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(&l, Qt::Key_Return);
    QTest::keyClick(&l, Qt::Key_Escape);
    EXPECT_EQ(owner.keys, (std::vector<std::string>{"MAS", "MENOS", "ENTER", "ESCAPE"}));
}

TEST(JLISTVIEW, ColumnListingInAnInformationBox) {
    // Must exist before the box is opened: it records the call and its text, which the test then
    // reads.
    gui::ScriptedDialogs dialogs;
    QDialog owner;
    JLISTVIEW l(&owner);
    l.CABECERAS({{"Hoja", 30, {}}});
    l.XMCABECERAS();
    ASSERT_EQ(dialogs.calls("box").size(), 1u);
    EXPECT_EQ(dialogs.calls("box")[0].text, "1 Hoja 30\r\n");
}

TEST(JLISTVIEW, CheckBoxesShowEachRowsMarkAndEveryRowFits) {
    QDialog owner;
    owner.resize(320, 160);
    JLISTVIEW l(&owner);
    l.setGeometry(6, 6, 308, 148);
    l.CABECERAS({{"N\xBA", 5, 1}, {"Hoja", 30, {}}});
    l.CHECKBOXES(true);
    const char* sheets[] = {"Balance", "P\xE9rdidas y ganancias", "Memoria", "Anexo"};
    // Row 2 is selected, and rows 1 and 3 are ticked (i is 0 and 2), so a mix-up between selection
    // and ticks would show.
    for (int i = 0; i < 4; ++i)
        l.NUEVOREGISTRO({std::to_string(i + 1), sheets[i]}, i == 1, i % 2 == 0);
    owner.show();
    controls::testing::keepScreenshot(&owner, "listview_checks.png");
    EXPECT_EQ(l.AMARCADOS(), (std::vector<int>{1, 3}));
    EXPECT_EQ(l.UNSELECCIONADO(), 2);
    for (int i = 0; i < 4; ++i) {
        const QTreeWidgetItem* item = l.topLevelItem(i);
        EXPECT_EQ(item->checkState(0), i % 2 == 0 ? Qt::Checked : Qt::Unchecked) << i;
        // fromQt turns the text back into the single-byte form of the literals, so the accented
        // name can be compared byte for byte.
        EXPECT_EQ(gui::fromQt(item->text(1)), sheets[i]);
        // The whole rectangle of the row must lie in the viewport; a row cut off at the edge
        // fails.
        EXPECT_TRUE(l.viewport()->rect().contains(l.visualItemRect(item))) << i;
    }
    EXPECT_EQ(l.headerItem()->text(1), "Hoja");
}

TEST(TreeView, FirstChildAndNumberOfNamedItems) {
    QTreeWidget tree;
    auto* root = new QTreeWidgetItem(&tree, QStringList{"Hojas"});
    // The name is kept apart from the caption: the tree shows "Hojas", but lookups use "R1".
    setTreeItemName(root, "R1");
    auto* child = new QTreeWidgetItem(root, QStringList{"Balance"});
    setTreeItemName(child, "A7");
    // The lookup finds the item with that name and returns its first child, so a leaf such as A7
    // gives null.
    EXPECT_EQ(GETCHILDITEM(&tree, "R1"), child);
    EXPECT_EQ(GETCHILDITEM(&tree, "A7"), nullptr);
    EXPECT_EQ(NUMERO(child), 7);
}

// A caption wider than its column (the column keeps the width it was given) ends in "...",
// its whole text in the tooltip; given room again, it shows whole.
TEST(JLISTVIEW, ACaptionWiderThanItsColumnEndsInAnEllipsis) {
    QDialog owner;
    JLISTVIEW l(&owner);
    l.setGeometry(0, 0, 300, 100);
    l.CABECERAS({{"N\xFAmero de la empresa", 5, 1}, {"Empresa", 40, {}}});
    // The literal is Latin-1, so it is converted explicitly before being compared with Qt's text.
    const QString whole = QString::fromLatin1("N\xFAmero de la empresa");
    EXPECT_TRUE(l.headerItem()->text(0).startsWith(QString::fromLatin1("N\xFA")));
    // The ending is the single character U+2026, not three full stops.
    EXPECT_TRUE(l.headerItem()->text(0).endsWith(QChar(0x2026)));
    EXPECT_EQ(l.headerItem()->toolTip(0), whole);
    EXPECT_EQ(columnCaptions(l)[1], "Empresa");
    // Widening the column is enough to bring back the whole caption, with no new call to
    // CABECERAS.
    l.setColumnWidth(0, 300);
    EXPECT_EQ(l.headerItem()->text(0), whole);
    owner.show();
    controls::testing::keepScreenshot(&owner, "listview_narrow_caption.png");
}

}  // namespace
}  // namespace windows
