#include "conversion/fast_pass.h"

#include "conversion/text.h"
#include "conversion/windows1252_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnwick {

namespace {

constexpr std::size_t kReadSize = 256 * 1024;
// The declaration must lie within the first read.
constexpr std::size_t kStartBytes = 64 * 1024;
// Far below the parser's own limits, so that the parser never refuses what this pass takes.
constexpr std::size_t kLongestConstruct = 4 * 1024 * 1024;
constexpr std::size_t kLongestName = 1000;
constexpr std::size_t kDeepest = 200;
// "&#x" + 8 digits + ";", and a little more for the names.
constexpr std::size_t kLongestReference = 16;

enum ByteClass : unsigned char
{
    kNameStart = 1,  // A-Z a-z _
    kNameChar = 2,   // and 0-9 . -
    kBlank = 4,      // the four XML blanks
    kTextStop = 8,   // what ends a run of plain character data: < & ] CR
    kValueStop = 16, // what a quoted value looks at: < & " '
};

// Bytes after the sentinel that a scan of sixteen bytes at a time may read.
constexpr std::size_t kPadding = 16;

// The byte after the text held: it stops every scan over the bytes, so that the scans need no test of
// their own for the end. The checks let no NUL into the text.
constexpr char kSentinel = '\0';

constexpr std::array<unsigned char, 256> makeClasses()
{
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        unsigned char bits = 0;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
            bits |= kNameStart | kNameChar;
        if ((c >= '0' && c <= '9') || c == '.' || c == '-')
            bits |= kNameChar;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            bits |= kBlank;
        if (c == '<' || c == '&' || c == ']' || c == '\r' || c == kSentinel)
            bits |= kTextStop;
        if (c == '<' || c == '&' || c == '"' || c == '\'' || c == kSentinel)
            bits |= kValueStop;
        classes[static_cast<std::size_t>(c)] = bits;
    }
    return classes;
}

constexpr auto kClasses = makeClasses();

bool has(char c, unsigned char bits)
{
    return (kClasses[static_cast<unsigned char>(c)] & bits) != 0;
}

bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool isForbiddenControl(unsigned char byte)
{
    return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
}

// How many bytes from `in` need neither decoding nor a check of their own: ASCII from 0x20 up, and the
// three blanks that are control characters. Line breaks are as frequent as every forty bytes in an
// export, so they must not end a run.
std::size_t plainAsciiRun(const unsigned char* const in, const unsigned char* const end)
{
    const unsigned char* at = in;
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(0x20);
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i tab = _mm_set1_epi8('\t');
    while (end - at >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // Signed, so that the bytes from 0x80 up count as below the blank too.
        const __m128i below = _mm_cmplt_epi8(bytes, blank);
        const __m128i allowed =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, lineFeed),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturn), _mm_cmpeq_epi8(bytes, tab)));
        const auto others = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(allowed, below)));
        if (others != 0)
            return static_cast<std::size_t>(at - in) + static_cast<std::size_t>(std::countr_zero(others));
        at += 16;
    }
#endif
    while (at < end && *at < 0x80 && !isForbiddenControl(*at))
        ++at;
    return static_cast<std::size_t>(at - in);
}

// How many bytes from `at` are ASCII letters, counted eight at a time: most of a name. The bytes may
// run past the text held, into the padding after the sentinel, which is no letter.
std::size_t asciiLetters(const char* const at)
{
    if constexpr (std::endian::native != std::endian::little)
        return 0;
    constexpr std::uint64_t kEach = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x80 * kEach;
    std::size_t count = 0;
    for (;;) {
        std::uint64_t word;
        std::memcpy(&word, at + count, sizeof word);
        // Lower case, without bit 7 so that no sum below carries into the next byte.
        const std::uint64_t lower = (word | 0x20 * kEach) & ~kHigh;
        const std::uint64_t fromA = (lower + (0x80 - 'a') * kEach) & kHigh;
        const std::uint64_t pastZ = (lower + (0x80 - 'z' - 1) * kEach) & kHigh;
        const std::uint64_t letters = fromA & ~pastZ & ~(word & kHigh);
        if (letters != kHigh)
            return count + static_cast<std::size_t>(std::countr_zero(~letters & kHigh)) / 8;
        count += sizeof word;
    }
}

