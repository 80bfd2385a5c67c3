/*
 * Checks the program's texts from reading .trd files to showing them on windows. A test writes
 * files into its own folder and builds a CLLL over it, which reads them at once. Texts are then
 * asked for through letter accessors, which use sections cached at construction or by _PREPARA, or
 * through a section's name, which is looked up at the call. Numbered variants fill placeholders
 * and INT variants also settle choices by a flag. The rest covers later reads, saving, window
 * translation and the translator shared with the common routines.
 */
#include "startup/clll.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <QPushButton>
#include <QWidget>

#include "startup/widgets/window_translation.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/startup/trd_test_folder.h"

namespace startup {
namespace {

class ClllTest : public TrdFolderTest {};

TEST_F(ClllTest, MainFileIsReadFirstAndOnce) {
    // "a.trd" lists before "trad.trd" but must still override it.
    write("trad.trd", {"[COMUN]", "ACEPTAR=Aceptar", "+CONTADOR=1"});
    write("a.trd", {"[COMUN]", "ACEPTAR=Accept"});
    // The extension counts in either case, while notas.txt is passed over although its content has
    // the right form.
    write("B.TRD", {"[COMUN]", "CANCELAR=Cancel"});
    write("notas.txt", {"[COMUN]", "OTRO=x"});
    const CLLL lll(folder());
    EXPECT_EQ(lll.ZC("ACEPTAR"), "Accept");
    EXPECT_EQ(lll.ZC("CONTADOR"), "1");
    EXPECT_EQ(lll.ZC("CANCELAR"), "Cancel");
    EXPECT_EQ(lll.ZC("OTRO"), "");
}

// A folder that does not exist is no error: there are no sections, and both ways of asking give an
// empty text.
TEST_F(ClllTest, MissingFolderGivesEmptyTexts) {
    const CLLL lll(folder() + "absent\\");
    EXPECT_TRUE(lll.LIBLOQUES().empty());
    EXPECT_EQ(lll.G("ACEPTAR"), "");
    EXPECT_EQ(lll.TC("GENERAL", "ACEPTAR"), "");
}

// Each letter accessor reads its own section.
TEST_F(ClllTest, LetterAccessorsReadTheirSections) {
    using Plain = std::string (CLLL::*)(std::string_view) const;
    // Each section holds its own name under K, so an accessor tied to the wrong section returns
    // the wrong name.
    const std::vector<std::pair<Plain, std::string>> accessors = {
        {&CLLL::E, "EMPRESAS"},    {&CLLL::B, "BANCOS"},     {&CLLL::ZE, "ETIQUETAS"},
        {&CLLL::ZF, "FORM"},       {&CLLL::ZC, "COMUN"},     {&CLLL::XE, "EDICION"},
        {&CLLL::C, "CUENTAS"},     {&CLLL::X, "EXTRAS"},     {&CLLL::T, "TESORERIA"},
        {&CLLL::V, "VTOS"},        {&CLLL::MN, "MENUS"},     {&CLLL::A, "ALBARANES"},
        {&CLLL::AR, "ARTICULOS"},  {&CLLL::F, "FACTURAS"},   {&CLLL::M, "CONTABILIDAD"},
        {&CLLL::G, "GENERAL"},     {&CLLL::IM, "IMPRESION"}, {&CLLL::YF, "FECHAS"},
        {&CLLL::YR, "VREGISTROS"}, {&CLLL::YA, "AVISOS"},    {&CLLL::YB, "BANDAS"},
        {&CLLL::YZ, "ZIP"},        {&CLLL::YD, "FICHEROS"},  {&CLLL::YV, "VARIOS"}};
    {
        // Binary mode keeps the line ends as written. The inner block closes the stream, so the
        // whole file is on disk before CLLL reads it.
        std::ofstream out(folder_ / "trad.trd", std::ios::binary);
        for (const auto& [accessor, section] : accessors)
            out << "[" << section << "]\r\nK=" << section << "\r\n";
    }
    const CLLL lll(folder());
    for (const auto& [accessor, section] : accessors) {
        EXPECT_EQ((lll.*accessor)("K"), section);
        EXPECT_EQ((lll.*accessor)("ABSENT"), "") << section;
    }
}

TEST_F(ClllTest, PlaceholdersAreFilledInOnePass) {
    write("trad.trd", {"[FORM]", "NUEVA_HOJA=Nueva hoja %1", "[FACTURAS]", "PAR=%1 y %2",
                       "[FECHAS]", "TRES=%3-%2-%1"});
    const CLLL lll(folder());
    EXPECT_EQ(lll.ZF1("NUEVA_HOJA", "3"), "Nueva hoja 3");
    EXPECT_EQ(lll.ZF("NUEVA_HOJA"), "Nueva hoja %1");
    // PAR is "%1 y %2". Filling %1 and then %2 in two passes would give "x y x", because the mark
    // brought in by the first argument would be filled as well.
    EXPECT_EQ(lll.F2("PAR", "%2", "x"), "%2 y x") << "an argument's own marks stay as written";
    EXPECT_EQ(lll.F1("PAR", "a"), "a y %2") << "a placeholder without argument stays";
    // Arguments go by the number in the mark, not by its place: "%3-%2-%1" with 1, 2, 3 gives
    // "3-2-1".
    EXPECT_EQ(lll.YF3("TRES", "1", "2", "3"), "3-2-1");
    EXPECT_EQ(lll.TC2("FACTURAS", "PAR", "a", "b"), "a y b");
    EXPECT_EQ(lll.F2("ABSENT", "a", "b"), "");
}

TEST_F(ClllTest, ChoicesFollowTheFlag) {
    // The literals are split after \xed because the a that follows is a hex digit and would be
    // taken into the escape.
    write("trad.trd", {"[AVISOS]",
                       "QUEDAN=Queda{?1|n|} %1 d\xed"
                       "a{?1|s|}",
                       "[ETIQUETAS]", "UNO={?1|uno|otro}"});
    const CLLL lll(folder());
    // The flag alone settles the choices and the number is only filled in. True takes the first
    // alternative, "n" and "s"; false takes the second, which is empty here.
    EXPECT_EQ(lll.YA1INT("QUEDAN", "5", true),
              "Quedan 5 d\xed"
              "as");
    EXPECT_EQ(lll.YA1INT("QUEDAN", "1", false),
              "Queda 1 d\xed"
              "a");
    EXPECT_EQ(lll.ZEINT("UNO", true), "uno");
    EXPECT_EQ(lll.TCINT("ETIQUETAS", "UNO", false), "otro");
}

// _TINT is static and works on the text alone, so no folder is needed.
TEST(ClllChoice, MalformedChoicesStopTheResolution) {
    struct Case {
        const char* text;
        bool first;
        const char* expected;
    };
    // A choice needs the mark ?1, exactly two alternatives and a closing brace. The first one that
    // breaks this ends the work: in the case with three choices the first becomes "a", and the
    // last stays unresolved although it is well formed.
    const Case cases[] = {
        {"{?1|a|b}", true, "a"},        {"{?1|a|b}", false, "b"},
        {"x{?1||y}z", true, "xz"},      {"{?1|a|b} {?1|c|d}", false, "b d"},
        {"{?1|a}", true, "{?1|a}"},     {"{?1|a|b|c}", true, "{?1|a|b|c}"},
        {"{?1|a|b", true, "{?1|a|b"},   {"{?1|a|b} {?1|a} {?1|c|d}", true, "a {?1|a} {?1|c|d}"},
        {"{?2|a|b}", true, "{?2|a|b}"}, {"", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLLL::_TINT(c.text, c.first), c.expected) << c.text;
}

// Keys follow the same rule as section names: "k" does not find "K".
TEST_F(ClllTest, SectionNamesAreCaseSensitive) {
    write("trad.trd", {"[FACTURAS]", "K=v"});
    const CLLL lll(folder());
    EXPECT_EQ(lll.TC("FACTURAS", "K"), "v");
    EXPECT_EQ(lll.TC("facturas", "K"), "");
    EXPECT_EQ(lll.TC("FACTURAS", "k"), "");
}

TEST_F(ClllTest, SectionsAddedLaterAreReachedOnlyByName) {
    write("trad.trd", {"[COMUN]", "K=v"});
    CLLL lll(folder());
    // LEE reads the whole folder, so trad.trd is removed to leave only the new file for the second
    // read.
    std::filesystem::remove(folder_ / "trad.trd");
    write("mas.trd", {"[GENERAL]", "ACEPTAR=Aceptar"});
    // With true, sections not known before are added. GENERAL did not exist when the accessors'
    // sections were cached, so G finds nothing until _PREPARA looks them up again.
    lll.LEE(folder(), true);
    EXPECT_EQ(lll.G("ACEPTAR"), "") << "letter accessors keep the sections cached at start";
    EXPECT_EQ(lll.TC("GENERAL", "ACEPTAR"), "Aceptar");
    lll._PREPARA();
    EXPECT_EQ(lll.G("ACEPTAR"), "Aceptar");
}

TEST_F(ClllTest, OverlayReadChangesOnlyExistingTexts) {
    write("trad.trd", {"[COMUN]", "K=v", "L=w"});
    CLLL lll(folder());
    std::filesystem::remove(folder_ / "trad.trd");
    write("otro.trd", {"[COMUN]", "K=nuevo", "+L=2", "N=n", "[NUEVA]", "X=x"});
    // With false, a read may only change keys that exist. K is replaced and "+L=2" turns "w" into
    // "w2", but the key N and the section NUEVA are left out.
    lll.LEE(folder(), false);
    EXPECT_EQ(lll.ZC("K"), "nuevo");
    EXPECT_EQ(lll.ZC("L"), "w2");
    EXPECT_EQ(lll.ZC("N"), "");
    EXPECT_EQ(lll._DAMEBLOQUE("NUEVA"), nullptr);
}

TEST_F(ClllTest, SavesSectionsAsText) {
    write("trad.trd", {"[COMUN]", "ACEPTAR=Aceptar", "CANCELAR=Cancelar"});
    const CLLL lll(folder());
    // The saved form is the same as the form read: a section line, then key=text lines in their
    // order, each ended by CR LF.
    lll.GRABAFICHERO((folder_ / "salida.txt").string());
    EXPECT_EQ(read("salida.txt"), "[COMUN]\r\nACEPTAR=Aceptar\r\nCANCELAR=Cancelar\r\n");
}

// On a real disk too small for the texts, the file that held texts before keeps them whole
// and nothing is left beside it.
TEST_F(ClllTest, AFullDiskLeavesTheSavedTextsAsTheyWere) {
    // The 5000 lines come to about 159,000 bytes, more than twice the 65,536 of the small disk, so
    // the save must run out of room.
    std::string many = "[COMUN]";
    for (int k = 0; k < 5000; ++k)
        many += "\r\nCLAVE" + std::to_string(k) + "=" + std::string(20, 't');
    write("trad.trd", {many});
    const CLLL lll(folder());
    const std::filesystem::path disk = folder_ / "disco", after = folder_ / "despues";
    std::filesystem::create_directories(disk);
    const std::string old = "[COMUN]\r\nACEPTAR=Aceptar\r\n";
    testsupport::writeBytes(disk / "textos.trd", old);
    // The save runs on the small disk and its outcome is looked at in "despues". Where such a disk
    // cannot be mounted the test is skipped, not failed.
    if (!dbf::testing::runOnSmallDisk(disk, 64 * 1024, after,
                                      [&] { lll.GRABAFICHERO((disk / "textos.trd").string()); }))
        GTEST_SKIP() << "this machine cannot mount a small file system";
    EXPECT_EQ(read("despues/textos.trd"), old);
    // The listing would show a half-written file left under another name.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(after))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"textos.trd"});
}

TEST_F(ClllTest, AccessorsReachedByName) {
    write("trad.trd", {"[FORM]", "H=Hoja %1 de %2", "[AVISOS]",
                       "Q=%1 d\xed"
                       "a{?1|s|}",
                       "[FICHEROS]", "E=Error en %1"});
    const CLLL lll(folder());
    struct Case {
        const char* name;
        std::vector<rt::Value> args;
        // No value means that no accessor has this name. An empty text means that the accessor
        // exists but the key does not, as with G and H.
        std::optional<std::string> expected;
    };
    // Arguments may be numbers and are turned into text. A missing one is filled as empty, so YD1
    // with only a key gives "Error en ". For the INT names the last argument is the flag. Names
    // are matched by case, so "zf" is unknown.
    const std::vector<Case> cases = {
        {"ZF2", {"H", 1, 2}, "Hoja 1 de 2"},
        {"ZF1", {"H", "3"}, "Hoja 3 de %2"},
        // One pass: a mark inside the first argument is not filled by the second.
        {"ZF2", {"H", "a%2b", 5}, "Hoja a%2b de 5"},
        {"TC1", {"FICHEROS", "E", "x.dbf"}, "Error en x.dbf"},
        {"YD1", {"E"}, "Error en "},
        {"YA1INT",
         {"Q", 2, true},
         "2 d\xed"
         "as"},
        {"TC1INT",
         {"AVISOS", "Q", 1, false},
         "1 d\xed"
         "a"},
        {"G", {"H"}, ""},
        {"W", {"H"}, std::nullopt},
        {"zf", {"H"}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lll.callByName(c.name, c.args), c.expected) << c.name;
}

TEST_F(ClllTest, TranslatesWindowsFromTheirSections) {
    write("trad.trd", {"[VJBUSCAR]", "V_TITULO=Buscar", "[VFICHA]", "TT_BUSCAR=Busca un registro",
                       "ACEPTAR=&Aceptar", "TT_ACEPTAR=Graba"});
    const CLLL lll(folder());
    // The window's object name picks the section and a control's name the key. The buttons belong
    // to the window and are freed with it.
    auto makeWindow = [](const char* name) {
        auto window = std::make_unique<QWidget>();
        window->setObjectName(name);
        window->setWindowTitle("resource");
        for (const char* control : {"Buscar", "ACEPTAR"}) {
            auto* button = new QPushButton("built in", window.get());
            button->setObjectName(control);
        }
        return window;
    };
    auto caption = [](QWidget* w, const char* name) {
        return w->findChild<QPushButton*>(name)->text().toStdString();
    };
    auto tip = [](QWidget* w, const char* name) {
        return w->findChild<QPushButton*>(name)->toolTip().toStdString();
    };

    const auto search = makeWindow("VJBUSCAR");
    // VJBUSCAR has only V_TITULO, so the title changes and both buttons keep their built-in
    // captions.
    translateWindow(search.get(), lll);
    EXPECT_EQ(search->windowTitle().toStdString(), "Buscar");
    EXPECT_EQ(caption(search.get(), "Buscar"), "built in");
    EXPECT_EQ(caption(search.get(), "ACEPTAR"), "built in");

    const auto card = makeWindow("VFICHA");
    // Titles, captions and tooltips are independent: VFICHA has no V_TITULO, so the title stays.
    // The control named Buscar is found under TT_BUSCAR, in capitals.
    translateWindow(card.get(), lll);
    EXPECT_EQ(card->windowTitle().toStdString(), "resource");
    EXPECT_EQ(caption(card.get(), "Buscar"), "built in") << "a tooltip alone keeps the caption";
    EXPECT_EQ(tip(card.get(), "Buscar"), "Busca un registro");
    EXPECT_EQ(caption(card.get(), "ACEPTAR"), "&Aceptar");
    EXPECT_EQ(tip(card.get(), "ACEPTAR"), "Graba");

    EXPECT_FALSE(lll.hasSection("vficha"));
}

TEST_F(ClllTest, ServesTheCommonRoutinesAsTheirTranslator) {
    write("trad.trd", {"[FECHAS]", "MES1=Enero"});
    CLLL lll(folder());
    common::installTranslator(&lll);
    EXPECT_EQ(common::translator().text("FECHAS", "MES1"), "Enero");
    EXPECT_EQ(common::translator().text("FECHAS", "MES13"), "");
    // The common routines were given the address of a local object. It must be taken back before
    // lll is destroyed, or later tests would reach a dead translator.
    common::installTranslator(nullptr);
}

}  // namespace
}  // namespace startup
