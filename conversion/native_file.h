#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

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

} // namespace tarnwick
