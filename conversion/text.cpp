#include "conversion/text.h"

#include <algorithm>
#include <iterator>

namespace tarnwick::text {

namespace {
bool isContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}
} // namespace

std::size_t codePointCount(std::string_view utf8)
{
    std::size_t count = 0;
    for (const char byte : utf8)
        count += isContinuationByte(byte) ? 0U : 1U;
    return count;
}

std::string_view firstCodePoints(std::string_view utf8, std::size_t count)
{
    std::size_t end = 0;
    for (std::size_t seen = 0; end < utf8.size(); ++end) {
        if (!isContinuationByte(utf8[end]) && seen++ == count)
            break;
    }
    return utf8.substr(0, end);
}

std::string_view lastCodePoints(std::string_view utf8, std::size_t count)
{
    std::size_t start = utf8.size();
    for (std::size_t seen = 0; start > 0 && seen < count;) {
        --start;
        if (!isContinuationByte(utf8[start]))
            ++seen;
    }
    return utf8.substr(start);
}

namespace {
char upperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
} // namespace

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string asciiUpper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = upperAscii(c);
    return upper;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i]))
            return false;
    return true;
}

namespace {

struct CodePointRange
{
    char32_t first;
    char32_t last;
};

constexpr CodePointRange kCombiningMarks[] = {
#include "conversion/combining_marks.inc"
};

// Whether the character belongs to the one before it: a combining mark, a joiner or a skin tone.
bool belongsToThePrevious(char32_t c)
{
    const auto* const end = std::end(kCombiningMarks);
    const auto* const range = std::upper_bound(
        std::begin(kCombiningMarks), end, c,
        [](char32_t value, const CodePointRange& candidate) { return value < candidate.first; });
    return range != std::begin(kCombiningMarks) && c <= std::prev(range)->last;
}

} // namespace

std::string_view startWithin(std::string_view utf8, std::size_t limit)
{
    // Nearly every title fits whole: no character needs a look then.
    if (utf8.size() <= limit)
        return utf8;
    // The end of the last character that may end the start: one that no mark follows.
    std::size_t end = 0;
    std::size_t cut = 0;
    bool afterJoiner = false;
    while (end < utf8.size()) {
        char32_t codePoint = 0;
        auto length = decodeOne(utf8.substr(end), codePoint);
        if (length == 0) { // no UTF-8: a character of its own
            length = 1;
            codePoint = static_cast<unsigned char>(utf8[end]);
        }
        // A joiner binds what follows it too: the cut never leaves one at the end.
        if (!belongsToThePrevious(codePoint) && !afterJoiner)
            cut = end;
        if (end + length > limit)
            return utf8.substr(0, cut);
        end += length;
        afterJoiner = codePoint == 0x200D;
    }
    return utf8;
}

std::filesystem::path toPath(std::string_view utf8)
{
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string fromPath(const std::filesystem::path& path)
{
    const auto utf8 = path.u8string();
    return {reinterpret_cast<const char*>(utf8.data()), utf8.size()};
}

namespace {

// Characters that a terminal or a message box would act on instead of showing: the C0 and C1 controls
// and DEL (a title with U+009B starts a terminal escape sequence), the line and paragraph separators,
// and the marks that reverse the direction of the text that follows them.
bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void appendHex(std::string& out, const char* prefix, unsigned value, int digits)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += prefix;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kDigits[(value >> static_cast<unsigned>(shift)) & 0xFU];
}

} // namespace

std::size_t decodeOne(std::string_view text, char32_t& codePoint)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    struct Form
    {
        unsigned mask;
        unsigned lead;
        std::size_t length;
        char32_t smallest;
    };
    static constexpr Form kForms[] = {
        {0x80U, 0x00U, 1, 0}, {0xE0U, 0xC0U, 2, 0x80}, {0xF0U, 0xE0U, 3, 0x800}, {0xF8U, 0xF0U, 4, 0x10000}};
    for (const auto& form : kForms) {
        if ((byte(0) & form.mask) != form.lead)
            continue;
        if (text.size() < form.length)
            return 0;
        char32_t value = byte(0) & ~form.mask & 0xFFU;
        for (std::size_t i = 1; i < form.length; ++i) {
            if ((byte(i) & 0xC0U) != 0x80U)
                return 0;
            value = (value << 6U) | (byte(i) & 0x3FU);
        }
        if (value < form.smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return 0;
        codePoint = value;
        return form.length;
    }
    return 0;
}

std::string quoted(std::string_view path)
{
    // A message box cannot show a path of many thousand characters; its start and its end (the file
    // name) are what tell the user which one it is.
    constexpr std::size_t kLongest = 400;
    constexpr std::size_t kHead = 240;
    constexpr std::size_t kTail = 80;
    std::string shown;
    if (codePointCount(path) > kLongest) {
        shown = firstCodePoints(path, kHead);
        shown += "\u2026";
        shown += lastCodePoints(path, kTail);
        path = shown;
    }

    std::string result;
    result.reserve(path.size() + 2);
    result += '"';
    while (!path.empty()) {
        char32_t c = 0;
        const auto length = decodeOne(path, c);
        if (length == 0) {
            // A byte that is no UTF-8 (a file name in another encoding): its value, never the byte
            // itself, which an 8-bit terminal could take for a control.
            appendHex(result, "\\x", static_cast<unsigned char>(path.front()), 2);
            path.remove_prefix(1);
            continue;
        }
        // A message is a C string in the end: a NUL would cut it short. Line breaks would let a title
        // forge a line of its own.
        if (c == 0)
            result += "\\0";
        else if (c == '\n')
            result += "\\n";
        else if (c == '\r')
            result += "\\r";
        else if (c == '\t')
            result += "\\t";
        else if (c < 0x80 && isControl(c))
            appendHex(result, "\\x", static_cast<unsigned>(c), 2);
        else if (isControl(c))
            appendHex(result, "\\u", static_cast<unsigned>(c), 4);
        else
            result.append(path.substr(0, length));
        path.remove_prefix(length);
    }
    result += '"';
    return result;
}

} // namespace tarnwick::text
