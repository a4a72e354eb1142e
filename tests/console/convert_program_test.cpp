// Linux only (fork and exec, setrlimit); on Windows windows_end_to_end.sh runs the converter.
#include "conversion/conversion_run.h"
#include "conversion/local_file_system.h"
#include "conversion/text.h"
#include "tests/console/program_runner.h"
#include "tests/support/scripted_window.h"
#include "tests/support/temp_folder.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test::ChildLimits;
using test::listFolder;
using test::ProgramRun;
using test::readFile;
using test::runProgram;
using test::samplePath;
using test::ScriptedWindow;
using test::TempFolder;
using test::writeFile;

// Both macros must be defined when this is compiled. execv does not search PATH, so they must hold
// paths, not bare program names.
const std::string kConvert = TARNWICK_CONVERT_PROGRAM;
const std::string kGenerate = TARNWICK_GENERATE_PROGRAM;

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Every file of a folder with its bytes, so that two conversions can be compared whole.
std::map<std::string, std::string> folderContents(const fs::path& folder)
{
    // Sorted by name, so the order in which the folder is read, which is unspecified, cannot
    // affect a comparison.
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder))
        contents[text::fromPath(entry.path().filename())] = readFile(entry.path());
    return contents;
}

class ConvertProgram : public ::testing::Test
{
protected:
    ProgramRun convert(const std::vector<std::string>& arguments) { return runProgram(kConvert, arguments); }

    struct WindowRun
    {
        std::map<std::string, std::string> contents;
        // The detail of its "Finished!", with the folder named as the converter names `comparedFolder`.
        std::string detail;
    };

    // What the window program's run writes and says for this collection, for comparison.
    WindowRun windowRun(const std::string& collection, const std::string& comparedFolder)
    {
        const auto folder = root.path() / "window-run";
        // A test may call this in a loop, so the folder is emptied first: files from one sample
        // would otherwise count as written for the next.
        fs::remove_all(folder);
        fs::create_directory(folder);
        ScriptedWindow window;
        window.profilerXml = collection;
        window.exportFolder = text::fromPath(folder);
        LocalFileSystem fileSystem;
        EXPECT_EQ(runConversion(window, fileSystem), RunEnd::Finished);
        auto detail = window.details.back();
        // The two runs write to different folders, so their summaries can match only once the
        // folder's name is exchanged. The quotes belong to the searched text, so a longer path
        // that merely begins with this one is not taken for it.
        const auto named = text::quoted(window.exportFolder);
        if (const auto at = detail.find(named); at != std::string::npos)
            detail.replace(at, named.size(), text::quoted(comparedFolder + "/"));
        return {folderContents(folder), detail};
    }

    // "Finished!" alone on standard output; the summary that the window shows under it on standard
    // error, each line behind the program's name (and no progress: standard error is no terminal here).
    void expectFinished(const ProgramRun& run, const std::string& summary)
    {
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, "Finished!\n");
        std::string expected;
        std::size_t start = 0;
        for (auto end = summary.find('\n'); start <= summary.size(); end = summary.find('\n', start)) {
            expected += "tarnwick-convert: " + summary.substr(start, end - start) + "\n";
            start = end == std::string::npos ? summary.size() + 1 : end + 1;
        }
        EXPECT_EQ(run.err, expected);
    }

    TempFolder root;
};

TEST_F(ConvertProgram, WritesWhatTheWindowRunWritesForTheSamples)
{
    for (const auto* sample : {"collection-4-titles.xml", "collection-32-titles.xml"}) {
        const auto path = samplePath(sample);
        if (path.empty())
            GTEST_SKIP() << "sample exports not found";
        SCOPED_TRACE(sample);
        const auto out = root.path() / (std::string("out-") + sample);
        fs::create_directory(out);
        const auto window = windowRun(text::fromPath(path), text::fromPath(out));
        expectFinished(convert({text::fromPath(path), text::fromPath(out)}), window.detail);
        const auto written = folderContents(out);
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(written, window.contents);
        // Both say the same counts: the first line names the folder and the files in it.
        EXPECT_TRUE(window.detail.starts_with(std::to_string(written.size()) + " disc-ID files are in " +
                                              text::quoted(text::fromPath(out) + "/") + ": "))
            << window.detail;
    }
}

struct GeneratedCase
{
    const char* encoding;
    std::size_t titles;
};

// GoogleTest finds this by argument-dependent lookup and names the parameter with it in its
// output; otherwise it would print the bytes of the struct.
void PrintTo(const GeneratedCase& testCase, std::ostream* out)
{
    *out << testCase.encoding;
}

