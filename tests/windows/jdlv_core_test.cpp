// The list window's decisions without a window: a subclass records hooks and window calls over
// a grid core on an in-memory table of numbered rows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "common/dialog_result.h"
#include "platform/gui/dialog_service.h"
#include "startup/pargen.h"
#include "startup/video.h"
#include "tests/support/program_globals.h"
#include "tests/windows/grid_test_support.h"
#include "windows/list.h"

namespace windows {
namespace {

using testing::FakeView;

// The hooks and the core are one object: ListCore receives *this as its window, so a command sent
// to the core comes back to the overrides below. ListWindow stands first among the bases and is
// therefore already constructed when *this is passed on. Both the order and the text of the
// entries in calls matter, as the tests compare the whole vector.
class RecordingList : public ListWindow, public ListCore {
  public:
    RecordingList(GridCore& grid, data::TableProtocol* server, ListCapabilities caps)
        : ListCore(grid, *this, server, caps) {}

    std::vector<std::string> calls;
    // What the matching hooks return. A test sets one before sending the command; left alone it is
    // a default value, which stands for a hook that answers nothing.
    rt::Value editAnswer, deleteAnswer, otherAnswer;
    bool throwOnEdit = false;
    bool hasEscape = false;
    bool ended = false;
    bool searchFound = true;
    // Stands for the text of the search row in both directions: a test types by assigning it, and
    // the core writes to it through setSearchText.
    std::string search;
    // Stays at -1 until focusSearch is called, so 0 can still be told apart as a real caret
    // position.
    int caret = -1;
    rt::Value lastMenu;
    int lastMenuBase = 0;
    std::vector<std::string> errors;
    // Counted rather than kept as a flag, so that a command which disables the window twice, or
    // enables it without need, shows up.
    int enables = 0, disables = 0;

    bool BUSCA(const std::string& text) override {
        calls.push_back("BUSCA " + text);
        return searchFound;
    }
    rt::Value EDITA(int64_t n) override {
        // The number tells the two uses apart: 0 for a new record, otherwise the record being
        // edited. It is logged before the throw below, so a failing edit leaves its entry too.
        calls.push_back("EDITA " + std::to_string(n));
        if (throwOnEdit) throw std::runtime_error("edit failed");
        return editAnswer;
    }
    rt::Value BORRA() override {
        // The hook gets no record number, so the log takes the one current at the call. That shows
        // which record the core stood on when it asked for the delete.
        calls.push_back("BORRA " + std::to_string(DB()->RECNO()));
        return deleteAnswer;
    }
    void IMPRIME() override { calls.push_back("IMPRIME"); }
    rt::Value OTROS(int n) override {
        calls.push_back("OTROS " + std::to_string(n));
        // Leaves a result behind before answering, so a test can tell a close that keeps GR_DATOS
        // from one that clears it.
        GR_DATOS = rt::Value::array({9, "from the hook"});
        return otherAnswer;
    }
    void CONFFILTRO() override { calls.push_back("CONFFILTRO"); }
    void MIRARED() override { calls.push_back("MIRARED"); }
    bool BUSCAAZ(char c) override {
        calls.push_back(std::string("BUSCAAZ ") + c);
        return true;
    }
    // A look-up stores what it found itself.
    void GRIDBUSCAR(const rt::Symbol&, int64_t nRecno, const rt::Value& symField) override {
        // Writes straight into the table at the given record and returns nothing, so the core can
        // learn of the found value only by reading the table again.
        DB()->GOTO(nRecno);
        DB()->FIELDPUT(DB()->FIELDPOS(symField.asString()), rt::Value(std::string("Hallado")));
    }
    bool GRIDESCAPE() override {
        // Logged only when the key is taken; a refused Esc leaves calls empty and goes on to the
        // core's own handling.
        if (hasEscape) calls.push_back("GRIDESCAPE");
        return hasEscape;
    }

  protected:
    // Only notes the end. The object lives on, so tests can look at its state and send further
    // commands to a closed list.
    void ENDWINDOW() override { ended = true; }
    void enableWindow(bool on) override { ++(on ? enables : disables); }
    std::string searchText() override { return search; }
    void setSearchText(const std::string& text) override { search = text; }
    void focusSearch(int c) override { caret = c; }
    void LANZAMENU(const rt::Value& items, int first) override {
        lastMenu = items;
        lastMenuBase = first;
    }
    void showError(const std::string& text) override { errors.push_back(text); }
    void runMethod(const std::string& method) override { calls.push_back("task " + method); }

