#pragma once
// The run time's standard handler for errors that no routine handled: an error box over the
// active window, and a report appended to the error log while the log is switched on
// (rt::settings().errorLog). Every event handler and START run their work through guard().
#include <exception>
#include <filesystem>
#include <string>

#include "platform/runtime/error.h"

class QWidget;

namespace gui {

// The log file; "error.log" in the working folder until start-up names the installation's.
void setErrorLogPath(std::filesystem::path path);
const std::filesystem::path& errorLogPath();
void resetErrorLogPath();

// The report block appended to the log for one error (CP1252, CR LF line ends).
std::string errorReport(const rt::ErrorInfo& info);

// Appends the error's report to the log while the log is switched on: the detail is for the
// developer, whatever the box showed the person.
void logError(const rt::ErrorInfo& info);

// What the box says of an error. The platform knows no language; start-up installs the
// program's wording (nullptr puts back the engine's own detail).
using ErrorWording = std::string (*)(const std::exception& error);
void setErrorWording(ErrorWording wording);

// Shows the error in the installed wording and logs it.
void handleUnhandledError(QWidget* owner, const rt::ErrorInfo& info);
// The same for any exception: RuntimeError keeps its fields, others become a description.
void handleUnhandledException(QWidget* owner, std::exception_ptr error);

// Runs work; an exception escaping it goes to the standard handler. Returns false then.
template <typename Work>
bool guard(QWidget* owner, Work&& work) {
    try {
        work();
        return true;
    } catch (...) {
        handleUnhandledException(owner, std::current_exception());
        return false;
    }
}

}  // namespace gui
