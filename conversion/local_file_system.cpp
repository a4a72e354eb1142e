// The members of the local file system that need nothing of the platform beyond std::filesystem.

#include "conversion/local_file_system.h"

#include "conversion/text.h"

#include <filesystem>
#include <system_error>

namespace tarnwick {

LocalFileSystem& localFileSystem()
{
    static LocalFileSystem instance;
    return instance;
}

bool LocalFileSystem::EntryExists(const std::string& path)
{
    std::error_code ignored;
    return !path.empty() && std::filesystem::exists(text::toPath(path), ignored);
}

} // namespace tarnwick
