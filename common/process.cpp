/*
 * Splits command lines and runs one outside program per TKTASK. COMMANDLINE or ARGUMENTS fills
 * argv_, LAUNCH starts the program from it, and ISTASK or RETURNCODE then polls the process and
 * refreshes the stored exit code. Texts are held in CP1252 and converted to UTF-8 on their way to
 * the system, and its error messages back again.
 */
#include "common/process.h"

#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"

namespace {

// Shared by all tasks of the process; a later successful start does not clear it.
int lastStartError = 0;

std::string messageFor(int error) {
    return error == 0 ? std::string() : rt::cp::utf8ToAnsi(os::errorMessage(error));
}

// A program named with a folder is found whatever the case of its names; a bare name is
// looked for in PATH.
std::filesystem::path nativeProgram(const std::string& name) {
    if (name.find_first_of("\\/:") != std::string::npos) return os::resolve(name);
    return rt::cp::ansiToUtf8(name);
}

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> tokens;
    size_t i = 0;
    const size_t n = line.size();
    auto blank = [&](size_t k) { return line[k] == ' ' || line[k] == '\t'; };
    while (true) {
        while (i < n && blank(i))
            ++i;
        if (i >= n) break;
        std::string token;
        bool quoted = false;
        while (i < n && (quoted || !blank(i))) {
            // Backslashes matter just before a quote, where each pair becomes one. Two and a quote
            // give one backslash, and the quote then opens or closes a group; three and a quote
            // give one backslash and a literal quote. In C:\dir\file they stay as typed.
            if (line[i] == '\\') {
                size_t run = 0;
                while (i < n && line[i] == '\\')
                    ++run, ++i;
                if (i < n && line[i] == '"') {
                    token.append(run / 2, '\\');
                    if (run % 2 == 1) {
                        token += '"';
                        ++i;
                    }
                } else {
                    token.append(run, '\\');
                }
            } else if (line[i] == '"') {
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    token += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                token += line[i++];
            }
        }
        // A pair of quotes with nothing inside still yields an empty argument. An unclosed quote
        // runs to the end of the line.
        tokens.push_back(std::move(token));
    }
    return tokens;
}

void TKTASK::COMMANDLINE(std::string_view cLine) {
    if (cLine.empty()) return;
    commandLine_ = cLine;
    taskName_ = commandLine_;
    argv_ = splitCommandLine(cLine);
}

void TKTASK::ARGUMENTS(std::vector<std::string> aArgs) {
    if (aArgs.empty()) return;
    argv_ = std::move(aArgs);
    commandLine_.clear();
    // The joined text serves COMMANDLINE() and the task name; LAUNCH works from argv_.
    for (const std::string& a : argv_) {
        if (!commandLine_.empty()) commandLine_ += ' ';
        commandLine_ +=
            a.find_first_of(" \t\"") == std::string::npos || a.empty() ? a : '"' + a + '"';
    }
    taskName_ = commandLine_;
}

void TKTASK::TASKNAME(std::string_view cName) {
    if (!cName.empty()) taskName_ = cName;
}

TKTASK& TKTASK::LAUNCH() {
    // A failed start also counts as done: calling again neither retries nor alters the stored
    // error.
    if (argv_.empty() || process_.started() || failed_) return *this;
    std::vector<std::string> arguments;
    for (size_t k = 1; k < argv_.size(); ++k)
        arguments.push_back(rt::cp::ansiToUtf8(argv_[k]));
    if (!process_.start(nativeProgram(argv_[0]), arguments)) {
        failed_ = true;
        lastStartError = process_.error();
        startError_ = messageFor(lastStartError);
        // Error 2 reads as 2, while 0, a negative number or 150 reads as 1.
        exitCode_ = process_.error() > 0 && process_.error() < 100 ? process_.error() : 1;
    }
    return *this;
}

bool TKTASK::ISTASK() {
    // Leaves exitCode_ alone, so the code LAUNCH stored for a failed start survives polling.
    if (!process_.started()) return false;
    if (process_.running()) {
        exitCode_ = STILL_ACTIVE;
        return true;
    }
    // A code nobody could read still ends the wait as a failure.
    const int code = process_.exitCode().value_or(0);
    exitCode_ = static_cast<uint32_t>(code < 0 ? 1 : code);
    return false;
}

uint32_t TKTASK::RETURNCODE() {
    ISTASK();
    return exitCode_;
}

std::string LASTPROCERRORASTEXT() {
    return messageFor(lastStartError);
}
