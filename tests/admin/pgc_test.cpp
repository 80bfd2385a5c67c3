// Plan definitions: the pgc.ini line rules, the stored adaptation, the rules text, the
// conversion list, and the plans of an installation with their titles and choices.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "admin/pgc.h"
#include "tests/admin/pgc_test_support.h"
#include "tests/support/file_permissions.h"

namespace admin::testing {
namespace {

// Checks how a plan definition is built up and then used. Ini lines become named blocks of keys
// and values, a stored adaptation adds accounts and equivalences to them, and the rules text of
// the conversion block becomes pairs of source and target that turn old account codes into new
// ones. The first tests feed these steps with literal text, while the PlanTest ones write plans
// below root_ and answer the dialogs from a script. The conversion tests set GDIGITOSCUENTA to 7
// beforehand, since that global decides the length of a completed code.
std::string valueOf(const Blocks& blocks, const std::string& block, const std::string& key) {
    for (const auto& b : blocks)
        if (b->NOMBRE == block) return b->V(key);
    // Tells a missing block from a missing key, for which V gives an empty string.
    return "<no block>";
}
// Keeps the order of the blocks, so a test can check the sequence in which they were created.
std::vector<std::string> blockNames(const Blocks& blocks) {
    std::vector<std::string> names;
    for (const auto& b : blocks)
        names.push_back(b->NOMBRE);
    return names;
}

// Ini lines and the value one key must end with; an empty value means that the key was never
// stored.
struct LineCase {
    std::vector<std::string> lines;
    std::string block, key, value;
};

class PgcLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(PgcLines, GiveTheValue) {
    Blocks blocks;
    applyPgcLines(blocks, GetParam().lines, false);
    EXPECT_EQ(valueOf(blocks, GetParam().block, GetParam().key), GetParam().value);
}

// Each row isolates one rule. The escapes %n, %t, %b and %- give a line break, a tab, a blank and
// a #, which needs one because a bare # starts a comment. Blanks and tabs inside a key are removed
// and its letters upper-cased. A leading + appends to the value held, or creates the key.
// Otherwise a later value replaces the earlier one, unless it is empty, which changes nothing.
// Lines before the first block are dropped, and a block named again in another case is continued.
INSTANTIATE_TEST_SUITE_P(
    Cases, PgcLines,
    ::testing::Values(
        // Leading blanks of a value stay; "%p" is undone after "%n", so "%pn" is a literal.
        LineCase{{"[X]", "KEY = a%pb"}, "X", "KEY", " a%b"},
        LineCase{{"[X]", "A=%pn"}, "X", "A", "%n"},
        LineCase{{"[X]", "A=1%n2%t3%b4%-5"}, "X", "A", "1\r\n2\t3 4#5"},
        LineCase{{"[X]", "TITULO=Plan", "+TITULO=bis"}, "X", "TITULO", "Planbis"},
        LineCase{{"[X]", "+NEW=only"}, "X", "NEW", "only"},
        // No "%:" escape here, and a second "=" belongs to the value.
        LineCase{{"[X]", "A=1=2%:3"}, "X", "A", "1=2%:3"},
        LineCase{{"[X]", "A=x # note"}, "X", "A", "x"},
        LineCase{{"[X]", "  k e\tY  =v  "}, "X", "KEY", "v"},
        LineCase{{"[X]", "A=v", "A="}, "X", "A", "v"},
        LineCase{{"[X]", "A=v", "A=w"}, "X", "A", "w"}, LineCase{{"[ x ]", "A=v"}, "X", "A", "v"},
        // The last character of a block line goes whatever it is.
        LineCase{{"[GENERAL", "A=v"}, "GENERA", "A", "v"},
        LineCase{{"A=before", "[X]"}, "X", "A", ""},
        LineCase{{"[X]", "# A=comment", "novalue"}, "X", "A", ""},
        LineCase{{"[X]", "A=\x80\xE1\xFF"}, "X", "A", "\x80\xE1\xFF"},
        LineCase{{"[X]", "A=1", "[Y]", "B=2", "[x]", "C=3"}, "X", "C", "3"}));

// With the last argument true, reading ends at the first block of another name after GENERAL. The
// second GENERAL line therefore still adds MAS, while GRUPOS is not even created. A block is
// available in this mode only if it stands before GENERAL.
TEST(PgcLinesGeneralOnly, ReadBlocksBeforeGeneralThenStopAfterIt) {
    Blocks blocks;
    applyPgcLines(
        blocks,
        {"[CONVERSION]", "P=1,2", "[GENERAL]", "TITULO=T", "[GENERAL]", "MAS=m", "[GRUPOS]", "1=x"},
        true);
    EXPECT_EQ(blockNames(blocks), (std::vector<std::string>{"CONVERSION", "GENERAL"}));
    EXPECT_EQ(valueOf(blocks, "CONVERSION", "P"), "1,2");
    EXPECT_EQ(valueOf(blocks, "GENERAL", "MAS"), "m");
}

// The block already holds accounts when the lines arrive. They must update it, not open a second
// one: 4300000 changes its text in place and 5700000 is added behind it.
TEST(PgcLinesCuentas, ReopenTheAccountsBlockAnyCase) {
    Blocks blocks;
    blocks.push_back(std::make_unique<startup::CLLL_BLOQUE>());
    blocks.back()->PONNOMBRE("CUENTAS");
    blocks.back()->PONVALOR("4300000", "Clientes", true);
    applyPgcLines(blocks, {"[cuentas]", "4300000=Clientes nuevos", "5700000=Caja"}, false);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0]->LISTACLAVESVALORES(),
              (TextPairs{{"4300000", "Clientes nuevos"}, {"5700000", "Caja"}}));
}