  public:
    // Opens the protected currentPosition() to the tests, which compare its size with the control
    // places and with PANTALLAALTO.
    startup::WindowPosition position() { return currentPosition(); }
};

// A test calls make() for a list that is ready for commands. Each further call replaces table,
// grid and list together, so a reference from an earlier call must not be used after it. Settings
// in listLook() are program globals: tests change them before the step that reads them, and
// TearDown resets them.
class ListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The starting point for the button tests, which then turn single switches off.
        startup::listLook().SINUEVO = startup::listLook().SIEDITAR = startup::listLook().SIBORRAR =
            startup::listLook().SIOTROS = true;
    }
    void TearDown() override {
        testsupport::resetProgramGlobals();  // the layout memory closes before its folder goes
        // An empty path means useVideo() was not called and there is no folder to remove.
        if (!videoDir_.empty()) std::filesystem::remove_all(videoDir_);
    }

    // A list of n rows set up and shown.
    RecordingList& make(int n, ListCapabilities caps = {}, bool browsing = true, bool edit = true,
                        rt::Value defs = testing::numberedDefinitions()) {
        table_ =
            std::make_unique<data::JTABLA>(testing::numberedStructure(), testing::numberedRows(n));
        grid_ = std::make_unique<GridCore>(view_);
        grid_->INIT();
        list_ = std::make_unique<RecordingList>(*grid_, table_.get(), caps);
        // The arguments that vary are the first two, whether editing is allowed and whether the
        // list browses or chooses. The one further option "Uno" is what brings in the button with
        // command 11.
        list_->SETUP(edit, browsing, rt::Value::array({"Uno"}), false, "", rt::Value());
        defs_ = defs;
        // Passes the member, not the parameter, since SETUPVIDEO changes the widths inside the
        // array and a test may want to read them afterwards. The last argument shows the first
        // three of the definitions.
        list_->SETUPVIDEO(5, defs_, 3);
        // Commands are refused until this call, so without it each COMANDO in the tests would
        // return nil and do nothing.
        list_->shown();
        // Tests count from record 1, so the table is put there before the grid is sized.
        table_->GOTOP();
        grid_->SETUPSIZE();
        return *list_;
    }

    void useVideo() {
        // Test name and process id together keep tests that run at the same time in separate
        // processes out of each other's folder.
        videoDir_ = std::filesystem::temp_directory_path() /
                    (std::string("jdlv_") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                     std::to_string(getpid()));
        // Process ids come round again, so a run that broke off may have left a folder of this
        // name; its layouts would be taken for remembered ones.
        std::filesystem::remove_all(videoDir_);
        std::filesystem::create_directories(videoDir_);
        // To be called before make(), because the remembered layout is looked up during
        // SETUPVIDEO.
        startup::GVIDEO = std::make_unique<startup::DATOSVIDEO>(videoDir_.string() + "\\Video");
    }

    // Declared in order of dependence: the grid uses the view, the list uses grid and table.
    // Members are destroyed in reverse, so the list goes first and the view last.
    FakeView view_;
    std::unique_ptr<data::JTABLA> table_;
    std::unique_ptr<GridCore> grid_;
    std::unique_ptr<RecordingList> list_;
    rt::Value defs_;
    std::filesystem::path videoDir_;
};

// Reduces the toolbar to its command numbers in order, so one comparison checks both which buttons
// are there and their sequence.
std::vector<int> commands(const std::vector<ToolRow>& rows) {
    std::vector<int> out;
    for (const ToolRow& r : rows)
        out.push_back(r.command);
    return out;
}

TEST_F(ListTest, StandardButtonsFollowTheListAndTheLook) {
    RecordingList& browse = make(3);
    // A browsing list starts with command 1 where the chooser below has 2 and 3. Commands 4, 5 and
    // 6 are new, edit and delete, and 14 is the configuration.
    EXPECT_EQ(commands(browse.toolRows()), (std::vector<int>{1, 4, 5, 6, 8, 9, 14, 11}));
    EXPECT_EQ(browse.toolRows()[1].caption, "NUEVO");  // SETUP clears the feminine new
    EXPECT_FALSE(browse.toolRows()[2].separator);      // edit, with delete after it
    EXPECT_EQ(browse.acceleratorName(), "LanzaUnaAyuda");

    // With these three off, 6 and 14 must drop out of the next list, and its print capability must
    // bring no button.
    startup::listLook().SIBORRAR = false;
    startup::listLook().SIICOCONFIGURACION = false;
    startup::listLook().SIIMPRIMIR = false;
    GridCore grid(view_);
    grid.INIT();
    RecordingList chooser(grid, table_.get(), {.BUSCA = true, .IMPRIME = true, .CONFFILTRO = true});
    // The fourth argument is true here and false in make(); it is what turns the caption NUEVO
    // into NUEVA. The nil third argument means no further options, hence no 11.
    chooser.SETUPA(true, false, rt::Value(), true, "", rt::Value());
    EXPECT_EQ(commands(chooser.toolRows()), (std::vector<int>{2, 3, 4, 5, 8, 9, 500}));
    EXPECT_EQ(chooser.toolRows()[2].caption, "NUEVA");
    EXPECT_TRUE(chooser.toolRows()[3].separator);  // edit without delete
    EXPECT_TRUE(chooser.SIIMPRIMIR);               // but the look offers no print button

    // An in-memory table is never read-only for the toolbar.
    table_->SOLOLECTURA(true);
    // Delete is offered again, but the configuration is still off in the look, so 6 returns and 14
    // does not.
    startup::listLook().SIBORRAR = true;
    RecordingList memory(grid, table_.get(), {});
    memory.SETUPA(true, true, rt::Value(), false, "", rt::Value());
    EXPECT_EQ(commands(memory.toolRows()), (std::vector<int>{1, 4, 5, 6, 8, 9}));
}

