// The user-and-password dialog and the change-password dialog, driven by keys with scripted
// boxes; their screenshots; and no password in the developer's log or the error log.
#include "windows/widgets/passwords.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/dev_log.h"
#include "common/dialog_result.h"
#include "common/services.h"
#include "platform/gui/dialog_service.h"
#include "platform/gui/error_handler.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"
#include "tests/controls/controls_test_support.h"
#include "tests/support/byte_files.h"

namespace windows {
namespace {

using controls::testing::keepScreenshot;

// Builds both dialogs ready for typing, shown but not modal, so a test can send keys and look at
// the widgets in between. The user dialog answers in GR_DATOS with position, password and
// exclusive box; the change dialog answers in GR_DATOSLEE with a 0 or 1 and, once accepted, the
// new password. These results are globals, so each test reads them right after the dialog that
// wrote them.
class PasswordTest : public ::testing::Test {
  protected:
    // The user dialog shown over three users, as LEEPASSWORDUSUARIO sets it up.
    std::unique_ptr<VPASSWORDUSUARIO> userDialog(bool offer,
                                                 std::vector<std::string> users = {
                                                     "ADMINISTRADOR", "CONTABLE", "ALMACEN"}) {
        auto d = std::make_unique<VPASSWORDUSUARIO>(nullptr);
        d->setWindowTitle("Entrada");
        // 201 and "EntradaUsuario" are the screen code and help topic that the modal test below
        // reads back.
        d->SETUP(201, rt::Value(), rt::Value(), "EntradaUsuario");
        d->SETUP1(users, offer, true);
        d->SHOW();
        // Lets the pending show and focus events run, since the tests ask for the focus widget
        // straight away.
        QApplication::processEvents();
        return d;
    }
    // Takes the old password that the typed one will be compared with. Once this returns,
    // GR_DATOSLEE holds a single 0, which stays until a change is accepted.
    std::unique_ptr<VCAMBIAPASSWORD> changeDialog(const std::string& old) {
        auto d = std::make_unique<VCAMBIAPASSWORD>(nullptr);
        d->SETUP1(old);
        d->SHOW();
        QApplication::processEvents();
        return d;
    }
};

TEST_F(PasswordTest, ExclusiveBoxShowsOnlyForTheFirstUser) {
    auto d = userDialog(true);
    EXPECT_TRUE(d->EXCLUSIVO->isVisible());
    // The box starts ticked when it is offered and the first user is selected.
    EXPECT_TRUE(d->EXCLUSIVO->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), d->PASSWORD);
    keepScreenshot(d.get(), "password_user.png");

    // Choosing a user hides and clears the box for anyone but the first, and sends the focus back
    // to the password.
    d->USUARIO->setCurrentIndex(1);
    EXPECT_FALSE(d->EXCLUSIVO->isVisible());
    EXPECT_FALSE(d->EXCLUSIVO->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), d->PASSWORD);
    keepScreenshot(d.get(), "password_user_no_exclusive.png");

    // Back on the first, the box shows as the user leaves it; a click returns to the password.
    d->USUARIO->setCurrentIndex(0);
    EXPECT_TRUE(d->EXCLUSIVO->isVisible());
    // Hiding the box cleared its tick, and showing it again does not restore it.
    EXPECT_FALSE(d->EXCLUSIVO->isChecked());
    QTest::mouseClick(d->EXCLUSIVO, Qt::LeftButton);
    EXPECT_TRUE(d->EXCLUSIVO->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), d->PASSWORD);
    d->close();
}

