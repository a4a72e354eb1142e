#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

class ExportFolder;
struct SavedFile;

// Disc numbers count the discs of one title from 1, as a 16-bit signed integer in the file format.
using DiscNumber = std::int16_t;

// The file name made safe for the file system: ":" becomes " -", "?", "\", "/", "*", "<" and ">" are
// removed, and a quotation mark becomes an apostrophe. Nothing else changes on Linux; on Windows
// withWindowsFileNameRules follows.
std::string MakeSafeFileName(std::string_view text);

// What a Windows file name needs besides, so that no title stops a run there: "|" is removed, each
// control character (U+0001 to U+001F, which Windows refuses in a name) becomes a blank, and a name that
// Windows would take for a device (CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9 before the first dot,
// in any case, such as "CON.txt_1A") gets a leading "_".
std::string withWindowsFileNameRules(std::string_view name);

// The file name (without folder) for one disc side: the cleaned "<title>_<disc><side>" plus ".dvdid.xml".
std::string discIdFileName(std::string_view title, DiscNumber discNumber, std::string_view side);

// The identifier as the file shows it: its first 8 characters, "|", its last 8 characters.
std::string formatDiscId(std::string_view discId);

// The complete bytes of a disc-ID file: UTF-8 without byte-order mark, CR LF line breaks.
std::string discIdDocument(std::string_view title, std::string_view formattedDiscId);

// Writes the disc-ID file for one disc side into the export folder that the run settled. Does nothing
// unless the identifier has exactly 16 characters; returns what the save did, or nothing.
std::optional<SavedFile> WriteDiscIdFile(ExportFolder& exportFolder, std::string_view title,
                                         std::string_view discId, DiscNumber discNumber,
                                         std::string_view side);

} // namespace tarnwick
