#pragma once
// The pictures a tool draws its pages into, each taking the place of its file only once whole.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/os/files.h"
#include "platform/os/program_options.h"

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

// Removes the pictures of the pages past `count` that an earlier, longer run left in `folder`:
// names `prefix` + N + `suffix` exactly as the tool makes them (N in digits with no leading zero,
// greater than `count`), files or links alone; a link goes, never what it leads to. Nothing else
// in the folder is touched. os::kExitOk, or the failure told of the first name that would not go.
inline int removePagesPast(const os::ProgramInfo& program, const std::filesystem::path& folder,
                           std::string_view prefix, std::string_view suffix, size_t count) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
            !name.ends_with(suffix))
            continue;
        const std::string number =
            name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (number[0] == '0' || number.size() > 9 ||
            number.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(number) <= count)
            continue;
        std::error_code gone;
        const fs::file_type type = it->symlink_status(gone).type();
        if (gone || (type != fs::file_type::regular && type != fs::file_type::symlink)) continue;
        if (!fs::remove(it->path(), gone) && gone)
            return os::failure(program, "no se puede borrar " + it->path().string() +
                                            ", página de una ejecución anterior: " +
                                            os::systemCause(gone.value()));
    }
    return os::kExitOk;
}

}  // namespace tools
