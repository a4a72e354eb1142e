#include "text.h"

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
    for (const char c : path) {
        // A message is a C string in the end: a NUL would cut it short.
        if (c == '\0')
            result += "\\0";
        else
            result += c;
    }
    result += '"';
    return result;
}

} // namespace tarnwick::text
