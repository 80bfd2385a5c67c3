/*
 * Checks the helpers that take a path apart, make a file name safe and ask before a file is
 * replaced. LSOBREESCRIBIR looks at the disk and may open a question box, so its tests need a
 * scratch folder, scripted answers and a translator for the question.
 */
#include "common/file_names.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fake_translator.h"
#include "platform/gui/dialog_service.h"
#include "tests/platform/os/os_test_support.h"

namespace {

using ostest::ScratchFolder;

TEST(FileNames, FilepathKeepsTheLastBackslash) {
    EXPECT_EQ(FILEPATH("C:\\QUB\\Comun\\Param.dbf"), "C:\\QUB\\Comun\\");
    EXPECT_EQ(FILEPATH("Param.dbf"), "");
    EXPECT_EQ(FILEPATH("C:\\"), "C:\\");
}

TEST(FileNames, CnomficheroTakesTheNamePart) {
    // The name starts after the last backslash or the drive colon. Only the text from the last dot
    // on counts as the extension, so copia.2024.zip becomes copia.2024.
    struct Case {
        const char* path;
        bool ext;
        const char* name;
    } cases[] = {
        {"C:\\QUB\\Comun\\Param.dbf", true, "Param.dbf"},
        {"C:\\QUB\\Comun\\Param.dbf", false, "Param"},
        {"C:Datos.log", true, "Datos.log"},
        {"copia.2024.zip", false, "copia.2024"},
        {"C:\\QUB\\sin extension", false, "sin extension"},
        {"C:\\QUB\\", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CNOMFICHERO(c.path, c.ext), c.name) << c.path;
}

TEST(FileNames, BiennomficheroMakesTheNameSafeAndKeepsTheExtension) {
    // Outer blanks go, the last dot stays, and other dots and marks turn into one underscore each
    // without merging: "(copia).v2" becomes "_copia__v2".
    struct Case {
        const char* name;
        const char* safe;
    } cases[] = {
        {"  Factura 1-2 (copia).v2.PDF  ", "Factura 1_2 _copia__v2.PDF"},
        {"a/b\\c:d*e?f\"g", "a_b_c_d_e_f_g"},
        {"Cami\xF3n \xBFqu\xE9\xB7x'y", "Cami\xF3n _qu\xE9_x_y"},
        {"tab\there\xFF", "tab_here_"},
        {"sin punto", "sin punto"},
        {"[a]{b};c,d+e&f$g@h#i|j.txt", "_a__b__c_d_e_f_g_h_i_j.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BIENNOMFICHERO(c.name), c.safe) << c.name;
}

class Sobreescribir : public ::testing::Test {
  protected:
    void SetUp() override {
        common::installTranslator(&translator);  // each test starts without it
        translator.set("FICHEROS", "SOBREESCRIBIR", "\xBFSobreescribir %1?");
    }
    gui::ScriptedDialogs answers;
    FakeTranslator translator;
    ScratchFolder scratch;
};

TEST_F(Sobreescribir, AsksOnlyForAnExistingFile) {
    // The name on disk is in upper case and the calls below use mixed case, so the file is found
    // only if case is ignored.
    std::ofstream(scratch.native() / "INFORME.TXT") << "x";
    EXPECT_TRUE(LSOBREESCRIBIR(scratch.windows() + "nuevo.txt"));
    EXPECT_TRUE(answers.calls().empty());

    answers.answerBox(gui::Button::No);
    EXPECT_FALSE(LSOBREESCRIBIR(scratch.windows() + "Informe.txt"));
    // The question shows the name as the caller wrote it, without folder or extension.
    EXPECT_EQ(answers.texts("box"), std::vector<std::string>{"\xBFSobreescribir Informe?"});
    EXPECT_EQ(answers.calls().at(0).box, gui::BoxKind::Question);
    answers.answerBox(gui::Button::Yes);
    EXPECT_TRUE(LSOBREESCRIBIR(scratch.windows() + "Informe.txt"));
}

}  // namespace
