#pragma once

#include "conversion/file_system.h"
#include "conversion/service_error.h"

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
    // Files saved through OpenExportFolder, by whole path, with their bytes.
    std::map<std::string, std::string> saved;
    // Runs at every save, once it is recorded; a test may throw from it to make the save fail.
    std::function<void(const std::string& path)> whenSaving;
    // Like a Windows file system: names that differ only in letter case lead to one file.
    bool ignoresCase = false;
    // SaveFileUnless learns whether a name is taken from the save itself instead of asking IdentityOf.
    bool learnsWhetherTaken = false;
    // How many times TryToHold answers that a run of another process holds the folder, before it holds.
    int heldElsewhere = 0;
    // The identity of each saved file, by the same key as `saved`; a test may give a file the identity
    // of one that has gone, as a system reuses the numbers of deleted files.
    std::map<std::string, FileIdentity> identities;
    FileIdentity newIdentity() { return {1, ++lastIdentity_}; }

    std::unique_ptr<ExportFolder> OpenExportFolder(const std::string& path) override
    {
        calls.push_back("open " + path);
        return std::make_unique<Folder>(*this, path);
    }

    class Folder final : public ExportFolder
    {
    public:
        Folder(RecordingFileSystem& fileSystem, std::string path)
            : fileSystem_(fileSystem), path_(std::move(path))
        {}

        std::optional<FileIdentity> IdentityOf(const std::string& name) override
        {
            fileSystem_.calls.push_back("identity " + path_ + name);
            const auto key = fileSystem_.keyOf(path_ + name);
            if (fileSystem_.saved.count(key) == 0)
                return std::nullopt;
            return fileSystem_.identities.at(key);
        }
        bool TryToHold() override
        {
            const bool held = fileSystem_.heldElsewhere-- <= 0;
            fileSystem_.calls.push_back(std::string(held ? "hold " : "held elsewhere ") + path_);
            return held;
        }

        SavedFile SaveFile(const std::string& name, std::string_view bytes) override
        {
            fileSystem_.calls.push_back("save " + path_ + name);
            if (fileSystem_.whenSaving)
                fileSystem_.whenSaving(path_ + name);
            const auto key = fileSystem_.keyOf(path_ + name);
            auto [file, created] = fileSystem_.saved.try_emplace(key, bytes);
            auto outcome = SaveOutcome::Created;
            if (!created) {
                outcome = file->second == bytes ? SaveOutcome::Unchanged : SaveOutcome::Replaced;
                file->second = bytes;
            }
            // A new file, or a replacement renamed over the older one, is a new file to the system.
            if (outcome != SaveOutcome::Unchanged)
                fileSystem_.identities[key] = fileSystem_.newIdentity();
            return {outcome, fileSystem_.identities.at(key)};
        }

        std::optional<SavedFile> SaveFileUnless(const std::string& name, std::string_view bytes,
                                                const std::function<bool(const FileIdentity&)>& keep) override
        {
            if (!fileSystem_.learnsWhetherTaken)
                return ExportFolder::SaveFileUnless(name, bytes, keep);
            // As a save that learns on its own whether the name is taken: `keep` is asked only then.
            const auto key = fileSystem_.keyOf(path_ + name);
            if (fileSystem_.saved.count(key) != 0 && keep(fileSystem_.identities.at(key))) {
                fileSystem_.calls.push_back("kept " + path_ + name);
                return std::nullopt;
            }
            return SaveFile(name, bytes);
        }

    private:
        RecordingFileSystem& fileSystem_;
        std::string path_;
    };

    // How the file system compares a path: exactly, or regardless of letter case.
    std::string keyOf(std::string path) const
    {
        if (ignoresCase)
            for (auto& c : path)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return path;
    }

    // Calls of one kind only, such as all lines that start with "save ".
    std::vector<std::string> callsStartingWith(std::string_view prefix) const
    {
        std::vector<std::string> matching;
        for (const auto& call : calls)
            if (call.starts_with(prefix))
                matching.push_back(call);
        return matching;
    }

private:
    std::uint64_t lastIdentity_ = 0;
};

} // namespace tarnwick::test
