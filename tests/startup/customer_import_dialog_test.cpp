/*
 * Checks how the customer-import dialog finds, shows and remembers the contact file. The path is
 * kept in the parameter GOLDMINECLIENTES, which the dialog looks at when it is built: an existing
 * file enables the import button, a missing one leaves it waiting. Choosing a file through
 * FICHIMPORTAR updates the buttons and saves the parameters. Those live in memory here, so a test
 * can set them before building the dialog and count the saves after.
 */
#include "startup/widgets/customer_import.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "common/services.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "startup/parametros.h"
#include "tests/fixtures/goldmine.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/support/program_globals.h"
#include "tests/support/test_output.h"

namespace {

namespace fs = std::filesystem;
using startup::GPARAMETROS;
using startup::ParameterRecord;

// Keeps the parameter records in memory in place of a file. The list returned always has a value,
// even when it is empty, and saves counts the writes.
class MemoryRecords : public startup::ParameterRecordSource {
  public:
    std::optional<std::vector<ParameterRecord>> readRecords() override { return records; }
    void writeRecords(const std::vector<ParameterRecord>& r) override {
        records = r;
        ++saves;
    }
    std::vector<ParameterRecord> records;
    int saves = 0;
};

class ImportDialog : public dbf::testing::TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        // The fixture shares the records with GPARAMETROS, so a test can look at the saves the
        // dialog causes.
        records_ = std::make_shared<MemoryRecords>();
        GPARAMETROS = std::make_unique<startup::RPARAMETROS>(records_);
        contact1_ = fixtures::writeGoldMine(dir_, fixtures::demoContacts()).contact1;
    }
    void TearDown() override {
        testsupport::resetProgramGlobals();  // the parameters go before their folder
        TableTest::TearDown();
    }
    std::shared_ptr<MemoryRecords> records_;
    fs::path contact1_;
};

TEST_F(ImportDialog, WithoutARememberedFileTheImportWaitsForOne) {
    // The remembered file does not exist, so the dialog must start as if none were known. Setting
    // the parameter does not write the records by itself: saves is still 0 after the cancelled
    // choice.
    GPARAMETROS->ESCRIBIRCOMANDO("GOLDMINECLIENTES", os::toWindows(dir_ / "gone.dbf"));
    startup::VVEVUDOREVOZEZORA dialog(nullptr);
    EXPECT_FALSE(dialog.importButton()->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), "Clientes GoldMine");
    EXPECT_EQ(dialog.fileButton()->text(), "Fichero en Goldmine con los datos de clientes");

    gui::ScriptedDialogs script;
    // Answers are used in order: the first FICHIMPORTAR gets the empty one, the second the real
    // file.
    script.answerFile("");  // cancelled: nothing changes
    script.answerFile(os::toWindows(contact1_));
    dialog.FICHIMPORTAR();
    EXPECT_FALSE(dialog.importButton()->isEnabled());
    EXPECT_EQ(records_->saves, 0);
    dialog.FICHIMPORTAR();
    EXPECT_TRUE(dialog.importButton()->isEnabled());
    EXPECT_EQ(dialog.fileButton()->text(), QString::fromStdString(contact1_.string()));
    EXPECT_EQ(script.calls().at(0).title, "Fichero a importar");
    EXPECT_EQ(records_->saves, 1);
    // The parameter keeps the path in Windows form, while the button shows the local one.
    EXPECT_EQ(GPARAMETROS->VALORCOMANDO("GOLDMINECLIENTES"), os::toWindows(contact1_));
}

TEST_F(ImportDialog, ALongPathKeepsTheFileNameInSight) {
    // Two folder names of 60 letters make the path too wide for the button. The file's content
    // does not matter, as the test looks only at the label.
    const fs::path deep = dir_ / std::string(60, 'a') / std::string(60, 'b') / "contact1.dbf";
    fs::create_directories(deep.parent_path());
    dbf::testing::writeBytes(deep, "x");
    GPARAMETROS->ESCRIBIRCOMANDO("GOLDMINECLIENTES", os::toWindows(deep));
    startup::VVEVUDOREVOZEZORA dialog(nullptr);
    const QString shown = dialog.fileButton()->text();
    // The path is shortened in the middle: its first four characters and the file name stay, with
    // an ellipsis (U+2026) between them, and the result must fit the button's width in its own
    // font.
    EXPECT_TRUE(shown.startsWith(QString::fromStdString(dir_.string().substr(0, 4))))
        << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("contact1.dbf")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(dialog.fileButton()->fontMetrics().horizontalAdvance(shown),
              dialog.fileButton()->width());
    dialog.show();
    dialog.activateWindow();
    // The button can take the focus only in an active window, so the test waits for that before it
    // saves the picture.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.fileButton()->setFocus();
    ASSERT_TRUE(dialog.fileButton()->hasFocus());
    const fs::path out = testsupport::testOutputFolder();
    EXPECT_TRUE(
        dialog.grab().save(QString::fromStdString((out / "import_dialog_long_path.png").string())));
}

TEST_F(ImportDialog, RememberedFileIsTakenAtOnce) {
    GPARAMETROS->ESCRIBIRCOMANDO("GOLDMINECLIENTES", os::toWindows(contact1_));
    startup::VVEVUDOREVOZEZORA dialog(nullptr);
    EXPECT_TRUE(dialog.importButton()->isEnabled());
    // CFICHERO takes the remembered path as it is stored, with no need to choose the file again.
    EXPECT_EQ(dialog.CFICHERO, os::toWindows(contact1_));

    dialog.show();
    const fs::path out = testsupport::testOutputFolder();
    EXPECT_TRUE(dialog.grab().save(QString::fromStdString((out / "import_dialog.png").string())));
}

}  // namespace
