#pragma once
// The command line of a program that starts Qt, read with QCommandLineParser from the same
// description the Qt-free tools read with getopt_long (platform/os/program_options.h): the same
// help, version and refusals. It is read before any QApplication is made, so --help and a
// refused option need no display.
#include "platform/os/program_options.h"

namespace gui {

os::CommandLine readCommandLine(const os::ProgramInfo& program, int argc, char** argv);

}  // namespace gui
