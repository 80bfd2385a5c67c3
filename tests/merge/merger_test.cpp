// The built-in merger over real key files: keys found, left as they stood, asked of the user,
// the three document kinds, and the errors it leaves in the merge error file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <random>

#include "merge/merger.h"
#include "merge/xfusion.h"
#include "platform/dbf/work_area.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"
#include "tests/merge/merge_test_support.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/support/another_user.h"
#include "tests/support/command_output.h"
#include "tests/support/swapped_at_open.h"
#include "tests/support/tree_snapshot.h"

namespace merge::testing {
namespace {

class MergerTest : public MergeTest {
  protected:
    void SetUp() override {
        MergeTest::SetUp();
        rt::settings().decimalSep = ',';
        rt::settings().thousandSep = '.';
    }

    // A job that merges modelo.txt into carta.txt.
    void startLetter(XFUSION& job) {
        job.CREAFICHERO();
        job.GRABA("C", "ORIGEN", "C", rt::Value(windows("modelo.txt")));
        job.GRABA("C", "DESTINO", "C", rt::Value(windows("carta.txt")));
    }
    // The letter's model written and its job's key file closed and copied where mergerun reads
    // it; mergerun's status on it, its standard error in err.txt.
    int mergerunLetter(XFUSION& job, const std::string& model, fs::path* keyFileOut = nullptr) {
        job.CIERRA();
        scratch.write("modelo.txt", model);
        const fs::path folder = native("claves"), keyFile = folder / "trabajo.dbf";
        fs::create_directories(folder);
        fs::copy_file(os::resolve(job.fichero()->CNOMBRE), keyFile);
        if (keyFileOut) *keyFileOut = keyFile;
        return std::system(("'" + (binaryFolder() / "tools/mergerun").string() + "' '" +
                            keyFile.string() + "' 2>'" + native("err.txt").string() +
                            "' >/dev/null")
                               .c_str());
    }

