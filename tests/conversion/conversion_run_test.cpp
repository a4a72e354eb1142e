/*
 * Runs whole conversions against a scripted window and checks what the user is shown and which
 * files land in the export folder. A test writes a collection, fills the window's two path boxes,
 * lets a run go through, then compares the recorded calls, captions, messages and details with the
 * folder's contents. Where the order of file calls or a failure matters, a recording or refusing
 * file system takes the place of the local one. Functions in atEventPoint act in the middle of a
 * run, as a user would: they close the window, edit a box or start a nested run. Messages,
 * captions and files pile up from run to run, so looping tests begin each round with startAfresh()
 * or a ScriptedWindow of their own.
 */
#include "conversion/conversion_run.h"
#include "conversion/disc_id_file.h"
#include "conversion/service_error.h"
#include "conversion/text.h"
#include "tests/support/collection_text.h"
#include "tests/support/conversion_fixture.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/scripted_window.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

#ifdef _WIN32
#include "conversion/windows_text.h"

#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test::listFolder;
using test::readFile;
using test::RecordingFileSystem;
using test::samplePath;
using test::ScriptedWindow;
using test::times;
using test::writeFile;
using Calls = std::vector<std::string>;

using ConversionRun = test::ConversionFixture;
using test::collectionOf;
using test::discOf;
using test::kIdA;
using test::kIdB;
using test::titleOf;

TEST_F(ConversionRun, FinishedRunWritesOneFilePerSixteenCharacterSide)
{
    // Three titles cover the ways a side can fall out. The second disc of the first title has an
    // identifier of five characters and an empty side, "Empty" lists no disc, and "Third" has side
    // B alone. Of all these, three sides carry sixteen characters, so three files are expected.
    writeCollection(titleOf("Two Sides: Both", discOf(kIdA, kIdB) + discOf("short", "")) +
                    titleOf("Empty", "") + titleOf("Third", discOf("", kIdA)));
    EXPECT_EQ(run(), RunEnd::Finished);
    // The listing is sorted by name, not by the order of writing, so it proves nothing about
    // order. A colon cannot stand in a Windows file name: "Two Sides: Both" becomes "Two Sides -
    // Both" in the name, while the document inside keeps the title as it was.
    EXPECT_EQ(exported(), "Third_1B.dvdid.xml\nTwo Sides - Both_1A.dvdid.xml\nTwo Sides - Both_1B.dvdid.xml");
    EXPECT_EQ(readFile(exportFolder / "Two Sides - Both_1B.dvdid.xml"),
              discIdDocument("Two Sides: Both", "90EAD374|D2D93874"));
    EXPECT_EQ(window.messages, Calls{"Finished!"});
    // Progress counts titles, not files: "Empty" yields no file and still moves the label to 2/3.
    EXPECT_EQ(window.captions,
              (Calls{"Loading Profiler XML...", "Progress: 1/3", "Progress: 2/3", "Progress: 3/3"}));
    // The box started without a separator at its end; the run wrote the completed path back into
    // it.
    EXPECT_EQ(window.exportFolder, text::fromPath(exportFolder) + text::kFolderSeparator);
}

TEST_F(ConversionRun, CallsTheWindowInTheDocumentedOrder)
{
    writeCollection(titleOf("One", discOf(kIdA)) + titleOf("Two", ""));
    run();
    const auto folder = text::fromPath(exportFolder);
    // The export box is completed before the collection box is read, and both are read before the
    // first event point. Each caption is followed by an event point, which gives the window a
    // chance to paint it and to take a click. The title "Two" lists no disc and still gets its
    // caption and its event point.
    EXPECT_EQ(window.calls,
              (Calls{"GetText export", "SetText export " + folder + text::kFolderSeparator,
                     "GetText profiler", "Caption Loading Profiler XML...", "Events", "Caption Progress: 1/2",
                     "Events", "Caption Progress: 2/2", "Events", "Message Finished!"}));
}

TEST_F(ConversionRun, HandsOnSideABeforeSideBAndNumbersDiscsPerTitle)
{
    // The disc number starts again at 1 with each title, and a title without discs in between does
    // not disturb it: "First" gives 1A, 1B, 2A, 2B and "Third" starts at 1A. The two discs of
    // "First" hold the same identifiers with the sides swapped, so all four sides still need
    // files.
    writeCollection(titleOf("First", discOf(kIdA, kIdB) + discOf(kIdB, kIdA)) + titleOf("Second", "") +
                    titleOf("Third", discOf(kIdA)));
    // A folder listing would come back sorted and hide the order of the saves, so the recorded
    // calls are compared instead. This file system knows just the paths put into its two sets,
    // hence both boxes are entered before the run.
    RecordingFileSystem recording;
    recording.folders.insert(window.exportFolder);
    recording.files.insert(window.profilerXml);
    EXPECT_EQ(runConversion(window, recording), RunEnd::Finished);
    // Read after the run on purpose: by now the box ends in the separator, so a file name can be
    // joined to it directly.
    const auto folder = window.exportFolder;
    EXPECT_EQ(recording.callsStartingWith("save "),
              (Calls{"save " + folder + "First_1A.dvdid.xml", "save " + folder + "First_1B.dvdid.xml",
                     "save " + folder + "First_2A.dvdid.xml", "save " + folder + "First_2B.dvdid.xml",
                     "save " + folder + "Third_1A.dvdid.xml"}));
}

// A run of another process into the folder makes the run wait before it reads the collection: it says
// so in the progress label and lets the window's events go on, so that a close ends the wait; once the
// folder is its own, it goes on as ever.
TEST_F(ConversionRun, WaitsForAnotherRunIntoTheFolderAndCanBeClosedMeanwhile)
{
    writeCollection(titleOf("T", discOf(kIdA)));
    for (const bool closeWhileWaiting : {false, true}) {
        SCOPED_TRACE(closeWhileWaiting ? "closed while waiting" : "waited");
        startAfresh();
        RecordingFileSystem recording;
        recording.folders.insert(window.exportFolder);
        recording.files.insert(window.profilerXml);
        // Three attempts to hold the folder are turned down and the fourth succeeds. An event
        // point follows each refusal, which is where the window can be closed.
        recording.heldElsewhere = 3;
        // The entry at index i is called at the i-th event point of the window, counted from 0.
        // Resizing leaves entry 0 empty, so nothing happens there; in the closing round entry 1
        // closes the window after the second refusal.
        window.atEventPoint.resize(2);
        if (closeWhileWaiting)
            window.atEventPoint[1] = [&] { window.closed = true; };
        // Taken before the run, while the box still lacks its separator; that is why one is added
        // here and cut off again for the "exists" call below.
        const auto folder = window.exportFolder + text::kFolderSeparator;
        if (closeWhileWaiting) {
            EXPECT_EQ(runConversion(window, recording), RunEnd::WindowClosed);
            EXPECT_EQ(window.captions, Calls{messages::kWaitingForFolder});
            // Closing at the second event point leaves two refusals on record instead of three.
            // There is no "hold" and no "file" entry: the run ended without the folder and without
            // having looked at the collection.
            EXPECT_EQ(recording.calls,
                      (Calls{"exists " + folder.substr(0, folder.size() - 1), "open " + folder,
                             "held elsewhere " + folder, "held elsewhere " + folder}));
            EXPECT_TRUE(window.messages.empty());
            continue;
        }
        EXPECT_EQ(runConversion(window, recording), RunEnd::Finished);
        EXPECT_EQ(window.captions, (Calls{messages::kWaitingForFolder, messages::kLoading, "Progress: 1/1"}));
        // The existence check uses the path as typed, the later calls the path with its separator.
        // The collection file is looked at after the hold is won, so a long wait cannot leave the
        // run with an outdated answer about it. The identity of the target name is asked before
        // the save, while an earlier file of that name can still be recognised.
        EXPECT_EQ(recording.calls,
                  (Calls{"exists " + folder.substr(0, folder.size() - 1), "open " + folder,
                         "held elsewhere " + folder, "held elsewhere " + folder, "held elsewhere " + folder,
                         "hold " + folder, "file " + window.profilerXml,
                         "identity " + folder + "T_1A.dvdid.xml", "save " + folder + "T_1A.dvdid.xml"}));
        // Three events while waiting, one after the loading caption, one after the title.
        EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "Events"), 5);
        EXPECT_EQ(window.messages, Calls{messages::kFinished});
    }
}

