#pragma once
// The suite's one way to ask for a file, without a window: the open or save request with a
// filter list goes to the dialog service. The variants that disable their owner or check a
// picture are the widget library's (common/widgets/file_dialogs.h). Paths come and go in the
// suite's Windows form.
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/dialog_service.h"

class QWidget;

// The file chosen in answer to request, whose folder is in the suite's Windows form ("" for the
// person's documents), in that form; "" when the user cancels. The dialog service takes and
// gives native paths in the suite's code page: every file request goes through here.
std::string askForFile(QWidget* hOwner, gui::FileRequest request);

// The chosen path, or "" when the user cancels or the dialog fails (headless: the dialog
// service is asked; the owner is only passed on). Without filters all files
// are offered and an empty cFile proposes "*.*"; with filters the first is preselected.
std::string MDGETFILE(bool lSave, QWidget* hOwner, std::string_view cTitle, std::string_view cDir,
                      std::string_view cFile, const std::vector<gui::FileFilter>& aFilters);
