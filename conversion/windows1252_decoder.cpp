#include "conversion/windows1252_decoder.h"

#include "conversion/xml_parser.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace tarnwick {

namespace {

struct Utf8Sequence
{
    std::uint8_t length = 0;
    std::array<unsigned char, 3> bytes{};
};

constexpr Utf8Sequence encode(char32_t c)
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

constexpr std::array<Utf8Sequence, 128> makeUpperHalfTable()
{
    std::array<Utf8Sequence, 128> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = encode(windows1252Character(static_cast<unsigned char>(0x80 + i)));
    }
    return table;
}

constexpr auto kUpperHalf = makeUpperHalfTable();

// The parser's input contract: convert as much as fits, report bytes consumed and produced.
int decodeWindows1252(unsigned char* out, int* outLength, const unsigned char* in, int* inLength)
{
    const unsigned char* inPos = in;
    const unsigned char* const inEnd = in + *inLength;
    unsigned char* outPos = out;
    unsigned char* const outEnd = out + *outLength;

    while (inPos < inEnd) {
        // An export is nearly all ASCII, so runs of it are copied eight bytes at a time.
        while (inEnd - inPos >= 8 && outEnd - outPos >= 8) {
            std::uint64_t word;
            std::memcpy(&word, inPos, sizeof word);
            if ((word & 0x8080808080808080ULL) != 0)
                break;
            std::memcpy(outPos, &word, sizeof word);
            inPos += sizeof word;
            outPos += sizeof word;
        }
        if (inPos == inEnd)
            break;
        const unsigned char byte = *inPos;
        if (byte < 0x80) {
            if (outPos == outEnd)
                break;
            *outPos++ = byte;
        } else {
            const Utf8Sequence& sequence = kUpperHalf[byte - 0x80U];
            if (outEnd - outPos < sequence.length)
                break;
            for (std::uint8_t i = 0; i < sequence.length; ++i)
                *outPos++ = sequence.bytes[i];
        }
        ++inPos;
    }
    *inLength = static_cast<int>(inPos - in);
    *outLength = static_cast<int>(outPos - out);
    return *outLength;
}

} // namespace

void registerWindows1252Decoder()
{
    xml::registerDecoder("windows-1252", decodeWindows1252);
    xml::registerDecoder("cp1252", decodeWindows1252);
}

} // namespace tarnwick
