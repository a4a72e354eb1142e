#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarnwick {

// The characters of the bytes 0x80 to 0x9F in windows-1252; every other byte is the character of the
// same number.
inline constexpr std::array<char32_t, 32> kWindows1252UpperControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char32_t windows1252Character(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kWindows1252UpperControlRange[byte - 0x80U] : char32_t{byte};
}

// The UTF-8 of one character of at most three bytes.
struct Utf8Sequence
{
    std::uint8_t length = 0;
    std::array<unsigned char, 3> bytes{};
};

namespace detail {

constexpr Utf8Sequence utf8Of(char32_t c)
{
    Utf8Sequence sequence;
    if (c < 0x80) {
        sequence.length = 1;
        sequence.bytes[0] = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
        sequence.length = 2;
        sequence.bytes[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        sequence.bytes[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
        sequence.length = 3;
        sequence.bytes[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        sequence.bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        sequence.bytes[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    return sequence;
}

constexpr std::array<Utf8Sequence, 128> upperHalfTable()
{
    std::array<Utf8Sequence, 128> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = utf8Of(windows1252Character(static_cast<unsigned char>(0x80 + i)));
    return table;
}

} // namespace detail

// The UTF-8 of the bytes 0x80 to 0xFF, for the decoders of windows-1252.
inline constexpr std::array<Utf8Sequence, 128> kWindows1252UpperHalf = detail::upperHalfTable();

// Makes the XML parser decode "windows-1252" (and its alias "cp1252") with a table of our own
// instead of through iconv, which costs more than the parsing itself. Bytes that the code page
// leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the control characters of the same
// number, as Windows itself reads them. Safe to call more than once.
//
// A decoder of another encoding follows the same shape: a DecodeFunction of its own, registered by
// name with xml::registerDecoder from a function like this one, which registerDecoders() in the
// collection reader calls.
void registerWindows1252Decoder();

} // namespace tarnwick