TEST_F(ConversionRun, EarlyEndsLeaveTheWindowAsDocumented)
{
    writeCollection(titleOf("T", discOf(kIdA)));
    const auto folder = text::fromPath(exportFolder);
    const auto missing = root.pathOf("new");
    // One early end and the state it must leave behind. The answers default to none, so the cases
    // that expect no question can leave them out.
    struct Case
    {
        const char* what;
        std::string exportText;
        std::string collectionText;
        std::vector<MessageAnswer> answers{};
        RunEnd end;
        Calls messages;
        std::string exportTextAfter;
    };
    // The export text afterwards shows how far a run came. Where it was refused or declined over
    // the export folder, the text is as typed; where the collection was at fault, the folder was
    // settled already and the text ends in one separator. A text that ended in a separator before
    // gets no second one. Three blanks count as a path and lead to the question, whereas an empty
    // box is refused outright.
    const Case cases[] = {
        {
            .what = "empty export text",
            .exportText = "",
            .collectionText = "ignored",
            .end = RunEnd::Refused,
            .messages = {"Please enter an export path!"},
            .exportTextAfter = "",
        },
        {
            .what = "answer No",
            .exportText = missing,
            .collectionText = root.pathOf("collection.xml"),
            .answers = {MessageAnswer::No},
            .end = RunEnd::Declined,
            .messages = {"Export folder does not exist. Create it?"},
            .exportTextAfter = missing,
        },
        {
            .what = "blanks are no empty text",
            .exportText = "   ",
            .collectionText = root.pathOf("collection.xml"),
            .answers = {MessageAnswer::No},
            .end = RunEnd::Declined,
            .messages = {"Export folder does not exist. Create it?"},
            .exportTextAfter = "   ",
        },
        {
            .what = "no collection file",
            .exportText = folder,
            .collectionText = root.pathOf("absent.xml"),
            .end = RunEnd::Refused,
            .messages = {"Please enter path to the Profiler XML!"},
            .exportTextAfter = folder + text::kFolderSeparator,
        },
        {
            .what = "collection path is a folder",
            .exportText = folder + text::kFolderSeparator,
            .collectionText = root.withSeparator(),
            .end = RunEnd::Refused,
            .messages = {"Please enter path to the Profiler XML!"},
            .exportTextAfter = folder + text::kFolderSeparator,
        },
        {
            .what = "empty collection path",
            .exportText = folder,
            .collectionText = "",
            .end = RunEnd::Refused,
            .messages = {"Please enter path to the Profiler XML!"},
            .exportTextAfter = folder + text::kFolderSeparator,
        },
    };
    for (const auto& c : cases) {
        // A window for each case keeps messages and answers of one case out of the next.
        ScriptedWindow fresh;
        fresh.exportFolder = c.exportText;
        fresh.profilerXml = c.collectionText;
        fresh.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(runConversion(fresh, fileSystem), c.end) << c.what;
        EXPECT_EQ(fresh.messages, c.messages) << c.what;
        EXPECT_EQ(fresh.exportFolder, c.exportTextAfter) << c.what;
        EXPECT_EQ(fresh.captions, Calls{}) << c.what << ": an early end sets no caption";
        EXPECT_EQ(exported(), "") << c.what;
    }
    // Two cases answered No to creating a folder, one of them for this path, and a refusal must
    // leave the disk as it was.
    EXPECT_FALSE(fs::exists(root.path() / "new"));
}

TEST_F(ConversionRun, EmptyExportTextLooksAtNothingElse)
{
    window.exportFolder = "";
    run();
    // The whole record is compared, so reading the collection box or passing an event point would
    // already fail the test.
    EXPECT_EQ(window.calls, (Calls{"GetText export", "Message Please enter an export path!"}));
}

TEST_F(ConversionRun, CreatesAMissingFolderOnYesBeforeTheSeparatorIsAdded)
{
    writeCollection(titleOf("T", discOf(kIdA)));
    // Two levels are missing here, "new" and "deeper" inside it. One question and one Yes must
    // create both.
    const auto deeper = root.pathOf("new") + text::kFolderSeparator + "deeper";
    window.exportFolder = deeper;
    window.answers = {MessageAnswer::Yes};
    EXPECT_EQ(run(), RunEnd::Finished);
    EXPECT_EQ(window.messages, (Calls{"Export folder does not exist. Create it?", "Finished!"}));
    EXPECT_EQ(window.exportFolder, deeper + text::kFolderSeparator);
    EXPECT_EQ(listFolder(root.path() / "new" / "deeper"), "T_1A.dvdid.xml");
}

TEST_F(ConversionRun, MissingCollectionIsReportedAfterTheFolderIsSettled)
{
    window.exportFolder = root.pathOf("made");
    window.profilerXml = root.pathOf("absent.xml");
    // The folder is created although the run is then refused: the collection is checked second,
    // and a later refusal does not undo the folder or the completed text in the box.
    window.answers = {MessageAnswer::Yes};
    EXPECT_EQ(run(), RunEnd::Refused);
    EXPECT_TRUE(fs::is_directory(root.path() / "made"));
    EXPECT_EQ(window.exportFolder, root.pathOf("made") + text::kFolderSeparator);
    EXPECT_EQ(window.messages.back(), "Please enter path to the Profiler XML!");
}

TEST_F(ConversionRun, InvalidCollectionsAreRefusedWithoutWritingAnything)
{
    // Three ways to fail as a collection: a document cut off after 120 bytes, a root whose name
    // differs in case (XML names are case-sensitive), and no bytes at all, which is no well-formed
    // document either.
    const std::pair<const char*, std::string> cases[] = {
        {"not well-formed", collectionOf(titleOf("T", discOf(kIdA))).substr(0, 120)},
        {"lower-case root", "<collection>" + titleOf("T", discOf(kIdA)) + "</collection>"},
        {"empty file", ""},
    };
    for (const auto& [what, bytes] : cases) {
        ScriptedWindow fresh;
        fresh.exportFolder = text::fromPath(exportFolder) + text::kFolderSeparator;
        fresh.profilerXml = root.pathOf("collection.xml");
        writeFile(root.path() / "collection.xml", bytes);
        EXPECT_EQ(runConversion(fresh, fileSystem), RunEnd::Refused) << what;
        EXPECT_EQ(fresh.messages, Calls{"Invalid collection file!"}) << what;
        // The message is the same for all three, so the detail must at least name the file in
        // quotes. at(0) throws if there is no detail, which fails the test instead of reading past
        // the end.
        EXPECT_NE(fresh.details.at(0).find(text::quoted(fresh.profilerXml)), std::string::npos) << what;
        // The label stays at loading, because the file passed the check of its path and was
        // refused when its contents were read.
        EXPECT_EQ(fresh.caption, "Loading Profiler XML...") << what;
        EXPECT_EQ(exported(), "") << what;
    }
}