// Rows that are no table on disk but say they are a table, keeping their record across edits.
class KeptRows : public testing::CountingTable {
  public:
    using CountingTable::CountingTable;
    // This answer makes the list honour the read-only flag and use keepPosition().
    bool isTable() const override { return true; }
    std::function<void()> keepPosition() override {
        // The record number is copied now, when the position is to be kept, and used later when
        // the returned function runs. The function also holds this, so the rows must outlive it.
        const int64_t kept = RECNO();
        return [this, kept] { GOTO(kept); };
    }
};

TEST_F(ListTest, ASourceThatSaysItIsATableIsTreatedAsOne) {
    make(5);
    KeptRows rows(*table_);
    RecordingList kept(*grid_, &rows, {});
    // Set on the wrapped table and seen through rows. The same flag had no effect on the plain
    // in-memory table in the test before.
    table_->SOLOLECTURA(true);
    kept.SETUPA(true, true, rt::Value(), false, "", rt::Value());
    EXPECT_EQ(commands(kept.toolRows()), (std::vector<int>{1, 5, 8, 9, 14}));  // no new, no delete

    // The edit moves the rows elsewhere; what the source kept is put back after it.
    struct MovingList : RecordingList {
        using RecordingList::RecordingList;
        rt::Value EDITA(int64_t n) override {
            // Moves before the base class logs. The entry still reads "EDITA 2" because n was
            // fixed before the move.
            DB()->GOTO(5);
            return RecordingList::EDITA(n);
        }
    };
    MovingList editing(*grid_, &rows, {});
    editing.SETUP(true, true, rt::Value::array({"Uno"}), false, "", rt::Value());
    editing.SETUPVIDEO(5, defs_, 3);
    editing.shown();
    table_->GOTO(2);
    editing.COMANDO(CMD_EDITAR);
    EXPECT_EQ(editing.calls, std::vector<std::string>{"EDITA 2"});
    // The hook left the table on record 5 and gave no answer, so only running the function from
    // keepPosition() can bring it back to 2.
    EXPECT_EQ(table_->RECNO(), 2);
}

TEST_F(ListTest, ChooserFormAndGivenTools) {
    RecordingList& list = make(2);
    // A given tool lists its command first and its image second, while ToolRow holds them the
    // other way round: {600, 40, ...} comes out as ToolRow{40, 600, ...}.
    list.SETUPALT("", true, rt::Value::array({rt::Value::array({600, 40, "Mio", "tip", true})}),
                  std::nullopt, rt::Value());
    // An assertion that ends the test, since the lines below index up to element 3.
    ASSERT_EQ(list.toolRows().size(), 4u);
    EXPECT_EQ(list.toolRows()[0], (ToolRow{9, 2, " Aceptar", "", true}));
    EXPECT_EQ(list.toolRows()[1], (ToolRow{10, 3, "Cancelar", "", true}));
    EXPECT_EQ(list.toolRows()[2], (ToolRow{40, 600, "Mio", "tip", true}));
    EXPECT_EQ(list.toolRows()[3].command, CMD_CONFIGURAR);
    EXPECT_EQ(list.acceleratorName(), "MenuJDDW");

    // A second setup replaces the buttons of the first instead of adding to them: 2, 3 and 600 are
    // gone, and so is the chooser's accelerator name.
    list.SETUPALT("", false, rt::Value(), std::nullopt, rt::Value::array());
    EXPECT_EQ(commands(list.toolRows()), (std::vector<int>{14, 11}));
    EXPECT_EQ(list.acceleratorName(), "LanzaUnaAyuda");

    // A tool may stop after its first two elements; the missing caption and tip do not keep it off
    // the toolbar.
    list.SETUPA(false, true, rt::Value(), false, "", rt::Value::array({rt::Value::array({700, 3})}),
                std::nullopt, false);
    EXPECT_EQ(commands(list.toolRows()), (std::vector<int>{700, 14}));
}

