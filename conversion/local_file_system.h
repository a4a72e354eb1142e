#pragma once

#include "conversion/file_system.h"
#include "conversion/translation.h"

#include <functional>
#include <string>
#include <utility>

namespace tarnwick {

// The file-system service on the local disk.
class LocalFileSystem final : public FileSystem
{
public:
    LocalFileSystem() = default;
    // Linux names an open file through the folder of the process's descriptors (/proc/self/fd) to give
    // a finished unnamed file its name. Where that folder is missing (a container without /proc) files
    // go through named temporary files instead; tests name a missing folder here to take that way.
    explicit LocalFileSystem(std::string descriptorFolder) : descriptorFolder_(std::move(descriptorFolder)) {}
    // Tests put an entry at a name at the moment another program could: `afterLook` runs with the file's
    // name right after a save has looked at the name, before it creates, compares or replaces anything
    // (Linux).
    using AfterLook = std::function<void(const std::string& fileName)>;
    // On the way without unnamed files, a finished temporary file takes a free name in the first way
    // that the file system offers: a rename that replaces nothing, a second name and the removal of the
    // first, or a last look and a plain rename. Tests start from a later way, as a file system that
    // lacks the earlier ones makes a run take it (Linux).
    enum class NewNames
    {
        RenameWithoutReplacing,
        Link,
        RenameAfterLook,
    };
    LocalFileSystem(std::string descriptorFolder, AfterLook afterLook,
                    NewNames newNames = NewNames::RenameWithoutReplacing)
        : descriptorFolder_(std::move(descriptorFolder)), afterLook_(std::move(afterLook)),
          newNames_(newNames)
    {}

    bool FolderExists(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    bool EntryExists(const std::string& path) override;
    void CreateFolder(const std::string& path) override;
    std::unique_ptr<ExportFolder> OpenExportFolder(const std::string& path) override;

private:
    std::string descriptorFolder_ = "/proc/self/fd";
    AfterLook afterLook_;
    NewNames newNames_ = NewNames::RenameWithoutReplacing;
};

// The failures of the local file system in English, translated where they are thrown: the path, quoted,
// and the system's own reason.
namespace fileSystemMessages {
// Translators: %1 is the quoted path of a file, %2 the system's reason.
inline constexpr const char* kCouldNotWrite = i18n::translatable("Could not write %1: %2");
// Translators: %1 is the quoted path of a folder, %2 the system's reason.
inline constexpr const char* kCouldNotCreateFolder = i18n::translatable("Could not create folder %1: %2");
} // namespace fileSystemMessages

// The program's one local file system: it keeps no state of its own, so every window and run can share it.
LocalFileSystem& localFileSystem();

} // namespace tarnwick
