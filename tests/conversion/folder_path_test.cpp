/*
 * Checks which prefixes of a path CreateFolderPath tests and creates, and in what order, for both
 * path styles. The parameterised cases feed a path to it over a RecordingFileSystem and compare
 * the whole call log, so an extra, missing or reordered call fails a case. Neither style depends
 * on the platform the tests run on, since the style is an argument. The single tests after them
 * cover refusals and limits, then run against LocalFileSystem in a temporary folder, where the
 * folders on disk and the error text are what counts.
 */
#include "conversion/folder_path.h"
#include "conversion/local_file_system.h"
#include "conversion/service_error.h"
#include "conversion/text.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "conversion/windows_text.h"

#include <windows.h>
#endif

namespace tarnwick {
namespace {

using test::RecordingFileSystem;
using test::TempFolder;

// What the system says when a file is in the way of a new folder.
#ifdef _WIN32
const std::string kFileInTheWay = windows::systemReason(ERROR_ALREADY_EXISTS);
#else
// The system's wording for EEXIST, searched for as a part of the message rather than compared with
// all of it.
const std::string kFileInTheWay = "File exists";
#endif

// One path and the exact traffic it must cause. Designated initializers must follow the order of
// the fields, so reordering these breaks the tables below.
struct PrefixCase
{
    const char* path;
    PathStyle style = PathStyle::Posix;
    // Folders that are there before the call; they are put straight into the recording file system
    // and so leave no entry in its log.
    std::vector<std::string> existing{};
    // The complete log, one "exists <path>" or "create <path>" per call. Left empty, it demands
    // that the file system is not asked at all, as for a bare root.
    std::vector<std::string> calls{};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PrefixCase; without it a failing case would be shown as raw bytes.
void PrintTo(const PrefixCase& c, std::ostream* out)
{
    *out << c.path << (c.style == PathStyle::Windows ? " (Windows)" : " (POSIX)");
}

class CreateFolderPathOrder : public ::testing::TestWithParam<PrefixCase>
{};

TEST_P(CreateFolderPathOrder, TestsEveryPrefixInOrderAndCreatesTheMissingOnes)
{
    const auto& c = GetParam();
    RecordingFileSystem fileSystem;
    fileSystem.folders.insert(c.existing.begin(), c.existing.end());
    CreateFolderPath(fileSystem, c.path, c.style);
    EXPECT_EQ(fileSystem.calls, c.calls);
}

constexpr auto kWindows = PathStyle::Windows;

// A prefix ends before each separator after the root, and the whole path comes last.
// "/Export//DVD" has separators at 0, 7 and 8, which gives "/Export", "/Export/" and
// "/Export//DVD": a doubled separator costs one more test but no creation. "//Server" has no
// special meaning in this style and is tested like a folder.
INSTANTIATE_TEST_SUITE_P(
    Posix, CreateFolderPathOrder,
    ::testing::Values(
        // The root is never tested; every longer prefix is, the created ones included.
        PrefixCase{.path = "/Export/DVD",
                   .calls = {"exists /Export", "create /Export", "exists /Export/DVD", "create /Export/DVD"}},
        PrefixCase{.path = "/Export/DVD/",
                   .calls = {"exists /Export", "create /Export", "exists /Export/DVD", "create /Export/DVD",
                             "exists /Export/DVD/"}},
        // A relative path is created from its first folder on, as an absolute one below its root.
        PrefixCase{.path = "Export", .calls = {"exists Export", "create Export"}},
        PrefixCase{.path = "Export/DVD",
                   .calls = {"exists Export", "create Export", "exists Export/DVD", "create Export/DVD"}},
        PrefixCase{.path = "./Export",
                   .existing = {"."},
                   .calls = {"exists .", "exists ./Export", "create ./Export"}},
        PrefixCase{.path = "C:\\Export\\DVD", // another platform's separator is no separator here
                   .calls = {"exists C:\\Export\\DVD", "create C:\\Export\\DVD"}},
        PrefixCase{.path = "/", .calls = {}},
        PrefixCase{
            .path = "/Export//DVD",
            .existing = {"/Export"},
            .calls = {"exists /Export", "exists /Export/", "exists /Export//DVD", "create /Export//DVD"}},
        PrefixCase{.path = "//Server/Share/Export",
                   .existing = {"//Server", "//Server/Share"},
                   .calls = {"exists //Server", "exists //Server/Share", "exists //Server/Share/Export",
                             "create //Server/Share/Export"}},
        PrefixCase{.path = "/a/b", .existing = {"/a", "/a/b"}, .calls = {"exists /a", "exists /a/b"}},
        PrefixCase{.path = "/My Export /DVD",
                   .existing = {"/My Export "},
                   .calls = {"exists /My Export ", "exists /My Export /DVD", "create /My Export /DVD"}}));

// Here the root can be longer than one separator, and nothing within it is tested or created. For
// "\\Server\Share\Export\DVD" the first prefix tested is "\\Server\Share\Export". A drive without
// a separator after it, as in "C:Export\DVD", stays attached to the first folder, so "C:Export" is
// tested and never "C:" alone.
INSTANTIATE_TEST_SUITE_P(
    Windows, CreateFolderPathOrder,
    ::testing::Values(
        PrefixCase{.path = "C:\\Export\\DVD",
                   .style = kWindows,
                   .calls = {"exists C:\\Export", "create C:\\Export", "exists C:\\Export\\DVD",
                             "create C:\\Export\\DVD"}},
        PrefixCase{.path = "C:\\", .style = kWindows, .calls = {}},
        PrefixCase{.path = "C:", .style = kWindows, .calls = {}},
        // "/" separates levels as "\" does.
        PrefixCase{.path = "C:/Export/DVD",
                   .style = kWindows,
                   .existing = {"C:/Export"},
                   .calls = {"exists C:/Export", "exists C:/Export/DVD", "create C:/Export/DVD"}},
        PrefixCase{.path = "Export\\DVD",
                   .style = kWindows,
                   .calls = {"exists Export", "create Export", "exists Export\\DVD", "create Export\\DVD"}},
        PrefixCase{.path = "C:Export\\DVD",
                   .style = kWindows,
                   .existing = {"C:Export"},
                   .calls = {"exists C:Export", "exists C:Export\\DVD", "create C:Export\\DVD"}},
        // The server and the share are the root of a network path.
        PrefixCase{.path = "\\\\Server\\Share\\Export\\DVD",
                   .style = kWindows,
                   .calls = {"exists \\\\Server\\Share\\Export", "create \\\\Server\\Share\\Export",
                             "exists \\\\Server\\Share\\Export\\DVD",
                             "create \\\\Server\\Share\\Export\\DVD"}},
        PrefixCase{.path = "\\\\Server\\Share", .style = kWindows, .calls = {}},
        PrefixCase{.path = "\\\\?\\C:\\Export",
                   .style = kWindows,
                   .calls = {"exists \\\\?\\C:\\Export", "create \\\\?\\C:\\Export"}},
        PrefixCase{.path = "\\\\?\\UNC\\Server\\Share\\Export",
                   .style = kWindows,
                   .calls = {"exists \\\\?\\UNC\\Server\\Share\\Export",
                             "create \\\\?\\UNC\\Server\\Share\\Export"}},
        PrefixCase{.path = "\\Export", .style = kWindows, .calls = {"exists \\Export", "create \\Export"}}));

TEST(CreateFolderPath, StopsAtTheFirstFailureAndKeepsWhatItMade)
{
    RecordingFileSystem fileSystem;
    fileSystem.refuseToCreate = "/a/b";
    EXPECT_THROW(CreateFolderPath(fileSystem, "/a/b/c"), ServiceError);
    // The refused creation is the last entry: "/a/b/c" is not even tested once its parent has
    // failed.
    EXPECT_EQ(fileSystem.calls,
              (std::vector<std::string>{"exists /a", "create /a", "exists /a/b", "create /a/b"}));
    // There is no rollback, so a level made before the failure stays.
    EXPECT_EQ(fileSystem.folders.count("/a"), 1U);
}

TEST(CreateFolderPath, RefusesAnEmptyPathBeforeTouchingTheFileSystem)
{
    RecordingFileSystem fileSystem;
    EXPECT_THROW(CreateFolderPath(fileSystem, ""), ServiceError);
    EXPECT_TRUE(fileSystem.calls.empty());
}

TEST(CreateFolderPath, RefusesMoreLevelsThanItCanCount)
{
    // Counts instead of recording: the prefixes of such a path add up to a gigabyte of text.
    struct CountingFileSystem : RecordingFileSystem
    {
        std::size_t tests = 0;
        // Answering true for every prefix means nothing is ever created, so the count of tests is
        // the whole traffic.
        bool FolderExists(const std::string&) override { return ++tests, true; }
    } fileSystem;
    // Gives count separators and count + 1 levels in 2 * count + 1 characters. For 32767 the
    // prefixes are 1, 3, 5 and so on up to 65535 characters long, together 32768 * 32768 =
    // 1073741824.
    const auto levels = [](std::size_t count) {
        std::string path = "x";
        for (std::size_t i = 0; i < count; ++i)
            path += "/x";
        return path;
    };
    EXPECT_THROW(CreateFolderPath(fileSystem, levels(32768)), ServiceError);
    // The path is refused as a whole before its first level is looked at. The exact count below
    // relies on this too, as it uses the same object.
    EXPECT_EQ(fileSystem.tests, 0U);
    CreateFolderPath(fileSystem, levels(32767));
    EXPECT_EQ(fileSystem.tests, 32768U); // the relative first level, then one per separator
}

TEST(CreateFolderPath, CreatesARelativePathBelowTheWorkingFolder)
{
    TempFolder root;
    LocalFileSystem fileSystem;
    // The working folder belongs to the whole process, so it is remembered here and put back
    // before the checks, which use the absolute path of root.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(root.path());
    CreateFolderPath(fileSystem, "out");
    CreateFolderPath(fileSystem, "out2/sub");
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::is_directory(root.path() / "out"));
    EXPECT_TRUE(std::filesystem::is_directory(root.path() / "out2" / "sub"));
}

TEST(CreateFolderPath, CreatesNestedFoldersOnDisk)
{
    TempFolder root;
    LocalFileSystem fileSystem;
    // The closing separator makes the whole path one more prefix, naming the folder just created;
    // it must count as existing, or it would be created twice.
    const auto path = root.pathOf("new/deeper/deepest/");
    CreateFolderPath(fileSystem, path);
    EXPECT_TRUE(std::filesystem::is_directory(root.path() / "new" / "deeper" / "deepest"));
    CreateFolderPath(fileSystem, path); // everything exists now: nothing to do, nothing fails
}

// A file does not count as a folder, so "made/blocker" is taken for missing and its creation is
// what fails, with the system's own reason.
TEST(CreateFolderPath, AFileInTheWayFailsWithItsPathAndKeepsEarlierLevels)
{
    TempFolder root;
    LocalFileSystem fileSystem;
    std::filesystem::create_directory(root.path() / "made");
    test::writeFile(root.path() / "made" / "blocker", "not a folder");
    try {
        CreateFolderPath(fileSystem, root.pathOf("made/blocker/inner"));
        // Returns from the test without throwing, so the handler below does not catch it.
        FAIL() << "expected a failure";
    } catch (const ServiceError& failure) {
        const std::string message = failure.what();
        // The message must name the level that failed, not the longer path that was asked for.
        EXPECT_NE(message.find(text::quoted(root.pathOf("made/blocker"))), std::string::npos) << message;
        EXPECT_NE(message.find(kFileInTheWay), std::string::npos) << message;
    }
    EXPECT_TRUE(std::filesystem::is_directory(root.path() / "made"));
    EXPECT_EQ(test::readFile(root.path() / "made" / "blocker"), "not a folder");
}

#ifdef _WIN32
TEST(CreateFolderPath, TakesBothSeparatorsAndTheLongPathPrefixOnDisk)
{
    TempFolder root;
    LocalFileSystem fileSystem;
    // Each separator ends a level whichever kind it is, so this makes four nested folders.
    CreateFolderPath(fileSystem, root.pathOf("mixed/a\\b/c\\"));
    EXPECT_TRUE(std::filesystem::is_directory(root.path() / "mixed" / "a" / "b" / "c"));
    // "\\?\C:\" is a root like "C:\": the levels below it are created, the prefix is not touched.
    CreateFolderPath(fileSystem, "\\\\?\\" + root.pathOf("long\\prefix"));
    // Looked up without the prefix, which shows that the prefixed path led to the same place on
    // disk.
    EXPECT_TRUE(std::filesystem::is_directory(root.path() / "long" / "prefix"));
}
#endif

} // namespace
} // namespace tarnwick
