// The reminder list over Avisos.dbf and what the viewer does with it, without windows.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/dates.h"
#include "common/dialog_result.h"
#include "data/jserver.h"
#include "dialogs/reminders.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"
#include "startup/clll.h"
#include "startup/widgets/start.h"
#include "tests/dialogs/dialogs_test_support.h"
#include "tests/support/command_output.h"

namespace dialogs {
namespace {

namespace fs = std::filesystem;
using controls::testing::ControlsTest;

// Monday 11 March 2024.
const rt::Date T = rt::Date::fromYmd(2024, 3, 11);

class RemindersTest : public testing::FolderTest {
  protected:
    // The base class goes first, because it creates root_. The folder handed to CLAVISOS ends in
    // its separator.
    void SetUp() override {
        FolderTest::SetUp();
        folder_ = root_.string() + "/";
    }
    // Each call builds a new list that reads the table as it is on disk at that moment, so the
    // tests also use it to check what was really saved. The fixed day keeps the results from
    // depending on the clock.
    std::unique_ptr<CLAVISOS> list() {
        auto l = std::make_unique<CLAVISOS>(nullptr, folder_);
        l->today = [] { return T; };
        return l;
    }
    // A saved list of (days from T, notice, text).
    void save(const std::vector<std::tuple<int, int, std::string>>& entries) {
        // Position 0 in GRABAUNO adds a new reminder. ORDENAR then puts the list in date order
        // before it is written.
        auto l = list();
        for (const auto& [days, notice, text] : entries)
            l->GRABAUNO(0, text, T.addDays(days), notice);
        l->ORDENAR();
        ASSERT_TRUE(l->GRABAR());
    }
    // Read when list() is called, so a test can point it to another folder before its first list.
    std::string folder_;
};

TEST_F(RemindersTest, AMissingTableIsCreatedOnlyBySaving) {
    auto l = list();
    // A missing table is not an error: the list is empty and searches answer 0, the value for
    // "none". Neither creates the file.
    EXPECT_EQ(l->NLISTA(), 0);
    EXPECT_EQ(l->BUSCAR(1), 0);
    EXPECT_FALSE(fs::exists(root_ / "Avisos.dbf"));
    ASSERT_TRUE(l->GRABAR());
    // The table is read with the Python dbfread module rather than with the program's own classes,
    // so an error made alike in writing and reading would still show.
    const std::string out = testsupport::commandOutput(
        "/usr/bin/python3 -c \"import dbfread; t = dbfread.DBF('" +
        (root_ / "Avisos.dbf").string() +
        "'); print([(f.name, f.type, f.length) for f in t.fields], len(list(t)))\"");
    EXPECT_EQ(out, "[('FECHA', 'D', 8), ('PREAVISO', 'N', 2), ('MENSAJE', 'M', 10)] 0\n");
}

TEST_F(RemindersTest, SavedListReadsBackInDbfread) {
    save({{5, 0, rt::cp::utf8ToAnsi("Renovar el seguro del almacén")},
          {-2, 3, "Pagar la luz"},
          {0, 0, "Llamar al gestor"}});
    const std::string out = testsupport::commandOutput(
        "/usr/bin/python3 -c \"import dbfread\nfor r in dbfread.DBF('" +
        (root_ / "Avisos.dbf").string() +
        "', encoding='cp1252'): print(r['FECHA'], int(r['PREAVISO']), r['MENSAJE'])\"");
    // Saved with 5, -2 and 0 days, the reminders come out by date: the 9th, 11th and 16th. The
    // accented letter is stored in code page 1252 and printed by Python as the two bytes of UTF-8.
    EXPECT_EQ(out,
              "2024-03-09 3 Pagar la luz\n"
              "2024-03-11 0 Llamar al gestor\n"
              "2024-03-16 0 Renovar el seguro del almac\xC3\xA9n\n");
    // Loaded again: sorted, with the record numbers they had.
    auto l = list();
    ASSERT_EQ(l->NLISTA(), 3);
    // DATO takes a position counted from 1 and a field: 1 is the record number, 2 the date, 3 the
    // notice in days and 4 the text.
    EXPECT_EQ(l->DATO(1, 4).asString(), "Pagar la luz");
    EXPECT_EQ(l->DATO(3, 1).asInt(), 3);
    EXPECT_EQ(l->DATO(1, 3).asNumber(), 3);
}

// The suite names the folder in its Windows form; one whose path holds "ñ" and "€" is read and
// written all the same.
TEST_F(RemindersTest, AFolderWithAccentsInItsPathIsReadAndWritten) {
    const fs::path dir = root_ / "Común ñ €";
    fs::create_directories(dir);
    // The Windows form ends in a backslash, where the other tests pass a path ending in a slash.
    // It is set before save(), which builds its list from it.
    folder_ = os::toWindows(dir) + "\\";
    save({{1, 0, rt::cp::utf8ToAnsi("Cobrar al señor Núñez 5 €")}, {2, 0, "Pagar la luz"}});
    const std::string out = testsupport::commandOutput(
        "/usr/bin/python3 -c \"import dbfread\nfor r in dbfread.DBF('" +
        (dir / "Avisos.dbf").string() + "', encoding='cp1252'): print(r['MENSAJE'])\"");
    EXPECT_EQ(out, "Cobrar al señor Núñez 5 €\nPagar la luz\n");
    auto l = list();
    ASSERT_EQ(l->NLISTA(), 2);
    // AAVISOS counts from 0, unlike the positions of DATO and at(). Its texts are kept in the ANSI
    // code page, hence the conversion of the expected one.
    EXPECT_EQ(l->AAVISOS[0].mensaje, rt::cp::utf8ToAnsi("Cobrar al señor Núñez 5 €"));
}

TEST_F(RemindersTest, DueRule) {
    struct Case {
        int days;  // from today; 9999: no date
        double notice;
        bool due;
    };
    // A reminder is due once today reaches its date less the notice: 5 days ahead with a notice of
    // 5 is due, with 4 it is due tomorrow. A date of today or earlier is due whatever the notice,
    // so -1 does not delay it, and one without a date is due too.
    const Case cases[] = {
        {0, 0, true},   {1, 0, false},  {1, 1, true},   {5, 5, true},  {5, 4, false},
        {-30, 0, true}, {-30, 9, true}, {3, -1, false}, {0, -1, true}, {9999, 0, true},
    };
    for (const Case& c : cases) {
        Aviso a;
        a.fecha = c.days == 9999 ? rt::Date() : T.addDays(c.days);
        a.preaviso = c.notice;
        EXPECT_EQ(avisoVencido(a, T), c.due) << c.days << " " << c.notice;
    }
}

TEST_F(RemindersTest, SearchesSkipWhatIsNotDue) {
    auto l = list();
    // Due at positions 2 and 5 only.
    for (int days : {-20, -1, 10, 11, 12, 40})
        l->GRABAUNO(0, "x", T.addDays(days), days == -1 ? 0 : 1);
    // Moves the oldest reminder 30 days ahead, so it stops being due and, once sorted, goes from
    // first to fifth.
    l->PONDATO(1, 2, rt::Value(T.addDays(30)));
    // A notice of 20 days makes the reminder 12 days ahead due already.
    l->PONDATO(5, 3, rt::Value(20));
    l->ORDENAR();
    // Dates now: -1, 10, 11, 12(20 days notice), 30, 40.
    struct Case {
        char op;
        int64_t from, expected;
    };
    // Positions 1 and 4 are due. BUSCAR includes the position it starts from, so from 1 it answers
    // 1; SIGUIENTE starts after it and goes to 4; ANTERIOR looks before it, from 4 back to 1. When
    // nothing is left they answer 0, without wrapping round.
    const Case cases[] = {{'B', 0, 1}, {'B', 1, 1}, {'B', 2, 4}, {'B', 5, 0}, {'S', 0, 1},
                          {'S', 1, 4}, {'S', 4, 0}, {'A', 4, 1}, {'A', 1, 0}, {'A', 0, 0}};
    for (const Case& c : cases) {
        const int64_t got = c.op == 'B'   ? l->BUSCAR(c.from)
                            : c.op == 'S' ? l->SIGUIENTE(c.from)
                                          : l->ANTERIOR(c.from);
        EXPECT_EQ(got, c.expected) << c.op << c.from;
    }
}

TEST_F(RemindersTest, SortingFollowsAnEntry) {
    auto l = list();
    l->GRABAUNO(0, "b", T.addDays(2), 0);
    l->GRABAUNO(0, "c", T.addDays(3), 0);
    l->GRABAUNO(0, "a", T.addDays(9), 0);
    EXPECT_FALSE(l->DATO(3, 1).isNumeric());  // added since loading: no record number
    l->PONDATO(3, 2, rt::Value(T.addDays(1)));
    // Given a position, ORDENAR answers where that entry ends up: "a", now the earliest date, goes
    // from 3 to 1.
    EXPECT_EQ(l->ORDENAR(3), 1);
    EXPECT_EQ(l->DATO(1, 4).asString(), "a");
    // Two equal entries: the later position wins.
    l->GRABAUNO(0, "a", T.addDays(1), 0);
    EXPECT_EQ(l->ORDENAR(4), 2);
    l->ELIMINA(1);
    EXPECT_EQ(l->NLISTA(), 3);
    EXPECT_EQ(l->DATO(1, 4).asString(), "a");
    // With no entry to follow, sorting answers 0.
    EXPECT_EQ(l->ORDENAR(), 0);
}

TEST_F(RemindersTest, AskBeforeOverwritingOtherChanges) {
    save({{0, 0, "uno"}});
    auto first = list();
    auto second = list();
    second->GRABAUNO(0, "dos", T, 0);
    ASSERT_TRUE(second->GRABAR());
    // The first list was read before the second saved: its save asks, and No keeps "dos".
    gui::ScriptedDialogs scripted;
    scripted.answerBox(gui::Button::No);
    first->ELIMINA(1);
    EXPECT_FALSE(first->GRABAR());
    // The message is compared by its key, since this test does not load the program's texts.
    EXPECT_EQ(scripted.texts("box"), (std::vector<std::string>{"AVISOS_CAMBIADOS"}));
    EXPECT_EQ(list()->NLISTA(), 2);
    // A table without the reminder fields is read as far as it goes and never overwritten
    // without a question.
    fs::remove(root_ / "Avisos.dbf");
    // The memo texts live in a file of their own, so both go before a table of another layout
    // takes their place.
    fs::remove(root_ / "Avisos.fpt");
    const data::FieldDef fields[] = {{"FECHA", 'D', 8, 0}, {"NOTA", 'C', 10, 0}};
    data::JSERVER::REWRITE((root_ / "Avisos.dbf").string(), fields, [](data::TableWriter& w) {
        w.APPEND();
        w.FIELDPUT("FECHA", rt::Value(T));
        w.FIELDPUT("NOTA", rt::Value("otra"));
    });
    auto foreign = list();
    // The date is found by its field name and read, although the table has no notice or message
    // field.
    ASSERT_EQ(foreign->NLISTA(), 1);
    EXPECT_EQ(foreign->DATO(1, 2).asDate(), T);
    scripted.answerBox(gui::Button::No);
    EXPECT_FALSE(foreign->GRABAR());
    EXPECT_EQ(scripted.texts("box").back(), "AVISOS_TABLA_DISTINTA");
}

// The viewer without its window: hooks answer from queues.
class FakeViewer : public AvisosViewerCore {
  public:
    int ends = 0;
    std::vector<rt::Date> dates;   // LEEFECHA answers
    std::vector<rt::Value> edits;  // GR_DATOS answers of the editor (nil: cancelled)
    std::vector<std::string> editorPresets;

