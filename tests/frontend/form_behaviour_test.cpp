#include "conversion/conversion_run.h"
#include "conversion/local_file_system.h"
#include "conversion/text.h"
#include "frontend/form_behaviour.h"
#include "tests/support/collection_text.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/temp_folder.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

using namespace tarnwick;
using namespace tarnwick::test;
using frontend::FormBehaviour;
using frontend::MessageSeam;

namespace {

// A store in memory that notes what was asked of it, and can refuse to store.
struct MemoryStore final : frontend::PathStore
{
    // Empty optional means nothing was ever stored, which differs from a stored empty string. The
    // read methods return "" for both, so a test that cares must look at these fields directly.
    std::optional<std::string> storedProfilerXml;
    std::optional<std::string> storedExportFolder;
    // While this is not empty, store() returns it as the error text and leaves both stored values
    // as they were.
    std::string refusal;
    // Must be set before the first read or store, since those dereference it unchecked; MemoryForm
    // does so while it is being constructed.
    std::vector<std::string>* calls = nullptr;

    std::string profilerXml() override
    {
        calls->push_back("read ProfilerXML");
        return storedProfilerXml.value_or("");
    }
    std::string exportFolder() override
    {
        calls->push_back("read ExportFolder");
        return storedExportFolder.value_or("");
    }
    std::string store(const std::string& profilerXml, const std::string& exportFolder) override
    {
        // Noted before the refusal is looked at, so a refused attempt counts as a call too.
        calls->push_back("store");
        if (!refusal.empty())
            return refusal;
        storedProfilerXml = profilerXml;
        storedExportFolder = exportFolder;
        return {};
    }
};

// The shared behaviour with boxes and a label in memory: what a window would draw is noted, and
// each pump runs what the test queued for it (a click, an edit, a close).
class MemoryForm final : public FormBehaviour
{
public:
    // The store gets its call list inside the base initializer, before FormBehaviour receives it.
    // The member calls_ is not yet initialized at that point, so the helper is static and takes
    // the list as a parameter.
    MemoryForm(std::unique_ptr<MemoryStore> store, std::vector<std::string>& calls,
               FileSystem& fileSystem = localFileSystem())
        : FormBehaviour(withCalls(std::move(store), calls), fileSystem), calls_(calls)
    {}

    std::map<TextBox, std::string> boxes;
    std::vector<std::string> captions;
    std::vector<Message> boxesShown;
    // One action is used up per pump, front first. To act at the second pump, queue an empty
    // action ahead of the real one.
    std::deque<std::function<void(MemoryForm&)>> onPump;
    int pumps = 0;

    void load() { Form_Load(); }
    void click() { cbStart_Click(); }

    std::string GetText(TextBox box) override { return boxes[box]; }
    void SetText(TextBox box, const std::string& text) override
    {
        // Goes into the same list as the store's reads, so that a read and the write that follows
        // it can be checked as a sequence. Calls that a test makes itself are listed as well.
        calls_.push_back(
            "set " + std::string(box == TextBox::textProfilerXML ? "textProfilerXML" : "textExportFolder"));
        boxes[box] = text;
    }
    void SetCaption(const std::string& text) override { captions.push_back(text); }

protected:
    MessageAnswer showMessageBox(const Message& message) override
    {
        boxesShown.push_back(message);
        return MessageAnswer::Yes;
    }
    void pumpEvents() override
    {
        ++pumps;
        runNextAction();
    }

