#include "disc_id_file.h"

#include "file_system.h"
#include "text.h"

namespace tarnwick {

namespace {

constexpr std::size_t kDiscIdLength = 16;
constexpr std::size_t kDiscIdHalf = 8;

// Character data as the file holds it. A carriage return is written as a reference because a reader
// would otherwise turn it into a line feed, and the title must read back unchanged.
void appendEscaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
}

bool isAsciiLetterIgnoringCase(char c, char upper)
{
    return c == upper || c == static_cast<char>(upper - 'A' + 'a');
}

bool startsWithIgnoringCase(std::string_view text, std::string_view upper)
{
    if (text.size() < upper.size())
        return false;
    for (std::size_t i = 0; i < upper.size(); ++i) {
        if (!isAsciiLetterIgnoringCase(text[i], upper[i]))
            return false;
    }
    return true;
}

// Whether Windows opens a device instead of a file for a name whose part before the first dot is
// `stem`: CON, PRN, AUX, NUL, and COM or LPT with one digit (Windows counts the superscripts 1 to 3 as
// digits there), in any case; blanks before the dot do not count.
bool namesWindowsDevice(std::string_view stem)
{
    while (!stem.empty() && stem.back() == ' ')
        stem.remove_suffix(1);
    if (stem.size() == 3) {
        for (const std::string_view device : {"CON", "PRN", "AUX", "NUL"}) {
            if (startsWithIgnoringCase(stem, device))
                return true;
        }
        return false;
    }
    if (!startsWithIgnoringCase(stem, "COM") && !startsWithIgnoringCase(stem, "LPT"))
        return false;
    const auto number = stem.substr(3);
    if (number.size() == 1)
        return number[0] >= '0' && number[0] <= '9';
    return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

} // namespace

std::string withWindowsFileNameRules(std::string_view name)
{
    std::string safe;
    safe.reserve(name.size() + 1);
    for (const char c : name) {
        if (c == '|')
            continue;
        safe += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
    // Checked on the cleaned name: a removed "|" can make "CO|N.x" a device name.
    if (namesWindowsDevice(std::string_view(safe).substr(0, safe.find('.'))))
        safe.insert(safe.begin(), '_');
    return safe;
}

std::string MakeSafeFileName(std::string_view text)
{
    // One pass does what replacing each character in turn does: no replacement produces a character
    // that a later replacement would touch.
    std::string safe;
    safe.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case ':':
            safe += " -";
            break;
        case '?':
        case '\\':
        case '/':
        case '*':
        case '<':
        case '>':
            break;
        case '"':
            safe += '\'';
            break;
        default:
            safe += c;
        }
    }
    if constexpr (text::kFolderSeparator == '\\')
        return withWindowsFileNameRules(safe);
    return safe;
}

std::string discIdFileName(std::string_view title, DiscNumber discNumber, std::string_view side)
{
    std::string baseName(title);
    baseName += '_';
    baseName += std::to_string(discNumber);
    baseName += side;
    return MakeSafeFileName(baseName) + ".dvdid.xml";
}

std::string formatDiscId(std::string_view discId)
{
    std::string formatted(text::firstCodePoints(discId, kDiscIdHalf));
    formatted += '|';
    formatted += text::lastCodePoints(discId, kDiscIdHalf);
    return formatted;
}

std::string discIdDocument(std::string_view title, std::string_view formattedDiscId)
{
    std::string document;
    document.reserve(96 + title.size() + formattedDiscId.size());
    document += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Disc>\r\n  ";
    if (title.empty()) {
        document += "<Name/>";
    } else {
        document += "<Name>";
        appendEscaped(document, title);
        document += "</Name>";
    }
    document += "\r\n  <ID>";
    appendEscaped(document, formattedDiscId);
    document += "</ID>\r\n</Disc>\r\n";
    return document;
}

std::optional<SavedFile> WriteDiscIdFile(ExportFolder& exportFolder, std::string_view title,
                                         std::string_view discId, DiscNumber discNumber,
                                         std::string_view side)
{
    if (text::codePointCount(discId) != kDiscIdLength)
        return std::nullopt;
    return exportFolder.SaveFile(discIdFileName(title, discNumber, side),
                                 discIdDocument(title, formatDiscId(discId)));
}

} // namespace tarnwick
