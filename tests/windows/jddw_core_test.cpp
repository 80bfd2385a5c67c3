// The data dialog's decisions without a window: codes, toolbar rows, accelerators and the
// command handler's hook protocol, with a subclass that records every hook and answers as told.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "common/dialog_result.h"
#include "platform/gui/dialog_service.h"
#include "startup/video.h"
#include "windows/data_dialog.h"

namespace windows {
namespace {

// Hooks append their name to calls in the order the core runs them and answer from the public
// fields. The three optional answers also decide whether their hook is recorded: left empty, the
// hook returns no answer and leaves no trace, like a dialog without that hook.
class RecordingDialog : public DataDialogCore {
  public:
    std::vector<std::string> calls;
    std::optional<bool> errorsAnswer, goOnAnswer, cancelCheckAnswer;
    bool lockAnswer = true, confirmAnswer = true, hasTools = true;
    bool throwOnSave = false;
    // Set by _TERMINAR, which here replaces the real closing, so the dialog object can still be
    // examined afterwards.
    bool ended = false;
    rt::Value lastMenu;
    int lastMenuBase = 0;

    bool BLOQUEA() override {
        calls.push_back("BLOQUEA");
        return lockAnswer;
    }
    void _GRABADATOS() override {
        calls.push_back("_GRABADATOS");
        // Thrown before GR_DATOS is filled, so a failed save hands over no result.
        if (throwOnSave) throw std::runtime_error("save failed");
        GR_DATOS = rt::Value::array({7});
    }
    void DESBLOQUEA() override { calls.push_back("DESBLOQUEA"); }
    void CONSULTARED() override { calls.push_back("CONSULTARED"); }
    rt::Value OTROS(int n) override {
        calls.push_back("OTROS " + std::to_string(n));
        return rt::Value();
    }
    std::optional<bool> CONTROLERRORES() override {
        if (errorsAnswer) calls.push_back("CONTROLERRORES");
        return errorsAnswer;
    }
    std::optional<bool> _SIGUE() override {
        if (goOnAnswer) calls.push_back("_SIGUE");
        return goOnAnswer;
    }
    std::optional<bool> CONTROLALCANCELAR() override {
        if (cancelCheckAnswer) calls.push_back("CONTROLALCANCELAR");
        return cancelCheckAnswer;
    }
    bool LAPRIMERAVEZ() override {
        calls.push_back("LAPRIMERAVEZ");
        return true;
    }
    bool TOOLS(int n) override {
        if (hasTools) calls.push_back("TOOLS " + std::to_string(n));
        return hasTools;
    }
    void AYUDA() override { calls.push_back("AYUDA"); }

