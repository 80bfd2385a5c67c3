#pragma once
// A scratch installation root for tools run over files outside any installation: what the
// engine writes beside the root (pictures imported, temporary tables) never lands beside the
// user's files, and it is removed with everything in it at the end.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "data/globals.h"
#include "data/jserver.h"
#include "platform/os/paths.h"

class ScratchRoot {
  public:
    // GRAIZ names the new folder in the suite's Windows form, which reaches it whatever the
    // temporary folder's name holds ("ñ", "€"); ok() is false when it could not be made.
    ScratchRoot() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "suitetoolXXXXXX").string();
        if (!::mkdtemp(tmpl.data())) return;
        path_ = tmpl;
        GRAIZ = os::toWindows(path_) + "\\";
    }
    ~ScratchRoot() {
        if (path_.empty()) return;
        data::JSERVER::closeAll();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchRoot(const ScratchRoot&) = delete;
    ScratchRoot& operator=(const ScratchRoot&) = delete;
    bool ok() const { return !path_.empty(); }

  private:
    std::filesystem::path path_;
};