TEST_F(ListTest, CommandsBeforeShowAreRefused) {
    // Built by hand because make() would already call shown().
    table_ = std::make_unique<data::JTABLA>(testing::numberedStructure(), testing::numberedRows(3));
    grid_ = std::make_unique<GridCore>(view_);
    grid_->INIT();
    RecordingList list(*grid_, table_.get(), {});
    list.SETUP(true, true, rt::Value(), false, "", rt::Value());
    // Nil is the sign of a refused command. After shown() the same command gives a value and moves
    // to the last record, 3.
    EXPECT_TRUE(list.COMANDO(CMD_FINAL).isNil());
    EXPECT_FALSE(list.CLOSE());
    list.shown();
    EXPECT_FALSE(list.COMANDO(CMD_FINAL).isNil());
    EXPECT_EQ(table_->RECNO(), 3);
}

TEST_F(ListTest, RefreshTimerOnlyWithAPeriod) {
    RecordingList& list = make(2);
    EXPECT_EQ(list.timerPeriod(), 0);
    // Read during setup, so the new period counts only after the SETUPA below. Five gives a timer
    // of 5000, and zero gives none.
    startup::GREFRESCORED = 5;
    list.SETUPA(false, true, rt::Value(), false, "", rt::Value());
    EXPECT_EQ(list.timerPeriod(), 5000);
    list.shown();
    // Marks the list as busy. While that mark is set a second CREAPROCESO() returns false, until
    // FINPROCESO() releases it.
    ASSERT_TRUE(list.CREAPROCESO());
    list.timerTick();  // sent even while busy
    EXPECT_EQ(list.calls, std::vector<std::string>{"MIRARED"});
    EXPECT_FALSE(list.CREAPROCESO());
    list.FINPROCESO();
}

TEST_F(ListTest, VideoSetupConvertsWidthsInTheCallersArray) {
    RecordingList& list = make(2);
    // Six pixels a character: n characters are 6n + 3 pixels.
    EXPECT_EQ(defs_[1][3].asInt(), 6 * 6 + 3);
    EXPECT_EQ(defs_[2][3].asInt(), 6 * 20 + 3);
    EXPECT_EQ(list.windowName(), "K005");
    EXPECT_EQ(grid_->ACOLUMNASN().len(), 3u);
    // The array already holds pixels, and SETUPVIDEO can't tell them from characters: 39 is taken
    // as 39 characters and becomes 237. A caller that sets up again therefore needs fresh
    // definitions, as other tests here pass them.
    list.SETUPVIDEO("005", defs_, 2);
    EXPECT_EQ(defs_[1][3].asInt(), 6 * 39 + 3);  // converted twice
    EXPECT_EQ(list.screenCode(), "005");
}

TEST_F(ListTest, RememberedColumnsAreKeptOnlyWhenSound) {
    useVideo();
    // The code make() arrives at from its number 5, padded to three digits; under another name the
    // layout would not be found.
    startup::GVIDEO->PUSHSECUENCIA("005");
    // One byte that parts field name and width in a remembered line. It is joined on as a string
    // of its own because a digit straight after \xB7 in the same literal would be read as part of
    // the escape.
    const std::string dot = "\xB7";
    startup::GVIDEO->AGREGA({10, 20, 300, 200}, 4,
                            "NOMBRE" + dot + "0.7\r\nIMPORTE" + dot + "2.5\r\nOTRO" + dot +
                                "3.0\r\nNUMERO" + dot + "1.2\r\n");
    startup::GVIDEO->POPSECUENCIA();
    RecordingList& list = make(2);
    const rt::Value defs = grid_->ACOLUMNASN(), cols = grid_->ACOLUMNAS();
    // NOMBRE is dropped because its 0.7 comes to width 0, and OTRO is dropped as well. The two
    // left keep the remembered order, so definition 3 comes before 1.
    ASSERT_EQ(defs.len(), 2u);
    EXPECT_EQ(defs[1].asInt(), 3);
    EXPECT_EQ(cols[1][2].asInt(), 12);  // IMPORTE: (2 x 60 + 5) div 10
    EXPECT_EQ(defs[2].asInt(), 1);
    // The parts around the dot are separate numbers, not a decimal: 1.2 gives (1 x 60 + 2) div 10
    // = 6.
    EXPECT_EQ(cols[2][2].asInt(), 6);
    EXPECT_TRUE(list.layoutRemembered());

    // Ignoring the layout gives the default columns.
    list.SETUPVIDEO(5, testing::numberedDefinitions(), 3, true);
    EXPECT_EQ(grid_->ACOLUMNASN().len(), 3u);
}

