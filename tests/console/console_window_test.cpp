/*
 * Feeds messages and captions to a ConsoleWindow and compares what it writes to its two output
 * streams, and what it answers. The fixture owns two string streams and the window that writes to
 * them; window(flags) replaces the window but leaves the streams as they are, so a test that goes
 * on to another case clears them itself with str(""). Expected texts are mostly whole streams, so
 * a stray line or blank fails as well. The tests that change the language use a derived fixture
 * that puts English back afterwards.
 */
#include "console/console_window.h"
#include "conversion/conversion_run.h"
#include "conversion/translation.h"

#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>

namespace tarnwick::console {
namespace {

class ConsoleWindowTest : public ::testing::Test
{
protected:
    // Lets a test name just the flags that it turns on; the others stay false. Designated
    // initialisers have to follow the order of declaration, so reordering these fields can stop
    // the tests from compiling.
    struct Flags
    {
        bool createMissingFolder = false;
        bool showProgress = false;
        bool quiet = false;
        bool jsonSummary = false;
        bool dryRun = false;
    };

    // A console window for "c.xml" and a missing export folder, with these flags.
    ConsoleWindow& window(Flags flags)
    {
        // emplace destroys the window of an earlier call before it builds the new one. A reference
        // from that call is then invalid, and if its progress line was still open, the line end it
        // writes lands in err.
        window_.emplace(ConsoleWindow::Settings{.collectionPath = "c.xml",
                                                .exportFolder = "/no/such/folder",
                                                .createMissingFolder = flags.createMissingFolder,
                                                .showProgress = flags.showProgress,
                                                .quiet = flags.quiet,
                                                .jsonSummary = flags.jsonSummary,
                                                .dryRun = flags.dryRun},
                        out, err);
        return *window_;
    }

