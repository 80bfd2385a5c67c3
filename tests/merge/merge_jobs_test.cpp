// Merge jobs from the dialogs to the result: options, model and destination, the job
// parameters, the merge by the built-in merger or a program of bin\, and the key list page.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <map>
#include <thread>

#include "common/numbers.h"
#include "merge/merger.h"
#include "merge/xfusion.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"
#include "tests/common/fake_general.h"
#include "tests/merge/merge_test_support.h"
#include "tests/support/byte_files.h"
#include "tests/support/command_output.h"

namespace merge::testing {
namespace {

// Takes merge jobs from scripted dialog answers to the finished document. PROCESOINICIO asks for
// model, destination and, if needed, merge type, then starts the key file; the caller adds keys
// with GRABA; PROCESOFINAL merges and opens the result. Answers must be queued before the call
// that asks, in the order of asking. The fixture's general parameters hold the remembered folders,
// and ProgramJobTest adds an option whose program is a fake steered by environment variables.
// Failures are checked by the boxes shown and by the earlier destination still being there.
class MergeJobTest : public MergeTest {
  protected:
    void SetUp() override {
        MergeTest::SetUp();
        common::installGeneralParameters(&general);
        // Reaches the key file as the job parameter DECIMALES.
        company().DECIMALES = 2;
        fs::create_directories(native("ejemplos"));
        fs::create_directories(native("out"));
    }
    // Parameters of the job's key file, {name, text or number}.
    std::vector<std::string> jobParameters(XFUSION& job) {
        // Closes the job's key file before reading it through a second object, so a test calls
        // this once its job has nothing more to write.
        job.CIERRA();
        FFUSION db(job.fichero()->CNOMBRE);
        std::vector<std::string> rows;
        // Only records of class C are parameters; the data keys are passed over. Numbers go
        // through std::to_string, which prints six decimals, so 2 reads "2.000000".
        for (db.GOTOP(); !db.EOF_(); db.SKIP())
            if (db.CLASE() == "C")
                rows.push_back(
                    rt::allTrim(db.NOMBRE()) + "=" +
                    (db.TIPO() == "C" ? rt::allTrim(db.TEXTO()) : std::to_string(db.NUMERO())));
        db.CLOSE();
        return rows;
    }
    std::string nativeText(const std::string& relative) const { return native(relative).string(); }

    FakeGeneral general;
};

TEST_F(MergeJobTest, OptionsAreTheBuiltInOnesAndFiveFieldLinesSortedByDescription) {
    EXPECT_EQ(XFUSION(nullptr).LEEOPCIONES().size(), 3u);
    // Of the four lines only the first has exactly five fields. "Cuatro" has four, one is blank,
    // and the final separator of "Seis" opens a sixth, so the three built-in options grow to four.
    scratch.write("bin/Fx1.dat",
                  "Word\xB7"
                  "Fusion.exe\xB7"
                  "DOC\xB7"
                  "Documentos Word\xB7"
                  "doc\r\n"
                  "Cuatro\xB7"
                  "a\xB7"
                  "b\xB7"
                  "c\r\n"
                  "   \r\n"
                  "Seis\xB7"
                  "a\xB7"
                  "b\xB7"
                  "c\xB7"
                  "d\xB7\r\n");
    const std::vector<MergeOption> options = XFUSION(nullptr).LEEOPCIONES();
    std::vector<std::string> descriptions;
    for (const MergeOption& o : options)
        descriptions.push_back(o.description);
    EXPECT_EQ(descriptions,
              (std::vector<std::string>{"ARCHIVOS_HTML ", "DOCUMENTO_TEXTO ", "Documentos Word",
                                        "FORMATO_TEXTO_ENRIQUECIDO_RTF "}));
    // The fields are taken in the order of the line, from "Word" to the extension "doc".
    EXPECT_EQ(options[2], (MergeOption{"Word", "Fusion.exe", "DOC", "Documentos Word", "doc"}));
}

TEST_F(MergeJobTest, AnRtfModelChoosesItsOptionAndWritesTheJobParameters) {
    scratch.write("ejemplos/carta.rtf", "{\\rtf1 [NOMBRE]}");
    // The answers are used in the order queued: the model first, then the destination.
    dialogs->answerFile(nativeText("ejemplos/carta.rtf"));
    dialogs->answerFile(nativeText("out/mia"));  // typed without extension
    XFUSION job(nullptr);
    ASSERT_TRUE(job.PROCESOINICIO());
    // The extension .rtf belongs to one option, so there is nothing to ask.
    EXPECT_TRUE(dialogs->calls("pick").empty());
    // The extension comes from the chosen option, since the name was typed as "mia".
    EXPECT_EQ(job.CDESTINO, windows("out\\mia.rtf"));
    EXPECT_EQ(job.CPROGRAMA, "FusionarTxtRtfHtm");
    EXPECT_EQ(jobParameters(job), (std::vector<std::string>{
                                      "TIPO=RTF", "ORIGEN=" + windows("ejemplos\\carta.rtf"),
                                      "DESTINO=" + windows("out\\mia.rtf"), "DECIMALES=2.000000"}));
    // Folders remembered without their final "\", and saved.
    EXPECT_EQ(general.values["FUSION_MODELO"], windows("ejemplos"));
    EXPECT_EQ(general.values["FUSION_DESTINO"], windows("out"));
    // Nothing stays in memory only: what was set has also been saved.
    EXPECT_EQ(general.saved, general.values);
    const auto files = dialogs->calls("file");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].title, "INDICA_FICHERO_MODELO ");
    EXPECT_EQ(files[0].text, nativeText("ejemplos"));
    EXPECT_EQ(files[1].title, "INDICA_FICHERO_GENERAR ");
}

