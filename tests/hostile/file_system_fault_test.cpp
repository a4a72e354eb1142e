// Linux only: the faults need setrlimit and fork.
//
// File-system faults produced for real on the local disk. The tests may run as root, for whom
// permissions stop nothing, so the faults come from things in the way, names the system refuses,
// and a file size limit in a child process that stands for a full disk.

#include "conversion/disc_id_file.h"
#include "conversion/messages.h"
#include "tests/support/child_process.h"
#include "tests/support/conversion_fixture.h"

#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarnwick::test {
namespace {

using HostileRun = test::ConversionFixture;

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

struct FolderFault
{
    const char* what;
    std::string exportFolder; // below the temporary folder
    std::string failingLevel; // below the temporary folder
    const char* reason;
    const char* createdBefore = nullptr; // a level that the run created before the failing one
};

void PrintTo(const FolderFault& fault, std::ostream* out)
{
    *out << fault.what;
}

class ExportFolderFault : public HostileRun, public ::testing::WithParamInterface<FolderFault>
{
protected:
    void SetUp() override
    {
        HostileRun::SetUp();
        writeFile(root.path() / "plain", "a file, not a folder");
        writeCollectionFile(collectionOf(titleOf("T", discOf(kIdA))));
    }
};

// Creating the export folder fails at one level: the message names that level and the reason, the
// levels created before it stay, the thing in the way is untouched and nothing is written.
TEST_P(ExportFolderFault, EndsTheRunAtTheLevelThatCannotBeCreated)
{
    window.exportFolder = root.pathOf(GetParam().exportFolder);
    window.answers = {MessageAnswer::Yes};
    EXPECT_EQ(run(), RunEnd::Failed);
    EXPECT_EQ(window.messages,
              (Texts{messages::kCreateExportFolder, "Could not create folder " +
                                                        text::quoted(root.pathOf(GetParam().failingLevel)) +
                                                        ": " + GetParam().reason}));
    EXPECT_EQ(window.exportFolder, root.pathOf(GetParam().exportFolder))
        << "no separator is added after a failure";
    EXPECT_EQ(readFile(root.path() / "plain"), "a file, not a folder");
    EXPECT_EQ(exported(), "");
    if (GetParam().createdBefore != nullptr) {
        EXPECT_TRUE(fs::is_directory(root.path() / GetParam().createdBefore));
    }
}

const std::string kLongName(300, 'n');

INSTANTIATE_TEST_SUITE_P(
    FileSystemFaults, ExportFolderFault,
    ::testing::Values(FolderFault{"LiesBelowARegularFile", "plain/sub", "plain", "File exists"},
                      FolderFault{"FileInTheWayAfterACreatedLevel", "made/../plain/deeper", "made/../plain",
                                  "File exists", "made"},
                      FolderFault{"NameTooLongAfterACreatedLevel", "made/" + kLongName + "/deeper",
                                  "made/" + kLongName, "File name too long", "made"}),
    [](const auto& testCase) { return std::string(testCase.param.what); });

// The runs that write files go both ways a file reaches its name: an unnamed file named through
// /proc/self/fd, and named temporary files, as on a system without /proc.
enum class Route
{
    UnnamedFiles,
    NamedFiles,
};

void PrintTo(Route route, std::ostream* out)
{
    *out << (route == Route::UnnamedFiles ? "unnamed files" : "named files");
}

class HostileSave : public HostileRun, public ::testing::WithParamInterface<Route>
{
protected:
    RunEnd run() { return runConversion(window, routed); }

