// Windows only: the parser is built there without iconv, so the code pages that collections are
// written in are decoded through MultiByteToWideChar. What the Linux build reads through glibc's iconv
// is the measure: every byte sequence that glibc reads gives the same characters here, and a sequence
// that glibc refuses is refused here too, with the parser's own "not valid <encoding>" reason.

#include "conversion/code_pages.h"
#include "conversion/xml_parser.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <windows.h>

namespace tarnwick {

namespace {

// How the bytes of a code page group into characters.
enum class Layout
{
    SingleByte,
    LeadBytes, // the code page's lead bytes start a character of two bytes (932, 936, 949, 950)
    EucJp,     // pairs of 0xA1 to 0xFE, 0x8E before a half-width katakana; 0x80 to 0x9F otherwise C1 controls
    Euc,       // pairs of 0xA1 to 0xFE only (GB2312)
    EucKr,     // pairs of 0xA1 to 0xFE; 0x80 to 0x9F are C1 controls
    Gb18030,   // lead bytes 0x81 to 0xFE, and four bytes where the second is a digit
};

// A byte sequence (one byte, or two as lead * 256 + trail) that glibc reads otherwise than Windows.
// A character of zero: glibc refuses it.
struct Override
{
    std::uint16_t bytes;
    char32_t character;
};

struct CodePage
{
    const char* name;
    UINT codePage;
    Layout layout;
    bool privateUse;  // characters of the Private Use Area are read (glibc reads cp932's user area)
    bool composition; // a combining mark joins the character before it, as glibc reads windows-1255/1258
    std::span<const Override> overrides;
};

// KOI8-U as RFC 2319 and glibc have it; Windows' 21866 puts two Belarusian letters there.
constexpr Override kKoi8U[] = {{0xAE, 0x255D}, {0xBE, 0x256C}};
// glibc's windows-1255 has no character at 0xCA.
constexpr Override kWindows1255[] = {{0xCA, 0}};
// The label Shift_JIS: JIS X 0208 where it defines the bytes (where code page 932 differs from it in six
// characters), code page 932 beyond it (①, ㈱ and the other NEC and IBM characters that Japanese Windows
// writes under this label). Every file that glibc reads thus gives the same characters on both.
constexpr Override kShiftJis[] = {{0x8160, 0x301C}, {0x8161, 0x2016}, {0x817C, 0x2212},
                                  {0x8191, 0x00A2}, {0x8192, 0x00A3}, {0x81CA, 0x00AC}};
// Single bytes that Windows' 932 gives private-use characters and glibc's CP932 refuses.
constexpr Override kCp932[] = {{0xA0, 0}, {0xFD, 0}, {0xFE, 0}, {0xFF, 0}};
// GB2312 read through GBK's code page: two punctuation marks as GB2312 itself has them.
constexpr Override kGb2312[] = {{0xA1A4, 0x30FB}, {0xA1AA, 0x2015}};
// A sign that glibc's EUC-KR has and Windows' 949 lacks.
constexpr Override kEucKr[] = {{0xA2E8, 0x327E}};

const CodePage kCodePages[] = {
    {"windows-874", 874, Layout::SingleByte, false, false, {}},
    {"windows-1250", 1250, Layout::SingleByte, false, false, {}},
    {"windows-1251", 1251, Layout::SingleByte, false, false, {}},
    {"windows-1253", 1253, Layout::SingleByte, false, false, {}},
    {"windows-1254", 1254, Layout::SingleByte, false, false, {}},
    {"windows-1255", 1255, Layout::SingleByte, false, true, kWindows1255},
    {"windows-1256", 1256, Layout::SingleByte, false, false, {}},
    {"windows-1257", 1257, Layout::SingleByte, false, false, {}},
    {"windows-1258", 1258, Layout::SingleByte, false, true, {}},
    {"KOI8-R", 20866, Layout::SingleByte, false, false, {}},
    {"KOI8-U", 21866, Layout::SingleByte, false, false, kKoi8U},
    {"Shift_JIS", 932, Layout::LeadBytes, false, false, kShiftJis},
    {"CP932", 932, Layout::LeadBytes, true, false, kCp932},
    {"EUC-JP", 20932, Layout::EucJp, false, false, {}},
    {"GB2312", 936, Layout::Euc, false, false, kGb2312},
    {"GBK", 936, Layout::LeadBytes, false, false, {}},
    {"GB18030", 54936, Layout::Gb18030, true, false, {}},
    {"Big5", 950, Layout::LeadBytes, false, false, {}},
    {"EUC-KR", 949, Layout::EucKr, false, false, kEucKr},
    {"CP949", 949, Layout::LeadBytes, false, false, {}},
};
constexpr std::size_t kCodePageCount = std::size(kCodePages);

// The Hebrew presentation forms that a letter and a point make, as glibc composes them in windows-1255,
// from the system's own decompositions.
const std::map<std::pair<char32_t, char32_t>, char32_t>& hebrewCompositions()
{
    static const auto table = [] {
        std::map<std::pair<char32_t, char32_t>, char32_t> pairs;
        std::map<std::u16string, char32_t> formOf;
        for (wchar_t form = 0xFB1D; form <= 0xFB4E; ++form) {
            std::array<wchar_t, 8> parts{};
            const int count =
                FoldStringW(MAP_COMPOSITE, &form, 1, parts.data(), static_cast<int>(parts.size()));
            if (count < 2 || count > 3)
                continue;
            formOf[std::u16string(parts.begin(), parts.begin() + count)] = form;
        }
        for (const auto& [parts, form] : formOf) {
            if (parts.size() == 2) {
                pairs[{parts[0], parts[1]}] = form;
            } else if (const auto base = formOf.find(parts.substr(0, 2)); base != formOf.end()) {
                pairs[{base->second, parts[2]}] = form;
            }
        }
        return pairs;
    }();
    return table;
}

// The one character that `base` and the combining `mark` make in the code page, or 0.
char32_t composed(const CodePage& page, char32_t base, char32_t mark)
{
    if (page.codePage == 1255) {
        const auto& table = hebrewCompositions();
        const auto found = table.find({base, mark});
        return found == table.end() ? 0 : found->second;
    }
    if (base > 0xFFFF || mark < 0x300 || mark > 0x36F)
        return 0;
    const std::array<wchar_t, 2> pair{static_cast<wchar_t>(base), static_cast<wchar_t>(mark)};
    std::array<wchar_t, 4> result{};
    const int count =
        FoldStringW(MAP_PRECOMPOSED, pair.data(), 2, result.data(), static_cast<int>(result.size()));
    return count == 1 ? result[0] : 0;
}

bool isLetter(char32_t c)
{
    const auto wide = static_cast<wchar_t>(c);
    WORD type = 0;
    return c <= 0xFFFF && GetStringTypeW(CT_CTYPE1, &wide, 1, &type) != 0 && (type & C1_ALPHA) != 0;
}

bool isCombiningMark(const CodePage& page, char32_t c)
{
    return page.codePage == 1255 ? c >= 0x05B0 && c <= 0x05C7 : c >= 0x0300 && c <= 0x036F;
}

std::size_t utf8Length(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

void appendUtf8(unsigned char*& out, char32_t c)
{
    if (c < 0x80) {
        *out++ = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<unsigned char>(0xC0 | (c >> 6));
        *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<unsigned char>(0xE0 | (c >> 12));
        *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<unsigned char>(0xF0 | (c >> 18));
        *out++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
}

constexpr char32_t kRefused = 0xFFFFFFFF;

// Bytes that Windows takes for the lead of a pair in a user-defined row, where glibc takes them for no
// start of a character: both refuse the bytes, and so a refusal names the one byte on both.
struct NoLeadBytes
{
    UINT codePage;
    unsigned char first;
    unsigned char last;
};
constexpr NoLeadBytes kNoLeadBytes[] = {
    {950, 0x81, 0xA0}, {950, 0xFA, 0xFE}, {949, 0xC9, 0xC9}, {949, 0xFE, 0xFE}};

bool startsNoCharacter(const CodePage& page, unsigned char lead)
{
    for (const auto& range : kNoLeadBytes) {
        if (range.codePage == page.codePage && lead >= range.first && lead <= range.last)
            return true;
    }
    return false;
}

// How many bytes the character that starts at `in` has, or 0 when the byte starts none.
std::size_t characterLength(const CodePage& page, unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    switch (page.layout) {
    case Layout::SingleByte:
        return 1;
    case Layout::LeadBytes:
        if (startsNoCharacter(page, lead))
            return 0;
        return IsDBCSLeadByteEx(page.codePage, lead) != 0 ? 2 : 1;
    case Layout::EucJp:
        return lead == 0x8E || (lead >= 0xA1 && lead <= 0xFE) ? 2 : lead == 0x8F || lead == 0xFF ? 0 : 1;
    case Layout::Euc:
        return lead >= 0xA1 && lead <= 0xFE ? 2 : 0;
    case Layout::EucKr:
        return lead >= 0xA1 && lead <= 0xFE ? 2 : lead <= 0x9F ? 1 : 0;
    case Layout::Gb18030:
        return lead >= 0x81 && lead <= 0xFE ? 2 : 0; // four when the next byte is a digit: see below
    }
    return 0;
}

// The length of the GB18030 character at `in`, which its second byte tells; 0 while that byte has not
// come yet.
std::size_t gb18030Length(const unsigned char* in, const unsigned char* end)
{
    if (end - in < 2)
        return 0;
    return in[1] >= 0x30 && in[1] <= 0x39 ? 4 : 2;
}

// The character of one non-ASCII sequence, or kRefused.
char32_t decodeCharacter(const CodePage& page, const unsigned char* bytes, std::size_t length)
{
    const auto key = static_cast<std::uint16_t>(length == 2 ? bytes[0] * 256U + bytes[1] : bytes[0]);
    for (const auto& override : page.overrides) {
        if (override.bytes == key)
            return override.character == 0 ? kRefused : override.character;
    }
    if (length == 2) {
        const unsigned char trail = bytes[1];
        if ((page.layout == Layout::Euc || page.layout == Layout::EucKr) && (trail < 0xA1 || trail > 0xFE))
            return kRefused;
        if (page.layout == Layout::EucJp && (trail < 0xA1 || trail > (bytes[0] == 0x8E ? 0xDF : 0xFE)))
            return kRefused;
    } else if (page.layout == Layout::EucJp || page.layout == Layout::EucKr) {
        return bytes[0] <= 0x9F ? bytes[0] : kRefused; // the C1 controls that glibc's EUC-JP and EUC-KR read
    }
    std::array<wchar_t, 4> wide{};
    const int count =
        MultiByteToWideChar(page.codePage, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes),
                            static_cast<int>(length), wide.data(), static_cast<int>(wide.size()));
    char32_t c = 0;
    if (count == 1)
        c = wide[0];
    else if (count == 2 && wide[0] >= 0xD800 && wide[0] < 0xDC00 && wide[1] >= 0xDC00 && wide[1] < 0xE000)
        c = 0x10000 + ((static_cast<char32_t>(wide[0]) - 0xD800) << 10) + (wide[1] - 0xDC00);
    else
        return kRefused;
    // Windows gives the bytes that a code page leaves undefined the C1 control of the same number or a
    // character of the Private Use Area; glibc refuses them. GB18030 gives the C1 controls four bytes of
    // their own, which glibc reads.
    if (c >= 0x80 && c <= 0x9F && length != 4)
        return kRefused;
    if (!page.privateUse && c >= 0xE000 && c <= 0xF8FF)
        return kRefused;
    return c;
}

// The parser's input contract: convert as much as fits, report the bytes consumed and produced, -2 at
// the first sequence that the code page does not define. A character cut by the end of the input is left
// for the next call, and so is a letter that a combining mark in the next input may join.
int decode(const CodePage& page, unsigned char* out, int* outLength, const unsigned char* in, int* inLength)
{
    const unsigned char* inPos = in;
    const unsigned char* const inEnd = in + *inLength;
    unsigned char* outPos = out;
    unsigned char* const outEnd = out + *outLength;
    // The last character written, where it starts in the input and in the output.
    char32_t last = 0;
    const unsigned char* lastIn = nullptr;
    unsigned char* lastOut = nullptr;
    int result = 0;

    while (inPos < inEnd) {
        std::size_t length = characterLength(page, *inPos);
        if (length == 0) {
            result = -2;
            break;
        }
        if (page.layout == Layout::Gb18030 && length == 2) {
            length = gb18030Length(inPos, inEnd);
            if (length == 0)
                break;
        }
        if (static_cast<std::size_t>(inEnd - inPos) < length)
            break;
        char32_t c = *inPos < 0x80 ? *inPos : decodeCharacter(page, inPos, length);
        if (c == kRefused) {
            result = -2;
            break;
        }
        if (page.composition && lastOut != nullptr && isCombiningMark(page, c)) {
            if (const char32_t joined = composed(page, last, c); joined != 0) {
                if (static_cast<std::size_t>(outEnd - lastOut) < utf8Length(joined))
                    break;
                outPos = lastOut;
                appendUtf8(outPos, joined);
                inPos += length;
                last = joined;
                continue;
            }
        }
        if (static_cast<std::size_t>(outEnd - outPos) < utf8Length(c))
            break;
        lastIn = inPos;
        lastOut = outPos;
        last = c;
        appendUtf8(outPos, c);
        inPos += length;
    }
    if (result == 0 && page.composition && lastOut != nullptr && lastIn != in && isLetter(last)) {
        inPos = lastIn;
        outPos = lastOut;
    }
    *inLength = static_cast<int>(inPos - in);
    *outLength = static_cast<int>(outPos - out);
    return result != 0 ? result : *outLength;
}

template <std::size_t Index>
int decodeCodePage(unsigned char* out, int* outLength, const unsigned char* in, int* inLength)
{
    return decode(kCodePages[Index], out, outLength, in, inLength);
}

template <std::size_t... Index>
constexpr std::array<xml::DecodeFunction, kCodePageCount> makeDecoders(std::index_sequence<Index...>)
{
    return {decodeCodePage<Index>...};
}

// The parser's own ISO-8859 tables answer an undefined byte as a general failure, which then reads as
// "Premature end of data"; glibc's reason names the bytes. The tables stay, the answer becomes the
// parser's "not valid" one.
constexpr std::array<int, 14> kIsoParts = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16};
std::array<xml::DecodeFunction, kIsoParts.size()> isoTables{};

template <std::size_t Index>
int decodeIso8859(unsigned char* out, int* outLength, const unsigned char* in, int* inLength)
{
    const int given = *inLength;
    const int result = isoTables[Index](out, outLength, in, inLength);
    if (result == -1 && *inLength >= 0 && *inLength < given && in[*inLength] >= 0x80)
        return -2;
    return result;
}

template <std::size_t... Index>
constexpr std::array<xml::DecodeFunction, kIsoParts.size()> makeIsoDecoders(std::index_sequence<Index...>)
{
    return {decodeIso8859<Index>...};
}

} // namespace

bool codePageAvailable(unsigned codePage)
{
    return IsValidCodePage(codePage) != 0;
}

void registerCodePageDecoders()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        static constexpr auto decoders = makeDecoders(std::make_index_sequence<kCodePageCount>());
        // Their other names come from the table of encoding names, which both builds share.
        for (std::size_t i = 0; i < kCodePageCount; ++i)
            xml::registerDecoder(kCodePages[i].name, decoders[i]);

        static constexpr auto isoDecoders = makeIsoDecoders(std::make_index_sequence<kIsoParts.size()>());
        for (std::size_t i = 0; i < kIsoParts.size(); ++i) {
            const auto name = "ISO-8859-" + std::to_string(kIsoParts[i]);
            if (const auto own = xml::replaceOwnDecoder(name.c_str(), isoDecoders[i]))
                isoTables[i] = own;
        }
    });
}

} // namespace tarnwick
