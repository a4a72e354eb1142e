/*
 * Hands an XML file's bytes on unchanged, after checking them against the file's encoding and the
 * characters that XML allows. start comes first: it looks at the byte-order mark and the
 * declaration, and returns a refusal in words or an empty string. Each read then fills pending_,
 * runs checkUpTo over what it may give, and copies that part out. The first problem is kept in
 * fault_; the bytes before it are still delivered. head_ (the next byte to give) and checked_ are
 * indexes into pending_, whose first byte lies at source offset pendingAt_.
 */
#include "conversion/checked_input.h"

#include "conversion/encoding_names.h"
#include "conversion/text.h"
#include "conversion/translation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tarnwick {

namespace {

// Enough to see a whole XML declaration at the start, and past the end of every read the few bytes
// that a sequence or a check needs.
constexpr std::size_t kStartBytes = 64 * 1024;
// A character may start on the last byte that a read hands out, and the rest of it must then be at
// hand: up to three more bytes in UTF-8, the second half of a pair in UTF-16, two characters for
// safeCut. checkUtf8 takes missing bytes for invalid ones unless the source has ended, so this
// must not shrink below what the longest character needs.
constexpr std::size_t kLookahead = 16;
constexpr std::size_t kSourceRead = 64 * 1024;
// Bounds the buffer in readDeclaration, which goes on reading for as long as a declaration does.
constexpr std::size_t kLongestDeclaration = 1024 * 1024;

bool isBlankUnit(long unit)
{
    return unit == ' ' || unit == '\t' || unit == '\r' || unit == '\n';
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

std::string hexBytes(const std::string& bytes, std::size_t at, std::size_t count)
{
    std::string out;
    for (std::size_t i = at; i < at + count && i < bytes.size(); ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(bytes[i]));
        if (!out.empty())
            out += ' ';
        out += hex;
    }
    return out;
}

// Pads to at least four digits: 1 gives U+0001, 0x1F600 gives U+1F600.
std::string codePoint(unsigned long c)
{
    char text[24];
    std::snprintf(text, sizeof text, "U+%04lX", c);
    return text;
}

// What a character that XML does not allow is, in words, on its line.
std::string forbiddenCharacter(unsigned long c, const std::string& line)
{
    if (c == 0)
        return i18n::format(i18n::tr("line %1: a NUL character (U+0000) is not allowed in XML"), {line});
    if (c < 0x20)
        // Translators: %1 is a line number, %2 the character's code point ("U+0001").
        return i18n::format(i18n::tr("line %1: the control character %2 is not allowed in XML"),
                            {line, codePoint(c)});
    return i18n::format(i18n::tr("line %1: the character %2 is not allowed in XML"), {line, codePoint(c)});
}

// Tab, line feed and carriage return are the control characters below U+0020 that pass. Surrogates
// are not covered here; checkUtf8 and checkUtf16 refuse them themselves.
bool isForbidden(unsigned long c)
{
    return (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) || c == 0xFFFE || c == 0xFFFF;
}

// A label that the parser knows but reads no input in (an encoding for output only).
std::string noFileIsIn(const std::string& declared)
{
    return i18n::format(
        i18n::tr(
            "line 1: the XML declaration names the encoding %1, which no file can be read in: correct the "
            "declaration"),
        {"\"" + declared + "\""});
}

// Compares in upper case, so the caller converts the name first, as start does.
bool isUtf16Name(const std::string& name)
{
    return name == "UTF-16" || name == "UTF16" || name == "UTF-16LE" || name == "UTF-16BE" ||
           name == "UCS-2" || name == "UCS2" || name == "ISO-10646-UCS-2" || name == "CSUNICODE";
}

// Prefixes, so that names with a byte order, such as UTF-32LE, match as well.
bool isUtf32Name(const std::string& name)
{
    return startsWith(name, "UTF-32") || startsWith(name, "UTF32") || startsWith(name, "UCS-4") ||
           startsWith(name, "UCS4") || name == "ISO-10646-UCS-4" || name == "CSUCS4";
}

} // namespace

// Reads until at least `wanted` bytes are available or the source ends, so callers must still look
// at available() afterwards.
void CheckedInput::fill(std::size_t wanted)
{
    // Bytes already handed out are dropped in one go once they exceed 64 KiB, so that the rest is
    // not moved at every read. What pending_ loses at its front, pendingAt_ gains, which keeps
    // source offsets such as a fault's or declarationEnd_ valid; an index into pending_ that is
    // held across a fill has to be shifted as checked_ is.
    if (head_ > kSourceRead) {
        pending_.erase(0, head_);
        pendingAt_ += head_;
        checked_ -= head_;
        head_ = 0;
    }
    while (available() < wanted && !sourceEnded_) {
        const std::size_t held = pending_.size();
        pending_.resize(held + kSourceRead);
        const int count = source_.read(pending_.data() + held, static_cast<int>(kSourceRead));
        // Cuts the buffer back to what really arrived; a negative count adds nothing.
        pending_.resize(held + static_cast<std::size_t>(std::max(count, 0)));
        if (count <= 0) {
            // A failure counts as an end too, so the source is not asked again. sourceFailed_
            // keeps the two apart: read answers -1 after a failure and 0 after a plain end.
            sourceEnded_ = true;
            sourceFailed_ = count < 0;
        }
    }
}

