// The Windows form of the file-system tests, run under Wine. Expected reasons come from the system's
// own message table, so that the tests hold on any Windows language and on Wine alike. Not here: links
// (Wine's are no NTFS links) and a disk that fills up half way (no file size limit to make one with).

#include "conversion/folder_path.h"
#include "conversion/local_file_system.h"
#include "conversion/service_error.h"
#include "conversion/text.h"
#include "conversion/windows_text.h"
#include "tests/support/file_system_checks.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <thread>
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

FILETIME lastWriteOf(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(longPath(path).c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

TEST_F(LocalFileSystemTest, ARerunLeavesAFileThatHoldsTheseBytesAlone)
{
    const auto path = folder.pathOf("T_1A.dvdid.xml");
    const auto created = saveFile(fileSystem, path, "content");
    EXPECT_EQ(created.outcome, SaveOutcome::Created);
    // An older write time shows whether the file was written again.
    const HANDLE file = CreateFileW(longPath(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const FILETIME past{0x10000000, 0x01D00000};
    ASSERT_NE(SetFileTime(file, nullptr, nullptr, &past), 0);
    CloseHandle(file);

    const auto again = saveFile(fileSystem, path, "content");
    EXPECT_EQ(again.outcome, SaveOutcome::Unchanged);
    EXPECT_EQ(again.identity, created.identity);
    const FILETIME after = lastWriteOf(path);
    EXPECT_EQ(CompareFileTime(&past, &after), 0);

    // The same length with other bytes, and another length: both are written.
    const auto replaced = saveFile(fileSystem, path, "CONTENT");
    EXPECT_EQ(replaced.outcome, SaveOutcome::Replaced);
    EXPECT_NE(replaced.identity, created.identity);
    EXPECT_EQ(readLongFile(path), "CONTENT");
    EXPECT_EQ(saveFile(fileSystem, path, "CONTENT and more").outcome, SaveOutcome::Replaced);
    EXPECT_EQ(readLongFile(path), "CONTENT and more");
    EXPECT_EQ(listFolder(folder.path()), "T_1A.dvdid.xml");
}

// The folder's names are listed when it is opened; a file made after that is still read and compared
// before anything replaces it, whatever its letter case.
TEST_F(LocalFileSystemTest, AFileMadeAfterTheFolderWasOpenedIsReadFirstToo)
{
    const auto exportFolder = fileSystem.OpenExportFolder(folder.withSeparator());
    writeFile(folder.path() / "T_1A.dvdid.xml", "same");
    EXPECT_EQ(exportFolder->SaveFile("T_1A.dvdid.xml", "same").outcome, SaveOutcome::Unchanged);
    writeFile(folder.path() / "U_1A.dvdid.xml", "old");
    EXPECT_EQ(exportFolder->SaveFile("u_1a.DVDID.xml", "new").outcome, SaveOutcome::Replaced);
    EXPECT_EQ(readLongFile(folder.pathOf("U_1A.dvdid.xml")), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
    // A name saved before in this run is known to be there.
    EXPECT_EQ(exportFolder->SaveFile("V_1A.dvdid.xml", "v").outcome, SaveOutcome::Created);
    EXPECT_EQ(exportFolder->SaveFile("V_1A.dvdid.xml", "v").outcome, SaveOutcome::Unchanged);
}

// The identity of a name is the file that Windows finds under it, whatever its letter case: a file of
// this run, or one that the folder held when it was opened.
TEST_F(LocalFileSystemTest, IdentityOfANameIsTheFileWindowsFindsUnderIt)
{
    writeFile(folder.path() / "Old_1A.dvdid.xml", "old");
    const auto exportFolder = fileSystem.OpenExportFolder(folder.withSeparator());
    const auto old = exportFolder->IdentityOf("old_1a.dvdid.xml");
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(exportFolder->IdentityOf("OLD_1A.DVDID.XML"), old);

    EXPECT_EQ(exportFolder->IdentityOf("Alien_1A.dvdid.xml"), std::nullopt);
    const auto saved = exportFolder->SaveFile("Alien_1A.dvdid.xml", "alien");
    EXPECT_EQ(exportFolder->IdentityOf("ALIEN_1A.dvdid.xml"), saved.identity);
    EXPECT_NE(saved.identity, *old);

    fs::create_directory(folder.path() / "Sub_1A.dvdid.xml");
    const auto reopened = fileSystem.OpenExportFolder(folder.withSeparator());
    EXPECT_EQ(reopened->IdentityOf("Sub_1A.dvdid.xml"), std::nullopt) << "a folder is no file";
    EXPECT_EQ(reopened->IdentityOf("alien_1a.dvdid.xml"), saved.identity);
}

TEST_F(LocalFileSystemTest, ASaveClearsWhatAKilledSaveOfTheNameLeftBehind)
{
    // A kill during the write leaves the hidden temporary file of that name, never a partial file.
    writeFile(folder.path() / ".T_1A.dvdid.xml.tarnwick.tmp", "half");
    const auto saved = saveFile(fileSystem, folder.pathOf("T_1A.dvdid.xml"), "whole");
    EXPECT_EQ(saved.outcome, SaveOutcome::Created);
    EXPECT_EQ(readLongFile(folder.pathOf("T_1A.dvdid.xml")), "whole");
    EXPECT_EQ(listFolder(folder.path()), "T_1A.dvdid.xml");
    // The new file is not hidden like the temporary file it was written as.
    EXPECT_EQ(GetFileAttributesW(longPath(folder.pathOf("T_1A.dvdid.xml")).c_str()) & FILE_ATTRIBUTE_HIDDEN,
              0U);
}

// In a folder of many names the temporary files go to a hidden folder of the run, which goes when the
// run ends; what a killed run left in it goes too.
TEST_F(LocalFileSystemTest, AManyFileRunLeavesOnlyItsFilesBehind)
{
    fs::create_directory(folder.path() / ".tarnwick");
    writeFile(folder.path() / ".tarnwick" / "Left by a kill_1A.dvdid.xml", "half");
    std::string expected;
    {
        const auto exportFolder = fileSystem.OpenExportFolder(folder.withSeparator());
        ASSERT_TRUE(exportFolder->TryToHold());
        for (int i = 0; i < 300; ++i) {
            std::string name = std::to_string(1000 + i);
            name.insert(0, 1, 'T');
            name += "_1A.dvdid.xml";
            std::string bytes = "bytes ";
            bytes += name;
            EXPECT_EQ(exportFolder->SaveFile(name, bytes).outcome, SaveOutcome::Created);
            if (!expected.empty())
                expected += '\n';
            expected += name;
        }
        EXPECT_EQ(exportFolder->SaveFile("T1000_1A.dvdid.xml", "again").outcome, SaveOutcome::Replaced);
    }
    EXPECT_EQ(listFolder(folder.path()), expected);
    EXPECT_EQ(readLongFile(folder.pathOf("T1299_1A.dvdid.xml")), "bytes T1299_1A.dvdid.xml");
    EXPECT_EQ(readLongFile(folder.pathOf("T1000_1A.dvdid.xml")), "again");
    EXPECT_EQ(GetFileAttributesW(longPath(folder.pathOf("T1299_1A.dvdid.xml")).c_str()) &
                  FILE_ATTRIBUTE_HIDDEN,
              0U);
}

// A killed run leaves its hidden temporary files, beside the files or in the run's hidden folder. The
// next run into the folder clears them once it holds the folder, also when it writes nothing (every
// file unchanged, or none to write), and leaves whatever else is there alone.
TEST_F(LocalFileSystemTest, ARunClearsWhatKilledRunsLeftWhetherItWritesOrNot)
{
    const auto hidden = [](const fs::path& path, std::string_view bytes) {
        writeFile(path, bytes);
        ASSERT_NE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
    };
    struct Case
    {
        const char* run;
        const char* savedName; // nothing: the folder is only opened
        SaveOutcome outcome;
    };
    const Case cases[] = {
        {"holds the folder only", nullptr, SaveOutcome::Unchanged},
        {"finds its file unchanged", "Kept_1A.dvdid.xml", SaveOutcome::Unchanged},
        {"writes a new file", "New_1A.dvdid.xml", SaveOutcome::Created},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.run);
        TempFolder out;
        writeFile(out.path() / "Kept_1A.dvdid.xml", "kept");
        fs::create_directory(out.path() / ".tarnwick");
        writeFile(out.path() / ".tarnwick" / "Left by a kill_1A.dvdid.xml", "half");
        hidden(out.path() / ".Half_1A.dvdid.xml.tarnwick.tmp", "half");
        hidden(out.path() / ".tarnwick-8472910.tmp", "half");
        // Not this program's: a name without its hidden mark or its ending, and a folder.
        writeFile(out.path() / "notes.tarnwick.tmp", "mine");
        writeFile(out.path() / "Kept_1A.dvdid.xml.tmp", "mine");
        fs::create_directory(out.path() / ".tarnwick-folder.tmp");
        {
            const auto exportFolder = fileSystem.OpenExportFolder(out.withSeparator());
            EXPECT_EQ(listFolder(out.path() / ".tarnwick"), "Left by a kill_1A.dvdid.xml")
                << "cleared before the run held the folder";
            ASSERT_TRUE(exportFolder->TryToHold());
            if (testCase.savedName != nullptr) {
                EXPECT_EQ(exportFolder->SaveFile(testCase.savedName, "kept").outcome, testCase.outcome);
            }
        }
        std::string expected = ".tarnwick-folder.tmp\nKept_1A.dvdid.xml\nKept_1A.dvdid.xml.tmp\n";
        if (testCase.outcome == SaveOutcome::Created)
            expected += "New_1A.dvdid.xml\n";
        expected += "notes.tarnwick.tmp";
        EXPECT_EQ(listFolder(out.path()), expected);
    }
}

// A temporary file that another program still has open stays, and so does the hidden folder that holds
// it. A run nested in another (the window's second "Go!" at an event point) clears nothing: the outer
// run's hidden folder may be empty between two of its files.
TEST_F(LocalFileSystemTest, ARunLeavesWhatIsStillInUse)
{
    fs::create_directory(folder.path() / ".tarnwick");
    writeFile(folder.path() / ".tarnwick" / "Left by a kill_1A.dvdid.xml", "half");
    const auto written = folder.path() / ".tarnwick" / "Written_1A.dvdid.xml";
    const HANDLE file = CreateFileW(written.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    {
        const auto outer = fileSystem.OpenExportFolder(folder.withSeparator());
        ASSERT_TRUE(outer->TryToHold());
        CloseHandle(file);
        EXPECT_EQ(listFolder(folder.path() / ".tarnwick"), "Written_1A.dvdid.xml");

        fs::remove(written);
        const auto nested = fileSystem.OpenExportFolder(folder.withSeparator());
        ASSERT_TRUE(nested->TryToHold());
        EXPECT_TRUE(fs::is_directory(folder.path() / ".tarnwick")) << "the outer run's hidden folder went";
    }
    // The next run on its own clears it.
    const auto next = fileSystem.OpenExportFolder(folder.withSeparator());
    ASSERT_TRUE(next->TryToHold());
    EXPECT_EQ(listFolder(folder.path()), "");
}

TEST_F(LocalFileSystemTest, AReadOnlyOlderFileStaysAsItWas)
{
    const auto path = folder.pathOf("T_1A.dvdid.xml");
    writeFile(text::toPath(path), "protected");
    ASSERT_NE(SetFileAttributesW(longPath(path).c_str(), FILE_ATTRIBUTE_READONLY), 0);
    EXPECT_EQ(failureOf([&] { saveFile(fileSystem, path, "new"); }),
              "Could not write " + text::quoted(path) + ": " + systemReason(ERROR_ACCESS_DENIED));
    EXPECT_EQ(readLongFile(path), "protected");
    EXPECT_EQ(listFolder(folder.path()), "T_1A.dvdid.xml");
    SetFileAttributesW(longPath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(LocalFileSystemTest, AnOpenExportFolderCanBeNeitherRenamedNorRemoved)
{
    const auto path = folder.pathOf("out");
    const auto moved = folder.pathOf("moved");
    fileSystem.CreateFolder(path);
    {
        const auto exportFolder = fileSystem.OpenExportFolder(path + "\\");
        EXPECT_EQ(MoveFileExW(longPath(path).c_str(), longPath(moved).c_str(), 0), 0);
        EXPECT_EQ(RemoveDirectoryW(longPath(path).c_str()), 0);
        exportFolder->SaveFile("T_1A.dvdid.xml", "bytes");
        EXPECT_EQ(readLongFile(path + "\\T_1A.dvdid.xml"), "bytes");
    }
    EXPECT_NE(MoveFileExW(longPath(path).c_str(), longPath(moved).c_str(), 0), 0);
}

// Windows drops blanks and dots at the end of a path's last name: "Trail " creates "Trail". The test,
// the creation and the files of a run all take the folder that Windows makes of the text, also when a
// separator follows ("Trail \", as a run leaves the text) and for a name in the middle.
TEST_F(LocalFileSystemTest, TheFolderTestedCreatedAndWrittenIsTheOneWindowsMakesOfTheText)
{
    const auto trail = folder.pathOf("Trail ");
    EXPECT_FALSE(fileSystem.FolderExists(trail));
    fileSystem.CreateFolder(trail);
    EXPECT_EQ(listFolder(folder.path()), "Trail");
    for (const auto& text : {trail, trail + "\\", folder.pathOf("Trail. ."), folder.pathOf("Trail")})
        EXPECT_TRUE(fileSystem.FolderExists(text)) << text;
    fileSystem.OpenExportFolder(trail + "\\")->SaveFile("T_1A.dvdid.xml", "bytes");
    EXPECT_EQ(readLongFile(folder.pathOf("Trail\\T_1A.dvdid.xml")), "bytes");

    CreateFolderPath(fileSystem, folder.pathOf("a \\b."));
    EXPECT_TRUE(fileSystem.FolderExists(folder.pathOf("a\\b")));
    saveFile(fileSystem, folder.pathOf("a \\b.\\T_1A.dvdid.xml"), "nested");
    EXPECT_EQ(readLongFile(folder.pathOf("a\\b\\T_1A.dvdid.xml")), "nested");
    EXPECT_EQ(listFolder(folder.path()), "Trail\na");
    EXPECT_EQ(listFolder(folder.path() / "a"), "b");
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

// A folder under a disc-ID file's name is no failure but a name taken, whether the export folder held it
// when it was opened or it came after: the caller may take another name, and the folder stays.
TEST_F(LocalFileSystemTest, AFolderUnderTheNameLeavesTheNameTaken)
{
    fs::create_directory(folder.path() / "Before_1A.dvdid.xml");
    const auto exportFolder = fileSystem.OpenExportFolder(folder.withSeparator());
    fs::create_directory(folder.path() / "After_1A.dvdid.xml");
    for (const auto* name : {"Before_1A.dvdid.xml", "After_1A.dvdid.xml"}) {
        SCOPED_TRACE(name);
        const auto saved = exportFolder->SaveFile(name, "bytes");
        EXPECT_EQ(saved.outcome, SaveOutcome::Taken);
        EXPECT_EQ(saved.takenBy, TakenBy::Folder);
        EXPECT_TRUE(fs::is_empty(folder.path() / name));
    }
    EXPECT_EQ(listFolder(folder.path()), "After_1A.dvdid.xml\nBefore_1A.dvdid.xml");
}

// A run holds its folder against every other holder until its folder is released: a run on another
// thread stands for one of another process (the hold belongs to a thread). Runs of one thread share the
// hold, as a nested run does, and a folder elsewhere is free.
TEST_F(LocalFileSystemTest, ARunHoldsTheFolderUntilItEnds)
{
    fs::create_directory(folder.path() / "sub");
    auto first = fileSystem.OpenExportFolder(folder.withSeparator());
    ASSERT_TRUE(first->TryToHold());
    auto nested = fileSystem.OpenExportFolder(folder.pathOf("sub\\..\\"));
    EXPECT_TRUE(nested->TryToHold());
    const auto elsewhere = [&](const std::string& path) {
        bool held = false;
        std::thread other([&] { held = fileSystem.OpenExportFolder(path)->TryToHold(); });
        other.join();
        return held;
    };
    EXPECT_FALSE(elsewhere(folder.withSeparator()));
    EXPECT_TRUE(elsewhere(folder.pathOf("sub\\")));
    first.reset();
    EXPECT_FALSE(elsewhere(folder.withSeparator()));
    nested.reset();
    EXPECT_TRUE(elsewhere(folder.withSeparator()));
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
