#pragma once
// The command lines of the suite's programs: each program describes itself once (its name, its
// usage, its options) and reads its arguments through here, so that every program answers
// --help and --version and refuses what it does not know in the same words and with the same
// exit status. This reader uses getopt_long; programs that start Qt read the same description
// with QCommandLineParser (platform/gui/widgets/program_options.h). Texts are Spanish and UTF-8,
// as a terminal takes them.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace os {

// Exit statuses every program shares: success, a refusal or failure of the work, wrong use.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// An option --NAME; it takes a value when valueName is not empty.
struct ProgramOption {
    std::string_view name;
    std::string_view valueName;
    std::string_view help;  // its lines separated by "\n"
};

struct ProgramInfo {
    std::string_view name;
    // The forms of the command, one per line, each beginning with the program's name.
    std::string_view synopsis;
    // What the program does and what its arguments are, shown under the forms by --help.
    std::string_view description;
    std::vector<ProgramOption> options;
};

// What a command line said: its positional arguments in order, and each option given with its
// value ("" for an option without one; the last one counts when it is given twice).
struct ProgramArguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string, std::less<>> options;

    bool has(std::string_view name) const { return options.find(name) != options.end(); }
    // The option's value, "" when it was not given.
    std::string value(std::string_view name) const;
};

// A command line read: the arguments, or the status to end with at once (after --help or
// --version, 0; after a refused option, 2, its message already on the standard error).
struct CommandLine {
    std::optional<int> endWith;
    ProgramArguments arguments;
};

// The whole --help text: usage, description, options (with --help and --version).
std::string helpText(const ProgramInfo& program);
// The --version line.
std::string versionText(const ProgramInfo& program);
// The text of a refused option that is not among the program's.
std::string unknownOptionText(std::string_view option);
// The text of an option given without the value it takes.
std::string missingValueText(std::string_view option);

// Wrong use: "NAME: why" (when there is a why), the usage and where the help is, all on the
// standard error. Returns kExitUsage.
int usageError(const ProgramInfo& program, std::string_view why = {});
// A refusal or failure of the work: "NAME: message" on the standard error. The message is
// UTF-8. Returns kExitFailure.
int failure(const ProgramInfo& program, std::string_view message);
// The same for a message in the suite's ANSI code page (a translated text, a table's text).
int ansiFailure(const ProgramInfo& program, std::string_view message);

// A whole number the command line gives as `what` ("valor de --rows", "número de hoja"), read
// whole from lo to hi (rt::wholeNumberIn: "007" is 7, "1abc", " 7", "+7" and "-1" are no
// number); nullopt after its refusal on the standard error, "NAME: «TEXT» no vale como WHAT:
// ha de ser un número entero del LO al HI.", the program then ending with kExitFailure as for
// any value it refuses.
std::optional<int64_t> wholeNumberArgument(const ProgramInfo& program, std::string_view what,
                                           std::string_view text, int64_t lo, int64_t hi);
// Two such numbers joined by "x", a width and a height ("2100x2970"), refused alike.
std::optional<std::pair<int64_t, int64_t>> sizeArgument(const ProgramInfo& program,
                                                        std::string_view what,
                                                        std::string_view text, int64_t lo,
                                                        int64_t hi);

// A text the command line gives as `what` ("nombre de la empresa") for a character field of
// `width` characters in the tables' Windows-1252: its Windows-1252 form, or nullopt after its
// refusal on the standard error ("NAME: «TEXT» no vale como WHAT: ..."), the program then ending
// with kExitFailure. Refused: a text of blanks alone, a character the field cannot hold (it
// would be stored as "?") and a text longer than the field (it would be cut).
std::optional<std::string> fieldTextArgument(const ProgramInfo& program, std::string_view what,
                                             std::string_view text, size_t width);

// True when the file the command line names is there to be read; else false after saying why
// ("no se encuentra el fichero X", "X es una carpeta, no un fichero", "no se puede leer X"),
// the program then ending with kExitFailure. Checked before the work starts, so a person reads
// the reason in Spanish rather than the engine's words for the developer's log.
bool readableFile(const ProgramInfo& program, const std::string& path);

// The cause of a failed system call (an errno) in the person's words, for a message that
// ends "...: CAUSE": "no tiene permiso", "el disco está lleno", "no existe", "el nombre es
// demasiado largo", a link refused at the name (ELOOP), something other than a file there (EINVAL,
// as the file writers answer), else the system's number.
std::string systemCause(int err);
// A file the program could not write: "NAME: no se puede escribir FILE", with systemCause's
// words when `error` (an errno value) tells why. Returns kExitFailure.
int writeFailure(const ProgramInfo& program, const std::string& file, int error);

// Prints --help or --version as asked. Both readers end here.
int answerHelpOrVersion(const ProgramInfo& program, bool help);

// Reads argv with getopt_long: options may come before, between or after the positional
// arguments, "--" ends the options, and a long option may be shortened to any unambiguous
// beginning.
CommandLine readCommandLine(const ProgramInfo& program, int argc, char** argv);

}  // namespace os
