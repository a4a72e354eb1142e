// Linux only: the stop requests are POSIX signals sent to a child started with fork and exec.
// Stopping tarnwick-convert part of the way through a conversion: a stop request (Ctrl-C, SIGTERM,
// SIGHUP) ends it between two files with one line and the shell's exit status; a kill at any moment
// leaves no empty, partial or stray file. Every file found afterwards is compared with a complete run.

#include "program_runner.h"
#include "strict_xml.h"
#include "temp_folder.h"
#include "text.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <thread>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test::finishProgram;
using test::readFile;
using test::runProgram;
using test::startProgram;
using test::TempFolder;

const std::string kConvert = TARNWICK_CONVERT_PROGRAM;

using Contents = std::map<std::string, std::string>;

Contents contentsOf(const fs::path& folder)
{
    Contents contents;
    for (const auto& entry : fs::directory_iterator(folder))
        contents[text::fromPath(entry.path().filename())] = readFile(entry.path());
    return contents;
}

std::size_t entriesIn(const fs::path& folder)
{
    std::error_code ignored;
    std::size_t count = 0;
    for (auto it = fs::directory_iterator(folder, ignored); !ignored && it != fs::directory_iterator(); ++it)
        ++count;
    return count;
}

// Many small titles, so that most of a run is spent writing files.
std::string collectionOfSmallTitles(int count, const std::string& idTail)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Collection>\n";
    for (int i = 1; i <= count; ++i) {
        const auto number = std::to_string(100000 + i);
        xml += "<DVD><Title>Title " + number + "</Title><Discs><Disc><DiscIDSideA>A" + number + idTail +
               "</DiscIDSideA><DiscIDSideB>B" + number + idTail + "</DiscIDSideB></Disc></Discs></DVD>\n";
    }
    return xml + "</Collection>\n";
}

class StoppedConversion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        collection = root.pathOf("collection.xml");
        test::writeFile(collection, collectionOfSmallTitles(kTitles, "123456789"));
        const auto referenceFolder = root.path() / "reference";
        const auto started = std::chrono::steady_clock::now();
        const auto run =
            runProgram(kConvert, {collection, text::fromPath(referenceFolder), "--create-folder"});
        fullRun = std::chrono::steady_clock::now() - started;
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        reference = contentsOf(referenceFolder);
        ASSERT_EQ(reference.size(), 2U * kTitles);
    }

    // Every entry of the folder is a disc-ID file of the complete run, byte for byte.
    void expectOnlyCompleteFiles(const fs::path& folder) const
    {
        for (const auto& [name, bytes] : contentsOf(folder)) {
            const auto expected = reference.find(name);
            ASSERT_NE(expected, reference.end()) << "a stray entry " << name;
            ASSERT_EQ(bytes, expected->second) << name;
        }
        EXPECT_EQ(test::problemsOfDiscIdFiles(folder), "");
    }

    static constexpr int kTitles = 5000;
    TempFolder root;
    std::string collection;
    Contents reference;
    std::chrono::steady_clock::duration fullRun{};
};

struct StopSignal
{
    int signal;
    int exitStatus;
    const char* name;
};

void PrintTo(const StopSignal& stop, std::ostream* out)
{
    *out << stop.name;
}

class StopRequest : public StoppedConversion, public ::testing::WithParamInterface<StopSignal>
{};

