#pragma once

#include "file_system.h"
#include "service_error.h"

#include <gtest/gtest.h>
#include <span>
#include <string>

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