// The code unit at a byte offset from head_ (not from the start of pending_): one byte, or two
// bytes in the file's order for UTF-16. Returns -1 when the unit is not wholly in the buffer; it
// does not read more. The bytes 3C 00 give 0x3C in little-endian order and 0x3C00 in big-endian
// order.
long CheckedInput::unitAt(std::size_t offset) const
{
    const std::size_t at = head_ + offset;
    if (check_ != Check::Utf16) {
        if (at >= pending_.size())
            return -1;
        return static_cast<unsigned char>(pending_[at]);
    }
    if (at + 1 >= pending_.size())
        return -1;
    const auto first = static_cast<unsigned char>(pending_[at]);
    const auto second = static_cast<unsigned char>(pending_[at + 1]);
    return bigEndian_ ? (first << 8) | second : (second << 8) | first;
}

// The first fault stays and later ones are dropped. Line and offset are taken from line_ and
// checked_ at the time of the call, so a check must move both to the faulty character before it
// reports.
void CheckedInput::noteFault(std::string reason)
{
    if (fault_)
        return;
    fault_ = Fault{line_, std::move(reason), pendingAt_ + checked_};
}

std::string CheckedInput::lineText() const
{
    return std::to_string(line_);
}

std::string CheckedInput::invalidBytes(std::string_view encoding, const std::string& bytes) const
{
    // Translators: %1 is a line number, %2 the name of an encoding, %3 the bytes ("0xC3 0x28").
    return i18n::format(i18n::tr("line %1: the bytes there are not valid %2 (%3)"),
                        {lineText(), encoding, bytes});
}

std::string CheckedInput::cutShortSequence(std::string_view encoding, const std::string& bytes) const
{
    // Translators: %1 is a line number, %2 the name of an encoding, %3 the bytes ("0xE2 0x82").
    return i18n::format(i18n::tr("line %1: the file ends inside a %2 sequence (%3): it has been cut short"),
                        {lineText(), encoding, bytes});
}

// Returns the encoding that the declaration names, or an empty string when there is no
// declaration, when it names none, or when it cannot be read; declarationUnread_ marks the last
// case. Works in code units, so that one loop serves both UTF-16 and the encodings that write
// ASCII as single bytes.
std::string CheckedInput::readDeclaration(std::size_t textStart)
{
    // Read whole, however many blanks it holds, up to a length that no real one comes near.
    std::size_t at = textStart;
    // Reads more of the source only when the unit asked for is not complete yet. Past the length
    // limit or the end of the source it gives -1, which no comparison below accepts, so each loop
    // ends.
    const auto unit = [&](std::size_t offset) {
        while (offset + width() > available() && !sourceEnded_ && available() < kLongestDeclaration)
            fill(available() + 1);
        return unitAt(offset);
    };
    const std::size_t w = width();
    const char* const opening = "<?xml";
    for (std::size_t i = 0; i < 5; ++i)
        if (unit(at + i * w) != opening[i])
            return {};
    at += 5 * w;
    // Without a blank here it is another instruction, such as <?xml-stylesheet, and not a
    // declaration.
    if (!isBlankUnit(unit(at)))
        return {};
    // A declaration that this cannot read is the parser's to refuse, on its first line.
    const auto unread = [&] {
        declarationUnread_ = true;
        // The unit is missing although the source has more: the length limit stopped the reading,
        // and start words its refusal accordingly.
        declarationTooLong_ = unit(at) < 0 && !sourceEnded_;
        return std::string();
    };
    std::string encoding;
    for (;;) {
        while (isBlankUnit(unit(at)))
            at += w;
        if (unit(at) == '?' && unit(at + w) == '>') {
            // Kept as an offset in the source, because safeCut compares it during later reads,
            // when fill may have moved the buffer.
            declarationEnd_ = pendingAt_ + head_ + at + 2 * w;
            return encoding;
        }
        std::string name;
        while ((unit(at) >= 'a' && unit(at) <= 'z') || (unit(at) >= 'A' && unit(at) <= 'Z')) {
            name += static_cast<char>(unit(at));
            at += w;
        }
        while (isBlankUnit(unit(at)))
            at += w;
        if (name.empty() || unit(at) != '=')
            return unread();
        at += w;
        while (isBlankUnit(unit(at)))
            at += w;
        const long quote = unit(at);
        if (quote != '"' && quote != '\'')
            return unread();
        at += w;
        std::string value;
        while (unit(at) != quote) {
            // Only printable ASCII may stand in a value. A missing unit is -1 and fails here as
            // well, so a file that ends inside the quotes does not loop forever.
            if (unit(at) < 0x20 || unit(at) > 0x7E)
                return unread();
            value += static_cast<char>(unit(at));
            at += w;
        }
        at += w;
        // Other names, such as version and standalone, are read over without a look at their
        // values.
        if (name == "encoding")
            encoding = value;
    }
}

