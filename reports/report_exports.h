#pragma once
// The export scripts of the installation (exten\<name>\*.py with their ".ok" and ".dat"
// companions) and the export folder the file dialogs start in.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gui/dialog_service.h"

#include "platform/runtime/value.h"

class QWidget;

namespace reports {

// Asks for a file to create; "" when cancelled.
std::string chooseFileToCreate(QWidget* owner, const std::string& title, const std::string& folder,
                               std::vector<gui::FileFilter> filters, const std::string& name);
// The export folder ("IMP_EXPOR" of the general parameters), kept for the whole run.
std::string& exportFolder();
// nChosen 0: aBase followed by the offered scripts of exten\cName; otherwise the file name of
// entry nChosen of that array ("" when there is none).
rt::Value MENUEXTENSIONES(std::string_view cName, const rt::Value& aBase, int32_t nChosen,
                          std::string_view cContext);
// {chosen file or "", the fourth field of the last four-field line, lower case}.
std::pair<std::string, std::string> DESTINOEXTENSIONES(QWidget* oDialog,
                                                       const std::string& cDatFile,
                                                       const std::string& cDefaultName);

}  // namespace reports
