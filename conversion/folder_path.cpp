#include "conversion/folder_path.h"

#include "conversion/file_system.h"
#include "conversion/service_error.h"
#include "conversion/text.h"
#include "conversion/translation.h"

#include <cstdint>
#include <limits>

namespace tarnwick {

namespace {

bool isSeparator(char c, PathStyle style)
{
    return c == '/' || (style == PathStyle::Windows && c == '\\');
}

bool isDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The position just after the next separator from `from` on, or the end of the path.
std::size_t afterNextSeparator(std::string_view path, std::size_t from, PathStyle style)
{
    while (from < path.size() && !isSeparator(path[from], style))
        ++from;
    return from < path.size() ? from + 1 : path.size();
}

std::size_t windowsRootLength(std::string_view path)
{
    const auto separatorAt = [&](std::size_t i) {
        return i < path.size() && isSeparator(path[i], PathStyle::Windows);
    };
    const auto driveAt = [&](std::size_t i) {
        return i + 1 < path.size() && isDriveLetter(path[i]) && path[i + 1] == ':';
    };
    if (driveAt(0))
        return separatorAt(2) ? 3 : 2;
    if (!separatorAt(0))
        return 0;
    if (!separatorAt(1))
        return 1;
    // "\\?\" and "\\.\" name a device path: a drive or a share follows.
    if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && separatorAt(3)) {
        if (driveAt(4))
            return separatorAt(6) ? 7 : 6;
        if (path.substr(4, 4) == "UNC\\" || path.substr(4, 4) == "UNC/")
            return afterNextSeparator(path, afterNextSeparator(path, 8, PathStyle::Windows),
                                      PathStyle::Windows);
        return afterNextSeparator(path, 4, PathStyle::Windows);
    }
    // "\\server\share\": the server and the share together are the root.
    return afterNextSeparator(path, afterNextSeparator(path, 2, PathStyle::Windows), PathStyle::Windows);
}

} // namespace

std::size_t rootLength(std::string_view path, PathStyle style)
{
    if (style == PathStyle::Windows)
        return windowsRootLength(path);
    std::size_t length = 0;
    while (length < path.size() && path[length] == '/')
        ++length;
    return length;
}

void CreateFolderPath(FileSystem& fileSystem, const std::string& path, PathStyle style)
{
    if (path.empty())
        throw ServiceError(std::string(i18n::tr("Could not create the export folder: the path is empty")));

    std::size_t separatorCount = 0;
    for (const char c : path)
        separatorCount += isSeparator(c, style) ? 1U : 0U;
    if (separatorCount > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
        throw ServiceError(
            // Translators: %1 is the quoted path, %2 the greatest number of folders in one path.
            i18n::format(i18n::tr("Could not create the export folder %1: the path has more than %2 levels"),
                         {text::quoted(path), "32767"}));

    // Each prefix ends right before a separator, and the last one is the whole path; the root and
    // anything inside it is never tested.
    const auto root = rootLength(path, style);
    for (std::size_t end = 0; end <= path.size(); ++end) {
        if (end < path.size() && !isSeparator(path[end], style))
            continue;
        if (end <= root)
            continue;
        const std::string prefix = path.substr(0, end);
        if (!fileSystem.FolderExists(prefix))
            fileSystem.CreateFolder(prefix);
    }
}

} // namespace tarnwick