    LocalFileSystem routed =
        GetParam() == Route::UnnamedFiles ? LocalFileSystem() : LocalFileSystem("/nonexistent/self/fd");
};

INSTANTIATE_TEST_SUITE_P(Routes, HostileSave, ::testing::Values(Route::UnnamedFiles, Route::NamedFiles),
                         [](const auto& testCase) {
                             return testCase.param == Route::UnnamedFiles ? "UnnamedFiles" : "NamedFiles";
                         });

// An export path that names a file says so at once: no question whose Yes could only fail, the file
// untouched, the box as typed.
TEST_F(HostileRun, ARegularFileAsExportFolderIsRefusedWithoutTheQuestion)
{
    writeFile(root.path() / "plain", "a file, not a folder");
    writeCollectionFile(collectionOf(titleOf("T", discOf(kIdA))));
    for (const char* typed : {"plain", "plain/"}) {
        window.messages.clear();
        window.details.clear();
        window.exportFolder = root.pathOf(typed);
        window.answers = {MessageAnswer::Yes};
        EXPECT_EQ(run(), RunEnd::Refused) << typed;
        EXPECT_EQ(window.messages, Texts{messages::kEnterExportPath}) << typed;
        EXPECT_EQ(window.details, Texts{text::quoted(root.pathOf(typed)) + ": a file, not a folder"})
            << typed;
        EXPECT_EQ(window.exportFolder, root.pathOf(typed));
        EXPECT_EQ(readFile(root.path() / "plain"), "a file, not a folder");
    }
}

// A disk that fills up half way through a disc-ID file, with and without an older file of that name:
// the run fails with one message that names the file and the reason, the files written before stay,
// an older file is intact and no partial or temporary file remains.
TEST_P(HostileSave, ADiskThatFillsUpHalfWayThroughAFileLeavesNoPartialFile)
{
    const std::string bigTitle(200, 'B');
    const auto bigFile = bigTitle + "_1A.dvdid.xml";
    const auto smallDocument = discIdDocument("Small", formatDiscId(kIdA));
    const auto bigDocument = discIdDocument(bigTitle, formatDiscId(kIdA));
    // Room for the first file, and for part of the second.
    const ChildLimits limits{.fileSize = smallDocument.size() + 20};
    ASSERT_LT(*limits.fileSize, bigDocument.size());
    writeCollectionFile(collectionOf(titleOf("Small", discOf(kIdA)) + titleOf(bigTitle, discOf(kIdA)) +
                                     titleOf("Never", discOf(kIdA))));

    for (const bool olderFile : {true, false}) {
        SCOPED_TRACE(olderFile ? "older file present" : "no older file");
        startAfresh();
        if (olderFile)
            writeFile(exportFolder / bigFile, "older content");

        const auto shown = outputOfChild(
            [&] {
                const auto end = run();
                std::string report = end == RunEnd::Failed ? "failed" : "did not fail";
                for (const auto& message : window.messages)
                    report += "\n" + message;
                return report;
            },
            limits);

        EXPECT_EQ(shown, "failed\nCould not write " + text::quoted(exportPath(bigFile)) + ": File too large");
        EXPECT_EQ(readFile(exportFolder / "Small_1A.dvdid.xml"), smallDocument);
        if (olderFile) {
            EXPECT_EQ(exported(), bigFile + "\nSmall_1A.dvdid.xml");
            EXPECT_EQ(readFile(exportFolder / bigFile), "older content");
        } else {
            EXPECT_EQ(exported(), "Small_1A.dvdid.xml");
        }
    }
}

// A folder where a disc-ID file belongs is no file to replace, and a run goes on without it: the side
// takes the next numbered name that is free (here past a second planted folder), the folders and what
// they hold stay, and "Finished!" says which names were taken by what.
TEST_P(HostileSave, AFolderInThePlaceOfADiscIdFileSendsTheSideToTheNextNumberedName)
{
    writeCollectionFile(collectionOf(titleOf("First", discOf(kIdA)) + titleOf("Taken", discOf(kIdA, kIdB))));
    for (const auto* name : {"Taken_1A.dvdid.xml", "Taken_1A (2).dvdid.xml"}) {
        fs::create_directory(exportFolder / name);
        writeFile(exportFolder / name / "keep.txt", "kept");
    }
    EXPECT_EQ(run(), RunEnd::Finished);
    ASSERT_EQ(window.details.size(), 1U);
    EXPECT_EQ(
        window.details[0],
        "3 disc-ID files are in " + text::quoted(exportPath("")) +
            ": 3 new, 0 updated, 0 already up to date.\n"
            "1 disc side has a numbered name because its own name is taken by what Tarnwick may not replace: "
            "\"Taken_1A (2).dvdid.xml\" by a folder, \"Taken_1A.dvdid.xml\" by a folder.");
    EXPECT_EQ(exported(), "First_1A.dvdid.xml\nTaken_1A (2).dvdid.xml\nTaken_1A (3).dvdid.xml\n"
                          "Taken_1A.dvdid.xml\nTaken_1B.dvdid.xml");
    EXPECT_EQ(readFile(exportFolder / "Taken_1A (3).dvdid.xml"), discIdDocument("Taken", formatDiscId(kIdA)));
    EXPECT_EQ(readFile(exportFolder / "Taken_1B.dvdid.xml"), discIdDocument("Taken", formatDiscId(kIdB)));
    for (const auto* name : {"Taken_1A.dvdid.xml", "Taken_1A (2).dvdid.xml"}) {
        EXPECT_EQ(listFolder(exportFolder / name), "keep.txt");
        EXPECT_EQ(readFile(exportFolder / name / "keep.txt"), "kept");
    }
}

// In a folder with the sticky bit (such as /tmp), another user's file under a disc-ID file's name cannot
// be replaced by this user: the side takes the next numbered name, the other file stays as it was, and
// "Finished!" says so. Run as an unprivileged user in a child; root owns the planted file.
TEST_P(HostileSave, AnotherUsersFileInAStickyFolderSendsTheSideToTheNextNumberedName)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another user's file needs root";
    constexpr uid_t kNobody = 65534;
    writeCollectionFile(collectionOf(titleOf("Theirs", discOf(kIdA, kIdB))));
    fs::permissions(exportFolder, fs::perms(01777));
    writeFile(exportFolder / "Theirs_1A.dvdid.xml", "planted");
    ASSERT_EQ(::chmod((exportFolder / "Theirs_1A.dvdid.xml").c_str(), 0666), 0);
    const auto output = outputOfChild([&] {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            return std::string("cannot drop privileges");
        const auto end = run();
        return std::string(end == RunEnd::Finished ? "finished" : "did not finish") + "\n" +
               (window.details.empty() ? std::string() : window.details.back()) + "\n" +
               (window.messages.empty() ? std::string() : window.messages.back());
    });
    EXPECT_EQ(output,
              "finished\n2 disc-ID files are in " + text::quoted(exportPath("")) +
                  ": 2 new, 0 updated, 0 already up to date.\n1 disc side has a numbered name because "
                  "its own name is taken by what Tarnwick may not replace: \"Theirs_1A.dvdid.xml\" by "
                  "another user's file.\n" +
                  messages::kFinished);
    EXPECT_EQ(readFile(exportFolder / "Theirs_1A.dvdid.xml"), "planted");
    EXPECT_EQ(readFile(exportFolder / "Theirs_1A (2).dvdid.xml"),
              discIdDocument("Theirs", formatDiscId(kIdA)));
    EXPECT_EQ(exported(), "Theirs_1A (2).dvdid.xml\nTheirs_1A.dvdid.xml\nTheirs_1B.dvdid.xml");
}

