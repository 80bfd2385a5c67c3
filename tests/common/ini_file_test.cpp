/*
 * Exercises an INI reader and writer that holds a file as ordered blocks of key and value pairs.
 * Constructing the object reads the file, lookups and changes work on the blocks in memory, and
 * GRABAFICHERO writes them all back. The tests pin down the loose points of the format: blanks,
 * repeated keys, empty values and pairs ahead of any header. The last one checks that a failed
 * save leaves the old file intact.
 */
#include "common/ini_file.h"

#include <gtest/gtest.h>

#include "platform/os/paths.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/platform/os/os_test_support.h"

namespace {

class IniFile : public ::testing::Test {
  protected:
    std::string file(const std::string& bytes) {
        scratch.write("conf.ini", bytes);
        // The file was written as conf.ini, so opening it under this name also requires a lookup
        // that ignores case.
        return scratch.windows() + "CONF.INI";
    }
    ostest::ScratchFolder scratch;
};

TEST_F(IniFile, ReadsBlocksAndPairs) {
    // The first header is recognised despite the blanks around it, and the final pair despite
    // having no line end.
    CLINI ini(
        file("  [General]  \r\n"
             "Clave = valor \r\n"
             "\r\n"
             "sin igual\r\n"
             "Vacia=\r\n"
             "Url=a=b\r\n"
             "Clave =otro\r\n"
             "[Otro]\r\n"
             "clave=minusculas"));
    struct Case {
        const char* block;
        const char* key;
        const char* value;
    } cases[] = {
        {"General", "Clave ", "otro"},  // later value, pair not trimmed inside
        {"General", "Clave", ""},       // keys compare exactly
        {"General", "Vacia", ""},       // empty values are never stored
        {"General", "Url", "a=b"},      // split at the first "="
        {"Otro", "clave", "minusculas"}, {"Nada", "clave", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.LEECLAVE(c.block, c.key), c.value) << c.key;
    CLINI_BLOQUE* general = ini.DAMEBLOQUE("General");
    ASSERT_NE(general, nullptr);
    // Positions count from 1, which leaves 0 free to mean that the key is absent.
    EXPECT_EQ(general->POSCLAVE("Clave "), 1u);  // kept in its first place
    EXPECT_EQ(general->POSCLAVE("Vacia"), 0u);
    EXPECT_EQ(ini.DAMEBLOQUE("Nada"), nullptr);  // a lookup creates nothing
}

TEST_F(IniFile, BlockLookupFollowsTheOrdinaryTextComparison) {
    CLINI ini(scratch.windows() + "nuevo.ini");
    CLINI_BLOQUE& longer = ini.CREABLOQUE("Impresora2");
    // A new block is made although the lookup would accept "Impresora2" for this name. The
    // reference taken before it must stay valid, so adding a block may not move the earlier ones.
    CLINI_BLOQUE& exact = ini.CREABLOQUE("Impresora");
    // A block matches when its name begins with the text sought, and the first match wins.
    // "Impresora" thus finds "Impresora2", the empty text finds the first block, and "Impresora "
    // with its blank begins neither name.
    EXPECT_EQ(ini.DAMEBLOQUE("Impresora"), &longer);
    EXPECT_EQ(ini.DAMEBLOQUE(""), &longer);
    EXPECT_EQ(ini.DAMEBLOQUE("Impresora "), nullptr);
    EXPECT_NE(&exact, &longer);
}

TEST_F(IniFile, PonvalorReplacesAppendsAndRemoves) {
    CLINI_BLOQUE block;
    block.PONNOMBRE("B");
    block.PONVALOR("a", "1");
    block.PONVALOR("b", "2");
    block.PONVALOR("a", "3");
    EXPECT_EQ(block.TEXTO(), "[B]\r\na=3\r\nb=2\r\n");
    // A value of blanks counts as empty and removes the pair, while an empty value for the unknown
    // key "z" adds nothing.
    block.PONVALOR("a", "  ");
    block.PONVALOR("z", "");
    EXPECT_EQ(block.TEXTO(), "[B]\r\nb=2\r\n");
    EXPECT_EQ(block.DAMEVALOR("a"), "");
}

TEST_F(IniFile, WritingThenReadingGivesTheSameBlocks) {
    std::string name = scratch.windows() + "salida.ini";
    {
        // The file does not exist yet; that gives an object without blocks, not an error.
        CLINI ini(name);
        CLINI_BLOQUE& a = ini.CREABLOQUE("A");
        a.PONVALOR("uno", "1");
        a.PONVALOR("dos", "Cami\xF3n");
        // A block without pairs still gets its header line, which is how it survives being read
        // back.
        ini.CREABLOQUE("Vacio");
        ini.CREABLOQUE("C").PONVALOR("x", "y");
        EXPECT_TRUE(ini.GRABAFICHERO());
    }
    EXPECT_EQ(scratch.read("salida.ini"),
              "[A]\r\nuno=1\r\ndos=Cami\xF3n\r\n[Vacio]\r\n[C]\r\nx=y\r\n");
    CLINI again(name);
    EXPECT_EQ(again.LEECLAVE("A", "dos"), "Cami\xF3n");
    EXPECT_NE(again.DAMEBLOQUE("Vacio"), nullptr);
    EXPECT_EQ(again.LEECLAVE("C", "x"), "y");
    EXPECT_FALSE(CLINI(scratch.windows() + "no\\existe.ini").GRABAFICHERO());
}

TEST_F(IniFile, PairsBeforeTheFirstHeaderSurviveARewrite) {
    std::string name = file("suelta=1\r\n[A]\r\nb=2\r\n");
    CLINI ini(name);
    // Pairs ahead of any header belong to a block with an empty name, which is written back
    // without a "[]" line.
    EXPECT_EQ(ini.LEECLAVE("", "suelta"), "1");
    EXPECT_TRUE(ini.GRABAFICHERO());
    EXPECT_EQ(scratch.read("conf.ini"), "suelta=1\r\n[A]\r\nb=2\r\n");
}

// On a real disk too small for what the blocks have grown to, the rewrite fails and the file
// keeps what it held, with nothing left beside it.
TEST_F(IniFile, AFullDiskLeavesTheFileAsItWas) {
    const std::filesystem::path disk = scratch.path() / "disco";
    const std::filesystem::path after = scratch.path() / "despues";
    const std::filesystem::path answer = scratch.path() / "respuesta";
    std::filesystem::create_directories(disk);
    const std::string old = "[A]\r\nb=2\r\n";
    ostest::ScratchFolder::writeTo(disk / "conf.ini", old);
    if (!dbf::testing::runOnSmallDisk(disk, 64 * 1024, after, [&] {
            CLINI ini(os::toWindows(disk / "conf.ini"));
            CLINI_BLOQUE& block = ini.CREABLOQUE("Largo");
            for (int k = 0; k < 5000; ++k)
                block.PONVALOR("clave" + std::to_string(k), std::string(20, 'v'));
            // The outcome goes to a file outside the small disk, where there is still room to
            // write it.
            ostest::ScratchFolder::writeTo(answer, ini.GRABAFICHERO() ? "grabado" : "no");
        }))
        GTEST_SKIP() << "this machine cannot mount a small file system";
    EXPECT_EQ(ostest::ScratchFolder::readFrom(answer), "no");
    EXPECT_EQ(ostest::ScratchFolder::readFrom(after / "conf.ini"), old);
    EXPECT_EQ(ostest::namesIn(after), std::vector<std::string>{"conf.ini"});
}

}  // namespace