TEST_F(ListTest, RowsAreFittedToTheScreen) {
    RecordingList& list = make(10);
    // No toolbar and no search: fixed height 2 x 4 + 20 = 28; rows 18, header 18.
    list.frame.MAXCLY = 28 + 18 + 6 + 4 * 18;
    EXPECT_EQ(list.MAXREGPANTALLA(), 3);
    struct Case {
        int wanted, shown;
    };
    // Four rows are more than the three that fit, and EXPOSE then settles on two. Zero is raised
    // to one, and two is kept as asked.
    for (const Case c : {Case{4, 2}, Case{0, 1}, Case{2, 2}}) {
        GridCore grid(view_);
        grid.INIT();
        RecordingList l(grid, table_.get(), {});
        l.SETUP(false, true, rt::Value(), false, "", rt::Value());
        l.SETUPVIDEO(5, testing::numberedDefinitions(), 3, true);
        // The limit has to be in place before EXPOSE, which fits the wanted rows to it.
        l.frame.MAXCLY = list.frame.MAXCLY;
        l.MINLINEAS(c.wanted);
        l.EXPOSE();
        EXPECT_EQ(l.wantedRows(), c.shown) << c.wanted;
    }
    EXPECT_EQ(list.PANTALLAALTO(2), 28 + 2 * 18 + 18 + 10);
}

TEST_F(ListTest, RecordCountSetsTheWantedRows) {
    RecordingList& list = make(7);
    // Takes the wanted rows from the table, but not below three: seven records give 7, a single
    // record gives 3.
    list.MINLINEASRECCOUNT();
    EXPECT_EQ(list.wantedRows(), 7);
    RecordingList& small = make(1);
    small.MINLINEASRECCOUNT();
    EXPECT_EQ(small.wantedRows(), 3);
}

TEST_F(ListTest, ControlsBelowOrAboveTheGrid) {
    for (bool top : {false, true}) {
        // Set before make() so that list and layout both see it.
        startup::listLook().SIBUSCAARRIBA = top;
        RecordingList& list = make(3, {.BUSCA = true});
        list.PANTALLAINICIO();
        const ListControls& c = list.controlPlaces();
        const startup::WindowPosition w = list.position();
        // Height inside the window: two borders of 4 and the caption of 20 are taken off. The
        // places of the controls are measured from this inner area.
        const int client = w.height - 2 * 4 - 20;
        EXPECT_EQ(c.searchEdit.left, 29);
        // From 29 this reaches w.width - 10, two pixels short of the inner width of w.width - 8.
        EXPECT_EQ(c.searchEdit.width(), w.width - 39);
        EXPECT_EQ(c.searchButton.left, 2);
        EXPECT_EQ(c.searchButton.width(), 26);
        EXPECT_EQ(c.searchButton.height(), 20);
        EXPECT_EQ(c.grid.width(), w.width - 2 * 4 - 3);
        if (top) {
            EXPECT_EQ(c.grid.bottom, client);
            EXPECT_EQ(c.searchEdit.bottom, c.grid.top - 2);
        } else {
            // The search row takes 24 pixels: a control of 20 with 2 above and 2 below. The grid
            // gives up that strip at the bottom or at the top, depending on the look.
            EXPECT_EQ(c.grid.bottom, client - 24);
            EXPECT_EQ(c.searchEdit.bottom, client - 2);
        }
    }
}

TEST_F(ListTest, DeletingTheLastRecordLandsOnTheOneBefore) {
    struct Case {
        rt::Value answer;
        int64_t at;
    };
    // The hook removes nothing, so all five records are still there and the landing place is the
    // core's decision alone. True means deleted and goes one back to 4, false stays on 5, and a
    // number is itself the record to go to.
    for (const Case& c : {Case{true, 4}, Case{false, 5}, Case{2, 2}}) {
        RecordingList& list = make(5);
        table_->GOBOTTOM();
        list.deleteAnswer = c.answer;
        list.COMANDO(CMD_BORRAR);
        EXPECT_EQ(list.calls, std::vector<std::string>{"BORRA 5"});
        EXPECT_EQ(table_->RECNO(), c.at);
        EXPECT_EQ(list.disables, 1);
        EXPECT_EQ(list.enables, 1);
    }
}

