#pragma once

#include "conversion/text.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The texts that a collection export can hold: Unicode characters that XML 1.0 allows, in UTF-8.
namespace tarnwick::fuzzing {

inline bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

inline bool isXmlWhitespace(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Decodes strict UTF-8 (shortest forms, no surrogates) and keeps the XML characters; bytes that are no
// valid sequence are dropped. `rejected` counts what was dropped.
inline std::u32string xmlCharactersOf(std::string_view bytes, std::size_t* rejected = nullptr)
{
    std::u32string characters;
    std::size_t dropped = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        const auto length = text::decodeOne(bytes.substr(i), c);
        if (length != 0 && isXmlCharacter(c)) {
            characters += c;
            i += length;
        } else {
            ++dropped;
            ++i;
        }
    }
    if (rejected != nullptr)
        *rejected = dropped;
    return characters;
}

inline std::string utf8Of(std::u32string_view characters)
{
    std::string out;
    for (const char32_t c : characters)
        text::appendUtf8(out, c);
    return out;
}

inline std::u32string trimmed(std::u32string characters)
{
    while (!characters.empty() && isXmlWhitespace(characters.back()))
        characters.pop_back();
    std::size_t begin = 0;
    while (begin < characters.size() && isXmlWhitespace(characters[begin]))
        ++begin;
    return characters.substr(begin);
}

// True for a text as the collection reader hands it on: valid UTF-8 of XML characters, trimmed.
inline bool isReaderText(std::string_view text)
{
    std::size_t rejected = 0;
    const auto characters = xmlCharactersOf(text, &rejected);
    return rejected == 0 && trimmed(characters) == characters;
}

} // namespace tarnwick::fuzzing