class FastPass
{
public:
    FastPass(ByteSource& source, xml::DocumentEvents& events) : source_(source), events_(events) {}

    bool run()
    {
        if (!start())
            return false;
        for (;;) {
            compact();
            if (!ensure(at_))
                return !doubt_ && cut_ == 0 && rootDone_ && openEnds_.empty();
            const char c = byte(at_);
            if (c == '<') {
                if (!markup())
                    return false;
            } else if (openEnds_.empty()) {
                // Before and after the document element only blanks and comments.
                if (!has(c, kBlank))
                    return false;
                ++at_;
            } else if (!characterData()) {
                return false;
            }
        }
    }

private:
    enum class Encoding
    {
        Utf8,
        Windows1252,
    };

    // The start of the file: a UTF-8 byte-order mark, the XML declaration, the encoding.
    bool start()
    {
        std::string raw;
        while (raw.size() < kStartBytes) {
            const std::size_t held = raw.size();
            raw.resize(kStartBytes);
            const int count = source_.read(raw.data() + held, static_cast<int>(kStartBytes - held));
            raw.resize(held + static_cast<std::size_t>(count > 0 ? count : 0));
            if (count < 0)
                return false;
            if (count == 0) {
                ended_ = true;
                break;
            }
        }
        std::size_t at = 0;
        const bool byteOrderMark = raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0;
        if (byteOrderMark)
            at = 3;
        std::string declared;
        if (raw.compare(at, 5, "<?xml") == 0 && raw.size() > at + 5 && has(raw[at + 5], kBlank)) {
            if (!declaration(raw, at, declared))
                return false;
        } else if (raw.compare(at, 2, "<?") == 0) {
            return false;
        }
        const std::string name = text::asciiUpper(declared);
        if (name.empty() || name == "UTF-8")
            encoding_ = Encoding::Utf8;
        else if ((name == "WINDOWS-1252" || name == "CP1252") && !byteOrderMark)
            encoding_ = Encoding::Windows1252;
        else
            return false;
        return take(raw.data() + at, raw.size() - at);
    }

    // <?xml version="1.0" [encoding="..."] [standalone="yes|no"] ?>, with `at` at its "<".
    static bool declaration(const std::string& raw, std::size_t& at, std::string& encoding)
    {
        std::size_t i = at + 5;
        const auto blanks = [&] {
            const std::size_t from = i;
            while (i < raw.size() && has(raw[i], kBlank))
                ++i;
            return i > from;
        };
        const auto value = [&](std::string_view attribute, std::string& out) {
            if (raw.compare(i, attribute.size(), attribute) != 0)
                return false;
            i += attribute.size();
            blanks();
            if (i >= raw.size() || raw[i] != '=')
                return false;
            ++i;
            blanks();
            if (i >= raw.size() || (raw[i] != '"' && raw[i] != '\''))
                return false;
            const char quote = raw[i++];
            const std::size_t begin = i;
            while (i < raw.size() && raw[i] != quote) {
                if (static_cast<unsigned char>(raw[i]) < 0x20 || static_cast<unsigned char>(raw[i]) > 0x7E)
                    return false;
                ++i;
            }
            if (i >= raw.size())
                return false;
            out.assign(raw, begin, i - begin);
            ++i;
            return true;
        };
        std::string version;
        blanks();
        if (!value("version", version) || version != "1.0")
            return false;
        bool sawEncoding = false;
        bool sawStandalone = false;
        for (;;) {
            const bool blank = blanks();
            if (raw.compare(i, 2, "?>") == 0) {
                at = i + 2;
                return true;
            }
            if (!blank)
                return false;
            if (!sawEncoding && !sawStandalone && raw.compare(i, 8, "encoding") == 0) {
                if (!value("encoding", encoding) || encoding.empty() || !has(encoding[0], kNameStart) ||
                    encoding[0] == '_')
                    return false;
                for (const char c : encoding)
                    if (!(has(c, kNameChar)))
                        return false;
                sawEncoding = true;
            } else if (!sawStandalone && raw.compare(i, 10, "standalone") == 0) {
                std::string standalone;
                if (!value("standalone", standalone) || (standalone != "yes" && standalone != "no"))
                    return false;
                sawStandalone = true;
            } else {
                return false;
            }
        }
    }