class ConvertGeneratedExport : public ConvertProgram, public ::testing::WithParamInterface<GeneratedCase>
{};

TEST_P(ConvertGeneratedExport, WritesOneFilePerIdentifiedSideAsTheWindowRunDoes)
{
    const auto collection = root.pathOf("generated.xml");
    const auto generated = runProgram(
        kGenerate, {std::to_string(GetParam().titles), collection, "--encoding", GetParam().encoding});
    ASSERT_EQ(generated.exitStatus, 0) << generated.err;
    const auto count = generated.out.find("disc-id-sides=");
    // Without this stop, npos plus the 14 characters of the label would wrap round to 13, and the
    // number would be read from an unrelated place.
    ASSERT_NE(count, std::string::npos) << generated.out;
    // stoul stops at the first character that is no digit, so more text may follow the number. The
    // count comes from the generator and not from a conversion, so it also shows a side that both
    // runs missed.
    const auto expectedFiles = std::stoul(generated.out.substr(count + std::strlen("disc-id-sides=")));

    // The folder is missing and two levels deep: --create-folder makes both.
    const auto out = text::fromPath(root.path() / "new" / "export");
    const auto window = windowRun(collection, out);
    expectFinished(convert({collection, out, "--create-folder"}), window.detail);
    const auto written = folderContents(out);
    EXPECT_EQ(written.size(), expectedFiles);
    EXPECT_EQ(written, window.contents);
}

// The case with 0 titles checks that a run with nothing to convert still finishes and creates its
// folder: folderContents throws when the folder does not exist.
INSTANTIATE_TEST_SUITE_P(Encodings, ConvertGeneratedExport,
                         ::testing::Values(GeneratedCase{"windows-1252", 150}, GeneratedCase{"utf-8", 150},
                                           GeneratedCase{"utf-8", 0}),
                         [](const auto& testCase) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the encoding's hyphen has to go, and the names must
                             // differ. The title count keeps the two utf-8 cases apart:
                             // Utf8150Titles and Utf80Titles.
                             return std::string(testCase.param.encoding[0] == 'w' ? "Windows1252" : "Utf8") +
                                    std::to_string(testCase.param.titles) + "Titles";
                         });

TEST_F(ConvertProgram, AMissingFolderIsAnErrorWithoutTheFlag)
{
    // The collection file is there, so the missing folder is what the converter has to complain
    // about.
    writeFile(root.path() / "c.xml", "<Collection/>");
    const auto missing = root.pathOf("missing");
    const auto run = convert({root.pathOf("c.xml"), missing});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(contains(run.err, text::quoted(missing))) << run.err;
    EXPECT_FALSE(fs::exists(missing));
}

// The converter takes its paths as the window does: a relative folder is named with its whole path in
// the message and in the detail of "Finished!", a line break after a path is dropped and one inside it
// is refused.
TEST_F(ConvertProgram, PathsAreTakenAsTheWindowTakesThem)
{
    writeFile(root.path() / "c.xml",
              "<Collection><DVD><Title>T</Title><Discs><Disc><DiscIDSideA>3482D75624A7364D</DiscIDSideA>"
              "</Disc></Discs></DVD></Collection>");
    const auto previous = fs::current_path();
    fs::current_path(root.path());
    const auto missing = convert({"c.xml", "out"});
    const auto created = convert({"c.xml\n", "out", "--create-folder"});
    const auto broken = convert({"c.xml", "out\nx", "--create-folder"});
    fs::current_path(previous);

    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_TRUE(contains(missing.err, text::quoted(root.pathOf("out")) + ": no such folder")) << missing.err;
    EXPECT_EQ(created.exitStatus, 0) << created.err;
    EXPECT_EQ(created.out, "Finished!\n");
    EXPECT_TRUE(contains(created.err, finishedDetail(root.pathOf("out") + "/", {.created = 1})))
        << created.err;
    EXPECT_EQ(broken.exitStatus, 1);
    EXPECT_TRUE(contains(broken.err, "\"out\\nx\": a path cannot hold a line break")) << broken.err;
    EXPECT_EQ(listFolder(root.path()), "c.xml\nout");
}

struct StopCase
{
    const char* name;
    // Arguments, with "@" standing for the temporary folder and a trailing separator.
    std::vector<std::string> arguments;
    int exitStatus;
    std::vector<std::string> errorParts;
    // A file size limit of 0 stands for a full disk.
    ChildLimits limits{};
};

