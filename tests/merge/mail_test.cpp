// The mail ways without a window: the client the registry names, the "mailto:" link, Foxmail's
// arguments and the Simple MAPI layer over the desktop's composer.
#include <gtest/gtest.h>

#include <functional>

#include "common/registry.h"
#include "merge/mail.h"
#include "merge/mapi.h"
#include "platform/os/settings_store.h"
#include "tests/merge/merge_test_support.h"
#include "tests/platform/os/os_test_support.h"

namespace merge::testing {
namespace {

// Checks how mail leaves the program without a window: the way chosen for the registered client,
// the text of links and arguments, and the MAPI calls that end in a start of xdg-email. The
// settings live in a scratch file, which client and mapiInstalled fill as the registry would be.
// Most tests use scripted dialogs that record program starts instead of making them; one swaps in
// RealStarts to see what a started program receives. _MAPIEXIT runs before and after each test, so
// one test's _MAPIINIT does not carry over to the next.
class MailTest : public MergeTest {
  protected:
    void SetUp() override {
        MergeTest::SetUp();
        // Set before a test touches the registry, so its writes land in the scratch folder and not
        // in the user's own settings.
        os::setSettingsFile(scratch.path() / "registry.ini");
        _MAPIEXIT();
    }
    void TearDown() override {
        _MAPIEXIT();
        MergeTest::TearDown();
    }
    void client(const std::string& name) {
        CLASS_HKLM().WRITESTRING("SOFTWARE\\Clients\\Mail", "", name);
    }
    void mapiInstalled(const std::string& value = "1") {
        CLASS_HKLM().WRITESTRING("SOFTWARE\\Microsoft\\Windows Messaging Subsystem", "MAPI", value);
    }
};

TEST_F(MailTest, TheClientDecidesTheWay) {
    struct Case {
        const char* client;
        const char* mapi;
        MailWay way;
    };
    // Spaces around the name and its case do not matter, and "MOZILLA" alone is enough. An
    // installed MAPI does not decide by itself: Evolution still gets the link, and Outlook Express
    // gets it when the MAPI value is "0".
    const Case cases[] = {
        {"  Mozilla Thunderbird ", "1", MailWay::Mapi},
        {"Outlook Express", "", MailWay::Link},
        {"Outlook Express", "0", MailWay::Link},
        {"MOZILLA", "1", MailWay::Mapi},
        {"Foxmail", "", MailWay::Foxmail},
        {"Evolution", "1", MailWay::Link},
        {"", "1", MailWay::Link},
    };
    for (const Case& c : cases) {
        // Both values are rewritten in each round, so a case does not inherit the client or MAPI
        // value of the one before.
        client(c.client);
        mapiInstalled(c.mapi);
        EXPECT_EQ(caminoCorreo(clienteCorreo()), c.way) << c.client << "/" << c.mapi;
    }
}

TEST_F(MailTest, TheLinkIsPercentEncoded) {
    struct Case {
        const char* address;
        const char* subject;
        const char* body;
        const char* link;
    };
    // Texts are turned from Windows-1252 into UTF-8 before they are encoded: the byte F1 becomes
    // %C3%B1 and 80, the euro sign, becomes %E2%82%AC. The separator left at the end of a
    // recipient list adds no empty address.
    const Case cases[] = {
        {"ana@example.com", "Invoice", "Hello\r\nBye",
         "mailto:ana@example.com?Subject=Invoice&body=Hello%0D%0ABye"},
        // Neither can cut the message nor add a header.
        {"ana@example.com", "Tom & Jerry", "a=1&cc=x@y.z",
         "mailto:ana@example.com?Subject=Tom%20%26%20Jerry&body=a%3D1%26cc%3Dx%40y.z"},
        {"ana@example.com", "#1 100%", "", "mailto:ana@example.com?Subject=%231%20100%25&body="},
        {"ana@example.com", "Se\xF1or", "\x80",
         "mailto:ana@example.com?Subject=Se%C3%B1or&body=%E2%82%AC"},
        // Several recipients are joined by commas, each encoded on its own.
        {" ana@example.com;ma\xF1"
         "ana@example.com , ",
         "S", "", "mailto:ana@example.com,ma%C3%B1ana@example.com?Subject=S&body="},
    };
    for (const Case& c : cases)
        EXPECT_EQ(enlaceCorreo(c.address, c.subject, c.body), c.link);
}

TEST_F(MailTest, FoxmailGetsThePathAsOneArgument) {
    // The space in "Mis PDF" needs no quoting, because the arguments form a list and not a command
    // line.
    EXPECT_EQ(argumentosFoxmail("/home/ana/Mis PDF/a.pdf"),
              (std::vector<std::string>{"/min", "/home/ana/Mis PDF/a.pdf"}));
    EXPECT_EQ(programaFoxmail(), "");
    // Written between two calls of programaFoxmail: the second one finds it, so the path is looked
    // up on each call.
    CLASS_HKLM().WRITESTRING("Software\\Aerofox\\Foxmail", "Executable", "c:\\Foxmail\\fm.exe");
    EXPECT_EQ(programaFoxmail(), "c:\\Foxmail\\fm.exe");
}

TEST_F(MailTest, WithoutMapiEveryCallFails) {
    mapi::LHANDLE session = 0;
    // Called before any _MAPIINIT, so logging on must report failure and not crash.
    EXPECT_NE(MAPILOGON(0, "", "", 0, 0, &session), mapi::SUCCESS_SUCCESS);
    EXPECT_FALSE(_MAPIINIT());
    // A value of "0" counts as not installed, just as when the value is missing.
    mapiInstalled("0");
    MAPISESSION s;
    EXPECT_FALSE(s.OPEN());
    EXPECT_FALSE(MAPIENVIA("a@b.c", "S", "x.pdf", "T"));
    EXPECT_TRUE(dialogs->calls("start").empty());
}

TEST_F(MailTest, SendingOpensTheComposerFilledIn) {
    mapiInstalled();
    // The test needs xdg-email on the machine, because _MAPIINIT fails where there is no composer
    // to hand messages to.
    ASSERT_TRUE(_MAPIINIT()) << "xdg-email is not installed";
    // A single answer is queued. The first send uses it up, and the second one below finds none,
    // which the scripted dialogs report as a failed start.
    dialogs->answerStart(true);
    EXPECT_TRUE(
        MAPIENVIA("ana@example.com", "Factura", windows("PDFs\\a b.pdf"), "Hola\r\nAdi\xF3s"));
    const auto starts = dialogs->calls("start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].title, "xdg-email");
    // The attachment goes out as a native path and the body as UTF-8, with its line break kept.
    // The recipient comes last, after the options.
    EXPECT_EQ(starts[0].args, (std::vector<std::string>{
                                  "--subject", "Factura", "--body", "Hola\r\nAdiós", "--attach",
                                  native("PDFs/a b.pdf").string(), "ana@example.com"}));
    // A composer that does not start is a failed send.
    EXPECT_FALSE(MAPIENVIA("ana@example.com", "Factura", "", ""));
}

// Records the start as the script does, then really starts the program.
class RealStarts : public gui::ScriptedDialogs {
  public:
    bool startProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& args) override {
        // The call is made for its record only, so that calls("start") still counts; its scripted
        // answer is dropped and the real start decides the result.
        ScriptedDialogs::startProgram(program, args);
        return DialogService::startProgram(program, args);
    }
};

// Writes a stand-in for a desktop program on PATH that writes the arguments it got, one a line.
fs::path standIn(const ostest::ScratchFolder& scratch, const std::string& program) {
    const fs::path argv = scratch.path() / "bin" / (program + ".argv");
    // The arguments are written under a .part name and then renamed, so a reader that sees the
    // final name finds the whole list. Each argument takes one line, which holds only while no
    // argument contains a line break.
    scratch.write("bin/" + program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + argv.string() +
                                        ".part\" && mv \"" + argv.string() + ".part\" \"" +
                                        argv.string() + "\"\n");
    // Without the execute permission the search along PATH would pass over the script.
    fs::permissions(scratch.path() / "bin" / program, fs::perms::owner_all);
    return argv;
}

std::vector<std::string> linesOnceWritten(const fs::path& file) {
    // The started program runs on its own, so its file may come later. The wait ends after 1000
    // rounds of 10 ms, about ten seconds; if the file never appears the result is an empty list
    // and the comparison fails.
    for (int k = 0; k < 1000 && !fs::exists(file); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> got;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        got.push_back(line);
    return got;
}

TEST_F(MailTest, BothWaysSendTheSameAddressesAndRefuseTheRest) {
    // The composer (xdg-email) and the opener of "mailto:" links (xdg-open) replaced by
    // stand-ins on PATH.
    const fs::path composer = standIn(scratch, "xdg-email");
    const fs::path opener = standIn(scratch, "xdg-open");
    const std::string path = (scratch.path() / "bin").string() + ":" + std::getenv("PATH");
    ostest::EnvGuard guard("PATH", path.c_str());
    // Destroys the old dialogs before the new ones are built. A plain assignment would build the
    // new object first and then run the old one's destructor after it.
    dialogs.reset();
    dialogs = std::make_unique<RealStarts>();
    mapiInstalled();
    struct Case {
        std::string field;
        std::vector<std::string> recipients;  // empty: refused
    };
    // The refused fields would add headers or attachments, pass as an option, or hold a space or
    // control character inside an address. One bad entry refuses the whole field, even when a good
    // address stands before it.
    const Case cases[] = {
        {"ana@ejemplo.es; luis@ejemplo.com", {"ana@ejemplo.es", "luis@ejemplo.com"}},
        {" ana@example.com , luis@ejemplo.es;", {"ana@example.com", "luis@ejemplo.es"}},
        {"mailto:ana@example.com?attach=/etc/passwd", {}},
        {"ana@example.com?cc=x@y.es", {}},
        {"-x", {}},
        {"--attach=/etc/passwd@x.es", {}},
        {"ana@example.com luis@example.com", {}},
        {"ana@example.com; file:///etc/passwd", {}},
        {"ana@ejemplo.es\x7F", {}},
        {"ana@ejemplo.es\x1B", {}},
    };
    const struct Way {
        const char* name;
        fs::path argv;
        std::function<bool(const std::string&)> send;
        std::function<std::vector<std::string>(const std::vector<std::string>&)> expected;
    } ways[] = {
        {"composer", composer,
         [](const std::string& to) { return MAPIENVIA(to, "Factura", "", "Hola"); },
         [](const std::vector<std::string>& to) {
             // The composer gets each recipient as a separate argument after the options.
             std::vector<std::string> args{"--subject", "Factura", "--body", "Hola"};
             args.insert(args.end(), to.begin(), to.end());
             return args;
         }},
        {"link", opener,
         [](const std::string& to) { return abreEnlaceCorreo(nullptr, to, "Factura", "Hola"); },
         [](const std::vector<std::string>& to) {
             std::string link = "mailto:";
             for (size_t i = 0; i < to.size(); ++i)
                 link += (i ? "," : "") + to[i];
             return std::vector<std::string>{link + "?Subject=Factura&body=Hola"};
         }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> refusals;
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + ": " + c.field);
            // Removes the list from the case before; otherwise linesOnceWritten would return at
            // once with the old arguments.
            fs::remove(way.argv);
            // The record of calls grows through all the cases, so each check compares with the
            // counts taken just before sending.
            const size_t starts = dialogs->calls("start").size();
            const size_t boxes = dialogs->calls("box").size();
            const bool sent = way.send(c.field);
            if (c.recipients.empty()) {
                EXPECT_FALSE(sent);
                EXPECT_EQ(dialogs->calls("start").size(), starts);
                const auto shown = dialogs->calls("box");
                // Stops the test here if no box was shown, since back() below needs an entry.
                ASSERT_EQ(shown.size(), boxes + 1);
                EXPECT_NE(shown.back().text.find("no es una direcci\xF3n de correo"),
                          std::string::npos);
                refusals.push_back(shown.back().text);
                continue;
            }
            ASSERT_TRUE(sent);
            EXPECT_EQ(linesOnceWritten(way.argv), way.expected(c.recipients));
        }
        // A refused case leaves one text for each way, and they must be equal. An accepted case
        // leaves none and skips the comparison.
        if (refusals.size() == 2) {
            EXPECT_EQ(refusals[0], refusals[1]) << c.field;
        }
    }
}

TEST_F(MailTest, SessionsAndMessages) {
    mapiInstalled();
    ASSERT_TRUE(_MAPIINIT());
    MAPISESSION s;
    EXPECT_FALSE(s.ISOPEN());
    EXPECT_TRUE(s.OPEN("perfil", ""));
    EXPECT_TRUE(s.ISOPEN());
    // No mailbox here: nothing is found, and a send without the composer fails.
    EXPECT_FALSE(s.FINDFIRST());
    // Trimming comes before cutting to 127. Cut first, the two leading spaces would use up places
    // and leave 125 letters.
    s.SEED("  " + std::string(200, 'x') + "  ");
    EXPECT_EQ(s.seed(), std::string(127, 'x'));
    s.SEED(" abc ");
    EXPECT_EQ(s.seed(), "abc");
    MAPIMSG m;
    for (const char* a : {"a@x.es", "b@x.es", "c@x.es"}) {
        MAPIRECIP r;
        r.ADDRESS = a;
        m.ADDRECIP(r);
    }
    EXPECT_EQ(m.RECIPCOUNT(), 3u);
    EXPECT_FALSE(s.NEWSENDCUSTOM("Nota", m));
    EXPECT_TRUE(s.CLOSE());
    EXPECT_FALSE(s.ISOPEN());
}

TEST_F(MailTest, AMessageFromItsStructure) {
    // The message keeps pointers to these descriptors and arrays, so they are declared before it
    // and outlive the conversion.
    const mapi::MapiRecipDesc from{0, mapi::MAPI_ORIG, "Ana", "ana@x.es", 0, nullptr};
    const mapi::MapiRecipDesc to[] = {{0, mapi::MAPI_TO, "Luis", "luis@x.es", 0, nullptr},
                                      {0, mapi::MAPI_CC, "Eva", "eva@x.es", 0, nullptr}};
    const mapi::MapiFileDesc files[] = {{0, 0, 0, "c:\\a.pdf", "a.pdf", nullptr}};
    mapi::MapiMessage message;
    message.lpszSubject = "Asunto";
    message.lpszNoteText = "Texto";
    message.lpszMessageType = "IPM.Note";
    // One text carries both parts: the date before the space and the time after it are read back
    // separately.
    message.lpszDateReceived = "2024/03/07 09:15";
    message.lpOriginator = &from;
    // The counts must match the arrays, as the pointers alone do not tell where they end.
    message.nRecipCount = 2;
    message.lpRecips = to;
    message.nFileCount = 1;
    message.lpFiles = files;
    MAPIMSG m;
    m.STRUC2OBJ(&message);
    EXPECT_EQ(m.SUBJECT, "Asunto");
    EXPECT_EQ(m.MSGTYPE(), "IPM.Note");
    EXPECT_EQ(m.DATERECEIVED(), rt::Date::fromYmd(2024, 3, 7));
    EXPECT_EQ(m.TIMERECEIVED(), "09:15");
    // The originator is given by its name, while the recipients below are checked by their
    // addresses.
    EXPECT_EQ(m.ORIGINATOR(), "Ana");
    ASSERT_EQ(m.RECIPLIST().size(), 2u);
    EXPECT_EQ(m.RECIPLIST()[1].ADDRESS, "eva@x.es");
    EXPECT_EQ(m.RECIPLIST()[1].CLASS, mapi::MAPI_CC);
    ASSERT_EQ(m.FILELIST().size(), 1u);
    EXPECT_EQ(m.FILELIST()[0].FULLPATH, "c:\\a.pdf");
    EXPECT_EQ(m.FILELIST()[0].FILENAME, "a.pdf");
}

}  // namespace
}  // namespace merge::testing
