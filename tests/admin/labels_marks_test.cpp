// Labels and marks as rows of the labels editor and back into the store, and what a cancelled
// general-parameter dialog gives back.
#include "admin/labels_marks.h"

#include <gtest/gtest.h>

#include "common/cipher.h"
#include "tests/admin/store_test_support.h"

namespace admin {
namespace {

using startup::RPARGEN;
// One byte, B7, the middle dot of Windows-1252, and not the two bytes UTF-8 would use. In a stored
// value it separates the label from what follows it.
const std::string kDot = "\xB7";

using LabelsMarks = testing::StoreTest;

TEST(MarkedTables, ExactlyTheTwelveTablesCarryMarks) {
    int marked = 0;
    // The range goes past both ends of the listed tables, so a count of 12 together with the list
    // below leaves no other number from -1 to 60 that answers true.
    for (int table = -1; table <= 60; ++table)
        marked += SITIENEMARCA(table) ? 1 : 0;
    EXPECT_EQ(marked, 12);
    for (int table : {2, 4, 7, 9, 13, 14, 28, 30, 31, 33, 40, 47})
        EXPECT_TRUE(SITIENEMARCA(table)) << table;
    EXPECT_FALSE(SITIENEMARCA(3));
    ASSERT_EQ(markButtons().size(), 12u);
    for (const MarkButton& b : markButtons())
        EXPECT_TRUE(SITIENEMARCA(b.table)) << b.name;
}

TEST_F(LabelsMarks, FormatLabelsSplitAtTheFirstDotAndDropAnEmptyLabel) {
    source->set("_G01", "Banco" + kDot + "ES12 3456");
    source->set("_G02", "solo valor");
    source->set("_G03", "Con" + kDot + "punto" + kDot + "valor");
    RPARGEN store = read();
    std::vector<LabelRow> rows = formatLabelRows(store);
    // There are 99 rows however few keys are stored, and the row at index i belongs to the key
    // numbered i + 1 with two digits: rows[0] is _G01.
    ASSERT_EQ(rows.size(), 99u);
    EXPECT_EQ(rows[0], (LabelRow{"1", "Banco", "ES12 3456", 0}));
    // The null translator answers with the key: the default label is "ETIQUETA" and %1.
    EXPECT_EQ(rows[1], (LabelRow{"2", "ETIQUETA", "solo valor", 0}));
    // Only the first dot splits. The second one stays in the value, which is "punto", a dot and
    // "valor".
    EXPECT_EQ(rows[2], (LabelRow{"3", "Con", "punto" + kDot + "valor", 0}));
    EXPECT_EQ(rows[3], (LabelRow{"4", "", "", 0}));

    rows[0].etiqueta = "";  // the concept goes with it
    rows[4] = {"5", "  Nuevo ", " texto ", 0};
    // A value without a label is not kept: _G06 reads as empty below.
    rows[5] = {"6", "", "sin nombre", 0};
    storeFormatLabels(rows, store);
    EXPECT_EQ(store.VALORCOMANDO("_G01"), "");
    // Row 2 was not edited, yet it is stored with the default label it was shown with. A value
    // stored without a dot therefore gains a label on its first round trip.
    EXPECT_EQ(store.VALORCOMANDO("_G02"), "ETIQUETA" + kDot + "solo valor");
    EXPECT_EQ(store.VALORCOMANDO("_G05"), "Nuevo" + kDot + "texto");
    EXPECT_EQ(store.VALORCOMANDO("_G06"), "");
}

TEST_F(LabelsMarks, ExtraFieldsAreNumberedFromZeroWithoutLeadingZeros) {
    source->set("EXTRA_CLI_0", "Sector");
    // The keys run from 0 to 24, so here the index of a row is the number in its key, unlike the
    // format labels, which start at 1.
    source->set("EXTRA_CLI_24", "Zona");
    RPARGEN store = read();
    std::vector<LabelRow> rows = extraFieldRows(store, "EXTRA_CLI_");
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0].clave, "0");
    EXPECT_EQ(rows[0].etiqueta, "Sector");
    EXPECT_EQ(rows[24].etiqueta, "Zona");
    rows[9].etiqueta = " Ruta ";
    storeExtraFields(rows, store, "EXTRA_CLI_");
    EXPECT_EQ(store.VALORCOMANDO("EXTRA_CLI_9"), "Ruta");
    EXPECT_EQ(store.VALORCOMANDO("EXTRA_CLI_09"), "");
}