    void runNextAction()
    {
        if (onPump.empty())
            return;
        auto action = std::move(onPump.front());
        onPump.pop_front();
        action(*this);
    }

private:
    static std::unique_ptr<MemoryStore> withCalls(std::unique_ptr<MemoryStore> store,
                                                  std::vector<std::string>& calls)
    {
        store->calls = &calls;
        return store;
    }
    std::vector<std::string>& calls_;
};

// Answers the seam's questions for as long as it lives and keeps every message asked.
class AnsweredMessages
{
public:
    explicit AnsweredMessages(std::deque<MessageAnswer> answers = {}) : answers_(std::move(answers))
    {
        // The answerer holds this object's address, so the object must not be copied or moved, and
        // the destructor has to take the answerer away again.
        MessageSeam::setAnswerer([this](const Message& message) {
            asked.push_back(message.prompt);
            // A plain notice uses up no queued answer, so tests list answers for their questions
            // only.
            if (message.buttons == MessageButtons::Ok)
                return MessageAnswer::Ok;
            EXPECT_FALSE(answers_.empty()) << "unexpected question: " << message.prompt;
            // EXPECT_FALSE records the failure but does not stop, and front() on an empty deque is
            // undefined, so an unexpected question gets No.
            if (answers_.empty())
                return MessageAnswer::No;
            const auto answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
    }
    ~AnsweredMessages() { MessageSeam::setAnswerer({}); }
    AnsweredMessages(const AnsweredMessages&) = delete;
    AnsweredMessages& operator=(const AnsweredMessages&) = delete;

    std::vector<std::string> asked;

private:
    std::deque<MessageAnswer> answers_;
};

// Bundles a form with the call list and store behind it. The list is declared before the form, so
// it outlives the form that refers to it; the raw store pointer is owned through the form and must
// not be deleted here.
struct Form
{
    std::vector<std::string> calls;
    MemoryStore* store = nullptr;
    std::unique_ptr<MemoryForm> form;

    explicit Form(std::optional<std::string> profilerXml = {}, std::optional<std::string> exportFolder = {},
                  FileSystem& fileSystem = localFileSystem())
    {
        auto memory = std::make_unique<MemoryStore>();
        memory->storedProfilerXml = std::move(profilerXml);
        memory->storedExportFolder = std::move(exportFolder);
        // Taken before the move below, which leaves memory empty.
        store = memory.get();
        form = std::make_unique<MemoryForm>(std::move(memory), calls, fileSystem);
    }
};

TEST(FormLoad, ReadsEachValueByItselfAndPutsItIntoItsBox)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> profilerXml;
        std::optional<std::string> exportFolder;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, std::nullopt},
        {"only ExportFolder", std::nullopt, "C:\\Export\\"},
        {"only ProfilerXML", "C:\\c.xml", std::nullopt},
        {"both with blanks and non-ASCII", "  C:\\Zoë\\c.xml ", "\\\\server\\share\\Ausgabe ü\\"},
    };
    for (const auto& c : cases) {
        Form f(c.profilerXml, c.exportFolder);
        f.form->load();
        EXPECT_EQ(f.form->GetText(TextBox::textProfilerXML), c.profilerXml.value_or("")) << c.name;
        EXPECT_EQ(f.form->GetText(TextBox::textExportFolder), c.exportFolder.value_or("")) << c.name;
        // The collection path first, each moved completely before the next.
        EXPECT_EQ(f.calls, (std::vector<std::string>{"read ProfilerXML", "set textProfilerXML",
                                                     "read ExportFolder", "set textExportFolder"}))
            << c.name;
    }
}

TEST(FormUnload, StoresTheBoxesAsTheyAreOnceAndClosesTheWindow)
{
    Form f("a.xml", "C:\\Export");
    f.form->load();
    f.form->SetText(TextBox::textExportFolder, " C:\\Neu\\ ");
    f.form->SetText(TextBox::textProfilerXML, "");
    EXPECT_FALSE(f.form->isUnloaded());
    f.form->unload();
    // The second unload must not store again, which the count of 1 at the end checks.
    f.form->unload();
    EXPECT_TRUE(f.form->isUnloaded());
    EXPECT_EQ(f.store->storedProfilerXml, "");
    EXPECT_EQ(f.store->storedExportFolder, " C:\\Neu\\ ");
    EXPECT_EQ(std::count(f.calls.begin(), f.calls.end(), "store"), 1);
}

TEST(FormUnload, AStoreThatRefusesIsShownAndTheWindowClosesAnyway)
{
    Form f;
    // Set through the raw pointer, since the form already owns the store.
    f.store->refusal = "Could not save the paths to \"HKEY_CURRENT_USER\\Software\": Access is denied";
    AnsweredMessages messages;
    f.form->unload();
    EXPECT_TRUE(f.form->isUnloaded());
    EXPECT_EQ(messages.asked, std::vector<std::string>{f.store->refusal});
    EXPECT_FALSE(f.form->ProcessPendingEvents());
}

// What the code under test writes to std::cerr while it lives.
class CapturedErrors
{
public:
    CapturedErrors() : previous_(std::cerr.rdbuf(captured_.rdbuf())) {}
    ~CapturedErrors() { std::cerr.rdbuf(previous_); }
    CapturedErrors(const CapturedErrors&) = delete;
    CapturedErrors& operator=(const CapturedErrors&) = delete;
    std::string text() const { return captured_.str(); }

private:
    std::ostringstream captured_;
    std::streambuf* previous_;
};