TEST_F(ConversionRun, ACollectionWithoutTitlesFinishesAtTheLoadingCaption)
{
    // The title is complete, with a disc and a valid identifier, but sits one level too deep,
    // inside "Other". It must not be found there: with no title counted, no progress caption
    // follows the loading one.
    writeCollection("<Other><DVD><Title>Nested</Title><Discs>" + discOf(kIdA) + "</Discs></DVD></Other>");
    EXPECT_EQ(run(), RunEnd::Finished);
    EXPECT_EQ(window.caption, "Loading Profiler XML...");
    EXPECT_EQ(window.messages, Calls{"Finished!"});
    EXPECT_EQ(exported(), "");
}

TEST_F(ConversionRun, ASecondRunWritesTheSameFilesAgain)
{
    writeCollection(titleOf("T", discOf(kIdA)));
    run();
    const auto after = window.exportFolder;
    // Bytes that no run would write, so the comparison below can tell a rewritten file from one
    // that was left alone.
    writeFile(exportFolder / "T_1A.dvdid.xml", "changed by hand");
    run();
    // The box ended in a separator when the second run read it; equal text means that no second
    // one was added.
    EXPECT_EQ(window.exportFolder, after);
    EXPECT_EQ(readFile(exportFolder / "T_1A.dvdid.xml"), discIdDocument("T", "3482D756|24A7364D"));
    EXPECT_EQ(window.messages, (Calls{"Finished!", "Finished!"}));
}

// The nested run goes into the folder that the outer run holds: it shares the hold and never waits.
TEST_F(ConversionRun, AClickAtAnEventPointRunsANestedConversionToItsEnd)
{
    writeCollection(titleOf("T", discOf(kIdA)));
    bool nested = false;
    // Only entry 0 is set, and the window's event points are counted on through the nested run.
    // The function is therefore called once, after the outer run's loading caption, and does not
    // start a third run from inside the second.
    window.atEventPoint = {[&] {
        nested = true;
        EXPECT_EQ(runConversion(window, fileSystem), RunEnd::Finished);
    }};
    EXPECT_EQ(run(), RunEnd::Finished);
    ASSERT_TRUE(nested);
    // The order shows the nesting: the outer run loads, the nested one loads and counts its title,
    // and only then does the outer one count its own. Both write the same file, so one remains.
    EXPECT_EQ(window.captions, (Calls{"Loading Profiler XML...", "Loading Profiler XML...", "Progress: 1/1",
                                      "Progress: 1/1"}));
    EXPECT_EQ(window.messages, (Calls{"Finished!", "Finished!"}));
    EXPECT_EQ(exported(), "T_1A.dvdid.xml");
}

// Each run writes into the folder that it settled, a nested one too.
TEST_F(ConversionRun, ANestedRunUsesTheFolderItSettledAndTheOuterRunKeepsItsOwn)
{
    writeCollection(titleOf("One", discOf(kIdA)) + titleOf("Two", discOf(kIdB)));
    const auto inner = root.path() / "inner";
    fs::create_directory(inner);
    window.atEventPoint.resize(2);
    // Entry 1 is reached after the outer run has converted "One". The box is pointed elsewhere at
    // that moment, and "Two" must still go to the folder the outer run began with.
    window.atEventPoint[1] = [&] {
        window.exportFolder = text::fromPath(inner);
        EXPECT_EQ(runConversion(window, fileSystem), RunEnd::Finished);
    };
    EXPECT_EQ(run(), RunEnd::Finished);
    EXPECT_EQ(exported(), "One_1A.dvdid.xml\nTwo_1A.dvdid.xml");
    EXPECT_EQ(listFolder(inner), "One_1A.dvdid.xml\nTwo_1A.dvdid.xml");
    // The nested run finishes first, so its detail comes first. Each run reports two new files,
    // since neither counts what the other one wrote.
    EXPECT_EQ(window.details,
              (Calls{finishedDetail(text::fromPath(inner) + text::kFolderSeparator, {.created = 2}),
                     finishedDetail(exportPath(""), {.created = 2})}));
}

// POSIX only: "~" is the HOME of a POSIX shell.
#ifndef _WIN32
// The boxes keep what the user typed; the run resolves "~" and file:// URLs when it reads them.
TEST_F(ConversionRun, ResolvesHomeAndFileUrlsButKeepsTheTextsAsTyped)
{
    writeCollection(titleOf("T", discOf(kIdA)));
    const char* oldHome = std::getenv("HOME");
    // Copied into a string at once: the pointer from getenv may no longer be valid after setenv
    // changes the variable.
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", text::fromPath(root.path()).c_str(), 1);
    struct Case
    {
        const char* what;
        std::string exportText;
        std::string collectionText;
        std::string madeFolder;
    };
    // Both folders are missing, so each case also goes through the question. "~/tildeout" is
    // created below the new HOME, and "%20" in the URL becomes the blank in "url out". The
    // separator is added to the typed text, giving "~/tildeout/" and not the resolved path.
    const Case cases[] = {
        {"home", "~/tildeout", "~/collection.xml", "tildeout"},
        {"file URL", "file://" + (root.pathOf("url%20out")), "file://" + (root.pathOf("collection.xml")),
         "url out"},
    };
    for (const auto& c : cases) {
        ScriptedWindow fresh;
        fresh.exportFolder = c.exportText;
        fresh.profilerXml = c.collectionText;
        fresh.answers = {MessageAnswer::Yes};
        EXPECT_EQ(runConversion(fresh, fileSystem), RunEnd::Finished) << c.what;
        EXPECT_EQ(listFolder(root.path() / c.madeFolder), "T_1A.dvdid.xml") << c.what;
        EXPECT_EQ(fresh.exportFolder, c.exportText + text::kFolderSeparator) << c.what;
        EXPECT_EQ(fresh.profilerXml, c.collectionText) << c.what;
    }
    // A variable that was unset must become unset again; setting it to an empty text would leave
    // later tests a different environment.
    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}
#endif

// Sets an environment variable of the test program for as long as it lives.
class ScopedVariable
{
public:
    // Only the pointer to the name is kept, not a copy, so the name must outlive the object. A
    // string literal does.
    ScopedVariable(const char* name, const fs::path& value) : name_(name)
    {
#ifdef _WIN32
        // The wide form of the call takes the folder's path whatever letters it holds; the narrow
        // form would depend on the code page.
        _wputenv_s(fs::path(name).wstring().c_str(), value.wstring().c_str());
#else
        ::setenv(name, value.c_str(), 1);
#endif
    }
    // The variable is removed, not set back to an earlier value, so the class suits names that
    // nothing else in the environment uses. On Windows an empty value is how _wputenv_s removes a
    // variable.
    ~ScopedVariable()
    {
#ifdef _WIN32
        _wputenv_s(fs::path(name_).wstring().c_str(), L"");
#else
        ::unsetenv(name_);
#endif
    }
    // A copy would remove the variable when it is destroyed, while the first object still needs
    // it.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
};

// The working folder of the test program, moved for as long as it lives.
class ScopedWorkingFolder
{
public:
    // The old folder is read in the initialiser, which runs before the body moves the program away
    // from it. In the body's place the order would be lost and the destructor would return to the
    // wrong folder.
    explicit ScopedWorkingFolder(const fs::path& folder) : previous_(fs::current_path())
    {
        fs::current_path(folder);
    }
    // As a local of the test body this runs before the fixture is torn down, also when an
    // assertion returns early. The program has then left the temporary folder, which matters on
    // Windows, where a process's working folder cannot be removed.
    ~ScopedWorkingFolder() { fs::current_path(previous_); }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    // An absolute path, as current_path() returns it, so it leads back from wherever the program
    // stands.
    fs::path previous_;
};

