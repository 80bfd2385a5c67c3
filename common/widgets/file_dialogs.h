#pragma once
// The file dialogs a window opens over itself (common/file_dialogs.h asks without one): the
// owner disabled while they show, and the variants for a table file, for a file in a folder
// remembered in the general parameters and for a picture that must be loadable.
#include <string>
#include <string_view>
#include <vector>

#include "common/file_dialogs.h"
#include "platform/gui/dialog_service.h"

class QWidget;

// MDGETFILE with oWindow disabled while the dialog shows and enabled again afterwards.
std::string CPIDEFICHERO(QWidget* oWindow, std::string_view cTitle, std::string_view cDir,
                         const std::vector<gui::FileFilter>& aFilters, std::string_view cFile = "",
                         bool lSave = false);
// CPIDEFICHERO with the one filter "*.dbf" ("DE_DATOS" of section FICHEROS).
std::string CPIDEFICHERODBF(QWidget* oWindow, std::string_view cTitle, std::string_view cDir = "",
                            std::string_view cFile = "", bool lSave = false);
// CPIDEFICHERO starting in the folder remembered under the general parameter cKey (the person's
// documents when none); a chosen path's folder is stored under cKey and the parameters are
// saved at once.
std::string CPIDEFICHERODIR(QWidget* oOwner, std::string_view cTitle, std::string_view cKey,
                            const std::vector<gui::FileFilter>& aFilters,
                            std::string_view cFile = "", bool lSave = false);
// A picture file that can be loaded; "" when cancelled, and after the error box "NO_SE_ABRE"
// when the file chosen cannot be read as a picture.
std::string CPIDEIMAGEN(QWidget* oOwner, std::string_view cTitle, std::string_view cDir = "");