// A stop request (SIGTERM, SIGHUP, a logout) waits for nobody: the notice goes to standard error, whether
// it came before the close or while the notice was on screen (the window then dismisses it).
TEST(FormUnload, AtAStopRequestTheNoticeGoesToStandardErrorAndNoBoxWaits)
{
    const std::string refusal = "Could not save the paths to \"/home/ann/.config/Tarnwick/Tarnwick.conf\": "
                                "Read-only file system";
    for (const bool whileShown : {false, true}) {
        Form f;
        f.store->refusal = refusal;
        CapturedErrors errors;
        std::vector<std::string> asked;
        MessageSeam::setAnswerer([&](const Message& message) {
            asked.push_back(message.prompt);
            f.form->stopRequested();
            return MessageAnswer::Ok;
        });
        if (!whileShown)
            f.form->stopRequested();
        f.form->unload();
        MessageSeam::setAnswerer({});
        EXPECT_TRUE(f.form->isUnloaded());
        EXPECT_EQ(asked, whileShown ? std::vector<std::string>{refusal} : std::vector<std::string>{})
            << whileShown;
        EXPECT_EQ(errors.text(), "Tarnwick: " + refusal + "\n") << whileShown;
    }
    // Stored paths leave nothing to tell.
    Form f;
    CapturedErrors errors;
    f.form->stopRequested();
    f.form->unload();
    EXPECT_EQ(f.store->storedProfilerXml, "");
    EXPECT_EQ(errors.text(), "");
}

TEST(ShowMessage, GoesThroughTheSeamAndAfterTheCloseShowsNothing)
{
    struct Case
    {
        MessageButtons buttons;
        MessageAnswer answered;
        MessageAnswer expected;
    };
    const Case cases[] = {
        {MessageButtons::YesNo, MessageAnswer::Yes, MessageAnswer::Yes},
        {MessageButtons::YesNo, MessageAnswer::No, MessageAnswer::No},
        {MessageButtons::YesNo, MessageAnswer::Ok, MessageAnswer::No}, // anything but Yes is No
        {MessageButtons::Ok, MessageAnswer::Ok, MessageAnswer::Ok},
    };
    // Each case needs a fresh form, because unloading is final for it. The second ShowMessage gets
    // a fixed reply by button kind, and asked still holds one prompt, so the seam was not
    // consulted after the close.
    for (const auto& c : cases) {
        Form f;
        AnsweredMessages messages({c.answered});
        EXPECT_EQ(f.form->ShowMessage({MessageId::RunFailed, "Question?", c.buttons, {}}), c.expected);
        EXPECT_TRUE(f.form->boxesShown.empty()) << "an answered message reached the window's own box";
        f.form->unload();
        EXPECT_EQ(f.form->ShowMessage({MessageId::RunFailed, "After the close", c.buttons, {}}),
                  c.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No);
        EXPECT_EQ(messages.asked, std::vector<std::string>{"Question?"});
    }
}

TEST(ShowMessage, WithoutAnAnswererTheWindowsOwnBoxAsks)
{
    Form f;
    EXPECT_EQ(f.form->ShowMessage(messageOf(MessageId::CreateExportFolder, "\"C:\\x\"")), MessageAnswer::Yes);
    ASSERT_EQ(f.form->boxesShown.size(), 1u);
    EXPECT_EQ(f.form->boxesShown[0].detail, "\"C:\\x\"");
}

TEST(ShowMessage, AQuestionOpenWhenTheWindowClosesCountsAsNo)
{
    Form f;
    // Set directly instead of through AnsweredMessages, because the close has to happen while the
    // question is being answered. The Yes returned afterwards must be overridden by No.
    MessageSeam::setAnswerer([&](const Message&) {
        f.form->unload(); // a logout while the box is open
        return MessageAnswer::Yes;
    });
    EXPECT_EQ(f.form->ShowMessage(messageOf(MessageId::CreateExportFolder)), MessageAnswer::No);
    MessageSeam::setAnswerer({});
}

// The export folder as a run settles it: the text with the platform's separator at its end.
const std::string kSettledFolder = std::string("/films/out") + text::kFolderSeparator;

