/*
 * Checks the parameter store, which keeps upper-case keys with text values in memory and exchanges
 * them with a table as runs of fixed-width records. ESCRIBIRCOMANDO changes only the list in
 * memory; GRABARCOMANDOS writes the whole list out, and LEERCOMANDOS replaces it with what the
 * table holds. The source used here pads and cuts fields as a table would, so a round trip shows
 * what really survives. A failed read blocks saving until a later read succeeds. Labels are
 * ordinary entries under the store's prefix, with label and value joined by a dot.
 */
#include "startup/parameter_store.h"

#include <gtest/gtest.h>

#include "common/dialog_result.h"
#include "common/services.h"

namespace startup {
namespace {

using parameter_records::Entry;

const std::string kDot = "\xb7";  // the middle dot that joins label and value

// Holds records as a dBASE table does: fields padded to their widths, longer text cut.
class TableLikeSource : public ParameterRecordSource {
  public:
    std::optional<std::vector<ParameterRecord>> readRecords() override {
        // No value means a layout that cannot be read, which the store must tell apart from an
        // empty table.
        if (oldLayout) return std::nullopt;
        return records;
    }
    void writeRecords(const std::vector<ParameterRecord>& written) override {
        // A save replaces the whole table, so anything the store did not carry along is lost.
        records.clear();
        for (const ParameterRecord& r : written)
            records.push_back({pad(r.ETIQUETA, 20), pad(r.TEXTO, 64), r.MAS});
        ++saves;
    }
    // Bypasses encode, so tests can build runs that encode would not write, such as a continuation
    // under another key.
    void add(std::string key, std::string text, bool more) {
        records.push_back({pad(key, 20), pad(text, 64), more});
    }
    static std::string pad(std::string s, size_t width) {
        // resize does both jobs: it fills short text with blanks and cuts long text at the width.
        s.resize(width, ' ');
        return s;
    }

    std::vector<ParameterRecord> records;
    bool oldLayout = false;
    // Tells a refused save from one that wrote the same records again.
    int saves = 0;
};

class ParameterStoreTest : public ::testing::Test {
  protected:
    std::shared_ptr<TableLikeSource> table = std::make_shared<TableLikeSource>();
    // "_E" is the prefix of this store's label keys, _E01 to _E99.
    BASEPARAMETROS store{12, "_E", table};

    // Saves the store and reads the table back into a fresh store.
    BASEPARAMETROS saveAndReload() {
        store.GRABARCOMANDOS();
        // A second store on the same table, so the values checked come from the records and not
        // from the first store's memory.
        BASEPARAMETROS again(12, "_E", table);
        EXPECT_TRUE(again.LEERCOMANDOS());
        return again;
    }
};

TEST(ParameterRecords, ValuesAreCutIntoPiecesOf64) {
    struct Case {
        size_t length;
        std::vector<size_t> pieces;
        std::vector<bool> more;
    };
    // MAS is true on every piece but the last. A value of 65 becomes 64 + 1, while 128 ends
    // exactly on a record and gets no empty third one. An empty value has no records at all.
    const Case cases[] = {
        {0, {}, {}},
        {1, {1}, {false}},
        {64, {64}, {false}},
        {65, {64, 1}, {true, false}},
        {128, {64, 64}, {true, false}},
        {129, {64, 64, 1}, {true, true, false}},
    };
    for (const Case& c : cases) {
        std::string value;
        // The alphabet does not divide 64 evenly, so the second piece starts with 'm' (64 % 26 =
        // 12). Swapped or shifted pieces would therefore not join back to the value.
        for (size_t i = 0; i < c.length; ++i)
            value += static_cast<char>('a' + i % 26);
        const std::vector<ParameterRecord> records = parameter_records::encode("clave", value);
        ASSERT_EQ(records.size(), c.pieces.size()) << c.length;
        std::string joined;
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].ETIQUETA, "CLAVE");
            EXPECT_EQ(records[i].TEXTO.size(), c.pieces[i]) << c.length;
            EXPECT_EQ(records[i].MAS, c.more[i]) << c.length << " record " << i;
            joined += records[i].TEXTO;
        }
        EXPECT_EQ(joined, value);
    }
}

