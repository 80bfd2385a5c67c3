// The column caption editor opened from a list's configuration popup: the captions typed into
// VTRAD reach the list at once, are saved in VideoTrad and come back when the list is opened
// again. The tables of the first test stay in test-output/captions/Comun for a person to read.
#include "windows/widgets/vtrad.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>

#include "common/dialog_result.h"
#include "common/services.h"
#include "platform/gui/dialog_service.h"
#include "startup/clll.h"
#include "startup/list_look.h"
#include "startup/video.h"
#include "tests/controls/controls_test_support.h"
#include "tests/support/program_globals.h"
#include "tests/windows/grid_test_support.h"

namespace windows {
namespace {

namespace fs = std::filesystem;
const std::string kDot = "\xB7";

class SmallList : public JDLV {
  public:
    SmallList(data::TableProtocol* server, const rt::Value& code)
        : JDLV(nullptr, server, {}), columns_(testing::numberedDefinitions()) {
        setWindowTitle("Clientes");
        MINLINEAS(5);
        SETUP(true, true, rt::Value(), false, "", rt::Value());
        SETUPVIDEO(code, columns_, 4, true);
        SHOW();
        QApplication::processEvents();
    }
    std::string header(int c) { return grid().columns().column(c).header; }

  private:
    rt::Value columns_;
};

class CaptionEditorWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* source = std::getenv("SUITE_SOURCE_DIR");
        texts_ =
            std::make_unique<startup::CLLL>(std::string(source ? source : ".") + "/resources/");
        common::installTranslator(texts_.get());
        table_ =
            std::make_unique<data::JTABLA>(testing::numberedStructure(), testing::numberedRows(8));
    }
    void TearDown() override {
        testsupport::resetProgramGlobals();  // the layout memory closes before its folder goes
        if (!keep_.empty()) return;
        if (!folder_.empty()) fs::remove_all(folder_);
    }
    // The layout memory over a fresh folder; kept for a person to look at when kept is true.
    void layoutMemory(bool kept) {
        if (kept) {
            keep_ = controls::testing::screenshotPath("captions") / "Comun";
            folder_ = keep_;
        } else {
            folder_ = fs::temp_directory_path() /
                      ("vtrad_" + std::to_string(::getpid()) + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        }
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        startup::GVIDEO = std::make_unique<startup::DATOSVIDEO>(videoPath());
    }
    // The suite names its tables in Windows form.
    std::string videoPath() const { return folder_.string() + "\\Video"; }
    // The editor runs `script` on its window while it is shown.
    void editor(std::function<void(VTRAD&)> script) {
        startup::GVIDEO->captionEditorWindow = [script](QWidget* owner, data::JTABLA& table) {
            VTRAD window(owner, table);
            window.SHOW();
            QApplication::processEvents();
            script(window);
        };
    }
    static void type(VTRAD& w, int64_t row, const std::string& caption) {
        w.GRIDPONVALOR(rt::Symbol{"ODCDLV"}, row, rt::Value("NOMBRE"), rt::Value(caption));
    }

    std::unique_ptr<startup::CLLL> texts_;
    std::unique_ptr<data::JTABLA> table_;
    fs::path folder_, keep_;
};

TEST_F(CaptionEditorWindowTest, NumberedAndTextCodedListsKeepTheirCaptions) {
    layoutMemory(true);
    for (const char* code : {"5", "AB"}) {
        const rt::Value screen = code == std::string("5") ? rt::Value(5) : rt::Value(code);
        {
            SmallList list(table_.get(), screen);
            editor([&](VTRAD& w) {
                EXPECT_EQ(w.grid().COLUMNAACTIVA, 2);
                EXPECT_EQ(w.grid().edit().DIREDICION, 2);
                EXPECT_FALSE(w.grid().SILINEACOMPLETA);
                EXPECT_EQ(w.helpTopic(), "Trad");
                const std::vector<int> commands = w.toolbar()->itemCommands();
                EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 5),
                          (std::vector<int>{0, 2, 0, 3, 0}));
                type(w, 2, "Raz\xF3n social   ");
                type(w, 3, std::string("Saldo ") + code);
                if (code == std::string("5")) {
                    w.DB()->GOTOP();
                    w.REFRESH(2);
                    QApplication::processEvents();
                    controls::testing::keepScreenshot(&w, "caption_editor.png");
                }
                w.MENUCOMMAND(CMD_ELEGIR);
            });
            list.GRIDCONFIGURACION(3);
            // The list shows the new captions at once.
            EXPECT_EQ(list.header(2), "Raz\xF3n social");
            EXPECT_EQ(list.header(3), std::string("Saldo ") + code);
            list.close();
        }
        // Opened again, under the code it is set up with.
        SmallList again(table_.get(), screen);
        EXPECT_EQ(again.header(2), "Raz\xF3n social") << code;
        again.close();
    }
    // Both lists' captions are in the table, under their set-up codes.
    startup::DATOSVIDEO stored(videoPath());
    EXPECT_EQ(stored.AVIDEOTRAD,
              (std::vector<std::pair<std::string, std::string>>{
                  {"005", "NOMBRE" + kDot + "Raz\xF3n social\r\nIMPORTE" + kDot + "Saldo 5"},
                  {"AB", "NOMBRE" + kDot + "Raz\xF3n social\r\nIMPORTE" + kDot + "Saldo AB"}}));
}

