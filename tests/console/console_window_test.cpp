#include "console/console_window.h"
#include "conversion/conversion_run.h"

#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>

namespace tarnwick::console {
namespace {

class ConsoleWindowTest : public ::testing::Test
{
protected:
    struct Flags
    {
        bool createMissingFolder = false;
        bool showProgress = false;
    };

    // A console window for "c.xml" and a missing export folder, with these flags.
    ConsoleWindow& window(Flags flags)
    {
        window_.emplace(ConsoleWindow::Settings{.collectionPath = "c.xml",
                                                .exportFolder = "/no/such/folder",
                                                .createMissingFolder = flags.createMissingFolder,
                                                .showProgress = flags.showProgress},
                        out, err);
        return *window_;
    }

    std::ostringstream out;
    std::ostringstream err;
    std::optional<ConsoleWindow> window_;
};

struct MessageCase
{
    Message message;
    std::string out;
    std::string err;
};

TEST_F(ConsoleWindowTest, OnlyFinishedGoesToStandardOutputAndDetailsFollowOnTheirOwnLine)
{
    const auto summary = finishedDetail("/x/", {.created = 2,
                                                .numbered = 1,
                                                .firstNumberedName = "A_1A (2).dvdid.xml",
                                                .titlesSharingAName = 1,
                                                .sharingTitles = {"A"},
                                                .sharingTitlesShown = 1});
    auto stopped = messageOf(MessageId::RunFailed, "Could not write \"/x/B_1A.dvdid.xml\": Disk full");
    stopped.detail = stoppedDetail({.title = "B", .converted = 1, .total = 3});
    const MessageCase cases[] = {
        {messageOf(MessageId::Finished), "Finished!\n", ""},
        // What the window shows under "Finished!" is for a person: scripts read standard output.
        {messageOf(MessageId::Finished, summary), "Finished!\n", summary + "\n"},
        {messageOf(MessageId::EnterExportPath), "", "Please enter an export path!\n"},
        {messageOf(MessageId::EnterCollectionPath), "", "Please enter path to the Profiler XML!\n"},
        {messageOf(MessageId::InvalidCollection, "\"c.xml\": line 7: Opening and ending tag mismatch"), "",
         "Invalid collection file!\n\"c.xml\": line 7: Opening and ending tag mismatch\n"},
        {messageOf(MessageId::RunFailed, "Could not write \"/x/A_1A.dvdid.xml\": No space left on device"),
         "", "Could not write \"/x/A_1A.dvdid.xml\": No space left on device\n"},
        {stopped, "", stopped.prompt + "\n" + stopped.detail + "\n"},
    };
    for (const auto& c : cases) {
        out.str("");
        err.str("");
        auto& console = window({});
        EXPECT_EQ(console.ShowMessage(c.message), MessageAnswer::Ok);
        EXPECT_EQ(out.str(), c.out) << c.message.prompt;
        EXPECT_EQ(err.str(), c.err) << c.message.prompt;
    }
}

TEST_F(ConsoleWindowTest, TheFlagAnswersTheCreateFolderQuestion)
{
    EXPECT_EQ(window({.createMissingFolder = true}).ShowMessage(messageOf(MessageId::CreateExportFolder)),
              MessageAnswer::Yes);
    EXPECT_EQ(out.str() + err.str(), "");

    EXPECT_EQ(window({}).ShowMessage(messageOf(MessageId::CreateExportFolder)), MessageAnswer::No);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("\"/no/such/folder\""), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("--create-folder"), std::string::npos) << err.str();
}

// The console knows a message by its identity: a reworded prompt changes neither where it goes nor
// how a question is answered.
TEST_F(ConsoleWindowTest, MessagesAreToldApartByTheirIdentityNotTheirText)
{
    EXPECT_EQ(
        window({.createMissingFolder = true})
            .ShowMessage({MessageId::CreateExportFolder, "Make the folder?", MessageButtons::YesNo, {}}),
        MessageAnswer::Yes);
    EXPECT_EQ(out.str() + err.str(), "");

    window({}).ShowMessage({MessageId::Finished, "All done.", MessageButtons::Ok, "3 files"});
    EXPECT_EQ(out.str(), "All done.\n");
    EXPECT_EQ(err.str(), "3 files\n");

    out.str("");
    err.str("");
    window({}).ShowMessage({MessageId::RunFailed, messages::kFinished, MessageButtons::Ok, {}});
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "Finished!\n");
}

TEST_F(ConsoleWindowTest, ProgressIsOneLineRewrittenInPlaceThatEndsBeforeTheNextMessage)
{
    auto& console = window({.showProgress = true});
    console.SetCaption(messages::kLoading);
    console.SetCaption("Progress: 1/2");
    console.SetCaption("Progress: 2/2");
    EXPECT_EQ(err.str(), "\rLoading Profiler XML...\x1b[K\rProgress: 1/2\x1b[K\rProgress: 2/2\x1b[K");
    console.ShowMessage(messageOf(MessageId::Finished));
    EXPECT_EQ(err.str().back(), '\n');
    EXPECT_EQ(out.str(), "Finished!\n");
}

TEST_F(ConsoleWindowTest, NoProgressWhenStandardErrorIsNoTerminal)
{
    auto& console = window({});
    console.SetCaption("Progress: 1/2");
    console.ShowMessage(messageOf(MessageId::Finished));
    EXPECT_EQ(err.str(), "");
}

TEST_F(ConsoleWindowTest, AnOpenProgressLineIsEndedWhenTheWindowGoes)
{
    window({.showProgress = true}).SetCaption("Progress: 1/2");
    window_.reset();
    EXPECT_EQ(err.str(), "\rProgress: 1/2\x1b[K\n");
}

} // namespace
} // namespace tarnwick::console