TEST(ParameterRecords, TrailingBlanksWriteNothingAndLongKeysAreCut) {
    EXPECT_TRUE(parameter_records::encode("K", "   ").empty());
    // The key has 26 characters and the field holds 20, so "de_mas" is lost. Keys that agree in
    // their first 20 characters cannot be told apart in the table.
    const auto records = parameter_records::encode("una_clave_muy_larga_de_mas", "x  ");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].ETIQUETA, "UNA_CLAVE_MUY_LARGA_");
    EXPECT_EQ(records[0].TEXTO, "x");
}

TEST_F(ParameterStoreTest, ValuesSurviveSaveAndReload) {
    // The blank is the 64th byte, at the end of a continued record. Trimming that piece like
    // padding would join the last 'a' to the 'b'.
    const std::string blankAt64 = std::string(63, 'a') + " b";
    const std::vector<std::string> values = {std::string(64, 'x'),          std::string(65, 'y'),
                                             std::string(128, 'z'),         blankAt64,
                                             "  leading and  inner blanks", "\x80 \xf1\xd1\xb7"};
    for (size_t i = 0; i < values.size(); ++i)
        store.ESCRIBIRCOMANDO("V" + std::to_string(i), values[i]);
    const BASEPARAMETROS again = saveAndReload();
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(again.VALORCOMANDO("V" + std::to_string(i)), values[i]) << i;
    EXPECT_EQ(again.ACOMANDOS().size(), values.size());
}

TEST_F(ParameterStoreTest, TrailingBlanksLastUntilSaved) {
    // Memory keeps the text as given, but in a padded field trailing blanks look like filling, so
    // the save drops them.
    store.ESCRIBIRCOMANDO("K", "abc  ");
    EXPECT_EQ(store.VALORCOMANDO("K"), "abc  ");
    EXPECT_EQ(saveAndReload().VALORCOMANDO("K"), "abc");
}

TEST_F(ParameterStoreTest, KeysOfOtherProgramsSurviveReadAndSave) {
    table->add("OTRO_PROGRAMA", std::string(64, 'o'), true);
    table->add("OTRO_PROGRAMA", "fin", false);
    table->add("DIGITOS_CUENTA", "9", false);
    table->add("_E05", "Zona" + kDot + "Norte", false);
    const std::vector<ParameterRecord> before = table->records;
    ASSERT_TRUE(store.LEERCOMANDOS());
    store.GRABARCOMANDOS();
    // Compares padding, order and MAS as well: reading and saving without a change must give back
    // the same records.
    EXPECT_EQ(table->records, before);

    ASSERT_TRUE(store.LEERCOMANDOS());
    store.ESCRIBIRCOMANDO("NUEVA", "S");
    store.GRABARCOMANDOS();
    // A new key goes to the end, leaving the earlier records where they were.
    ASSERT_EQ(table->records.size(), before.size() + 1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), table->records.begin()));
}

TEST_F(ParameterStoreTest, ReadingJoinsRunsAndKeepsFirstPositions) {
    table->add("A", "first", false);
    table->add("B", std::string(64, 'b'), true);
    table->add("IGNORED", "c", false);  // a continuation counts whatever key it carries
    table->add("c", "3", false);
    table->add("a", "second", false);             // the later value wins, in the earlier place
    table->add("D", std::string(64, 'd'), true);  // the table ends inside a value
    ASSERT_TRUE(store.LEERCOMANDOS());
    // Six records give four entries: IGNORED is absorbed into B, "a" replaces the value of A, and
    // "c" comes back in upper case.
    const std::vector<Entry> expected = {{"A", "second"},
                                         {"B", std::string(64, 'b') + "c"},
                                         {"C", "3"},
                                         {"D", std::string(64, 'd')}};
    EXPECT_EQ(store.ACOMANDOS(), expected);
}

TEST_F(ParameterStoreTest, ReadingStartsFromAnEmptyList) {
    // Never saved, so the read must drop it: LEERCOMANDOS replaces the list and does not merge
    // into it.
    store.ESCRIBIRCOMANDO("SOLO_EN_MEMORIA", "x");
    table->add("K", "v", false);
    ASSERT_TRUE(store.LEERCOMANDOS());
    EXPECT_EQ(store.ACOMANDOS(), (std::vector<Entry>{{"K", "v"}}));
}

