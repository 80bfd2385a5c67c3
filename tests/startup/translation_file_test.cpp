/*
 * Pins down how translation text turns into lookups, one layer at a time: trd::parseLine
 * classifies and decodes a single line, CLLL_BLOQUE stores the entries of one section, and
 * CLLL_BASE reads whole files into sections. The bool passed along with entries and files selects
 * the mode: true adds what is new, false overlays and changes only what already exists. Each test
 * builds its own object, so the order of the calls inside a test is what matters, above all where
 * two files are read into one base.
 */
#include "startup/translation_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/startup/trd_test_folder.h"
#include "tests/support/byte_files.h"
#include "tests/support/test_names.h"

namespace startup {
namespace {

// All three results are compared for every line, so an ignored line must also leave name and value
// empty.
struct LineCase {
    const char* line;
    trd::Line::Kind kind;
    const char* name;
    const char* value;
};

class ParseLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ParseLineTest, ClassifiesLine) {
    const LineCase& c = GetParam();
    const trd::Line line = trd::parseLine(c.line);
    EXPECT_EQ(line.kind, c.kind) << c.line;
    EXPECT_EQ(line.name, c.name) << c.line;
    EXPECT_EQ(line.value, c.value) << c.line;
}

using K = trd::Line::Kind;
// The last '#' starts the comment: "a#b" gives "a", but "a#b # note" gives "a#b". The order of
// decoding shows in the %p cases: "%pn" ends as the two characters "%n", while "%p-" first becomes
// "%-" and then "#". Unknown codes such as %1 stay as written. Names lose their blanks and are
// uppercased; values keep leading blanks and lose trailing ones. A section drops its last
// character whatever it is, hence "[FORM" gives "FOR".
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseLineTest,
    ::testing::Values(
        LineCase{"", K::Ignored, "", ""}, LineCase{"   ", K::Ignored, "", ""},
        LineCase{"# KEY=v", K::Ignored, "", ""}, LineCase{"  #[COMUN]", K::Ignored, "", ""},
        LineCase{"no equals sign", K::Ignored, "", ""},
        LineCase{"   # only a comment", K::Ignored, "", ""},
        LineCase{"KEY=a#b", K::Entry, "KEY", "a"}, LineCase{"KEY=a%-b", K::Entry, "KEY", "a#b"},
        LineCase{"KEY=a#b # note", K::Entry, "KEY", "a#b"},
        LineCase{"KEY=x   # trailing comment", K::Entry, "KEY", "x"},
        LineCase{"KEY=%p", K::Entry, "KEY", "%"}, LineCase{"KEY=%pn", K::Entry, "KEY", "%n"},
        LineCase{"KEY=%pt", K::Entry, "KEY", "%t"}, LineCase{"KEY=%pb", K::Entry, "KEY", "%b"},
        LineCase{"KEY=%pp", K::Entry, "KEY", "%p"}, LineCase{"KEY=%p-", K::Entry, "KEY", "#"},
        LineCase{"KEY=%p:", K::Entry, "KEY", "="},
        LineCase{"KEY=a%nb%tc%bd%:e", K::Entry, "KEY", "a\r\nb\tc d=e"},
        LineCase{"KEY=%1 y %2 %x", K::Entry, "KEY", "%1 y %2 %x"},
        LineCase{"Clave Larga=v", K::Entry, "CLAVELARGA", "v"},
        LineCase{"cla\tve =v", K::Entry, "CLAVE", "v"},
        LineCase{"+Ayuda=x", K::Entry, "+AYUDA", "x"},
        LineCase{"NUEVO= Nuevo", K::Entry, "NUEVO", " Nuevo"},
        LineCase{"  KEY=v  ", K::Entry, "KEY", "v"}, LineCase{"KEY=a=b", K::Entry, "KEY", "a=b"},
        LineCase{"a\xf1o=x", K::Entry, "A\xd1O", "x"},  // CP1252 n with tilde
        LineCase{"KEY=", K::Entry, "KEY", ""}, LineCase{"[Form]", K::Section, "FORM", ""},
        LineCase{"[ form ]", K::Section, "FORM", ""}, LineCase{"[FORM", K::Section, "FOR", ""},
        LineCase{"[A] # note", K::Section, "A", ""}, LineCase{"[", K::Section, "", ""}),
    [](const auto& info) { return testnames::caseName(info.index, info.param.line); });

TEST(TranslationSection, EntriesFollowTheStoreRules) {
    CLLL_BLOQUE s;
    s.PONVALOR("KEY", "x", true);
    for (const char* blank : {"", " ", "\r\n", "\t "})
        s.PONVALOR("KEY", blank, true);
    EXPECT_EQ(s.V("KEY"), "x") << "a blank value never clears a text";

    // A leading '+' appends to the text under the name without the '+', and the blank at the start
    // of the value is kept as the separator.
    s.PONVALOR("+KEY", " y", true);
    EXPECT_EQ(s.V("KEY"), "x y");
    // With nothing to append to, the '+' entry creates the key.
    s.PONVALOR("+NEW", "z", true);
    EXPECT_EQ(s.V("NEW"), "z");
    s.PONVALOR("KEY", "later", true);
    EXPECT_EQ(s.V("KEY"), "later");
    // The store does not fold case itself; entries read from a file match because parseLine has
    // already uppercased their names.
    EXPECT_EQ(s.V("key"), "") << "keys compare case-sensitively";
    EXPECT_EQ(s.V("ABSENT"), "");
}

