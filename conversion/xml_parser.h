#pragma once

// Everything the reader needs of the XML parser, in the reader's terms. The parser itself (libxml2)
// appears only in xml_parser.cpp, so that a new version of it changes that one file.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::xml {

// Where the parser pulls its bytes from.
class ByteInput
{
public:
    virtual ~ByteInput() = default;
    // Fills `buffer` with 1 to `size` bytes; 0 at the end, -1 when no more bytes can be given.
    virtual int read(char* buffer, int size) = 0;
};

// The name of an element as the parser resolves it.
struct ElementName
{
    std::string_view localName;
    std::string_view prefix;       // empty without one
    std::string_view namespaceUri; // empty for an element in no namespace
};

// What the parser reports of a document while it reads it, in UTF-8. An event may throw
// std::bad_alloc: the parse stops and parse() throws it again. `line` is always the line where the
// parser stands, which for an element is the line of its start tag.
class DocumentEvents
{
public:
    virtual ~DocumentEvents() = default;
    // False stops the parse.
    virtual bool startElement(const ElementName& name, int line) = 0;
    virtual void endElement() = 0;
    // Character data, CDATA sections and the text of references alike; one text may come in pieces.
    virtual void characters(std::string_view text) = 0;
    // False stops the parse.
    virtual bool entityDeclared(int line) = 0;
    // A reference to an entity that is none of XML's own five, "&name;" or, in a document type,
    // "%name;", declared or not: the parser gives it no text of its own. False stops the parse.
    virtual bool entityReferenced(std::string_view reference, int line) = 0;
};

// The parser's errors by what they mean to the reader.
enum class ErrorKind
{
    NoDocument,          // no document element: no markup at all, or the file ends before it
    NameTooLong,         // a name longer than nameLengthLimit()
    UnfinishedComment,   // a comment that never ends, or one longer than textLengthLimit()
    UnfinishedCdata,     // the same for a CDATA section
    UnfinishedPi,        // and for a processing instruction
    UnfinishedAttribute, // and for an attribute value
    LookupTooLong,       // markup longer than lookupLimit() read in one piece
    Other,               // every other error: `message` holds the parser's words
};

struct Error
{
    ErrorKind kind = ErrorKind::Other;
    int line = 0;
    // The parser's own message, one line, trimmed.
    std::string message;
    // Whether the parser had read every byte of the input when it failed: an unfinished construct is
    // then cut short by the end of the file, otherwise it is longer than the parser allows.
    bool atEndOfInput = false;
    // For LookupTooLong: the parser stood inside a start tag (in an attribute value).
    bool insideStartTag = false;
    // Where the parser stood in the input, in bytes, and how many it had been given; empty when it
    // cannot say.
    std::optional<std::size_t> bytesTaken;
    std::size_t bytesGiven = 0;
};

struct Outcome
{
    bool wellFormed = false;
    // The first error that makes the document not well-formed, and the first error of any kind.
    std::optional<Error> firstFatal;
    std::optional<Error> firstError;
    // The declared encoding's decoder failed on the bytes, near this line.
    std::optional<int> decoderFailureLine;
    // Bytes of the input that the parser has read and taken: fewer than it was given when it stopped
    // before the end. Empty when the parser cannot say.
    std::optional<std::size_t> bytesTaken;
    // The parser asked for more until the input had no more.
    bool readToTheEnd = false;
};

// Parses one document from `input`, reporting to `events`. Nothing beyond the input is ever loaded:
// no external document type, entity or network access.
Outcome parse(ByteInput& input, DocumentEvents& events);

// The parser's own limits on what it reads in one piece.
std::size_t nameLengthLimit();
std::size_t textLengthLimit();
std::size_t lookupLimit();

// A decoder from the bytes of a character encoding to UTF-8, in the parser's contract: it converts as
// much of `in` as fits into `out` and sets `*inLength` and `*outLength` to the bytes it took and gave;
// it returns the bytes given, or -2 when `in` holds a byte sequence that the encoding does not have.
using DecodeFunction = int (*)(unsigned char* out, int* outLength, const unsigned char* in, int* inLength);

// Makes the parser read the encoding `name` (matched without regard to case) with `decode`, for
// every document from now on, in place of the parser's own decoder of that name. Call it before the
// first parse; registering a name again changes nothing.
void registerDecoder(const char* name, DecodeFunction decode);

// Lets `alias` name the encoding `name` for the parser (spellings that other readers accept too).
void addEncodingAlias(const char* name, const char* alias);

// For an encoding that the parser decodes with a table of its own: gives that decoder back and puts
// `decode` in its place, so that a decoder of ours can keep the parser's table and change only how it
// answers. Nothing when the parser has no such decoder of that name (nothing is replaced then).
DecodeFunction replaceOwnDecoder(const char* name, DecodeFunction decode);

enum class DecoderAvailability
{
    Unknown,   // the parser knows no encoding of that name
    NotInput,  // it knows the name but cannot read text in it (an output-only encoding)
    Available, // it reads text in it
};

DecoderAvailability decoderFor(const std::string& encodingName);

// One of the parser's decoders, to look at bytes as a parse reads them: the same decoder, so that it
// finds exactly the bytes that the parse would fail on.
class Decoder
{
public:
    // Empty when the parser reads no text in `encodingName`.
    static std::unique_ptr<Decoder> open(const std::string& encodingName);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    enum class Stop
    {
        End,        // every byte given is decoded
        Incomplete, // the bytes end inside a character: its start is left
        Invalid,    // a byte sequence that the encoding does not have starts there
    };
    struct Result
    {
        std::size_t taken = 0; // the bytes decoded
        Stop stop = Stop::End;
    };
    // Decodes `in` from its start, appending the characters as UTF-8 to `out`. A decoder of an
    // encoding with shift states goes on from where the last call left it.
    Result decode(std::string_view in, std::string& out);

private:
    struct Handles;
    explicit Decoder(std::unique_ptr<Handles> handles);
    std::unique_ptr<Handles> handles_;
};

} // namespace tarnwick::xml
