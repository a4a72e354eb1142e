#pragma once

#include "conversion/file_system.h"

#include <iosfwd>
#include <set>
#include <string>

namespace tarnwick::console {

// A file system that writes nothing and says what a run would write: every save is answered as the
// real folder would answer it (new, updated, or up to date when the file there holds these bytes
// already), with one line on `out`, and a folder to be created is noted instead. What the run reads,
// the collection and the files that it compares with, comes from `inner`.
class DryRunFileSystem final : public FileSystem
{
public:
    DryRunFileSystem(FileSystem& inner, std::ostream& out);

    bool FolderExists(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    bool EntryExists(const std::string& path) override;
    void CreateFolder(const std::string& path) override;
    std::unique_ptr<ExportFolder> OpenExportFolder(const std::string& path) override;

private:
    // A folder that the run would have created, or one inside it.
    bool wouldBeCreated(const std::string& path) const;

    FileSystem& inner_;
    std::ostream& out_;
    // The folders that the run would have created, each without a trailing separator.
    std::set<std::string> createdFolders_;
};

} // namespace tarnwick::console
