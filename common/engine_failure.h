#pragma once
// What a person reads when the table engine or the file routines fail: the failure in Spanish,
// naming the file in this system's form. The engine's own wording is English and technical;
// it stays in the error log for the developer.
#include <exception>
#include <string>
#include <string_view>

#include "platform/runtime/error.h"

namespace common {

std::string engineFailureText(const rt::ErrorInfo& info);
// The same for any exception the engine, the file routines or the file system throw.
std::string engineFailureText(const std::exception& e);
// For a caller that shows the failure itself: its detail written to the error log, the text
// for the person returned.
std::string loggedEngineFailure(const std::exception& e);
// A text with its %1 replaced by the file's name; the name is appended to a text without one.
std::string namingFile(const std::string& text, std::string_view file);

}  // namespace common