// A symbolic link in the place of a disc-ID file is replaced by the file itself; what it points to
// outside the export folder is never written, created or removed.
TEST_P(HostileSave, ASymbolicLinkInThePlaceOfADiscIdFileIsReplacedNotFollowed)
{
    const auto outside = root.path() / "outside";
    fs::create_directory(outside);
    writeFile(outside / "precious.txt", "precious");
    fs::create_symlink(outside / "precious.txt", exportFolder / "ToFile_1A.dvdid.xml");
    fs::create_symlink(outside / "missing.txt", exportFolder / "Dangling_1A.dvdid.xml");
    fs::create_symlink(outside, exportFolder / "ToFolder_1A.dvdid.xml");
    writeCollectionFile(collectionOf(titleOf("ToFile", discOf(kIdA)) + titleOf("Dangling", discOf(kIdA)) +
                                     titleOf("ToFolder", discOf(kIdA))));

    EXPECT_EQ(run(), RunEnd::Finished);
    for (const char* title : {"ToFile", "Dangling", "ToFolder"}) {
        SCOPED_TRACE(title);
        const auto file = exportFolder / (std::string(title) + "_1A.dvdid.xml");
        EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::regular);
        EXPECT_EQ(readFile(file), discIdDocument(title, formatDiscId(kIdA)));
    }
    EXPECT_EQ(listFolder(outside), "precious.txt");
    EXPECT_EQ(readFile(outside / "precious.txt"), "precious");
}

