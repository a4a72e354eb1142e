#pragma once

namespace tarnwick {

class FileSystem;
class WindowServices;

// The messages of a conversion run, exactly as the user sees them.
namespace messages {
inline constexpr const char* kEnterExportPath = "Please enter an export path!";
inline constexpr const char* kCreateExportFolder = "Export folder does not exist. Create it?";
inline constexpr const char* kEnterCollectionPath = "Please enter path to the Profiler XML!";
inline constexpr const char* kInvalidCollection = "Invalid collection file!";
inline constexpr const char* kFinished = "Finished!";
inline constexpr const char* kLoading = "Loading Profiler XML...";
} // namespace messages

// How a run ended.
enum class RunEnd
{
    Finished,     // "Finished!" was shown
    Refused,      // a check stopped the run and said why: a path is missing or the file is no collection
    Declined,     // the user answered No to creating the export folder
    Failed,       // a failure ended the run; its message was shown
    WindowClosed, // the window was closed at an event point; nothing more was written or shown
};

// One conversion run, as a click on "Go!" starts it: checks the two paths, offers to create a missing
// export folder, reads the collection file and writes one disc-ID file per disc side with a
// 16-character identifier, showing progress after each title.
//
// A failure on the way (ServiceError, memory running out, or any other exception) ends the run with a
// message box that shows it; files and folders made before stay. When the window is closed at one of the
// run's event points, the run ends there without writing or showing anything more.
RunEnd runConversion(WindowServices& window, FileSystem& fileSystem);

} // namespace tarnwick
