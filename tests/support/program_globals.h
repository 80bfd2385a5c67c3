#pragma once
// The one reset point of the program's process-wide values for the tests: the platform's run-time
// settings, drive root, settings file, index memory limits and error log, then
// common::resetCommonGlobals, which puts back the common routines' services and every value
// that a unit of any higher layer registered (so it reaches exactly the layers a test binary
// links, and no layer names one above it). Every test binary above the platform calls it before
// and after each test (program_globals.cpp); a fixture calls it itself only where its own
// clean-up must come after, such as removing the folder that an open registry or parameter file
// lives in.
#include "common/services.h"
#include "platform/dbf/index.h"
#include "platform/gui/error_handler.h"
#include "platform/os/paths.h"
#include "platform/os/settings_store.h"
#include "platform/runtime/settings.h"

namespace testsupport {

inline void resetProgramGlobals() {
    rt::resetSettings();
    os::resetPaths();
    os::resetSettingsStore();
    dbf::resetIndexLimits();
    gui::resetErrorLogPath();
    common::resetCommonGlobals();
}

}  // namespace testsupport
