#pragma once

#include <string>

namespace tarnwick::frontend {

// Where a window keeps the two paths from one use of the program to the next (application
// "Tarnwick", section "Settings", keys "ProfilerXML" and "ExportFolder"). Values come back exactly as
// they were stored; a value never stored reads as the empty text.
class PathStore
{
public:
    virtual ~PathStore() = default;

    virtual std::string profilerXml() = 0;
    virtual std::string exportFolder() = 0;

    // Stores both values, the collection path first. Returns the empty text on success, otherwise a
    // message for the user that names the store and the system's reason.
    virtual std::string store(const std::string& profilerXml, const std::string& exportFolder) = 0;
};

} // namespace tarnwick::frontend
