// Additional information: labels per record kind, values per record, references in pieces.
#include "formats/additional_info.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/runtime/strings.h"
#include "tests/formats/formats_test_support.h"
#include "tests/platform/dbf/faulty_disk.h"

namespace formats {
namespace {

// Saves additional information through CLINFOADICIONAL and compares it with the raw records of its
// two tables: 41 holds the labels of each record kind, 42 the values and references of each
// record. A test takes the current rows, changes a few letters, passes all of them to GRABA and
// reads the tables back field by field. The object refreshes itself after saving, so one object
// can save several times. The last test repeats a save in a child process killed at each disk
// change.
class AdditionalInfoTest : public testing::FormatsTest {
  protected:
    void SetUp() override {
        FormatsTest::SetUp();
        createCompanyTables({41, 42});
    }
    // One pair per letter, label first and value second, with index 0 for A and 25 for Z. Starting
    // from the current contents keeps the letters a test does not touch, since GRABA gets the full
    // set and deletes what is blank.
    static std::vector<std::pair<std::string, std::string>> rowsOf(const CLINFOADICIONAL& info) {
        std::vector<std::pair<std::string, std::string>> rows;
        for (size_t i = 0; i < CLINFOADICIONAL::kLetters; ++i)
            rows.emplace_back(info.AETIQUETAS[i], info.ADATOS[i]);
        return rows;
    }
    // Every live record of a table: its fields joined by "|", TEXTO and CODIGO as stored.
    std::vector<std::string> live(int n) {
        data::JTABLE& t = data::GSERVIDORES->N(n);
        // Order 0 walks the records as they lie in the file, not through an index, so the expected
        // lists follow the order of writing.
        t.PONORDEN(0);
        std::vector<std::string> out;
        for (t.GOTOP(); !t.EOF_(); t.SKIP(1)) {
            std::string row;
            for (int f = 1; f <= t.FCOUNT(); ++f) {
                // Numbers are printed as integers and texts lose the blanks that fill their fixed
                // width, which gives rows such as "C|7|B|Azul".
                const rt::Value v = t.FIELDGET(f);
                row += (f > 1 ? "|" : "") +
                       (v.isNumeric() ? std::to_string(v.asInt()) : rt::rTrim(v.asString()));
            }
            out.push_back(row);
        }
        // Closes the table again, so that the next reader opens it afresh.
        data::GSERVIDORES->DBFCIERRA(n);
        return out;
    }
};

TEST_F(AdditionalInfoTest, LabelsAndValuesAreWrittenChangedAndBlankDeleted) {
    CLINFOADICIONAL info("C", 7);
    auto rows = rowsOf(info);
    rows[1].first = "Color";
    info.GRABA(7, rows, std::nullopt);
    EXPECT_EQ(live(41), (std::vector<std::string>{"C|B|C|Color"}));
    EXPECT_TRUE(live(42).empty());

    rows = rowsOf(info);
    rows[1].second = "Rojo";
    rows[25].second = "Zeta";
    info.GRABA(7, rows, std::nullopt);
    // Saving again without reading in between updates (the record was read back).
    rows = rowsOf(info);
    rows[1].second = "Azul";
    info.GRABA(7, rows, std::nullopt);
    // Letter Z keeps its value although no label was ever defined for it; B holds the later text
    // in a single record, so the second save updated it.
    EXPECT_EQ(live(42), (std::vector<std::string>{"C|7|B|Azul", "C|7|Z|Zeta"}));

    rows = rowsOf(info);
    // Blanking both parts of B removes its label from table 41, which the whole kind shares, and
    // its value for record 7.
    rows[1] = {"", ""};
    info.GRABA(7, rows, std::nullopt);
    EXPECT_TRUE(live(41).empty());
    EXPECT_EQ(live(42), (std::vector<std::string>{"C|7|Z|Zeta"}));

    CLINFOADICIONAL other("C", 8);  // another record of the kind: no values
    EXPECT_EQ(other.ADATOS[25], "");
    CLINFOADICIONAL none("C", 0);
    EXPECT_TRUE(none.AEXTERNOS.empty());
}

TEST_F(AdditionalInfoTest, ReferencesAreStoredInPiecesOfSixtyFourAndShrinkAgain) {
    CLINFOADICIONAL info("F", 12);
    const std::string a(100, 'a'), b(49, 'b');  // joined: 150 characters
    // 100 + 49 characters and one separator make 150, stored as 64 + 64 + 22. The middle piece
    // holds 36 a's, the separator and 27 b's, which leaves the last 22 b's for the third.
    info.GRABA(12, rowsOf(info), std::vector<std::string>{a, b});
    auto pieces = live(42);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], "F|12|*|" + std::string(64, 'a'));
    EXPECT_EQ(pieces[2], "F|12|*|" + std::string(27, 'b').substr(5));
    EXPECT_EQ(info.AEXTERNOS, (std::vector<std::string>{a, b}));

