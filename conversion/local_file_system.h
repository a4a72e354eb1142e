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
    std::unique_ptr<ExportFolder> OpenExportFolder(const std::string& path) override;
};

// The program's one local file system: it keeps no state of its own, so every window and run can share it.
LocalFileSystem& localFileSystem();

} // namespace tarnwick