// The name under which a second decoder is opened to locate a fault. UTF-16 carries its byte order
// in the name, since such a decoder starts in the middle of the file, where no byte-order mark
// tells it.
std::string CheckedInput::decoderName() const
{
    switch (check_) {
    case Check::Utf8:
        return "UTF-8";
    case Check::Utf16:
        return bigEndian_ ? "UTF-16BE" : "UTF-16LE";
    case Check::Ascii:
        return "US-ASCII";
    case Check::None:
    case Check::SingleByte:
    case Check::Decoded:
        break;
    }
    return encodingName_;
}

// Looks for text in front of the first markup and notes its line and, if it is short and plain,
// its wording in strayText_. It refuses nothing by itself, and it sees only the bytes already in
// the buffer: when no `<` is among them, nothing is noted.
void CheckedInput::findStrayText(std::size_t textStart)
{
    // Where the first markup belongs: at the start, or after the declaration.
    const std::size_t w = width();
    // declarationEnd_ is a source offset, so it is turned back into one from head_, as unitAt
    // expects.
    std::size_t at = declarationEnd_ > 0 ? declarationEnd_ - pendingAt_ - head_ : textStart;
    int line = 1;
    // A declaration may span lines; its line feeds count towards the line of the stray text.
    for (std::size_t k = textStart; k < at; k += w)
        line += unitAt(k) == '\n' ? 1 : 0;
    while (isBlankUnit(unitAt(at))) {
        line += unitAt(at) == '\n' ? 1 : 0;
        at += w;
    }
    if (unitAt(at) < 0 || unitAt(at) == '<')
        return;
    // Text, then markup: no control character, nothing that no text holds.
    std::string text;
    bool plain = true;
    for (; unitAt(at) >= 0 && unitAt(at) != '<'; at += w) {
        const long unit = unitAt(at);
        if (unit < 0x20 && !isBlankUnit(unit))
            return;
        plain = plain && unit < 0x7F;
        text += static_cast<char>(unit);
    }
    // The `<` must open something that can be markup: an instruction, a comment or DOCTYPE, or an
    // element name, which may start with a letter, `_`, `:` or a character beyond ASCII. In `a <
    // b` a blank follows, so nothing is noted.
    const long next = unitAt(at + w);
    const bool markup = next == '?' || next == '!' || next == '_' || next == ':' || next >= 0x80 ||
                        (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
    if (unitAt(at) != '<' || !markup)
        return;
    while (!text.empty() && isBlankUnit(static_cast<unsigned char>(text.back())))
        text.pop_back();
    constexpr std::size_t kShown = 40;
    // Text that is long, spans several lines or goes beyond printable ASCII is left out, but its
    // line is still noted. The conversion to char above may have cut a UTF-16 unit down to one
    // byte, which is why `plain` has to be tested before the text is used.
    if (!plain || text.size() > kShown || text.find_first_of("\t\r\n") != std::string::npos)
        text.clear();
    strayText_ = StrayText{line, std::move(text)};
}

// Sets check_ for the declared encoding and returns an empty string, or returns the refusal. The
// early returns for UTF-8 and for a missing name leave check_ as it was.
std::string CheckedInput::chooseCheck(const std::string& declared)
{
    const std::string name = text::asciiUpper(declared);
    if (declarationUnread_) {
        // The encoding is unknown, so no check could be right; the bytes go to the parser as they
        // are.
        check_ = Check::None;
        return {};
    }
    if (name.empty() || name == "UTF-8" || name == "UTF8")
        return {};
    // Both builds read the labels of one table, and refuse every other label alike.
    const auto* encoding = findEncoding(declared);
    if (encoding == nullptr && xml::decoderFor(declared) == xml::DecoderAvailability::NotInput)
        return noFileIsIn(declared);
    // A label that findEncoding does not know has to get its refusal here, because `encoding` is
    // dereferenced right after.
    if (auto refusal = encodingRefusal(declared); !refusal.empty())
        return refusal;
    if (encoding->family == EncodingFamily::Utf8)
        return {};
    encodingName_ = declared;
    if (name == "US-ASCII" || name == "ASCII" || encoding->family == EncodingFamily::Ascii) {
        check_ = Check::Ascii;
        return {};
    }
    // Stands unless a check is found further down: without a usable decoder the bytes pass
    // unchecked.
    check_ = Check::None;
    const auto availability = xml::decoderFor(declared);
    if (availability == xml::DecoderAvailability::NotInput)
        return noFileIsIn(declared);
    if (availability == xml::DecoderAvailability::Unknown)
        return {}; // the parser refuses it in its own words
    // What each byte is, alone, to the parser's decoder: a code page where every byte is a character
    // and ASCII is itself is checked byte by byte, with the bytes that it leaves undefined.
    const auto probe = xml::Decoder::open(declared);
    // Decodes each of the 256 bytes alone. Those below 0x80 must come out as themselves; a higher
    // one must give a character at once or be invalid, which marks it as undefined. A lead byte of
    // a multi-byte encoding, such as 0x82 in Shift_JIS, is incomplete alone, so the loop ends and
    // a full decoder is used. Marks in undefinedByte_ left from such a try do no harm, as they are
    // looked at for Check::SingleByte alone.
    bool singleByte = probe != nullptr;
    std::string out;
    for (unsigned byte = 0; singleByte && byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        out.clear();
        const auto result = probe->decode(std::string_view(&c, 1), out);
        if (byte < 0x80)
            singleByte = result.stop == xml::Decoder::Stop::End && out == std::string(1, c);
        else if (result.stop == xml::Decoder::Stop::Invalid)
            undefinedByte_[byte] = true;
        else
            singleByte = result.stop == xml::Decoder::Stop::End && result.taken == 1 && !out.empty();
    }
    if (singleByte) {
        check_ = Check::SingleByte;
        for (unsigned byte = 0; byte < 256; ++byte) {
            const bool control = byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n';
            // The classes of skipPlainBytes: 2 goes to checkSingleByte, 1 is a line feed, 0 is
            // passed over. Unlike in the ASCII table, a defined byte from 0x80 up is 0 here, so
            // accented letters do not slow the scan.
            singleByteClasses_[byte] = control || undefinedByte_[byte] ? 2 : byte == '\n' ? 1 : 0;
        }
        return {};
    }
    // This decoder lives on for the whole input, since checkDecoded continues with it from one
    // read to the next.
    decoder_ = xml::Decoder::open(declared);
    if (decoder_)
        check_ = Check::Decoded;
    return {};
}

// Must run before the first read. The bytes are examined but not consumed: head_ stays at 0, so a
// byte-order mark and the declaration still reach the parser.
std::string CheckedInput::start()
{
    fill(kStartBytes);
    if (available() == 0) {
        // A source that fails before its first byte is not an empty file; the next read reports
        // that failure with -1.
        empty_ = sourceEnded_ && !sourceFailed_;
        return {};
    }
    const auto byte = [&](std::size_t i) {
        return i < available() ? static_cast<unsigned char>(pending_[i]) : -1;
    };
    const int b0 = byte(0), b1 = byte(1), b2 = byte(2), b3 = byte(3);
    const auto blankOrOpen = [](int b) { return b == '<' || isBlankUnit(b); };
    std::size_t textStart = 0;
    bool byteOrderMark = false;
    // Has to come before the UTF-16 test: the UTF-32 mark FF FE 00 00 begins with the UTF-16 mark
    // FF FE.
    if ((b0 == 0 && b1 == 0 && b2 == 0xFE && b3 == 0xFF) ||
        (b0 == 0xFF && b1 == 0xFE && b2 == 0 && b3 == 0) || (b0 == 0 && b1 == 0 && b2 == 0 && b3 == '<') ||
        (b0 == '<' && b1 == 0 && b2 == 0 && b3 == 0))
        return std::string(i18n::tr("line 1: the file is encoded in UTF-32, which this program does not "
                                    "read: save it as UTF-8 or UTF-16"));
    if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) {
        textStart = 3;
        byteOrderMark = true;
    } else if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
        check_ = Check::Utf16;
        bigEndian_ = b0 == 0xFE;
        textStart = 2;
        byteOrderMark = true;
    } else if ((b0 == '<' && b1 == 0 && b2 == '?' && b3 == 0) ||
               (b0 == 0 && b1 == '<' && b2 == 0 && b3 == '?')) {
        // Without a mark, the zero bytes around `<?` show the order: 3C 00 3F 00 is little-endian,
        // 00 3C 00 3F is big-endian.
        check_ = Check::Utf16;
        bigEndian_ = b0 == 0;
    } else if ((blankOrOpen(b0) && b1 == 0 && b2 > 0 && b3 == 0) ||
               (b0 == 0 && blankOrOpen(b1) && b2 == 0 && b3 > 0)) {
        // Zero bytes in every second place, but no `<?` at the start: 3C 00 61 00 is `<a` in
        // little-endian UTF-16. Nothing in the file states the encoding, so it is refused rather
        // than guessed.
        return std::string(
            b0 == 0
                ? i18n::tr("line 1: the file seems to be in UTF-16 (big-endian) but has neither a byte-order "
                           "mark nor an XML declaration that names its encoding: save it as UTF-8, or as "
                           "UTF-16 with a byte-order mark")
                : i18n::tr(
                      "line 1: the file seems to be in UTF-16 (little-endian) but has neither a "
                      "byte-order mark nor an XML declaration that names its encoding: save it as UTF-8, "
                      "or as UTF-16 with a byte-order mark"));
    }
    textStart_ = textStart;
    const std::string declared = readDeclaration(textStart);
    const std::string name = text::asciiUpper(declared);
    if (declarationTooLong_)
        return i18n::format(
            // Translators: %1 is a count of mebibytes.
            i18n::tr("line 1: the XML declaration is longer than %1 MiB, which this program does "
                     "not read: a collection export's declaration is one short line such as "
                     "<?xml version=\"1.0\" encoding=\"windows-1252\"?>"),
            {std::to_string(kLongestDeclaration / 1024 / 1024)});
    // Ends within the buffer, since unitAt gives -1 behind the last unit and that is no blank.
    for (std::size_t at = textStart;; at += width()) {
        const long unit = unitAt(at);
        if (!isBlankUnit(unit)) {
            startsWithMarkup_ = unit == '<';
            break;
        }
    }
    const auto quoted = "\"" + declared + "\"";
    if (check_ == Check::Utf16) {
        const char* const order = bigEndian_ ? "UTF-16BE" : "UTF-16LE";
        const char* const other = bigEndian_ ? "UTF-16LE" : "UTF-16BE";
        encodingName_ = "UTF-16";
        // A general name such as UTF-16 fits either order, and a name with an order must match the
        // bytes: a file that starts with FF FE passes as UTF-16LE and is refused as UTF-16BE.
        if (name.empty() || (isUtf16Name(name) && name != other)) {
            checked_ = textStart;
            findStrayText(textStart);
            return {};
        }
        return i18n::format(
            byteOrderMark
                // Translators: %1 is the byte order ("UTF-16LE"), %2 the encoding that the declaration names.
                ? i18n::tr("line 1: the file's bytes are %1 by its byte-order mark, but "
                           "its XML declaration names the encoding %2: correct the "
                           "declaration, or save the file again in the encoding that it "
                           "names")
                : i18n::tr("line 1: the file's bytes are %1, but its XML declaration "
                           "names the encoding %2: correct the declaration, or save the "
                           "file again in the encoding that it names"),
            {order, quoted});
    }
    // The UTF-16 marks have returned above, so the mark here is that of UTF-8.
    if (byteOrderMark && !name.empty() && name != "UTF-8" && name != "UTF8")
        return i18n::format(
            // Translators: %1 is the encoding that the declaration names, in quotes; %2 the same name without
            // them.
            i18n::tr("line 1: the file starts with the byte-order mark of UTF-8, but its XML "
                     "declaration names the encoding %1 (an editor has probably saved it again as "
                     "UTF-8): change the declaration to encoding=\"UTF-8\", or save the file "
                     "again as %2"),
            {quoted, declared});
    // The declaration was readable one byte at a time, so the file cannot be in the two-byte
    // encoding that it names.
    if (isUtf16Name(name))
        return i18n::format(
            i18n::tr("line 1: the XML declaration names the encoding %1, but the file's bytes are "
                     "not UTF-16: correct the declaration to the encoding that the file is saved "
                     "in"),
            {quoted});
    if (isUtf32Name(name))
        return i18n::format(
            i18n::tr("line 1: the XML declaration names the encoding %1, but the file's bytes are "
                     "not UTF-32 (which this program does not read either): correct the "
                     "declaration to the encoding that the file is saved in"),
            {quoted});
    // The mark itself is not checked as text; checking starts behind it.
    checked_ = textStart;
    auto refusal = chooseCheck(declared);
    if (refusal.empty())
        findStrayText(textStart);
    return refusal;
}

