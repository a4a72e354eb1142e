#pragma once

#include <array>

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
