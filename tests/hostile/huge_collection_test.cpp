// Linux only: fork and getrusage make the measurement.
//
// A collection file of 1 GB, written to the temporary folder first (a collection is a regular file: a
// named pipe is refused when it is opened). The run must finish with every disc-ID file, and its memory
// must not grow with the size of the file.
//
// The test takes a few seconds in an optimised or debug build; under AddressSanitizer the allocator's
// quarantine hides the growth it measures, so sanitized builds skip it (TARNWICK_SKIP_HEAVY_TESTS).

#include "conversion/disc_id_file.h"
#include "conversion/window_services.h"
#include "tests/support/child_process.h"
#include "tests/support/conversion_fixture.h"

#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::test {
namespace {

using HostileRun = test::ConversionFixture;

namespace fs = std::filesystem;

constexpr std::size_t kFileSize = std::size_t{1} << 30;
// Real exports carry about 14 KB per title (overview, cast, crew); all of it but the few elements a
// conversion needs is passed over.
constexpr std::size_t kPaddingPerTitle = 14 * 1024;
// Only every n-th title has a disc identifier, which keeps the number of files written small.
constexpr std::size_t kTitlesPerFile = 1000;
// Far below the file size: what a run holds grows with its titles, never with the bytes around them.
constexpr long kMaxGrowthKilobytes = 64 * 1024;

std::string discIdOf(std::size_t title)
{
    const auto digits = std::to_string(title);
    return std::string(16 - digits.size(), '0') + digits;
}

std::string hugeTitle(std::size_t number, const std::string& padding)
{
    const auto sideA = number % kTitlesPerFile == 0 ? discIdOf(number) : std::string();
    return "<DVD><ID>" + std::to_string(number) + "</ID><Title>Title " + std::to_string(number) +
           "</Title><Overview>" + padding + "</Overview><Discs>" + discOf(sideA) + "</Discs></DVD>\r\n";
}

// Writes the collection file; returns the number of titles.
std::size_t writeHugeCollection(const fs::path& file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    const std::string padding(kPaddingPerTitle, 'x');
    std::size_t written = 0;
    std::size_t titles = 0;
    const auto put = [&](const std::string& bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            const auto count = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (count <= 0)
                return false;
            done += static_cast<std::size_t>(count);
        }
        written += bytes.size();
        return true;
    };
    bool open = put("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<Collection>\r\n");
    while (open && written < kFileSize)
        open = put(hugeTitle(titles++, padding));
    if (open)
        put("</Collection>\r\n");
    ::close(fd);
    return titles;
}

// A window that keeps only what the test checks, so that the window's own records do not count as
// growth of the run.
class LeanWindow : public WindowServices
{
public:
    std::string profilerXml;
    std::string exportFolder;
    std::string caption;
    std::string messages;

    std::string GetText(TextBox box) override
    {
        return box == TextBox::textExportFolder ? exportFolder : profilerXml;
    }
    void SetText(TextBox box, const std::string& text) override
    {
        (box == TextBox::textExportFolder ? exportFolder : profilerXml) = text;
    }
    void SetCaption(const std::string& text) override { caption = text; }
    MessageAnswer ShowMessage(const Message& message) override
    {
        messages += message.prompt + (message.detail.empty() ? "" : " " + message.detail) + ";";
        return MessageAnswer::Ok;
    }
    bool ProcessPendingEvents() override { return true; }
};

long peakResidentKilobytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(HostileRun, AGigabyteCollectionFinishesInBoundedMemory)
{
    if (std::getenv("TARNWICK_SKIP_HEAVY_TESTS") != nullptr)
        GTEST_SKIP() << "heavy tests are switched off in this build";
    const auto collection = root.path() / "collection.xml";
    const auto titles = writeHugeCollection(collection);

    // The run goes in a child process of its own, so that the peak it measures is the run's alone.
    const auto output = outputOfChild([&] {
        LeanWindow lean;
        lean.profilerXml = text::fromPath(collection);
        lean.exportFolder = text::fromPath(exportFolder);
        const auto before = peakResidentKilobytes();
        runConversion(lean, fileSystem);
        const auto growth = peakResidentKilobytes() - before;
        std::ostringstream report;
        report << titles << '\n' << growth << '\n' << lean.caption << '\n' << lean.messages;
        return report.str();
    });

    std::istringstream report(output);
    std::size_t reportedTitles = 0;
    long growth = 0;
    std::string caption;
    std::string shown;
    report >> reportedTitles >> growth;
    EXPECT_EQ(reportedTitles, titles);
    report.ignore();
    std::getline(report, caption);
    std::getline(report, shown);
    ASSERT_GT(titles, kFileSize / (kPaddingPerTitle + 256));
    RecordProperty("PeakGrowthKilobytes", static_cast<int>(growth));
    RecordProperty("Titles", static_cast<int>(titles));
    EXPECT_EQ(caption, "Progress: " + std::to_string(titles) + "/" + std::to_string(titles));
    EXPECT_LT(growth, kMaxGrowthKilobytes);

    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(exportFolder)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, (titles + kTitlesPerFile - 1) / kTitlesPerFile);
    EXPECT_EQ(shown, std::string(messages::kFinished) + " " +
                         finishedDetail(text::fromPath(exportFolder) + "/", {.created = files}) + ";");
    const auto last = (titles - 1) / kTitlesPerFile * kTitlesPerFile;
    const auto lastName = "Title " + std::to_string(last);
    EXPECT_EQ(readFile(exportFolder / (lastName + "_1A.dvdid.xml")),
              discIdDocument(lastName, formatDiscId(discIdOf(last))));
}

// Titles that do not fit in memory end the run with a message, never with a crash: the reader's
// allocations fail inside the parser's callbacks, where no exception may pass.
TEST_F(HostileRun, TitlesThatDoNotFitInMemoryEndTheRunWithAMessage)
{
    if (std::getenv("TARNWICK_SKIP_HEAVY_TESTS") != nullptr)
        GTEST_SKIP() << "heavy tests are switched off in this build";
    const auto collection = root.path() / "collection.xml";
    constexpr std::size_t kTitleBytes = 8 * 1024 * 1024; // below the parser's limit for one text
    constexpr int kTitles = 64;                          // half a gigabyte of kept titles
    constexpr std::size_t kHeadroom = 192 * 1024 * 1024;

    {
        const std::string title(kTitleBytes, 'T');
        const int fd = ::open(collection.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const auto put = [&](std::string_view bytes) {
            return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        };
        bool open = put("<Collection>");
        for (int i = 0; open && i < kTitles; ++i)
            open = put("<DVD><Title>") && put(title) && put("</Title></DVD>");
        ASSERT_TRUE(open && put("</Collection>"));
        ::close(fd);
    }
    const auto output = outputOfChild(
        [&] {
            LeanWindow lean;
            lean.profilerXml = text::fromPath(collection);
            lean.exportFolder = text::fromPath(exportFolder) + "/";
            const auto end = runConversion(lean, fileSystem);
            return std::to_string(static_cast<int>(end)) + "\n" + lean.messages;
        },
        {.addressSpaceHeadroom = kHeadroom});

    // Either the reader's own allocation fails first, or one inside the parser, which the parser
    // reports as an error of the file.
    const auto outOfMemory =
        std::to_string(static_cast<int>(RunEnd::Failed)) + "\nNot enough memory to finish the conversion;";
    const auto refused =
        std::to_string(static_cast<int>(RunEnd::Refused)) + "\n" + messages::kInvalidCollection;
    EXPECT_TRUE(output == outOfMemory || output.rfind(refused, 0) == 0) << output;
    EXPECT_EQ(listFolder(exportFolder), "");
}

} // namespace
} // namespace tarnwick::test