TEST_F(MergeJobTest, ADriveRootIsRememberedWithItsBackslash) {
    // Maps drive letters to folders below this one, so drives/c plays the part of drive C.
    os::setDriveRoot(native("drives"));
    scratch.write("drives/c/carta.txt", "x");
    dialogs->answerFile(nativeText("drives/c/carta.txt"));
    dialogs->answerFile(nativeText("out/carta_Fusion.txt"));
    XFUSION job(nullptr);
    EXPECT_TRUE(job.PROCESOINICIO());
    // The mapping would outlast this test, so it is undone as soon as the job has run.
    os::resetPaths();
    // A root keeps its backslash because "C:" alone means the current folder of that drive, not
    // its root.
    EXPECT_EQ(general.values["FUSION_MODELO"], "C:\\");
    EXPECT_EQ(general.values["FUSION_DESTINO"], windows("out"));
}

TEST_F(MergeJobTest, AModelNoOptionNamesAsksTheMergeTypeInThePickList) {
    scratch.write("ejemplos/carta.doc", "x");
    // Four file answers are needed for two files: the missing model and the destination equal to
    // the model are each refused once, and the same question comes back.
    dialogs->answerFile(nativeText("ejemplos/falta.doc"));  // missing: asked again
    dialogs->answerFile(nativeText("ejemplos/carta.doc"));
    dialogs->answerFile(nativeText("ejemplos/carta.doc"));  // the model itself: asked again
    dialogs->answerFile(nativeText("out/carta.doc"));
    // Counts from 1. The list is sorted by description, so 2 is DOCUMENTO_TEXTO, the TXT type.
    dialogs->answerPick({2});
    dialogs->answerBox(gui::Button::Ok);   // the missing model
    dialogs->answerBox(gui::Button::Yes);  // overwrite the model? yes, and then refused
    XFUSION job(nullptr);
    ASSERT_TRUE(job.PROCESOINICIO());
    EXPECT_EQ(dialogs->boxTexts(gui::BoxKind::Error),
              (std::vector<std::string>{"NO_EXISTE_EL_FICHERO " + windows("ejemplos\\falta.doc"),
                                        "EL_FICHERO_MODELO_Y_FICHERO_GENERAR_SON_MISMO "}));
    const auto choice = dialogs->calls("pick");
    // Repeating the file questions does not repeat this one: the type is asked once, with the
    // three built-in options.
    ASSERT_EQ(choice.size(), 1u);
    EXPECT_EQ(choice[0].title, "ELIJA_TIPO_FUSION ");
    EXPECT_EQ(choice[0].args.size(), 3u);
    EXPECT_EQ(jobParameters(job)[0], "TIPO=TXT");  // second in list order
}

