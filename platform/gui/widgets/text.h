#pragma once
// The one boundary where the suite's CP1252 byte strings, and native paths, meet Qt's Unicode
// strings.
#include <QString>
#include <string>
#include <string_view>

namespace gui {

QString toQt(std::string_view ansi);
std::string fromQt(const QString& text);

// A native path, in the file system's own bytes, as Qt takes it, and back: what the choosers are
// given and give. Never CP1252: such a path names another file, or none.
QString nativeToQt(std::string_view path);
std::string nativeFromQt(const QString& path);

}  // namespace gui