    // The streams are declared before window_ and so are destroyed after it. The window may still
    // end a progress line in its destructor and needs a living stream for that.
    std::ostringstream out;
    std::ostringstream err;
    // Empty until a test calls window(), because the settings are known only then; reset() lets a
    // test watch what the destructor writes.
    std::optional<ConsoleWindow> window_;
};

// A message with the full text expected on each stream. An empty string demands that nothing was
// written there.
struct MessageCase
{
    Message message;
    std::string out;
    std::string err;
};

// Standard error speaks a terminal's words, chosen by each message's identity, every line behind the
// program's name; the window's texts ask for boxes that a terminal does not have.
TEST_F(ConsoleWindowTest, OnlyFinishedGoesToStandardOutputAndEveryOtherLineIsInATerminalsWords)
{
    // Built by the same function as the program's own summary rather than typed here, so the test
    // checks how the lines are split and prefixed, not the wording of the summary.
    const auto summary = finishedDetail("/x/", {.created = 2,
                                                .numbered = 1,
                                                .firstNumberedName = "A_1A (2).dvdid.xml",
                                                .titlesSharingAName = 1,
                                                .sharingTitles = {"A"},
                                                .sharingTitlesShown = 1});
    auto stopped = messageOf(MessageId::RunFailed, "Could not write \"/x/B_1A.dvdid.xml\": Disk full");
    // The detail is added to a message that already has its prompt. The window has to write the
    // prompt first and the detail on a line of its own, each behind the program's name: first the
    // failed write, then "1 of 3 titles converted".
    stopped.detail = stoppedDetail({.title = "B", .converted = 1, .total = 3});
    // The expected text below is cut at this line break, with one prefix for each part, so it fits
    // a summary of exactly two lines. Without a break, npos + 1 would wrap to 0 and the second
    // part would repeat the whole summary, hence the assertion.
    const auto lineBreak = summary.find('\n');
    ASSERT_NE(lineBreak, std::string::npos) << summary;
    const MessageCase cases[] = {
        {messageOf(MessageId::Finished), "Finished!\n", ""},
        // What the window shows under "Finished!" is for a person: scripts read standard output.
        {messageOf(MessageId::Finished, summary), "Finished!\n",
         "tarnwick-convert: " + summary.substr(0, lineBreak) +
             "\ntarnwick-convert: " + summary.substr(lineBreak + 1) + "\n"},
        {messageOf(MessageId::EnterExportPath), "",
         "tarnwick-convert: no export folder given: its path is empty\n"},
        {messageOf(MessageId::EnterCollectionPath), "",
         "tarnwick-convert: no collection file given: its path is empty\n"},
        {messageOf(MessageId::EnterCollectionPath, "\"nothere.xml\": no such file"), "",
         "tarnwick-convert: \"nothere.xml\": no such file\n"},
        {messageOf(MessageId::InvalidCollection, "\"c.xml\": line 7: Opening and ending tag mismatch"), "",
         "tarnwick-convert: invalid collection file \"c.xml\": line 7: Opening and ending tag mismatch\n"},
        {messageOf(MessageId::RunFailed, "Could not write \"/x/A_1A.dvdid.xml\": No space left on device"),
         "", "tarnwick-convert: could not write \"/x/A_1A.dvdid.xml\": No space left on device\n"},
        {stopped, "",
         "tarnwick-convert: could not write \"/x/B_1A.dvdid.xml\": Disk full\ntarnwick-convert: the run "
         "stopped at the title \"B\", 1 of 3 titles converted: the disc-ID files written before are "
         "complete, the later titles were not converted.\n"},
        // A word in capitals stays as it is.
        {messageOf(MessageId::RunFailed, "SIGTERM ended it"), "", "tarnwick-convert: SIGTERM ended it\n"},
    };
    // Streams and window start afresh for each case, so the order of the cases does not matter.
    for (const auto& c : cases) {
        out.str("");
        err.str("");
        auto& console = window({});
        // None of these messages asks a question, so the answer is Ok even for a failure.
        EXPECT_EQ(console.ShowMessage(c.message), MessageAnswer::Ok);
        EXPECT_EQ(out.str(), c.out) << c.message.prompt;
        EXPECT_EQ(err.str(), c.err) << c.message.prompt;
    }
}

TEST_F(ConsoleWindowTest, QuietKeepsOnlyWhatWentWrongOnStandardError)
{
    auto& console = window({.showProgress = false, .quiet = true});
    // Quiet drops the detail of a success, but the line on standard output stays, so a script sees
    // the same result with and without the flag.
    console.ShowMessage(messageOf(MessageId::Finished, "2 disc-ID files in \"/x/\""));
    EXPECT_EQ(out.str(), "Finished!\n");
    EXPECT_EQ(err.str(), "");
    console.ShowMessage(messageOf(MessageId::RunFailed, "Could not write \"/x/A\": Disk full"));
    EXPECT_EQ(err.str(), "tarnwick-convert: could not write \"/x/A\": Disk full\n");
}

TEST_F(ConsoleWindowTest, TheJsonSummaryTakesTheCountsOfTheRunInsteadOfFinished)
{
    auto finished = messageOf(MessageId::Finished, "the counts in words");
    // The counts all differ, so two swapped keys cannot go unnoticed. Some keys have other names
    // than the fields: replaced = 4 has to appear as "updated":4 and unchanged = 3 as
    // "up_to_date":3. The order of the keys is fixed too, because the whole line is compared.
    finished.summary = {.created = 5,
                        .replaced = 4,
                        .unchanged = 3,
                        .numbered = 2,
                        .titlesSharingAName = 6,
                        .repeated = 1,
                        .passedOver = 7,
                        .titles = 9,
                        .titlesWithoutDiscs = 8,
                        .sidesWithoutIdentifier = 10};
    window({.jsonSummary = true}).ShowMessage(finished);
    EXPECT_EQ(out.str(),
              "{\"new\":5,\"updated\":4,\"up_to_date\":3,\"numbered\":2,\"repeated\":1,"
              "\"passed_over\":7,\"titles\":9,\"titles_sharing_a_name\":6,\"titles_without_discs\":8,"
              "\"sides_without_identifier\":10}\n");
    // The summary in words still goes to standard error; the JSON line takes the place of
    // "Finished!" alone.
    EXPECT_EQ(err.str(), "tarnwick-convert: the counts in words\n");
}

TEST_F(ConsoleWindowTest, ADryRunSaysThatItsCountsAreWhatARunWouldHaveDone)
{
    // Standard output is the same as after a real run. Just the heading on standard error, placed
    // before the detail, tells the two apart.
    window({.dryRun = true}).ShowMessage(messageOf(MessageId::Finished, "1 disc-ID file"));
    EXPECT_EQ(out.str(), "Finished!\n");
    EXPECT_EQ(err.str(), "tarnwick-convert: dry run: nothing was written; a run would have done this:\n"
                         "tarnwick-convert: 1 disc-ID file\n");
}

TEST_F(ConsoleWindowTest, TheFlagAnswersTheCreateFolderQuestion)
{
    EXPECT_EQ(window({.createMissingFolder = true}).ShowMessage(messageOf(MessageId::CreateExportFolder)),
              MessageAnswer::Yes);
    // Joining both streams checks in one step that each is empty: a question answered by the flag
    // is not mentioned at all. They also need no clearing before the second half.
    EXPECT_EQ(out.str() + err.str(), "");

    // Without the flag the answer is No, and the line names the folder from the window's settings
    // together with the option that would have created it.
    EXPECT_EQ(window({}).ShowMessage(messageOf(MessageId::CreateExportFolder)), MessageAnswer::No);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(),
              "tarnwick-convert: \"/no/such/folder\": no such folder (--create-folder creates it)\n");
}

// The console knows a message by its identity: a reworded prompt changes neither where it goes nor
// how a question is answered.
TEST_F(ConsoleWindowTest, MessagesAreToldApartByTheirIdentityNotTheirText)
{
    // The message is put together by hand as identity, prompt, buttons and detail, with a prompt
    // that the program does not use, so a comparison by text would fail here.
    EXPECT_EQ(
        window({.createMissingFolder = true})
            .ShowMessage({MessageId::CreateExportFolder, "Make the folder?", MessageButtons::YesNo, {}}),
        MessageAnswer::Yes);
    EXPECT_EQ(out.str() + err.str(), "");

    // The line that scripts read is the identity's, whatever the prompt says (it is in the user's
    // language).
    window({}).ShowMessage({MessageId::Finished, "All done.", MessageButtons::Ok, "3 files"});
    EXPECT_EQ(out.str(), "Finished!\n");
    EXPECT_EQ(err.str(), "tarnwick-convert: 3 files\n");

    out.str("");
    err.str("");
    // The reverse case: the prompt of a success under the identity of a failure. It must stay off
    // standard output, and it is treated as any failure text, with its first letter lowered to
    // "finished!".
    window({}).ShowMessage({MessageId::RunFailed, messages::kFinished, MessageButtons::Ok, {}});
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "tarnwick-convert: finished!\n");

