#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tarnwick::test {

// True for UTF-8 in its shortest form (no surrogates, nothing beyond U+10FFFF) of characters that XML 1.0
// allows.
bool isStrictUtf8(std::string_view bytes);

// Why `bytes` is no disc-ID file as media-center software reads it: well-formed XML in strict UTF-8,
// read without any recovery, whose document element `Disc` holds a `Name` and an `ID`. Empty when it is
// one.
std::string problemOfDiscIdFile(std::string_view bytes);

// The same for every file below `folder` whose name ends with ".dvdid.xml", one line per broken file
// that names it; empty when every one is sound.
std::string problemsOfDiscIdFiles(const std::filesystem::path& folder);

} // namespace tarnwick::test