TEST_F(ParameterStoreTest, OldLayoutGivesAnEmptyStore) {
    store.ESCRIBIRCOMANDO("K", "v");
    table->oldLayout = true;
    EXPECT_FALSE(store.LEERCOMANDOS());
    // The list is emptied even when the read fails, so earlier values cannot pass for values of
    // this table.
    EXPECT_TRUE(store.ACOMANDOS().empty());
    EXPECT_EQ(store.VALORCOMANDO("K"), "");
}

TEST_F(ParameterStoreTest, TableOfUnreadableLayoutIsNotOverwritten) {
    table->add("VIEJO", "dato", false);
    table->oldLayout = true;
    ASSERT_FALSE(store.LEERCOMANDOS());
    store.ESCRIBIRCOMANDO("K", "v");
    // The store holds only K here. Writing it would wipe out VIEJO, which it never managed to
    // read.
    EXPECT_FALSE(store.GRABARCOMANDOS());
    EXPECT_EQ(table->saves, 0);

    table->oldLayout = false;  // converted meanwhile by the update program
    ASSERT_TRUE(store.LEERCOMANDOS());
    // Written again because the successful read has just replaced the list, K included.
    store.ESCRIBIRCOMANDO("K", "v");
    EXPECT_TRUE(store.GRABARCOMANDOS());
    EXPECT_EQ(table->records.size(), 2u);
}

TEST_F(ParameterStoreTest, KeysAreUpperCase) {
    // The byte F1 must become D1, so upper-casing has to cover accented letters of the code page
    // and not just ASCII.
    store.ESCRIBIRCOMANDO("pedido_a\xf1o", "1");
    EXPECT_EQ(store.VALORCOMANDO("PEDIDO_A\xd1O"), "1");
    EXPECT_EQ(store.VALORCOMANDO("pedido_a\xf1o"), "1");
    store.ESCRIBIRCOMANDO("Pedido_A\xf1o", "2");
    EXPECT_EQ(store.ACOMANDOS(), (std::vector<Entry>{{"PEDIDO_A\xd1O", "2"}}));
    EXPECT_EQ(store.VALORCOMANDO("PEDIDO"), "") << "keys compare whole";
}

TEST_F(ParameterStoreTest, EmptyValueRemovesTheKeyAtTheNextSave) {
    store.ESCRIBIRCOMANDO("A", "1");
    store.ESCRIBIRCOMANDO("B", "2");
    store.GRABARCOMANDOS();
    // An empty value is how a key is deleted: it encodes to no records, so the next save leaves it
    // out.
    store.ESCRIBIRCOMANDO("A", "");
    EXPECT_EQ(store.ACOMANDOS().size(), 2u) << "the key stays in the list";
    const BASEPARAMETROS again = saveAndReload();
    EXPECT_EQ(again.ACOMANDOS(), (std::vector<Entry>{{"B", "2"}}));
}