TEST(TranslationSection, OverlayModeOnlyTouchesExistingKeys) {
    CLLL_BLOQUE s;
    s.PONVALOR("KEY", "x", true);
    s.PONVALOR("OTHER", "o", false);
    s.PONVALOR("+ANOTHER", "a", false);
    // Replacing comes first and appending second: "x" becomes "y", then "yz".
    s.PONVALOR("KEY", "y", false);
    s.PONVALOR("+KEY", "z", false);
    EXPECT_EQ(s.V("KEY"), "yz");
    EXPECT_EQ(s.V("OTHER"), "");
    EXPECT_EQ(s.V("ANOTHER"), "");
    // V also returns an empty string for an absent key, so only the count proves that no empty
    // entries were created.
    EXPECT_EQ(s.LISTACLAVESVALORES().size(), 1u);
}

TEST(TranslationSection, KeysKeepTheOrderOfFirstAddition) {
    CLLL_BLOQUE s;
    s.PONNOMBRE("COMUN");
    s.PONVALOR("A", "1", true);
    s.PONVALOR("B", "2", true);
    // A repeated key takes the new value but keeps its first position, so A stays ahead of B in
    // both the list and the written text.
    s.PONVALOR("A", "3", true);
    const std::vector<std::pair<std::string, std::string>> expected = {{"A", "3"}, {"B", "2"}};
    EXPECT_EQ(s.LISTACLAVESVALORES(), expected);
    EXPECT_EQ(s.TEXTO(), "[COMUN]\r\nA=3\r\nB=2\r\n");
}

class TranslationFolder : public TrdFolderTest {};

TEST_F(TranslationFolder, ReadsSectionsEntriesAndAppends) {
    const std::string file = write(
        "trad.trd", {"[COMUN]", "ACEPTAR=Aceptar", "AYUDA=Primera l\xednea%n",
                     "+AYUDA=Segunda l\xednea", "", "[FORM]", "NUEVA_HOJA=Nueva hoja %1   # hoja"});
    CLLL_BASE base;
    base._LEEFICHERO(file, true);
    // Stops the test here if the section is absent, since the next lines dereference the pointer.
    ASSERT_NE(base._DAMEBLOQUE("COMUN"), nullptr);
    // The line break decoded from the final %n survives at the end of the value, so the appended
    // text starts on a new line.
    EXPECT_EQ(base._DAMEBLOQUE("COMUN")->V("AYUDA"), "Primera l\xednea\r\nSegunda l\xednea");
    EXPECT_EQ(base._DAMEBLOQUE("COMUN")->V("ACEPTAR"), "Aceptar");
    EXPECT_EQ(base._DAMEBLOQUE("FORM")->V("NUEVA_HOJA"), "Nueva hoja %1");
    EXPECT_EQ(base._DAMEBLOQUE("comun"), nullptr);
}

TEST_F(TranslationFolder, EntriesOutsideAKnownSectionAreSkipped) {
    // EARLY comes before any section header and is dropped; "[facturas]" is uppercased when parsed
    // and so continues FACTURAS.
    const std::string first = write("a.trd", {"EARLY=x", "[FACTURAS]", "A=1", "[facturas]", "B=2"});
    const std::string second = write("b.trd", {"LEAKED=y", "[NUEVA]", "C=3", "[FACTURAS]", "A=9"});
    CLLL_BASE base;
    base._LEEFICHERO(first, true);
    ASSERT_EQ(base.LIBLOQUES().size(), 1u) << "a section met again is merged";
    EXPECT_EQ(base._DAMEBLOQUE("FACTURAS")->V("B"), "2");
    EXPECT_EQ(base._DAMEBLOQUE("FACTURAS")->V("EARLY"), "");

    base._LEEFICHERO(second, false);
    EXPECT_EQ(base._DAMEBLOQUE("FACTURAS")->V("LEAKED"), "")
        << "every file starts without a current section";
    EXPECT_EQ(base._DAMEBLOQUE("NUEVA"), nullptr) << "overlay mode creates no section";
    EXPECT_EQ(base._DAMEBLOQUE("FACTURAS")->V("C"), "") << "entries of an unknown section";
    // A known header after an unknown one makes entries count again, so A goes from "1" to "9".
    EXPECT_EQ(base._DAMEBLOQUE("FACTURAS")->V("A"), "9");
}

TEST_F(TranslationFolder, MissingFileAddsNothing) {
    CLLL_BASE base;
    base._LEEFICHERO(path("absent.trd"), true);
    EXPECT_TRUE(base.LIBLOQUES().empty());
}

TEST_F(TranslationFolder, LinesEndWithCrLf) {
    const std::string file = path("lineas.trd");
    // Written as raw bytes to control each line ending, including the missing one at the end of
    // the file.
    testsupport::writeBytes(file, "[A]\r\nK=v\nw\r\nL=last line without end");
    CLLL_BASE base;
    base._LEEFICHERO(file, true);
    EXPECT_EQ(base._DAMEBLOQUE("A")->V("K"), "v\nw") << "a bare LF is part of the line";
    EXPECT_EQ(base._DAMEBLOQUE("A")->V("L"), "last line without end");
}

}  // namespace
}  // namespace startup
