#pragma once
// The pictures a tool draws its pages into, each taking the place of its file only once whole.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cerrno>
#include <filesystem>
#include <string_view>

#include "platform/os/files.h"

namespace tools {

// Writes `image` as a PNG named `target` through the whole-file replacement: a full disk, a
// folder that takes no file or a kill leaves the old picture as it was and no cut or empty one.
// The picture is made in memory first, as Qt's writer goes on quietly after a failed write.
// False with errno set otherwise; a link at `target` as `atLink` says.
inline bool savePng(const QImage& image, const std::filesystem::path& target, os::AtLink atLink) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        errno = ENOMEM;
        return false;
    }
    return os::replaceFileContents(
        target, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), atLink);
}

}  // namespace tools