// A stored adaptation and the two lists expected from it: accounts from the part marked C,
// equivalences from the part marked E.
struct AdaptationCase {
    std::string value;
    std::string accounts, equivalences;
};
class AdaptationRead : public ::testing::TestWithParam<AdaptationCase> {};
TEST_P(AdaptationRead, SplitsTheLists) {
    const Adaptation a = readAdaptation(GetParam().value);
    EXPECT_EQ(a.accounts, GetParam().accounts);
    EXPECT_EQ(a.equivalences, GetParam().equivalences);
}
// The separator byte must occur somewhere, or nothing is read, as CX shows; the last part needs
// none after it. When a letter is repeated the later part wins, and parts with other letters are
// skipped. The literals are split so that the hex escape does not swallow the C or E that follows.
INSTANTIATE_TEST_SUITE_P(Cases, AdaptationRead,
                         ::testing::Values(AdaptationCase{"C430,Clientes\xB7"
                                                          "E",
                                                          "430,Clientes", ""},
                                           AdaptationCase{"CX", "", ""},
                                           AdaptationCase{"C\xB7"
                                                          "E47,4709",
                                                          "", "47,4709"},
                                           AdaptationCase{"C1,a\xB7"
                                                          "C2,b\xB7"
                                                          "Zq\xB7"
                                                          "E3,c",
                                                          "2,b", "3,c"},
                                           AdaptationCase{"no dot at all", "", ""}));

// Commas and semicolons inside a text become hyphens because they separate fields and rows in the
// stored form. A row with either half blank is dropped, so 48 with no target is not written,
// although the rules text of a plan does accept an empty target.
TEST(AdaptationWrite, DropsHalfRowsCleansTextsAndTheLastSemicolon) {
    EXPECT_EQ(writeAdaptation({{"430", "Clientes, varios; otros"}, {"  ", "x"}, {"431", " "}},
                              {{"47", "4709"}, {"48", ""}, {"49", "4900"}}),
              "C430,Clientes- varios- otros\xB7"
              "E47,4709;49,4900");
    EXPECT_EQ(writeAdaptation({}, {}),
              "C\xB7"
              "E");
}