void PrintTo(const StopCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class ConvertProgramStops : public ConvertProgram, public ::testing::WithParamInterface<StopCase>
{
protected:
    void SetUp() override
    {
        writeFile(root.path() / "broken.xml", "<Collection><DVD></Collection>");
        writeFile(root.path() / "c.xml", "<Collection><DVD><Title>A</Title><Discs><Disc><DiscIDSideA>"
                                         "3482D75624A7364D</DiscIDSideA></Disc></Discs></DVD></Collection>");
        writeFile(root.path() / "plain-file", "");
        fs::create_directory(root.path() / "out");
    }
};

TEST_P(ConvertProgramStops, WithItsExitStatusAndAMessageOnStandardError)
{
    std::vector<std::string> arguments;
    for (auto argument : GetParam().arguments) {
        if (argument.starts_with("@"))
            argument = root.withSeparator() + argument.substr(1);
        arguments.push_back(argument);
    }
    const auto run = runProgram(kConvert, arguments, GetParam().limits);
    EXPECT_EQ(run.exitStatus, GetParam().exitStatus) << run.err;
    EXPECT_EQ(run.out, "");
    for (auto part : GetParam().errorParts) {
        if (part.starts_with("@"))
            part = text::quoted(root.withSeparator() + part.substr(1));
        EXPECT_TRUE(contains(run.err, part)) << "missing '" << part << "' in:\n" << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertProgramStops,
    ::testing::Values(
        StopCase{"EmptyExportPath", {"@c.xml", ""}, 1, {"tarnwick-convert: no export folder given"}},
        StopCase{"NoCollectionFile",
                 {"@absent.xml", "@out"},
                 1,
                 {"tarnwick-convert: ", "@absent.xml", ": no such file"}},
        StopCase{"CollectionIsAFolder", {"@out", "@out"}, 1, {"@out", ": a folder, not a file"}},
        StopCase{"NotWellFormed",
                 {"@broken.xml", "@out"},
                 1,
                 {"tarnwick-convert: invalid collection file ", "line 1"}},
        StopCase{"WriteFails",
                 {"@c.xml", "@out"},
                 3,
                 {"A_1A.dvdid.xml\": File too large",
                  "\ntarnwick-convert: the run stopped at the title \"A\"", ", 0 of 1 titles converted: "},
                 {.fileSize = 0}},
        StopCase{"FolderCannotBeCreated",
                 {"@c.xml", "@plain-file/out", "--create-folder"},
                 3,
                 {"tarnwick-convert: could not create folder", "@plain-file"}},
        StopCase{"NoArguments", {}, 2, {"tarnwick-convert: expected a collection file"}},
        StopCase{"UnknownOption",
                 {"@c.xml", "@out", "--force"},
                 2,
                 {"\"--force\"", "Try 'tarnwick-convert --help'"}},
        StopCase{"ThreePaths", {"@c.xml", "@out", "extra"}, 2, {"too many arguments"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A collection of many titles whose names come in pairs, so that every second side goes under a
// numbered name: two runs into one folder that mixed their files would show.
std::string collectionOfPairedTitles(int count)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Collection>\n";
    for (int i = 0; i < count; ++i) {
        const auto number = std::to_string(100000 + i);
        xml += "<DVD><Title>Pair " + std::to_string(i / 2) + "</Title><Discs><Disc><DiscIDSideA>A" + number +
               "123456789</DiscIDSideA><DiscIDSideB>B" + number +
               "123456789</DiscIDSideB></Disc></Discs></DVD>\n";
    }
    return xml + "</Collection>\n";
}

// What the program has printed on standard error by the time `part` appears in it, or after 20 s.
std::string errorOutputUntil(const test::StartedProgram& started, const std::string& part)
{
    std::string err;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!contains(err, part) && std::chrono::steady_clock::now() < end) {
        pollfd ready{started.errEnd, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        char buffer[256];
        const auto count = ::read(started.errEnd, buffer, sizeof buffer);
        if (count <= 0)
            break;
        err.append(buffer, static_cast<std::size_t>(count));
    }
    return err;
}

// Two runs of one collection into one folder at once (a scheduled run while the user clicks Go!): one
// waits for the other, so the folder holds what one run alone leaves, every identifier under its name.
TEST_F(ConvertProgram, TwoRunsIntoOneFolderAtOnceKeepEveryIdentifier)
{
    writeFile(root.path() / "c.xml", collectionOfPairedTitles(3000));
    const auto reference = root.path() / "reference";
    ASSERT_EQ(convert({root.pathOf("c.xml"), text::fromPath(reference), "--create-folder"}).exitStatus, 0);
    const auto expected = folderContents(reference);
    ASSERT_EQ(expected.size(), 6000U);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const auto out = root.path() / ("out" + std::to_string(round));
        fs::create_directory(out);
        const auto first = test::startProgram(kConvert, {root.pathOf("c.xml"), text::fromPath(out)});
        const auto second = test::startProgram(kConvert, {root.pathOf("c.xml"), text::fromPath(out)});
        const auto firstRun = test::finishProgram(first);
        const auto secondRun = test::finishProgram(second);
        EXPECT_EQ(firstRun.exitStatus, 0) << firstRun.err;
        EXPECT_EQ(secondRun.exitStatus, 0) << secondRun.err;
        EXPECT_TRUE(folderContents(out) == expected);
    }
}

// While a run of another process holds the folder, the converter waits before it writes anything and
// says so on standard error (no terminal needed); it goes on once the folder is free, and a stop
// request ends the wait with the shell's status.
TEST_F(ConvertProgram, WaitsForAnotherRunIntoTheFolderAndStopsWhenAsked)
{
    writeFile(root.path() / "c.xml", collectionOfPairedTitles(4));
    for (const int stop : {0, SIGINT, SIGTERM}) {
        SCOPED_TRACE(stop);
        const auto out = root.path() / ("out" + std::to_string(stop));
        fs::create_directory(out);
        // What another run holds: the folder itself, locked.
        const int held = ::open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        const auto started = test::startProgram(kConvert, {root.pathOf("c.xml"), text::fromPath(out)});
        const auto waiting = errorOutputUntil(started, "\n");
        EXPECT_EQ(waiting, "tarnwick-convert: waiting for another run into this folder...\n");
        EXPECT_TRUE(fs::is_empty(out));
        if (stop == 0)
            ::close(held);
        const auto run = test::finishProgram(started, stop);
        if (stop != 0)
            ::close(held);
        EXPECT_EQ(run.exitStatus, stop == 0 ? 0 : 128 + stop) << run.err;
        EXPECT_EQ(listFolder(out).empty(), stop != 0) << listFolder(out);
        EXPECT_EQ(run.out, stop == 0 ? "Finished!\n" : "");
    }
}

// A full disk, made real with a file size limit of 0: neither a new file nor an older one may be left
// damaged.
TEST_F(ConvertProgram, AWriteThatFailsLeavesNoPartialFileAndKeepsAnOlderOne)
{
    writeFile(root.path() / "c.xml",
              "<Collection><DVD><Title>A</Title><Discs><Disc><DiscIDSideA>3482D75624A7364D"
              "</DiscIDSideA></Disc></Discs></DVD></Collection>");
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older file" : "new file");
        const auto out = root.path() / (older ? "with-older" : "empty");
        fs::create_directory(out);
        if (older)
            writeFile(out / "A_1A.dvdid.xml", "older content");
        // Under this limit a file can still be created, but its first byte is refused with EFBIG,
        // whose message text is "File too large".
        const auto run = runProgram(kConvert, {root.pathOf("c.xml"), text::fromPath(out)}, {.fileSize = 0});
        // runProgram reports -1 for a child that a signal ended, so status 3 also shows that the
        // converter survived the failed write and reported it itself.
        EXPECT_EQ(run.exitStatus, 3);
        EXPECT_TRUE(
            contains(run.err, text::quoted(text::fromPath(out / "A_1A.dvdid.xml")) + ": File too large"))
            << run.err;
        // The whole listing is compared, so an extra file beside the target fails the test as well
        // as a damaged target would.
        EXPECT_EQ(listFolder(out), older ? "A_1A.dvdid.xml" : "");
        if (older) {
            EXPECT_EQ(readFile(out / "A_1A.dvdid.xml"), "older content");
        }
    }
}

TEST_F(ConvertProgram, HelpAndVersionGoToStandardOutput)
{
    const auto help = convert({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_TRUE(contains(help.out, "Usage: tarnwick-convert [OPTION]... COLLECTION EXPORT_FOLDER"));
    EXPECT_EQ(help.err, "");

    const auto version = convert({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, "tarnwick-convert 0.02.0004\n");
    EXPECT_EQ(version.err, "");
}

} // namespace
} // namespace tarnwick
