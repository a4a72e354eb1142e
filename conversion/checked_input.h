#pragma once

#include "conversion/xml_parser.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// The bytes of a collection file, from a file or from memory.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Fills `buffer` with up to `size` bytes; 0 at the end, -1 on a read failure with `failure` set.
    virtual int read(char* buffer, int size) = 0;
    // Goes back to the first byte, for a second look; false when the source cannot.
    virtual bool restart() { return false; }
    // False when the bytes certainly end otherwise than an XML document in an encoding that writes
    // ASCII as ASCII does: the last byte but the blanks (space, tab, line feed, carriage return) is no
    // ">". True when it is, or when the source cannot tell. Leaves the source at its first byte.
    virtual bool mayEndAsADocument() { return true; }
    std::string failure;
};

// The bytes of a collection file on their way to the XML parser, checked by the reader itself where
// the parser cannot be trusted to say the truth:
// - the encoding: the byte-order mark, the first bytes and the XML declaration must agree, and the
//   encoding must be one that can be read, before the parser sees anything;
// - the characters: in every encoding that the parser reads, every byte sequence must be valid and
//   every character one that XML allows. The parser takes a NUL for the end of its input, and its
//   decoders run ahead of it, so that it can say only roughly where bad bytes are; a fault found here
//   stops the bytes right before it and says what it is, with its line and its bytes. UTF-8, UTF-16,
//   US-ASCII and the code pages of one byte per character are checked here directly (the bytes that a
//   code page leaves undefined taken from the parser's own decoder of it); every other encoding through
//   that decoder itself;
// - the edges between reads: the parser checks some sequences without asking for more input, so a
//   read never ends inside "]]>" or inside a word of the XML declaration.
class CheckedInput final : public xml::ByteInput
{
public:
    explicit CheckedInput(ByteSource& source) : source_(source) {}

    // Reads the start of the file. Empty when the parser may have it; otherwise why not, in words
    // for the user.
    std::string start();

    int read(char* buffer, int size) override;

    // The first fault in the bytes that have been looked at, "line N: ..." and its line.
    struct Fault
    {
        int line = 0;
        std::string reason;
        // The offset of its first byte in the file.
        std::size_t offset = 0;
    };
    const std::optional<Fault>& fault() const { return fault_; }

    bool isEmpty() const { return empty_; }
    // Whether the first character after any blanks is '<'; a file where it is not is no XML at all.
    bool startsWithMarkup() const { return startsWithMarkup_; }
    // Text that stands where the first markup of the file belongs (after the XML declaration, if any),
    // followed by markup: a file that holds XML after a stray character or word.
    struct StrayText
    {
        int line = 1;
        std::string text; // as it stands, when it is short and plain ASCII; empty otherwise
    };
    const std::optional<StrayText>& strayText() const { return strayText_; }
    std::size_t bytesGiven() const { return given_; }
    // The encoding as the declaration names it, or the one that the first bytes show.
    const std::string& encodingName() const { return encodingName_; }
    // The name of the parser's decoder that reads the text, and where the text starts (after a
    // byte-order mark): what a second look at the file needs.
    std::string decoderName() const;
    std::size_t textStart() const { return textStart_; }

private:
    enum class Check
    {
        None, // an encoding that only its decoder knows
        Utf8,
        Ascii,
        SingleByte, // a byte is a character, ASCII is itself: code pages such as windows-1250
        Utf16,
        Decoded, // every other encoding: through the parser's decoder
    };

    void fill(std::size_t wanted);
    std::size_t available() const { return pending_.size() - head_; }
    // The code unit at `offset` bytes past the head; -1 beyond the bytes held.
    long unitAt(std::size_t offset) const;
    std::size_t width() const { return check_ == Check::Utf16 ? 2 : 1; }
    // Checks the bytes from the last checked one up to at least `end` bytes past the head; a fault
    // found there is kept.
    void checkUpTo(std::size_t end);
    void skipPlainBytes(std::size_t end);
    void checkUtf8();
    void checkSingleByte();
    void checkUtf16();
    void checkDecoded();
    // The offset in pending_ of the character that gives the decoded text's byte `outputOffset`, in the
    // bytes from checked_ to `limit`.
    std::size_t offsetOfDecoded(std::size_t limit, std::size_t outputOffset) const;
    // The bytes of the sequence at `at` in pending_ that the decoder refuses, as hexadecimal.
    std::string refusedBytes(std::size_t at) const;
    void noteFault(std::string reason);
    // The line of the first byte not yet checked, and the reasons for bytes there, for noteFault().
    std::string lineText() const;
    std::string invalidBytes(std::string_view encoding, const std::string& bytes) const;
    std::string cutShortSequence(std::string_view encoding, const std::string& bytes) const;
    std::size_t safeCut(std::size_t cut) const;
    std::string readDeclaration(std::size_t textStart);
    std::string chooseCheck(const std::string& declared);
    void findStrayText(std::size_t textStart);

    ByteSource& source_;
    std::string pending_;
    std::size_t head_ = 0;      // the first byte not yet given, in pending_
    std::size_t checked_ = 0;   // the first byte not yet checked, in pending_
    std::size_t given_ = 0;     // bytes given to the parser
    std::size_t pendingAt_ = 0; // the offset in the file of pending_[0]
    bool sourceEnded_ = false;
    bool sourceFailed_ = false;
    bool empty_ = false;
    bool startsWithMarkup_ = false;
    Check check_ = Check::Utf8;
    bool bigEndian_ = false;
    std::string encodingName_ = "UTF-8";
    // The end of the XML declaration in the file, 0 without one.
    std::size_t declarationEnd_ = 0;
    bool declarationTooLong_ = false;
    bool declarationUnread_ = false; // it starts as one but is none that can be read
    std::size_t textStart_ = 0;
    std::optional<StrayText> strayText_;
    // For Check::SingleByte: the bytes that skipPlainBytes() leaves to checkSingleByte(), and of those
    // the ones that the code page leaves undefined.
    std::array<unsigned char, 256> singleByteClasses_{};
    std::array<bool, 256> undefinedByte_{};
    std::unique_ptr<xml::Decoder> decoder_; // for Check::Decoded
    std::string decoded_;
    int line_ = 1; // of the first byte not yet checked
    std::optional<Fault> fault_;
};

} // namespace tarnwick