TEST(Rules, LaterRuleForTheSameSourceReplacesTheEarlierInItsPlace) {
    CLPGC pgc;
    EXPECT_EQ(pgc._LISTAEQUIVALENCIAS("43,44;43,45"), (TextPairs{{"43", "45"}}));
    // Empty items are skipped, an item without a comma gets an empty target, and blanks around the
    // comma are kept. The surviving rule for 43 stands last, where 43,46 was, so the earlier pair
    // is removed and not overwritten.
    EXPECT_EQ(pgc._LISTAEQUIVALENCIAS("43,44;;47;5 , 6;43,46"),
              (TextPairs{{"47", ""}, {"5 ", " 6"}, {"43", "46"}}));
    EXPECT_TRUE(pgc._LISTAEQUIVALENCIAS("").empty());
}

// Rules text, one account and its converted code after completion to seven digits.
struct ConversionCase {
    std::string rules;
    std::string account;
    std::string expected;  // "" when no rule matches
};
class ConversionList : public ::testing::TestWithParam<ConversionCase> {};
TEST_P(ConversionList, TakesTheLongestSourceAndFillsShortTargets) {
    GDIGITOSCUENTA = 7;
    CLPGC pgc;
    Blocks blocks;
    const TextPairs rules = pgc._LISTAEQUIVALENCIAS(GetParam().rules);
    const TextPairs list = pgc._CONVIERTECUENTAS({GetParam().account}, rules);
    if (GetParam().expected.empty()) {
        // An account without a rule is left out of the list altogether; it is not paired with
        // itself.
        EXPECT_TRUE(list.empty());
        return;
    }
    ASSERT_EQ(list.size(), 1u);
    // The list holds the completed source code. The target is completed here as well, so the check
    // concerns the final code and not the length at which the list stores it.
    EXPECT_EQ(list[0].first, XCUENTA(GetParam().account));
    EXPECT_EQ(XCUENTA(list[0].second), GetParam().expected);
}
// In the first two rows 4301234 takes 430 and becomes 5701234, while 4311234 only matches 43 and
// becomes 4411234. An empty source, as in the rule with only a target of 9, matches nothing,
// though it is a prefix of any code. The account 43 is completed to 4300000 before its rule
// applies, giving 4400000.
INSTANTIATE_TEST_SUITE_P(Cases, ConversionList,
                         ::testing::Values(ConversionCase{"43,44;430,57", "4301234", "5701234"},
                                           ConversionCase{"43,44;430,57", "4311234", "4411234"},
                                           ConversionCase{"4,600", "4112345", "6002345"},
                                           ConversionCase{"43,44;43,45", "4300001", "4500001"},
                                           ConversionCase{"43,44", "5720001", ""},
                                           ConversionCase{",9", "5720001", ""},
                                           ConversionCase{"43,44", "43", "4400000"},
                                           ConversionCase{"4,6;43,70", "4300001", "7000001"}));

// An empty target is still a match, so the pair stays in the list, unlike an account that no rule
// covers.
TEST(ConversionListPending, EmptyTargetGoesToThePendingAccount) {
    GDIGITOSCUENTA = 7;
    CLPGC pgc;
    // No plan held: the pending account is empty.
    EXPECT_EQ(pgc._CONVIERTECUENTAS({"4700001"}, {{"47", ""}}), (TextPairs{{"4700001", ""}}));
}

TEST(ConvertOne, OnlyCompletesWhatTheListLacks) {
    GDIGITOSCUENTA = 7;
    CLPGC pgc;
    // The list is set directly, without a plan. Its repeated source shows that the first pair
    // found is the one used.
    pgc.setConversion({{"4300001", "5700001"}, {"4300001", "9999999"}});
    EXPECT_EQ(pgc._CCAMBIAUNA("4300001"), "5700001");
    // The eighth digit is cut before the lookup, so this is 4300001 again. A code the list lacks,
    // such as 431, is only filled with zeros, and an empty one stays empty instead of becoming a
    // row of zeros.
    EXPECT_EQ(pgc._CCAMBIAUNA("43000010"), "5700001");
    EXPECT_EQ(pgc._CCAMBIAUNA("431"), "4310000");
    EXPECT_EQ(pgc._CCAMBIAUNA(""), "");
}

// ---- The plans of an installation ----

