/*
 * Converts text character by character through rt::cp, while paths go through QFile's file name
 * encoding instead.
 */
#include "platform/gui/widgets/text.h"

#include <QFile>
#include <QList>

#include "platform/runtime/codepage.h"

namespace gui {

QString toQt(std::string_view ansi) {
    QString out;
    out.reserve(static_cast<qsizetype>(ansi.size()));
    // Unsigned, so that bytes from 0x80 up do not turn negative before the look-up.
    for (unsigned char c : ansi)
        out.append(QChar(static_cast<char16_t>(rt::cp::ansiToUnicode(c))));
    return out;
}

std::string fromQt(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    // As UTF-32 a surrogate pair is one character, so an emoji gives one '?', not two.
    for (char32_t u : text.toUcs4()) {
        int c = rt::cp::unicodeToAnsi(u);
        out.push_back(c < 0 ? '?' : static_cast<char>(c));
    }
    return out;
}

QString nativeToQt(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string nativeFromQt(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace gui