    // One short reference needs a single piece, so the two left over from the longer list must go.
    info.GRABA(12, rowsOf(info), std::vector<std::string>{"C:\\Docs\\factura.pdf"});
    EXPECT_EQ(live(42), (std::vector<std::string>{"F|12|*|C:\\Docs\\factura.pdf"}));
    CLINFOADICIONAL again("F", 12);
    EXPECT_EQ(again.AEXTERNOS, (std::vector<std::string>{"C:\\Docs\\factura.pdf"}));
}

TEST_F(AdditionalInfoTest, OtherKeysAreLeftAloneAndReferencesWithSemicolonsRefused) {
    data::JTABLE& t = data::GSERVIDORES->N(42);
    t.APPEND();
    t.put("TIPO", std::string("F"));
    t.put("NUMERO", 3);
    // References are stored under the key "*". This record has the same kind and number but
    // another key, and rewriting the references must not touch it.
    t.put("CLAVE", std::string("?"));
    t.put("TEXTO", std::string("justificante"));
    t.COMMIT();
    CLINFOADICIONAL info("F", 3);
    info.GRABA(3, rowsOf(info), std::vector<std::string>{"x.pdf"});
    EXPECT_EQ(live(42), (std::vector<std::string>{"F|3|?|justificante", "F|3|*|x.pdf"}));
    EXPECT_TRUE(CLINFOADICIONAL::referenceAllowed(nullptr, "C:\\a\\b.pdf"));
    // The semicolon separates the joined references, so one inside a name would split it when read
    // back. The refusal shows one box and the allowed name shows none.
    EXPECT_FALSE(CLINFOADICIONAL::referenceAllowed(nullptr, "C:\\a;b.pdf"));
    EXPECT_EQ(dialogs_.calls("box").size(), 1u);
}

TEST_F(AdditionalInfoTest, VariablesAndListColumnsOfTheDefinedLabels) {
    CLINFOADICIONAL info("K", 5);
    auto rows = rowsOf(info);
    rows[0] = {"Alfa", "uno"};
    rows[2] = {"Gamma", "tres"};
    rows[25] = {"Zeta", ""};
    info.GRABA(5, rows, std::nullopt);
    // The list starts with one entry to show that the variables are appended: 1 + 3 labels = 4. Z
    // is offered because it has a label, even though its value is empty.
    std::vector<OfferedVariable> vars{{"Otra", "OTRA"}};
    info.FMLISTAVARIABLES(vars);
    ASSERT_EQ(vars.size(), 4u);
    EXPECT_EQ(vars[1].name, "IA_A");
    EXPECT_EQ(vars[2].name, "IA_C");
    EXPECT_EQ(vars[3].caption, "Zeta");
    EXPECT_EQ(info.FMVARIABLE("C"), "tres");
    EXPECT_EQ(info.FMVARIABLE("1"), "");
    std::vector<LabelColumn> columns;
    info.PONETIQUETASDLV(columns);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[2].field.name, "IAZ");
    // Writes one value straight through its list column, without a full GRABA, and the next check
    // reads it back the same way.
    info.GRABADLV(5, columns[2].field, "zz");
    EXPECT_EQ(info.LEEDLV(5, columns[2].field), "zz");
    info.GRABADLV(5, columns[0].field, "");
    // The field name is "IA" plus the letter, so this reads A, whose "uno" was just overwritten
    // with an empty text.
    EXPECT_EQ(info.LEECAMPO(5, "IAA"), "");
    EXPECT_EQ(info.ETIQUETASFILTRO().front(), (std::pair<std::string, std::string>{"Alfa", "A"}));
}