    // Another identity with the window's text of a check: the terminal's words follow the identity.
    out.str("");
    err.str("");
    // For this identity the prompt is not used at all: although it speaks of the collection path,
    // the line is about the export folder. A failed run, in contrast, is reported in the words of
    // its prompt.
    window({}).ShowMessage(
        {MessageId::EnterExportPath, messages::kEnterCollectionPath, MessageButtons::Ok, {}});
    EXPECT_EQ(err.str(), "tarnwick-convert: no export folder given: its path is empty\n");
}

TEST_F(ConsoleWindowTest, ProgressIsOneLineRewrittenInPlaceThatEndsBeforeTheNextMessage)
{
    auto& console = window({.showProgress = true});
    console.SetCaption(messages::kLoading);
    console.SetCaption("Progress: 1/2");
    console.SetCaption("Progress: 2/2");
    // Each caption returns to the start of the line with \r, and \x1b[K erases what is left to its
    // right. Without the erasing, "Progress: 1/2" with 13 characters would leave the last 10 of
    // the 23 in "Loading Profiler XML..." on the screen.
    EXPECT_EQ(err.str(), "\rLoading Profiler XML...\x1b[K\rProgress: 1/2\x1b[K\rProgress: 2/2\x1b[K");
    console.ShowMessage(messageOf(MessageId::Finished));
    // On a terminal both streams share the screen, so the progress line has to be ended first, or
    // "Finished!" would be written into it.
    EXPECT_EQ(err.str().back(), '\n');
    EXPECT_EQ(out.str(), "Finished!\n");
}

TEST_F(ConsoleWindowTest, NoProgressWhenStandardErrorIsNoTerminal)
{
    auto& console = window({});
    console.SetCaption("Progress: 1/2");
    console.ShowMessage(messageOf(MessageId::Finished));
    // Not even a line end may appear: there is no open progress line to finish when the captions
    // were dropped.
    EXPECT_EQ(err.str(), "");
}

TEST_F(ConsoleWindowTest, AnOpenProgressLineIsEndedWhenTheWindowGoes)
{
    window({.showProgress = true}).SetCaption("Progress: 1/2");
    // Runs the window's destructor while err is still there to be read. No message follows the
    // caption, so the line end can come from nowhere else.
    window_.reset();
    EXPECT_EQ(err.str(), "\rProgress: 1/2\x1b[K\n");
}