// Checks the one character at checked_ and moves past it, or notes a fault and stays. Needs the
// whole sequence in the buffer, unless the source has ended.
void CheckedInput::checkUtf8()
{
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(pending_[i]); };
    const unsigned char lead = byteAt(checked_);
    if (lead < 0x80) {
        if (isForbidden(lead))
            return noteFault(forbiddenCharacter(lead, lineText()));
        if (lead == '\n')
            ++line_;
        ++checked_;
        return;
    }
    // Leads that no valid text has (0xC0, 0xC1, 0xF5 and up) get a length too, so that the message
    // shows them together with their continuation bytes; `valid` refuses them below. A
    // continuation byte without a lead has length 1.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                               : lead >= 0xC0                 ? (lead < 0xE0   ? 2
                                                                 : lead < 0xF0 ? 3
                                                                               : 4)
                                                              : 1;
    // The bytes that belong to the sequence: the lead and the continuation bytes after it.
    std::size_t taken = 1;
    while (taken < length && checked_ + taken < pending_.size() && (byteAt(checked_ + taken) & 0xC0) == 0x80)
        ++taken;
    // A valid beginning that merely stops with the file is told apart from wrong bytes: E2 82 at
    // the very end is reported as cut short, E2 28 as invalid.
    const bool cutByTheEnd = taken < length && checked_ + taken == pending_.size() && sourceEnded_;
    bool valid = length > 1 && taken == length && lead >= 0xC2 && lead <= 0xF4;
    // The lead gives its low bits and each continuation byte six more. E2 82 AC: 0xE2 leaves 2,
    // then 2 * 64 + 2 = 0x82, then 0x82 * 64 + 0x2C = 0x20AC, the euro sign.
    unsigned long c = lead & (length == 2 ? 0x1FU : length == 3 ? 0x0FU : 0x07U);
    for (std::size_t k = 1; valid && k < length; ++k)
        c = (c << 6) | (byteAt(checked_ + k) & 0x3FU);
    // Indexed by length: the smallest character that needs that many bytes. E0 80 80 decodes to 0,
    // below 0x800, and is refused as overlong. The next line also refuses surrogates (ED A0 80 is
    // U+D800) and values above U+10FFFF (F4 90 80 80).
    static constexpr unsigned long kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && c >= kSmallest[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    if (cutByTheEnd)
        return noteFault(cutShortSequence("UTF-8", hexBytes(pending_, checked_, taken)));
    if (!valid)
        return noteFault(invalidBytes("UTF-8", hexBytes(pending_, checked_, taken)));
    if (isForbidden(c))
        return noteFault(forbiddenCharacter(c, lineText()));
    checked_ += length;
}

