#pragma once
// The one boundary where the suite's CP1252 byte strings meet Qt's Unicode strings.
#include <QString>
#include <string>
#include <string_view>

namespace gui {

QString toQt(std::string_view ansi);
std::string fromQt(const QString& text);

}  // namespace gui
