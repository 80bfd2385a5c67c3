// The file chooser's request as the dialog service takes it: nothing here touches a window, so
// headless layers ask for files through it.
#include "common/file_dialogs.h"
#include "common/texts.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"

std::string MDGETFILE(bool lSave, QWidget* hOwner, std::string_view cTitle, std::string_view cDir,
                      std::string_view cFile, const std::vector<gui::FileFilter>& aFilters) {
    gui::FileRequest request;
    request.title = cTitle;
    request.save = lSave;
    request.fileName = cFile;
    if (aFilters.empty()) {
        if (request.fileName.empty()) request.fileName = "*.*";
        request.filters = {{common::texts::FICHEROS("TODOS"), "*.*"}};
    } else {
        request.filters = aFilters;
    }
    request.folder = cDir;
    return askForFile(hOwner, std::move(request));
}

std::string askForFile(QWidget* hOwner, gui::FileRequest request) {
    if (!request.folder.empty())
        request.folder = rt::cp::utf8ToAnsi(os::resolve(request.folder).string());
    return os::fromDisplayPath(gui::dialogs().chooseFile(hOwner, request));
}