TEST_P(StopRequest, EndsTheRunBetweenTwoFilesWithOneLine)
{
    const auto folder = root.path() / "stopped";
    const auto started = startProgram(kConvert, {collection, text::fromPath(folder), "--create-folder"});
    // The request comes once writing is under way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (entriesIn(folder) < 100 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    const auto run = finishProgram(started, GetParam().signal);

    EXPECT_EQ(run.exitStatus, GetParam().exitStatus) << run.err;
    EXPECT_EQ(run.out, "");
    // The request, then where the run stopped: the title whose file was next, and the titles before it.
    const auto countAt = run.err.find("\", ");
    const auto countEnd = run.err.find(" of ", countAt);
    ASSERT_NE(countEnd, std::string::npos) << run.err;
    const auto converted = std::stoul(run.err.substr(countAt + 3, countEnd - countAt - 3));
    EXPECT_EQ(run.err,
              std::string("Stopped by ") + GetParam().name + "\nThe run stopped at the title \"Title " +
                  std::to_string(100000 + converted + 1) + "\", " + std::to_string(converted) + " of " +
                  std::to_string(kTitles) +
                  " titles converted: the disc-ID files written before are complete, the later titles "
                  "were not converted.\n");
    const auto written = entriesIn(folder);
    EXPECT_GE(written, 100U);
    // Two sides a title: the title it stopped at may have its side A.
    EXPECT_TRUE(written == 2 * converted || written == 2 * converted + 1) << written << " files";
    expectOnlyCompleteFiles(folder);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopRequest,
                         ::testing::Values(StopSignal{SIGINT, 130, "SIGINT (Ctrl-C)"},
                                           StopSignal{SIGTERM, 143, "SIGTERM"},
                                           StopSignal{SIGHUP, 129, "SIGHUP"}),
                         [](const auto& testCase) {
                             return std::string(testCase.param.name).substr(0, 7) == "SIGTERM"
                                        ? "SIGTERM"
                                        : std::string(testCase.param.name).substr(0, 6);
                         });

// SIGKILL cannot be caught: what a kill leaves must be sound by itself, wherever it falls. The points
// are spread over a whole run with a fixed seed, so one tree always gives one result.
TEST_F(StoppedConversion, AKillAtAnyMomentLeavesOnlyCompleteFiles)
{
    std::mt19937 generator(20261218);
    std::uniform_int_distribution<long long> delay(
        0, std::chrono::duration_cast<std::chrono::microseconds>(fullRun).count());
    for (int trial = 0; trial < 20; ++trial) {
        // Every second trial goes into a folder that already holds the files of an earlier run.
        const bool refilled = trial % 2 == 1;
        SCOPED_TRACE("trial " + std::to_string(trial) +
                     (refilled ? " into a full folder" : " into a new folder"));
        const auto folder = root.path() / ("killed-" + std::to_string(trial));
        if (refilled)
            fs::copy(root.path() / "reference", folder);
        const auto started = startProgram(kConvert, {collection, text::fromPath(folder), "--create-folder"});
        std::this_thread::sleep_for(std::chrono::microseconds(delay(generator)));
        finishProgram(started, SIGKILL);
        if (fs::exists(folder)) {
            expectOnlyCompleteFiles(folder);
        }
        if (refilled) {
            EXPECT_EQ(contentsOf(folder), reference);
        }
    }
}

// A folder whose files hold other identifiers: each is replaced by a rename, so a kill leaves the old
// content or the new one, never a mix, and never an empty file. A kill in the few microseconds between
// naming a finished replacement and renaming it over the old file leaves that hidden name behind; it
// too holds a whole file.
TEST_F(StoppedConversion, AKillWhileReplacingOlderFilesLeavesTheOldContentOrTheNew)
{
    const auto older = root.path() / "older";
    test::writeFile(root.path() / "older.xml", collectionOfSmallTitles(kTitles, "ABCDEFGHI"));
    ASSERT_EQ(
        runProgram(kConvert, {root.pathOf("older.xml"), text::fromPath(older), "--create-folder"}).exitStatus,
        0);
    const auto olderContents = contentsOf(older);

    std::mt19937 generator(18122026);
    std::uniform_int_distribution<long long> delay(
        0, std::chrono::duration_cast<std::chrono::microseconds>(fullRun).count());
    for (int trial = 0; trial < 10; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const auto folder = root.path() / ("replaced-" + std::to_string(trial));
        fs::copy(older, folder);
        const auto started = startProgram(kConvert, {collection, text::fromPath(folder), "--create-folder"});
        std::this_thread::sleep_for(std::chrono::microseconds(delay(generator)));
        finishProgram(started, SIGKILL);
        for (const auto& [name, bytes] : contentsOf(folder)) {
            if (name.rfind(".tarnwick-", 0) == 0) {
                EXPECT_EQ(test::problemOfDiscIdFile(bytes), "") << name;
                continue;
            }
            ASSERT_EQ(olderContents.count(name), 1U) << "a stray entry " << name;
            EXPECT_TRUE(bytes == olderContents.at(name) || bytes == reference.at(name)) << name;
        }
        EXPECT_EQ(test::problemsOfDiscIdFiles(folder), "");
    }
}

} // namespace
} // namespace tarnwick