TEST_F(ParameterStoreTest, YesNoFlags) {
    struct Case {
        std::optional<std::string> stored;
        bool s, n;
    };
    // VALORCOMANDOS is true only for exactly "S", and VALORCOMANDON is false only for exactly "N".
    // Anything else, absent or lower case included, gives each function its own default, so the
    // choice between them decides what an unset flag means.
    const Case cases[] = {
        {"S", true, true},  {"s", false, true}, {"SI", false, true},         {"N", false, false},
        {"n", false, true}, {"", false, true},  {std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        // A new store for each case, so the absent case really has no FLAG entry.
        BASEPARAMETROS params(0, "_G", table);
        if (c.stored) params.ESCRIBIRCOMANDO("FLAG", *c.stored);
        EXPECT_EQ(params.VALORCOMANDOS("FLAG"), c.s) << c.stored.value_or("absent");
        EXPECT_EQ(params.VALORCOMANDON("FLAG"), c.n) << c.stored.value_or("absent");
    }
    store.ESCRIBIRCOMANDOL("si", true);
    store.ESCRIBIRCOMANDOL("no", false);
    EXPECT_EQ(store.VALORCOMANDO("SI"), "S");
    EXPECT_EQ(store.VALORCOMANDO("NO"), "N");
}

TEST_F(ParameterStoreTest, Labels) {
    store.ESCRIBIRCOMANDO("_E02", "Zona" + kDot + "Norte");
    // Without a dot the whole text is the value, and the label is made up from the number in the
    // key.
    store.ESCRIBIRCOMANDO("_E05", "sin punto");
    store.ESCRIBIRCOMANDO("_E07", "Ruta" + kDot + "A" + kDot + "B");
    // Blanks alone count as no entry, so this key is missing from the list below.
    store.ESCRIBIRCOMANDO("_E10", "   ");
    // The literal is split because 'a' is a hex digit and would be read as part of the \xed
    // escape. An empty label is still listed.
    store.ESCRIBIRCOMANDO("_E99", kDot + "vac\xed" + "a");
    store.ESCRIBIRCOMANDO("_G03", "otro prefijo" + kDot + "x");

    const std::vector<ParameterLabel> expected = {
        {"Zona", "_E02"}, {"Etiqueta 5", "_E05"}, {"Ruta", "_E07"}, {"", "_E99"}};
    EXPECT_EQ(store.ETIQUETAS(), expected);
    // Holds the rows of the last label call, counted from 1: row 2 is _E05, with label and key as
    // its columns.
    ASSERT_EQ(store.AULTIMASETIQUETAS().len(), 4u);
    EXPECT_EQ(store.AULTIMASETIQUETAS()[2][1].asString(), "Etiqueta 5");
    EXPECT_EQ(store.AULTIMASETIQUETAS()[2][2].asString(), "_E05");

    // One slot for each number from 01 to 99, at the number minus one, so _E02 is at index 1. The
    // slots hold the stored text unsplit.
    const std::vector<std::string> all = store.TODASETIQUETAS();
    ASSERT_EQ(all.size(), 99u);
    EXPECT_EQ(all[1], "Zona" + kDot + "Norte");
    EXPECT_EQ(all[0], "");
    EXPECT_EQ(all[2], "") << "other prefixes are not this store's labels";
    // TODASETIQUETAS has replaced the four rows left by ETIQUETAS.
    EXPECT_EQ(store.AULTIMASETIQUETAS().len(), 99u);

    EXPECT_EQ(store.LEERETIQUETA("_E02"), "Norte");
    EXPECT_EQ(store.LEERETIQUETA("_E05"), "sin punto");
    // Only the first dot separates; later ones belong to the value.
    EXPECT_EQ(store.LEERETIQUETA("_E07"), "A" + kDot + "B");
    EXPECT_EQ(store.LEERCLAVEETIQUETA("_E07"), "Ruta");
    // Keeps the two digits of the key, "05", where ETIQUETAS shows "5". A key with no entry, like
    // _E50, also gets such a label.
    EXPECT_EQ(store.LEERCLAVEETIQUETA("_E05"), "Etiqueta 05");
    EXPECT_EQ(store.LEERCLAVEETIQUETA("_E50"), "Etiqueta 50");
}

TEST_F(ParameterStoreTest, FindLabelValueMatchesTheWholeLabel) {
    store.ESCRIBIRCOMANDO("_E03", "sin punto");
    store.ESCRIBIRCOMANDO("_E04", "Zona Norte" + kDot + "1");
    store.ESCRIBIRCOMANDO("_E08", "Zona" + kDot + "2" + kDot + "3");
    // The stored label is upper-cased for the comparison but the argument is not. "Zona Norte" in
    // _E04 comes first and must not match on its opening word.
    EXPECT_EQ(store.findLabelValue("ZONA"), "2" + kDot + "3");
    EXPECT_EQ(store.findLabelValue("ZONA NORTE"), "1");
    EXPECT_EQ(store.findLabelValue("ZON"), std::nullopt);
    EXPECT_EQ(store.findLabelValue("SIN PUNTO"), std::nullopt);
    EXPECT_EQ(store.findLabelValue("Zona"), std::nullopt) << "callers pass the label upper-cased";
}

TEST_F(ParameterStoreTest, LabelSearchLeavesTheValueInTheDialogResult) {
    store.ESCRIBIRCOMANDO("_E04", "Zona Norte" + kDot + "1");
    // The dialog result is global, so it is cleared first; otherwise old data could hide that the
    // failed search left nothing.
    GR_LIMPIA();
    EXPECT_FALSE(store.BUSCARCLAVEETIQUETA("ZONA"));
    EXPECT_FALSE(GR_CONDATOS());
    ASSERT_TRUE(store.BUSCARCLAVEETIQUETA("ZONA NORTE"));
    ASSERT_EQ(GR_DATOS.len(), 1u);
    EXPECT_EQ(GR_DATOS[1].asString(), "1");
}

}  // namespace
}  // namespace startup
