#include "console_window.h"
#include "conversion_run.h"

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
    std::string prompt;
    std::string detail;
    bool toStandardOutput;
};

TEST_F(ConsoleWindowTest, OnlyFinishedGoesToStandardOutputAndDetailsFollowOnTheirOwnLine)
{
    const MessageCase cases[] = {
        {messages::kFinished, "", true},
        {messages::kEnterExportPath, "", false},
        {messages::kEnterCollectionPath, "", false},
        {messages::kInvalidCollection, "\"c.xml\": line 7: Opening and ending tag mismatch", false},
        {"Could not write \"/x/A_1A.dvdid.xml\": No space left on device", "", false},
    };
    for (const auto& message : cases) {
        out.str("");
        err.str("");
        auto& console = window({});
        EXPECT_EQ(console.ShowMessage(message.prompt, MessageButtons::Ok, message.detail), MessageAnswer::Ok);
        const auto expected = message.prompt + "\n" + (message.detail.empty() ? "" : message.detail + "\n");
        EXPECT_EQ(out.str(), message.toStandardOutput ? expected : "") << message.prompt;
        EXPECT_EQ(err.str(), message.toStandardOutput ? "" : expected) << message.prompt;
    }
}

TEST_F(ConsoleWindowTest, TheFlagAnswersTheCreateFolderQuestion)
{
    EXPECT_EQ(window({.createMissingFolder = true})
                  .ShowMessage(messages::kCreateExportFolder, MessageButtons::YesNo, {}),
              MessageAnswer::Yes);
    EXPECT_EQ(out.str() + err.str(), "");

    EXPECT_EQ(window({}).ShowMessage(messages::kCreateExportFolder, MessageButtons::YesNo, {}),
              MessageAnswer::No);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("\"/no/such/folder\""), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("--create-folder"), std::string::npos) << err.str();
}

// Nobody can answer at a terminal: a question other than the create question is shown with its
// detail and answered No, whatever the flag says about creating the folder.
TEST_F(ConsoleWindowTest, AnyOtherQuestionIsShownAndAnsweredNo)
{
    for (const bool createMissingFolder : {false, true}) {
        SCOPED_TRACE(createMissingFolder ? "with --create-folder" : "without --create-folder");
        out.str("");
        err.str("");
        auto& console = window({.createMissingFolder = createMissingFolder});
        EXPECT_EQ(console.ShowMessage("Replace the older files?", MessageButtons::YesNo, "12 files"),
                  MessageAnswer::No);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), "Replace the older files?\n12 files\n");
    }
}

TEST_F(ConsoleWindowTest, ProgressIsOneLineRewrittenInPlaceThatEndsBeforeTheNextMessage)
{
    auto& console = window({.showProgress = true});
    console.SetCaption(messages::kLoading);
    console.SetCaption("Progress: 1/2");
    console.SetCaption("Progress: 2/2");
    EXPECT_EQ(err.str(), "\rLoading Profiler XML...\x1b[K\rProgress: 1/2\x1b[K\rProgress: 2/2\x1b[K");
    console.ShowMessage(messages::kFinished, MessageButtons::Ok, {});
    EXPECT_EQ(err.str().back(), '\n');
    EXPECT_EQ(out.str(), "Finished!\n");
}

TEST_F(ConsoleWindowTest, NoProgressWhenStandardErrorIsNoTerminal)
{
    auto& console = window({});
    console.SetCaption("Progress: 1/2");
    console.ShowMessage(messages::kFinished, MessageButtons::Ok, {});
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