    // Takes raw bytes of the file into text_, checked and as UTF-8.
    bool take(const char* bytes, std::size_t count)
    {
        if (encoding_ == Encoding::Windows1252)
            return decodeWindows1252(reinterpret_cast<const unsigned char*>(bytes), count);
        char* const space = utf8Space(count);
        if (count > 0)
            std::memcpy(space, bytes, count);
        return checkUtf8(count);
    }

    // Where `count` bytes of UTF-8 go, right after the sequence that the last read cut.
    char* utf8Space(std::size_t count)
    {
        char* const space = reserve(cut_ + count);
        std::memcpy(space, cutBytes_.data(), cut_);
        return space + cut_;
    }

    // Room for `count` more bytes after those held, the sentinel after them, and the padding that a scan
    // of several bytes at a time may read past the sentinel.
    char* reserve(std::size_t count)
    {
        if (size_ + count + 1 + kPadding > capacity_) {
            const std::size_t capacity = std::max(2 * capacity_, size_ + count + 1 + kPadding);
            auto larger = std::make_unique<char[]>(capacity);
            if (size_ > 0)
                std::memcpy(larger.get(), text_.get(), size_);
            text_ = std::move(larger);
            capacity_ = capacity;
        }
        return text_.get() + size_;
    }

    // Checks `count` new bytes after the held ones, with the sequence that the last read cut in front; a
    // sequence that this read cuts waits in cutBytes_.
    bool checkUtf8(std::size_t count)
    {
        const std::size_t unchecked = cut_ + count;
        if (unchecked == 0) {
            text_[size_] = kSentinel;
            return true;
        }
        const auto* const begin = reinterpret_cast<const unsigned char*>(text_.get() + size_);
        const std::size_t taken = validUtf8(begin, begin + unchecked);
        if (doubt_)
            return false;
        cut_ = unchecked - taken;
        std::memcpy(cutBytes_.data(), begin + taken, std::min(cut_, cutBytes_.size()));
        size_ += taken;
        text_[size_] = kSentinel;
        return true;
    }

    // The bytes from `in` that are whole, valid UTF-8 of characters that XML allows; stops before a
    // sequence that the end cuts. Anything else is a doubt.
    std::size_t validUtf8(const unsigned char* in, const unsigned char* end)
    {
        const unsigned char* at = in;
        while (at < end) {
            at += plainAsciiRun(at, end);
            if (at == end)
                break;
            const unsigned char lead = *at;
            if (lead < 0x80) {
                if (isForbiddenControl(lead)) {
                    doubt_ = true;
                    break;
                }
                ++at;
                continue;
            }
            const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                                       : lead >= 0xE0 && lead <= 0xEF ? 3
                                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                      : 0;
            if (length == 0) {
                doubt_ = true;
                break;
            }
            if (static_cast<std::size_t>(end - at) < length) {
                // Cut by the end of the bytes: the rest comes with the next read.
                for (const unsigned char* k = at + 1; k < end; ++k)
                    if ((*k & 0xC0) != 0x80)
                        doubt_ = true;
                break;
            }
            char32_t c = lead & (length == 2 ? 0x1FU : length == 3 ? 0x0FU : 0x07U);
            for (std::size_t k = 1; k < length; ++k) {
                if ((at[k] & 0xC0) != 0x80) {
                    doubt_ = true;
                    return static_cast<std::size_t>(at - in);
                }
                c = (c << 6) | (at[k] & 0x3FU);
            }
            static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
            if (c < kSmallest[length] || !isXmlCharacter(c)) {
                doubt_ = true;
                break;
            }
            at += length;
        }
        return static_cast<std::size_t>(at - in);
    }

    bool decodeWindows1252(const unsigned char* in, std::size_t count)
    {
        const unsigned char* const end = in + count;
        char* const begin = reserve(3 * count);
        char* out = begin;
        while (in < end) {
            const std::size_t plain = plainAsciiRun(in, end);
            std::memcpy(out, in, plain);
            in += plain;
            out += plain;
            if (in == end)
                break;
            const unsigned char code = *in++;
            if (code < 0x80) {
                if (isForbiddenControl(code)) {
                    doubt_ = true;
                    return false;
                }
                *out++ = static_cast<char>(code);
            } else {
                const auto& sequence = kWindows1252UpperHalf[code - 0x80U];
                std::memcpy(out, sequence.bytes.data(), sequence.length);
                out += sequence.length;
            }
        }
        size_ += static_cast<std::size_t>(out - begin);
        text_[size_] = kSentinel;
        return true;
    }