// Serves both US-ASCII and the single-byte code pages, one byte a call. The control characters
// come first, so that they get the message about XML and not the one about the encoding.
void CheckedInput::checkSingleByte()
{
    const auto byte = static_cast<unsigned char>(pending_[checked_]);
    if (isForbidden(byte))
        return noteFault(forbiddenCharacter(byte, lineText()));
    if (byte >= 0x80 && check_ == Check::Ascii)
        return noteFault(i18n::format(
            // Translators: %1 is a line number, %2 a byte ("0x80"), %3 the name of an encoding.
            i18n::tr(
                "line %1: the byte %2 is no character of %3, the encoding that the XML declaration names"),
            {lineText(), hexBytes(pending_, checked_, 1), encodingName_}));
    if (check_ == Check::SingleByte && undefinedByte_[byte])
        return noteFault(invalidBytes(encodingName_, hexBytes(pending_, checked_, 1)));
    if (byte == '\n')
        ++line_;
    ++checked_;
}

// Checks one character of two or four bytes. When its bytes are not all there and more may come,
// it returns without moving checked_, which checkUpTo takes as the sign to stop for now.
void CheckedInput::checkUtf16()
{
    if (checked_ + 2 > pending_.size()) {
        if (!sourceEnded_)
            return;
        return noteFault(i18n::format(
            // Translators: %1 is a line number, %2 the bytes ("0xD8 0x00").
            i18n::tr("line %1: the file ends with bytes that are not valid UTF-16 (%2: half a character)"),
            {lineText(), hexBytes(pending_, checked_, 1)}));
    }
    // unitAt counts from head_ while checked_ counts from the start of pending_.
    const long unit = unitAt(checked_ - head_);
    if (unit >= 0xDC00 && unit <= 0xDFFF)
        return noteFault(
            i18n::format(i18n::tr("line %1: the file holds bytes that are not valid UTF-16 (%2: the "
                                  "second half of a pair without the first)"),
                         {lineText(), hexBytes(pending_, checked_, 2)}));
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        const long next = unitAt(checked_ - head_ + 2);
        if (next < 0 && !sourceEnded_)
            return;
        if (next < 0)
            return noteFault(i18n::format(i18n::tr("line %1: the file ends with bytes that are not valid "
                                                   "UTF-16 (%2: the first half of a pair)"),
                                          {lineText(), hexBytes(pending_, checked_, 2)}));
        if (next < 0xDC00 || next > 0xDFFF)
            return noteFault(
                i18n::format(i18n::tr("line %1: the file holds bytes that are not valid UTF-16 (%2: "
                                      "the first half of a pair without the second)"),
                             {lineText(), hexBytes(pending_, checked_, 2)}));
        // A complete pair stands for a character from U+10000 up, and XML allows all of those, so
        // isForbidden is not asked.
        checked_ += 4;
        return;
    }
    if (isForbidden(static_cast<unsigned long>(unit)))
        return noteFault(forbiddenCharacter(static_cast<unsigned long>(unit), lineText()));
    if (unit == '\n')
        ++line_;
    checked_ += 2;
}

