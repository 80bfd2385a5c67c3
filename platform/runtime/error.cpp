/*
 * Builds the text of a RuntimeError from its ErrorInfo and passes quietly handled errors to a
 * single writer held for the whole process.
 */
#include "platform/runtime/error.h"

#include <utility>

namespace rt {

namespace {
ErrorLogWriter gLogWriter = nullptr;

std::string whatText(const ErrorInfo& i) {
    std::string w = i.description.empty() ? std::string("Run-time error") : i.description;
    if (!i.operation.empty()) w += ": " + i.operation;
    if (!i.fileName.empty()) w += " (" + i.fileName + ")";
    if (i.genCode != 0) w += " [" + std::to_string(i.genCode) + "]";
    if (i.osCode != 0) w += " (OS " + std::to_string(i.osCode) + ")";
    return w;
}
}  // namespace

// The base class is built before info_, so whatText reads info before it is moved from.
RuntimeError::RuntimeError(ErrorInfo info)
    : std::runtime_error(whatText(info)), info_(std::move(info)) {}

ErrorLogWriter setErrorLogWriter(ErrorLogWriter writer) {
    return std::exchange(gLogWriter, writer);
}

void logHandledError(const ErrorInfo& info) {
    if (gLogWriter) gLogWriter(info);
}

}  // namespace rt
