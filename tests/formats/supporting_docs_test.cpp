// Supporting documents: the stored names, the running numbers, the menu and the list kept in
// the data table.
#include "formats/supporting_docs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "startup/parameter_store.h"
#include "startup/parametros.h"
#include "startup/pargen.h"
#include "tests/formats/formats_test_support.h"
#include "tests/platform/dbf/faulty_disk.h"

namespace formats {
namespace {

class MemoryParameters : public startup::ParameterRecordSource {
  public:
    std::optional<std::vector<startup::ParameterRecord>> readRecords() override {
        return std::vector<startup::ParameterRecord>{};
    }
    void writeRecords(const std::vector<startup::ParameterRecord>&) override { ++saves; }
    int saves = 0;
};

class SupportingDocsTest : public testing::FormatsTest {
  protected:
    void SetUp() override {
        FormatsTest::SetUp();
        createCompanyTables({42});
        startup::GPARAMETROS = std::make_unique<startup::RPARAMETROS>(params_);
        startup::GPARAMETROS->NUMEMPRESA = 7;
        startup::GPARGEN = std::make_unique<startup::RPARGEN>(pargen_);
        std::filesystem::create_directories(docs());
        std::filesystem::create_directories(root_ / "mine");
    }
    std::filesystem::path docs() const { return root_ / "Justificantes"; }
    std::filesystem::path mine(const std::string& name) {
        writeBytes(root_ / "mine" / name, "contenido " + name);
        return root_ / "mine" / name;
    }

