// Linux only: the stop requests are POSIX signals sent to a child started with fork and exec.
// Stopping tarnwick-convert part of the way through a conversion: a stop request (Ctrl-C, SIGTERM,
// SIGHUP) ends it between two files with one line and the shell's exit status; a second request ends it
// at once; a kill at any moment leaves no empty, partial or stray file. Every file found afterwards is
// compared with a complete run.

#include "conversion/text.h"
#include "tests/console/program_runner.h"
#include "tests/support/strict_xml.h"
#include "tests/support/temp_folder.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test::finishProgram;
using test::ProgramRun;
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

// The converter held before it creates a chosen file (see hold_before_file.cpp), so that a request
// comes at a known point: while the program waits inside a blocking system call.
class HeldConversion
{
public:
    HeldConversion(const std::string& collection, const fs::path& folder, int holdBeforeFile)
    {
        int notify[2];
        int release[2];
        if (::pipe2(notify, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot create a pipe");
        // The program keeps only its own ends, so that each side sees the other one go.
        ::fcntl(notify[1], F_SETFD, 0);
        ::fcntl(release[0], F_SETFD, 0);
        const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
        const std::string previousOptions = sanitizerOptions == nullptr ? "" : sanitizerOptions;
        ::setenv("LD_PRELOAD", TARNWICK_HOLD_LIBRARY, 1);
        ::setenv("TARNWICK_HOLD_BEFORE_FILE", std::to_string(holdBeforeFile).c_str(), 1);
        ::setenv("TARNWICK_HOLD_NOTIFY_FD", std::to_string(notify[1]).c_str(), 1);
        ::setenv("TARNWICK_HOLD_RELEASE_FD", std::to_string(release[0]).c_str(), 1);
        // The sanitizer runtime wants to come first; the preloaded library needs none of its own.
        ::setenv("ASAN_OPTIONS", (previousOptions + ":verify_asan_link_order=0").c_str(), 1);
        started_ = startProgram(kConvert, {collection, text::fromPath(folder), "--create-folder"});
        for (const char* name : {"LD_PRELOAD", "TARNWICK_HOLD_BEFORE_FILE", "TARNWICK_HOLD_NOTIFY_FD",
                                 "TARNWICK_HOLD_RELEASE_FD"})
            ::unsetenv(name);
        if (sanitizerOptions == nullptr)
            ::unsetenv("ASAN_OPTIONS");
        else
            ::setenv("ASAN_OPTIONS", previousOptions.c_str(), 1);
        ::close(notify[1]);
        ::close(release[0]);
        notified_ = notify[0];
        release_ = release[1];
    }
    ~HeldConversion()
    {
        ::close(notified_);
        releaseIt();
    }
    HeldConversion(const HeldConversion&) = delete;
    HeldConversion& operator=(const HeldConversion&) = delete;

    // True once the program waits before the chosen file; false when it ended before getting there.
    bool waitUntilHeld()
    {
        char byte = 0;
        return ::read(notified_, &byte, 1) == 1;
    }

    void send(int signal) const { ::kill(started_.pid, signal); }

    // Waits until the program has taken the signal: it is no longer pending.
    bool signalTaken(int signal) const
    {
        for (int attempt = 0; attempt < 20000; ++attempt) {
            if (!pending(signal))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Whether the program ends by itself while it is still held (within 20 seconds, far longer than the
    // few microseconds a signal takes).
    bool endsWhileHeld() const
    {
        for (int attempt = 0; attempt < 20000; ++attempt) {
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(started_.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == started_.pid)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    ProgramRun finish()
    {
        releaseIt();
        return finishProgram(started_);
    }

private:
    bool pending(int signal) const
    {
        std::ifstream status("/proc/" + std::to_string(started_.pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
                const auto mask = std::stoull(line.substr(7), nullptr, 16);
                if ((mask >> (signal - 1)) & 1U)
                    return true;
            }
        }
        return false;
    }

    void releaseIt()
    {
        if (release_ >= 0)
            ::close(release_);
        release_ = -1;
    }

    test::StartedProgram started_;
    int notified_ = -1;
    int release_ = -1;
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

// The request comes while the program waits before creating its 101st file: that file is finished,
// the run stops before the next one.
TEST_P(StopRequest, EndsTheRunBetweenTwoFilesWithOneLine)
{
    const auto folder = root.path() / "stopped";
    HeldConversion held(collection, folder, 101);
    ASSERT_TRUE(held.waitUntilHeld());
    held.send(GetParam().signal);
    ASSERT_TRUE(held.signalTaken(GetParam().signal));
    const auto run = held.finish();

    EXPECT_EQ(run.exitStatus, GetParam().exitStatus) << run.err;
    EXPECT_EQ(run.out, "");
    // The request, then where the run stopped: the title whose file was next, and the titles before it.
    const auto countAt = run.err.find("\", ");
    const auto countEnd = run.err.find(" of ", countAt);
    ASSERT_NE(countEnd, std::string::npos) << run.err;
    const auto converted = std::stoul(run.err.substr(countAt + 3, countEnd - countAt - 3));
    EXPECT_EQ(run.err,
              std::string("tarnwick-convert: stopped by ") + GetParam().name +
                  "\ntarnwick-convert: the run stopped at the title \"Title " +
                  std::to_string(100000 + converted + 1) + "\", " + std::to_string(converted) + " of " +
                  std::to_string(kTitles) +
                  " titles converted: the disc-ID files written before are complete, the later titles "
                  "were not converted.\n");
    const auto written = entriesIn(folder);
    EXPECT_EQ(written, 101U);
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

struct TwoRequests
{
    int first;
    int second;
    const char* name;
};

void PrintTo(const TwoRequests& requests, std::ostream* out)
{
    *out << requests.name;
}

class SecondStopRequest : public StoppedConversion, public ::testing::WithParamInterface<TwoRequests>
{};

// A second request, of the same kind or another, ends the program at once, although it waits inside a
// blocking call that the first one let go on: the file it was about to create is never made, and every
// file there is complete.
TEST_P(SecondStopRequest, EndsTheProgramAtOnceInsideABlockingCall)
{
    const auto folder = root.path() / "stopped";
    HeldConversion held(collection, folder, 101);
    ASSERT_TRUE(held.waitUntilHeld());
    held.send(GetParam().first);
    ASSERT_TRUE(held.signalTaken(GetParam().first));
    held.send(GetParam().second);
    EXPECT_TRUE(held.endsWhileHeld());
    const auto run = held.finish();

    EXPECT_EQ(run.exitStatus, 128 + GetParam().second) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(entriesIn(folder), 100U);
    expectOnlyCompleteFiles(folder);
}

INSTANTIATE_TEST_SUITE_P(Signals, SecondStopRequest,
                         ::testing::Values(TwoRequests{SIGINT, SIGINT, "CtrlCTwice"},
                                           TwoRequests{SIGTERM, SIGINT, "SIGTERMThenCtrlC"},
                                           TwoRequests{SIGINT, SIGHUP, "CtrlCThenSIGHUP"},
                                           TwoRequests{SIGHUP, SIGTERM, "SIGHUPThenSIGTERM"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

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
