#pragma once

#include <QString>

namespace tarnwick::window {

// The two paths that the program remembers between uses, in the user's own settings store: the
// registry on Windows, an INI file below the user's configuration folder elsewhere
// (application "Tarnwick", section "Settings", keys "ProfilerXML" and "ExportFolder").
class PathSettings
{
public:
    // Each value read by itself; a value never stored reads as the empty text.
    static QString profilerXml();
    static QString exportFolder();

    // Stores both values, the collection path first, and writes them out at once. Returns the empty
    // text on success, otherwise a message for the user that names the store and the reason.
    static QString store(const QString& profilerXml, const QString& exportFolder);

    // Where the values live, as the user would look for them (a file path or a registry key).
    static QString location();
};

} // namespace tarnwick::window
