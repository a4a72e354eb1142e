// Linux only (links, fork and setrlimit); the Windows form is local_file_system_windows_test.cpp.
#include "local_file_system.h"
#include "service_error.h"
#include "service_failure.h"
#include "temp_folder.h"
#include "text.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test::failureOf;
using test::listFolder;
using test::readFile;
using test::TempFolder;
using test::writeFile;

class LocalFileSystemTest : public ::testing::Test
{
protected:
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
        {folder / "file.xml", false, true},
        {folder / "link.xml", false, true},
        {folder / "file.xml/", false, false},
        {folder / "sub", true, false},
        {folder / "sub/", true, false},
        {folder / "missing", false, false},
        {folder / "file.xml/inner", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileSystem.FolderExists(c.path), c.folderExists) << c.path;
        EXPECT_EQ(fileSystem.FileExists(c.path), c.fileExists) << c.path;
    }
}

TEST_F(LocalFileSystemTest, SaveReplacesAnOlderFileAndLeavesNothingElse)
{
    const auto target = folder / "T_1A.dvdid.xml";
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
    fileSystem.SaveFile(folder / "T_1A.dvdid.xml", "disc");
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
        {folder / "plain/T_1A.dvdid.xml", "Not a directory"},
        {folder / "missing/T_1A.dvdid.xml", "No such file or directory"},
        {folder / (std::string(300, 'x') + "_1A.dvdid.xml"), "File name too long"},
        {folder / "T_1A.dvdid.xml", "Is a directory"},
    };
    for (const auto& c : cases) {
        const auto message = failureOf([&] { fileSystem.SaveFile(c.path, "bytes"); });
        EXPECT_EQ(message, "Could not write " + text::quoted(c.path) + ": " + c.reason);
    }
    // A NUL would make the C functions write to a shorter path.
    EXPECT_EQ(failureOf([&] { fileSystem.SaveFile(folder / std::string("plain\0x", 7), "bytes"); }),
              "Could not write \"" + (folder / "plain") + "\\0x\": Invalid argument");
    EXPECT_EQ(readFile(folder.path() / "plain"), "a file");
    EXPECT_EQ(listFolder(folder.path()), "T_1A.dvdid.xml\nplain");
    EXPECT_TRUE(fs::is_empty(folder.path() / "T_1A.dvdid.xml"));
}

TEST_F(LocalFileSystemTest, CreateFolderFailsWithThePathAndTheReason)
{
    writeFile(folder.path() / "plain", "a file");
    EXPECT_EQ(failureOf([&] { fileSystem.CreateFolder(folder / "plain"); }),
              "Could not create folder " + text::quoted(folder / "plain") + ": File exists");
    EXPECT_EQ(failureOf([&] { fileSystem.CreateFolder(folder / "a/b"); }),
              "Could not create folder " + text::quoted(folder / "a/b") + ": No such file or directory");
    fileSystem.CreateFolder(folder / "new");
    fileSystem.CreateFolder(folder / "new"); // an existing folder is no failure
    EXPECT_TRUE(fs::is_directory(folder.path() / "new"));
}

// A disk that fills up half way through a file, made real with a file size limit in a child process.
TEST_F(LocalFileSystemTest, AWriteThatFailsHalfWayKeepsTheOlderFile)
{
    const auto target = folder / "Big_1A.dvdid.xml";
    writeFile(text::toPath(target), "older content");
    const std::string big(64 * 1024, 'x');

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            fileSystem.SaveFile(target, big);
        } catch (const ServiceError& failure) {
            const std::string expected = "Could not write " + text::quoted(target) + ": File too large";
            _exit(std::string(failure.what()) == expected ? 0 : 2);
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write did not fail, 2: the message was wrong";
    EXPECT_EQ(readFile(text::toPath(target)), "older content");
    EXPECT_EQ(listFolder(folder.path()), "Big_1A.dvdid.xml");
}

} // namespace
} // namespace tarnwick
