/*
 * Turns argv into named options and positional arguments, and builds the Spanish texts a program
 * answers with when it is asked for help or refuses something. readCommandLine makes the
 * getopt_long table from the ProgramInfo; its caller must look at endWith before using the
 * arguments. The values can then go through the argument checkers, which print a refusal through
 * failure and return an empty optional. readCommandLine works on getopt's globals (optind, opterr,
 * optarg, optopt), so two reads must not run at the same time.
 */
#include "platform/os/program_options.h"

#include <getopt.h>
#include <unistd.h>
#include <cerrno>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/codepage.h"
#include "platform/runtime/whole_number.h"

namespace os {

namespace {

// Flushed at once, so the text is out before whatever the program does next, even an abrupt end.
void put(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// The first form follows "Uso: " and later ones five blanks, the same width, so the forms line up:
// "a X\na Y" gives "Uso: a X" over "     a Y". A newline at the end of the synopsis adds no empty
// line.
std::string usageLines(const ProgramInfo& program) {
    std::string out;
    std::string_view rest = program.synopsis;
    bool first = true;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        out += (first ? "Uso: " : "     ") + std::string(line) + "\n";
        first = false;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return out;
}

// Help texts start at column 26: "  --rows N" is 10 wide and gets 16 blanks. Further lines of the
// help are indented to the same column.
std::string optionLine(std::string_view name, std::string_view valueName, std::string_view help) {
    std::string left = "  --" + std::string(name);
    if (!valueName.empty()) left += " " + std::string(valueName);
    // Columns counted in characters, not bytes: the value names may carry accents.
    size_t width = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: "tamaño" has 7 bytes
    // and counts 6.
    for (unsigned char c : left)
        width += (c & 0xC0) != 0x80;
    const std::string indent(26, ' ');
    // At exactly 26 no blank would be left between name and help, so from that width on the help
    // starts on a line of its own.
    left += width < 26 ? std::string(26 - width, ' ') : "\n" + indent;
    for (const char c : help)
        left += c == '\n' ? "\n" + indent : std::string(1, c);
    return left + "\n";
}

}  // namespace

std::string ProgramArguments::value(std::string_view name) const {
    // The map compares with std::less<>, so the view is looked up without making a string of it.
    const auto it = options.find(name);
    return it == options.end() ? std::string() : it->second;
}

std::string helpText(const ProgramInfo& program) {
    std::string out = usageLines(program);
    if (!program.description.empty()) out += "\n" + std::string(program.description) + "\n";
    out += "\nOpciones:\n";
    for (const ProgramOption& o : program.options)
        out += optionLine(o.name, o.valueName, o.help);
    // These two are not in program.options; readCommandLine adds them to its table by itself, and
    // the two places must agree.
    out += optionLine("help", "", "muestra esta ayuda y termina");
    out += optionLine("version", "", "muestra la versión y termina");
    return out;
}

std::string versionText(const ProgramInfo& program) {
    // SUITE_VERSION is joined to its neighbours by the preprocessor's literal pasting, so it must
    // be a string literal.
    return std::string(program.name) + " (Clientes GoldMine) " SUITE_VERSION "\n";
}

std::string unknownOptionText(std::string_view option) {
    return "opción desconocida: " + std::string(option);
}

std::string missingValueText(std::string_view option) {
    return "falta el valor de la opción " + std::string(option);
}

int usageError(const ProgramInfo& program, std::string_view why) {
    std::string out;
    if (!why.empty()) out += std::string(program.name) + ": " + std::string(why) + "\n";
    out += usageLines(program);
    out += "Más información con «" + std::string(program.name) + " --help».\n";
    put(stderr, out);
    return kExitUsage;
}

int failure(const ProgramInfo& program, std::string_view message) {
    put(stderr, std::string(program.name) + ": " + std::string(message) + "\n");
    return kExitFailure;
}

int ansiFailure(const ProgramInfo& program, std::string_view message) {
    // Just the message is converted; the program's name is put before it as it stands, already
    // UTF-8.
    return failure(program, rt::cp::ansiToUtf8(message));
}

namespace {

// The refusal of a value that is not the whole number or numbers it must be.
void refuseNumber(const ProgramInfo& program, std::string_view what, std::string_view text,
                  std::string_view form, int64_t lo, int64_t hi) {
    failure(program, "«" + std::string(text) + "» no vale como " + std::string(what) + ": " +
                         std::string(form) + " del " + std::to_string(lo) + " al " +
                         std::to_string(hi) + ".");
}

}  // namespace

std::optional<int64_t> wholeNumberArgument(const ProgramInfo& program, std::string_view what,
                                           std::string_view text, int64_t lo, int64_t hi) {
    // The text is refused here and the status left to the caller, who sees nullopt and ends with
    // kExitFailure.
    const std::optional<int64_t> n = rt::wholeNumberIn(text, lo, hi);
    if (!n) refuseNumber(program, what, text, "ha de ser un número entero", lo, hi);
    return n;
}

std::optional<std::pair<int64_t, int64_t>> sizeArgument(const ProgramInfo& program,
                                                        std::string_view what,
                                                        std::string_view text, int64_t lo,
                                                        int64_t hi) {
    // One range, lo to hi, is given for both the width and the height.
    const auto size = rt::wholeNumbersIn(text, 'x', lo, hi);
    if (!size)
        refuseNumber(program, what, text, "se escribe ANCHOxALTO, dos números enteros", lo, hi);
    return size;
}

std::optional<std::string> fieldTextArgument(const ProgramInfo& program, std::string_view what,
                                             std::string_view text, size_t width) {
    const std::string refusal = "«" + std::string(text) + "» no vale como " + std::string(what);
    // An empty text also finds no non-blank, so it is refused here too. The comma drops failure's
    // status and makes nullopt the result.
    if (text.find_first_not_of(' ') == std::string_view::npos)
        return failure(program, "falta el " + std::string(what) + "."), std::nullopt;
    // Each character on its own, so that the ones refused can be named.
    std::string foreign;
    for (size_t at = 0; at < text.size();) {
        // A character is one byte plus the continuation bytes after it. At least one byte is taken
        // per turn, so the loop ends even on malformed UTF-8.
        size_t end = at + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        const std::string_view one = text.substr(at, end - at);
        // A character the code page lacks does not survive the trip there and back; comparing the
        // result with the original finds it, while a "?" typed by the user comes back equal and
        // passes.
        if (rt::cp::ansiToUtf8(rt::cp::utf8ToAnsi(one)) != one)
            foreign += (foreign.empty() ? "«" : ", «") + std::string(one) + "»";
        at = end;
    }
    if (!foreign.empty())
        return failure(program, refusal + ": las tablas no pueden guardar " + foreign + "."),
               std::nullopt;
    // Measured after conversion, where a character is one byte, and without trailing blanks: "Peña
    // " is 6 bytes in UTF-8 but 4 here, and fits a width of 4. Leading blanks stay and count.
    std::string ansi = rt::cp::utf8ToAnsi(text);
    while (!ansi.empty() && ansi.back() == ' ')
        ansi.pop_back();
    if (ansi.size() > width)
        return failure(program, refusal + ": tiene " + std::to_string(ansi.size()) +
                                    " caracteres y caben " + std::to_string(width) + "."),
               std::nullopt;
    return ansi;
}

bool readableFile(const ProgramInfo& program, const std::string& path) {
    std::error_code ec;
    // The error_code form answers false for a missing path instead of throwing, which leads to the
    // messages below.
    if (std::filesystem::is_regular_file(path, ec)) {
        if (::access(path.c_str(), R_OK) == 0) return true;
        failure(program, "no se puede leer " + path);
    } else {
        failure(program, std::filesystem::is_directory(path, ec)
                             ? path + " es una carpeta, no un fichero"
                             : "no se encuentra el fichero " + path);
    }
    return false;
}

std::string systemCause(int err) {
    switch (err) {
        case EACCES:
        case EPERM:
        case EROFS:
            return "no tiene permiso";
        case ENOSPC:
        case EDQUOT:
            return "el disco está lleno";
        case ENOENT:
        case ENOTDIR:
            return "no existe";
        case ENAMETOOLONG:
            return "el nombre es demasiado largo";
        // What the writers of the system refuse at a name: a link planted there, and a pipe,
        // a device or a folder where a file was to be.
        case ELOOP:
            return "en su lugar o en su camino hay un enlace a otro sitio, que no se sigue";
        case EINVAL:
            return "en su lugar hay algo que no es un fichero (una tubería, un dispositivo o una "
                   "carpeta)";
        default:
            return "error " + std::to_string(err) + " del sistema";
    }
}

int writeFailure(const ProgramInfo& program, const std::string& file, int error) {
    // An error of 0 means the cause is unknown, and the message ends after the file's name.
    return failure(program,
                   "no se puede escribir " + file + (error ? ": " + systemCause(error) : ""));
}

int answerHelpOrVersion(const ProgramInfo& program, bool help) {
    put(stdout, help ? helpText(program) : versionText(program));
    return kExitOk;
}

CommandLine readCommandLine(const ProgramInfo& program, int argc, char** argv) {
    // Codes from 1000 up cannot be mistaken for the characters getopt returns ('h', ':', '?').
    // Option i answers kFirst + i: the third one returns 1004, and 1004 - 1002 gives index 2
    // again.
    constexpr int kHelp = 1000, kVersion = 1001, kFirst = 1002;
    std::vector<option> table;
    std::vector<std::string> names;
    // The names are copied because getopt needs zero-terminated texts and a string_view promises
    // none. The vector must be complete before c_str() is taken below: growing it later would move
    // the strings and leave the table with dangling pointers.
    names.reserve(program.options.size());
    for (const ProgramOption& o : program.options)
        names.emplace_back(o.name);
    for (size_t i = 0; i < program.options.size(); ++i)
        table.push_back({names[i].c_str(),
                         program.options[i].valueName.empty() ? no_argument : required_argument,
                         nullptr, kFirst + static_cast<int>(i)});
    table.push_back({"help", no_argument, nullptr, kHelp});
    table.push_back({"version", no_argument, nullptr, kVersion});
    // getopt_long finds the end of the table by this zero entry.
    table.push_back({nullptr, 0, nullptr, 0});

    CommandLine result;
    // Silences getopt's own messages, since the refusals are worded here.
    opterr = 0;
    optind = 0;  // 0, not 1: getopt starts afresh, whatever an earlier read left
    for (;;) {
        const int at = optind;
        // The leading ":" makes a missing value come back as ':' instead of '?', which lets the
        // two refusals differ. The "h" gives --help its short form.
        const int code = getopt_long(argc, argv, ":h", table.data(), nullptr);
        if (code == -1) break;
        if (code == 'h' || code == kHelp) {
            result.endWith = answerHelpOrVersion(program, true);
            return result;
        }
        if (code == kVersion) {
            result.endWith = answerHelpOrVersion(program, false);
            return result;
        }
        // The word refused: the one getopt stood on (an unknown option or one missing its value).
        const int word = optind > at ? optind - 1 : at;
        const std::string given = word < argc ? argv[word] : "";
        // "--color=red" is named as "--color" in the refusal.
        const std::string shown = given.substr(0, given.find('='));
        if (code == ':') {
            result.endWith = usageError(program, missingValueText(shown));
            return result;
        }
        if (code == '?' || code < kFirst) {
            result.endWith = usageError(
                program,
                unknownOptionText(optopt != 0 ? "-" + std::string(1, char(optopt)) : shown));
            return result;
        }
        // Stored under the full name even when the user shortened it. Assigning through [] lets a
        // repeated option overwrite its earlier value.
        result.arguments.options[names[static_cast<size_t>(code - kFirst)]] = optarg ? optarg : "";
    }
    // getopt has by now moved the positional arguments behind the options, in their original
    // order, so they run from optind to the end.
    for (int i = optind; i < argc; ++i)
        result.arguments.positional.emplace_back(argv[i]);
    return result;
}

}  // namespace os
