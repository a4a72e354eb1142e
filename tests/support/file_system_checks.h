#pragma once

#include "conversion/file_system.h"
#include "conversion/service_error.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <string_view>

// Checks shared by the tests of each platform's LocalFileSystem: one contract, two implementations.
namespace tarnwick::test {

// The message of the ServiceError that `action` throws, or a test failure when it throws none.
template <typename Action>
std::string failureOf(Action action)
{
    try {
        action();
    } catch (const ServiceError& failure) {
        return failure.what();
    }
    ADD_FAILURE() << "expected a ServiceError";
    return {};
}

// Saves the file at `path` the way a run does: through the export folder that holds it.
inline SavedFile saveFile(FileSystem& fileSystem, const std::string& path, std::string_view bytes)
{
    const auto cut =
        path.find_last_of(std::string{'/', static_cast<char>(std::filesystem::path::preferred_separator)});
    const auto folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    return fileSystem.OpenExportFolder(folder)->SaveFile(path.substr(folder.size()), bytes);
}

// What FolderExists and FileExists must say of a path.
struct EntryCase
{
    std::string path;
    bool folderExists;
    bool fileExists;
};

inline void expectEntries(FileSystem& fileSystem, std::span<const EntryCase> cases)
{
    for (const auto& c : cases) {
        EXPECT_EQ(fileSystem.FolderExists(c.path), c.folderExists) << c.path;
        EXPECT_EQ(fileSystem.FileExists(c.path), c.fileExists) << c.path;
    }
}

} // namespace tarnwick::test
