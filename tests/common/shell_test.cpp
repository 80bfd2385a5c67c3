/*
 * Checks how files, folders, addresses and programs are opened, along with the help, colour and
 * calculator helpers. EJECUTA either runs its target as a program or hands it to xdg-open, and
 * both ways end in the dialog service's startProgram. Desktop overrides that method to record each
 * start, so the tests compare the exact program, arguments and order without opening anything.
 * Files live in a scratch folder and are named by Windows paths, as callers name them.
 */
#include "common/shell.h"
#include "common/widgets/shell.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "fake_translator.h"
#include "platform/gui/dialog_service.h"
#include "tests/platform/os/os_test_support.h"

namespace {

namespace fs = std::filesystem;

struct Started {
    fs::path program;
    std::vector<std::string> args;
    friend bool operator==(const Started&, const Started&) = default;
    // GoogleTest finds this by its name and uses it in failure messages; the brackets show where
    // each argument begins and ends.
    friend void PrintTo(const Started& s, std::ostream* os) {
        *os << s.program;
        for (const auto& a : s.args)
            *os << " [" << a << "]";
    }
};

// Records the programs started, answering `starts`; `real` starts them for real.
class Desktop : public gui::ScriptedDialogs {
  public:
    // A real start is passed to the base service and is not recorded, so `started` says nothing
    // about it.
    bool startProgram(const fs::path& program, const std::vector<std::string>& args) override {
        if (real) return gui::DialogService::startProgram(program, args);
        started.push_back({program, args});
        return starts;
    }
    std::vector<Started> started;
    bool starts = true;
    bool real = false;
};

class ShellTest : public ::testing::Test {
  protected:
    // Writes a file that can really be run: it has an interpreter line and the owner's execute
    // bit.
    fs::path script(const std::string& name) {
        fs::path p = scratch.write(name, "#!/bin/sh\nexit 0\n");
        fs::permissions(p, fs::perms::owner_exec, fs::perm_options::add);
        return p;
    }
    ostest::ScratchFolder scratch;
    Desktop dialogs;
    // Short names for members of `dialogs`, which must stay declared above them because members
    // are initialised in the order of declaration.
    std::vector<Started>& started = dialogs.started;
    bool& starts = dialogs.starts;
};

TEST_F(ShellTest, DocumentsFoldersAndAddressesGoToTheDesktopOpener) {
    const fs::path doc = scratch.write("Informe.htm", "<html>");
    // The name is given in capitals, but the opener must get the path as it is spelled on disk.
    EXPECT_TRUE(EJECUTA(scratch.windows() + "INFORME.HTM", "", "open"));
    // The folder reaches the opener with its trailing slash, hence the path joined with "" below.
    EXPECT_TRUE(EJECUTA(scratch.windows(), "", "explore"));
    // An address is not looked up as a file and passes whole, its query included.
    EXPECT_TRUE(EJECUTA("mailto:cliente@example.com?subject=Factura", "", ""));
    EXPECT_EQ(started,
              (std::vector<Started>{{"xdg-open", {doc.string()}},
                                    {"xdg-open", {(scratch.path() / "").string()}},
                                    {"xdg-open", {"mailto:cliente@example.com?subject=Factura"}}}));
}

TEST_F(ShellTest, ProgramsRunWithTheirParametersSplit) {
    const fs::path program = script("generador");
    // Quotes keep a parameter with blanks in one piece, and the double blank before x adds no
    // empty argument. The Windows path inside the parameters is passed on as written.
    EXPECT_TRUE(EJECUTA(os::toWindows(program), "-jar \"C:\\Mis Datos\\firma.jar\"  x", "open"));
    // A bare program name is left as it is, and parameters of only blanks count as none.
    EXPECT_TRUE(EJECUTA("sh", "   ", "open"));
    EXPECT_EQ(started, (std::vector<Started>{{program, {"-jar", "C:\\Mis Datos\\firma.jar", "x"}},
                                             {"sh", {}}}));
}

// Documents of a share where every file carries the execute bit go to the opener; only a file
// that is a program by its first bytes runs, and only when named to run, never as a document the
// program wrote and now shows.
TEST_F(ShellTest, OnlyAProgramRunsWhateverTheExecuteBitsOfTheRest) {
    struct Case {
        const char* name;
        std::string bytes;
        bool runs;
    };
    // An interpreter line or the contents of a real executable make a program. Shell commands
    // without that line do not, whatever the file's extension, and neither does an empty file.
    const Case cases[] = {
        {"Factura.pdf", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n", false},
        {"guion.sh", "#!/bin/sh\necho hola\n", true},
        {"programa", testsupport::readBytes("/bin/true"), true},
        {"sin_interprete.sh", "echo hola > /tmp/planted\n", false},
        {"vacio", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list keeps growing between cases, so it is emptied for the comparison below to see
        // only this case's two starts.
        started.clear();
        const fs::path file = scratch.write(c.name, c.bytes);
        // Every file gets all permissions, so the bits cannot be what tells programs from
        // documents.
        fs::permissions(file, fs::perms::all);
        EXPECT_TRUE(EJECUTA(scratch.windows() + c.name, "", "open"));
        // A document the program wrote goes to the opener even when someone made it a program.
        EXPECT_TRUE(common::openDocument(scratch.windows() + c.name));
        // The first start comes from EJECUTA and the second from openDocument, which uses the
        // opener in every case.
        EXPECT_EQ(started, (std::vector<Started>{
                               c.runs ? Started{file, {}} : Started{"xdg-open", {file.string()}},
                               {"xdg-open", {file.string()}}}));
    }
    EXPECT_FALSE(common::openDocument(scratch.windows() + "falta.htm"));
}

TEST_F(ShellTest, FailuresAreReportedNotHidden) {
    // These three are refused before anything is started, so the list stays empty.
    EXPECT_FALSE(EJECUTA(scratch.windows() + "falta.pdf", "", "open"));
    EXPECT_FALSE(EJECUTA("", "", "open"));
    EXPECT_FALSE(EJECUTA(scratch.windows(), "", "print"));  // no counterpart here
    EXPECT_TRUE(started.empty());
    // From here the service itself reports failure, and EJECUTA must pass that on.
    starts = false;
    scratch.write("a.txt", "x");
    EXPECT_FALSE(EJECUTA(scratch.windows() + "a.txt", "", "open"));

    // For real: a program that starts, one that cannot.
    dialogs.real = true;
    EXPECT_TRUE(EJECUTA("/bin/sh", "-c \"exit 0\"", "open"));
    const fs::path unrunnable = script("roto");
    // The file still begins like a program, so it is run and not handed to the opener, but its
    // interpreter does not exist and the start fails.
    scratch.write("roto", "#!/no/such/interpreter\n");
    EXPECT_FALSE(EJECUTA(os::toWindows(unrunnable), "", "open"));
}

TEST_F(ShellTest, HelpOpensTheTopicPageOrSaysThereIsNone) {
    FakeTranslator texts;
    // The message shown when a topic has no page comes from the translator, so a known text is
    // installed before asking for help.
    common::installTranslator(&texts);
    texts.set("VARIOS", "SIN_AYUDA", "Esta ventana no tiene ayuda");
    common::setHelpRoot(scratch.windows());
    // The path is set before the file exists: the viewer is left out until it is really there, as
    // the second call shows.
    common::setSchemaViewerPath(scratch.windows() + "esquemas.exe");

    EXPECT_FALSE(LANZAAYUDA("Clientes"));
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(dialogs.calls("box").size(), 1u);
    EXPECT_EQ(dialogs.calls("box")[0].text, "Esta ventana no tiene ayuda");

    // Pages are looked up in bin/ayuda under the help root, by topic name with .htm added.
    const fs::path page = scratch.write("bin/ayuda/Clientes.htm", "<html>");
    EXPECT_TRUE(LANZAAYUDA("Clientes"));
    EXPECT_EQ(started, (std::vector<Started>{{"xdg-open", {page.string()}}}));

    // With the schema viewer installed it opens first, with the topic.
    started.clear();
    const fs::path viewer = script("esquemas.exe");
    EXPECT_TRUE(LANZAAYUDA("Clientes"));
    EXPECT_EQ(started,
              (std::vector<Started>{{viewer, {"Clientes"}}, {"xdg-open", {page.string()}}}));
    // Still the box from the first call: finding a page shows no message.
    EXPECT_EQ(dialogs.calls("box").size(), 1u);
}

TEST_F(ShellTest, SchemaViewerHasItsDefaultPath) {
    EXPECT_EQ(common::schemaViewerPath(), "c:\\qub\\programa\\ayuda\\esquemas\\bin\\esquemas.exe");
}

TEST_F(ShellTest, ColourChooserStartsOnTheColourAndKeepsItWhenCancelled) {
    // With no answer scripted the chooser counts as cancelled, and the colour passed in comes
    // back.
    EXPECT_EQ(CAMBIACOLOR(nullptr, 255), 255u);
    dialogs.answerColor(gui::rgb(1, 2, 3));
    // Red is the lowest byte, then green, then blue, so (1, 2, 3) becomes 1 + 512 + 196608 =
    // 197121.
    EXPECT_EQ(CAMBIACOLOR(nullptr, 0xAB00FF00), 1u + 256u * 2u + 65536u * 3u);
    // The chooser starts on the colour, the highest byte left out.
    EXPECT_EQ(dialogs.numbers("colour"), (std::vector<int64_t>{0x0000FF, 0x00FF00}));
}

TEST_F(ShellTest, InvRgbIgnoresTheHighestByte) {
    // The parts come out from the lowest byte up: 0x56, 0x34, 0x12, with the 0xFF on top dropped.
    EXPECT_EQ(INVRGB(0xFF123456), (std::array<int, 3>{0x56, 0x34, 0x12}));
}

TEST_F(ShellTest, CalculatorHookAndEditSelection) {
    QLineEdit edit("12,50");
    LANZACALCULADORA(nullptr, &edit);
    LANZACALCULADORA(nullptr);
    EXPECT_EQ(dialogs.numbers("calculator"), (std::vector<int64_t>{1, 0}));  // tied to the edit?

    // Selects the whole text, so that what the user types next replaces it.
    SLEPRIMERO(&edit);
    EXPECT_EQ(edit.selectedText(), "12,50");
}

}  // namespace
