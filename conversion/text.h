#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// Helpers for the UTF-8 texts that flow through the conversion.
namespace tarnwick::text {

// Number of Unicode characters (code points) in valid UTF-8.
std::size_t codePointCount(std::string_view utf8);

// The first `count` code points, or the last `count` code points, of valid UTF-8.
std::string_view firstCodePoints(std::string_view utf8, std::size_t count);
std::string_view lastCodePoints(std::string_view utf8, std::size_t count);

// The length of the strict UTF-8 sequence at the start of `text` (shortest form, no surrogate, at most
// U+10FFFF), with its code point in `codePoint`; 0 when the first byte starts no such sequence.
std::size_t decodeOne(std::string_view text, char32_t& codePoint);

// Appends the UTF-8 of one code point (at most U+10FFFF, no surrogate).
void appendUtf8(std::string& out, char32_t codePoint);

// Letter case of the ASCII letters only, whatever the locale: encoding names, element names and options
// are ASCII, and a locale's own rules (the Turkish dotless i, where std::toupper('i') is not 'I') must
// not change what they match.
std::string asciiUpper(std::string_view text);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// The longest start of `utf8` that is at most `limit` bytes long. It ends between two characters, never
// inside one, and never right before a combining mark (an accent, a joiner, a skin tone), which stays
// with the character it belongs to: the character goes too.
std::string_view startWithin(std::string_view utf8, std::size_t limit);

// A path from a UTF-8 text, so that non-ASCII paths work on every platform.
std::filesystem::path toPath(std::string_view utf8);
std::string fromPath(const std::filesystem::path& path);

// The platform's folder separator as the user types it: '/' here, '\' on Windows.
inline constexpr char kFolderSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

// A path or title in quotation marks, for messages. Characters that a terminal or a message box would
// act on show in a visible escaped form: a NUL as "\0", line breaks and tabs as "\n", "\r", "\t", other
// C0 controls and DEL as "\x1B", C1 controls, the line separators and the marks that turn the text's
// direction as "\u009B", and a byte that is no UTF-8 as "\xFF". The middle of a path too long to read in
// a message box is left out ("…").
std::string quoted(std::string_view text);

} // namespace tarnwick::text
