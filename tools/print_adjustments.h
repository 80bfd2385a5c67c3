#pragma once
// The width and height adjustments a tool without an installation prints with: what the
// general parameters "AJIMPANCHO" and "AJIMPALTO" give the program, taken from the command line
// as WIDTHxHEIGHT in tenths of a millimetre (127x127 for a printer that cannot print 18 points
// at each edge).
#include <string_view>

#include "platform/os/program_options.h"
#include "startup/pargen.h"

namespace tools {

// The --help lines of --adjust.
inline constexpr std::string_view kAdjustHelp =
    "los ajustes de anchura y altura de la página impresa, en décimas de\n"
    "milímetro, cada uno de 0 a 10000 (ninguno si no se dice)";

// Sets the process-wide adjustments from the value of --adjust; false, changing nothing, after
// its refusal when the text is not two whole numbers from 0 to 10000 joined by "x".
inline bool setPrintAdjustments(const os::ProgramInfo& program, std::string_view text) {
    const auto sides = os::sizeArgument(program, "valor de --adjust", text, 0, 10000);
    if (!sides) return false;
    startup::GAJIMPANCHO = static_cast<int32_t>(sides->first);
    startup::GAJIMPALTO = static_cast<int32_t>(sides->second);
    return true;
}

}  // namespace tools