// Paths as users paste them: quoted by "Copy as path" or a terminal's drag and drop, with a line break
// that a file manager copies along, with an environment variable, relative to the working folder. Each
// reaches the folder it means, asks the question (if at all) and ends "Finished!" with that folder's
// whole path, and the box keeps the text as typed, with the separator after the path inside it.
TEST_F(ConversionRun, PastedPathsReachTheFolderTheyMean)
{
    writeCollection(titleOf("T", discOf(kIdA)));
    const auto folder = text::fromPath(exportFolder);
    const auto sep = std::string(1, text::kFolderSeparator);
    const ScopedVariable variable("TARNWICK_TEST_EXPORT", exportFolder);
    // The relative cases count from here: "export" means the existing export folder, "relative"
    // one that is not there yet.
    const ScopedWorkingFolder working(root.path());
    // The typed text and the folder it means are kept apart, because the box must show the first
    // while the files go to the second.
    struct Case
    {
        std::string typed;
        std::string collection;
        std::string usedFolder; // where the files go, as "Finished!" names it
        std::string boxAfter;
        bool asked = false; // the folder is made on Yes
    };
    const std::string collection = root.pathOf("collection.xml");
    // The separator belongs to the path, not to the end of the text: a quoted path gets it before
    // the closing quote, and one with a line break behind it gets it before the break. Where the
    // path already ends in a separator the text stays as it was. The Windows case with the
    // variable in lower case works because Windows ignores case in the names of environment
    // variables.
    const Case cases[] = {
#ifdef _WIN32
        {"\"" + folder + "\"", "\"" + collection + "\"", folder + sep, "\"" + folder + sep + "\""},
        {"\"" + folder + sep + "\"", collection, folder + sep, "\"" + folder + sep + "\""},
        {"%TARNWICK_TEST_EXPORT%", "%TARNWICK_TEST_EXPORT%\\..\\collection.xml", folder + sep,
         "%TARNWICK_TEST_EXPORT%" + sep},
        {"\"%tarnwick_test_export%\"\r\n", collection, folder + sep,
         "\"%tarnwick_test_export%" + sep + "\"\r\n"},
#else
        {"'" + folder + "'", "'" + collection + "'", folder + sep, "'" + folder + sep + "'"},
        {"\"" + folder + "\"", "\"" + collection + "\"", folder + sep, "\"" + folder + sep + "\""},
#endif
        {folder + "\n", collection + "\r\n", folder + sep, folder + sep + "\n"},
        {"\t" + folder + sep + "\r\n", "\t" + collection, folder + sep, "\t" + folder + sep + "\r\n"},
        {"relative", "collection.xml", root.pathOf("relative") + sep, "relative" + sep, true},
        {"export", collection, folder + sep, "export" + sep},
    };
    for (const auto& c : cases) {
        ScriptedWindow fresh;
        fresh.exportFolder = c.typed;
        fresh.profilerXml = c.collection;
        // An answer is on hand in each case, but only "relative" may use it; the list of details
        // below would show a question asked anywhere else.
        fresh.answers = {MessageAnswer::Yes};
        EXPECT_EQ(runConversion(fresh, fileSystem), RunEnd::Finished)
            << text::quoted(c.typed) << ": " << (fresh.details.empty() ? "" : fresh.details.back());
        const auto finished = finishedDetail(c.usedFolder, {.created = 1});
        // The question's detail is the whole path of the folder to be made, even though just
        // "relative" was typed. It comes before the detail of the finished run.
        const auto expected =
            c.asked ? Calls{text::quoted(root.pathOf("relative")), finished} : Calls{finished};
        EXPECT_EQ(fresh.details, expected) << text::quoted(c.typed);
        EXPECT_EQ(fresh.exportFolder, c.boxAfter) << text::quoted(c.typed);
        EXPECT_EQ(fresh.profilerXml, c.collection) << text::quoted(c.typed);
        // The box as the run left it names the same folder at the next run.
        fresh.messages.clear();
        EXPECT_EQ(runConversion(fresh, fileSystem), RunEnd::Finished) << "again: " << text::quoted(c.typed);
        EXPECT_EQ(fresh.exportFolder, c.boxAfter) << "again: " << text::quoted(c.typed);
        // The cases share the export folder, and each expects one new file. A file left behind
        // would be counted as up to date in the next case. The returned true also proves that the
        // file was in the folder named by the case.
        EXPECT_EQ(fs::remove(fs::path(text::toPath(c.usedFolder)) / "T_1A.dvdid.xml"), true)
            << text::quoted(c.typed);
    }
    EXPECT_EQ(listFolder(root.path()), "collection.xml\nexport\nrelative")
        << "no folder named after a quote or a line break";
}

// A line break inside a path, a path of line breaks alone and (elsewhere than on Windows) a URL of
// another computer name no folder: each box says so, and nothing is created.
TEST_F(ConversionRun, PathsThatNameNoFolderAreRefusedWithTheReason)
{
    writeCollection(titleOf("T", discOf(kIdA)));
    const ScopedWorkingFolder working(root.path());
    const auto folder = text::fromPath(exportFolder);
    const std::string collection = root.pathOf("collection.xml");
    const std::string lineBreak = ": a path cannot hold a line break, and this one holds one";
    struct Case
    {
        std::string exportText;
        std::string collectionText;
        // The identifier of the message tells which of the two boxes is to blame.
        MessageId id;
        std::string detail;
    };
    // The detail quotes the text with its line breaks written as escapes, so that it stays on one
    // line and the user can see what is wrong. In the cases about the collection the export folder
    // is in order, since a bad export path would be reported first.
    const Case cases[] = {
        {folder + "\nsecond", collection, MessageId::EnterExportPath,
         text::quoted(folder + "\nsecond") + lineBreak},
        {"\r\n", collection, MessageId::EnterExportPath,
         "\"\\r\\n\": it holds no path, only line breaks or tabs"},
        {folder, collection + "\nx.xml", MessageId::EnterCollectionPath,
         text::quoted(collection + "\nx.xml") + lineBreak},
#ifndef _WIN32
        {"file://otherhost/x", collection, MessageId::EnterExportPath,
         "\"file://otherhost/x\": the URL names another computer (\"otherhost\"), and no path on this one "
         "leads to its files"},
        {folder, "file://otherhost/c.xml", MessageId::EnterCollectionPath,
         "\"file://otherhost/c.xml\": the URL names another computer (\"otherhost\"), and no path on this "
         "one "
         "leads to its files"},
#endif
    };
    for (const auto& c : cases) {
        ScriptedWindow fresh;
        fresh.exportFolder = c.exportText;
        fresh.profilerXml = c.collectionText;
        // Yes is ready in case a question is asked by mistake: a folder would then be created and
        // the listing after the loop would show it.
        fresh.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
        EXPECT_EQ(runConversion(fresh, fileSystem), RunEnd::Refused) << text::quoted(c.exportText);
        // Exactly one message is allowed, so neither a question nor a second complaint may come
        // with it.
        EXPECT_EQ(fresh.ids, std::vector<MessageId>{c.id}) << text::quoted(c.exportText);
        EXPECT_EQ(fresh.details, Calls{c.detail}) << text::quoted(c.exportText);
        EXPECT_EQ(exported(), "");
    }
    EXPECT_EQ(listFolder(root.path()), "collection.xml\nexport");
}

// An export path that names a file says so at once, without the question whose Yes could only fail.
TEST_F(ConversionRun, AnExportPathThatNamesAFileIsRefusedAtOnce)
{
    writeCollection(titleOf("T", discOf(kIdA)));
    const auto file = root.pathOf("collection.xml");
    // With a separator at its end the text looks like a folder, yet it still leads to the same
    // file and must get the same reason.
    for (const auto& typed : {file, file + text::kFolderSeparator}) {
        ScriptedWindow fresh;
        fresh.exportFolder = typed;
        fresh.profilerXml = file;
        fresh.answers = {MessageAnswer::Yes};
        EXPECT_EQ(runConversion(fresh, fileSystem), RunEnd::Refused) << typed;
        // A question would appear here as a message before this one. The box also stays as typed:
        // the separator is added only to a path that has been settled as a folder.
        EXPECT_EQ(fresh.ids, std::vector<MessageId>{MessageId::EnterExportPath}) << typed;
        EXPECT_EQ(fresh.details, Calls{text::quoted(typed) + ": a file, not a folder"}) << typed;
        EXPECT_EQ(fresh.exportFolder, typed);
    }
}