// The console's words on standard error follow the language in use; standard output does not.
class TranslatedConsoleWindowTest : public ConsoleWindowTest
{
protected:
    // Placed in the destructor so that it runs after each test of this fixture, also when a check
    // has ended the test early.
    ~TranslatedConsoleWindowTest() override { i18n::useLanguage("en"); }
};

TEST_F(TranslatedConsoleWindowTest, StandardErrorSpeaksTheLanguageAndStandardOutputStaysEnglish)
{
    struct LanguageCase
    {
        const char* language;
        std::string noFolder;
        std::string emptyExportPath;
        std::string invalidCollection;
        std::string dryRun;
    };
    const LanguageCase cases[] = {
        {"en", "tarnwick-convert: \"/no/such/folder\": no such folder (--create-folder creates it)\n",
         "tarnwick-convert: no export folder given: its path is empty\n",
         "tarnwick-convert: invalid collection file \"c.xml\": line 2\n",
         "tarnwick-convert: dry run: nothing was written; a run would have done this:\n"},
        {"de", "tarnwick-convert: \"/no/such/folder\": kein solcher Ordner (--create-folder legt ihn an)\n",
         "tarnwick-convert: kein Exportordner angegeben: sein Pfad ist leer\n",
         "tarnwick-convert: ungültige Sammlungsdatei \"c.xml\": line 2\n",
         "tarnwick-convert: Probelauf: nichts wurde geschrieben; ein Lauf hätte Folgendes getan:\n"},
        {"fr",
         "tarnwick-convert: \"/no/such/folder\"\u00a0: aucun dossier de ce nom (--create-folder le crée)\n",
         "tarnwick-convert: aucun dossier d’exportation indiqué\u00a0: son chemin est vide\n",
         "tarnwick-convert: fichier de collection non valide \"c.xml\": line 2\n",
         "tarnwick-convert: essai à blanc\u00a0: rien n’a été écrit\u00a0; une exécution aurait fait "
         "ceci\u00a0:\n"},
    };
    for (const auto& language : cases) {
        SCOPED_TRACE(language.language);
        i18n::useLanguage(language.language);
        // Shows one message in a new window and returns standard error. Both streams are cleared
        // first, so out then holds the output of the latest call alone and can be checked
        // afterwards.
        const auto said = [&](Flags flags, const Message& message) {
            out.str("");
            err.str("");
            window(flags).ShowMessage(message);
            return err.str();
        };
        EXPECT_EQ(said({}, messageOf(MessageId::CreateExportFolder)), language.noFolder);
        EXPECT_EQ(said({}, messageOf(MessageId::EnterExportPath)), language.emptyExportPath);
        EXPECT_EQ(said({}, messageOf(MessageId::InvalidCollection, "\"c.xml\": line 2")),
                  language.invalidCollection);
        EXPECT_EQ(said({.dryRun = true}, messageOf(MessageId::Finished, "3 files")),
                  language.dryRun + "tarnwick-convert: 3 files\n");
        // Left by the dry run just above: the line for scripts is not translated.
        EXPECT_EQ(out.str(), "Finished!\n");
        said({.jsonSummary = true}, messageOf(MessageId::Finished, "3 files"));
        // The first eight characters reach up to the first count: the key stays English in each
        // language, and the count is 0 because this message was given no summary counts.
        EXPECT_EQ(out.str().substr(0, 8), "{\"new\":0");
    }
}

// After the program's name a sentence goes on in lower case, but a German noun keeps its capital.
TEST_F(TranslatedConsoleWindowTest, OnlyGermanKeepsTheCapitalOfTheFirstWord)
{
    // The same English prompt is used for the three languages, so the first letter is the one
    // thing that can differ: "Could" becomes "could" for English and French and stays as it is for
    // German.
    for (const auto& [language, expected] : {std::pair{"en", "tarnwick-convert: could not write\n"},
                                             std::pair{"fr", "tarnwick-convert: could not write\n"},
                                             std::pair{"de", "tarnwick-convert: Could not write\n"}}) {
        i18n::useLanguage(language);
        err.str("");
        window({}).ShowMessage(messageOf(MessageId::RunFailed, "Could not write"));
        EXPECT_EQ(err.str(), expected) << language;
    }
}

} // namespace
} // namespace tarnwick::console
