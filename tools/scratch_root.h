#pragma once
// A scratch installation root for tools run over files outside any installation: what the
// engine writes beside the root (pictures imported, temporary tables) never lands beside the
// user's files, and it is removed with everything in it at the end.
#include <filesystem>
#include <string>

#include "data/globals.h"
#include "data/jserver.h"
#include "platform/os/paths.h"
#include "platform/os/private_folder.h"

class ScratchRoot {
  public:
    // GRAIZ names the new folder in the suite's Windows form, which reaches it whatever the
    // temporary folder's name holds ("ñ", "€"); ok() is false when it could not be made.
    ScratchRoot() {
        if (ok()) GRAIZ = os::toWindows(folder_.path()) + "\\";
    }
    ~ScratchRoot() {
        if (ok()) data::JSERVER::closeAll();
    }
    ScratchRoot(const ScratchRoot&) = delete;
    ScratchRoot& operator=(const ScratchRoot&) = delete;
    bool ok() const { return folder_.ok(); }

  private:
    os::PrivateFolder folder_{"suitetool"};
};