TEST_F(MergeJobTest, GivingUpMakesNoKeyFile) {
    scratch.write("ejemplos/carta.xyz", "x");
    dialogs->answerFile(nativeText("ejemplos/carta.xyz"));
    dialogs->answerFile(nativeText("out/x"));
    // No pick answer is queued, which the scripted dialogs treat as a closed list.
    XFUSION job(nullptr);
    EXPECT_FALSE(job.PROCESOINICIO());  // the pick list was closed
    // The key file is made only once the merge type is known, so giving up leaves none behind.
    EXPECT_EQ(job.fichero(), nullptr);
    EXPECT_FALSE(XFUSION(nullptr).PROCESOINICIO());  // the model dialog was closed
}

TEST_F(MergeJobTest, OpeningAModelRemembersItsFolderAndOpensIt) {
    scratch.write("modelos/carta.rtf", "x");
    dialogs->answerFile(nativeText("modelos/carta.rtf"));
    EXPECT_TRUE(XFUSION(nullptr).ABRIRDOCUMENTO());
    EXPECT_EQ(general.saved["FUSION_MODELO"], windows("modelos"));
    EXPECT_EQ(dialogs->calls("start").size(), 1u);
    // No answer is left for the model dialog, so it counts as closed and nothing is opened.
    EXPECT_FALSE(XFUSION(nullptr).ABRIRDOCUMENTO());
}

TEST_F(MergeJobTest, TheBuiltInMergerMakesAndOpensTheDestination) {
    scratch.write("ejemplos/carta.txt", "Hola [NOMBRE] de [EMPRESA]");
    // The test itself writes only NOMBRE. The job adds the company's keys to the key file, which
    // is how [EMPRESA] gets its text.
    startup::GPARAMETROS->EMPRESA = "Demo SL";
    dialogs->answerFile(nativeText("ejemplos/carta.txt"));
    dialogs->answerFile(nativeText("out/carta_Fusion.txt"));
    XFUSION job(nullptr);
    ASSERT_TRUE(job.PROCESOINICIO());
    job.GRABA("D", "NOMBRE", "C", rt::Value("Ana"));
    EXPECT_TRUE(job.PROCESOFINAL());
    EXPECT_EQ(read(native("out/carta_Fusion.txt")), "Hola Ana de Demo SL");
    EXPECT_EQ(dialogs->texts("wait-open"), std::vector<std::string>{"REALIZANDO_FUSION "});
    const auto opened = dialogs->calls("start");
    // The only program start is the opening of the finished document; the built-in merger needs
    // none.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].args, std::vector<std::string>{nativeText("out/carta_Fusion.txt")});
}

class ProgramJobTest : public MergeJobTest {
  protected:
    void SetUp() override {
        MergeJobTest::SetUp();
        // Ties the extension doc to a program of bin, so a .doc model leaves the built-in merger
        // aside.
        scratch.write("bin/Fx1.dat",
                      "Word\xB7"
                      "Fusion.exe\xB7"
                      "DOC\xB7"
                      "Word\xB7"
                      "doc\r\n");
        scratch.write("ejemplos/carta.doc", "modelo");
        // An earlier result is already there. Tests that fail expect to read "anterior" again, and
        // those that succeed expect it replaced.
        scratch.write("out/carta.doc", "anterior");
    }
    // A merge job over the Word option up to the merge.
    XFUSION start(const std::string& destination = "out/carta.doc") {
        dialogs->answerFile(nativeText("ejemplos/carta.doc"));
        dialogs->answerFile(nativeText(destination));
        // The default destination exists, so the job asks before it overwrites it.
        dialogs->answerBox(gui::Button::Yes);  // overwrite
        XFUSION job(nullptr, realProcesses());
        // ASSERT_TRUE cannot be used here: it returns without a value, which a function returning
        // a job does not allow.
        EXPECT_TRUE(job.PROCESOINICIO());
        return job;
    }
    void install() {
        // The option names Fusion.exe, yet the native program carries no extension, so the job has
        // to find it as bin/Fusion.
        fs::copy_file(binaryFolder() / "tests/merge/merge_fake_program", native("bin/Fusion"));
    }
};