// POSIX only: the case of a named pipe needs mkfifo.
#ifndef _WIN32
// The detail line of each check names the path it is about and what is wrong with it.
TEST_F(ConversionRun, ChecksNameThePathAndTheReason)
{
    writeCollection(titleOf("T", discOf(kIdA)));
    const auto folder = text::fromPath(exportFolder);
    const auto pipe = root.pathOf("a pipe");
    // Opening a named pipe to read waits until someone opens it to write, so a run that tried to
    // read this one would hang. It has to be turned away by its kind.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case
    {
        const char* what;
        std::string collectionText;
        std::string detail;
    };
    // The blank in the third case is part of the file name and is not trimmed; the quotes in the
    // detail make it visible. An empty box has no path to name, so its detail is empty.
    const Case cases[] = {
        {"empty box", "", ""},
        {"nothing there", root.pathOf("absent.xml"),
         text::quoted(root.pathOf("absent.xml")) + ": no such file"},
        {"blank at the end", root.pathOf("collection.xml") + " ",
         text::quoted(root.pathOf("collection.xml") + " ") + ": no such file"},
        {"a folder", folder, text::quoted(folder) + ": a folder, not a file"},
        {"neither file nor folder", pipe, text::quoted(pipe) + ": not a regular file"},
    };
    for (const auto& c : cases) {
        ScriptedWindow fresh;
        fresh.exportFolder = folder + text::kFolderSeparator;
        fresh.profilerXml = c.collectionText;
        EXPECT_EQ(runConversion(fresh, fileSystem), RunEnd::Refused) << c.what;
        EXPECT_EQ(fresh.messages, Calls{"Please enter path to the Profiler XML!"}) << c.what;
        EXPECT_EQ(fresh.details, Calls{c.detail}) << c.what;
    }

    // The collection box is left empty: the answer No ends the run before it would matter.
    ScriptedWindow asking;
    asking.exportFolder = root.pathOf("new");
    asking.answers = {MessageAnswer::No};
    runConversion(asking, fileSystem);
    EXPECT_EQ(asking.details, Calls{text::quoted(root.pathOf("new"))});
}
#endif

// A run settles both paths before it lets events through: edits at its event points (such as a
// half-deleted folder name) are for the next run, and every file of this one goes to its folder.
TEST_F(ConversionRun, EditsAtEventPointsTakeEffectAtTheNextRun)
{
    writeFile(root.path() / "other.xml", collectionOf(titleOf("Other", discOf(kIdA))));
    writeCollection(titleOf("One", discOf(kIdA)) + titleOf("Two", discOf(kIdB)) +
                    titleOf("Three", discOf(kIdA)));
    const auto folder = text::fromPath(exportFolder);
    // Two characters less turn "export" into "expo", the state of a box while its text is being
    // deleted.
    const auto truncated = folder.substr(0, folder.size() - 2);
    // Entry 0 acts after the loading caption and entry 1 after the first title. Both edits come
    // too late for this run, which must still convert all three titles of the first collection
    // into the first folder.
    window.atEventPoint = {
        [&] { window.profilerXml = root.pathOf("other.xml"); },
        [&] { window.exportFolder = truncated; },
    };
    EXPECT_EQ(run(), RunEnd::Finished);
    EXPECT_EQ(exported(), "One_1A.dvdid.xml\nThree_1A.dvdid.xml\nTwo_1A.dvdid.xml");
    // No "expo" may appear here: the edited text must not have been used, not even to create a
    // folder.
    EXPECT_EQ(listFolder(root.path()), "collection.xml\nexport\nother.xml");
    EXPECT_EQ(window.details.back(), finishedDetail(folder + text::kFolderSeparator, {.created = 3}));

    // The next run reads both boxes afresh.
    fs::create_directory(truncated);
    // Without this the window would still hold functions that edit its boxes, and the second run
    // is to find them unchanged.
    window.atEventPoint.clear();
    EXPECT_EQ(run(), RunEnd::Finished);
    EXPECT_EQ(listFolder(truncated), "Other_1A.dvdid.xml");
}

TEST_F(ConversionRun, ClosingTheWindowEndsTheRunWithoutAnotherWriteOrMessage)
{
    writeCollection(titleOf("One", discOf(kIdA)) + titleOf("Two", discOf(kIdB)));
    // Event point 0 follows the loading caption, so nothing has been written yet. Event point 1
    // follows the first title, whose file stays. In both rounds the run must notice the closed
    // window as soon as the events return.
    for (std::size_t closeAt : {0U, 1U}) {
        startAfresh();
        window.atEventPoint.resize(closeAt + 1);
        window.atEventPoint[closeAt] = [&] { window.closed = true; };
        EXPECT_EQ(run(), RunEnd::WindowClosed);
        EXPECT_TRUE(window.messages.empty()) << closeAt;
        EXPECT_EQ(exported(), closeAt == 0 ? "" : "One_1A.dvdid.xml");
        // The last recorded call is the event point itself: after it the run may not touch the
        // window, not even for a caption.
        EXPECT_EQ(window.calls.back(), "Events");
    }
}

// The local file system, whose export folder refuses to save one name, as a full disk would.
class RefusingOneName : public FileSystem
{
public:
    // The local file system is held by reference and must outlive this object.
    RefusingOneName(FileSystem& local, std::string refused) : local_(local), refused_(std::move(refused)) {}

    bool FolderExists(const std::string& path) override { return local_.FolderExists(path); }
    bool FileExists(const std::string& path) override { return local_.FileExists(path); }
    bool EntryExists(const std::string& path) override { return local_.EntryExists(path); }
    void CreateFolder(const std::string& path) override { local_.CreateFolder(path); }
    // The folder returned wraps the local one and owns it, so whatever the local folder holds is
    // given up when the wrapper is destroyed. The path and the refused name are copied into it,
    // which leaves it independent of the arguments.
    std::unique_ptr<ExportFolder> OpenExportFolder(const std::string& path) override
    {
        return std::make_unique<Folder>(local_.OpenExportFolder(path), path, refused_);
    }

private:
    class Folder final : public ExportFolder
    {
    public:
        Folder(std::unique_ptr<ExportFolder> local, std::string path, std::string refused)
            : local_(std::move(local)), path_(std::move(path)), refused_(std::move(refused))
        {}
        // Passed on unchanged, so names are recognised and numbered just as in an ordinary run.
        std::optional<FileIdentity> IdentityOf(const std::string& name) override
        {
            return local_->IdentityOf(name);
        }
        SavedFile SaveFile(const std::string& name, std::string_view bytes) override
        {
            // The comparison is with the bare file name, without the folder. The exception comes
            // before the local save, so no part of the refused file reaches the disk. The message
            // joins path and name directly, which relies on the path ending in a separator.
            if (name == refused_)
                throw ServiceError("Could not write " + text::quoted(path_ + name) +
                                   ": No space left on device");
            return local_->SaveFile(name, bytes);
        }

    private:
        std::unique_ptr<ExportFolder> local_;
        std::string path_;
        std::string refused_;
    };

    FileSystem& local_;
    std::string refused_;
};

