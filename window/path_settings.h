#pragma once

#include <QString>

namespace tarnwick::window {

// The two paths that the program remembers between uses, in the user's own settings store: the
// registry on Windows, an INI file below the user's configuration folder elsewhere
// (application "Tarnwick", section "Settings", keys "ProfilerXML" and "ExportFolder").
class PathSettings
{
public:
    // Each value read by itself; a value never stored reads as the empty text, and so does every value
    // while the settings file is no regular file (a named pipe there would block the window) or is
    // larger than a settings file can be (1 MiB), which is never read whole.
    static QString profilerXml();
    static QString exportFolder();

    // Stores both values, the collection path first, and writes them out at once; a file that holds
    // them already is left byte for byte. A settings file that cannot be read as it stands (damaged, or
    // larger than 1 MiB) is first kept beside it ("Tarnwick.conf.unreadable"). Returns the empty text when
    // there is nothing to tell, otherwise a message for the user: what failed, with the store and the reason,
    // or where the unreadable file was kept.
    static QString store(const QString& profilerXml, const QString& exportFolder);

    // Where the values live, as the user would look for them (a file path or a registry key).
    static QString location();
};

} // namespace tarnwick::window
