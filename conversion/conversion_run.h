#pragma once

#include "conversion/messages.h"

namespace tarnwick {

class FileSystem;
class WindowServices;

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