// Finds the input byte behind a byte of the decoded text. It walks from checked_, so it must be
// called before checked_ moves. For the Shift_JIS bytes 82 A0 01 the decoded text is E3 81 82 01
// and the fault is at output offset 3: the first character takes two bytes and produces three, the
// next would pass offset 3, and the result is checked_ + 2.
std::size_t CheckedInput::offsetOfDecoded(std::size_t limit, std::size_t outputOffset) const
{
    // Character by character, with a decoder of its own: only a fault needs this.
    const auto stepper = xml::Decoder::open(decoderName());
    std::size_t at = checked_;
    std::size_t produced = 0;
    std::string piece;
    while (stepper && at < limit) {
        xml::Decoder::Result result;
        // Offers one byte more at a time until the decoder takes a character, so that each step
        // covers a single one.
        for (std::size_t k = 1; k <= 8 && at + k <= limit; ++k) {
            piece.clear();
            result = stepper->decode(std::string_view(pending_.data() + at, k), piece);
            if (result.taken > 0 || result.stop == xml::Decoder::Stop::Invalid)
                break;
        }
        if (result.taken == 0 || produced + piece.size() > outputOffset)
            break;
        produced += piece.size();
        at += result.taken;
    }
    return at;
}

std::string CheckedInput::refusedBytes(std::size_t at) const
{
    // The shortest sequence from `at` that the decoder refuses: a lead byte with the byte after it
    // that no character of the encoding has there, or a byte that starts none.
    const auto probe = xml::Decoder::open(decoderName());
    std::string out;
    for (std::size_t count = 1; probe && count <= 4 && at + count <= pending_.size(); ++count) {
        out.clear();
        const auto result = probe->decode(std::string_view(pending_.data() + at, count), out);
        if (result.stop == xml::Decoder::Stop::Invalid && result.taken == 0)
            return hexBytes(pending_, at, count);
        if (result.stop != xml::Decoder::Stop::Incomplete)
            break;
    }
    // No refused sequence was found within four bytes, so the byte at the fault is shown alone.
    return hexBytes(pending_, at, 1);
}