TEST_F(CaptionEditorWindowTest, DeleteRestoresTheProgramsCaptionAtOnce) {
    layoutMemory(false);
    startup::GVIDEO->AVIDEOTRAD = {{"005", "NOMBRE" + kDot + "Cliente"}};
    SmallList list(table_.get(), rt::Value(5));
    ASSERT_EQ(list.header(2), "Cliente");
    editor([](VTRAD& w) {
        // The program's caption beside the user's, for a definition of few slots too.
        data::TableProtocol* t = w.DB();
        t->GOTO(2);
        EXPECT_EQ(rt::rTrim(t->FIELDGET(1).asString()), "Nombre");
        EXPECT_EQ(rt::rTrim(t->FIELDGET(2).asString()), "Cliente");
        w.MENUCOMMAND(CMD_BORRAR);
        EXPECT_EQ(t->RECNO(), 2);
        EXPECT_EQ(rt::rTrim(t->FIELDGET(2).asString()), "");
        w.MENUCOMMAND(CMD_ELEGIR);
    });
    list.GRIDCONFIGURACION(3);
    EXPECT_EQ(list.header(2), "Nombre");
    list.close();
}

TEST_F(CaptionEditorWindowTest, CancelChangesNothingAndAFailedSaveIsTold) {
    gui::ScriptedDialogs dialogs;
    layoutMemory(false);
    SmallList list(table_.get(), rt::Value(5));
    editor([](VTRAD& w) {
        type(w, 1, "Otro");
        w.MENUCOMMAND(CMD_CANCELAR);
    });
    list.GRIDCONFIGURACION(3);
    EXPECT_EQ(list.header(1), "Num");
    EXPECT_TRUE(startup::GVIDEO->AVIDEOTRAD.empty());

    fs::remove(folder_ / "VideoTrad.dbf");
    editor([](VTRAD& w) {
        type(w, 1, "N\xFAmero");
        w.MENUCOMMAND(CMD_ELEGIR);
    });
    list.GRIDCONFIGURACION(3);
    EXPECT_EQ(list.header(1), "N\xFAmero");
    ASSERT_EQ(dialogs.boxTexts(gui::BoxKind::Error).size(), 1u);
    EXPECT_NE(dialogs.boxTexts(gui::BoxKind::Error)[0].find("guardar"), std::string::npos);
    list.close();
}

}  // namespace
}  // namespace windows
