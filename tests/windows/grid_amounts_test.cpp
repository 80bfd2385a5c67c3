// Amounts in the grid beside the record they came from: a number column shows the decimals the
// record holds, and a cell opened and committed as it stands writes back the record's amount,
// as dbfread reads the table afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "controls/field_specs.h"
#include "data/jserver.h"
#include "platform/dbf/work_area.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/support/test_output.h"
#include "tests/windows/grid_test_support.h"
#include "windows/widgets/grid.h"
#include "windows/widgets/grid_editors.h"

namespace windows::testing {
namespace {

namespace fs = std::filesystem;

struct AmountCase {
    const char* field;
    int width, decimals;
    const char* record;  // the field's text in the record
    const char* shown;   // the cell's text, the installation's decimal comma
};

const AmountCase kAmounts[] = {
    {"CANTIDAD", 8, 3, "0.125", "0,125"},
    {"NEGATIVA", 8, 3, "-0.005", "-0,005"},
    {"PRECIO", 12, 4, "9999999.9999", "9999999,9999"},
    {"IMPORTE", 12, 2, "-1234.50", "-1234,50"},
    {"MEDIO", 10, 3, "1.005", "1,005"},
    {"UNIDADES", 5, 0, "-9999", "-9999"},
};

TEST_F(GridTest, ANumberCellShowsAndKeepsTheDecimalsOfItsRecord) {
    PONSEPARADORES(",");
    const fs::path dir = testsupport::testOutputFolder("grid-amounts");
    const fs::path file = dir / "IMPORTES.DBF";
    fs::remove(file);
    std::vector<dbf::FieldDef> fields;
    for (const AmountCase& c : kAmounts)
        fields.push_back({c.field, 'N', c.width, c.decimals});
    dbf::WorkArea::create(file, fields);
    {
        dbf::WorkArea w;
        w.open(file, false);
        w.append();
        for (size_t i = 0; i < std::size(kAmounts); ++i)
            w.fieldPut(static_cast<int>(i + 1), rt::Value(rt::val(kAmounts[i].record)));
        w.close();
    }
    {
        data::JSERVER table(os::toWindows(file));
        StoringOwner owner;
        owner.table = &table;
        rt::Value columns = rt::Value::array();
        for (const AmountCase& c : kAmounts)
            columns.add(rt::Value::array(
                {rt::Symbol{c.field}, kNumberText, 12, c.field, 3, 1,
                 fieldSpecValue(std::make_shared<controls::FEIMPORTESVAR>(c.decimals))}));
        QWidget window;
        window.resize(900, 120);
        auto* grid = new JGRIDE(&window, QRect(10, 10, 880, 100), "IMPORTES");
        grid->setOwner(&owner);
        grid->SETUP(&table, columns, rt::Value());
        grid->core().SIEDITABLEAUTOMATICO();
        table.GOTOP();
        grid->SETUPSIZE();
        window.show();
        grid->setFocus();
        QApplication::processEvents();
        for (size_t i = 0; i < std::size(kAmounts); ++i) {
            const AmountCase& c = kAmounts[i];
            SCOPED_TRACE(c.field);
            const int column = static_cast<int>(i + 1);
            EXPECT_EQ(grid->core().page().BUFFERVALOR(1, column).asString(), c.shown);
            // Enter opens the cell, Enter again commits it as it was opened.
            grid->core().page().FILAACTUAL = 1;
            grid->core().COLUMNAACTIVA = column;
            QTest::keyClick(grid, Qt::Key_Return);
            QApplication::processEvents();
            ASSERT_NE(grid->textEditor(), nullptr);
            EXPECT_EQ(grid->textEditor()->text().trimmed().toStdString(), c.shown);
            QTest::keyClick(grid->textEditor(), Qt::Key_Return);
            QApplication::processEvents();
            ASSERT_EQ(grid->textEditor(), nullptr);
        }
        // For a person to see the amounts whole in their columns.
        EXPECT_TRUE(window.grab().save(QString::fromStdString((dir / "importes.png").string())));
        table.CLOSE();
    }
    std::string script =
        "import dbfread\nr = next(iter(dbfread.DBF('" + file.string() + "', raw=True)))\n";
    for (const AmountCase& c : kAmounts)
        script += "print(r['" + std::string(c.field) + "'].decode().strip())\n";
    std::string expected;
    for (const AmountCase& c : kAmounts)
        expected += std::string(c.record) + "\n";
    const dbf::testing::CommandResult read = dbf::testing::python(dir, script);
    EXPECT_EQ(read.output, expected) << "dbfread";
}

}  // namespace
}  // namespace windows::testing
