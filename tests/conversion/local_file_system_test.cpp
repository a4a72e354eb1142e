// Linux only (links, fork and setrlimit); the Windows form is local_file_system_windows_test.cpp.
#include "child_process.h"
#include "file_system_checks.h"
#include "local_file_system.h"
#include "service_error.h"
#include "temp_folder.h"
#include "text.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test::EntryCase;
using test::expectEntries;
using test::failureOf;
using test::listFolder;
using test::outputOfChild;
using test::readFile;
using test::saveFile;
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
    ASSERT_EQ(::mkfifo((folder.path() / "pipe.xml").c_str(), 0600), 0);
    fs::create_symlink(folder.path() / "pipe.xml", folder.path() / "link-to-pipe.xml");
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto socketPath = (folder.path() / "socket.xml").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const EntryCase cases[] = {
        {"", false, false},
        {folder.pathOf("file.xml"), false, true},
        {folder.pathOf("link.xml"), false, true},
        {folder.pathOf("file.xml/"), false, false},
        {folder.pathOf("sub"), true, false},
        {folder.pathOf("sub/"), true, false},
        {folder.pathOf("missing"), false, false},
        {folder.pathOf("file.xml/inner"), false, false},
        // Only a regular file is a collection: a pipe would block the run, a device never end.
        {folder.pathOf("pipe.xml"), false, false},
        {folder.pathOf("link-to-pipe.xml"), false, false},
        {folder.pathOf("socket.xml"), false, false},
        {"/dev/null", false, false},
    };
    expectEntries(fileSystem, cases);
    ::close(socket);
}

TEST_F(LocalFileSystemTest, SaveReplacesAnOlderFileAndLeavesNothingElse)
{
    const auto target = folder.pathOf("T_1A.dvdid.xml");
    writeFile(text::toPath(target), "an older and longer content");
    saveFile(fileSystem, target, "new");
    EXPECT_EQ(readFile(text::toPath(target)), "new");
    EXPECT_EQ(listFolder(folder.path()), "T_1A.dvdid.xml");
}

TEST_F(LocalFileSystemTest, AReplacedFileKeepsItsPermissions)
{
    for (const auto mode : {fs::perms(0600), fs::perms(0640), fs::perms(0664)}) {
        const auto target = folder.pathOf("T_1A.dvdid.xml");
        writeFile(text::toPath(target), "older");
        fs::permissions(text::toPath(target), mode);
        saveFile(fileSystem, target, "newer");
        EXPECT_EQ(readFile(text::toPath(target)), "newer");
        EXPECT_EQ(fs::status(text::toPath(target)).permissions() & fs::perms::mask, mode);
    }
}

TEST_F(LocalFileSystemTest, SavingTheSameContentAgainLeavesTheFileAlone)
{
    const auto target = folder.pathOf("T_1A.dvdid.xml");
    saveFile(fileSystem, target, "disc");
    struct stat before
    {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    saveFile(fileSystem, target, "disc");
    struct stat after
    {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    saveFile(fileSystem, target, "other");
    EXPECT_EQ(readFile(text::toPath(target)), "other");
    EXPECT_EQ(listFolder(folder.path()), "T_1A.dvdid.xml");
}

// A folder that takes no new entry, holding files that may be written: the files are overwritten where
// they are. Run as a user without rights of its own over the folder, since root's access ignores modes.
TEST_F(LocalFileSystemTest, AFolderThatTakesNoEntryStillHasItsWritableFilesReplaced)
{
    const auto locked = folder.path() / "locked";
    fs::create_directory(locked);
    writeFile(locked / "T_1A.dvdid.xml", "an older and longer content");
    writeFile(locked / "T_1B.dvdid.xml", "old");
    fs::permissions(locked / "T_1A.dvdid.xml", fs::perms(0666));
    fs::permissions(locked / "T_1B.dvdid.xml", fs::perms(0444));
    fs::permissions(locked, fs::perms(0555));
    constexpr uid_t kNobody = 65534;
    const auto output = outputOfChild([&] {
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            return std::string("cannot drop privileges");
        std::string report;
        LocalFileSystem unprivileged;
        try {
            saveFile(unprivileged, text::fromPath(locked / "T_1A.dvdid.xml"), "new");
            report += "A saved\n";
        } catch (const ServiceError& failure) {
            report += std::string("A failed: ") + failure.what() + "\n";
        }
        try {
            saveFile(unprivileged, text::fromPath(locked / "T_1B.dvdid.xml"), "new");
            report += "B saved\n";
        } catch (const ServiceError& failure) {
            report += std::string("B failed: ") + failure.what() + "\n";
        }
        return report;
    });
    fs::permissions(locked, fs::perms(0755));
    EXPECT_EQ(output, "A saved\nB failed: Could not write " +
                          text::quoted(text::fromPath(locked / "T_1B.dvdid.xml")) + ": Permission denied\n");
    EXPECT_EQ(readFile(locked / "T_1A.dvdid.xml"), "new");
    EXPECT_EQ(readFile(locked / "T_1B.dvdid.xml"), "old");
    EXPECT_EQ(listFolder(locked), "T_1A.dvdid.xml\nT_1B.dvdid.xml");
}

TEST_F(LocalFileSystemTest, SaveReplacesASymbolicLinkWithoutWritingItsTarget)
{
    TempFolder outside;
    writeFile(outside.path() / "precious", "keep me");
    fs::create_symlink(outside.path() / "precious", folder.path() / "T_1A.dvdid.xml");
    saveFile(fileSystem, folder.pathOf("T_1A.dvdid.xml"), "disc");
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
        const auto message = failureOf([&] { saveFile(fileSystem, c.path, "bytes"); });
        EXPECT_EQ(message, "Could not write " + text::quoted(c.path) + ": " + c.reason);
    }
    // A NUL would make the C functions write to a shorter path.
    EXPECT_EQ(failureOf([&] { saveFile(fileSystem, folder.pathOf(std::string("plain\0x", 7)), "bytes"); }),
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
                saveFile(fileSystem, target, big);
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