  protected:
    void endDialog() override {
        // Counted, so the tests can check that the viewer ends once and not twice; CLOSE then runs
        // as it would when a window closes.
        ++ends;
        CLOSE();
    }
    rt::Date askDate(rt::Date) override {
        // With no answer queued it gives an empty date, as if the user had chosen none.
        const rt::Date d = dates.empty() ? rt::Date() : dates.front();
        if (!dates.empty()) dates.erase(dates.begin());
        return d;
    }
    void runEditor(const std::string& cMessage, rt::Date, double) override {
        editorPresets.push_back(cMessage);
        // The editor's answer travels in the global GR_DATOS. It is cleared first, so a cancelled
        // edit cannot pick up the answer of the one before.
        GR_LIMPIA();
        if (!edits.empty()) {
            if (!edits.front().isNil()) GR_DATOS = edits.front();
            edits.erase(edits.begin());
        }
    }
};

TEST_F(RemindersTest, StatusLineAndColours) {
    loadProgramTexts();
    // The literal is split after \xF1 because a hexadecimal escape takes in every hex digit that
    // follows, and the "a" of "ana" is one.
    save({{1, 3,
           "Ma\xF1"
           "ana"},
          {0, 0, "Hoy"},
          {-2, 0, "Antes de ayer"},
          {30, 0, "Lejos"}});
    auto l = list();
    FakeViewer v;
    v.SETUP(*l, false);
    EXPECT_EQ(v.caption(), rt::cp::utf8ToAnsi("Lunes, 11 de Marzo de 2024 : Avisos"));
    struct Case {
        const char* text;
        const char* status;
        bool alarm;
    };
    // In date order, as SIGUIENTE visits them. The alarm is for reminders whose day has come or
    // gone: tomorrow's is shown because of its 3 days of notice, but without alarm.
    const Case cases[] = {
        {"Antes de ayer", "Han pasado 2 días, previsto para el SÁBADO 09/03/2024", true},
        {"Hoy", "Vence hoy, previsto para el LUNES 11/03/2024", true},
        {"Mañana", "Falta 1 día, previsto para el MARTES 12/03/2024", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(v.shown.mensaje, rt::cp::utf8ToAnsi(c.text));
        EXPECT_EQ(v.shown.quedan, rt::cp::utf8ToAnsi(c.status));
        EXPECT_EQ(v.shown.alarma, c.alarm);
        v.SIGUIENTE();
    }
    EXPECT_EQ(v.NACTUAL, 0);  // "Lejos" is not due
}

TEST_F(RemindersTest, ForcedViewerWithNothingDue) {
    save({{30, 0, "Lejos"}});
    auto l = list();
    FakeViewer v;
    v.SETUP(*l, true);
    EXPECT_EQ(v.NACTUAL, 0);
    EXPECT_EQ(v.shown.mensaje, "MENS_NO_HAY_AVISOS");
    EXPECT_TRUE(v.shown.alarma);
    EXPECT_TRUE(v.shown.quedan.empty());
    // Not even editing or deleting is offered, though the list holds a reminder: the buttons act
    // on the one shown, and none is.
    EXPECT_FALSE(v.shown.anterior || v.shown.siguiente || v.shown.editar || v.shown.eliminar ||
                 v.shown.fecha);
}

TEST_F(RemindersTest, MovingDates) {
    struct Case {
        rt::Date date;
        int kind;
        rt::Date answer;  // for a chosen date
        rt::Date moved;
    };
    const rt::Date jan31 = rt::Date::fromYmd(2024, 1, 31);
    const rt::Date feb29 = rt::Date::fromYmd(2024, 2, 29);
    // Kinds 0, 1 and 2 add a week, a month and a year. A day that the target month lacks becomes
    // its last: 31 January goes to 29 February 2024, and 29 February to 28 February 2025. Kind 3
    // takes the date the user answers.
    const Case cases[] = {
        {T, 0, {}, T.addDays(7)},
        {jan31, 1, {}, feb29},
        {feb29, 2, {}, rt::Date::fromYmd(2025, 2, 28)},
        {T, 3, T.addDays(-3), T.addDays(-3)},
        {T, 3, rt::Date(), T},  // an empty answer changes nothing
    };
    for (const Case& c : cases) {
        auto l = list();
        l->GRABAUNO(0, "x", c.date, 0);
        FakeViewer v;
        // Forced, so the viewer stays open even when the new date leaves nothing due, and the
        // result can be examined.
        v.SETUP(*l, true);
        v.dates = {c.answer};
        v.command(500 + c.kind);
        EXPECT_EQ(l->at(1).fecha, c.moved);
        // An unchanged date must not mark the list as modified, or closing would ask to save for
        // nothing.
        EXPECT_EQ(v.SIMODIFICADO, c.moved != c.date);
    }
    // Next week makes today's reminder not due: an unforced viewer ends and saves unasked.
    save({{0, 0, "hoy"}});
    auto l = list();
    FakeViewer v;
    v.SETUP(*l, false);
    gui::ScriptedDialogs scripted;
    v.command(500);
    EXPECT_EQ(v.ends, 1);
    EXPECT_TRUE(scripted.calls("box").empty());
    // Read again from disk, which shows that the new date was saved and not only kept in memory.
    EXPECT_EQ(list()->at(1).fecha, T.addDays(7));
}

TEST_F(RemindersTest, DeletingTheOnlyDueReminderEndsOnce) {
    save({{0, 0, "solo"}, {20, 0, "luego"}});
    auto l = list();
    FakeViewer v;
    v.SETUP(*l, false);
    gui::ScriptedDialogs scripted;
    scripted.answerBox(gui::Button::Yes);
    v.command(1005);  // delete this one: deletion re-positions, then the change step again
    EXPECT_EQ(v.ends, 1);
    // The only question is the one about deleting, made of the reminder's text and the message
    // key. Saving afterwards asks nothing.
    EXPECT_EQ(scripted.texts("box"), (std::vector<std::string>{"solo\r\nMENS_ELIMINAR"}));
    EXPECT_EQ(list()->NLISTA(), 1);
}

TEST_F(RemindersTest, ChangesThroughTheEditorAndThePickList) {
    save({{0, 2, "uno"}, {-1, 0, "dos"}});
    auto l = list();
    FakeViewer v;
    v.SETUP(*l, true);
    gui::ScriptedDialogs scripted;
    // Copy of a chosen reminder, accepted unchanged: a second one, the chosen one unchanged.
    scripted.answerPick({2});
    // The editor answers with text, date and notice, in that order. The chosen row 2 is "uno",
    // since "dos" has the earlier date and comes first.
    v.edits = {rt::Value::array({"uno", T, 2})};
    v.command(1002);
    ASSERT_EQ(l->NLISTA(), 3);
    EXPECT_EQ(v.editorPresets, (std::vector<std::string>{"uno"}));
    EXPECT_EQ(l->DATO(2, 4).asString(), "uno");
    EXPECT_EQ(l->DATO(3, 4).asString(), "uno");
    EXPECT_EQ(scripted.calls("pick").at(0).number, 2);  // every reminder offered
    // A cancelled pick list changes nothing; a cancelled editor neither.
    v.command(1000);
    v.edits = {rt::Value()};
    v.command(1001);
    EXPECT_EQ(l->NLISTA(), 3);
    // Edit the one shown.
    v.edits = {rt::Value::array({"dos cambiado", T.addDays(-1), 0})};
    v.command(1003);
    // Looked up through NACTUAL, because a change sorts the list again and the viewer has to stay
    // on the reminder just edited.
    EXPECT_EQ(l->DATO(v.NACTUAL, 4).asString(), "dos cambiado");
    // Command numbers next to the menus do nothing.
    for (int n : {499, 504, 999, 1007})
        v.command(n);
    EXPECT_EQ(l->NLISTA(), 3);
    // Leaving with Esc asks before saving; No keeps the table as it was.
    scripted.answerBox(gui::Button::No);
    v.CLOSE();
    EXPECT_EQ(scripted.texts("box").back(), "GRABAR");
    // The list in memory holds three reminders, but the table still has the two saved at the
    // start.
    EXPECT_EQ(list()->NLISTA(), 2);
}

TEST_F(RemindersTest, EditorChecks) {
    struct Case {
        const char* text;
        const char* date;
        const char* error;
    };
    // The text is checked before the date, so with both missing the message is the one reported.
    // 31 February does not exist and counts as no date. An empty result means there is nothing to
    // correct.
    const Case cases[] = {{"   ", "", "FALTA_MENSAJE"},
                          {"   ", "11/03/2024", "FALTA_MENSAJE"},
                          {"x", "  /  /    ", "FALTA_FECHA"},
                          {"x", "31/02/2024", "FALTA_FECHA"},
                          {"x", "11/03/2024", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(reminderInputError(c.text, c.date), c.error) << c.text << c.date;
}

}  // namespace
}  // namespace dialogs