// A named pipe where a disc-ID file belongs (mkfifo out/Alpha_1A.dvdid.xml) is replaced like a link, never
// opened: opening it for reading would block the run for ever. The run goes in a child that an alarm
// ends, so that a hang fails the test.
TEST_P(HostileSave, ANamedPipeInThePlaceOfADiscIdFileIsReplacedNotRead)
{
    writeCollectionFile(collectionOf(titleOf("Alpha", discOf(kIdA)) + titleOf("Beta", discOf(kIdA))));
    ASSERT_EQ(::mkfifo((exportFolder / "Alpha_1A.dvdid.xml").c_str(), 0644), 0);
    const auto shown = outputOfChild([&] {
        ::alarm(20);
        return std::string(run() == RunEnd::Finished ? "finished" : "did not finish");
    });
    EXPECT_EQ(shown, "finished");
    ASSERT_EQ(fs::symlink_status(exportFolder / "Alpha_1A.dvdid.xml").type(), fs::file_type::regular);
    EXPECT_EQ(readFile(exportFolder / "Alpha_1A.dvdid.xml"), discIdDocument("Alpha", formatDiscId(kIdA)));
    EXPECT_EQ(exported(), "Alpha_1A.dvdid.xml\nBeta_1A.dvdid.xml");
}

// The export folder replaced by a link to another folder during the run: at the event point before the
// collection is read (the folder is settled and opened before the parse) and at the one after the first
// title. Every file still goes to the folder that the run settled, none to the other one.
TEST_P(HostileSave, AnExportFolderSwappedForALinkDuringTheRunKeepsEveryFile)
{
    std::string titles;
    for (int i = 0; i < 20; ++i)
        titles += titleOf("T" + std::to_string(i), discOf(kIdA, kIdB));
    writeCollectionFile(collectionOf(titles));
    const auto moved = root.path() / "moved";
    const auto other = root.path() / "other";
    for (const std::size_t eventPoint : {0U, 1U}) {
        SCOPED_TRACE(eventPoint == 0 ? "before the parse" : "after the first title");
        startAfresh();
        fs::remove_all(moved);
        fs::remove_all(other);
        fs::create_directory(other);
        window.atEventPoint.resize(3);
        window.atEventPoint[eventPoint] = [&] {
            fs::rename(exportFolder, moved);
            fs::create_directory_symlink(other, exportFolder);
        };
        EXPECT_EQ(run(), RunEnd::Finished);
        EXPECT_TRUE(fs::is_empty(other));
        EXPECT_EQ(std::distance(fs::directory_iterator(moved), fs::directory_iterator()), 40);
        EXPECT_EQ(readFile(moved / "T19_1B.dvdid.xml"), discIdDocument("T19", formatDiscId(kIdB)));
        fs::remove(exportFolder);
    }
}

