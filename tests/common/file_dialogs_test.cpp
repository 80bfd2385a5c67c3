/*
 * Checks the file choosers against scripted dialogs, so no window waits for a person. A test
 * queues answers with answerFile, calls a chooser and then inspects the FileRequest it sent; with
 * no answer queued the dialog counts as cancelled. Paths enter the script in native form and come
 * back from the choosers in Windows form. CPIDEFICHERODIR also keeps the last folder in the
 * general parameters, under a key its caller names.
 */
#include "common/widgets/file_dialogs.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <map>

#include "fake_translator.h"
#include "tests/common/fake_general.h"
#include "tests/platform/os/os_test_support.h"

namespace {

class FileDialogsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        common::installTranslator(&texts);  // each test starts with the null one
        texts.set("FICHEROS", "DE_DATOS", "Ficheros de datos");
        texts.set("FICHEROS", "TODOS", "Todos los ficheros");
        texts.set("FICHEROS", "DE_IMAGEN", "Im\xE1genes");
        texts.set("FICHEROS", "NO_SE_ABRE", "No se puede abrir");
    }
    FakeTranslator texts;
    ostest::ScratchFolder scratch;
};

// Records the request the dialog got, and whether its owner was enabled meanwhile.
class RecordingDialogs : public gui::ScriptedDialogs {
  public:
    std::string chooseFile(QWidget* owner, const gui::FileRequest& request) override {
        // A copy is kept because the request arrives by reference and is inspected after the call
        // has ended.
        requests.push_back(request);
        // Has to be read during the call, since the owner is enabled again by the time the chooser
        // returns. With no owner, true is recorded.
        ownerEnabled.push_back(owner ? owner->isEnabled() : true);
        return ScriptedDialogs::chooseFile(owner, request);
    }
    std::vector<gui::FileRequest> requests;
    std::vector<bool> ownerEnabled;
};

TEST_F(FileDialogsTest, ImportAsksForATableFileWithTheOwnerDisabled) {
    QWidget owner;
    RecordingDialogs dialogs;
    const auto file = scratch.write("CONTACT1.DBF", "x");
    dialogs.answerFile(file.string());
    EXPECT_EQ(CPIDEFICHERODBF(&owner, "Fichero a importar"), os::toWindows(file));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const gui::FileRequest& r = dialogs.requests[0];
    EXPECT_EQ(r.title, "Fichero a importar");
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.folder, "");
    EXPECT_EQ(r.fileName, "");
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].patterns, "*.dbf");
    EXPECT_EQ(r.filters[0].description, "Ficheros de datos");
    EXPECT_FALSE(dialogs.ownerEnabled[0]);
    EXPECT_TRUE(owner.isEnabled());

    // Cancelled: "" and the owner enabled again all the same.
    EXPECT_EQ(CPIDEFICHERODBF(&owner, "Fichero a importar"), "");
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(FileDialogsTest, WithoutFiltersAllFilesAreOfferedInTheGivenFolder) {
    RecordingDialogs dialogs;
    // Nothing is queued, so the dialog is cancelled, but the request still shows how the empty
    // name and filter list were filled in.
    EXPECT_EQ(MDGETFILE(true, nullptr, "Guardar", scratch.windows(), "", {}), "");
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const gui::FileRequest& r = dialogs.requests[0];
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.fileName, "*.*");
    // Appending an empty part gives the expected path a closing separator, which the folder in the
    // request has too.
    EXPECT_EQ(std::filesystem::path(r.folder), scratch.path() / "");
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].description, "Todos los ficheros");
    EXPECT_EQ(r.filters[0].patterns, "*.*");
}

TEST_F(FileDialogsTest, RemembersTheFolderOfTheChosenFile) {
    FakeGeneral general;
    RecordingDialogs dialogs;
    const auto file = scratch.write("sub/datos.txt", "x");
    dialogs.answerFile(file.string());
    const std::string chosen = CPIDEFICHERODIR(nullptr, "Exportar", "DIREXPORTA", {}, "", true);
    EXPECT_EQ(chosen, os::toWindows(file));
    // An empty key starts in the person's documents, not in a drive of the suite's own.
    EXPECT_EQ(dialogs.requests[0].folder, "");
    // `saved` is filled only by GRABAR, so this proves that the folder was stored and not merely
    // set. It is kept in Windows form with a closing backslash.
    EXPECT_EQ(general.saved["DIREXPORTA"], os::toWindows(file.parent_path()) + "\\");

    // Next time it starts there; a cancel changes nothing.
    general.saved.clear();
    EXPECT_EQ(CPIDEFICHERODIR(nullptr, "Exportar", "DIREXPORTA", {}, "", true), "");
    EXPECT_EQ(std::filesystem::path(dialogs.requests[1].folder), file.parent_path() / "");
    // `saved` was emptied before the call, so content here would mean that a cancelled dialog had
    // still saved.
    EXPECT_TRUE(general.saved.empty());
}

TEST_F(FileDialogsTest, PictureMustLoad) {
    RecordingDialogs dialogs;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const auto good = scratch.path() / "foto.png";
    ASSERT_TRUE(image.save(QString::fromStdString(good.string())));
    // Has a picture's name but only text inside, so the choice itself succeeds and the loading
    // fails.
    const auto bad = scratch.write("roto.png", "not a picture");
    dialogs.answerFile(good.string());
    dialogs.answerFile(bad.string());

    EXPECT_EQ(CPIDEIMAGEN(nullptr, "Foto"), os::toWindows(good));
    // Index 0 joins eight extensions in one pattern list, and index 8 is the last of the nine
    // entries.
    ASSERT_EQ(dialogs.requests[0].filters.size(), 9u);
    EXPECT_EQ(dialogs.requests[0].filters[0].patterns,
              "*.bmp;*.jpg;*.pcx;*.tga;*.tif;*.png;*.pct;*.dib");
    EXPECT_EQ(dialogs.requests[0].filters[8].description, "DIB - OS/2 or Windows DIB");

    EXPECT_EQ(CPIDEIMAGEN(nullptr, "Foto"), "");
    // The good picture adds one file request; the broken one adds a file request and then an error
    // box, at index 2.
    ASSERT_EQ(dialogs.calls().size(), 3u);
    EXPECT_EQ(dialogs.calls()[2].kind, "box");
    EXPECT_EQ(dialogs.calls()[2].box, gui::BoxKind::Error);
    EXPECT_EQ(dialogs.calls()[2].text, "No se puede abrir");
}

}  // namespace
