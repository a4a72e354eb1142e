#pragma once

#include "file_system.h"

namespace tarnwick {

// The file-system service on the local disk.
class LocalFileSystem final : public FileSystem
{
public:
    bool FolderExists(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    bool EntryExists(const std::string& path) override;
    void CreateFolder(const std::string& path) override;
    void SaveFile(const std::string& path, std::string_view bytes) override;
};

} // namespace tarnwick