TEST_F(PasswordTest, EnterAnswersPositionTrimmedCapitalsAndTheBox) {
    struct Case {
        bool offer;
        int user;  // 0-based selection
        std::string typed;
        // Laid out like GR_DATOS and counted from 1: user position, password, state of the box.
        rt::Value answer;
    };
    const Case cases[] = {
        {true, 0, "  clave 1 ", rt::Value::array({1, "CLAVE 1", true})},
        {true, 2, "abc", rt::Value::array({3, "ABC", false})},
        {false, 0, "x", rt::Value::array({1, "X", false})},
        {false, 1, "    ", rt::Value::array({2, "", false})},
    };
    // "  clave 1 " comes back as "CLAVE 1": the outer blanks go, the inner one stays. Selection 2
    // answers position 3, with the box cleared because this is not the first user. Four blanks
    // give an empty password, which is still accepted.
    for (const Case& c : cases) {
        auto d = userDialog(c.offer);
        EXPECT_EQ(d->EXCLUSIVO->isVisible(), c.offer);
        d->USUARIO->setCurrentIndex(c.user);
        EXPECT_EQ(d->PASSWORD->echoMode(), QLineEdit::Password);
        QTest::keyClicks(d->PASSWORD, QString::fromStdString(c.typed));
        // Capitals are applied while typing, but the blanks are still in the field; they are
        // trimmed only in the answer.
        EXPECT_EQ(d->PASSWORD->text(), QString::fromStdString(c.typed).toUpper());
        QTest::keyClick(d->PASSWORD, Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(GR_DATOS.len(), 3u);
        EXPECT_EQ(GR_DATOS[1].asInt(), c.answer[1].asInt()) << c.typed;
        EXPECT_EQ(GR_DATOS[2].asString(), c.answer[2].asString());
        EXPECT_EQ(GR_DATOS[3].asLogical(), c.answer[3].asLogical());
    }
}

TEST_F(PasswordTest, EmptyUserListAndTabAndEscape) {
    // With no users there is no first one, so the box stays hidden although it is offered.
    auto d = userDialog(true, {});
    EXPECT_FALSE(d->EXCLUSIVO->isVisible());
    QTest::keyClicks(d->PASSWORD, "a");
    QTest::keyClick(d->PASSWORD, Qt::Key_Tab);  // Tab is Enter
    // Position 0 means that no user was selected.
    EXPECT_EQ(GR_DATOS[1].asInt(), 0);

    auto e = userDialog(false);
    QTest::keyClicks(e->PASSWORD, "a");
    QTest::keyClick(e->PASSWORD, Qt::Key_Escape);
    EXPECT_FALSE(e->isVisible());
    // The dialog above had left an answer, so this also shows that Escape does not leave an
    // earlier result standing.
    EXPECT_FALSE(GR_CONDATOS());
}

TEST_F(PasswordTest, LEEPASSWORDUSUARIORunsTheDialogModally) {
    // Queued before the call because LEEPASSWORDUSUARIO returns only when the dialog closes. The
    // timer fires inside the dialog's own event loop and does the typing there.
    QTimer::singleShot(0, [] {
        auto* d = dynamic_cast<VPASSWORDUSUARIO*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Usuario");
        EXPECT_EQ(d->helpTopic(), "EntradaUsuario");
        EXPECT_EQ(d->screenCode(), "201");
        QTest::keyClicks(d->PASSWORD, "pw");
        // Accepting closes the dialog, which lets the blocked call below return.
        QTest::keyClick(d->PASSWORD, Qt::Key_Return);
    });
    LEEPASSWORDUSUARIO(nullptr, "Usuario", {"UNO", "DOS"}, false, false);
    // No user was chosen by hand, so the answer is the first in the list.
    EXPECT_EQ(GR_DATOS[1].asInt(), 1);
    EXPECT_EQ(GR_DATOS[2].asString(), "PW");
}

TEST_F(PasswordTest, ChangeChecksOldThenMatchThenAsksForAnEmptyOne) {
    struct Case {
        std::string old, antigua, nueva, repite;
        std::optional<gui::Button> question;  // the answer to the empty-password question
        std::string error;                    // the error box's key, if any
        bool accepted;
    };
    // The box keys are split after \xD1 because a hex escape takes in every hex digit that
    // follows, and the next letter, A, is one.
    const Case cases[] = {
        {"SECRETO", "SECRETO", "NUEVA", "NUEVA", {}, "", true},
        {"SECRETO  ", "SECRETO", "NUEVA ", "NUEVA", {}, "", true},
        {"SECRETO",
         "OTRA",
         "NUEVA",
         "NUEVA",
         {},
         "CONTRASE\xD1"
         "AS_ERROR_ANTIGUA",
         false},
        {"SECRETO",
         "SECRETO",
         "NUEVA",
         "NUEBA",
         {},
         "CONTRASE\xD1"
         "AS_ERROR_NO_COINCIDEN",
         false},
        {"SECRETO", "SECRETO", "", "", gui::Button::No, "", false},
        {"SECRETO", "SECRETO", "", "", gui::Button::Yes, "", true},
    };
    // Trailing blanks do not count: "SECRETO  " matches "SECRETO", and "NUEVA " matches "NUEVA".
    // An empty new password that matches its repeat is accepted only after a Yes to the question.
    for (const Case& c : cases) {
        gui::ScriptedDialogs dialogs;
        // The answer has to be waiting before the last Return, because the question opens while
        // that key is being handled.
        if (c.question) dialogs.answerBox(*c.question);
        auto d = changeDialog(c.old);
        ASSERT_EQ(GR_DATOSLEE.len(), 1u);
        EXPECT_EQ(GR_DATOSLEE[1].asInt(), 0);
        EXPECT_EQ(d->helpTopic(), "EntradaCambio");
        QTest::keyClicks(d->ANTIGUA, QString::fromStdString(c.antigua));
        QTest::keyClick(d->ANTIGUA, Qt::Key_Return);
        // Return in the first field only moves on; a wrong old password is not reported until the
        // last field is confirmed.
        EXPECT_EQ(QApplication::focusWidget(), d->NUEVA);
        QTest::keyClicks(d->NUEVA, QString::fromStdString(c.nueva));
        QTest::keyClick(d->NUEVA, Qt::Key_Return);
        QTest::keyClicks(d->REPITE, QString::fromStdString(c.repite));
        QTest::keyClick(d->REPITE, Qt::Key_Return);
        EXPECT_EQ(!d->isVisible(), c.accepted) << c.antigua << "/" << c.nueva;
        // Compares the whole list, so a second error box after the first would fail too.
        EXPECT_EQ(dialogs.boxTexts(gui::BoxKind::Error),
                  c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
        EXPECT_EQ(dialogs.boxTexts(gui::BoxKind::Question).size(), c.question ? 1u : 0u);
        if (c.accepted) {
            EXPECT_EQ(GR_DATOSLEE[1].asInt(), 1);
            // The new password is stored without its trailing blanks.
            EXPECT_EQ(GR_DATOSLEE[2].asString(), rt::rTrim(c.nueva));
        } else {
            EXPECT_EQ(GR_DATOSLEE[1].asInt(), 0);
            // The focus goes back to the field to be typed again: the old password when that was
            // wrong, the new one when the two entries differ.
            if (c.error.find("ANTIGUA") != std::string::npos) {
                EXPECT_EQ(QApplication::focusWidget(), d->ANTIGUA);
            } else if (!c.error.empty()) {
                EXPECT_EQ(QApplication::focusWidget(), d->NUEVA);
            }
            // A refused dialog is still open at this point.
            d->close();
        }
    }
}

TEST_F(PasswordTest, TheChangeDialogTakesTheOldPasswordInCapitalsAndHidesIt) {
    auto d = changeDialog("SECRETO");
    QTest::keyClicks(d->ANTIGUA, "secreto");
    keepScreenshot(d.get(), "password_change.png");
    EXPECT_EQ(d->ANTIGUA->text(), "SECRETO");
    EXPECT_EQ(d->ANTIGUA->echoMode(), QLineEdit::Password);
    // One masking character is shown for each of the seven letters, while text() still returns the
    // real content.
    EXPECT_EQ(d->ANTIGUA->displayText().size(), 7);
    EXPECT_FALSE(d->ANTIGUA->displayText().contains("SECRETO", Qt::CaseInsensitive));
    EXPECT_EQ(d->NUEVA->echoMode(), QLineEdit::Password);
    d->close();
}

std::string fileText(const std::filesystem::path& file) {
    return testsupport::readBytes(file);
}

TEST_F(PasswordTest, NoPasswordReachesTheLogs) {
    // The process number keeps test runs that overlap out of each other's directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("password_logs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ABRELOG((dir / "dev.log").string());
    const auto previousErrorLog = gui::errorLogPath();
    gui::setErrorLogPath(dir / "errors.log");
    // Error logging is switched on so that the check of errors.log covers what the refused change
    // may write.
    rt::settings().errorLog = true;
    {
        gui::ScriptedDialogs dialogs;
        auto d = changeDialog("VIEJACLAVE");
        QTest::keyClicks(d->ANTIGUA, "equivocada");
        QTest::keyClick(d->ANTIGUA, Qt::Key_Return);
        QTest::keyClicks(d->NUEVA, "nuevaclave");
        QTest::keyClick(d->NUEVA, Qt::Key_Return);
        QTest::keyClicks(d->REPITE, "nuevaclave");
        QTest::keyClick(d->REPITE, Qt::Key_Return);  // refused: the old one is wrong
        // The passwords are searched for in capitals, the form they take in the fields.
        for (const auto& call : dialogs.calls())
            for (const char* secret : {"VIEJACLAVE", "EQUIVOCADA", "NUEVACLAVE"})
                EXPECT_EQ(call.text.find(secret), std::string::npos) << call.text;
        d->close();
        auto u = userDialog(true);
        QTest::keyClicks(u->PASSWORD, "viejaclave");
        QTest::keyClick(u->PASSWORD, Qt::Key_Return);
    }
    // Lets go of the developer's log before the files are read, so that no text is still waiting
    // to be written.
    GLOG.reset();
    for (const char* log : {"dev.log", "errors.log"}) {
        const std::string text = fileText(dir / log);
        // The lower-case form is included because it is what the keys carried before the field
        // changed it.
        for (const char* secret : {"VIEJACLAVE", "EQUIVOCADA", "NUEVACLAVE", "viejaclave"})
            EXPECT_EQ(text.find(secret), std::string::npos) << log;
    }
    // The path is put back before the directory goes, so later errors are not sent to a deleted
    // place.
    gui::setErrorLogPath(previousErrorLog);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace windows
