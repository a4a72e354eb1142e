#include "folder_path.h"
#include "local_file_system.h"
#include "recording_file_system.h"
#include "service_error.h"
#include "temp_folder.h"
#include "text.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::RecordingFileSystem;
using test::TempFolder;

struct PrefixCase
{
    const char* path;
    std::vector<std::string> existing;
    std::vector<std::string> calls;
};

void PrintTo(const PrefixCase& c, std::ostream* out)
{
    *out << c.path;
}

class CreateFolderPathOrder : public ::testing::TestWithParam<PrefixCase>
{};

TEST_P(CreateFolderPathOrder, TestsEveryPrefixInOrderAndCreatesTheMissingOnes)
{
    const auto& c = GetParam();
    RecordingFileSystem fileSystem;
    fileSystem.folders.insert(c.existing.begin(), c.existing.end());
    CreateFolderPath(fileSystem, c.path);
    EXPECT_EQ(fileSystem.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, CreateFolderPathOrder,
    ::testing::Values(
        // The first piece is never tested; every longer prefix is, the created ones included.
        PrefixCase{"/Export/DVD",
                   {},
                   {"exists /Export", "create /Export", "exists /Export/DVD", "create /Export/DVD"}},
        PrefixCase{"/Export/DVD/",
                   {},
                   {"exists /Export", "create /Export", "exists /Export/DVD", "create /Export/DVD",
                    "exists /Export/DVD/"}},
        PrefixCase{"Export", {}, {}},
        PrefixCase{"C:\\Export\\DVD", {}, {}}, // another platform's separator is no separator here
        PrefixCase{"/", {"/"}, {"exists /"}},
        PrefixCase{"/Export//DVD",
                   {"/Export"},
                   {"exists /Export", "exists /Export/", "exists /Export//DVD", "create /Export//DVD"}},
        PrefixCase{"//Server/Share/Export",
                   {"/", "//Server", "//Server/Share"},
                   {"exists /", "exists //Server", "exists //Server/Share", "exists //Server/Share/Export",
                    "create //Server/Share/Export"}},
        PrefixCase{"Export/DVD", {}, {"exists Export/DVD", "create Export/DVD"}},
        PrefixCase{"/a/b", {"/a", "/a/b"}, {"exists /a", "exists /a/b"}},
        PrefixCase{"/My Export /DVD",
                   {"/My Export "},
                   {"exists /My Export ", "exists /My Export /DVD", "create /My Export /DVD"}}));

TEST(CreateFolderPath, StopsAtTheFirstFailureAndKeepsWhatItMade)
{
    RecordingFileSystem fileSystem;
    fileSystem.refuseToCreate = "/a/b";
    EXPECT_THROW(CreateFolderPath(fileSystem, "/a/b/c"), ServiceError);
    EXPECT_EQ(fileSystem.calls,
              (std::vector<std::string>{"exists /a", "create /a", "exists /a/b", "create /a/b"}));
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
        bool FolderExists(const std::string&) override { return ++tests, true; }
    } fileSystem;
    const auto levels = [](std::size_t count) {
        std::string path = "x";
        for (std::size_t i = 0; i < count; ++i)
            path += "/x";
        return path;
    };
    EXPECT_THROW(CreateFolderPath(fileSystem, levels(32768)), ServiceError);
    EXPECT_EQ(fileSystem.tests, 0U);
    CreateFolderPath(fileSystem, levels(32767));
    EXPECT_EQ(fileSystem.tests, 32767U);
}

TEST(CreateFolderPath, CreatesNestedFoldersOnDisk)
{
    TempFolder root;
    LocalFileSystem fileSystem;
    const auto path = root.pathOf("new/deeper/deepest/");
    CreateFolderPath(fileSystem, path);
    EXPECT_TRUE(std::filesystem::is_directory(root.path() / "new" / "deeper" / "deepest"));
    CreateFolderPath(fileSystem, path); // everything exists now: nothing to do, nothing fails
}

TEST(CreateFolderPath, AFileInTheWayFailsWithItsPathAndKeepsEarlierLevels)
{
    TempFolder root;
    LocalFileSystem fileSystem;
    std::filesystem::create_directory(root.path() / "made");
    test::writeFile(root.path() / "made" / "blocker", "not a folder");
    try {
        CreateFolderPath(fileSystem, root.pathOf("made/blocker/inner"));
        FAIL() << "expected a failure";
    } catch (const ServiceError& failure) {
        const std::string message = failure.what();
        EXPECT_NE(message.find(text::quoted(root.pathOf("made/blocker"))), std::string::npos) << message;
        EXPECT_NE(message.find("File exists"), std::string::npos) << message;
    }
    EXPECT_TRUE(std::filesystem::is_directory(root.path() / "made"));
    EXPECT_EQ(test::readFile(root.path() / "made" / "blocker"), "not a folder");
}

} // namespace
} // namespace tarnwick
