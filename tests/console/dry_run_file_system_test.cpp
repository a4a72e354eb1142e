#include "console/console_window.h"
#include "console/dry_run_file_system.h"
#include "conversion/conversion_run.h"
#include "conversion/local_file_system.h"
#include "conversion/text.h"
#include "tests/support/collection_text.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace tarnwick::console {
namespace {

namespace fs = std::filesystem;
using test::collectionOf;
using test::discOf;
using test::kIdA;
using test::kIdB;
using test::TempFolder;
using test::titleOf;
using test::writeFile;

// A window that answers the create question Yes and keeps the counts of "Finished!".
class CountingWindow final : public WindowServices
{
public:
    CountingWindow(std::string collection, std::string folder)
        : collection_(std::move(collection)), folder_(std::move(folder))
    {}

    std::string GetText(TextBox box) override
    {
        return box == TextBox::textExportFolder ? folder_ : collection_;
    }
    void SetText(TextBox box, const std::string& text) override
    {
        (box == TextBox::textExportFolder ? folder_ : collection_) = text;
    }
    void SetCaption(const std::string&) override {}
    MessageAnswer ShowMessage(const Message& message) override
    {
        if (message.id == MessageId::Finished)
            counts = summaryJson(message.summary) + " numbered first: " + message.summary.firstNumberedName;
        else if (message.id != MessageId::CreateExportFolder)
            ADD_FAILURE() << message.prompt << "\n" << message.detail;
        return message.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
    bool ProcessPendingEvents() override { return true; }

    std::string counts;

private:
    std::string collection_;
    std::string folder_;
};

// Every entry below a folder with its bytes ("/" for a folder), to see that a dry run changes nothing.
std::map<std::string, std::string> treeOf(const fs::path& folder)
{
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto name = text::fromPath(fs::relative(entry.path(), folder));
        tree[name] = entry.is_directory() ? "/" : test::readFile(entry.path());
    }
    return tree;
}

struct DryRunCase
{
    const char* name;
    std::string titles;
    // What the folder holds before the run, file name to bytes; a run of these titles fills in "@".
    std::function<void(const fs::path& folder, const fs::path& collection)> prepare;
    // The export folder below the temporary one; a missing one is created by the real run.
    const char* folder = "out";
};

void PrintTo(const DryRunCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class DryRun : public ::testing::TestWithParam<DryRunCase>
{
protected:
    // The run's counts, and the lines that a dry run printed.
    std::pair<std::string, std::string> convert(bool dryRun)
    {
        CountingWindow window(root.pathOf("c.xml"), root.pathOf(GetParam().folder));
        LocalFileSystem local;
        std::ostringstream lines;
        DryRunFileSystem dry(local, lines);
        EXPECT_EQ(runConversion(window, dryRun ? static_cast<FileSystem&>(dry) : local), RunEnd::Finished);
        return {window.counts, lines.str()};
    }

    TempFolder root;
};

// A dry run says what the run then does: the same counts, one line a file, and not a byte changed.
TEST_P(DryRun, CountsWhatTheRunThenDoesAndChangesNothing)
{
    writeFile(root.path() / "c.xml", collectionOf(GetParam().titles));
    GetParam().prepare(root.path() / "out", root.path() / "c.xml");
    const auto before = treeOf(root.path());

    const auto [dryCounts, lines] = convert(true);
    EXPECT_EQ(treeOf(root.path()), before);
    const auto [counts, unused] = convert(false);
    EXPECT_EQ(dryCounts, counts);

    // One line a file that the run wrote or found up to date, each with its kind.
    std::size_t fileLines = 0;
    std::istringstream read(lines);
    for (std::string line; std::getline(read, line);) {
        if (line.starts_with("new folder "))
            continue;
        ++fileLines;
        EXPECT_TRUE(line.starts_with("new \"") || line.starts_with("updated \"") ||
                    line.starts_with("up to date \""))
            << line;
    }
    const auto countOf = [&](const char* key) {
        const auto at = counts.find(std::string("\"") + key + "\":");
        return std::stoul(counts.substr(counts.find(':', at) + 1));
    };
    EXPECT_EQ(fileLines, countOf("new") + countOf("updated") + countOf("up_to_date")) << lines;
}

void nothing(const fs::path&, const fs::path&)
{}
void emptyFolder(const fs::path& folder, const fs::path&)
{
    fs::create_directory(folder);
}
// What a real run of the collection leaves, then one file changed and one removed.
void earlierRun(const fs::path& folder, const fs::path& collection)
{
    fs::create_directory(folder);
    CountingWindow window(text::fromPath(collection), text::fromPath(folder));
    LocalFileSystem local;
    ASSERT_EQ(runConversion(window, local), RunEnd::Finished);
    writeFile(folder / "Two_1A.dvdid.xml", "older bytes");
    fs::remove(folder / "Three_1A.dvdid.xml");
}

// A folder where a file of the run would go: the run sends the side on to a numbered name.
void folderAtAName(const fs::path& folder, const fs::path&)
{
    fs::create_directories(folder / "One_1A.dvdid.xml");
}

const std::string kThree =
    titleOf("One", discOf(kIdA)) + titleOf("Two", discOf(kIdB)) + titleOf("Three", discOf(kIdA, kIdB));

INSTANTIATE_TEST_SUITE_P(
    Cases, DryRun,
    ::testing::Values(DryRunCase{"IntoAnEmptyFolder", kThree, emptyFolder},
                      DryRunCase{"IntoFoldersToBeCreated", kThree, nothing, "new/deeper"},
                      DryRunCase{"OverAnEarlierRun", kThree, earlierRun},
                      DryRunCase{"AFolderAtAName", kThree, folderAtAName},
                      // The second "Same" repeats the first; the other one needs a numbered name.
                      DryRunCase{"SameNames",
                                 titleOf("Same", discOf(kIdA)) + titleOf("Same", discOf(kIdA)) +
                                     titleOf("Same", discOf(kIdB)) + titleOf("Same", discOf(kIdB)),
                                 emptyFolder},
                      // On Windows one file: the second needs a numbered name there; on Linux two files.
                      DryRunCase{"NamesThatDifferInCase",
                                 titleOf("case", discOf(kIdA)) + titleOf("CASE", discOf(kIdB)), emptyFolder},
                      DryRunCase{"PassedOver", titleOf("Short", discOf("12")), emptyFolder}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(DryRunFolders, AFileWhereAFolderWouldGoFailsAsTheRealCreationWould)
{
    TempFolder root;
    writeFile(root.path() / "plain-file", "x");
    LocalFileSystem local;
    std::ostringstream lines;
    DryRunFileSystem dry(local, lines);
    EXPECT_THROW(dry.CreateFolder(root.pathOf("plain-file")), std::exception);
    dry.CreateFolder(root.pathOf("new"));
    EXPECT_TRUE(dry.FolderExists(root.pathOf("new")));
    EXPECT_TRUE(dry.FolderExists(root.withSeparator() + "new" + text::kFolderSeparator));
    EXPECT_FALSE(fs::exists(root.path() / "new"));
    EXPECT_EQ(lines.str(), "new folder " + text::quoted(root.pathOf("new")) + "\n");
}

} // namespace
} // namespace tarnwick::console
