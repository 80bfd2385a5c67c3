#pragma once
// The command line of a program that starts Qt, read with QCommandLineParser from the same
// description the Qt-free tools read with getopt_long (platform/os/program_options.h): the same
// help, version and refusals. It is read before any QApplication is made, so --help and a
// refused option need no display. It also keeps Qt's notice that no login session names a
// runtime folder off the standard error of the program that starts Qt.
#include "platform/os/program_options.h"

namespace gui {

os::CommandLine readCommandLine(const os::ProgramInfo& program, int argc, char** argv);

// Qt ends a program it can give no window system (no display, no platform plugin) with its own
// English lines and an abort. Made just before the application object, this says so in Spanish
// and ends the program with the status of a failed run; once the application stands, the
// messages Qt held back meanwhile go out as they would have and Qt's messages take their usual
// way again.
class WindowSystemCheck {
  public:
    explicit WindowSystemCheck(const os::ProgramInfo& program);
    ~WindowSystemCheck();
    WindowSystemCheck(const WindowSystemCheck&) = delete;
    WindowSystemCheck& operator=(const WindowSystemCheck&) = delete;
};

}  // namespace gui