// Decodes all that is buffered and searches the decoded UTF-8 for line feeds and forbidden
// characters. checked_ may end far behind the limit of the current read; checkUpTo then has
// nothing to do until reads catch up, and no byte goes through the decoder twice.
void CheckedInput::checkDecoded()
{
    // As far as the bytes go, past the end of the read: the look-ahead holds the rest of a character
    // across it, and the decoder goes on from there.
    const std::size_t end = pending_.size();
    decoded_.clear();
    const auto result =
        decoder_->decode(std::string_view(pending_.data() + checked_, end - checked_), decoded_);
    int lines = 0;
    for (std::size_t i = 0; i < decoded_.size(); ++i) {
        const auto c = static_cast<unsigned char>(decoded_[i]);
        if (c == '\n') {
            ++lines;
            continue;
        }
        unsigned long forbidden = c;
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF in UTF-8, so the last bit of the third byte
        // tells which it is. Other bytes from 0x80 up belong to characters that are allowed.
        if (c == 0xEF && i + 2 < decoded_.size() && static_cast<unsigned char>(decoded_[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(decoded_[i + 2]) & 0xFE) == 0xBE)
            forbidden = 0xFFFE | (static_cast<unsigned char>(decoded_[i + 2]) & 1U);
        if (!isForbidden(forbidden))
            continue;
        // The order matters: the offset is searched from the old checked_, and line_ and checked_
        // must be at the character before noteFault records them.
        const std::size_t at = offsetOfDecoded(end, i);
        line_ += lines;
        checked_ = at;
        return noteFault(forbiddenCharacter(forbidden, lineText()));
    }
    line_ += lines;
    checked_ += result.taken;
    if (result.stop == xml::Decoder::Stop::Invalid)
        return noteFault(invalidBytes(encodingName_, refusedBytes(checked_)));
    // With more input to come, an unfinished character is no fault: its bytes stay behind checked_
    // and are offered again with the next ones.
    if (result.stop == xml::Decoder::Stop::Incomplete && sourceEnded_)
        return noteFault(cutShortSequence(encodingName_, hexBytes(pending_, checked_, end - checked_)));
}

namespace {

// What a byte is to the checks: 0 a character that needs no more look, 1 a line feed, 2 a byte for the
// checks of its encoding.
struct ByteClasses
{
    // For UTF-8 and US-ASCII: every byte from 0x80 up is class 2, because the first needs its
    // sequence checked and the second does not have it.
    std::array<unsigned char, 256> ascii{};

    constexpr ByteClasses()
    {
        for (unsigned byte = 0; byte < 256; ++byte) {
            const bool control = byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n';
            ascii[byte] = byte >= 0x80 || control ? 2 : byte == '\n' ? 1 : 0;
        }
    }
};

constexpr ByteClasses kByteClasses;

} // namespace

// Moves checked_ to the first byte of class 2 or to `end`, and counts the line feeds on the way.
// Not for UTF-16, where a byte alone says nothing about its character.
void CheckedInput::skipPlainBytes(std::size_t end)
{
    // An export is nearly all ASCII text: only the checks of the encoding look at anything else.
    const auto& classes = check_ == Check::SingleByte ? singleByteClasses_ : kByteClasses.ascii;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(pending_.data());
    std::size_t at = checked_;
    int lines = 0;
    while (at < end) {
        // Eight printable ASCII characters at a time; a word with anything else goes byte by byte.
        if (end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at, sizeof word);
            // Zero only when all eight bytes are from 0x20 to 0x7F. A byte from 0x80 up has its
            // top bit set in `word`; one below 0x20 gets it from the subtraction: 0x0A - 0x20
            // wraps to 0xEA, while 0x41 - 0x20 is 0x21. A borrow may touch the next byte, but only
            // when a smaller one has already failed the word.
            if (((word | (word - 0x2020202020202020ULL)) & 0x8080808080808080ULL) == 0) {
                at += 8;
                continue;
            }
        }
        // Just this word goes byte by byte, then the fast test is tried again. The class is added
        // as it is: 1 for a line feed, 0 for the rest.
        const std::size_t wordEnd = std::min(end, at + 8);
        while (at < wordEnd && classes[bytes[at]] != 2)
            lines += classes[bytes[at++]];
        if (at < wordEnd)
            break;
    }
    line_ += lines;
    checked_ = at;
}

