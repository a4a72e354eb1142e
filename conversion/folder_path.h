#pragma once

#include <string>

namespace tarnwick {

class FileSystem;

// Makes sure every folder along the path exists, creating the missing ones from the top down.
//
// The path is cut at every folder separator with nothing dropped or trimmed; the first piece (a drive,
// the empty text before a leading separator, or a relative first folder) is taken to exist. Every
// longer prefix is then tested in order and created when missing, exactly as built: a doubled or a
// trailing separator reaches the file system unchanged.
void CreateFolderPath(FileSystem& fileSystem, const std::string& path);

} // namespace tarnwick
