#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The file-system service of a conversion run. Paths are UTF-8 texts passed on exactly as the user
// typed them. Failures throw ServiceError with a message naming the path and the system's reason.
class FileSystem
{
public:
    virtual ~FileSystem() = default;

    // True when a folder exists at the path, with or without a trailing separator.
    virtual bool FolderExists(const std::string& path) = 0;
    // True when a file (not a folder) exists at the path; false for the empty text.
    virtual bool FileExists(const std::string& path) = 0;
    // True when anything at all is at the path: a file, a folder, a device, a socket.
    virtual bool EntryExists(const std::string& path) = 0;
    // Creates one folder; its parent must exist. Throws when the folder does not exist afterwards.
    virtual void CreateFolder(const std::string& path) = 0;
    // Replaces the file at the path with exactly these bytes. Never leaves a partial file: on failure
    // an older file of that name is left intact and nothing new remains.
    virtual void SaveFile(const std::string& path, std::string_view bytes) = 0;
};

} // namespace tarnwick