// The behaviour runs against the file system it is given, so that it can be tested without a disk.
TEST(FormWithAFileSystemOfItsOwn, RunsThroughThatFileSystemOnly)
{
    RecordingFileSystem recording;
    recording.folders.insert("/films/out");
    Form f({}, {}, recording);
    f.form->SetText(TextBox::textExportFolder, "/films/out");
    f.form->SetText(TextBox::textProfilerXML, "/films/c.xml");
    std::vector<MessageId> ids;
    MessageSeam::setAnswerer([&](const Message& message) {
        ids.push_back(message.id);
        return MessageAnswer::Ok;
    });
    f.form->click();
    MessageSeam::setAnswerer({});
    EXPECT_EQ(ids, std::vector<MessageId>{MessageId::EnterCollectionPath});
    // The export folder is opened and held as soon as it is settled, before the collection path is
    // looked at.
    ASSERT_GE(recording.calls.size(), 4U);
    EXPECT_EQ(std::vector<std::string>(recording.calls.begin(), recording.calls.begin() + 4),
              (std::vector<std::string>{"exists /films/out", "open " + kSettledFolder,
                                        "hold " + kSettledFolder, "file /films/c.xml"}));
}

// While a run of another process holds the export folder, the window says so in its progress label and
// goes on pumping: a close ends the wait, and the run then writes and shows nothing; once the folder is
// free, the run goes on as ever.
TEST(FormWithAFileSystemOfItsOwn, WaitsForAnotherRunIntoTheFolderWithTheLabelSayingSo)
{
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed while waiting" : "waited");
        RecordingFileSystem recording;
        recording.folders.insert("/films/out");
        recording.files.insert("/films/c.xml");
        recording.heldElsewhere = 2;
        Form f({}, {}, recording);
        f.form->SetText(TextBox::textExportFolder, "/films/out");
        f.form->SetText(TextBox::textProfilerXML, "/films/c.xml");
        if (closed)
            f.form->onPump.push_back([](MemoryForm& form) { form.unload(); });
        AnsweredMessages messages;
        f.form->click();
        if (closed) {
            EXPECT_EQ(f.form->captions, std::vector<std::string>{messages::kWaitingForFolder});
            EXPECT_EQ(f.form->pumps, 1);
            EXPECT_TRUE(messages.asked.empty());
            EXPECT_TRUE(recording.callsStartingWith("file ").empty());
        } else {
            // The collection is no collection here: what matters is that the run went on after the wait.
            EXPECT_EQ(f.form->captions,
                      (std::vector<std::string>{messages::kWaitingForFolder, messages::kLoading}));
            EXPECT_EQ(recording.callsStartingWith("hold "),
                      std::vector<std::string>{"hold " + kSettledFolder});
            EXPECT_EQ(recording.callsStartingWith("held elsewhere ").size(), 2U);
        }
        EXPECT_FALSE(f.form->runInProgress());
    }
}

class FormRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Three titles share one disc ID but differ in name, so they give three files. The folder
        // "out" is not created here, so a run first asks to create it and needs one Yes.
        const auto titles =
            titleOf("T1", discOf(kIdA)) + titleOf("T2", discOf(kIdA)) + titleOf("T3", discOf(kIdA));
        writeFile(folder.path() / "c.xml", collectionOf(titles));
        f.form->SetText(TextBox::textProfilerXML, folder.pathOf("c.xml"));
        f.form->SetText(TextBox::textExportFolder, folder.pathOf("out"));
    }

    TempFolder folder;
    Form f;
};

TEST_F(FormRun, GoWritesTheFilesAndEndsWithFinished)
{
    AnsweredMessages messages({MessageAnswer::Yes});
    f.form->click();
    EXPECT_EQ(messages.asked, (std::vector<std::string>{messages::kCreateExportFolder, messages::kFinished}));
    EXPECT_EQ(listFolder(folder.path() / "out"), "T1_1A.dvdid.xml\nT2_1A.dvdid.xml\nT3_1A.dvdid.xml");
    EXPECT_FALSE(f.form->runInProgress());
    // The loading text and each title's progress text, each followed by a pump.
    EXPECT_EQ(f.form->pumps, 4);
}