TEST_F(ProgramJobTest, AMissingProgramIsNotInstalled) {
    // install() is not called, so the option is offered but its program is absent. The message
    // names the Windows path.
    XFUSION job = start();
    EXPECT_FALSE(job.PROCESOFINAL());
    EXPECT_EQ(dialogs->boxTexts(gui::BoxKind::Error),
              std::vector<std::string>{"NO_INSTALADO_MODULO " + windows("bin\\Fusion.exe")});
    EXPECT_EQ(read(native("out/carta.doc")), "anterior");
}

TEST_F(ProgramJobTest, TheProgramsDestinationIsOpened) {
    install();
    // The started program inherits the environment, so the guard must live until PROCESOFINAL has
    // run.
    ostest::EnvGuard env("MERGE_FAKE_DESTINATION", "nuevo");
    XFUSION job = start();
    EXPECT_TRUE(job.PROCESOFINAL());
    EXPECT_EQ(read(native("out/carta.doc")), "nuevo");
    EXPECT_EQ(dialogs->calls("start").size(), 1u);
    EXPECT_EQ(dialogs->calls("wait-open")[0].title, "cancel");
}

TEST_F(ProgramJobTest, AnErrorFileIsShownAndTheEarlierDestinationKept) {
    install();
    // An error left by some earlier merge. It must be gone before the program runs, or it could be
    // taken for this job's error.
    scratch.write("tmp/FusionError.txt", "de antes");
    ostest::EnvGuard env("MERGE_FAKE_ERROR", "Falta la plantilla");
    ostest::EnvGuard tmp("MERGE_FAKE_TMP", nativeText("tmp").c_str());
    // The program writes a destination as well and ends with code 0. The error file alone makes
    // the job fail, and "cortado" gives way to the earlier text.
    ostest::EnvGuard dest("MERGE_FAKE_DESTINATION", "cortado");
    XFUSION job = start();
    EXPECT_FALSE(job.PROCESOFINAL());
    EXPECT_EQ(dialogs->boxTexts(gui::BoxKind::Error),
              std::vector<std::string>{"Falta la plantilla"});
    EXPECT_EQ(read(native("out/carta.doc")), "anterior");
    EXPECT_TRUE(dialogs->calls("start").empty());
}

// Two programs of one installation merging at once take turns at the merge error file: the
// error of a merge that failed while another's program ran was found by the other, which
// showed it as its own and put its earlier destination back instead of opening the new one.
TEST_F(ProgramJobTest, TwoProgramsMergingAtOnceEachMeetOnlyTheirOwnError) {
    install();
    scratch.write("out/otra.doc", "anterior");
    // Two marker files set the order: the first program makes one when it runs, and does not go on
    // until the other exists.
    const fs::path started = native("tmp/running"), go = native("tmp/go");
    // A program's merge in a process of its own: 0 when it ended as `succeeds` says, having
    // shown the errors given.
    auto merge = [&](const std::string& destination, bool succeeds,
                     const std::vector<std::string>& errors) {
        // The child gets its own copy of the dialogs and the environment. It must leave by _exit,
        // which skips the destructors and the rest of the test run that belong to the parent.
        const pid_t pid = ::fork();
        if (pid != 0) return pid;
        XFUSION job = start(destination);
        const bool done = job.PROCESOFINAL();
        ::_exit(done == succeeds && dialogs->boxTexts(gui::BoxKind::Error) == errors ? 0 : 1);
    };
    pid_t writing = 0;
    {
        // The guards last only for this block. The child took its copy of the environment at the
        // fork, so the second merge starts without these settings.
        ostest::EnvGuard destination("MERGE_FAKE_DESTINATION", "nuevo");
        ostest::EnvGuard running("MERGE_FAKE_STARTED", started.c_str());
        ostest::EnvGuard wait("MERGE_FAKE_WAITFOR", go.c_str());
        writing = merge("out/carta.doc", true, {});
    }
    // Waits until the first program really runs, so that its merge is under way when the second
    // begins. The value -2 means the child has not ended yet; any other one stops the test instead
    // of looping for ever.
    while (!fs::exists(started))
        ASSERT_EQ(childStatus(writing, WNOHANG), -2)
            << "the first merge ended before its program ran";
    pid_t failing = 0;
    {
        ostest::EnvGuard error("MERGE_FAKE_ERROR", "Falta la plantilla");
        ostest::EnvGuard tmp("MERGE_FAKE_TMP", nativeText("tmp").c_str());
        failing = merge("out/otra.doc", false, {"Falta la plantilla"});
    }
    // Where nothing makes it wait, the second merge runs its course meanwhile.
    int failed = statusIfEndingSoon(failing);
    // Lets the first program finish, but only after the second merge had time to go wrong.
    testsupport::writeBytes(go, "");
    EXPECT_EQ(childStatus(writing), 0);
    // Here the second merge was still waiting for its turn, as it should, and it can end only now
    // that the first is done.
    if (failed == -2) failed = childStatus(failing);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(read(native("out/carta.doc")), "nuevo");
    EXPECT_EQ(read(native("out/otra.doc")), "anterior");
}

