/*
 * Exercises DATOSVIDEO, the store of window layouts and caption overrides, against tables on disk.
 * An object reads both tables when it is built, works on its memory (AVIDEO and AVIDEOTRAD) and
 * writes back through GRABAR and TRADGRABA, so the tests build a second object or read the table
 * directly to see what reached the disk. Layouts are kept under the chain of open windows that
 * PUSHSECUENCIA and POPSECUENCIA maintain, captions under a single window's code. Two tests fork
 * child processes to check that programs sharing the tables neither damage them nor undo each
 * other's saves.
 */
#include "startup/video.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "parameter_test_support.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/strings.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/support/stepped_child.h"

namespace startup {
namespace {

namespace fs = std::filesystem;
// The middle dot as one byte of code page 1252, the separator inside stored lines. Expected texts
// are bytes of that page, not UTF-8.
const std::string kDot = "\xB7";

// A width is stored relative to the font, as quotient and remainder of ten times the pixels by
// tam10x: 100 pixels at 70 give 1000 = 14 * 70 + 20, so "14.20". The part after the dot is a
// remainder, not a decimal fraction. Read back at 80 it gives (14 * 80 + 20) / 10 = 114.
TEST(ColumnWidths, TextFollowsTheFont) {
    struct Case {
        int pixels, tam10x;
        std::string text;
        std::optional<int> at70, at80;
    };
    // 5 pixels leave a quotient of 0 (50 = 0 * 70 + 50); such a text counts as no stored width,
    // though the arithmetic would give 5 back.
    const Case cases[] = {
        {100, 70, "14.20", 100, 114},
        {5, 70, "0.50", std::nullopt, std::nullopt},
        {70, 70, "10.0", 70, 80},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(columnWidthText({{"NOMBRE", c.pixels}}, c.tam10x),
                  "NOMBRE" + kDot + c.text + "\r\n");
        EXPECT_EQ(storedColumnWidth(c.text, 70), c.at70) << c.text;
        EXPECT_EQ(storedColumnWidth(c.text, 80), c.at80) << c.text;
    }
    EXPECT_EQ(storedColumnWidth("14", 70), std::nullopt);
}

class VideoTest : public InstallationTest {
  protected:
    std::string videoPath() const { return (root_ / "Comun").string() + "\\Video"; }
    fs::path videoFile() const { return root_ / "Comun" / "Video.dbf"; }
    fs::path captionFile() const { return root_ / "Comun" / "VideoTrad.dbf"; }
    // Reads the layouts straight from the table, in its own order and past any DATOSVIDEO.
    // SECUENCIA is a fixed-width character field, so its trailing blanks are trimmed before
    // comparing.
    std::vector<LayoutRecord> rows() {
        std::vector<LayoutRecord> out;
        dbf::WorkArea t;
        t.open(videoFile(), false, true);
        for (t.goTop(); !t.eof(); t.skip())
            out.push_back({rt::rTrim(t.fieldGet("SECUENCIA").asString()),
                           static_cast<int32_t>(t.fieldGet("X").asNumber()),
                           static_cast<int32_t>(t.fieldGet("Y").asNumber()),
                           static_cast<int32_t>(t.fieldGet("NUMREGS").asNumber()),
                           t.fieldGet("CAMPOS").asString()});
        return out;
    }
};

TEST_F(VideoTest, MissingTablesAreCreatedEmpty) {
    DATOSVIDEO video(videoPath());
    EXPECT_TRUE(fs::exists(videoFile()));
    EXPECT_TRUE(fs::exists(captionFile()));
    EXPECT_TRUE(video.AVIDEO.empty());
    EXPECT_EQ(video.BUSCASECUENCIA(), 0u);
    EXPECT_EQ(video.NUMREGS(12), 12);
}

// Each code takes three characters of the sequence, so "1" is padded to "001" and a pop can cut
// off just the last window. VENTANAACTUAL follows the innermost window.
TEST_F(VideoTest, WindowSequence) {
    DATOSVIDEO video(videoPath());
    video.PUSHSECUENCIA("1");
    EXPECT_EQ(video.SECUENCIAACTUAL, "001");
    video.PUSHSECUENCIA("E05");
    EXPECT_EQ(video.VENTANAACTUAL, "E05");
    video.POPSECUENCIA();
    EXPECT_EQ(video.SECUENCIAACTUAL, "001");
    EXPECT_EQ(video.VENTANAACTUAL, "001");
    video.POPSECUENCIA();
    EXPECT_EQ(video.SECUENCIAACTUAL, "");
    EXPECT_EQ(video.VENTANAACTUAL, "");
}

TEST_F(VideoTest, LayoutsAreKeptPerSequenceAndSaved) {
    DATOSVIDEO video(videoPath());
    video.PUSHSECUENCIA("E05");
    video.PUSHSECUENCIA("005");
    video.AGREGAGRID({10, 20, 300, 200}, {{"NOMBRE", 100}, {"NIF", 5}}, 0, 70);
    video.AGREGAGRID({11, 21, 300, 200}, {{"NOMBRE", 100}}, 0, 70);
    // A stored 0 is a value of its own: the default of 12 applies only while the sequence has no
    // layout.
    EXPECT_EQ(video.NUMREGS(12), 0);
    video.POPSECUENCIA();
    video.POPSECUENCIA();
    // Opened on its own, window 005 has the key "005", apart from "E05005", so this adds a second
    // layout.
    video.PUSHSECUENCIA("005");
    video.AGREGA({-5000, 20000, 0, 0}, 15, "");
    video.POPSECUENCIA();
    video.AGREGASHELL({1, 2, 800, 600});
    EXPECT_EQ(video.AVIDEO.size(), 3u);
    video.GRABAR();
    EXPECT_FALSE(video.CAMBIADO);
    EXPECT_EQ(rows(), (std::vector<LayoutRecord>{
                          {"E05005", 11, 21, 0, "NOMBRE" + kDot + "14.20\r\n"},
                          {"005", -999, 9999, 15, ""},
                          {"", 1, 2, 0, "800" + kDot + "600"},
                      }));

    DATOSVIDEO again(videoPath());
    again.PUSHSECUENCIA("E05");
    again.PUSHSECUENCIA("005");
    EXPECT_EQ(again.LISTACAMPOS(),
              (std::vector<std::pair<std::string, std::string>>{{"NOMBRE", "14.20"}}));
    EXPECT_EQ(again.storedOrigin()->x, 11);
}

// Programs of the installation starting and saving their window layouts at once in the one
// shared table: every save is written, and the table is there afterwards, sound, holding the
// last save's layouts.
TEST_F(VideoTest, ProgramsSavingAtOnceLeaveTheTableWhole) {
    // The tables are created before the first fork, so the children compete in reading and saving,
    // not in creating them. The temporary is gone before any child starts.
    DATOSVIDEO{videoPath()};
    constexpr int kPrograms = 6, kSaves = 25;
    std::vector<pid_t> programs;
    for (int p = 0; p < kPrograms; ++p) {
        const pid_t pid = ::fork();
        // The child leaves through _exit, since returning would carry on with the parent's test
        // run in a second process. Exceptions are caught here for the same reason.
        if (pid == 0) {
            int failed = 0;
            try {
                DATOSVIDEO video(videoPath());
                for (int i = 0; i < kSaves; ++i) {
                    video.PUSHSECUENCIA(std::to_string(100 + p));
                    video.AGREGA({p, i, 0, 0}, 15, "");
                    video.POPSECUENCIA();
                    video.GRABAR();
                    // A save that did not go through shows in CAMBIADO staying true.
                    failed += video.CAMBIADO ? 1 : 0;
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "program %d: %s\n", p, e.what());
                failed = 100;
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
        programs.push_back(pid);
    }
    for (const pid_t pid : programs) {
        int status = -1;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save was lost";
    }
    ASSERT_TRUE(fs::exists(videoFile()));
    const std::vector<LayoutRecord> saved = rows();
    // Whichever program saves last, that save is its 25th, with Y = 24.
    EXPECT_TRUE(std::any_of(saved.begin(), saved.end(),
                            [](const LayoutRecord& r) { return r.Y == kSaves - 1; }));
    EXPECT_EQ(dbf::testing::dbfcheckProblems(videoFile()), "");
}

// A person's run of a program of the installation: the program reads the layouts and captions
// when it starts and, once the test lets it on, a window of the sequence closes, its list's
// captions are named (or cleared, when empty), and both are saved.
struct ProgramRun {
    std::string sequence;
    WindowPosition at;
    int32_t rows = 0;
    std::string columns, captions;
};

int runProgram(const std::string& videoPath, const ProgramRun& run,
               const testsupport::SteppedChild::Step& step) {
    DATOSVIDEO video(videoPath);
    // The tables have been read by now. Waiting here lets this program's memory fall behind what
    // the others save, which is the case under test.
    step();
    video.SECUENCIAACTUAL = run.sequence;
    video.AGREGA(run.at, run.rows, run.columns);
    video.GRABAR();
    // Captions belong to the innermost window alone: "E05005" gives "005". The sequence needs at
    // least three characters, or the subtraction wraps round and substr throws.
    const std::string code = run.sequence.substr(run.sequence.size() - 3);
    auto window = std::find_if(video.AVIDEOTRAD.begin(), video.AVIDEOTRAD.end(),
                               [&](const auto& pair) { return pair.first == code; });
    if (window == video.AVIDEOTRAD.end())
        window = video.AVIDEOTRAD.insert(video.AVIDEOTRAD.end(), {code, ""});
    window->second = run.captions;
    return !video.CAMBIADO && video.TRADGRABA() ? 0 : 1;
}

// Programs of the installation that read the layouts at their start and then each save a
// window of their own: every program's layout and captions are in the tables afterwards, beside
// what was saved before they started, and of two programs saving the same window the later
// one's stand. Each wrote its whole memory as the tables, so the last save undid what every
// other program had saved since it started.
TEST_F(VideoTest, EachProgramsSaveKeepsWhatTheOthersSaved) {
    {
        DATOSVIDEO video(videoPath());
        video.AGREGASHELL({1, 2, 800, 600});
        video.SECUENCIAACTUAL = "E05";
        video.AGREGA({5, 5, 0, 0}, 0, "");
        video.GRABAR();
        video.AVIDEOTRAD = {{"E05", "NIF" + kDot + "CIF"}, {"004", "NOMBRE" + kDot + "Cliente"}};
        ASSERT_TRUE(video.TRADGRABA());
    }
    // The first five save at once; the last saves the fifth's window after all of them.
    const ProgramRun runs[] = {
        {"001", {10, 11, 0, 0}, 12, "NOMBRE" + kDot + "14.20\r\n", "NOMBRE" + kDot + "Raz\xF3n"},
        {"E05005", {20, 21, 0, 0}, 7, "", "IMPORTE" + kDot + "Saldo"},
        {"E05", {30, 31, 0, 0}, 0, "", ""},
        {"002", {35, 36, 0, 0}, 3, "", "NIF" + kDot + "DNI"},
        {"003", {40, 41, 0, 0}, 5, "", "NOMBRE" + kDot + "Primero"},
        {"003", {50, 51, 0, 0}, 6, "", "NOMBRE" + kDot + "Segundo"},
    };
    std::vector<std::unique_ptr<testsupport::SteppedChild>> programs;
    for (const ProgramRun& run : runs) {
        programs.push_back(std::make_unique<testsupport::SteppedChild>(
            [&](const testsupport::SteppedChild::Step& step) {
                return runProgram(videoPath(), run, step);
            }));
        // Each child is waited for until it has read the tables, so all six start from the same
        // contents before the first save.
        ASSERT_TRUE(programs.back()->reached());
    }
    for (size_t i = 0; i + 1 < programs.size(); ++i)
        programs[i]->letOn();
    for (size_t i = 0; i + 1 < programs.size(); ++i)
        EXPECT_EQ(programs[i]->end(), 0) << runs[i].sequence;
    // Let on only after the other five have ended, which settles whose save of 003 is the later
    // one.
    programs.back()->letOn();
    EXPECT_EQ(programs.back()->end(), 0);

    // Each row as an outside reader finds it, "SECUENCIA|X|Y|NUMREGS|CAMPOS" of the layouts
    // and "SECUENCIA|CAMPOS" of the captions, sorted.
    const auto read =
        dbf::testing::python(root_, "video, captions = '" + videoFile().string() + "', '" +
                                        captionFile().string() + "'\n" + R"(import dbfread, sys
def rows(table, fields):
    return sorted('|'.join('' if r[f] is None else str(r[f]) for f in fields)
                  for r in dbfread.DBF(table, encoding='cp1252'))
out = rows(video, ['SECUENCIA', 'X', 'Y', 'NUMREGS', 'CAMPOS']) + ['--'] + rows(
    captions, ['SECUENCIA', 'CAMPOS'])
sys.stdout.buffer.write('\n'.join(out).encode('cp1252'))
)");
    ASSERT_EQ(read.status, 0) << read.output;
    std::vector<std::string> layouts = {
        "|1|2|0|800" + kDot + "600", "E05|30|31|0|", "001|10|11|12|NOMBRE" + kDot + "14.20\r\n",
        "E05005|20|21|7|",           "002|35|36|3|", "003|50|51|6|",
    };
    // E05 has no row, as its run cleared the captions with an empty text. The captions of "E05005"
    // stand under 005.
    std::vector<std::string> captions = {
        "001|NOMBRE" + kDot + "Raz\xF3n", "005|IMPORTE" + kDot + "Saldo",  "002|NIF" + kDot + "DNI",
        "003|NOMBRE" + kDot + "Segundo",  "004|NOMBRE" + kDot + "Cliente",
    };
    // Both sides sort whole joined rows. Python compares code points and std::string unsigned
    // bytes; the orders agree here because these characters have the same value in code page 1252
    // and Unicode.
    std::sort(layouts.begin(), layouts.end());
    std::sort(captions.begin(), captions.end());
    std::string expected;
    for (const std::string& row : layouts)
        expected += row + "\n";
    // The script joins its rows with line feeds and ends without one, hence the feed after each
    // layout but before each caption.
    expected += "--";
    for (const std::string& row : captions)
        expected += "\n" + row;
    EXPECT_EQ(read.output, expected);
    EXPECT_EQ(dbf::testing::dbfcheckProblems(videoFile()), "");
    EXPECT_EQ(dbf::testing::dbfcheckProblems(captionFile()), "");
}

TEST_F(VideoTest, SaveWithoutChangesWritesNothing) {
    DATOSVIDEO video(videoPath());
    fs::remove(videoFile());  // a save would create it again
    video.GRABAR();
    EXPECT_FALSE(fs::exists(videoFile()));
}

TEST_F(VideoTest, LaterRowOfTheSameSequenceWins) {
    dbf::WorkArea::create(videoFile(), {{"SECUENCIA", 'C', 60, 0},
                                        {"X", 'N', 5, 0},
                                        {"Y", 'N', 5, 0},
                                        {"NUMREGS", 'N', 4, 0},
                                        {"CAMPOS", 'M', 10, 0}});
    {
        dbf::WorkArea t;
        t.open(videoFile(), false, false);
        for (int x : {1, 2}) {
            t.append();
            t.fieldPut("SECUENCIA", rt::Value("001"));
            t.fieldPut("X", rt::Value(x));
        }
        t.close();
    }
    DATOSVIDEO video(videoPath());
    ASSERT_EQ(video.AVIDEO.size(), 1u);
    EXPECT_EQ(video.AVIDEO[0].X, 2);
    // No layout was added since reading, so the flag is raised by hand to force a save; afterwards
    // the table holds a single row for 001.
    video.CAMBIADO = true;
    video.GRABAR();
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(VideoTest, TableOfAnotherLayoutIsReplaced) {
    dbf::WorkArea::create(videoFile(), {{"OTRO", 'C', 10, 0}});
    DATOSVIDEO video(videoPath());
    dbf::WorkArea t;
    t.open(videoFile(), false, true);
    EXPECT_GT(t.fieldPos("X"), 0);
}

TEST_F(VideoTest, CaptionOverrides) {
    struct Case {
        std::string lines;
        std::string header;  // of the NOMBRE column afterwards
    };
    // A line counts only with exactly one dot and a caption that is not empty; otherwise the
    // column keeps "Nombre". Of two lines for one column the later wins, trimmed, so " Dos " gives
    // "Dos".
    const Case cases[] = {
        {"NOMBRE" + kDot + "Raz\xF3n social", "Raz\xF3n social"},
        {"NOMBRE" + kDot, "Nombre"},
        {"NOMBRE" + kDot + "Raz\xF3n" + kDot + "social", "Nombre"},
        {"NOMBRE" + kDot + "Uno\r\nNOMBRE" + kDot + " Dos ", "Dos"},
        {"NIF" + kDot + "CIF", "Nombre"},
    };
    for (const Case& c : cases) {
        DATOSVIDEO video(videoPath());
        // The entry for 002 names the same column, to show that only the current window's captions
        // are used.
        video.AVIDEOTRAD = {{"002", "NOMBRE" + kDot + "Otra"}, {"005", c.lines}};
        video.PUSHSECUENCIA("005");
        const rt::Value columns =
            rt::Value::array({rt::Value::array({"NOMBRE", "C", 30, "Nombre"})});
        // columns is const, yet its contents change: TRADDLV writes the caption into the array the
        // caller holds. Indexes start at 1, so [1][4] is the header of the first column.
        video.TRADDLV(columns);
        EXPECT_EQ(columns[1][4].asString(), c.header) << c.lines;
    }
}

TEST_F(VideoTest, CaptionOverridesAreSavedWithoutBlankOnes) {
    {
        DATOSVIDEO video(videoPath());
        video.AVIDEOTRAD = {{"005", "NOMBRE" + kDot + "Raz\xF3n social"}, {"TRA", " \r\n "}};
        video.TRADGRABA();
    }
    DATOSVIDEO video(videoPath());
    EXPECT_EQ(video.AVIDEOTRAD, (std::vector<std::pair<std::string, std::string>>{
                                    {"005", "NOMBRE" + kDot + "Raz\xF3n social"}}));
}

}  // namespace
}  // namespace startup