TEST_F(FormRun, AClickAtAnEventPointRunsANestedRunThatEndsFirst)
{
    AnsweredMessages messages({MessageAnswer::Yes});
    bool nestedRunSeen = false;
    f.form->onPump.push_back([&](MemoryForm& form) {
        // Read before the click, so true can only come from the outer run. By this first pump the
        // export folder exists, so the nested run asks nothing and the single queued Yes is
        // enough.
        nestedRunSeen = form.runInProgress();
        form.click();
    });
    f.form->click();
    EXPECT_TRUE(nestedRunSeen);
    EXPECT_EQ(messages.asked, (std::vector<std::string>{messages::kCreateExportFolder, messages::kFinished,
                                                        messages::kFinished}));
    EXPECT_FALSE(f.form->runInProgress());
}

TEST_F(FormRun, ACloseAtAnEventPointStoresThePathsAndEndsTheRunQuietly)
{
    AnsweredMessages messages({MessageAnswer::Yes});
    // Uses up the pump of the loading text. The close then comes at the pump of T1's progress
    // text, which is why T1's file exists and those of T2 and T3 do not.
    f.form->onPump.push_back([](MemoryForm&) {});
    f.form->onPump.push_back([](MemoryForm& form) { form.unload(); });
    f.form->click();
    EXPECT_TRUE(f.form->isUnloaded());
    // Stored as the run left them, with the separator it appended; no "Finished!" after the close.
    EXPECT_EQ(f.store->storedExportFolder,
              folder.pathOf("out") + std::string(1, std::filesystem::path::preferred_separator));
    EXPECT_EQ(messages.asked, std::vector<std::string>{messages::kCreateExportFolder});
    EXPECT_EQ(listFolder(folder.path() / "out"), "T1_1A.dvdid.xml");
    EXPECT_FALSE(f.form->runInProgress());
}

// Notes what the desktop's progress display is told, in one log with the messages asked.
class RecordedProgress final : public frontend::TaskProgress
{
public:
    explicit RecordedProgress(std::vector<std::string>& log) : log_(log) {}
    void show(std::size_t converted, std::size_t total) override
    {
        log_.push_back(std::to_string(converted) + "/" + std::to_string(total));
    }
    void showFailure() override { log_.push_back("failure"); }
    void clear() override { log_.push_back("clear"); }

private:
    std::vector<std::string>& log_;
};

// The desktop's display follows the titles, shows a failure while its message is open, and is
// cleared when the run ends, however it ends.
TEST_F(FormRun, TheDesktopsProgressDisplayFollowsTheRunAndIsClearedAtItsEnd)
{
    std::vector<std::string> log;
    f.form->setTaskProgress(std::make_unique<RecordedProgress>(log));
    MessageSeam::setAnswerer([&log](const Message& message) {
        log.push_back("asked " + message.prompt);
        return MessageAnswer::Yes;
    });
    f.form->click();
    EXPECT_EQ(log,
              (std::vector<std::string>{"asked " + std::string(messages::kCreateExportFolder), "1/3", "2/3",
                                        "3/3", "asked " + std::string(messages::kFinished), "clear"}));

    // The second title has more discs than a disc number can count: the run fails there.
    log.clear();
    std::string discs;
    for (int disc = 0; disc <= std::numeric_limits<std::int16_t>::max(); ++disc)
        discs += "<Disc/>";
    writeFile(folder.path() / "c.xml",
              collectionOf(titleOf("T1", discOf(kIdA)) + "<DVD><Title>Many</Title><Discs>" + discs +
                           "</Discs></DVD>"));
    f.form->click();
    MessageSeam::setAnswerer({});
    ASSERT_EQ(log.size(), 4U);
    EXPECT_EQ(log[0], "1/2");
    EXPECT_EQ(log[1], "failure");
    EXPECT_TRUE(log[2].starts_with("asked The title \"Many\" has more than")) << log[2];
    EXPECT_EQ(log[3], "clear");

    // A run that a check refuses shows no progress and leaves the display clear.
    log.clear();
    f.form->SetText(TextBox::textExportFolder, "");
    MessageSeam::setAnswerer([&log](const Message& message) {
        log.push_back("asked " + message.prompt);
        return MessageAnswer::Ok;
    });
    f.form->click();
    MessageSeam::setAnswerer({});
    EXPECT_EQ(log, (std::vector<std::string>{"asked " + std::string(messages::kEnterExportPath), "clear"}));
}

} // namespace