TEST_F(PlanTest, ListsPlanFoldersWhateverTheirCase) {
    writeDemoPlans();
    // The upper-case start of this folder name sorts before the lower-case ones in byte order,
    // which is why it heads the list. The test puts no pgc.ini in it, so the folder alone is
    // enough to be listed.
    fs::create_directories(root_ / "modelos" / "estandar" / "pgcs" / "PGCpymes");
    std::ofstream(root_ / "modelos" / "estandar" / "pgcs" / "pgc.txt") << "not a folder";
    CLPGC pgc;
    const std::vector<PlanRow> plans = pgc.ALEELISTA(true);
    ASSERT_EQ(plans.size(), 4u);
    // The listing's order (by name as stored), names upper-cased.
    EXPECT_EQ(plans[0].name, "PGCPYMES");
    EXPECT_EQ(plans[1].name, "PGC1990");
    EXPECT_TRUE(plans[1].path.ends_with("\\pgcs\\pgc1990\\pgc.ini"));
    // The argument true adds the row for no plan at the end, with an empty path.
    EXPECT_EQ(plans[3], (PlanRow{"SINPLAN", ""}));
}

TEST_F(PlanTest, TitlesOfPlansAndOfNoPlan) {
    writeDemoPlans();
    CLPGC pgc;
    // Blanks around the name and its case do not matter. An empty or unknown name gives the same
    // text as having no plan, with no error.
    EXPECT_EQ(pgc.TITULO(" pgc2007 "), "Plan General Contable 2007");
    EXPECT_EQ(pgc.TITULO("sinplan"), "SIN_PLAN_CONTABLE");
    EXPECT_EQ(pgc.TITULO(""), "SIN_PLAN_CONTABLE");
    EXPECT_EQ(pgc.TITULO("PGC1850"), "SIN_PLAN_CONTABLE");
    // A general-only reading stops after GENERAL but has read the accounts.
    pgc.TITULO("PGC2007");
    EXPECT_EQ(pgc.V("CONVERSION", "PGC1990"), "");
    EXPECT_EQ(pgc.V("CUENTAS", "5700000"), "Caja, euros");
}

TEST_F(PlanTest, FullReadingMergesTheStoredAdaptation) {
    writeDemoPlans();
    // Stored under the plan's name: two accounts, then one equivalence that competes with the
    // plan's own rule for 47.
    general_.values["PGC2007"] =
        "C4400000,Deudores diversos;6000000,Compras\xB7"
        "E47,4709";
    CLPGC pgc;
    ASSERT_TRUE(pgc._LEEPGC("PGC2007", false));
    EXPECT_EQ(pgc.V("CUENTAS", "4400000"), "Deudores diversos");
    EXPECT_EQ(pgc.V("CUENTAS", "6000000"), "Compras");
    // The equivalence goes to the end of the rules text. As the later rule for a source wins, 47
    // now leads to 4709 and no longer to the pending account.
    EXPECT_EQ(pgc.V("CONVERSION", "PGC1990"), "43,44;430,57;47,;4,600;47,4709");
    // The accounts list: completed codes, the last of equal ones ("572" is "5720000").
    const TextPairs accounts = pgc._LISTACUENTAS();
    EXPECT_EQ(accounts.back(), (TextPair{"6000000", "Compras"}));
    // Built with false, the object reads the same plan without its stored adaptation, so account
    // 6000000 is missing.
    CLPGC without(false);
    ASSERT_TRUE(without._LEEPGC("PGC2007", false));
    EXPECT_EQ(without.V("CUENTAS", "6000000"), "");
}

// With two source plans in the conversion block, the equivalences have no single entry to join, so
// A keeps its text.
TEST_F(PlanTest, EquivalencesAreNotMergedUnlessConversionHasOnePair) {
    fixtures::writePlan(root_, {.folder = "pgcdos",
                                .iniLines = {"[CONVERSION]", "A=1,2", "B=3,4"},
                                .accounts = {},
                                .explanations = {},
                                .withAccountTable = false});
    general_.values["PGCDOS"] =
        "C\xB7"
        "E5,6";
    CLPGC pgc;
    ASSERT_TRUE(pgc._LEEPGC("PGCDOS", false));
    EXPECT_EQ(pgc.V("CONVERSION", "A"), "1,2");
    // Without cuentas.dbf the plan's accounts are empty and nothing is shown.
    EXPECT_TRUE(pgc._LISTACUENTAS().empty());
    EXPECT_TRUE(dialogs_.calls("box").empty());
}