    std::shared_ptr<MemoryParameters> params_ = std::make_shared<MemoryParameters>();
    std::shared_ptr<MemoryParameters> pargen_ = std::make_shared<MemoryParameters>();
};

TEST_F(SupportingDocsTest, AddingTakesTheNextFreeRunningNumberCopiesAndOpens) {
    writeBytes(docs() / "007_F_00001_invoice.pdf", "x");
    writeBytes(docs() / "007_F_Control.num", "1");
    CLJUSTIFICANTES j(nullptr, "F", 4);
    dialogs_.answerFile(mine("report.pdf").string());
    j.NUEVO();
    EXPECT_EQ(j.files(), (std::vector<std::string>{"007_F_00002_report.pdf"}));
    EXPECT_EQ(readBytes(docs() / "007_F_00002_report.pdf"), "contenido report.pdf");
    EXPECT_EQ(readBytes(docs() / "007_F_Control.num"), "2");
    ASSERT_EQ(dialogs_.calls("start").size(), 1u);
    EXPECT_EQ(startup::GPARGEN->VALORCOMANDO("DIRJUSTIFICANTES").back(), '\\');
    EXPECT_EQ(pargen_->saves, 1);
}

// The documents' folder is shared: a pipe planted in the running number's place does not hang
// the program. The number is looked for from 1, the document copied, and the pipe left alone.
TEST_F(SupportingDocsTest, ARunningNumberPlantedAsAPipeIsNotWaitedOn) {
    ASSERT_EQ(::mkfifo((docs() / "007_F_Control.num").c_str(), 0666), 0);
    CLJUSTIFICANTES j(nullptr, "F", 4);
    dialogs_.answerFile(mine("report.pdf").string());
    j.NUEVO();
    EXPECT_EQ(j.files(), (std::vector<std::string>{"007_F_00001_report.pdf"}));
    EXPECT_EQ(readBytes(docs() / "007_F_00001_report.pdf"), "contenido report.pdf");
    EXPECT_EQ(std::filesystem::status(docs() / "007_F_Control.num").type(),
              std::filesystem::file_type::fifo);
}

// The chooser answers a native path in the suite's code page, as the file dialog does: a
// document whose folder and name hold "ñ" and "€" is copied under its own name, stored in that
// code page, and its folder remembered in the suite's Windows form.
TEST_F(SupportingDocsTest, ADocumentNamedWithAccentsIsCopiedUnderItsName) {
    const std::filesystem::path folder = root_ / "mine" / "Año ñ €";
    std::filesystem::create_directories(folder);
    writeBytes(folder / "Factura señor €.pdf", "factura");
    CLJUSTIFICANTES j(nullptr, "F", 4);
    dialogs_.answerFile(rt::cp::utf8ToAnsi((folder / "Factura señor €.pdf").string()));
    j.NUEVO();
    EXPECT_EQ(j.files(),
              (std::vector<std::string>{rt::cp::utf8ToAnsi("007_F_00001_Factura señor €.pdf")}));
    EXPECT_EQ(readBytes(docs() / "007_F_00001_Factura señor €.pdf"), "factura");
    EXPECT_EQ(startup::GPARGEN->VALORCOMANDO("DIRJUSTIFICANTES"), os::toWindows(folder) + "\\");
    EXPECT_TRUE(dialogs_.calls("box").empty());
}

TEST_F(SupportingDocsTest, CounterLimitsAndNamesHoldingSemicolons) {
    struct Case {
        std::string counter;  // "" : no counter file
        std::vector<std::string> present;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"123456789", {}, "007_F_00001_a_b.pdf"},
        {"", {"007_F_00001_x"}, "007_F_00002_a_b.pdf"},
        {"99999", {"007_F_99999_x"}, "007_F_00001_a_b.pdf"},  // five digits: search from 1
        {"abc", {}, "007_F_00001_a_b.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        std::filesystem::remove_all(docs());
        std::filesystem::create_directories(docs());
        if (!c.counter.empty()) writeBytes(docs() / "007_F_Control.num", c.counter);
        for (const std::string& f : c.present)
            writeBytes(docs() / f, "x");
        CLJUSTIFICANTES j(nullptr, "F", 4);
        dialogs_.answerFile(mine("a;b.pdf").string());
        j.NUEVO();
        EXPECT_EQ(j.files(), (std::vector<std::string>{c.expected}));
    }
}

TEST_F(SupportingDocsTest, ACounterThatCannotBeWrittenKeepsItsRunningNumber) {
    writeBytes(docs() / "007_F_Control.num", "40");
    writeBytes(docs() / "007_F_00040_x.pdf", "x");
    const std::filesystem::path after = root_ / "after";
    const std::filesystem::path document = mine("factura.pdf");
    // The disk fills up with the copy of the document, just before the counter is written.
    writeBytes(document, std::string(8192, 'x'));
    if (!dbf::testing::runOnSmallDisk(docs(), 64 * 1024, after, [&] {
            struct statvfs disk {};
            ::statvfs(docs().c_str(), &disk);
            const uint64_t free = uint64_t{disk.f_bavail} * disk.f_frsize;
            writeBytes(docs() / "relleno", std::string(free - 8192, 'r'));
            CLJUSTIFICANTES j(nullptr, "F", 4);
            dialogs_.answerFile(document.string());
            j.NUEVO();
        }))
        GTEST_SKIP() << "this machine cannot mount a small file system";
    EXPECT_EQ(readBytes(after / "007_F_00041_factura.pdf"), std::string(8192, 'x'));
    EXPECT_EQ(readBytes(after / "007_F_Control.num"), "40");
}

TEST_F(SupportingDocsTest, TheListInPiecesOfSixtyFourAndBack) {
    const std::string a = "007_F_00001_" + std::string(51, 'a') + " ";  // 64, a blank at the end
    const std::string b = "007_F_00002_b.txt";
    writeBytes(docs() / a, "x");
    writeBytes(docs() / b, "x");
    data::JTABLE& t = data::GSERVIDORES->N(42);
    for (const std::string& piece : {a, ";" + b}) {
        t.APPEND();
        t.put("TIPO", std::string("F"));
        t.put("NUMERO", 9);
        t.put("CLAVE", std::string("?"));
        t.put("TEXTO", piece);
    }
    t.COMMIT();
    CLJUSTIFICANTES j(nullptr, "F", 9);
    EXPECT_EQ(j.files(), (std::vector<std::string>{a, b}));
    j.GRABA(9);
    EXPECT_EQ(t.LASTREC(), 2);  // the same two records rewritten
    j.LEEDATOS(9);
    EXPECT_EQ(j.files(), (std::vector<std::string>{a, b}));
    CLJUSTIFICANTES zero(nullptr, "F", 0);
    EXPECT_TRUE(zero.files().empty());
}

TEST_F(SupportingDocsTest, MenuCommandsOpenAddAndDelete) {
    writeBytes(docs() / "007_F_00001_uno.pdf", "1");
    writeBytes(docs() / "007_F_00002_dos.pdf", "2");
    CLJUSTIFICANTES j(nullptr, "F", 5);
    EXPECT_EQ(j.MENUDESCRIPCION().len(), 1u);  // only the add item
    dialogs_.answerFile(mine("uno.pdf").string());
    j.NUEVO();
    dialogs_.answerFile(mine("dos.pdf").string());
    j.NUEVO();
    ASSERT_EQ(j.files().size(), 2u);
    const rt::Value menu = j.MENUDESCRIPCION();
    ASSERT_EQ(menu.len(), 4u);
    EXPECT_EQ(menu[1].asString(), "uno.pdf");
    EXPECT_EQ(menu[4][3].asString(), "dos.pdf");
    const size_t starts = dialogs_.calls("start").size();
    j.MENUEJECUTA(1502);  // open the second
    EXPECT_EQ(dialogs_.calls("start").size(), starts + 1);
    j.MENUEJECUTA(1500);  // not a command of this menu
    dialogs_.answerBox(gui::Button::No);
    j.MENUEJECUTA(1505);
    EXPECT_EQ(j.files().size(), 2u);
    dialogs_.answerBox(gui::Button::Yes);
    j.MENUEJECUTA(1505);  // delete the second
    ASSERT_EQ(j.files().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(docs() / "007_F_00004_dos.pdf"));
    // A file that cannot be deleted keeps its entry.
    const std::string stuck = j.files()[0];
    std::filesystem::remove(docs() / stuck);
    std::filesystem::create_directories(docs() / stuck / "inner");
    dialogs_.answerBox(gui::Button::Yes);
    j.MENUEJECUTA(1503);
    EXPECT_EQ(j.files(), (std::vector<std::string>{stuck}));
}

TEST_F(SupportingDocsTest, VanishedFilesLeaveTheListOnlyWhenTheFolderIsThere) {
    CLJUSTIFICANTES j(nullptr, "P", 3);
    for (const char* f : {"keep.pdf", "gone.pdf"}) {
        dialogs_.answerFile(mine(f).string());
        j.NUEVO();
    }
    j.GRABA(3);
    std::filesystem::remove(docs() / "007_P_00002_gone.pdf");
    j.LEEDATOS(3);
    EXPECT_EQ(j.files(), (std::vector<std::string>{"007_P_00001_keep.pdf"}));
    std::filesystem::rename(docs(), root_ / "elsewhere");  // the folder is not there
    j.LEEDATOS(3);
    EXPECT_EQ(j.files().size(), 2u);
    j.GRABA(3);
    j.GRABA(3);  // the list a save leaves is empty: every piece blank-deleted
    j.LEEDATOS(3);
    EXPECT_TRUE(j.files().empty());
}

}  // namespace
}  // namespace formats
