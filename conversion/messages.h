#pragma once

#include "conversion/file_system.h"
#include "conversion/translation.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The messages of a conversion run in English, the source of their translations (i18n::tr).
namespace messages {
inline constexpr const char* kEnterExportPath = i18n::translatable("Please enter an export path!");
inline constexpr const char* kCreateExportFolder =
    i18n::translatable("Export folder does not exist. Create it?");
inline constexpr const char* kEnterCollectionPath =
    i18n::translatable("Please enter path to the Profiler XML!");
inline constexpr const char* kInvalidCollection = i18n::translatable("Invalid collection file!");
inline constexpr const char* kFinished = i18n::translatable("Finished!");
inline constexpr const char* kLoading = i18n::translatable("Loading Profiler XML...");
inline constexpr const char* kWaitingForFolder = i18n::translatable("Waiting for another run...");
// Translators: the caption after each title of a run: titles done, then the titles of the collection.
inline constexpr const char* kProgress = i18n::translatable("Progress: %1/%2");
} // namespace messages

// The progress caption after `converted` of `total` titles, from the pattern of kProgress in the
// language in use; a run looks the pattern up once and hands it in. Both counts are plain digits,
// never grouped.
std::string progressText(std::size_t converted, std::size_t total,
                         std::string_view pattern = i18n::tr(messages::kProgress));

enum class MessageButtons
{
    Ok,
    YesNo,
};

enum class MessageAnswer
{
    Ok,
    Yes,
    No,
};

// Which message a box shows. Front ends and tests tell messages apart by this identity, never by their
// text, so that a reworded message cannot change what a front end does with it.
enum class MessageId
{
    EnterExportPath,     // "Please enter an export path!"
    CreateExportFolder,  // "Export folder does not exist. Create it?"
    EnterCollectionPath, // "Please enter path to the Profiler XML!"
    InvalidCollection,   // "Invalid collection file!"
    Finished,            // "Finished!"
    RunFailed,           // a failure ended the run; the prompt is the failure's own message
    PathsNotStored,      // the window could not store the two paths when it closed
};

// What a run did with the titles and disc sides it was given, as "Finished!" reports it. Into an empty
// folder a run leaves created + replaced + unchanged files (replaced and unchanged then stay 0).
struct RunSummary
{
    std::size_t created = 0;   // files written new
    std::size_t replaced = 0;  // files that replaced an older one ("updated")
    std::size_t unchanged = 0; // files left alone because they already held these bytes ("up to date")
    // Files written under a numbered name because their own name led to a file of another title of
    // this run, and the first one's name.
    std::size_t numbered = 0;
    std::string firstNumberedName{};
    // The titles that those files belong to, and the first few of their texts, each once.
    std::size_t titlesSharingAName = 0;
    std::vector<std::string> sharingTitles{};
    // Of titlesSharingAName, those whose text is in sharingTitles.
    std::size_t sharingTitlesShown = 0;
    // Sides written under a numbered name because what held a name of theirs may not be replaced (a
    // folder, another user's file in a sticky folder), and those names with what held them.
    std::size_t takenSides = 0;
    std::map<std::string, TakenBy> takenNames{};
    // Sides that a file of this run already held byte for byte under their name: no file of their own.
    std::size_t repeated = 0;
    // Identifiers that were not empty and did not have 16 characters, and where the first one was.
    std::size_t passedOver = 0;
    std::string firstPassedOverTitle{};
    int firstPassedOverDisc = 0;
    std::string firstPassedOverSide{};
    // The titles of the collection, those that list no disc, and the disc sides without an identifier.
    std::size_t titles = 0;
    std::size_t titlesWithoutDiscs = 0;
    std::size_t sidesWithoutIdentifier = 0;

    // Notes a title with files under a numbered name (see numbered).
    void noteTitleSharingAName(std::string_view title);
};

// One modal message: the prompt and its buttons, no icon, the program name as title, the first button
// as default. `detail` is an optional second part that explains the prompt (for instance the reason why
// a collection file was refused); it never replaces the prompt.
struct Message
{
    MessageId id;
    std::string prompt;
    MessageButtons buttons = MessageButtons::Ok;
    std::string detail;
    // What the run did, in the counts that the detail of Finished tells (Finished only), for front ends
    // that hand them on as numbers rather than as the text.
    RunSummary summary{};
};

// Where a run that a failure ended had got to.
struct RunPosition
{
    std::string title;         // the title that the run was at
    std::size_t converted = 0; // titles before it, all done
    std::size_t total = 0;
};

// The detail of "Finished!": what the run did in the folder, in counts that can be checked there, and
// then, where there are any, what got a numbered name or no file, one line each.
std::string finishedDetail(const std::string& folder, const RunSummary& summary);

// The detail line of a failure that ended a run among its titles: where it stopped and what that means.
std::string stoppedDetail(const RunPosition& position);

// The message of an identity with its prompt and buttons. RunFailed and PathsNotStored have no fixed
// prompt: for them `text` is the prompt and there is no detail; for the others it is the detail.
Message messageOf(MessageId id, std::string text = {});

} // namespace tarnwick
