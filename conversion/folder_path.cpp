#include "folder_path.h"

#include "file_system.h"
#include "service_error.h"
#include "text.h"

#include <cstdint>
#include <limits>

namespace tarnwick {

void CreateFolderPath(FileSystem& fileSystem, const std::string& path)
{
    if (path.empty())
        throw ServiceError("Could not create the export folder: the path is empty");

    // Each prefix ends right before a separator, and the last one is the whole path; element 0 (the
    // text before the first separator) is never tested.
    std::size_t separatorCount = 0;
    for (const char c : path)
        separatorCount += c == text::kFolderSeparator ? 1U : 0U;
    if (separatorCount > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
        throw ServiceError("Could not create the export folder " + text::quoted(path) +
                           ": the path has more than 32767 levels");

    auto next = path.find(text::kFolderSeparator);
    while (next != std::string::npos) {
        const auto end = path.find(text::kFolderSeparator, next + 1);
        const std::string prefix = path.substr(0, end);
        if (!fileSystem.FolderExists(prefix))
            fileSystem.CreateFolder(prefix);
        next = end;
    }
}

} // namespace tarnwick