TEST_F(ListTest, NewMovesToTheAnsweredRecord) {
    RecordingList& list = make(5);
    // A number answered by the edit hook names the record to show, here the one a real hook would
    // have added.
    list.editAnswer = 4;
    list.COMANDO(CMD_NUEVO);
    EXPECT_EQ(list.calls, std::vector<std::string>{"EDITA 0"});
    EXPECT_EQ(table_->RECNO(), 4);
    EXPECT_FALSE(list.TRABAJANDO());
}

TEST_F(ListTest, EditRestoresThePositionUnlessAnswered) {
    RecordingList& list = make(5);
    table_->GOTO(2);
    list.COMANDO(CMD_EDITAR);
    EXPECT_EQ(list.calls, std::vector<std::string>{"EDITA 2"});
    // A record number as answer takes the place of the kept position, so this time the list goes
    // to 5 and not back to 2.
    list.editAnswer = 5;
    list.COMANDO(CMD_EDITAR);
    EXPECT_EQ(table_->RECNO(), 5);
}

TEST_F(ListTest, AFailingHookLeavesTheListUsable) {
    RecordingList& list = make(3);
    list.throwOnEdit = true;
    // The exception passes through COMANDO to the caller. On its way out the busy mark must be
    // lifted and the window enabled again, or the list would refuse all that follows, CLOSE
    // included.
    EXPECT_THROW(list.COMANDO(CMD_NUEVO), std::runtime_error);
    EXPECT_FALSE(list.TRABAJANDO());
    EXPECT_EQ(list.enables, 1);
    EXPECT_TRUE(list.CLOSE());
}

TEST_F(ListTest, ChoosingReturnsTheRecordArray) {
    RecordingList& chooser = make(3, {}, false);
    table_->GOTO(2);
    chooser.COMANDO(CMD_ELEGIR);
    EXPECT_TRUE(chooser.ended);
    // For record 2 the result has five elements, with the number 2 first and the name third.
    ASSERT_EQ(GR_DATOS.len(), 5u);
    EXPECT_EQ(GR_DATOS[1].asInt(), 2);
    EXPECT_EQ(GR_DATOS[3].asString(), "Name2");
    EXPECT_TRUE(chooser.COMANDO(CMD_ELEGIR).isNil());  // closing: refused

    RecordingList& off = make(3, {}, false);
    table_->GOBOTTOM();
    // One step beyond the last record, where there is nothing to choose. The list stays open and
    // the table returns to record 3.
    table_->SKIP(1);
    off.COMANDO(CMD_ELEGIR);
    EXPECT_FALSE(off.ended);
    EXPECT_EQ(table_->RECNO(), 3);
}

TEST_F(ListTest, FurtherOptionsCanCloseKeepingTheResult) {
    RecordingList& list = make(3);
    // This text as the hook's answer asks the list to close. Unlike CLOSE(), that way out leaves
    // GR_DATOS as the hook filled it.
    list.otherAnswer = "TERMINAR";
    // The options menu is numbered from 5001, as the second half checks, so this is its second
    // item.
    list.COMANDO(5002);
    EXPECT_TRUE(list.ended);
    EXPECT_TRUE(list.closing());
    EXPECT_EQ(GR_DATOS[2].asString(), "from the hook");

    RecordingList& other = make(3);
    // Only opens the menu, and the recorder picks nothing from it. The list must not stay busy
    // while it waits for a choice.
    other.COMANDO(CMD_OTROS);
    EXPECT_EQ(other.lastMenuBase, 5001);
    EXPECT_FALSE(other.TRABAJANDO());
}

TEST_F(ListTest, FilterAndDateHelpEndAsEveryCommand) {
    RecordingList& list = make(3, {.CONFFILTRO = true});
    // An old result and a position past the end are set up on purpose: ending the command must
    // clear the one and bring the other back to the last record.
    GR_DATOS = rt::Value::array({1, "x"});
    table_->GOBOTTOM();
    table_->SKIP(1);
    list.COMANDO(CMD_FILTRAR);
    EXPECT_EQ(list.calls, std::vector<std::string>{"CONFFILTRO"});
    EXPECT_EQ(table_->RECNO(), 3);
    EXPECT_FALSE(GR_CONDATOS());
    list.COMANDO(CMD_AYUDAFECHA);
    // Date help reaches no recorded hook, so the count stays at the one filter call.
    EXPECT_EQ(list.calls.size(), 1u);
    EXPECT_FALSE(list.TRABAJANDO());
}

