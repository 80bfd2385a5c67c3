// The file chooser as a person meets it: it opens where their files are, not in the program's
// current folder, and its size, kind and date columns are wide enough to read whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gui/widgets/qt_dialogs.h"
#include "platform/runtime/codepage.h"

namespace {

namespace fs = std::filesystem;

class FileChooser : public ::testing::Test {
  protected:
    void SetUp() override {
        // One home per process: ctest runs this suite's tests side by side, and a shared
        // folder was emptied by one test while the other was reading it.
        home_ = fs::temp_directory_path() / ("file_chooser_home_" + std::to_string(::getpid()));
        fs::remove_all(home_);
        fs::create_directories(home_ / "Documentos");
        fs::create_directories(home_ / ".config");
        std::ofstream(home_ / ".config/user-dirs.dirs")
            << "XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n";
        oldHome_ = std::getenv("HOME");
        ::setenv("HOME", home_.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        // The program's current folder is the root, as it was when the chooser opened there.
        oldCwd_ = fs::current_path();
        fs::current_path("/");
    }
    void TearDown() override {
        fs::current_path(oldCwd_);
        ::setenv("HOME", oldHome_.c_str(), 1);
        fs::remove_all(home_);
    }
    fs::path home_;
    std::string oldHome_;
    fs::path oldCwd_;
};

TEST_F(FileChooser, OpensWhereThePersonsFilesAreWhenNoFolderIsGiven) {
    struct Case {
        const char* what;
        std::string folder;
        fs::path expected;
    };
    const Case cases[] = {
        {"no folder", "", home_ / "Documentos"},
        {"a folder that is gone", rt::cp::utf8ToAnsi((home_ / "ya no existe").string()),
         home_ / "Documentos"},
        {"a folder that is there", rt::cp::utf8ToAnsi(home_.string()), home_},
    };
    for (const Case& c : cases) {
        gui::FileRequest request;
        request.save = true;
        request.folder = c.folder;
        const auto dialog = gui::makeFileDialog(nullptr, request);
        EXPECT_EQ(fs::path(dialog->directory().absolutePath().toStdString()), c.expected) << c.what;
    }
}

TEST_F(FileChooser, NoColumnIsCut) {
    std::ofstream(home_ / "Documentos" / "Clientes de la empresa principal.dbf")
        << std::string(238, 'x');
    gui::FileRequest request;
    request.filters = {{"Ficheros de datos", "*.dbf"}};
    const auto dialog = gui::makeFileDialog(nullptr, request);
    dialog->show();
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    // The folder is read in the background: wait for its one file.
    QElapsedTimer waited;
    waited.start();
    while (view->model()->rowCount(view->rootIndex()) < 1 && waited.elapsed() < 10000)
        QApplication::processEvents();
    ASSERT_EQ(view->model()->rowCount(view->rootIndex()), 1);
    QApplication::processEvents();
    const QModelIndex file = view->model()->index(0, 0, view->rootIndex());
    for (int column = 1; column < view->header()->count(); ++column) {
        const QModelIndex cell = file.siblingAtColumn(column);
        const int needed =
            std::max(view->sizeHintForIndex(cell).width(), view->header()->sectionSizeHint(column));
        EXPECT_GE(view->columnWidth(column), needed)
            << column << ": " << view->model()->data(cell).toString().toStdString();
    }
}

}  // namespace