TEST_F(ConversionRun, AFailureIsShownAndKeepsWhatWasWrittenBefore)
{
    // "Full" has two discs and the refusal hits the second. The first disc's file stays although
    // its title was not completed.
    writeCollection(titleOf("Before", discOf(kIdA)) + titleOf("Full", discOf(kIdA) + discOf(kIdB)) +
                    titleOf("After", discOf(kIdA)));
    RefusingOneName full(fileSystem, "Full_2A.dvdid.xml");
    EXPECT_EQ(runConversion(window, full), RunEnd::Failed);
    EXPECT_EQ(window.messages, Calls{"Could not write " + text::quoted(exportPath("Full_2A.dvdid.xml")) +
                                     ": No space left on device"});
    // One title of three was completed, and the label agrees: it still reads 1/3, because a
    // caption is set after the whole title. Nothing of "After" is tried.
    EXPECT_EQ(window.details, Calls{"The run stopped at the title \"Full\", 1 of 3 titles converted: the "
                                    "disc-ID files written before are complete, the later titles were not "
                                    "converted."});
    EXPECT_EQ(exported(), "Before_1A.dvdid.xml\nFull_1A.dvdid.xml");
    EXPECT_EQ(window.caption, "Progress: 1/3");
}

// A folder and a file name that pass 260 characters together (the old limit of a Windows path) are
// created and written like any other.
TEST_F(ConversionRun, APathPastTwoHundredAndSixtyCharactersIsWritten)
{
    auto deep = window.exportFolder;
    // Each step adds 41 characters, a separator and a name of 40, so a shorter start ends between
    // 270 and 310. The single names stay short; it is the sum that is long.
    while (deep.size() < 270)
        deep += text::kFolderSeparator + std::string(40, 'd');
    window.exportFolder = deep;
    window.answers = {MessageAnswer::Yes};
    // The title fills the path up to 340 characters: a folder of 305, one separator, 21 letters
    // and the 13 characters of "_1A.dvdid.xml". With a folder of 270 to 310 the title has 56 to 16
    // letters, so it is never empty and far below the limit for one name.
    const std::string title(340 - deep.size() - std::string("_1A.dvdid.xml").size() - 1, 't');
    writeCollection(titleOf(title, discOf(kIdA)) + titleOf("Next", discOf(kIdA)));
    ASSERT_EQ(run(), RunEnd::Finished) << window.messages.back();
    const auto file = deep + text::kFolderSeparator + title + "_1A.dvdid.xml";
    EXPECT_EQ(file.size(), 340U);
    EXPECT_TRUE(fileSystem.FileExists(file)) << file;
    EXPECT_TRUE(fileSystem.FileExists(deep + text::kFolderSeparator + "Next_1A.dvdid.xml"));
}

// No title is too long for a run: its file name is cut to what the file system takes, its file holds
// the whole title, and the next title is converted as well.
TEST_F(ConversionRun, ALongTitleNeverStopsTheRun)
{
    // One visible letter of three bytes: an "e" and a combining mark of two bytes. A cut between
    // them would change the letter.
    const std::string mark = "e\xCC\x81";
    // The 13 bytes of "_1A.dvdid.xml" and a title of 242 bytes make 255. The others are chosen so
    // that a plain cut at 242 would go wrong: 81 characters of three bytes are 243, of which 80
    // fit whole. After "aaa" come characters of four bytes, and 59 of them reach 239, since one
    // more would make 243. In the last two titles the limit falls right before the mark and in the
    // middle of it.
    const std::string titles[] = {
        times(242, "a"), // the longest name that fits
        times(243, "a"), // one more
        times(100000, "W"),
        times(122, "\xC3\xA9"), // é: 244 bytes
        times(243, "\xC3\xA9"),
        times(81, "\xE6\x97\xA5"), // 日: 243 bytes
        times(300, "\xE6\x97\xA5"),
        times(61, "\xF0\x9F\x8E\xAC"), // 🎬: 244 bytes
        "aaa" + times(121, "\xF0\x9F\x8E\xAC"),
        times(241, "a") + mark, // the cut falls on the combining mark
        times(240, "a") + mark + times(40, "a"),
    };
    for (const auto& title : titles) {
        SCOPED_TRACE(title.substr(0, 40) + "... " + std::to_string(title.size()) + " bytes");
        startAfresh();
        // The second one is numbered: its name leaves room for " (2)".
        writeCollection(titleOf(title, discOf(kIdA)) + titleOf(title, discOf(kIdB)) +
                        titleOf("Next", discOf(kIdA)));
        ASSERT_EQ(run(), RunEnd::Finished) << window.messages.back();
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(exportFolder)) {
            const auto name = text::fromPath(entry.path().filename());
            names.push_back(name);
            EXPECT_LE(name.size(), kLongestFileName) << name;
        }
        // Two files for the title that occurs twice and one for "Next". Fewer would mean that a
        // shortened name replaced another file.
        ASSERT_EQ(names.size(), 3U) << listFolder(exportFolder);
        EXPECT_TRUE(fs::exists(exportFolder / "Next_1A.dvdid.xml"));
        std::size_t wholeTitles = 0;
        for (const auto& name : names) {
            const auto bytes = readFile(exportFolder / text::toPath(name));
            // Which file holds which identifier is left open; what counts is that the title inside
            // is not shortened along with the name.
            if (bytes == discIdDocument(title, formatDiscId(kIdA)) ||
                bytes == discIdDocument(title, formatDiscId(kIdB)))
                ++wholeTitles;
        }
        EXPECT_EQ(wholeTitles, 2U) << "each file holds the whole title";
        // The file names of the long title start as the title does, and end whole.
        EXPECT_EQ(std::count_if(names.begin(), names.end(),
                                [&](const std::string& name) {
                                    // "_1A (2).dvdid.xml" has 17 characters, and the rest of the
                                    // name must be a beginning of the title. For a name of 255
                                    // bytes that rest is at most 238. The test for the ending
                                    // comes first and guards the subtraction, which would wrap
                                    // around for a name shorter than 17.
                                    return name.ends_with("_1A (2).dvdid.xml") &&
                                           title.starts_with(name.substr(0, name.size() - 17));
                                }),
                  1)
            << listFolder(exportFolder);
    }
}

TEST_F(ConversionRun, EveryKindOfFailureEndsTheRunWithOneMessage)
{
    writeCollection(titleOf("One", discOf(kIdA, kIdB)) + titleOf("Two", discOf(kIdA)));
    // The three kinds are worded differently: the text of a ServiceError is shown as it is, a lack
    // of memory has a sentence of its own, and another standard exception has its text put after
    // "The conversion stopped: ".
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[] { throw ServiceError("Could not write \"x\": No space left on device"); },
         "Could not write \"x\": No space left on device"},
        {[] { throw std::bad_alloc(); }, "Not enough memory to finish the conversion"},
        {[] { throw std::runtime_error("no conversion to UTF-16"); },
         "The conversion stopped: no conversion to UTF-16"},
    };
    for (const auto& [failure, message] : cases) {
        startAfresh();
        RecordingFileSystem fileSystemThatFails;
        fileSystemThatFails.folders.insert(window.exportFolder);
        fileSystemThatFails.files.insert(window.profilerXml);
        int saves = 0;
        fileSystemThatFails.whenSaving = [&](const std::string&) {
            // The second save is side B of "One". Side A is done by then, but its title is not,
            // hence "0 of 2" below and a label that still says loading.
            if (++saves == 2)
                failure();
        };
        EXPECT_EQ(runConversion(window, fileSystemThatFails), RunEnd::Failed);
        EXPECT_EQ(window.messages, Calls{message});
        EXPECT_EQ(window.details, Calls{"The run stopped at the title \"One\", 0 of 2 titles converted: the "
                                        "disc-ID files written before are complete, the later titles were "
                                        "not converted."});
        EXPECT_EQ(window.caption, "Loading Profiler XML...");
        // The failing save is recorded too, so two calls mean one that worked, one that failed and
        // none for the title "Two".
        EXPECT_EQ(fileSystemThatFails.callsStartingWith("save ").size(), 2U)
            << "no save after the failing one";
    }
}

