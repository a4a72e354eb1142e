#pragma once

// Windows only: the UTF-16 side of the UTF-8 texts that the core works with, and the system's own
// reason for a failure.

#include <string>
#include <string_view>

namespace tarnwick::windows {

// UTF-8 to UTF-16 and back. Invalid sequences become U+FFFD, so that a text always reaches the system
// (which then refuses a name it cannot take) instead of failing before it.
std::wstring toWide(std::string_view utf8);
std::string fromWide(std::wstring_view utf16);

// FormatMessageW's text for a Win32 error code, in UTF-8, without its trailing line break and period.
std::string systemReason(unsigned long errorCode);

// The form of a path that the wide-character file functions take at any length: absolute, with the
// "\\?\" prefix, "/" turned into "\". Device paths (\\.\NUL) stay as they are.
std::wstring longPath(std::string_view utf8);

} // namespace tarnwick::windows
