#pragma once

#include "file_system.h"
#include "service_error.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::test {

// A file system that only remembers which folders exist and records every call in order.
class RecordingFileSystem : public FileSystem
{
public:
    std::set<std::string> folders;
    std::set<std::string> files;
    std::string refuseToCreate; // CreateFolder of this path fails
    std::vector<std::string> calls;

    bool FolderExists(const std::string& path) override
    {
        calls.push_back("exists " + path);
        // A folder exists with or without its trailing separator.
        const bool trailing = path.size() > 1 && path.back() == '/';
        return folders.count(trailing ? path.substr(0, path.size() - 1) : path) != 0;
    }
    bool FileExists(const std::string& path) override
    {
        calls.push_back("file " + path);
        return files.count(path) != 0;
    }
    bool EntryExists(const std::string& path) override
    {
        calls.push_back("entry " + path);
        return files.count(path) != 0 || FolderExists(path);
    }
    void CreateFolder(const std::string& path) override
    {
        calls.push_back("create " + path);
        if (path == refuseToCreate)
            throw ServiceError("Could not create folder \"" + path + "\": Not a directory");
        folders.insert(path);
    }
    void SaveFile(const std::string& path, std::string_view) override { calls.push_back("save " + path); }

    // Calls of one kind only, such as all lines that start with "save ".
    std::vector<std::string> callsStartingWith(std::string_view prefix) const
    {
        std::vector<std::string> matching;
        for (const auto& call : calls)
            if (call.starts_with(prefix))
                matching.push_back(call);
        return matching;
    }
};

} // namespace tarnwick::test
