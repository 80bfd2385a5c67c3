#include "common/command_line.h"

#include "common/services.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"

namespace {

std::string& processCommandLine() {
    static std::string line;
    return line;
}

const common::ResetRegistration resetCommandLine([] { processCommandLine().clear(); });

bool onlyBlanks(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

void setCommandLine(int argc, const char* const* argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line += ' ';
        // An argument holding a blank (a program folder such as "dir with space") is quoted as
        // the suite's home system quotes it, so it stays one token; its quotes come with it.
        std::string argument = rt::cp::utf8ToAnsi(argv[i]);
        if (argument.find(' ') != std::string::npos && !argument.starts_with('"'))
            argument = '"' + argument + '"';
        line += argument;
    }
    setCommandLine(std::move(line));
}

void setCommandLine(std::string commandLine) {
    processCommandLine() = std::move(commandLine);
}

std::vector<std::string> tokenizeCommandLine(std::string_view commandLine) {
    std::vector<std::string> tokens;
    std::string rest = rt::allTrim(commandLine);
    while (!onlyBlanks(rest)) {
        if (rest[0] == '"') {
            size_t close = rest.find('"', 1);
            if (close == std::string::npos) {
                tokens.push_back(rest);
                break;
            }
            tokens.push_back(rest.substr(0, close + 1));
            rest = rt::lTrim(std::string_view(rest).substr(close + 1));
        } else {
            size_t blank = rest.find(' ');
            if (blank == std::string::npos) {
                tokens.push_back(rest);
                break;
            }
            // Only the one blank goes: each further blank leaves an empty token behind.
            tokens.push_back(rest.substr(0, blank));
            rest.erase(0, blank + 1);
        }
    }
    return tokens;
}

std::vector<std::string> ALINEACOMANDOS() {
    return tokenizeCommandLine(processCommandLine());
}

std::string LEECOMANDO(uint16_t n) {
    std::vector<std::string> tokens = ALINEACOMANDOS();
    size_t index = size_t{n} + 1;  // 1-based token number
    return index <= tokens.size() ? tokens[index - 1] : std::string();
}