    // Whether text_ holds the byte at `index`, reading as needed; false at the end of the input or at a
    // doubt.
    bool ensure(std::size_t index) { return index < size_ || readUpTo(index); }

    // Out of line, so that the test above stays inline in every loop over the bytes.
    [[gnu::noinline]] bool readUpTo(std::size_t index)
    {
        while (index >= size_) {
            if (doubt_ || ended_)
                return false;
            if (index - at_ > kLongestConstruct) {
                doubt_ = true;
                return false;
            }
            if (encoding_ == Encoding::Windows1252 && raw_.empty())
                raw_.resize(kReadSize);
            char* const into = encoding_ == Encoding::Utf8 ? utf8Space(kReadSize) : raw_.data();
            const int count = source_.read(into, static_cast<int>(kReadSize));
            if (count < 0) {
                doubt_ = true;
                return false;
            }
            if (count == 0) {
                ended_ = true;
                doubt_ = cut_ > 0;
                return false;
            }
            const auto got = static_cast<std::size_t>(count);
            const bool taken = encoding_ == Encoding::Utf8
                                   ? checkUtf8(got)
                                   : decodeWindows1252(reinterpret_cast<const unsigned char*>(into), got);
            if (!taken)
                return false;
        }
        return true;
    }

    // Drops what has been read, between constructs.
    void compact()
    {
        if (at_ < kReadSize)
            return;
        std::memmove(text_.get(), text_.get() + at_, size_ - at_ + 1);
        size_ -= at_;
        at_ = 0;
    }

    char byte(std::size_t i) const { return text_[i]; }

    // The first byte from `i` on that is one of the four or the sentinel, which ends every scan; sixteen
    // bytes at a time where the processor has the instructions for it (the padding lies past the
    // sentinel). `stops` is the class of exactly those five bytes.
    template <char A, char B, char C, char D>
    std::size_t firstOf(std::size_t i, [[maybe_unused]] unsigned char stops) const
    {
#if defined(__SSE2__)
        const __m128i a = _mm_set1_epi8(A);
        const __m128i b = _mm_set1_epi8(B);
        const __m128i c = _mm_set1_epi8(C);
        const __m128i d = _mm_set1_epi8(D);
        const __m128i sentinel = _mm_set1_epi8(kSentinel);
        for (;;) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_.get() + i));
            const __m128i found =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, a), _mm_cmpeq_epi8(bytes, b)),
                             _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, c), _mm_cmpeq_epi8(bytes, d)),
                                          _mm_cmpeq_epi8(bytes, sentinel)));
            if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(found)); mask != 0)
                return i + static_cast<std::size_t>(std::countr_zero(mask));
            i += 16;
        }
#else
        while (!has(byte(i), stops))
            ++i;
        return i;
