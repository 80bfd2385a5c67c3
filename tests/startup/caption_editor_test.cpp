// The column caption editor's steps around its window: the rows it is given, the text built
// from what the user typed, the save and the captions applied. The window is a script here.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/dialog_result.h"
#include "data/jtabla.h"
#include "parameter_test_support.h"
#include "platform/gui/dialog_service.h"
#include "platform/runtime/strings.h"
#include "startup/video.h"

namespace startup {
namespace {

// The byte 0xB7 that parts the field name from its caption in each line of a stored text. It is a
// std::string, so "NIF" + kDot + "CIF" joins; two bare literals could not be added.
const std::string kDot = "\xB7";

// A column definition as the grid completes it: ten slots, the program's caption in the last.
rt::Value definition(const char* field, const char* caption) {
    // Slots count from 1. The caption starts out equal in slots 4 and 10. The tests read slot 4,
    // as in columns_[3][4], to see which caption is in force.
    return rt::Value::array(
        {rt::Symbol{field}, 2, 20, caption, 2, 1, rt::Value(), rt::Value(), rt::Value(), caption});
}

// One row as the editor is offered it: CLAVE carries the program's caption and NOMBRE the user's.
// The defaulted comparison lets a test check the whole list at once.
struct Row {
    std::string CLAVE, NOMBRE;
    friend bool operator==(const Row&, const Row&) = default;
};

// A test scripts the window, runs TRADEDITA and then looks in up to three places: AVIDEOTRAD for
// the text in memory, saved() for the record on disk, and slot 4 of columns_ for the caption
// applied.
class CaptionEditorTest : public InstallationTest {
  protected:
    // The base goes first because root_ is needed for the video folder. The order of the columns
    // fixes the row numbers the scripts type into: 1 is NUMERO, 2 is NOMBRE, 3 is NIF.
    void SetUp() override {
        InstallationTest::SetUp();
        video_ = std::make_unique<DATOSVIDEO>((root_ / "Comun").string() + "\\Video");
        columns_ = rt::Value::array({definition("NUMERO", "Num"), definition("NOMBRE", "Nombre"),
                                     definition("NIF", "NIF")});
    }

    // The window: notes the rows it is shown, types `typed` (row -> caption) and accepts,
    // or cancels when accept is false.
    void script(std::map<int, std::string> typed, bool accept = true) {
        // The hook runs after script() has returned, so typed and accept are captured by value.
        video_->captionEditorWindow = [this, typed, accept](QWidget*, data::JTABLA& table) {
            shown_.clear();
            // The rows are noted before anything is typed, so shown_ holds what the editor offered
            // and not the result.
            for (table.GOTOP(); !table.EOF_(); table.SKIP(1))
                shown_.push_back({rt::rTrim(table.FIELDGET(rt::Value("CLAVE")).asString()),
                                  rt::rTrim(table.FIELDGET(rt::Value("NOMBRE")).asString())});
            // NOMBRE here is the caption column of the editor's table, not the grid field of that
            // name: typing into row 3 changes the caption of NIF.
            for (const auto& [row, caption] : typed) {
                table.GOTO(row);
                table.FIELDPUT(rt::Value("NOMBRE"), rt::Value(caption));
            }
            // The window answers through the program-wide result: a filled array means accepted, a
            // cleared one cancelled.
            if (accept)
                GR_DATOS = rt::Value::array({1, "x"});
            else
                GR_LIMPIA();
        };
    }
    std::string saved(const std::string& code) {
        DATOSVIDEO again((root_ / "Comun").string() + "\\Video");
        for (const auto& [c, text] : again.AVIDEOTRAD)
            if (c == code) return text;
        return "<none>";
    }