    // Writes the model, a job of type cType over it with the standard data keys, merges, and
    // answers the destination's bytes.
    std::string merge(const std::string& model, const std::string& type = "TXT",
                      bool withYear = true) {
        scratch.write("modelo", model);
        XFUSION job(nullptr);
        job.CREAFICHERO();
        job.GRABA("C", "TIPO", "C", rt::Value(type));
        job.GRABA("C", "ORIGEN", "C", rt::Value(windows("modelo")));
        job.GRABA("C", "DESTINO", "C", rt::Value(windows("nada\\no.txt")));
        job.GRABA("C", "DESTINO", "C", rt::Value(windows("destino")));
        job.GRABA("C", "DECIMALES", "N", rt::Value(2));
        if (withYear) job.GRABA("C", "A\xD1O", "N", rt::Value(2008));
        job.GRABA("D", "NOMBRE", "C", rt::Value("Ana"));
        job.GRABA("D", "NOMBRE", "C", rt::Value("Otra"));
        job.GRABA("D", "LINEA.1", "C", rt::Value("uno"));
        job.GRABA("D", "LINEA.2", "C", rt::Value("dos"));
        job.GRABA("D", "CLIENTEX", "C", rt::Value("x"));
        job.GRABA("D", "CERO", "N", rt::Value(0), 2);
        job.GRABA("D", "IMPORTE", "N", rt::Value(1234.5), 2);
        job.GRABA("D", "TEXTO", "C", rt::Value("A&B \"q\" <x> \x80"));
        job.GRABA("D", "CAMI\xD3N", "C", rt::Value("Volvo {x}"));
        job.CIERRA();
        FUSIONARTXTRTFHTM(nullptr, *job.fichero());
        return read(native("destino"));
    }
};

struct Case {
    std::string model;
    std::string merged;
};

TEST_F(MergerTest, PlainTextKeys) {
    const std::string longKey = "[" + std::string(21, 'x') + "]";
    const Case cases[] = {
        {"Hola [NOMBRE].\r\n", "Hola Ana.\r\n"},  // twice written: the first record
        {"[nombre]|[  Nombre ]", "Ana|Ana"},
        {"[LINEA]-[LINEA.2]", "uno-dos"},
        {"[CLIENTE]", "[CLIENTE]"},  // only a longer name begins with it
        {"[DESCONOCIDA] []", "[DESCONOCIDA] []"},
        {longKey + " y ]", longKey + " y ]"},
        {"[[NOMBRE]", "[Ana"},
        {"fin [NOMB", "fin [NOMB"},
        {"[A\xD1O]/[A\xD1O 1]/[A\xD1O -1]/[A\xD1O-1]", "2008/2009/2007/2009"},
        {"[CERO] [IMPORTE]", "0,00 1.234,50"},
        {"[TEXTO]", "A&B \"q\" <x> \x80"},
        {"[ORIGEN] [DECIMALES]", "[ORIGEN] [DECIMALES]"},  // job parameters are no data keys
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(merge(c.model), c.merged) << c.model;
}

TEST_F(MergerTest, AYearKeyWithoutABaseYearStaysAsItStood) {
    EXPECT_EQ(merge("[A\xD1O 1]", "TXT", false), "[A\xD1O 1]");
}

TEST_F(MergerTest, AnyTypeButRtfAndHtmMergesAsText) {
    EXPECT_EQ(merge("{[TEXTO]}", "XYZ"), "{A&B \"q\" <x> \x80}");
}

TEST_F(MergerTest, HtmlEscapesTextsButNotNumbers) {
    const std::string merged = merge("<p>[TEXTO] [IMPORTE]</p>", "HTM");
    EXPECT_EQ(merged, "<p>A&amp;B &quot;q&quot; &lt;x&gt; &#128; 1.234,50</p>");
    std::ofstream(outputFolder() / "letter.htm", std::ios::binary) << merged;
}

TEST_F(MergerTest, RtfKeysAreReadThroughTheirEscapesAndValuesWrittenAsEscapes) {
    const std::string merged = merge("{\\rtf1 [CAMI\\'d3N] [NO\\b MBRE\\b0] [NOMBRE]}", "RTF");
    EXPECT_EQ(merged, "{\\rtf1 Volvo \\{x\\} [NO\\b MBRE\\b0] Ana}");
    std::ofstream(outputFolder() / "letter.rtf", std::ios::binary) << merged;
    std::ofstream(outputFolder() / "letter.txt", std::ios::binary)
        << merge("Estimado [NOMBRE]:\r\nImporte: [IMPORTE]\r\n");
}

TEST_F(MergerTest, InteractiveKeysAskEveryTimeAndPlainKeysRepeatTheFirstAnswer) {
    dialogs->answerKeyValue(gui::KeyValueAnswer{"1234,5", 1234.5});
    dialogs->answerKeyValue(gui::KeyValueAnswer{"Luis  ", 0});
    dialogs->answerKeyValue(gui::KeyValueAnswer{"abc", 0});
    dialogs->answerKeyValue(gui::KeyValueAnswer{"5", 5});
    dialogs->answerKeyValue(gui::KeyValueAnswer{"3,7", 3.7});
    const std::string merged = merge(
        "[?Importe|N2]/[? Nombre]/[?Letra|x]/[?Importe|N2]/[IMPORTE|N2]/[?Cantidad|N]/"
        "[IMPORTE]/[?Cancelada]");
    EXPECT_EQ(merged, "1.234,50/Luis/abc/5,00/1.234,50/4/1.234,50/[?Cancelada]");
    const auto asked = dialogs->calls("key-value");
    ASSERT_EQ(asked.size(), 6u);
    const std::pair<std::string, std::string> prompts[] = {{"IMPORTE", "N"},  {"NOMBRE", "C"},
                                                           {"LETRA", "X"},    {"IMPORTE", "N"},
                                                           {"CANTIDAD", "N"}, {"CANCELADA", "C"}};
    const int decimals[] = {2, 2, 2, 2, 0, 2};
    for (size_t k = 0; k < asked.size(); ++k) {
        EXPECT_EQ(asked[k].text, prompts[k].first);
        EXPECT_EQ(asked[k].title, prompts[k].second);
        EXPECT_EQ(asked[k].number, decimals[k]);
    }
}

TEST_F(MergerTest, InteractiveKeyTypes) {
    scratch.write("modelo", "");
    XFUSION job(nullptr);
    job.CREAFICHERO();
    job.GRABA("C", "DECIMALES", "N", rt::Value(3));
    job.CIERRA();
    BASEFUSION merger(nullptr, *job.fichero());
    EXPECT_EQ(merger.INTERACTIVASTIPO("PRECIO|N2"), (InteractiveKeyType{"PRECIO", "N", 2}));
    EXPECT_EQ(merger.INTERACTIVASTIPO("PRECIO|N"), (InteractiveKeyType{"PRECIO", "N", 0}));
    EXPECT_EQ(merger.INTERACTIVASTIPO("PRECIO"), (InteractiveKeyType{"PRECIO", "C", 3}));
    EXPECT_EQ(merger.INTERACTIVASTIPO("PRECIO|f|g"), (InteractiveKeyType{"PRECIO", "F|G", 3}));
    merger.FINAL();
}

TEST_F(MergerTest, ErrorsGoToTheMergeErrorFile) {
    XFUSION job(nullptr);
    job.CREAFICHERO();
    job.GRABA("C", "ORIGEN", "C", rt::Value(windows("falta.txt")));
    job.GRABA("C", "DESTINO", "C", rt::Value(windows("destino")));
    job.CIERRA();
    FUSIONARTXTRTFHTM(nullptr, *job.fichero());
    EXPECT_EQ(read(native("tmp/FusionError.txt")),
              "NO_SE_HA_PODIDO_ABRIR " + os::displayPath(windows("falta.txt")));
    EXPECT_FALSE(fs::exists(native("destino")));
    // The key file is closed again: it can be reopened for writing.
    EXPECT_NO_THROW(job.fichero()->REABRIR());
}

TEST_F(MergerTest, ADestinationThatCannotBeCreatedOrWrittenIsReported) {
    for (const std::string& destination : {windows("nada\\no.txt"), std::string("\\dev\\full")}) {
        scratch.write("modelo", "Hola [NOMBRE]");
        XFUSION job(nullptr);
        job.CREAFICHERO();
        job.GRABA("C", "ORIGEN", "C", rt::Value(windows("modelo")));
        job.GRABA("C", "DESTINO", "C", rt::Value(destination));
        job.CIERRA();
        fs::remove(native("tmp/FusionError.txt"));
        FUSIONARTXTRTFHTM(nullptr, *job.fichero());
        EXPECT_EQ(read(native("tmp/FusionError.txt")),
                  "NO_SE_HA_PODIDO_CREAR " + os::displayPath(destination));
    }
}

TEST_F(MergerTest, AKeyFileMergedAgainReadsItsParametersAgain) {
    scratch.write("modelo", "[NOMBRE]");
    XFUSION job(nullptr);
    job.CREAFICHERO();
    job.GRABA("C", "ORIGEN", "C", rt::Value(windows("modelo")));
    job.GRABA("C", "DESTINO", "C", rt::Value(windows("destino")));
    job.GRABA("D", "NOMBRE", "C", rt::Value("Ana"));
    job.CIERRA();
    for (int run = 0; run < 2; ++run) {
        fs::remove(native("destino"));
        FUSIONARTXTRTFHTM(nullptr, *job.fichero());
        EXPECT_EQ(read(native("destino")), "Ana") << run;
    }
}

// A model of many lines, so its document is written in several pieces, and that document.
struct LongLetter {
    std::string model, merged;
    LongLetter() {
        for (int line = 0; line < 20000; ++line) {
            model += "Estimada [NOMBRE], l\xEDnea " + std::to_string(line) + "\r\n";
            merged += "Estimada Ana, l\xEDnea " + std::to_string(line) + "\r\n";
        }
    }
};

// The job of merging `origin` into `destination` with NOMBRE "Ana".
void writeJob(XFUSION& job, const std::string& origin, const std::string& destination) {
    job.CREAFICHERO();
    job.GRABA("C", "ORIGEN", "C", rt::Value(origin));
    job.GRABA("C", "DESTINO", "C", rt::Value(destination));
    job.GRABA("D", "NOMBRE", "C", rt::Value("Ana"));
    job.CIERRA();
}

TEST_F(MergerTest, AModelMergedOntoItselfBecomesTheMergedDocument) {
    scratch.write("carta.txt", "Hola [NOMBRE]");
    XFUSION job(nullptr);
    writeJob(job, windows("carta.txt"), windows("carta.txt"));
    FUSIONARTXTRTFHTM(nullptr, *job.fichero());
    EXPECT_EQ(read(native("carta.txt")), "Hola Ana");
    EXPECT_FALSE(fs::exists(native("tmp/FusionError.txt")));
}

// On a real disk that fills up part way, the document that stood there stays whole, no piece of
// the new one is left beside it, and the failure is told.
TEST_F(MergerTest, AFullDiskLeavesTheOldDocumentWholeAndSaysSo) {
    const LongLetter letter;
    scratch.write("modelo.txt", letter.model);
    scratch.write("disco/carta.txt", "la carta de ayer");
    XFUSION job(nullptr);
    writeJob(job, windows("modelo.txt"), windows("disco\\carta.txt"));
    const bool ran = dbf::testing::runOnSmallDisk(native("disco"), 64 * 1024, native("fuera"), [&] {
        FUSIONARTXTRTFHTM(nullptr, *job.fichero());
    });
    if (!ran) GTEST_SKIP() << "no small disk can be mounted here";
    EXPECT_EQ(ostest::namesIn(native("fuera")), std::vector<std::string>{"carta.txt"});
    EXPECT_EQ(read(native("fuera/carta.txt")).substr(0, 40), "la carta de ayer");
    EXPECT_EQ(read(native("tmp/FusionError.txt")),
              "NO_SE_HA_PODIDO_CREAR " + os::displayPath(windows("disco\\carta.txt")));
    EXPECT_TRUE(read(native("modelo.txt")) == letter.model);
}

// The document's folder may be one others write: the file made beside the document, swapped for
// a link to another user's file whenever it is opened by its name, leads nothing out. The
// document stays the old one, and the failure is told.
TEST_F(MergerTest, TheFileBesideTheDocumentSwappedForALinkLeadsNothingOut) {
    const ostest::ScratchFolder shared, outside;
    shared.write("carta.txt", "la carta de ayer");
    outside.write("victim.txt", "lo que otro usuario guarda");
    scratch.write("modelo.txt", "Hola [NOMBRE]");
    const auto before = testsupport::treeSnapshot(outside.path());
    XFUSION job(nullptr);
    writeJob(job, windows("modelo.txt"), shared.windows() + "carta.txt");
    const testsupport::SwappedAtOpen run =
        testsupport::runWithNamesSwappedAtOpen(shared.path(), outside.path() / "victim.txt",
                                               [&] { FUSIONARTXTRTFHTM(nullptr, *job.fichero()); });
    if (run.status < 0) GTEST_SKIP() << "the merge cannot be traced here";
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.swapped.empty());
    EXPECT_EQ(testsupport::treeSnapshot(outside.path()), before);
    EXPECT_EQ(testsupport::treeSnapshot(shared.path()),
              (std::map<std::string, std::string>{{"carta.txt", "la carta de ayer"}}));
    EXPECT_EQ(read(native("tmp/FusionError.txt")),
              "NO_SE_HA_PODIDO_CREAR " + os::displayPath(shared.windows() + "carta.txt"));
    // Left alone, the document is made.
    fs::remove(native("tmp/FusionError.txt"));
    FUSIONARTXTRTFHTM(nullptr, *job.fichero());
    EXPECT_EQ(shared.read("carta.txt"), "Hola Ana");
}

// The data keys of a key file in the order of its index's tag, as the engine walks it.
std::vector<std::string> keysInIndexOrder(const fs::path& table) {
    dbf::WorkArea keys;
    keys.open(table, true, true);
    std::vector<std::string> names;
    if (keys.setOrder("principal"))
        for (keys.goTop(); !keys.eof(); keys.skip())
            names.push_back(rt::allTrim(keys.fieldGet("NOMBRE").asString()));
    keys.close();
    return names;
}

// The key file's folder may be one others write too: the files made there while its index of
// keys is made, swapped whenever opened by their names for links to another user's file or for
// that file itself (a hard link, a regular file to any open), lead nothing out: that file keeps
// its bytes and its one name, the key file and its index stay as they were. Left alone, the
// merge puts the index it built in place, and the keys are found through it.
TEST_F(MergerTest, FilesBesideTheKeyFileSwappedForLinksLeadNothingOut) {
    for (const auto swapFor :
         {testsupport::SwapFor::SymbolicLink, testsupport::SwapFor::HardLink}) {
        SCOPED_TRACE(swapFor == testsupport::SwapFor::HardLink ? "hard link" : "symbolic link");
        const ostest::ScratchFolder outside;
        const fs::path victim =
            outside.write("victim.txt", std::string(64, 'w'));  // a flag bit set at every byte
        scratch.write("modelo.txt", "Hola [NOMBRE] [APELLIDO], de [CIUDAD]");
        scratch.write("carta.txt", "la carta de ayer");
        const auto before = testsupport::treeSnapshot(outside.path());
        XFUSION job(nullptr);
        job.CREAFICHERO();
        job.GRABA("C", "ORIGEN", "C", rt::Value(windows("modelo.txt")));
        job.GRABA("C", "DESTINO", "C", rt::Value(windows("carta.txt")));
        job.GRABA("D", "NOMBRE", "C", rt::Value("Ana"));
        job.GRABA("D", "CIUDAD", "C", rt::Value("Soria"));
        job.GRABA("D", "APELLIDO", "C", rt::Value("Ruiz"));
        job.CIERRA();
        const fs::path table = os::resolve(job.fichero()->CNOMBRE);
        const fs::path index = dbf::siblingPath(table, "cdx");
        const std::string keys = read(table);
        const std::optional<std::string> indexBefore =
            fs::exists(index) ? std::optional(read(index)) : std::nullopt;
        const testsupport::SwappedAtOpen run = testsupport::runWithNamesSwappedAtOpen(
            table.parent_path(), victim, [&] { FUSIONARTXTRTFHTM(nullptr, *job.fichero()); },
            swapFor);
        if (run.status < 0) GTEST_SKIP() << "the merge cannot be traced here";
        EXPECT_FALSE(run.swapped.empty());
        EXPECT_EQ(testsupport::treeSnapshot(outside.path()), before);
        EXPECT_EQ(fs::hard_link_count(victim), 1u);
        EXPECT_TRUE(read(table) == keys);
        EXPECT_TRUE((fs::exists(index) ? std::optional(read(index)) : std::nullopt) == indexBefore);
        EXPECT_EQ(read(native("carta.txt")), "la carta de ayer");
        // Left alone, the merge is made.
        FUSIONARTXTRTFHTM(nullptr, *job.fichero());
        EXPECT_EQ(read(native("carta.txt")), "Hola Ana Ruiz, de Soria");
        EXPECT_EQ(keysInIndexOrder(table),
                  (std::vector<std::string>{"APELLIDO", "CIUDAD", "NOMBRE"}));
        EXPECT_EQ(fs::hard_link_count(index), 1u);
    }
}

// A merge killed just before any of the writes of its document leaves the old document or the
// whole new one.
TEST_F(MergerTest, AKillWhileWritingLeavesTheOldDocumentOrTheWholeNewOne) {
    const LongLetter letter;
    scratch.write("modelo.txt", letter.model);
    // Each run gets a key file of its own, so each indexes it alike before the document.
    auto freshJob = [&] {
        auto job = std::make_unique<XFUSION>(nullptr);
        writeJob(*job, windows("modelo.txt"), windows("carta.txt"));
        return job;
    };
    uint64_t indexChanges = 0, changes = 0;
    {
        const auto job = freshJob();
        dbf::testing::FaultyDisk counting;
        FUSIONTXTRTF opened(nullptr, *job->fichero());
        opened.FINAL();
        indexChanges = counting.changes();
    }
    {
        const auto job = freshJob();
        dbf::testing::FaultyDisk counting;
        FUSIONARTXTRTFHTM(nullptr, *job->fichero());
        changes = counting.changes();
    }
    ASSERT_TRUE(read(native("carta.txt")) == letter.merged);
    ASSERT_GE(changes, indexChanges + 6);
    for (uint64_t n = indexChanges + 1; n <= changes; ++n) {
        SCOPED_TRACE("killed before change " + std::to_string(n));
        scratch.write("carta.txt", "la carta de ayer");
        const auto job = freshJob();
        EXPECT_TRUE(
            dbf::testing::runKilledBefore(n, [&] { FUSIONARTXTRTFHTM(nullptr, *job->fichero()); }));
        const std::string now = read(native("carta.txt"));
        EXPECT_TRUE(now == "la carta de ayer" || now == letter.merged)
            << "neither the old document nor the new one: " << now.size() << " bytes";
        EXPECT_TRUE(read(native("modelo.txt")) == letter.model);
    }
    // What the killed merges left beside the document does not hinder the next one.
    FUSIONARTXTRTFHTM(nullptr, *freshJob()->fichero());
    EXPECT_TRUE(read(native("carta.txt")) == letter.merged);
}

// The key file's index of data keys is made anew at each merge: one a kill left behind at any
// change of the indexing, or one found empty or damaged, never stops the next merge, and the
// index stays the size of one made once.
TEST_F(MergerTest, AKeyIndexLeftByAKillOrFoundDamagedIsMadeAnewAndDoesNotGrow) {
    scratch.write("modelo.txt", "Hola [NOMBRE]");
    XFUSION job(nullptr);
    writeJob(job, windows("modelo.txt"), windows("carta.txt"));
    const fs::path table = os::resolve(job.fichero()->CNOMBRE);
    const fs::path index = dbf::siblingPath(table, "cdx");
    uint64_t indexChanges = 0;
    {
        dbf::testing::FaultyDisk counting;
        FUSIONTXTRTF opened(nullptr, *job.fichero());
        opened.FINAL();
        indexChanges = counting.changes();
    }
    ASSERT_GE(indexChanges, 3u);
    const auto size = fs::file_size(index);
    auto mergesWhole = [&] {
        scratch.write("carta.txt", "la carta de ayer");
        FUSIONARTXTRTFHTM(nullptr, *job.fichero());
        EXPECT_EQ(read(native("carta.txt")), "Hola Ana");
        EXPECT_EQ(fs::file_size(index), size);
        EXPECT_EQ(dbf::testing::dbfcheckProblems(table), "");
        for (const std::string& name : ostest::namesIn(table.parent_path()))
            EXPECT_NE(name.substr(0, 2), ".~") << "left beside the key file";
    };
    for (const std::string& planted : {std::string(), std::string(3000, 'x')}) {
        SCOPED_TRACE("index found holding " + std::to_string(planted.size()) + " bytes");
        ostest::ScratchFolder::writeTo(index, planted);
        mergesWhole();
    }
    for (uint64_t n = 1; n <= indexChanges; ++n) {
        SCOPED_TRACE("killed before change " + std::to_string(n));
        scratch.write("carta.txt", "la carta de ayer");
        ASSERT_TRUE(
            dbf::testing::runKilledBefore(n, [&] { FUSIONARTXTRTFHTM(nullptr, *job.fichero()); }));
        EXPECT_EQ(read(native("carta.txt")), "la carta de ayer");
        mergesWhole();
    }
}

// mergerun on a key file in a folder that takes no new file, or on a disk that fills up while
// the index is made: a Spanish message naming the cause and status 1, the key file and the
// letter as they were; once the folder takes files again, the same run completes.
TEST_F(MergerTest, MergerunSaysWhyTheKeyIndexCannotBeMadeAndARerunCompletes) {
    scratch.write("modelo.txt", "Hola [NOMBRE]");
    scratch.write("carta.txt", "la carta de ayer");
    XFUSION job(nullptr);
    writeJob(job, windows("modelo.txt"), windows("carta.txt"));
    const fs::path folder = native("claves"), keyFile = folder / "trabajo.dbf";
    fs::create_directories(folder);
    fs::copy_file(os::resolve(job.fichero()->CNOMBRE), keyFile);
    const std::string keyBytes = read(keyFile);
    const std::string mergerun = (binaryFolder() / "tools/mergerun").string();
    const std::string err = native("err.txt").string();
    auto command = [&](const fs::path& key) {
        return "'" + mergerun + "' '" + key.string() + "' 2>'" + err + "' >/dev/null";
    };

    // Another user may read the folder, the key file and the model, and write the letter.
    for (fs::path p = scratch.path(); p != p.root_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(scratch.path(), fs::perms::all, fs::perm_options::add);
    fs::permissions(native("carta.txt"), fs::perms::all, fs::perm_options::add);
    EXPECT_EQ(testsupport::runAsAnotherUser(command(keyFile)), 1);
    EXPECT_NE(read(fs::path(err)).find("No tiene permiso"), std::string::npos)
        << read(fs::path(err));
    EXPECT_EQ(ostest::namesIn(folder), std::vector<std::string>{"trabajo.dbf"});

    // A disk that holds the key file and has no room left for its index.
    const bool ran = dbf::testing::runOnSmallDisk(folder, 4 * 1024, native("fuera"), [&] {
        ostest::ScratchFolder::writeTo(
            native("estado"), std::to_string(WEXITSTATUS(std::system(command(keyFile).c_str()))));
    });
    if (!ran) GTEST_SKIP() << "no small disk can be mounted here";
    EXPECT_EQ(read(native("estado")), "1");
    EXPECT_NE(read(fs::path(err)).find("disco"), std::string::npos) << read(fs::path(err));
    EXPECT_EQ(ostest::namesIn(native("fuera")), std::vector<std::string>{"trabajo.dbf"});
    EXPECT_TRUE(read(native("fuera/trabajo.dbf")) == keyBytes);
    EXPECT_EQ(read(native("carta.txt")), "la carta de ayer");

    EXPECT_EQ(std::system(command(keyFile).c_str()), 0) << read(fs::path(err));
    EXPECT_EQ(read(native("carta.txt")), "Hola Ana");
}

// mergerun on a key file in a shared folder (anyone may add files, only their owner remove
// them) where someone else planted a pipe under the merge's error file: the pipe cannot be
// removed, yet the run neither waits on it to write an error nor to read one. It ends with
// status 1 and says in Spanish that it cannot tell whether the merge failed; the pipe and the
// files outside the folder are as they were. The harness's timeout only keeps a hang from
// holding the run.
TEST_F(MergerTest, MergerunDoesNotWaitOnAnErrorFilePlantedAsAPipe) {
    if (::getuid() != 0) GTEST_SKIP() << "only root can plant as another user";
    scratch.write("modelo.txt", "Hola [NOMBRE]");
    const fs::path folder = native("claves"), keyFile = folder / "trabajo.dbf";
    fs::create_directories(folder);
    for (fs::path p = scratch.path(); p != p.root_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(scratch.path(), fs::perms::all, fs::perm_options::add);
    fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
    ASSERT_EQ(::mkfifo((folder / "FusionError.txt").c_str(), 0666), 0);
    const std::string err = native("err.txt").string();
    struct Case {
        const char* name;
        const char* model;  // what the job merges: a missing model is an error to write
        const char* letter;
    } const cases[] = {{"merged", "modelo.txt", "Hola Ana"},
                       {"an error to write", "no existe.txt", "la carta de ayer"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch.write("carta.txt", "la carta de ayer");
        fs::permissions(native("carta.txt"), fs::perms::all, fs::perm_options::add);
        XFUSION job(nullptr);
        writeJob(job, windows(c.model), windows("carta.txt"));
        fs::remove(keyFile);
        fs::remove(dbf::siblingPath(keyFile, "cdx"));
        fs::copy_file(os::resolve(job.fichero()->CNOMBRE), keyFile);
        ASSERT_EQ(::chown(keyFile.c_str(), testsupport::kAnotherUser, testsupport::kAnotherUser),
                  0);
        const std::string outside = read(native("modelo.txt"));
        EXPECT_EQ(testsupport::runAsAnotherUser(
                      "timeout 30 '" + (binaryFolder() / "tools/mergerun").string() + "' '" +
                      keyFile.string() + "' 2>'" + err + "' >/dev/null"),
                  1);
        EXPECT_NE(read(fs::path(err)).find("no se sabe si la fusión tuvo errores"),
                  std::string::npos)
            << read(fs::path(err));
        EXPECT_EQ(read(native("carta.txt")), c.letter);
        EXPECT_EQ(read(native("modelo.txt")), outside);
        EXPECT_EQ(fs::symlink_status(folder / "FusionError.txt").type(), fs::file_type::fifo);
    }
}

// mergerun writes amounts as the reports do: "." between thousands, "," before the decimals,
// the sign against the first digit, at every thousands position and at the largest an N(12,2)
// field holds.
TEST_F(MergerTest, MergerunWritesAmountsWithTheInstallationsSeparators) {
    const std::pair<double, const char*> amounts[] = {{-1.5, "-1,50"},
                                                      {-999.5, "-999,50"},
                                                      {-1234.5, "-1.234,50"},
                                                      {-123456.78, "-123.456,78"},
                                                      {-1234567.89, "-1.234.567,89"},
                                                      {-99999999.99, "-99.999.999,99"},
                                                      {0, "0,00"},
                                                      {999999999.99, "999.999.999,99"}};
    std::string model, expected;
    XFUSION job(nullptr);
    startLetter(job);
    for (size_t i = 0; i < std::size(amounts); ++i) {
        const std::string key = "IMP" + std::to_string(i + 1);
        job.GRABA("D", key, "N", rt::Value(amounts[i].first), 2);
        model += key + "=[" + key + "]\r\n";
        expected += key + "=" + amounts[i].second + "\r\n";
    }
    job.GRABA("D", "UNIDADES", "N", rt::Value(int64_t{1000000}), 0);
    model += "UNIDADES=[UNIDADES]";
    expected += "UNIDADES=1.000.000";
    EXPECT_EQ(mergerunLetter(job, model), 0) << read(native("err.txt"));
    EXPECT_EQ(read(native("carta.txt")), expected);
}

// The widest amounts of a record's fields reach the merged letter whole: the job key file holds
// each as an outside reader reads it back, and the letter writes it with its key's decimals.
TEST_F(MergerTest, TheWidestAmountsReachTheKeyFileAndTheLetterWhole) {
    struct Amount {
        double value;
        int decimals;
        const char* read;    // by dbfread
        const char* letter;  // in the merged letter
    };
    const Amount amounts[] = {{99999999999.99, 2, "99999999999.99", "99.999.999.999,99"},
                              {-9999999999.99, 2, "-9999999999.99", "-9.999.999.999,99"},
                              {999999999999.99, 2, "999999999999.99", "999.999.999.999,99"},
                              {-99999999999.99, 2, "-99999999999.99", "-99.999.999.999,99"},
                              {123456789012.345, 3, "123456789012.345", "123.456.789.012,345"},
                              {-1234567890.2345, 4, "-1234567890.2345", "-1.234.567.890,2345"},
                              {0.0001, 4, "0.0001", "0,0001"},
                              {-0.004, 2, "-0.004", "0,00"}};
    std::string model, expectedRead, expectedLetter;
    XFUSION job(nullptr);
    startLetter(job);
    for (size_t i = 0; i < std::size(amounts); ++i) {
        const std::string key = "IMP" + std::to_string(i + 1);
        job.GRABA("D", key, "N", rt::Value(amounts[i].value), amounts[i].decimals);
        model += key + "=[" + key + "]\r\n";
        expectedRead += key + " " + amounts[i].read + "\n";
        expectedLetter += key + "=" + amounts[i].letter + "\r\n";
    }
    fs::path keyFile;
    EXPECT_EQ(mergerunLetter(job, model, &keyFile), 0) << read(native("err.txt"));
    EXPECT_EQ(read(native("carta.txt")), expectedLetter);
    EXPECT_EQ(testsupport::commandOutput(
                  "/usr/bin/python3 -c \"import dbfread,sys\n"
                  "for r in dbfread.DBF(sys.argv[1]):\n"
                  "    if r['CLASE'] == 'D': print(r['NOMBRE'], repr(r['NUMERO']))\" '" +
                  keyFile.string() + "'"),
              expectedRead);
}

TEST(KeyScanner, BufferedScanGivesTheSameBytesAsByteByByte) {
    std::mt19937 random(7);
    const std::string alphabet = "ab[]] \r\n\\{";
    std::string model;
    for (int k = 0; k < 20000; ++k)
        model += alphabet[random() % alphabet.size()];
    auto convert = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    std::string whole, bytewise;
    KeyScanner a(convert), b(convert);
    a.feed(model, whole);
    a.finish(whole);
    for (char c : model)
        b.feed(std::string_view(&c, 1), bytewise);
    b.finish(bytewise);
    EXPECT_EQ(whole, bytewise);
}

}  // namespace
}  // namespace merge::testing
