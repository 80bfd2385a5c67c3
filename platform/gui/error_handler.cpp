/*
 * Turns an error into a log report and a message box. Both public handlers end in showError, which
 * logs first and then takes the box's text from the installed wording, or from the error's own
 * fields when there is none. The log path and the wording are process-wide state behind accessor
 * functions. Static initialisation registers logError with the run time, so errors handled there
 * reach the same log.
 */
#include "platform/gui/error_handler.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

#include "platform/gui/dialog_service.h"
#include "platform/os/files.h"
#include "platform/runtime/settings.h"

namespace gui {

namespace {

constexpr const char* kDefaultLogPath = "error.log";

// A local static is built on first use, so a report written while other globals are still being
// initialised finds a path.
std::filesystem::path& logPath() {
    static std::filesystem::path path = kDefaultLogPath;
    return path;
}

const char* severityName(rt::Severity s) {
    switch (s) {
        case rt::Severity::Warning:
            return "Warning";
        case rt::Severity::Error:
            return "Error";
        case rt::Severity::Catastrophic:
            return "Catastrophic";
    }
    // Reached when the value is none of the three above.
    return "Error";
}

ErrorWording& installedWording() {
    static ErrorWording wording = nullptr;
    return wording;
}

// What the engine handled by itself reaches the same log as what the person was shown.
[[maybe_unused]] const bool logInstalled = (rt::setErrorLogWriter(&logError), true);

std::string engineDetail(const rt::ErrorInfo& info) {
    std::string text = info.description;
    if (!info.operation.empty()) text += "\n" + info.operation;
    if (!info.fileName.empty()) text += "\n" + info.fileName;
    return text;
}

void showError(QWidget* owner, const rt::ErrorInfo& info, const std::exception& error) {
    // Logged before the box goes up, so the report does not depend on the wording or the box
    // returning.
    logError(info);
    dialogs().messageBox(owner, BoxKind::Error, "Error",
                         installedWording() ? installedWording()(error) : engineDetail(info));
}

}  // namespace

void setErrorLogPath(std::filesystem::path path) {
    logPath() = std::move(path);
}

const std::filesystem::path& errorLogPath() {
    return logPath();
}

void resetErrorLogPath() {
    logPath() = kDefaultLogPath;
}

std::string errorReport(const rt::ErrorInfo& info) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%d/%m/%Y %H:%M:%S", std::localtime(&now));
    std::string report = std::string("Error ") + stamp + "\r\n";
    auto line = [&report](const char* label, const std::string& value) {
        // An empty field leaves no line, so a report may hold little more than its stamp and
        // severity.
        if (!value.empty()) report += std::string(label) + ": " + value + "\r\n";
    };
    line("Description", info.description);
    line("Operation", info.operation);
    line("File", info.fileName);
    if (info.genCode != 0) line("Code", std::to_string(info.genCode));
    if (info.osCode != 0) line("OS code", std::to_string(info.osCode));
    line("Severity", severityName(info.severity));
    report += "\r\n";
    return report;
}

void logError(const rt::ErrorInfo& info) {
    if (!rt::settings().errorLog) return;
    // The log sits in the installation, often on a share: a link put in its place leads
    // nowhere, and a log that cannot be written costs the report, never the program.
    const int fd = os::openToWrite(logPath(), O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0) return;
    os::writeAll(fd, errorReport(info));
    ::close(fd);
}

void setErrorWording(ErrorWording wording) {
    installedWording() = wording;
}

void handleUnhandledError(QWidget* owner, const rt::ErrorInfo& info) {
    // The wording takes an exception, so the bare fields are wrapped in one.
    showError(owner, info, rt::RuntimeError(info));
}

// Rethrows the stored exception to find its type again; the pointer must not be null. RuntimeError
// is caught first because it is also a std::exception, and the general branch would keep just its
// what() text.
void handleUnhandledException(QWidget* owner, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const rt::RuntimeError& e) {
        showError(owner, e.info(), e);
    } catch (const std::exception& e) {
        rt::ErrorInfo info;
        info.description = e.what();
        showError(owner, info, e);
    } catch (...) {
        rt::ErrorInfo info;
        info.description = "Unknown error";
        showError(owner, info, rt::RuntimeError(info));
    }
}

}  // namespace gui