TEST_F(PlanTest, ReadOnlyDefinitionStillReads) {
    // Mode bits do not restrict a process with root's rights, so this guard is held for the whole
    // test.
    testsupport::PermissionsBindEveryone asAnyUser;
    writeDemoPlans();
    const fs::path ini = root_ / "modelos" / "estandar" / "pgcs" / "pgc2007" / "pgc.ini";
    ::chmod(ini.c_str(), 0444);
    CLPGC pgc;
    EXPECT_EQ(pgc.TITULO("PGC2007"), "Plan General Contable 2007");
}

TEST_F(PlanTest, PickListOfPlans) {
    CLPGC pgc;
    // With no plan folders there is nothing to offer: the result is empty and no dialog opens.
    EXPECT_FALSE(pgc.ELIGEUNO(nullptr));
    EXPECT_TRUE(dialogs_.calls("pick").empty());

    writeDemoPlans();
    // Answers count from 1, so 3 is the row for no plan, after the two demo plans.
    dialogs_.answerPick({3});
    EXPECT_EQ(pgc.ELIGEUNO(nullptr), (PlanRow{"SINPLAN", ""}));
    dialogs_.answerPick({2});
    EXPECT_EQ(pgc.ELIGEUNO(nullptr)->name, "PGC2007");
    // No answer is queued for this call, so it counts as cancelled and gives no plan.
    EXPECT_FALSE(pgc.ELIGEUNO(nullptr));
    const auto picks = dialogs_.calls("pick");
    ASSERT_EQ(picks.size(), 3u);
    EXPECT_EQ(picks[0].title, "ELIGE_PLAN_CONTABLE");
    EXPECT_EQ(picks[0].number, 3);
    EXPECT_EQ(pgc.menuItems(true),
              (std::vector<std::string>{"Plan General Contable 1990", "Plan General Contable 2007",
                                        "SIN_PLAN_CONTABLE"}));
}

// PGC2007 is the only demo plan with conversion rules, so there is nothing to ask. The choice
// carries both the target and the plan it converts from.
TEST_F(PlanTest, OnePlanThatConvertsIsChosenWithoutAList) {
    writeDemoPlans();
    CLPGC pgc;
    const std::optional<PlanChoice> choice = pgc.ELIGEUNOCONVERSION(nullptr);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->plan, "PGC2007");
    EXPECT_EQ(choice->source, "PGC1990");
    EXPECT_TRUE(dialogs_.calls("pick").empty());
    // The chosen plan stays loaded in full: GRUPOS is readable afterwards, which a general-only
    // reading would not ensure.
    EXPECT_EQ(pgc.V("GRUPOS", "4"), "Acreedores y deudores");
}

TEST_F(PlanTest, MiraPgcAsksOnlyForAMissingPlan) {
    writeDemoPlans();
    openCompany("PGC1990");
    CLPGC pgc;
    pgc.MIRAPGC(nullptr);
    EXPECT_TRUE(dialogs_.calls("box").empty());

    fs::remove_all(root_ / "modelos" / "estandar" / "pgcs" / "pgc1990");
    // With the pgc1990 folder gone, the first row is PGC2007.
    dialogs_.answerPick({1});
    pgc.MIRAPGC(nullptr);
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Information),
              (std::vector<std::string>{"PGC_SOLICITUD"}));
    // Read from the file by a separate object, to show that the answer was saved and not just held
    // in memory.
    startup::RPARAMETROS reread;
    reread.PATH = companyPath();
    reread.LEER();
    EXPECT_EQ(reread.PGC, "PGC2007");

    // An empty plan name also triggers the question. Cancelling it stores SINPLAN, so the company
    // does not stay without a value.
    startup::GPARAMETROS->PGC = "";
    pgc.MIRAPGC(nullptr);  // cancelled
    reread.LEER();
    EXPECT_EQ(reread.PGC, "SINPLAN");
}

}  // namespace
}  // namespace admin::testing