TEST_F(ProgramJobTest, AFailingProgramWithoutAnErrorFileIsAnError) {
    install();
    // The program fails but leaves no text of its own, so the job shows a general message with the
    // destination's name.
    ostest::EnvGuard env("MERGE_FAKE_EXIT", "4");
    XFUSION job = start();
    EXPECT_FALSE(job.PROCESOFINAL());
    EXPECT_EQ(dialogs->boxTexts(gui::BoxKind::Error),
              std::vector<std::string>{"ERROR_GENERANDO_EL_FICHERO " +
                                       os::displayPath(windows("out\\carta.doc"))});
    EXPECT_EQ(read(native("out/carta.doc")), "anterior");
}

// An amount the key file cannot hold even with the decimals it is shown with refuses the job
// before any merger or program reads the key file: its overflow mark reads 0 to every reader,
// and the letter said 0,00. The destinations made before stay byte for byte.
TEST_F(ProgramJobTest, AnAmountTheKeyFileCannotHoldRefusesTheJobAndNamesTheKey) {
    install();
    // Makes the comma the decimal mark in the amounts the messages show.
    PONSEPARADORES(",");
    // A program that did run would leave "nuevo" in the destination, so an unchanged file shows
    // that none was started.
    ostest::EnvGuard env("MERGE_FAKE_DESTINATION", "nuevo");
    scratch.write("ejemplos/carta.txt", "Saldo [SALDO]");
    scratch.write("out/carta_Fusion.txt", "anterior");
    const std::string before = read(native("out/carta.doc"));
    // Record 6 follows from the order of writing: four job parameters, then IMPORTE as the fifth
    // and SALDO as the sixth.
    const std::string refusal =
        "El importe -12.345.678.901,2345 de la clave SALDO (registro 6 del fichero de claves del "
        "trabajo) no cabe en su campo NUMERO. No se hace el trabajo: el documento dir\xED"
        "a otro importe.";
    auto fill = [](XFUSION& job) {
        // With its two decimals this amount takes 15 characters. SALDO takes 17 with its sign,
        // point and four decimals, which is too wide.
        job.GRABA("D", "IMPORTE", "N", rt::Value(999999999999.99), 2);  // fits with its decimals
        job.GRABA("D", "SALDO", "N", rt::Value(-12345678901.2345), 4);
        job.GRABA("D", "OTRO", "N", rt::Value(-1.0e16), 0);  // the first is named
    };
    {
        XFUSION job = start();  // a program of bin\ merges
        fill(job);
        EXPECT_FALSE(job.PROCESOFINAL());
    }
    // The same keys with a text model, which goes to the built-in merger. The refusal must be the
    // same one.
    dialogs->answerFile(nativeText("ejemplos/carta.txt"));
    dialogs->answerFile(nativeText("out/carta_Fusion.txt"));
    dialogs->answerBox(gui::Button::Yes);
    XFUSION builtIn(nullptr, realProcesses());
    ASSERT_TRUE(builtIn.PROCESOINICIO());
    fill(builtIn);
    EXPECT_FALSE(builtIn.PROCESOFINAL());
    XFUSION generator(nullptr, realProcesses());
    // This job skips the dialogs, so it writes the same four parameters by hand and SALDO is
    // record 6 again.
    generator.CREAFICHERO();
    generator.GRABA("C", "TIPO", "C", rt::Value("PDF"));
    generator.GRABA("C", "ORIGEN", "C", rt::Value("script"));
    generator.GRABA("C", "DESTINO", "C", rt::Value(windows("out\\carta.doc")));
    generator.GRABA("C", "DECIMALES", "N", rt::Value(2.0));
    fill(generator);
    generator.CIERRA();
    // LANZA puts the general message with the destination before the refusal, whereas PROCESOFINAL
    // shows the refusal alone.
    EXPECT_FALSE(generator.LANZA(windows("out\\carta.doc")));
    EXPECT_EQ(dialogs->boxTexts(gui::BoxKind::Error),
              (std::vector<std::string>{refusal, refusal,
                                        "ERROR_GENERANDO_EL_FICHERO " +
                                            os::displayPath(windows("out\\carta.doc")) + "\r\n" +
                                            refusal}));
    EXPECT_EQ(read(native("out/carta.doc")), before);
    EXPECT_EQ(read(native("out/carta_Fusion.txt")), "anterior");
    EXPECT_TRUE(dialogs->calls("start").empty());
    // The refusal comes before the wait window, so none was opened for any of the three jobs.
    EXPECT_TRUE(dialogs->calls("wait-open").empty());

    // An infinite amount, a division by zero of the caller's, is read by no one as 0 either.
    XFUSION infinite(nullptr, realProcesses());
    infinite.CREAFICHERO();
    // The only record of its file, hence "registro 1" in the message.
    infinite.GRABA("D", "MEDIA", "N", rt::Value(HUGE_VAL), 2);
    infinite.CIERRA();
    EXPECT_FALSE(infinite.LANZAW());
    // Read from lastRun, because the text is left there when LANZAW refuses a job.
    EXPECT_EQ(infinite.lastRun.startError,
              "El importe ***************,** de la clave MEDIA (registro 1 del fichero de claves "
              "del trabajo) no cabe en su campo NUMERO. No se hace el trabajo: el documento "
              "dir\xED"
              "a otro importe.");
}