// Checks from checked_ up to `end` bytes past head_, and stops at the first fault. Plain bytes are
// skipped in bulk and the check of the encoding handles what stopped the skipping. The last
// character may reach past the limit, so checked_ can end behind it.
void CheckedInput::checkUpTo(std::size_t end)
{
    const std::size_t limit = std::min(head_ + end, pending_.size());
    while (!fault_ && checked_ < limit) {
        if (check_ == Check::Utf8 || check_ == Check::Ascii || check_ == Check::SingleByte) {
            skipPlainBytes(limit);
            if (checked_ >= limit)
                break;
        }
        const std::size_t before = checked_;
        switch (check_) {
        case Check::None:
            checked_ = limit;
            break;
        case Check::Utf8:
            checkUtf8();
            break;
        case Check::Ascii:
        case Check::SingleByte:
            checkSingleByte();
            break;
        case Check::Utf16:
            checkUtf16();
            break;
        case Check::Decoded:
            checkDecoded();
            break;
        }
        // Nothing moved and nothing was wrong; without this exit the loop would spin on the same
        // unfinished character.
        if (checked_ == before && !fault_)
            break; // the rest of a character is still to come
    }
}

// Moves the end of a read back to a place where the parser can be interrupted. `cut` and the
// result are in bytes from head_, the work between is in code units.
std::size_t CheckedInput::safeCut(std::size_t cut) const
{
    const std::size_t w = width();
    std::size_t n = cut / w;
    const auto unit = [&](std::size_t k) { return unitAt(k * w); };
    // The parser looks two characters ahead for "]]>" without asking for more input.
    std::optional<std::size_t> sequenceStart;
    // Two cases: the cut falls after the first `]` or after the second. With `ab]]>` a cut of 3 or
    // of 4 both become 2, so the three characters arrive together. A sequence at the very start is
    // left alone, since moving before it would leave nothing to give.
    if (n >= 1 && unit(n - 1) == ']' && unit(n) == ']' && unit(n + 1) == '>')
        sequenceStart = n - 1;
    else if (n >= 2 && unit(n - 2) == ']' && unit(n - 1) == ']' && unit(n) == '>')
        sequenceStart = n - 2;
    // The read ends before the sequence; only a read too short to hold it cuts where it must.
    if (sequenceStart && *sequenceStart > 0)
        n = *sequenceStart;
    // Nor does it for the words of the XML declaration; it does after a blank.
    if (pendingAt_ + head_ + n * w < declarationEnd_) {
        // Goes back to just behind the last blank: a cut of 10 in `<?xml version=` becomes 6.
        // Without a blank in this read, the cut stays where it was.
        std::size_t blankEnd = n;
        while (blankEnd > 0 && !isBlankUnit(unit(blankEnd - 1)))
            --blankEnd;
        if (blankEnd > 0)
            n = blankEnd;
    }
    return n * w;
}

// Gives up to `size` bytes, often fewer because of safeCut, so a short count does not mean the
// end. Returns 0 at the end of the input and -1 at a fault or a failed source.
int CheckedInput::read(char* buffer, int size)
{
    if (size <= 0)
        return 0;
    const auto wanted = static_cast<std::size_t>(size);
    fill(wanted + kLookahead);
    checkUpTo(std::min(wanted, available()));
    std::size_t cut = std::min(wanted, available());
    // Delivers what stands before the fault, so the parser can still report an earlier error of
    // its own. A fault beyond this read, which checkDecoded can find, does not shorten it.
    if (fault_)
        cut = std::min(cut, fault_->offset - (pendingAt_ + head_));
    if (cut == 0)
        return fault_ || sourceFailed_ ? -1 : 0;
    // When everything available is given, the source has ended, as fill asked for more than
    // `wanted`; then no sequence can continue in a later read.
    if (cut < available())
        cut = safeCut(cut);
    // Keeps UTF-16 units whole, so that head_ does not come to stand in the middle of one.
    if (cut >= width())
        cut -= cut % width();
    std::memcpy(buffer, pending_.data() + head_, cut);
    head_ += cut;
    given_ += cut;
    return static_cast<int>(cut);
}

} // namespace tarnwick
