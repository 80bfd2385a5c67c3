#pragma once
// The work of a tool, with what the table engine, the file routines or the file system throw told
// to the person in Spanish ("El disco está lleno." for a full disk) rather than ending the
// program unexplained, and what the work made for itself removed on the way out.
#include <exception>

#include "common/engine_failure.h"
#include "platform/os/program_options.h"

namespace tools {

// What `work` returns, or kExitFailure after its exception is told as the program's failure.
// Objects the work holds (its scratch folders, the temporaries of files not yet in place) are
// ended before the failure is told, so none is left behind.
template <class Work>
int tellingFailures(const os::ProgramInfo& program, Work&& work) {
    try {
        return work();
    } catch (const std::exception& e) {
        return os::ansiFailure(program, common::engineFailureText(e));
    }
}

}  // namespace tools