// Before the titles, the failure's own message says it all: nothing of the collection was converted.
TEST_F(ConversionRun, AFailureBeforeTheTitlesSaysNoMoreThanItself)
{
    writeCollection(titleOf("T", discOf(kIdA)));
    RecordingFileSystem refusing;
    // Only the root folder exists for this file system and "/new" is refused. Nothing is created
    // on the real disk.
    refusing.folders.insert("/");
    refusing.files.insert(window.profilerXml);
    refusing.refuseToCreate = "/new";
    window.exportFolder = "/new";
    window.answers = {MessageAnswer::Yes};
    EXPECT_EQ(runConversion(window, refusing), RunEnd::Failed);
    // The question comes first and is answered Yes; the failure follows from carrying out that
    // answer.
    EXPECT_EQ(window.ids, (std::vector<MessageId>{MessageId::CreateExportFolder, MessageId::RunFailed}));
    EXPECT_EQ(window.details.back(), "");
}

// "Finished!" says what became of every side, in counts that can be checked against the folder.
TEST_F(ConversionRun, FinishedSaysWhatBecameOfEverySide)
{
    const auto folder = exportPath("");
    // An older file with other bytes, and one that holds this run's bytes already.
    writeFile(exportFolder / "Old_1A.dvdid.xml", "an older export");
    writeFile(exportFolder / "Same_1A.dvdid.xml", discIdDocument("Same", formatDiscId(kIdA)));
    // Nine files result. "Old" is updated and "Same" is up to date; "Twice", both good sides of
    // "Typo", the two "UpDown" and the two "Alien - X" are new, seven in all. The second "Twice"
    // repeats title and identifier and needs no file. An identifier of 15 characters and one of 17
    // are reported as unusable. "Up/Down" loses its slash, and "Alien: X" gets a dash, so both
    // meet the name of a later title.
    writeCollection(titleOf("Old", discOf(kIdA)) + titleOf("Same", discOf(kIdA)) +
                    titleOf("Twice", discOf(kIdA, "")) + titleOf("Twice", discOf(kIdA, "")) +
                    titleOf("Typo", discOf(kIdA) + discOf(kIdB, "90EAD374D2D9387")) +
                    titleOf("Up/Down", discOf(kIdA)) + titleOf("UpDown", discOf(kIdB)) +
                    titleOf("Alien: X", discOf(kIdA)) + titleOf("Alien - X", discOf(kIdB)) +
                    titleOf("Long", discOf(kIdA + "0")));
    EXPECT_EQ(run(), RunEnd::Finished);
    EXPECT_EQ(exported(), "Alien - X_1A (2).dvdid.xml\nAlien - X_1A.dvdid.xml\nOld_1A.dvdid.xml\n"
                          "Same_1A.dvdid.xml\nTwice_1A.dvdid.xml\nTypo_1A.dvdid.xml\nTypo_2A.dvdid.xml\n"
                          "UpDown_1A (2).dvdid.xml\nUpDown_1A.dvdid.xml");
    const auto details = [&](const char* updatedAndUpToDate) {
        return Calls{
            "9 disc-ID files are in " + text::quoted(folder) + ": 7 new, " + updatedAndUpToDate +
            " already up to date.\n"
            "2 titles share their name with another title (\"UpDown\", \"Alien - X\"): their files are "
            "\"UpDown_1A (2).dvdid.xml\" and one more.\n"
            "1 disc side is listed again with the same title and disc identifier: it needs no file of "
            "its own.\n"
            "2 disc identifiers do not have 16 characters, so they have no file: the first is \"Typo\", "
            "disc 2, side B."};
    };
    // The sides left empty above are not mentioned. In the cases below they are, where a title
    // lists no disc or where no file results at all.
    EXPECT_EQ(window.details, details("1 updated, 1"));
    EXPECT_EQ(readFile(exportFolder / "Alien - X_1A (2).dvdid.xml"),
              discIdDocument("Alien - X", formatDiscId(kIdB)));

    struct Case
    {
        std::string titles;
        std::string detail; // after the line of the files
    };
    // The third "A" repeats the second, so it is counted as listed again and not as sharing a
    // name. In the second case both discs of the first "T" carry one identifier and still get a
    // file each, as they are different discs. In the third, "X", "Y", "Z", "W" and a third "X" are
    // five titles with numbered files; "X" is named once, three names are shown, and the rest is
    // "one more".
    const Case cases[] = {
        // One of each, in the singular.
        {titleOf("A", discOf(kIdA)) + titleOf("A", discOf(kIdB)) + titleOf("A", discOf(kIdB)) +
             titleOf("B", discOf("", "short")),
         "2 disc-ID files are in " + text::quoted(folder) +
             ": 2 new, 0 updated, 0 already up to date.\n"
             "1 title shares its name with another title (\"A\"): its file is \"A_1A (2).dvdid.xml\".\n"
             "1 disc side is listed again with the same title and disc identifier: it needs no file of its "
             "own.\n"
             "1 disc identifier does not have 16 characters, so it has no file: \"B\", disc 1, side B."},
        // One title with two numbered files; then many titles, each shown once.
        {titleOf("T", discOf(kIdA) + discOf(kIdA)) + titleOf("T", discOf(kIdB) + discOf(kIdB)),
         "4 disc-ID files are in " + text::quoted(folder) +
             ": 4 new, 0 updated, 0 already up to date.\n"
             "1 title shares its name with another title (\"T\"): its files are \"T_1A (2).dvdid.xml\" and "
             "one more."},
        {titleOf("X", discOf(kIdA)) + titleOf("X", discOf(kIdB)) + titleOf("Y", discOf(kIdA)) +
             titleOf("Y", discOf(kIdB)) + titleOf("Z", discOf(kIdA)) + titleOf("Z", discOf(kIdB)) +
             titleOf("W", discOf(kIdA)) + titleOf("W", discOf(kIdB)) +
             titleOf("X", discOf("1111222233334444")),
         "9 disc-ID files are in " + text::quoted(folder) +
             ": 9 new, 0 updated, 0 already up to date.\n"
             "5 titles share their name with another title (\"X\", \"Y\", \"Z\" and one more): their files "
             "are \"X_1A (2).dvdid.xml\" and 4 more."},
        // Titles that list no disc, as real exports hold them, and sides without an identifier.
        {"<DVD><Title>Boxed</Title><Discs/></DVD><DVD><Title>Bare</Title></DVD>" +
             titleOf("E", discOf("", "")),
         "0 disc-ID files are in " + text::quoted(folder) +
             ": 0 new, 0 updated, 0 already up to date.\n"
             "2 titles list no disc and 2 disc sides have no disc identifier: they have no disc-ID file."},
        {"<DVD><Title>Boxed</Title><Discs/></DVD>" + titleOf("F", discOf(kIdA)),
         "1 disc-ID file is in " + text::quoted(folder) +
             ": 1 new, 0 updated, 0 already up to date.\n"
             "1 title lists no disc and 1 disc side has no disc identifier: they have no disc-ID file."},
        {titleOf("E", discOf("", "")),
         "0 disc-ID files are in " + text::quoted(folder) +
             ": 0 new, 0 updated, 0 already up to date.\n"
             "2 disc sides have no disc identifier: they have no disc-ID file."},
        {"", "0 disc-ID files are in " + text::quoted(folder) +
                 ": 0 new, 0 updated, 0 already up to date.\nThe collection lists no title."},
    };
    for (const auto& c : cases) {
        // The counts are of files found in the folder, so each case needs an empty one; left-over
        // files could turn "new" into "updated".
        startAfresh();
        writeCollection(c.titles);
        EXPECT_EQ(run(), RunEnd::Finished);
        EXPECT_EQ(window.details, Calls{c.detail});
    }
}