TEST_F(MergeJobTest, TheKeyListPage) {
    startup::GPARAMETROS->IDNOMBRE = "Demo & Cia";
    XFUSION job(nullptr);
    // The 3 is how many numbered columns are listed, so TOTAL appears as [TOTAL.1] to [TOTAL.3].
    // Spaces around the main keys are removed, but "OTRA " in the last list keeps its own and
    // shows as [OTRA ].
    job.NOTEPADCLAVES("Claves de facturas",
                      {{" FECHA ", "Fecha de la factura "}, {"TOTAL", "Total"}}, 3, "L\xEDneas",
                      {{"OTRA ", "Otra clave"}});
    const std::string page = read(native("ejemplos/claves.htm"));
    // Keeps a copy outside the scratch folder for looking at; overwriting lets the test run again.
    fs::copy_file(native("ejemplos/claves.htm"), outputFolder() / "claves.htm",
                  fs::copy_options::overwrite_existing);
    EXPECT_NE(page.find("FECHA : Fecha de la factura"), std::string::npos);
    // The header row: three numbered cells and the title of the repeated keys.
    const size_t header = page.find(">[1]<");
    // The search result is used as a position below, so the test must stop here if the header is
    // missing.
    ASSERT_NE(header, std::string::npos);
    const std::string row = page.substr(header, page.find("</tr>", header) - header);
    size_t cells = 0;
    // Counts the cells that open after the match: columns 2 and 3 and the title, which makes
    // three.
    for (size_t at = row.find("<td"); at != std::string::npos; at = row.find("<td", at + 1))
        ++cells;
    EXPECT_EQ(cells, 3u);  // the first cell's tag stands before `header`
    EXPECT_NE(row.find("L\xEDneas"), std::string::npos);
    for (const char* key :
         {"[FECHA.1]", "[FECHA.2]", "[FECHA.3]", "[TOTAL.3]", "[NOMBRE]", "[FECHA_HOY]", "[OTRA ]"})
        EXPECT_NE(page.find(key), std::string::npos) << key;
    EXPECT_NE(page.find("Demo &amp; Cia"), std::string::npos);
    // The page lists common keys such as [NOMBRE], but it leaves out the company's own name for
    // itself.
    EXPECT_EQ(page.find("[EMPRESA]"), std::string::npos);
    EXPECT_EQ(dialogs->calls("start").size(), 1u);
}

}  // namespace
}  // namespace merge::testing
