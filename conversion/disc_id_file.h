#pragma once

#include "conversion/file_system.h"
#include "conversion/text_store.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarnwick {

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

// The longest file name, in bytes of UTF-8, that every file system the files may go to takes: Linux
// counts 255 bytes, Windows 255 UTF-16 units (never more than the bytes), and a Windows folder on a
// Linux disk (a network share, a Wine drive) counts the bytes again. A longer title is shortened in the
// file name, never in the file.
inline constexpr std::size_t kLongestFileName = 255;

// The base name of one disc side's file, "<title>_<disc><side>", cleaned, in its two parts: a name that
// is too long loses the end of the title and keeps its disc and side.
struct DiscIdBaseName
{
    std::string title; // the title, cleaned
    std::string disc;  // "_<disc><side>"

    std::string text() const { return title + disc; }
};
DiscIdBaseName discIdBaseName(std::string_view title, DiscNumber discNumber, std::string_view side);

// The file name (without folder) for one disc side: the base name plus ".dvdid.xml".
std::string discIdFileName(std::string_view title, DiscNumber discNumber, std::string_view side);

// A file name made of a base name: number 1 is the side's own name, "<base>.dvdid.xml"; a number from 2
// on gives "<base> (<number>).dvdid.xml". The title part is cut short, between two characters and
// never before a combining mark, so that the whole name is at most kLongestFileName bytes long.
std::string discIdFileNameOf(const DiscIdBaseName& baseName, unsigned number = 1);

// The identifier as the file shows it: its first 8 characters, "|", its last 8 characters.
std::string formatDiscId(std::string_view discId);

// The complete bytes of a disc-ID file: UTF-8 without byte-order mark, CR LF line breaks.
std::string discIdDocument(std::string_view title, std::string_view formattedDiscId);

// What became of one disc side.
enum class SideOutcome
{
    NoIdentifier, // the identifier is empty: the side has no disc to recognise
    PassedOver,   // the identifier is not empty but does not have 16 characters
    Created,      // a new file
    Replaced,     // a file left by an earlier run (or another entry) was replaced
    Unchanged,    // a file left by an earlier run held exactly these bytes and was left alone
    Repeated,     // a file of this run under this name holds exactly these bytes: nothing was written
};

struct WrittenSide
{
    SideOutcome outcome;
    // The file that holds the side's bytes now; empty when the side has no file.
    std::string fileName;
    // The side's own name led to a file of this run with other bytes, so it went under a numbered name.
    bool numbered = false;
    // The names that the side could not take because what held them may not be replaced, and by what.
    std::map<std::string, TakenBy> taken{};
};

// The disc-ID files that one run has written into its export folder. A run never replaces a file of
// its own: when a side's name leads to one (as the file system resolves names, so on Windows
// regardless of case), the side either holds the same bytes and is not written again, or goes under
// the lowest numbered name that leads to no file of this run. A name held by what no save replaces (a
// folder, another user's file in a sticky folder) sends the side on to the next numbered name too. A file
// left by an earlier run is replaced as any save replaces it, so a rerun gives the same names.
class RunFiles
{
public:
    explicit RunFiles(ExportFolder& folder) : folder_(folder) {}

    // Saves the disc-ID file of one side under its own name, or under a numbered one. The run keeps the
    // title as it is given, without a copy of its own: it must live as long as the RunFiles, as the
    // texts of a run's collection do.
    WrittenSide save(std::string_view title, std::string_view discId, DiscNumber discNumber,
                     std::string_view side);

private:
    struct IdentityHash
    {
        std::size_t operator()(const FileIdentity& identity) const noexcept
        {
            return std::hash<std::uint64_t>{}(identity.file * 0x9E3779B97F4A7C15ULL ^ identity.volume);
        }
    };

    // What decides the bytes of a side's file: the same title and identifier give the same bytes. (Were
    // two others to give the same bytes too, the side would get a numbered file of its own: one file
    // more, nothing lost.)
    struct Content
    {
        std::string_view title;
        std::string_view discId;
        char side = 'A';

        friend bool operator==(const Content&, const Content&) = default;
    };

    // A file that this run wrote, kept small: a run of many thousand titles keeps one of these per file.
    // The bytes follow from the title and the identifier, and the name from the title, the disc, the
    // side and the number.
    struct Written
    {
        Content content;
        DiscNumber discNumber = 0;
        unsigned number = 1;
    };

    // The numbered names of one base name as spelt, as far as this run has used them.
    struct Numbered
    {
        // Every number from 2 up to below this one leads to a file of this run, or to what a save may not
        // replace.
        unsigned next = 2;
        // The contents of the files that this run wrote under these numbers, and their numbers.
        std::unordered_map<std::string, unsigned> numberOfContent;
    };

    // The content as one text, for the rare numbered names.
    static std::string textOf(const Content& content);

    // The file of this run with that identity, found under `name`, or nothing for a file not its own.
    const Written* ownFile(const FileIdentity& identity, const std::string& name);
    // Saves the side under its name of that number unless a file of this run is there: then the side is
    // Repeated when that file holds its bytes, and nothing when it holds others. Nothing too when what
    // holds the name may not be replaced; the name goes into `taken`.
    std::optional<WrittenSide> saveUnlessOwn(const DiscIdBaseName& baseName, unsigned number,
                                             const std::string& bytes, const Content& content,
                                             DiscNumber discNumber, std::map<std::string, TakenBy>& taken);

    ExportFolder& folder_;
    TextStore discIds_; // of the files written
    std::unordered_map<FileIdentity, Written, IdentityHash> written_;
    std::unordered_map<std::string, Numbered> numbered_;
};

// Writes the disc-ID file for one disc side into the export folder of the run. Writes nothing unless
// the identifier has exactly 16 characters, and nothing when a file of this run under this name already
// holds the same bytes.
WrittenSide WriteDiscIdFile(RunFiles& files, std::string_view title, std::string_view discId,
                            DiscNumber discNumber, std::string_view side);

} // namespace tarnwick
