/*
 * Checks how a command line is split into tokens and read back by index. The line is process-wide
 * state: setCommandLine stores it, as one string or rebuilt from an argument array, and LEECOMANDO
 * and ALINEACOMANDOS then answer from the last one set, with the program path at index 0.
 */
#include "common/command_line.h"

#include <gtest/gtest.h>

namespace {

using Tokens = std::vector<std::string>;

struct TokenCase {
    const char* line;
    Tokens tokens;
};

TEST(CommandLine, TokenizesWithQuotesAndSingleBlanks) {
    // Blanks at both ends are dropped, and two blanks between plain words leave an empty token. A
    // closing quote ends its token even with no blank after it, and blanks that follow it add no
    // empty tokens. An unclosed quote runs to the end of the line.
    const TokenCase cases[] = {
        {"C:\\QUB\\bin\\Clientes.exe 12", {"C:\\QUB\\bin\\Clientes.exe", "12"}},
        {"\"C:\\Program Files\\QUB\\x.exe\" 12", {"\"C:\\Program Files\\QUB\\x.exe\"", "12"}},
        {"prog  12", {"prog", "", "12"}},
        {"prog \"a b\"c d", {"prog", "\"a b\"", "c", "d"}},
        {"prog \"sin cierre y mas", {"prog", "\"sin cierre y mas"}},
        {"  prog 12  ", {"prog", "12"}},
        {"prog \"a\"   b", {"prog", "\"a\"", "b"}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokenizeCommandLine(c.line), c.tokens) << c.line;
}

class LeeComando : public ::testing::Test {};

TEST_F(LeeComando, GivesArgumentsAfterTheProgramPath) {
    setCommandLine("C:\\QUB\\bin\\Clientes.exe 3");
    EXPECT_EQ(LEECOMANDO(0), "C:\\QUB\\bin\\Clientes.exe");
    EXPECT_EQ(LEECOMANDO(1), "3");
    EXPECT_EQ(LEECOMANDO(2), "");

    setCommandLine("prog  3");
    // An argument left empty by a double blank reads the same as one past the end.
    EXPECT_EQ(LEECOMANDO(1), "");
    EXPECT_EQ(LEECOMANDO(2), "3");
}

TEST_F(LeeComando, RebuildsTheLineFromArgumentsJoinedByBlanks) {
    // "Año" arrives as UTF-8 and is read as CP1252.
    const char* argv[] = {"/opt/qub/bin/clientes", "\"dos palabras\"", "A\xC3\xB1o"};
    setCommandLine(3, argv);
    EXPECT_EQ(ALINEACOMANDOS(), (Tokens{"/opt/qub/bin/clientes", "\"dos palabras\"", "A\xF1o"}));
}

TEST_F(LeeComando, AProgramPathWithABlankStaysOneToken) {
    const char* argv[] = {"/tmp/dir with space/bin/clientes", "7", "dos palabras"};
    setCommandLine(3, argv);
    EXPECT_EQ(LEECOMANDO(0), "\"/tmp/dir with space/bin/clientes\"");
    EXPECT_EQ(LEECOMANDO(1), "7");
    EXPECT_EQ(LEECOMANDO(2), "\"dos palabras\"");
}

}  // namespace
