#pragma once

#include <string>

namespace tarnwick {

// The messages of a conversion run, exactly as the user sees them.
namespace messages {
inline constexpr const char* kEnterExportPath = "Please enter an export path!";
inline constexpr const char* kCreateExportFolder = "Export folder does not exist. Create it?";
inline constexpr const char* kEnterCollectionPath = "Please enter path to the Profiler XML!";
inline constexpr const char* kInvalidCollection = "Invalid collection file!";
inline constexpr const char* kFinished = "Finished!";
inline constexpr const char* kLoading = "Loading Profiler XML...";
} // namespace messages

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

// One modal message: the prompt and its buttons, no icon, the program name as title, the first button
// as default. `detail` is an optional second part that explains the prompt (for instance the reason why
// a collection file was refused); it never replaces the prompt.
struct Message
{
    MessageId id;
    std::string prompt;
    MessageButtons buttons = MessageButtons::Ok;
    std::string detail;
};

// The message of an identity with its prompt and buttons. RunFailed and PathsNotStored have no fixed
// prompt: for them `text` is the prompt and there is no detail; for the others it is the detail.
Message messageOf(MessageId id, std::string text = {});

} // namespace tarnwick
