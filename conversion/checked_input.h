#pragma once

#include "conversion/xml_parser.h"

#include <cstddef>
#include <optional>
#include <string>

namespace tarnwick {

// The bytes of a collection file, from a file or from memory.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Fills `buffer` with up to `size` bytes; 0 at the end, -1 on a read failure with `failure` set.
    virtual int read(char* buffer, int size) = 0;
    // Starts again at the first byte, for a second reading; false when the bytes cannot be read again.
    virtual bool rewind() { return false; }
    std::string failure;
};

// The bytes of a collection file on their way to the XML parser, checked by the reader itself where
// the parser cannot be trusted to say the truth:
// - the encoding: the byte-order mark, the first bytes and the XML declaration must agree, and the
//   encoding must be one that can be read, before the parser sees anything;
// - the characters: in UTF-8, UTF-16, US-ASCII and the single-byte code pages every byte sequence must
//   be valid and every character one that XML allows. The parser takes a NUL for the end of its input
//   and words bad bytes after its own fashion; a fault found here stops the bytes right before it and
//   says what it is, with its line;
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
    std::size_t bytesGiven() const { return given_; }
    // The encoding as the declaration names it, or the one that the first bytes show.
    const std::string& encodingName() const { return encodingName_; }

private:
    enum class Check
    {
        None, // an encoding that only its decoder knows
        Utf8,
        Ascii,
        SingleByte, // ISO-8859-n and the windows-125n code pages: every byte is a character
        Utf16,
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
    void noteFault(std::string what);
    std::size_t safeCut(std::size_t cut) const;
    std::string readDeclaration(std::size_t textStart);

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
    int line_ = 1; // of the first byte not yet checked
    std::optional<Fault> fault_;
};

} // namespace tarnwick