  protected:
    void _TERMINAR() override {
        calls.push_back("_TERMINAR");
        ended = true;
    }
    // Answers the cancel question from a field, so no message box is needed.
    bool confirmCancel() override {
        calls.push_back("confirm");
        return confirmAnswer;
    }
    // Keeps the menu instead of showing it, and adds nothing to calls.
    void LANZAMENU(const rt::Value& items, int first) override {
        lastMenu = items;
        lastMenuBase = first;
    }
};

// Below 100 a dialog is padded to two digits after the E and a list to three digits, so dialog 5
// (E05) and list 5 (005) stay apart.
TEST(DialogScreenCode, NumbersBelowAHundredTakeAnE) {
    EXPECT_EQ(dialogScreenCode(5), "E05");
    EXPECT_EQ(dialogScreenCode(99), "E99");
    EXPECT_EQ(dialogScreenCode(100), "100");
    EXPECT_EQ(dialogScreenCode(167), "167");
    // From 100 on data dialogs and lists share one space of codes.
    EXPECT_EQ(dialogScreenCode(123), listScreenCode(123));
    EXPECT_EQ(listScreenCode(5), "005");
}

TEST(DialogSetup, EmptyToolsGiveAcceptAndCancelAndTheFullAccelerators) {
    // Nil and an empty array must behave alike as the tools argument.
    for (const rt::Value& tools : {rt::Value(), rt::Value::array()}) {
        RecordingDialog d;
        d.SETUP(5, rt::Value(), tools, "");
        const std::vector<ToolRow> expected = {{9, CMD_ELEGIR, "&ACEPTAR", "", true},
                                               {10, CMD_CANCELAR, "&CANCELAR", "", true}};
        EXPECT_EQ(d.toolRows(), expected);
        EXPECT_EQ(d.acceleratorName(), "MenuJDDW");
        EXPECT_EQ(d.screenCode(), "E05");
        EXPECT_FALSE(d.allowServerClose());
        EXPECT_TRUE(d.fieldKeys());
    }
}

TEST(DialogSetup, GivenToolsAndSubmenu) {
    RecordingDialog d;
    d.SETUP(120, rt::Value::array(),
            rt::Value::array({rt::Value::array({4, 6, "Nuevo", "Crea uno"})}), "TEMA");
    // The tool's first entry, 4, selects CMD_NUEVO, and its second, 6, becomes the first value of
    // the row. The OTROS row appears although the submenu array is empty: being given at all is
    // enough, whereas nil further down adds none.
    const std::vector<ToolRow> expected = {{6, CMD_NUEVO, "Nuevo", "Crea uno", true},
                                           {58, CMD_OTROS, "OTROS", "", true}};
    EXPECT_EQ(d.toolRows(), expected);
    // Giving tools of one's own also changes the accelerators, from MenuJDDW to this set.
    EXPECT_EQ(d.acceleratorName(), "LanzaUnaAyuda");
    // An empty topic keeps the one there.
    d.SETUP(120, rt::Value(), rt::Value(), "");
    EXPECT_EQ(d.helpTopic(), "TEMA");
    EXPECT_EQ(d.toolRows().size(), 2u);  // no submenu this time: no OTROS
}

TEST(DialogSetup, ClearsTheDialogResult) {
    // The result is a global shared by dialogs, so SETUP has to drop what an earlier one left, or
    // the caller could take it for the new dialog's answer.
    GR_DATOS = rt::Value::array({1, "x"});
    RecordingDialog d;
    d.SETUP(1, rt::Value(), rt::Value(), "");
    EXPECT_FALSE(GR_CONDATOS());
}

// One accept scenario: the hook answers going in, then the calls and the end state expected. An
// empty errors or goOn means that hook gives no answer.
struct AcceptCase {
    const char* name;
    std::optional<bool> errors;
    bool lock;
    std::optional<bool> goOn;
    std::vector<std::string> calls;
    bool ended;
};

// The order is error check, lock, save, unlock, go on, end. A false from CONTROLERRORES or BLOQUEA
// stops everything after it, and a refused lock is not followed by DESBLOQUEA. _SIGUE is asked
// once the lock is released; true keeps the dialog open, while false or no answer ends it.
TEST(DialogCommand, AcceptRunsTheHooksInOrderAndStopsWhereAnswered) {
    const std::vector<AcceptCase> cases = {
        {"plain",
         std::nullopt,
         true,
         std::nullopt,
         {"BLOQUEA", "_GRABADATOS", "DESBLOQUEA", "_TERMINAR"},
         true},
        {"errors refuse", false, true, std::nullopt, {"CONTROLERRORES"}, false},
        {"lock refused", true, false, std::nullopt, {"CONTROLERRORES", "BLOQUEA"}, false},
        {"goes on",
         std::nullopt,
         true,
         true,
         {"BLOQUEA", "_GRABADATOS", "DESBLOQUEA", "_SIGUE"},
         false},
        {"does not go on",
         std::nullopt,
         true,
         false,
         {"BLOQUEA", "_GRABADATOS", "DESBLOQUEA", "_SIGUE", "_TERMINAR"},
         true},
    };
    for (const AcceptCase& c : cases) {
        // A new dialog per case, so the recorded calls do not run together.
        RecordingDialog d;
        d.errorsAnswer = c.errors;
        d.lockAnswer = c.lock;
        d.goOnAnswer = c.goOn;
        d.COMANDO(CMD_ELEGIR);
        EXPECT_EQ(d.calls, c.calls) << c.name;
        EXPECT_EQ(d.ended, c.ended) << c.name;
        // A stopped accept leaves the dialog usable.
        EXPECT_EQ(d.TRABAJANDO(), c.ended) << c.name;
    }
}

TEST(DialogCommand, CancelAsksWhenFlaggedAndKeepsTheResultWhenRefused) {
    GR_DATOS = rt::Value::array({3, "kept"});
    RecordingDialog refused;
    refused.CONMENSCANCELAR();
    refused.confirmAnswer = false;
    // The check would allow the cancel, but it is not even reached: the user's no to the
    // confirmation comes first.
    refused.cancelCheckAnswer = true;
    refused.COMANDO(CMD_CANCELAR);
    EXPECT_EQ(refused.calls, std::vector<std::string>{"confirm"});
    EXPECT_FALSE(refused.ended);
    EXPECT_TRUE(GR_CONDATOS());

    // Without CONMENSCANCELAR there is no confirmation, and the dialog's own check is enough to
    // stop the cancel.
    RecordingDialog checked;
    checked.cancelCheckAnswer = false;
    checked.COMANDO(CMD_CANCELAR);
    EXPECT_EQ(checked.calls, std::vector<std::string>{"CONTROLALCANCELAR"});
    EXPECT_FALSE(checked.ended);

    RecordingDialog plain;
    plain.COMANDO(CMD_CANCELAR);
    EXPECT_TRUE(plain.ended);
    // A cancel that goes through empties the result, so the {3, "kept"} that survived the refusals
    // is gone.
    EXPECT_FALSE(GR_CONDATOS());
}

TEST(DialogCommand, NumbersReachTheirHooks) {
    RecordingDialog d;
    d.SETUP(1, rt::Value::array({"Uno", "Dos"}), rt::Value(), "");
    // Each number takes its own way: 5000 goes to TOOLS as it is, 5003 becomes OTROS 3 (5003 -
    // 5000), 7201 is AYUDA and 7302 CONSULTARED. CMD_NUEVO arrives as TOOLS 4, the same 4 that
    // names it in a tool definition.
    d.COMANDO(5000);
    d.COMANDO(5003);
    d.COMANDO(7201);
    d.COMANDO(7302);
    d.COMANDO(CMD_NUEVO);
    EXPECT_EQ(d.calls, (std::vector<std::string>{"TOOLS 5000", "OTROS 3", "AYUDA", "CONSULTARED",
                                                 "TOOLS 4"}));
    d.COMANDO(CMD_OTROS);
    // Submenu numbers start at 5001, which agrees with the offset above: 5001 is OTROS 1 and 5002
    // is OTROS 2.
    EXPECT_EQ(d.lastMenuBase, 5001);
    EXPECT_EQ(d.lastMenu.len(), 2u);
}

TEST(DialogCommand, HelpCalculatorAndRemindersGoThroughTheDialogService) {
    // Created before the commands run, so that it receives the dialogs they ask for.
    gui::ScriptedDialogs dialogs;
    RecordingDialog d;
    d.COMANDO(CMD_AYUDA);
    d.COMANDO(CMD_CALCULADORA);
    d.COMANDO(CMD_AVISOS);
    ASSERT_EQ(dialogs.calls("box").size(), 1u);
    // SETUP was not called, so there is no help topic and a message box appears instead.
    EXPECT_EQ(dialogs.calls("box")[0].text, "SIN_AYUDA");
    EXPECT_EQ(dialogs.numbers("calculator"), std::vector<int64_t>{0});
    EXPECT_EQ(dialogs.numbers("reminders"), std::vector<int64_t>{1});
}

TEST(DialogCommand, HelpRequestedTwiceOpensHelpTwice) {
    gui::ScriptedDialogs dialogs;
    RecordingDialog d;
    d.helpRequest();
    d.helpRequest();
    EXPECT_EQ(dialogs.calls("box").size(), 2u);
    // The flag is down again after a request, which is what lets the second one through.
    EXPECT_FALSE(GAYUDALANZADA);
    // A request while one is being handled is swallowed.
    GAYUDALANZADA = true;
    d.helpRequest();
    EXPECT_EQ(dialogs.calls("box").size(), 2u);
}

TEST(DialogCommand, AFailingSaveLeavesTheDialogUsable) {
    RecordingDialog d;
    d.throwOnSave = true;
    // The exception still reaches the caller, but the busy state is undone on the way out, so the
    // user can correct the data and accept again.
    EXPECT_THROW(d.COMANDO(CMD_ELEGIR), std::runtime_error);
    EXPECT_FALSE(d.TRABAJANDO());
    EXPECT_TRUE(d.ACTIVA());
}

TEST(DialogExpose, OnlyTheFirstShowRunsItsWork) {
    RecordingDialog d;
    d.SETUP(1, rt::Value(), rt::Value(), "");
    d.EXPOSE();
    d.EXPOSE();
    // The second EXPOSE adds no call, because the first one has already turned firstShow off.
    EXPECT_EQ(d.calls, std::vector<std::string>{"LAPRIMERAVEZ"});
    EXPECT_FALSE(d.firstShow());
}

TEST(DialogLayout, SetupPushesAndCloseStoresAndPops) {
    // The process id in the name keeps test runs going on at the same time apart, and removing the
    // directory first clears leftovers of an earlier run.
    const auto dir =
        std::filesystem::temp_directory_path() / ("jddw_layout_test_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    startup::GVIDEO = std::make_unique<startup::DATOSVIDEO>(dir.string() + "\\Video");
    startup::GVIDEO->PUSHSECUENCIA("100");
    {
        RecordingDialog d;
        d.SETUP(5, rt::Value(), rt::Value(), "");
        // The screen code is appended to the sequence already there: "100" and "E05" make
        // "100E05". CLOSE takes it off again.
        EXPECT_EQ(startup::GVIDEO->SECUENCIAACTUAL, "100E05");
        d.CLOSE();
        EXPECT_TRUE(d.TRABAJANDO());
    }
    EXPECT_EQ(startup::GVIDEO->SECUENCIAACTUAL, "100");
    startup::GVIDEO->PUSHSECUENCIA("E05");
    // A nonzero result means an entry is found for the sequence 100E05, which was pushed again
    // just above; CLOSE is what stored it.
    EXPECT_NE(startup::GVIDEO->BUSCASECUENCIA(), 0u);
    // The global is dropped before its directory is deleted, so later tests do not meet it.
    startup::GVIDEO.reset();
    std::filesystem::remove_all(dir);
}

TEST(EditChain, EnterUpAndDown) {
    struct Case {
        int p, n, key;
        ChainStep step;
        int target;
    };
    // p is the position in a chain of n controls, counted from 1, and the keys are Enter 13, Up 38
    // and Down 40. On the last control Enter accepts while Down moves to the next control outside
    // the chain. Up on the first does nothing, and neither does Enter at position 0. In a chain of
    // one, Enter accepts at once.
    const std::vector<Case> cases = {
        {1, 3, 13, ChainStep::Focus, 2},  {2, 3, 40, ChainStep::Focus, 3},
        {3, 3, 13, ChainStep::Accept, 0}, {3, 3, 40, ChainStep::NextControl, 0},
        {3, 3, 38, ChainStep::Focus, 2},  {1, 3, 38, ChainStep::None, 0},
        {0, 3, 13, ChainStep::None, 0},   {1, 1, 13, ChainStep::Accept, 0},
    };
    for (const Case& c : cases) {
        const ChainMove m = chainMove(c.p, c.n, c.key);
        EXPECT_EQ(m.step, c.step) << c.p << " " << c.key;
        EXPECT_EQ(m.target, c.target) << c.p << " " << c.key;
    }
}

}  // namespace
}  // namespace windows