// Whether two names lead to one file is the file system's to say: Windows ignores letter case (so does
// Wine's file system), Linux does not.
TEST_F(ConversionRun, TitlesThatDifferInCaseAreOneFileWhereTheFileSystemSaysSo)
{
    // The identifiers differ, so neither title may be dropped. Where both names lead to one file,
    // saving "ALIEN" under its plain name would replace the file of "Alien"; the number prevents
    // that.
    writeCollection(titleOf("Alien", discOf(kIdA)) + titleOf("ALIEN", discOf(kIdB)));
    EXPECT_EQ(run(), RunEnd::Finished);
#ifdef _WIN32
    EXPECT_EQ(exported(), "ALIEN_1A (2).dvdid.xml\nAlien_1A.dvdid.xml");
    EXPECT_EQ(readFile(exportFolder / "ALIEN_1A (2).dvdid.xml"), discIdDocument("ALIEN", formatDiscId(kIdB)));
#else
    EXPECT_EQ(exported(), "ALIEN_1A.dvdid.xml\nAlien_1A.dvdid.xml");
    EXPECT_EQ(readFile(exportFolder / "ALIEN_1A.dvdid.xml"), discIdDocument("ALIEN", formatDiscId(kIdB)));
#endif
    EXPECT_EQ(readFile(exportFolder / "Alien_1A.dvdid.xml"), discIdDocument("Alien", formatDiscId(kIdA)));
}

TEST_F(ConversionRun, WritesAccentedAndTypographicTitlesFromAWindows1252Export)
{
    // Written directly, because the document needs an encoding declaration of its own. The bytes
    // 80, 92 and 96 are the euro sign, the apostrophe and the dash in windows-1252 but control
    // characters in ISO 8859-1, so the test also notices if the two encodings are confused.
    writeFile(root.path() / "collection.xml",
              "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<Collection><DVD><Title>Am\xE9lie \x96 "
              "L\x92\xE9t\xE9 \x80</Title><Discs><Disc><DiscIDSideA>" +
                  kIdA + "</DiscIDSideA></Disc></Discs></DVD></Collection>");
    EXPECT_EQ(run(), RunEnd::Finished);
    // The same title in UTF-8, expected both in the file name and inside the document.
    const std::string utf8Title = "Am\xC3\xA9lie \xE2\x80\x93 L\xE2\x80\x99\xC3\xA9t\xC3\xA9 \xE2\x82\xAC";
    EXPECT_EQ(exported(), utf8Title + "_1A.dvdid.xml");
    EXPECT_EQ(readFile(exportFolder / text::toPath(utf8Title + "_1A.dvdid.xml")),
              discIdDocument(utf8Title, "3482D756|24A7364D"));
}

TEST_F(ConversionRun, ConvertsTheRealExports)
{
    const auto four = samplePath("collection-4-titles.xml");
    const auto many = samplePath("collection-32-titles.xml");
    // The samples are optional: without them the test is skipped and does not fail.
    if (four.empty() || many.empty())
        GTEST_SKIP() << "sample exports not found";

    window.profilerXml = four.string();
    EXPECT_EQ(run(), RunEnd::Finished);
    EXPECT_EQ(exported(), "The Lord of the Rings - The Two Towers_1A.dvdid.xml\n"
                          "The Lord of the Rings - The Two Towers_2A.dvdid.xml\n"
                          "The Lord of the Rings - The Two Towers_3A.dvdid.xml\n"
                          "The Lord of the Rings - The Two Towers_4A.dvdid.xml");
    // Spelled out in full, whereas other tests build the expected bytes with discIdDocument and
    // would follow it if it changed. This fixes the layout itself: the line ends, the indentation,
    // the colon kept in the name, and the identifier as two groups of eight with a bar between
    // them.
    EXPECT_EQ(readFile(exportFolder / "The Lord of the Rings - The Two Towers_4A.dvdid.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Disc>\r\n"
              "  <Name>The Lord of the Rings: The Two Towers</Name>\r\n  "
              "<ID>1D7BDFDE|50A80756</ID>\r\n</Disc>\r\n");
    EXPECT_EQ(window.caption, "Progress: 4/4");

    // The second collection is counted in an empty folder; the four files of the first would upset
    // the total of 27.
    startAfresh();
    window.profilerXml = many.string();
    EXPECT_EQ(run(), RunEnd::Finished);
    // 27 sides carry an identifier; two remakes share their title with an older film.
    EXPECT_EQ(std::distance(fs::directory_iterator(exportFolder), fs::directory_iterator()), 27);
    // 9 titles list no disc at all.
    const auto numberedAndNone =
        "2 titles share their name with another title (\"Sabrina\", \"The Alamo\"): "
        "their files are \"Sabrina_1A (2).dvdid.xml\" and one more.\n"
        "9 titles list no disc and 23 disc sides have no disc identifier: they have no "
        "disc-ID file.";
    EXPECT_EQ(window.details.back(), "27 disc-ID files are in " + text::quoted(exportPath("")) +
                                         ": 27 new, 0 updated, 0 already up to date.\n" + numberedAndNone);
    EXPECT_EQ(window.caption, "Progress: 32/32");
    EXPECT_EQ(readFile(exportFolder / "Topper - Topper & Topper Returns_1A.dvdid.xml"),
              discIdDocument("Topper: Topper & Topper Returns", "360E41F6|09FF8B0D"));
    // The ampersand is escaped in the document and stays a plain "&" in the file name. The
    // comparison above goes through discIdDocument, so the escaped form is looked for separately.
    EXPECT_NE(readFile(exportFolder / "Topper - Topper & Topper Returns_1A.dvdid.xml")
                  .find("<Name>Topper: Topper &amp; Topper Returns</Name>"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(exportFolder / "batteries not included_1A.dvdid.xml"));
    EXPECT_TRUE(fs::exists(exportFolder / "Call Me - The Rise and Fall of Heidi Fleiss_1B.dvdid.xml"));
    // The earlier of two titles with one name keeps it; the later one's file is numbered.
    EXPECT_EQ(readFile(exportFolder / "Sabrina_1A.dvdid.xml"),
              discIdDocument("Sabrina", "B7C06983|32B3BF5F"));
    EXPECT_EQ(readFile(exportFolder / "Sabrina_1A (2).dvdid.xml"),
              discIdDocument("Sabrina", "1AD0B434|C5F7CE97"));
    EXPECT_EQ(readFile(exportFolder / "The Alamo_1A.dvdid.xml"),
              discIdDocument("The Alamo", "D867FAF8|E5847F00"));
    EXPECT_EQ(readFile(exportFolder / "The Alamo_1A (2).dvdid.xml"),
              discIdDocument("The Alamo", "26D196D2|EC2C0D77"));

    // A rerun into that folder finds every file as it left it.
    const auto firstRun = listFolder(exportFolder);
    EXPECT_EQ(run(), RunEnd::Finished);
    EXPECT_EQ(listFolder(exportFolder), firstRun);
    // The lines about shared names and missing discs describe the collection, not the folder, so a
    // rerun repeats them; only the counts of the files change.
    const auto rerun = [&](const char* updatedAndUpToDate) {
        return "27 disc-ID files are in " + text::quoted(exportPath("")) + ": 0 new, " + updatedAndUpToDate +
               " already up to date.\n" + numberedAndNone;
    };
    EXPECT_EQ(window.details.back(), rerun("0 updated, 27"));
}

} // namespace
} // namespace tarnwick