TEST_F(ListTest, SearchRowKeys) {
    RecordingList& list = make(30, {.BUSCA = true}, false);
    const int rows = grid_->page().ROWCOUNT;
    // With no rows on the page, the paging check below would pass without any movement.
    ASSERT_GT(rows, 0);
    // 34 is the Windows key code for Page Down. It moves by one page, from record 1 to 1 + rows,
    // and near the end it stops at the last record, 30.
    list.PBBUSCAR(34);
    EXPECT_EQ(table_->RECNO(), 1 + rows);
    table_->GOTO(28);
    list.PBBUSCAR(34);
    EXPECT_EQ(table_->RECNO(), 30);

    list.search = "  abc ";
    list.PBBUSCAR(13);
    EXPECT_EQ(list.calls, std::vector<std::string>{"BUSCA abc"});
    // Only the text handed to BUSCA is trimmed. The row keeps its blanks, so the caret goes behind
    // all six characters of "  abc ".
    EXPECT_EQ(list.caret, 6);

    // Enter with nothing typed on a column that cannot be edited chooses, as Ctrl+Enter does.
    list.search.clear();
    table_->GOTO(4);
    list.PBBUSCAR(13);
    EXPECT_TRUE(list.ended);
    EXPECT_EQ(GR_DATOS[1].asInt(), 4);

    RecordingList& other = make(5, {.BUSCA = true}, false);
    other.search = "X";
    table_->GOTO(2);
    // The second argument stands for Ctrl. The typed "X" is then passed over: the record is chosen
    // and BUSCA is not called.
    other.PBBUSCAR(13, true);
    EXPECT_TRUE(other.ended);
    EXPECT_EQ(other.calls, std::vector<std::string>{});
}

TEST_F(ListTest, TypedLettersGoUpperCaseToTheSearchRow) {
    RecordingList& list = make(3, {.BUSCA = true});
    list.GRIDTECLAPULSADA(rt::Symbol{"DLV"}, 'm', std::nullopt);
    EXPECT_EQ(list.search, "M");
    EXPECT_EQ(list.caret, 1);
    EXPECT_EQ(list.calls, std::vector<std::string>{"BUSCAAZ M"});

    // Without the search capability there is no row to take the letter, so it is dropped.
    RecordingList& plain = make(3);
    plain.GRIDTECLAPULSADA(rt::Symbol{"DLV"}, 'm', std::nullopt);
    EXPECT_EQ(plain.search, "");
}

TEST_F(ListTest, GridEnterAndEscape) {
    // An editable grid moves to the next cell, unless Enter chooses on a read-only column.
    RecordingList& chooser = make(3, {}, false);
    table_->GOTO(2);
    // Column 1 cannot be edited, which is what lets RETURNELIGESNE turn the second Enter into a
    // choice.
    grid_->COLUMNAACTIVA = 1;
    chooser.GRIDTECLACONTROL(rt::Symbol{"DLV"}, 13);
    EXPECT_FALSE(chooser.ended);
    EXPECT_EQ(grid_->COLUMNAACTIVA, 2);
    chooser.RETURNELIGESNE = true;
    grid_->COLUMNAACTIVA = 1;
    chooser.GRIDTECLACONTROL(rt::Symbol{"DLV"}, 13);
    EXPECT_TRUE(chooser.ended);

    RecordingList& browse = make(3);
    // A hook that answers true uses up the Esc, and the list stays open. Once it answers false,
    // the same key closes the list.
    browse.hasEscape = true;
    browse.GRIDTECLACONTROL(rt::Symbol{"DLV"}, 27);
    EXPECT_EQ(browse.calls, std::vector<std::string>{"GRIDESCAPE"});
    EXPECT_FALSE(browse.ended);
    browse.hasEscape = false;
    browse.GRIDTECLACONTROL(rt::Symbol{"DLV"}, 27);
    EXPECT_TRUE(browse.ended);

    RecordingList& readOnly = make(3, {}, true, false);
    readOnly.GRIDDOBLECLICK(rt::Symbol{"DLV"});
    EXPECT_TRUE(readOnly.calls.empty());
}

TEST_F(ListTest, ALookUpCellKeepsWhatItsLookUpStored) {
    rt::Value defs = testing::numberedDefinitions();
    // Changed before make(), since the grid takes its columns from the definitions during setup.
    defs[2][6] = kEditLookUp;
    make(3, {}, true, true, defs);
    table_->GOTO(2);
    // Row and column are set by hand to the cell of record 2. STARTEDIT then calls GRIDBUSCAR,
    // which stores the text itself; writing the old cell value back afterwards would undo it.
    grid_->page().FILAACTUAL = 2;
    grid_->COLUMNAACTIVA = 2;
    grid_->edit().STARTEDIT();
    table_->GOTO(2);
    // Trimmed because a character field comes back padded to its width.
    EXPECT_EQ(rt::rTrim(table_->FIELDGET(2).asString()), "Hallado");
}