TEST_F(AdditionalInfoTest, TheIndependentReaderReadsTheDataTable) {
    CLINFOADICIONAL info("C", 9);
    auto rows = rowsOf(info);
    rows[4] = {"Nota", "Se\xF1or"};
    info.GRABA(9, rows, std::nullopt);
    // The reader is another process, so the tables are closed first to have everything on disk.
    data::GSERVIDORES->CERRAR();
    const auto r = readWithDbfread(
        "EtiDat.dbf", "    print(rec['TIPO'], int(rec['NUMERO']), rec['CLAVE'], rec['TEXTO'])\n");
    ASSERT_EQ(r.status, 0) << r.output;
    // The byte F1 is ñ in the ANSI code page and C3 B1 in UTF-8, so the output shows that the
    // reader decoded the text correctly. Index 4 became letter E.
    EXPECT_EQ(r.output, "C 9 E Se\xC3\xB1or\n");
}

// A save that changes a label, deletes a value, appends values to the indexed data table and
// rewrites the references, in a child process killed just before each of its changes to the
// disk: both tables are as before or as after, the data table's tags agree with its records
// (dbfcheck), and the same save done again from what was left completes.
TEST_F(AdditionalInfoTest, ASaveKilledAtAnyChangeLeavesBothTablesOldOrNewAndTheSaveAgainCompletes) {
    namespace fs = std::filesystem;
    {
        CLINFOADICIONAL info("C", 7);
        auto rows = rowsOf(info);
        rows[0] = {"Tipo", "Uno"};
        info.GRABA(7, rows, std::vector<std::string>{"viejo.pdf"});
    }
    const std::vector<std::string> labelsBefore = live(41), valuesBefore = live(42);
    // The paths are asked for while the tables are in use, before CERRAR closes them.
    const fs::path labels = data::GSERVIDORES->N(41).area().fileSpec();
    const fs::path values = data::GSERVIDORES->N(42).area().fileSpec();
    data::GSERVIDORES->CERRAR();
    // The two tables' files, kept to be put back before each kill.
    const fs::path folder = values.parent_path();
    const fs::path kept = folder / "guardadas";
    fs::create_directories(kept);
    std::vector<fs::path> files;
    // Collects the files that share a table's base name, whatever their extension or case, because
    // an index has to be put back together with its table.
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        for (const fs::path& t : {labels, values})
            if (e.is_regular_file() &&
                rt::upper(e.path().stem().string()) == rt::upper(t.stem().string()))
                files.push_back(e.path().filename());
    ASSERT_GE(files.size(), 3u);
    for (const fs::path& f : files)
        fs::copy_file(folder / f, kept / f);
    // Changes label A and deletes its value, adds B with both, gives Z a value without a label,
    // and replaces the reference with 100 + 1 + 5 = 106 characters, two pieces. It ends by closing
    // the tables, so their closing writes are among the changes a kill can interrupt.
    auto save = [] {
        CLINFOADICIONAL info("C", 7);
        auto rows = rowsOf(info);
        rows[0] = {"Clase", ""};
        rows[1] = {"Color", "Rojo"};
        rows[25] = {"", "Zeta"};
        info.GRABA(7, rows, std::vector<std::string>{std::string(100, 'a'), "b.pdf"});
        data::GSERVIDORES->CERRAR();
    };
    // One undisturbed run records the finished state that the interrupted runs are compared with.
    save();
    const std::vector<std::string> labelsAfter = live(41), valuesAfter = live(42);
    data::GSERVIDORES->CERRAR();
    uint64_t n = 1;
    // Each round kills the save one change later. The loop ends at the first n the save outlives,
    // when every change has had its turn, or at the first failure.
    for (;; ++n) {
        SCOPED_TRACE(::testing::Message() << "killed before change " << n);
        for (const fs::path& f : files)
            fs::copy_file(kept / f, folder / f, fs::copy_options::overwrite_existing);
        const bool killed = dbf::testing::runKilledBefore(n, save);
        // Both tables must match the same state: old labels with new values, or the reverse, fit
        // neither.
        const bool before = live(41) == labelsBefore && live(42) == valuesBefore;
        const bool after = live(41) == labelsAfter && live(42) == valuesAfter;
        EXPECT_TRUE(before || after);
        data::GSERVIDORES->CERRAR();
        // Repeats the save in this process on whatever the kill left, without restoring the files
        // first.
        save();
        EXPECT_EQ(live(41), labelsAfter);
        EXPECT_EQ(live(42), valuesAfter);
        data::GSERVIDORES->CERRAR();
        EXPECT_EQ(dbf::testing::dbfcheckProblems(values), "");
        if (!killed || HasFailure()) break;
    }
    // The loop stops at the first round without a kill, so n above 5 means that at least five were
    // interrupted. A save that was never killed would end at 1 and prove nothing.
    EXPECT_GT(n, 5u);
}

}  // namespace
}  // namespace formats
