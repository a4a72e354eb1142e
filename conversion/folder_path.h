#pragma once

#include "conversion/text.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick {

class FileSystem;

// How a platform writes paths: which characters separate folders and what counts as a root.
enum class PathStyle
{
    Posix,   // "/" separates; a root is the leading run of "/"
    Windows, // "\" and "/" separate; a root is "C:\", "C:", "\\server\share\", "\\?\C:\" or a lone "\"
};

inline constexpr PathStyle kNativePathStyle =
    text::kFolderSeparator == '\\' ? PathStyle::Windows : PathStyle::Posix;

// The length of the path's root: the part that always exists and is never tested or created. Zero for
// a relative path.
std::size_t rootLength(std::string_view path, PathStyle style);

// Makes sure every folder along the path exists, creating the missing ones from the top down.
//
// The root (a drive, a share, the leading separator) is taken to exist; every longer prefix that ends
// right before a separator, and then the whole path, is tested in order and created when missing,
// exactly as built: a doubled or a trailing separator reaches the file system unchanged. A relative
// path is created from its first folder on.
void CreateFolderPath(FileSystem& fileSystem, const std::string& path, PathStyle style = kNativePathStyle);

} // namespace tarnwick