// A title with terminal controls (CSI U+009B, OSC U+009D) and line breaks whose save fails (a full
// disk, made real by a file size limit in a child): the message shows them escaped, so that neither a
// terminal nor a message box acts on them or shows a forged line.
TEST_F(HostileRun, ControlCharactersOfATitleShowEscapedInAFailureMessage)
{
    writeCollectionFile(
        collectionOf(titleOf("Alpha&#x9B;2J&#x9D;0;owned&#10;Finished!&#10;Omega", discOf(kIdA))));
    const auto shown = outputOfChild(
        [&] {
            const auto end = run();
            return std::string(end == RunEnd::Failed ? "failed" : "did not fail") + "\n" +
                   (window.messages.empty() ? std::string() : window.messages[0]);
        },
        {.fileSize = 0});
    EXPECT_EQ(shown, "failed\nCould not write \"" + exportPath("") +
                         "Alpha\\u009B2J\\u009D0;owned\\nFinished!\\nOmega_1A.dvdid.xml\": File too large");
}

// "~/out" with HOME unset: the run says that "~" needs a home folder, and no folder named "~" appears in
// the working folder. In a child, which may change its environment and working folder.
TEST_F(HostileRun, AHomeFolderPathWithoutHomeEndsTheRunWithAReason)
{
    writeCollectionFile(collectionOf(titleOf("T", discOf(kIdA))));
    window.exportFolder = "~/out";
    window.answers = {MessageAnswer::Yes};
    const auto shown = outputOfChild([&] {
        ::unsetenv("HOME");
        if (::chdir(root.path().c_str()) != 0)
            return std::string("cannot change the working folder");
        std::string report = run() == RunEnd::Failed ? "failed" : "did not fail";
        for (const auto& message : window.messages)
            report += "\n" + message;
        return report;
    });
    EXPECT_EQ(shown, "failed\nThe path \"~/out\" starts with \"~\", which stands for the home folder, but no "
                     "home folder is set (HOME is empty or not set)");
    EXPECT_FALSE(fs::exists(fs::symlink_status(root.path() / "~")));
}

// The local file system with one change: right after it has found the collection to be a regular file, a
// named pipe takes its place, as a race between the check and the opening would have it.
class PipeAfterTheCheck final : public FileSystem
{
public:
    explicit PipeAfterTheCheck(fs::path collection) : collection_(std::move(collection)) {}

    bool FolderExists(const std::string& path) override { return local_.FolderExists(path); }
    bool FileExists(const std::string& path) override
    {
        const bool exists = local_.FileExists(path);
        fs::remove(collection_);
        if (::mkfifo(collection_.c_str(), 0644) != 0)
            ADD_FAILURE() << "cannot make a named pipe";
        return exists;
    }
    bool EntryExists(const std::string& path) override { return local_.EntryExists(path); }
    void CreateFolder(const std::string& path) override { local_.CreateFolder(path); }
    std::unique_ptr<ExportFolder> OpenExportFolder(const std::string& path) override
    {
        return local_.OpenExportFolder(path);
    }

private:
    fs::path collection_;
    LocalFileSystem local_;
};

// A collection path swapped for a named pipe after its check: the file is opened without waiting for a
// writer and refused as what it is, with a message. The run goes in a child that an alarm ends.
TEST_F(HostileRun, ACollectionSwappedForANamedPipeAfterItsCheckIsRefused)
{
    writeCollectionFile(collectionOf(titleOf("T", discOf(kIdA))));
    PipeAfterTheCheck swapping(root.path() / "collection.xml");
    const auto shown = outputOfChild([&] {
        ::alarm(20);
        const auto end = runConversion(window, swapping);
        std::string report = end == RunEnd::Refused ? "refused" : "not refused";
        for (std::size_t i = 0; i < window.messages.size(); ++i)
            report += "\n" + window.messages[i] + " " + window.details[i];
        return report;
    });
    EXPECT_EQ(shown, std::string("refused\n") + messages::kInvalidCollection + " " +
                         text::quoted(root.pathOf("collection.xml")) +
                         ": cannot open the file: a named pipe, not a regular file");
    EXPECT_EQ(exported(), "");
}

} // namespace
} // namespace tarnwick::test
