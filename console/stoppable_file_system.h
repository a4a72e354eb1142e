#pragma once

#include "file_system.h"

#include <functional>

namespace tarnwick::console {

// A file system that refuses to begin a new file or folder once the program has been asked to stop:
// the run then ends between two files with one message, and every file it wrote is complete.
class StoppableFileSystem final : public FileSystem
{
public:
    // `stopRequest` gives the signal number of a stop request, or 0; `describe` names such a signal.
    StoppableFileSystem(FileSystem& inner, std::function<int()> stopRequest,
                        std::function<const char*(int)> describe);

    bool FolderExists(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    bool EntryExists(const std::string& path) override;
    void CreateFolder(const std::string& path) override;
    void SaveFile(const std::string& path, std::string_view bytes) override;

private:
    void stopIfAsked() const;

    FileSystem& inner_;
    std::function<int()> stopRequest_;
    std::function<const char*(int)> describe_;
};

} // namespace tarnwick::console