TEST_F(LabelsMarks, MarksAreTwentyFourRowsAndAnEmptiedMarkIsNotReadBack) {
    source->set("MARCA_CLI_B", "Moroso" + kDot + "255");
    source->set("MARCA_CLI_D", "Sin color" + kDot + "0");
    RPARGEN store = read();
    std::vector<LabelRow> rows = markRows(store, "CLI");
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_EQ(rows.front().clave, "A");
    EXPECT_EQ(rows.back().clave, "X");
    EXPECT_EQ(rows[1], (LabelRow{"B", "Moroso", "", 255}));
    EXPECT_EQ(rows[3].color, 0u);

    // Emptying the label is how a mark is deleted: after saving, the key itself is gone from the
    // source.
    rows[1].etiqueta = "";
    // A dot inside a mark's label would be read back as the separator before the colour, so it is
    // stored as a full stop, and the trailing spaces go: the label becomes "Con.punto".
    rows[0] = {"A", "Con" + kDot + "punto  ", "", 65280};
    storeMarks(rows, store, "CLI");
    // The second read starts from the source, so it sees the edited marks only once they are
    // saved.
    store.GRABAR();
    const RPARGEN again = read();
    std::vector<startup::Marca> cli;
    for (const startup::Marca& m : again.MARCAS)
        if (m.tabla == "CLI") cli.push_back(m);
    // A was added, B emptied and D left alone, so two marks remain, in letter order.
    ASSERT_EQ(cli.size(), 2u);
    EXPECT_EQ(cli[0], (startup::Marca{"CLI", "A", "Con.punto", 65280}));
    EXPECT_EQ(cli[1].letra, "D");
    EXPECT_FALSE(source->has("MARCA_CLI_B"));
}

TEST_F(LabelsMarks, SnapshotGivesBackUsersLabelsAndMarks) {
    source->set("_G01", "Banco" + kDot + "ES12");
    source->set("MARCA_EMI_A", "Urgente" + kDot + "255");
    RPARGEN store = read();
    store.AUSUARIOS.push_back(std::make_shared<startup::CLUSUARIO>());
    store.AUSUARIOS[0]->CNOMBRE = "ANA";
    store.GRABAR();
    // Both halves of the test measure against this point, so the save count and the stored users
    // are taken after the first save.
    const int saves = source->saves;
    const std::string storedUsers = source->get("SEGCOPDATOS");

    const PargenSnapshot snapshot(store);
    // The list holds shared pointers and this changes the user object in place. A snapshot that
    // kept only the pointers would give back "OTRA" instead of "ANA".
    store.AUSUARIOS[0]->CNOMBRE = "OTRA";
    store.AUSUARIOS.push_back(std::make_shared<startup::CLUSUARIO>());
    store.ESCRIBIRCOMANDO("_G01", "");
    store.ESCRIBIRCOMANDO("EXTRA_PROV_3", "Nueva");
    std::vector<LabelRow> rows = markRows(store, "EMI");
    rows[0].etiqueta.clear();
    storeMarks(rows, store, "EMI");
    snapshot.restore(store);
    EXPECT_EQ(source->saves, saves);  // nothing was written meanwhile: nothing to write again
    ASSERT_EQ(store.AUSUARIOS.size(), 1u);
    EXPECT_EQ(store.AUSUARIOS[0]->CNOMBRE, "ANA");
    EXPECT_EQ(store.VALORCOMANDO("_G01"), "Banco" + kDot + "ES12");
    EXPECT_EQ(store.VALORCOMANDO("EXTRA_PROV_3"), "");
    EXPECT_EQ(store.VALORCOMANDO("MARCA_EMI_A"), "Urgente" + kDot + "255");

    // Written meanwhile (the file chooser saves at once): written again as it was.
    const PargenSnapshot second(store);
    store.AUSUARIOS[0]->CNOMBRE = "OTRA";
    store.ESCRIBIRCOMANDO("DIRPARGENOTRAS", "C:\\Programas");
    // This save puts "OTRA" in the source, so restoring memory is not enough and the users have to
    // be written again.
    store.GRABAR();
    second.restore(store);
    EXPECT_EQ(source->get("SEGCOPDATOS"), storedUsers);
    // The folder saved meanwhile survives the restore, unlike the user's name.
    EXPECT_EQ(source->get("DIRPARGENOTRAS"), "C:\\Programas");
}

}  // namespace
}  // namespace admin
