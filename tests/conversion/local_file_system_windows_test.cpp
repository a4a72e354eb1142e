// The Windows form of the file-system tests, run under Wine. Expected reasons come from the system's
// own message table, so that the tests hold on any Windows language and on Wine alike. Not here: links
// (Wine's are no NTFS links) and a disk that fills up half way (no file size limit to make one with).

#include "file_system_checks.h"
#include "local_file_system.h"
#include "service_error.h"
#include "temp_folder.h"
#include "text.h"
#include "windows_text.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test::EntryCase;
using test::expectEntries;
using test::failureOf;
using test::listFolder;
using test::saveFile;
using test::TempFolder;
using test::writeFile;
using windows::longPath;
using windows::systemReason;

// A file's bytes through the wide-character API, at any path length.
std::string readLongFile(const std::string& path)
{
    const HANDLE file = CreateFileW(longPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<cannot open>";
    std::string bytes(4096, '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

class LocalFileSystemTest : public ::testing::Test
{
protected:
    TempFolder folder;
    LocalFileSystem fileSystem;
};

TEST_F(LocalFileSystemTest, TellsFilesFromFoldersAndDevices)
{
    writeFile(folder.path() / "file.xml", "x");
    fs::create_directory(folder.path() / "sub");
    const EntryCase cases[] = {
        {"", false, false},
        {folder.pathOf("file.xml"), false, true},
        {folder.pathOf("file.xml\\"), false, false},
        {folder.pathOf("file.xml/"), false, false},
        {folder.pathOf("sub"), true, false},
        {folder.pathOf("sub\\"), true, false},
        {folder.pathOf("sub/"), true, false},
        {folder.pathOf("sub/../file.xml"), false, true},
        {folder.pathOf("missing"), false, false},
        {folder.pathOf("file.xml\\inner"), false, false},
        {folder.pathOf("NUL"), false, false},
        {"NUL", false, false},
        {"CON", false, false},
    };
    expectEntries(fileSystem, cases);
}

TEST_F(LocalFileSystemTest, SaveWritesNewFilesAndReplacesOlderOnesWholeKeepingTheirAttributes)
{
    const auto fresh = folder.pathOf("Zo\xC3\xAB_1A.dvdid.xml");
    saveFile(fileSystem, fresh, "new file");
    EXPECT_EQ(readLongFile(fresh), "new file");

    const auto older = folder.pathOf("T_1A.dvdid.xml");
    writeFile(text::toPath(older), "an older and longer content");
    // A second name for the older content: a save that wrote into the older file would show through it.
    TempFolder elsewhere;
    const auto alias = elsewhere.pathOf("alias");
    ASSERT_NE(CreateHardLinkW(longPath(alias).c_str(), longPath(older).c_str(), nullptr), 0);
    ASSERT_NE(SetFileAttributesW(longPath(older).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE), 0);
    saveFile(fileSystem, older, "new");
    EXPECT_EQ(readLongFile(older), "new");
    EXPECT_EQ(readLongFile(alias), "an older and longer content");
    const DWORD attributes = GetFileAttributesW(longPath(older).c_str());
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
              FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(listFolder(folder.path()), "T_1A.dvdid.xml\nZo\xC3\xAB_1A.dvdid.xml");
}

TEST_F(LocalFileSystemTest, PathsPastTwoHundredSixtyCharactersWork)
{
    std::string path = folder.withSeparator();
    for (const char level : {'a', 'b', 'c'}) {
        path += std::string(100, level);
        fileSystem.CreateFolder(path);
        EXPECT_TRUE(fileSystem.FolderExists(path)) << path;
        path += '\\';
    }
    const auto file = path + "Long_1A.dvdid.xml";
    ASSERT_GT(file.size(), 300U);
    saveFile(fileSystem, file, "first");
    saveFile(fileSystem, file, "second"); // the replacement through a temporary file
    EXPECT_TRUE(fileSystem.FileExists(file));
    EXPECT_EQ(readLongFile(file), "second");
}

TEST_F(LocalFileSystemTest, FailuresNameThePathAndTheSystemsReasonAndLeaveNoTrace)
{
    writeFile(folder.path() / "plain", "a file");
    fs::create_directory(folder.path() / "T_1A.dvdid.xml");
    struct Case
    {
        std::string path;
        DWORD reason;
    };
    const Case cases[] = {
        {folder.pathOf("plain\\T_1A.dvdid.xml"), ERROR_PATH_NOT_FOUND},
        {folder.pathOf("missing\\T_1A.dvdid.xml"), ERROR_PATH_NOT_FOUND},
        {folder.pathOf("T_1A.dvdid.xml"), ERROR_ALREADY_EXISTS}, // a folder in the way
        // Characters that Windows refuses in a file name.
        {folder.pathOf("A|B_1A.dvdid.xml"), ERROR_INVALID_NAME},
        {folder.pathOf("A\tB_1A.dvdid.xml"), ERROR_INVALID_NAME},
        {folder.pathOf(std::string("plain\0x", 7)), ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        const auto message = failureOf([&] { saveFile(fileSystem, c.path, "bytes"); });
        EXPECT_EQ(message, "Could not write " + text::quoted(c.path) + ": " + systemReason(c.reason));
    }
    EXPECT_EQ(readLongFile(folder.pathOf("plain")), "a file");
    EXPECT_EQ(listFolder(folder.path()), "T_1A.dvdid.xml\nplain");
    EXPECT_TRUE(fs::is_empty(folder.path() / "T_1A.dvdid.xml"));
}

TEST_F(LocalFileSystemTest, CreateFolderFailsWithThePathAndTheSystemsReason)
{
    writeFile(folder.path() / "plain", "a file");
    EXPECT_EQ(failureOf([&] { fileSystem.CreateFolder(folder.pathOf("plain")); }),
              "Could not create folder " + text::quoted(folder.pathOf("plain")) + ": " +
                  systemReason(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(failureOf([&] { fileSystem.CreateFolder(folder.pathOf("a\\b")); }),
              "Could not create folder " + text::quoted(folder.pathOf("a\\b")) + ": " +
                  systemReason(ERROR_PATH_NOT_FOUND));
    fileSystem.CreateFolder(folder.pathOf("new"));
    fileSystem.CreateFolder(folder.pathOf("new")); // an existing folder is no failure
    EXPECT_TRUE(fileSystem.FolderExists(folder.pathOf("new")));
}

TEST(SystemReason, IsOneCleanLineOfTheSystemsOwnText)
{
    for (const DWORD code :
         {DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_PATH_NOT_FOUND}, DWORD{ERROR_INVALID_NAME},
          DWORD{ERROR_DISK_FULL}, DWORD{ERROR_ALREADY_EXISTS}}) {
        const auto reason = systemReason(code);
        ASSERT_FALSE(reason.empty()) << code;
        EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos) << reason;
        EXPECT_NE(reason.back(), '.') << reason;
        EXPECT_NE(reason.rfind("system error", 0), 0U) << "no text for " << code;
    }
}

TEST(LongPath, IsAbsoluteWithThePrefixAndBackslashesOnly)
{
    struct Case
    {
        const char* path;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"C:\\Export\\DVD", L"\\\\?\\C:\\Export\\DVD"},
        {"C:/Export/DVD/", L"\\\\?\\C:\\Export\\DVD\\"},
        {"C:\\Export\\..\\DVD", L"\\\\?\\C:\\DVD"},
        {"\\\\server\\share\\Export", L"\\\\?\\UNC\\server\\share\\Export"},
        {"\\\\?\\C:\\Export", L"\\\\?\\C:\\Export"},
        {"C:\\Zo\xC3\xAB", L"\\\\?\\C:\\Zo\u00EB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(longPath(c.path), c.expected) << c.path;
}

} // namespace
} // namespace tarnwick