    std::unique_ptr<DATOSVIDEO> video_;
    rt::Value columns_;
    std::vector<Row> shown_;
};

TEST_F(CaptionEditorTest, AcceptedCaptionsAreSavedAppliedAndReplaceEarlierLines) {
    // The text is rebuilt in column order. NUMERO has no caption and gives no line, NOMBRE loses
    // its trailing blanks, NIF keeps CIF, and the second NIF line and VIEJO, which is no column,
    // drop out.
    video_->AVIDEOTRAD = {{"005", "NIF" + kDot + "CIF\r\nNIF" + kDot + "Segundo\r\nVIEJO" + kDot +
                                      "Campo que ya no hay"}};
    video_->PUSHSECUENCIA("005");
    script({{2, "Raz\xF3n social   "}});
    EXPECT_TRUE(video_->TRADEDITA(nullptr, columns_));
    // Two lines for one field: the first shows.
    EXPECT_EQ(shown_, (std::vector<Row>{{"Num", ""}, {"Nombre", ""}, {"NIF", "CIF"}}));
    const std::string text = "NOMBRE" + kDot + "Raz\xF3n social\r\nNIF" + kDot + "CIF";
    EXPECT_EQ(video_->AVIDEOTRAD.front().second, text);
    EXPECT_EQ(saved("005"), text);
    EXPECT_EQ(columns_[2][4].asString(), "Raz\xF3n social");
    // TRADEDITA has used up the window's answer, so no later caller can take it for its own.
    EXPECT_FALSE(GR_CONDATOS());
}

TEST_F(CaptionEditorTest, CancellingChangesNothing) {
    video_->AVIDEOTRAD = {{"005", "NIF" + kDot + "CIF"}};
    video_->PUSHSECUENCIA("005");
    // The script types before it cancels, so text already in the editor's table must be thrown
    // away too.
    script({{3, "Otro"}}, false);
    EXPECT_FALSE(video_->TRADEDITA(nullptr, columns_));
    EXPECT_EQ(video_->AVIDEOTRAD.front().second, "NIF" + kDot + "CIF");
    EXPECT_EQ(saved("005"), "<none>");  // nothing written
    EXPECT_EQ(columns_[3][4].asString(), "NIF");
}

TEST_F(CaptionEditorTest, ClearingEveryCaptionRestoresTheProgramsAndDropsTheRecord) {
    video_->AVIDEOTRAD = {{"005", "NIF" + kDot + "CIF"}};
    video_->PUSHSECUENCIA("005");
    // CIF is applied first, so that the return to NIF in slot 4 can be seen.
    video_->TRADDLV(columns_);
    ASSERT_EQ(columns_[3][4].asString(), "CIF");
    script({{3, "   "}});
    EXPECT_TRUE(video_->TRADEDITA(nullptr, columns_));
    EXPECT_EQ(shown_[2], (Row{"NIF", "CIF"}));
    EXPECT_EQ(columns_[3][4].asString(), "NIF");
    // In memory the code keeps its entry with an empty text, while on disk its record is gone.
    EXPECT_EQ(video_->AVIDEOTRAD.front().second, "");
    EXPECT_EQ(saved("005"), "<none>");
}

TEST_F(CaptionEditorTest, AShortTextCodeKeepsItsCaptionsAfterTheEditorCloses) {
    video_->PUSHSECUENCIA("AB");
    // The editor's own code comes and goes while it runs.
    video_->captionEditorWindow = [this](QWidget*, data::JTABLA& table) {
        // The code in force while the window runs is TRA, so the captions must be filed under the
        // code that was current when TRADEDITA was called.
        video_->PUSHSECUENCIA("TRA");
        table.GOTO(1);
        table.FIELDPUT(rt::Value("NOMBRE"), rt::Value("Numero"));
        video_->POPSECUENCIA();
        GR_DATOS = rt::Value::array({1});
    };
    ASSERT_TRUE(video_->TRADEDITA(nullptr, columns_));
    // The current code is filled with a zero to three characters, yet the record is found under AB
    // as it was pushed.
    EXPECT_EQ(video_->VENTANAACTUAL, "0AB");
    EXPECT_EQ(saved("AB"), "NUMERO" + kDot + "Numero");

    // Opened again under its code, the list finds its captions.
    DATOSVIDEO next((root_ / "Comun").string() + "\\Video");
    next.PUSHSECUENCIA("AB");
    const rt::Value fresh = rt::Value::array({definition("NUMERO", "Num")});
    next.TRADDLV(fresh);
    EXPECT_EQ(fresh[1][4].asString(), "Numero");
}

TEST_F(CaptionEditorTest, AFailedSaveIsToldAndTheChangeStaysInMemory) {
    gui::ScriptedDialogs dialogs;
    video_->PUSHSECUENCIA("005");
    // The table goes after video_ was built, so loading succeeds and only the save fails.
    std::filesystem::remove(root_ / "Comun" / "VideoTrad.dbf");
    script({{1, "N\xFAmero"}});
    EXPECT_TRUE(video_->TRADEDITA(nullptr, columns_));
    EXPECT_EQ(dialogs.boxTexts(gui::BoxKind::Error), std::vector<std::string>{"CB_ERROR_GRABAR"});
    EXPECT_EQ(video_->AVIDEOTRAD.front().second, "NUMERO" + kDot + "N\xFAmero");
    EXPECT_EQ(columns_[1][4].asString(), "N\xFAmero");
}

// No hook is set, so TRADEDITA must give up before it adds an entry for the code.
TEST_F(CaptionEditorTest, WithoutAnEditorWindowNothingHappens) {
    video_->PUSHSECUENCIA("005");
    EXPECT_FALSE(video_->TRADEDITA(nullptr, columns_));
    EXPECT_TRUE(video_->AVIDEOTRAD.empty());
}

}  // namespace
}  // namespace startup
