#include "conversion/windows1252_decoder.h"

#include "conversion/xml_parser.h"

#include <cstring>

namespace tarnwick {

namespace {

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
            const Utf8Sequence& sequence = kWindows1252UpperHalf[byte - 0x80U];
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
