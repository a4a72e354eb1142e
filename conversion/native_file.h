#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace tarnwick {

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// std::fopen for any path: on Windows the UTF-16 path goes to _wfopen, so that non-ASCII names work.
// On failure the result is empty and errno holds the reason. The Windows C runtime ignores the "x" of
// "wbx": an exclusive create needs the file system's own call there.
std::FILE* openNativeFile(const std::filesystem::path& path, const char* mode);

// A file opened for reading, or why it was not.
struct FileForReading
{
    FileHandle file;
    std::string problem; // the system's reason, or what stands at the path instead of a regular file
};

// Opens a regular file for reading in binary mode. What the path names is checked on the opened file
// itself, not on the path beforehand: a path swapped for a named pipe or a device in between is refused,
// and the open never waits for a pipe's writer.
FileForReading openRegularFileForReading(const std::filesystem::path& path);

} // namespace tarnwick
