#include "child_process.h"
#include "local_file_system.h"
#include "service_error.h"
#include "temp_folder.h"
#include "text.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test::listFolder;
using test::outputOfChild;
using test::readFile;
using test::TempFolder;
using test::writeFile;

class LocalFileSystemTest : public ::testing::Test
{
protected:
    // The message of the ServiceError that `action` throws, or a failure.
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

    TempFolder folder;
    LocalFileSystem fileSystem;
};

TEST_F(LocalFileSystemTest, TellsFilesFromFolders)
{
    writeFile(folder.path() / "file.xml", "x");
    fs::create_directory(folder.path() / "sub");
    fs::create_symlink(folder.path() / "file.xml", folder.path() / "link.xml");
    struct Case
    {
        std::string path;
        bool folderExists;
        bool fileExists;
    };
    const Case cases[] = {
        {"", false, false},
        {folder.pathOf("file.xml"), false, true},
        {folder.pathOf("link.xml"), false, true},
        {folder.pathOf("file.xml/"), false, false},
        {folder.pathOf("sub"), true, false},
        {folder.pathOf("sub/"), true, false},
        {folder.pathOf("missing"), false, false},
        {folder.pathOf("file.xml/inner"), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileSystem.FolderExists(c.path), c.folderExists) << c.path;
        EXPECT_EQ(fileSystem.FileExists(c.path), c.fileExists) << c.path;
    }
}

TEST_F(LocalFileSystemTest, SaveReplacesAnOlderFileAndLeavesNothingElse)
{
    const auto target = folder.pathOf("T_1A.dvdid.xml");
    writeFile(text::toPath(target), "an older and longer content");
    fileSystem.SaveFile(target, "new");
    EXPECT_EQ(readFile(text::toPath(target)), "new");
    EXPECT_EQ(listFolder(folder.path()), "T_1A.dvdid.xml");
}

TEST_F(LocalFileSystemTest, SaveReplacesASymbolicLinkWithoutWritingItsTarget)
{
    TempFolder outside;
    writeFile(outside.path() / "precious", "keep me");
    fs::create_symlink(outside.path() / "precious", folder.path() / "T_1A.dvdid.xml");
    fileSystem.SaveFile(folder.pathOf("T_1A.dvdid.xml"), "disc");
    EXPECT_FALSE(fs::is_symlink(folder.path() / "T_1A.dvdid.xml"));
    EXPECT_EQ(readFile(folder.path() / "T_1A.dvdid.xml"), "disc");
    EXPECT_EQ(readFile(outside.path() / "precious"), "keep me");
}

TEST_F(LocalFileSystemTest, FailuresNameThePathAndTheReasonAndLeaveNoTrace)
{
    writeFile(folder.path() / "plain", "a file");
    fs::create_directory(folder.path() / "T_1A.dvdid.xml");
    struct Case
    {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {folder.pathOf("plain/T_1A.dvdid.xml"), "Not a directory"},
        {folder.pathOf("missing/T_1A.dvdid.xml"), "No such file or directory"},
        {folder.pathOf(std::string(300, 'x') + "_1A.dvdid.xml"), "File name too long"},
        {folder.pathOf("T_1A.dvdid.xml"), "Is a directory"},
    };
    for (const auto& c : cases) {
        const auto message = failureOf([&] { fileSystem.SaveFile(c.path, "bytes"); });
        EXPECT_EQ(message, "Could not write " + text::quoted(c.path) + ": " + c.reason);
    }
    // A NUL would make the C functions write to a shorter path.
    EXPECT_EQ(failureOf([&] { fileSystem.SaveFile(folder.pathOf(std::string("plain\0x", 7)), "bytes"); }),
              "Could not write \"" + folder.pathOf("plain") + "\\0x\": Invalid argument");
    EXPECT_EQ(readFile(folder.path() / "plain"), "a file");
    EXPECT_EQ(listFolder(folder.path()), "T_1A.dvdid.xml\nplain");
    EXPECT_TRUE(fs::is_empty(folder.path() / "T_1A.dvdid.xml"));
}

TEST_F(LocalFileSystemTest, CreateFolderFailsWithThePathAndTheReason)
{
    writeFile(folder.path() / "plain", "a file");
    EXPECT_EQ(failureOf([&] { fileSystem.CreateFolder(folder.pathOf("plain")); }),
              "Could not create folder " + text::quoted(folder.pathOf("plain")) + ": File exists");
    EXPECT_EQ(failureOf([&] { fileSystem.CreateFolder(folder.pathOf("a/b")); }),
              "Could not create folder " + text::quoted(folder.pathOf("a/b")) +
                  ": No such file or directory");
    fileSystem.CreateFolder(folder.pathOf("new"));
    fileSystem.CreateFolder(folder.pathOf("new")); // an existing folder is no failure
    EXPECT_TRUE(fs::is_directory(folder.path() / "new"));
}

// A disk that fills up half way through a file, made real with a file size limit in a child process.
TEST_F(LocalFileSystemTest, AWriteThatFailsHalfWayKeepsTheOlderFile)
{
    const auto target = folder.pathOf("Big_1A.dvdid.xml");
    writeFile(text::toPath(target), "older content");
    const std::string big(64 * 1024, 'x');

    const auto message = outputOfChild(
        [&] {
            try {
                fileSystem.SaveFile(target, big);
            } catch (const ServiceError& failure) {
                return std::string(failure.what());
            }
            return std::string("the write did not fail");
        },
        {.fileSize = 4096});
    EXPECT_EQ(message, "Could not write " + text::quoted(target) + ": File too large");
    EXPECT_EQ(readFile(text::toPath(target)), "older content");
    EXPECT_EQ(listFolder(folder.path()), "Big_1A.dvdid.xml");
}

} // namespace
} // namespace tarnwick
