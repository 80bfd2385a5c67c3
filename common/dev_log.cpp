/*
 * Writes text lines and dumps of runtime values to a log file, flushing after each line. GLOG
 * holds the process-wide log, which ESCRIBELOG opens on first use with the default file and
 * ABRELOG replaces. VAR and VARARRAY call each other to walk nested arrays.
 */
#include "common/dev_log.h"

#include <filesystem>
#include <system_error>

#include "common/services.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"

std::unique_ptr<LOGGING> GLOG;

namespace {

const char* const kDefaultLogFile = "c:\\Datos.log";

std::string& logFileSetting() {
    static std::string file = kDefaultLogFile;
    return file;
}

const common::ResetRegistration resetLog([] {
    GLOG.reset();
    logFileSetting() = kDefaultLogFile;
});

}  // namespace

LOGGING::LOGGING(std::string_view cFile, bool lAppend) {
    std::filesystem::path file = os::resolve(cFile);
    std::error_code ec;
    // Appending only makes sense to a file that is there.
    bool append = lAppend && std::filesystem::is_regular_file(file, ec);
    // A failed open throws nothing here; it shows later, when ESCRIBE returns false.
    out_.open(file, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
}

bool LOGGING::ESCRIBE(std::string_view cLine) {
    if (!out_.is_open()) return false;
    out_ << cLine << "\r\n";
    out_.flush();  // a developer log is read while the program runs, or after it crashed
    return out_.good();
}

void LOGGING::VAR(std::string_view cName, const rt::Value& xValue, int nLevel) {
    std::string line(cName);
    if (xValue.isArray()) {
        ESCRIBE(line + " : [" + std::to_string(xValue.len()) + "]");
        VARARRAY(xValue, nLevel + 1);
        return;
    }
    std::string text = xValue.isNumeric() ? rt::lTrim(rt::str(xValue, 40)) : rt::asText(xValue);
    ESCRIBE(line + " : " + text + "-" + xValue.typeLetter());
}

void LOGGING::VARARRAY(const rt::Value& aArray, int nLevel) {
    if (!aArray.isArray()) return;
    // The padded index doubles as indentation: level 1 is 6 characters wide, level 2 is 9, so
    // nested elements sit further right.
    const size_t width = 3 * static_cast<size_t>(nLevel + 1);
    for (size_t i = 1; i <= aArray.len(); ++i)
        VAR(rt::padL(std::to_string(i), width), aArray[i], nLevel);
}

void LOGGING::CIERRA() {
    if (out_.is_open()) out_.close();
}

void ABRELOG(std::string_view cFile) {
    // The new log is opened before the assignment destroys the previous one.
    GLOG = std::make_unique<LOGGING>(cFile);
}

void ESCRIBELOG(std::string_view cLine) {
    if (!GLOG) ABRELOG(defaultLogFile());
    GLOG->ESCRIBE(cLine);
}

std::string defaultLogFile() {
    return logFileSetting();
}

// A log already open keeps its file; the setting counts the next time ESCRIBELOG finds no GLOG.
void setDefaultLogFile(std::string cFile) {
    logFileSetting() = std::move(cFile);
}