TEST_F(ListTest, ConfigurationPopupAndColumnItems) {
    for (bool automatic : {false, true}) {
        startup::listLook().SIGRABARAUTOMATICO = automatic;
        RecordingList& list = make(3);
        list.COMANDO(CMD_CONFIGURAR);
        EXPECT_EQ(list.lastMenuBase, 4951);
        // Saving needs no menu item when it is automatic, which leaves three plain items instead
        // of four. The column list follows as the last entry, hence plain + 1.
        const size_t plain = automatic ? 3 : 4;
        ASSERT_EQ(list.lastMenu.len(), plain + 1);
        const rt::Value columns = list.lastMenu[plain + 1];
        ASSERT_EQ(columns.len(), 5u);  // caption + four definitions
        // An equals sign before the title marks a column that is shown. The fourth definition has
        // none, as make() shows only three.
        EXPECT_EQ(columns[2].asString(), "=Num");
        EXPECT_EQ(columns[5].asString(), "Act");
        // The first column item: 4955, or 4954 without the save item.
        const int first = automatic ? 4954 : 4955;
        // Items count on from 4951 across the plain ones, so the first column is 4951 + 4 = 4955,
        // or 4951 + 3 = 4954 when saving is automatic. Choosing a column switches it between shown
        // and hidden.
        list.COMANDO(first + 3);  // show the fourth definition
        EXPECT_EQ(grid_->ACOLUMNASN().len(), 4u);
        list.COMANDO(first);  // hide the first
        EXPECT_EQ(grid_->ACOLUMNASN().len(), 3u);
        EXPECT_EQ(grid_->ACOLUMNASN()[1].asInt(), 2);
    }
}

TEST_F(ListTest, TheLastVisibleColumnStays) {
    RecordingList& list = make(3);
    list.SETUPVIDEO(5, testing::numberedDefinitions(), 1, true);
    // Keeps the save item in the menu, so that 4955 is the first column and not the second.
    startup::listLook().SIGRABARAUTOMATICO = false;
    list.COMANDO(4955);
    EXPECT_EQ(list.errors, std::vector<std::string>{"CONF_ERROR"});
    EXPECT_EQ(grid_->ACOLUMNASN().len(), 1u);
}

TEST_F(ListTest, RowCountAskedThroughTheDialogService) {
    gui::ScriptedDialogs dialogs;
    RecordingList& list = make(3);
    // Leaves enough height for four rows, so the last answer isn't cut down to fit the screen.
    list.frame.MAXCLY = 2000;
    list.EXPOSE();
    const int before = list.position().height;
    // Answers are used in order: a cancelled dialog, a zero and a valid count. The first two must
    // leave the height alone.
    dialogs.answerValue(std::nullopt);
    dialogs.answerValue("0");
    dialogs.answerValue("4");
    list.COMANDO(4952);
    list.COMANDO(4952);
    EXPECT_EQ(list.position().height, before);
    list.COMANDO(4952);
    EXPECT_EQ(list.position().height, list.PANTALLAALTO(4));
    ASSERT_EQ(dialogs.calls("value").size(), 3u);
    EXPECT_EQ(dialogs.calls("value")[0].title, "CONF_E_ALTURA");
    EXPECT_EQ(dialogs.calls("value")[0].text, "CONF_E_REGISTROS :");
    EXPECT_EQ(dialogs.calls("value")[0].number, 4);
}

TEST_F(ListTest, CloseClearsTheResultUnlessClosingAlready) {
    RecordingList& list = make(3);
    GR_DATOS = rt::Value::array({1, "x"});
    EXPECT_TRUE(list.CLOSE());
    EXPECT_FALSE(GR_CONDATOS());
    // Refused because the list is now closing, not because it is busy.
    EXPECT_TRUE(list.COMANDO(CMD_FINAL).isNil());
}

TEST_F(ListTest, DeferredTaskRunsItsMethod) {
    RecordingList& list = make(2);
    list.TAREA("RECALCULA");
    EXPECT_EQ(list.calls, std::vector<std::string>{"task RECALCULA"});
}

TEST(ListSearchTip, OneIndentedLinePerKind) {
    // Kinds are parted by semicolons and each goes on a line of its own after five blanks. The
    // \xFA is the single-byte code for u with an acute accent.
    EXPECT_EQ(ListCore::searchTip("Nombre;Codigo"),
              "Tipos de b\xFAsqueda :\r\n     Nombre\r\n     Codigo");
}

}  // namespace
}  // namespace windows
