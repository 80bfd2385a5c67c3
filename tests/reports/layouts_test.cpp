// Saved report layouts: the text written, applied back, the job filter, the default mark, the
// name match, deleting with the pack, and the menu and its item ranges.
#include "reports/report_layouts.h"

#include <filesystem>
#include <string>
#include <vector>

#include "data/globals.h"
#include "data/jtable.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/reports/reports_test_support.h"
#include "tests/support/command_output.h"

namespace reports {
namespace {

class LayoutsTest : public testing::ReportsTest {
  protected:
    static std::vector<CLCOLREPORT> columns() {
        auto c = [](const char* key, bool printed) {
            CLCOLREPORT col = testing::column(key, "C", key, 20);
            col.SIPORDEFECTO = printed;
            return col;
        };
        return {c("NOMBRE", true), c("NIF", false), c("CUENTA", true)};
    }
};

TEST_F(LayoutsTest, TextWrittenIsAppliedBackWithTheSameColumnsAndSettings) {
    ReportEngine e;
    e.ACOLUMNAS = columns();
    e.ASELIMPRIMIR = {3, 1};
    e.ACOLUMNAS[2].CCABECERA = "Cta.";
    e.ACOLUMNAS[2].DANCHO = 31.5;
    e.NPREFORMATO = 4;
    const std::string text = layoutText(e, LayoutTitles{"General", "Trabajo"}, nullptr);
    EXPECT_EQ(text.substr(text.size() - 12), "PREFORMATO=4");
    EXPECT_EQ(text.find("IMPRESORA="), std::string::npos);

    ReportEngine f;
    f.ACOLUMNAS = columns();
    const LayoutSettings s = applyLayoutText(f, text + "\r\nsin igual\r\nOTRA=1\r\nTAM\xD1O=x");
    EXPECT_EQ(f.ASELIMPRIMIR, (std::vector<int32_t>{3, 1}));
    ASSERT_EQ(f.ASELDISPONIBLES.size(), 1u);
    EXPECT_EQ(f.ASELDISPONIBLES[0].second, "NIF");
    EXPECT_EQ(f.ACOLUMNAS[2].CCABECERA, "Cta.");
    EXPECT_EQ(f.ACOLUMNAS[2].DANCHO, 31.5);
    EXPECT_EQ(s.general, "General");
    EXPECT_EQ(s.job, "Trabajo");
    EXPECT_EQ(s.preformat, 4);
    EXPECT_FALSE(s.paperSize.has_value());
    EXPECT_FALSE(s.printer.has_value());

    // A column the caller no longer offers is skipped.
    ReportEngine g;
    g.ACOLUMNAS = {columns()[0]};
    applyLayoutText(g, text);
    EXPECT_EQ(g.ASELIMPRIMIR, (std::vector<int32_t>{1}));
}

TEST_F(LayoutsTest, AppliedToAMultiLevelReportTheColumnsAreGroupedByLevel) {
    ReportEngine e;
    e.SIMULTINIVEL = true;
    e.ACOLUMNAS = {testing::column("CLIENTE", "C", "Cliente", 40),
                   testing::column("FACTURA", "C", "Factura", 20),
                   testing::column("IMPORTE", "N", "Importe", 20),
                   testing::column("ZONA", "C", "Zona", 20)};
    e.ACOLUMNAS[1].NNIVEL = e.ACOLUMNAS[2].NNIVEL = 2;
    // Saved when ZONA still belonged to the second level; it is the first now.
    ReportEngine saved;
    saved.ACOLUMNAS = e.ACOLUMNAS;
    saved.ASELIMPRIMIR = {1, 2, 4};
    applyLayoutText(e, layoutText(saved, std::nullopt, nullptr));
    EXPECT_EQ(e.ASELIMPRIMIR, (std::vector<int32_t>{1, 4, 2}));
    ASSERT_EQ(e.ASELDISPONIBLES.size(), 1u);
    EXPECT_EQ(e.ASELDISPONIBLES[0].first, 3);
}

TEST_F(LayoutsTest, TableKeepsLayoutsPerJobSortedWithOneDefault) {
    FORMATOSGRABAR(0, 200, "Zeta", "PREFORMATO=0");
    FORMATOSGRABAR(0, 20, "Ventas", "PREFORMATO=1");
    FORMATOSGRABAR(0, 20, "Alfa", "PREFORMATO=2");
    auto list = LEEFORMATOS(20);
    ASSERT_EQ(list.size(), 2u);  // job 200 is not job 20
    EXPECT_EQ(rt::allTrim(list[0].name), "Alfa");
    EXPECT_EQ(list[1].text, "PREFORMATO=1");
    EXPECT_EQ(sameName(list, "  ventas "), 2u);
    EXPECT_EQ(sameName(list, "Vent"), 0u);

    FORMATOSPORDEFECTO(list, 2);
    list = LEEFORMATOS(20);
    EXPECT_TRUE(list[1].isDefault);
    FORMATOSPORDEFECTO(list, 1);
    list = LEEFORMATOS(20);
    EXPECT_TRUE(list[0].isDefault);
    EXPECT_FALSE(list[1].isDefault);
    FORMATOSPORDEFECTO(list, 1);  // the default again clears it
    list = LEEFORMATOS(20);
    EXPECT_FALSE(list[0].isDefault || list[1].isDefault);

    // Overwriting under a new name keeps the record and its default mark.
    FORMATOSPORDEFECTO(list, 2);
    FORMATOSGRABAR(list[1].record, 20, "Ventas", "PREFORMATO=5");
    list = LEEFORMATOS(20);
    EXPECT_TRUE(list[1].isDefault);
    EXPECT_EQ(list[1].text, "PREFORMATO=5");

    deleteLayout(list[0].record);
    list = LEEFORMATOS(20);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(rt::allTrim(list[0].name), "Ventas");
    EXPECT_EQ(LEEFORMATOS(200).size(), 1u);
    auto t = ABREREPFORM();
    EXPECT_EQ(t->LASTREC(), 2);  // packed
}

// A new layout saved and the default moved to another, in a child process killed just before
// each of their changes to the disk: the layouts are as before, as after the save or as after
// both, never a layout half-written nor two defaults; the table's tags agree with its records
// (dbfcheck), and the same work done again from what was left completes.
TEST_F(LayoutsTest, SavesKilledAtAnyChangeLeaveTheLayoutsWholeAndTheWorkDoneAgainCompletes) {
    namespace fs = std::filesystem;
    FORMATOSGRABAR(0, 20, "Ventas", "PREFORMATO=1");
    FORMATOSGRABAR(0, 20, "Alfa", "PREFORMATO=2");
    FORMATOSPORDEFECTO(LEEFORMATOS(20), 2);
    fs::path table;
    {
        auto t = ABREREPFORM();
        table = t->area().fileSpec();
        t->CLOSE();
    }
    // The table's files (its memo beside it), kept to be put back before each kill.
    const fs::path kept = root_ / "guardadas";
    fs::create_directories(kept);
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(table.parent_path()))
        if (rt::upper(e.path().stem().string()) == rt::upper(table.stem().string()))
            files.push_back(e.path().filename());
    ASSERT_GE(files.size(), 2u);
    for (const fs::path& f : files)
        fs::copy_file(table.parent_path() / f, kept / f);
    // The layouts of the job by name, the default marked "*".
    auto layouts = [] {
        std::string out;
        for (const SavedLayout& l : LEEFORMATOS(20))
            out += rt::allTrim(l.name) + (l.isDefault ? "* " : " ");
        return out;
    };
    auto work = [&] {
        if (LEEFORMATOS(20).size() == 2) FORMATOSGRABAR(0, 20, "Cobros", "PREFORMATO=3");
        const std::vector<SavedLayout> list = LEEFORMATOS(20);
        if (!list[0].isDefault) FORMATOSPORDEFECTO(list, 1);
    };
    uint64_t n = 1;
    for (;; ++n) {
        SCOPED_TRACE(::testing::Message() << "killed before change " << n);
        for (const fs::path& f : files)
            fs::copy_file(kept / f, table.parent_path() / f, fs::copy_options::overwrite_existing);
        const bool killed = dbf::testing::runKilledBefore(n, work);
        const std::string left = layouts();
        EXPECT_TRUE(left == "Alfa Ventas* " || left == "Alfa Cobros Ventas* " ||
                    left == "Alfa* Cobros Ventas ")
            << left;
        work();
        EXPECT_EQ(layouts(), "Alfa* Cobros Ventas ");
        EXPECT_EQ(dbf::testing::dbfcheckProblems(table), "");
        if (!killed || HasFailure()) break;
    }
    EXPECT_GT(n, 10u);
}

TEST_F(LayoutsTest, AnotherReaderFindsTheLayoutTextByteForByte) {
    ReportEngine e;
    e.ACOLUMNAS = columns();
    e.ASELIMPRIMIR = {3, 1};
    e.ACOLUMNAS[2].CCABECERA = "Cta. n\xBA";
    const std::string text = layoutText(e,
                                        LayoutTitles{"Compa\xF1\xED"
                                                     "a",
                                                     "Cobros \x80"},
                                        nullptr);
    FORMATOSGRABAR(0, 20, "Cobros", text);
    const std::string out = testsupport::commandOutput(
        "/usr/bin/python3 -c \"import dbfread,sys\n"
        "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
        "  print(r['TRABAJO'], r['NOMBRE'], r['PORDEFECTO'], "
        "r['DATOS'].encode('cp1252').hex())\" " +
        (root_ / "Comun" / "RepForm.dbf").string());
    std::string hex;
    for (unsigned char ch : text) {
        const char* digits = "0123456789abcdef";
        hex += digits[ch >> 4];
        hex += digits[ch & 15];
    }
    EXPECT_EQ(out, "20 Cobros False " + hex + "\n");
}

TEST_F(LayoutsTest, MenuAndItemRanges) {
    const rt::Value empty = layoutMenu({});
    ASSERT_EQ(empty.len(), 1u);
    EXPECT_EQ(empty[1].len(), 2u);  // "EDITAR" with "CREAR_NUEVO" only
    EXPECT_NE(empty[1][1].asString().substr(0, 1), "%");
    std::vector<SavedLayout> two{{1, 5, "A", false, ""}, {2, 5, "B", true, ""}};
    const rt::Value menu = layoutMenu(two);
    EXPECT_EQ(menu[2].asString(), "=B");
    EXPECT_EQ(menu[3].len(), 6u);
    using K = LayoutChoice;
    const struct {
        int32_t n, d;
        LayoutChoice want;
    } cases[] = {{1, 2, {K::Apply, 1}},     {3, 2, {K::Create, 0}},        {1, 0, {K::Create, 0}},
                 {4, 2, {K::Overwrite, 1}}, {6, 2, {K::ToggleDefault, 1}}, {9, 2, {K::Rename, 2}},
                 {11, 2, {K::Delete, 2}},   {12, 2, {K::None, 0}}};
    for (const auto& c : cases)
        EXPECT_EQ(classifyLayoutChoice(c.n, c.d), c.want) << c.n << " d=" << c.d;
}

}  // namespace
}  // namespace reports
