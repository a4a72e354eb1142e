#pragma once

#include "conversion/file_system.h"

namespace tarnwick::console {

// A file system that refuses to begin a new file or folder once the program has been asked to stop:
// the run then ends between two files with one message, and every file it wrote is complete. The
// requests are those that watchStopRequests notes.
class StoppableFileSystem final : public FileSystem
{
public:
    explicit StoppableFileSystem(FileSystem& inner);

    bool FolderExists(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    bool EntryExists(const std::string& path) override;
    void CreateFolder(const std::string& path) override;
    std::unique_ptr<ExportFolder> OpenExportFolder(const std::string& path) override;

private:
    FileSystem& inner_;
};

} // namespace tarnwick::console