#endif
    }

    std::string_view view(std::size_t begin, std::size_t end) const
    {
        return {text_.get() + begin, end - begin};
    }

    // Whether the bytes from `i` are `literal`.
    bool matches(std::size_t i, std::string_view literal)
    {
        return ensure(i + literal.size() - 1) && view(i, i + literal.size()) == literal;
    }

    bool markup()
    {
        if (!ensure(at_ + 1))
            return false;
        switch (byte(at_ + 1)) {
        case '/':
            return endTag();
        case '!':
            if (matches(at_, "<!--"))
                return comment();
            if (!openEnds_.empty() && matches(at_, "<![CDATA["))
                return cdata();
            return false;
        case '?':
            return false;
        default:
            return startTag();
        }
    }

    // A name from `i`: ASCII, not beginning with "xml" in any case; `i` ends past it.
    bool name(std::size_t& i)
    {
        const std::size_t begin = i;
        if (!ensure(i) || !has(byte(i), kNameStart))
            return false;
        ++i;
        for (;;) {
            i += asciiLetters(text_.get() + i);
            while (has(byte(i), kNameChar))
                ++i;
            if (i < size_ || !ensure(i))
                break;
        }
        if (i - begin > kLongestName || i >= size_)
            return false;
        // Names that start with "xml" in any case are the namespaces' and XML's own.
        const auto lower = [&](std::size_t k) { return static_cast<char>(byte(k) | 0x20); };
        return !(i - begin >= 3 && lower(begin) == 'x' && lower(begin + 1) == 'm' && lower(begin + 2) == 'l');
    }

    bool blanks(std::size_t& i)
    {
        const std::size_t from = i;
        for (;;) {
            while (has(byte(i), kBlank))
                ++i;
            if (i < size_ || !ensure(i))
                break;
        }
        return i > from;
    }

    bool startTag()
    {
        if (rootDone_ || openEnds_.size() >= kDeepest)
            return false;
        std::size_t i = at_ + 1;
        const std::size_t nameBegin = i;
        if (!name(i))
            return false;
        const std::size_t nameEnd = i;
        attributes_.clear();
        bool empty = false;
        for (;;) {
            const bool blank = blanks(i);
            if (!ensure(i))
                return false;
            if (byte(i) == '>') {
                ++i;
                break;
            }
            if (byte(i) == '/') {
                if (!ensure(i + 1) || byte(i + 1) != '>')
                    return false;
                i += 2;
                empty = true;
                break;
            }
            if (!blank)
                return false;
            const std::size_t attributeBegin = i;
            if (!name(i))
                return false;
            const std::string_view attribute(text_.get() + attributeBegin, i - attributeBegin);
            for (const auto& [begin, length] : attributes_)
                if (std::string_view(text_.get() + begin, length) == attribute)
                    return false;
            attributes_.emplace_back(attributeBegin, i - attributeBegin);
            blanks(i);
            if (!ensure(i) || byte(i) != '=')
                return false;
            ++i;
            blanks(i);
            if (!ensure(i) || (byte(i) != '"' && byte(i) != '\''))
                return false;
            if (!quotedValue(i))
                return false;
        }
        const std::string_view elementName(text_.get() + nameBegin, nameEnd - nameBegin);
        openNames_.append(elementName);
        openEnds_.push_back(openNames_.size());
        at_ = i;
        // The line is the parser's to tell: an event that needs it stops the pass, and the parser reads
        // the file again.
        if (!events_.startElement(xml::ElementName{elementName, {}, {}}, 0))
            return false;
        if (empty)
            return closeElement();
        return true;
    }

    // A quoted attribute value from its opening quote at `i`; `i` ends past the closing quote.
    bool quotedValue(std::size_t& i)
    {
        const char quote = byte(i++);
        for (;;) {
            i = firstOf<'<', '&', '"', '\''>(i, kValueStop);
            if (!ensure(i))
                return false;
            const char c = byte(i);
            if (c == quote) {
                ++i;
                return true;
            }
            if (c == '<')
                return false;
            if (c == '&') {
                std::string ignored;
                if (!reference(i, ignored))
                    return false;
                continue;
            }
            ++i; // the other quote
        }
    }

    // A reference at `i` ("&name;", "&#N;", "&#xN;"); its text is appended to `out` and `i` ends past it.
    bool reference(std::size_t& i, std::string& out)
    {
        std::size_t end = i + 1;
        while (ensure(end) && byte(end) != ';') {
            if (end - i > kLongestReference)
                return false;
            ++end;
        }
        if (end >= size_)
            return false;
        const std::string_view body(text_.get() + i + 1, end - i - 1);
        i = end + 1;
        if (body.size() >= 2 && body[0] == '#') {
            const bool hex = body[1] == 'x';
            const std::string_view digits = body.substr(hex ? 2 : 1);
            if (digits.empty() || digits.size() > 8)
                return false;
            char32_t value = 0;
            for (const char c : digits) {
                int digit;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    digit = c - 'A' + 10;
                else
                    return false;
                value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
            }
            if (!isXmlCharacter(value))
                return false;
            text::appendUtf8(out, value);
            return true;
        }
        static constexpr std::pair<std::string_view, char> kPredefined[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& [entity, character] : kPredefined) {
            if (body == entity) {
                out += character;
                return true;
            }
        }
        return false;
    }

    std::string_view openName() const
    {
        const std::size_t begin = openEnds_.size() > 1 ? openEnds_[openEnds_.size() - 2] : 0;
        return std::string_view(openNames_).substr(begin, openEnds_.back() - begin);
    }

    bool endTag()
    {
        if (openEnds_.empty())
            return false;
        // The name must be the open element's, and end there: no scan of its own is needed.
        const std::string_view open = openName();
        std::size_t i = at_ + 2;
        if (!ensure(i + open.size()) || std::memcmp(text_.get() + i, open.data(), open.size()) != 0)
            return false;
        i += open.size();
        if (has(byte(i), kNameChar))
            return false;
        blanks(i);
        if (!ensure(i) || byte(i) != '>')
            return false;
        at_ = i + 1;
        return closeElement();
    }

    bool closeElement()
    {
        openEnds_.pop_back();
        openNames_.resize(openEnds_.empty() ? 0 : openEnds_.back());
        events_.endElement();
        if (openEnds_.empty())
            rootDone_ = true;
        return true;
    }

    bool comment()
    {
        std::size_t i = at_ + 4;
        for (;;) {
            while (i < size_ && byte(i) != '-')
                ++i;
            if (!ensure(i + 1))
                return false;
            if (byte(i + 1) == '-')
                break;
            i += 2;
        }
        if (!ensure(i + 2) || byte(i + 2) != '>')
            return false;
        at_ = i + 3;
        return true;
    }

    bool cdata()
    {
        std::size_t i = at_ + 9;
        std::size_t pieceBegin = i;
        for (;;) {
            while (i < size_ && byte(i) != ']' && byte(i) != '\r')
                ++i;
            if (!ensure(i))
                return false;
            if (byte(i) == '\r') {
                emit(pieceBegin, i);
                if (!lineEnd(i))
                    return false;
                pieceBegin = i;
                continue;
            }
            if (!ensure(i + 2))
                return false;
            if (byte(i + 1) == ']' && byte(i + 2) == '>')
                break;
            ++i;
        }
        emit(pieceBegin, i);
        at_ = i + 3;
        return true;
    }

    // A carriage return at `i`, alone or before a line feed, is one line feed.
    bool lineEnd(std::size_t& i)
    {
        if (!ensure(i + 1))
            return false;
        if (byte(i + 1) == '\n') {
            ++i; // the line feed starts the next piece
        } else {
            events_.characters("\n");
            ++i;
        }
        return true;
    }

    void emit(std::size_t begin, std::size_t end)
    {
        if (end > begin)
            events_.characters(std::string_view(text_.get() + begin, end - begin));
    }

    bool characterData()
    {
        std::size_t i = at_;
        std::size_t pieceBegin = i;
        const std::size_t runBegin = i;
        for (;;) {
            i = firstOf<'<', '&', ']', '\r'>(i, kTextStop);
            if (i >= size_) {
                emit(pieceBegin, i);
                at_ = pieceBegin = i;
                if (i - runBegin > kLongestConstruct || !ensure(i))
                    return false;
                continue;
            }
            const char c = byte(i);
            if (c == '<') {
                emit(pieceBegin, i);
                at_ = i;
                return true;
            }
            if (c == '&') {
                emit(pieceBegin, i);
                reference_.clear();
                if (!reference(i, reference_))
                    return false;
                events_.characters(reference_);
                pieceBegin = i;
            } else if (c == ']') {
                if (!ensure(i + 2))
                    return false;
                if (byte(i + 1) == ']' && byte(i + 2) == '>')
                    return false;
                ++i;
            } else { // '\r'
                emit(pieceBegin, i);
                if (!lineEnd(i))
                    return false;
                pieceBegin = i;
            }
        }
    }

    ByteSource& source_;
    xml::DocumentEvents& events_;
    Encoding encoding_ = Encoding::Utf8;
    std::vector<char> raw_; // a read of windows-1252 before it is decoded
    // The file's text as checked UTF-8: size_ bytes, then cut_ bytes of a sequence that the last read
    // cut, still to be checked; at_ is the first byte not yet taken.
    std::unique_ptr<char[]> text_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    std::size_t cut_ = 0;
    std::array<char, 4> cutBytes_{};
    std::size_t at_ = 0;
    bool ended_ = false;
    bool doubt_ = false;
    bool rootDone_ = false;
    // The names of the open elements, one after the other, and where each ends.
    std::string openNames_;
    std::vector<std::size_t> openEnds_;
    std::vector<std::pair<std::size_t, std::size_t>> attributes_;
    std::string reference_;
};

} // namespace

bool readInFastPass(ByteSource& source, xml::DocumentEvents& events)
{
    FastPass pass(source, events);
    return pass.run();
}

} // namespace tarnwick
